#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvella::ui
{
/** The editor panel's colours for a group that is switched on or off, in tone or drum mode. */
struct EditorPanelColours
{
    std::array<juce::Colour, 3> sections; // amp, filter, pitch
    juce::Colour text;                    // sections and LFOs
    juce::Colour keytrackText;            // key tracking, off in drum mode as well
    juce::Colour caption;                 // the group name under the title
    std::array<juce::Colour, 5> lfos;
    std::array<juce::Colour, 3> keytracks;
};

/** Grey of the colour's brightness, most of the way towards the switched-off grey. */
juce::Colour dimmedEditorColour (juce::Colour) noexcept;

EditorPanelColours computeEditorPanelColours (bool targetEnabled, bool drumModeActive) noexcept;
} // namespace orvella::ui
