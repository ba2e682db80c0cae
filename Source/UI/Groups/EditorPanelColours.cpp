#include "UI/Groups/EditorPanelColours.h"
#include "UI/Common/Palette.h"

namespace orvella::ui
{
juce::Colour dimmedEditorColour (juce::Colour c) noexcept
{
    return juce::Colour::fromHSV (c.getHue(), 0.0f, c.getBrightness(), c.getFloatAlpha())
        .interpolatedWith (palette::inactiveGrey, 0.72f);
}

EditorPanelColours computeEditorPanelColours (bool targetEnabled, bool drumModeActive) noexcept
{
    const auto active = targetEnabled && !drumModeActive;
    const auto dimUnless = [] (bool keep, juce::Colour c) { return keep ? c : dimmedEditorColour (c); };
    const auto on = palette::text, off = palette::disabledText, grey = palette::neutralGrey;

    EditorPanelColours c;
    c.sections = { dimUnless (targetEnabled, palette::ampAccent),
                   dimUnless (targetEnabled, palette::filterAccent),
                   dimUnless (targetEnabled, palette::pitchAccent) };
    c.text = targetEnabled ? on : off;
    c.keytrackText = active ? on : off;
    c.caption = targetEnabled ? palette::plum.brighter (0.12f) : off;
    c.lfos = { c.sections[0], c.sections[1], c.sections[2], dimUnless (targetEnabled, grey),
               dimUnless (targetEnabled, grey) };
    // Dimmed once more on top of the LFOs' dimming: key tracking is also off for drum notes.
    for (std::size_t i = 0; i < c.keytracks.size(); ++i)
        c.keytracks[i] = dimUnless (active, c.lfos[i]);
    return c;
}
} // namespace orvella::ui
