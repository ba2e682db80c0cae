#pragma once

#include "Model/PortamentoControlState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvella::ui
{
/** One of the portamento page's explanatory graphs, drawn from the page's settings. */
class PortamentoVisualiser : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum Kind
    {
        typeGraph = 0,
        modeGraph = 1,
        limitGraph = 2
    };

    /** A drawn marker of the mode graph: its interval, position and text. */
    struct Marker
    {
        int interval = 0;
        juce::Point<float> position;
        juce::String text;
    };

    explicit PortamentoVisualiser (int kind);

    /** A graph readers meet by its title; the page's knobs carry the values. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    int getKind() const { return kind; }
    void setState (const PortamentoControlState&);
    const PortamentoControlState& getState() const { return state; }
    /** Sets the accent on this graph alone (SFZLookAndFeel::accentColourId); without one it takes the nearest
        ancestor's that set one, else the Group rack's. Greyed while disabled. */
    void setAccentColour (juce::Colour);

    juce::Rectangle<float> getInnerArea() const;
    /** The markers the mode graph draws now; empty for the other kinds. */
    std::vector<Marker> getModeMarkers() const;
    /** The number of lit keys of the limit graph (1..24). */
    int getLitLimitKeys() const;

    void paint (juce::Graphics&) override;

private:
    void paintTypeGraph (juce::Graphics&, juce::Rectangle<float>, juce::Colour) const;
    void paintModeGraph (juce::Graphics&, juce::Rectangle<float>, juce::Colour) const;
    void paintLimitGraph (juce::Graphics&, juce::Rectangle<float>, juce::Colour) const;

    const int kind;
    PortamentoControlState state;
};

/** Key rectangles of notes 48..lastNote spread over an area, white keys sharing the width. */
std::vector<juce::Rectangle<float>> layoutPortamentoKeys (juce::Rectangle<float> area, int lastNote);
} // namespace orvella::ui
