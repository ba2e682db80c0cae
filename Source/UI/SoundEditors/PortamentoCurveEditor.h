#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** The glide curve, drawn and dragged: a drag makes the curve pass through the mouse, a double-click makes
    it linear. setCurve never notifies. */
class PortamentoCurveEditor : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void (float)> onCurveChange;

    PortamentoCurveEditor();

    /** A graph readers meet by its title; the page's knobs carry the values. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void setCurve (float);
    float getCurve() const { return curve; }
    /** Sets the accent on this graph alone (SFZLookAndFeel::accentColourId); without one it takes the nearest
        ancestor's that set one, else the Group rack's. Greyed while disabled. */
    void setAccentColour (juce::Colour);

    juce::Rectangle<float> getPlotArea() const;
    juce::Point<float> curvePoint (float u) const;
    /** The curve drawn as line segments, added only where it bends. */
    juce::Path buildCurvePath() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void curveThroughPoint (juce::Point<float>);
    void setCurveFromUser (float);
    void subdivide (juce::Path&, float a, juce::Point<float> p, float b, juce::Point<float> q, int depth) const;

    float curve = 0.0f;
};
} // namespace orvella::ui
