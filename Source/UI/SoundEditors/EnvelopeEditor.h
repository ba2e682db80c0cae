#pragma once

#include "../Common/EnvelopeParameterControl.h"
#include "UI/Common/Palette.h"
#include "EnvelopeGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace orvella::ui
{
/** The graphical editor of one multi-stage envelope: a graph with six point handles and four curve
    handles over a strip of seven value fields (A, H, D1, S1, D2, S2, R). Every user edit reports the whole
    shape; setShape never does. Message thread only. */
class EnvelopeEditor : public juce::Component
{
public:
    using Shape = EnvelopeShape;

    EnvelopeEditor();
    ~EnvelopeEditor() override;

    std::function<void (const Shape&)> onShapeChange;

    void setShape (const Shape&);
    const Shape& getShape() const noexcept { return shape; }

    /** Held on the editor (SFZLookAndFeel::accentColourId for the curve, fieldAccentColourId and
        controlTextColourId for its fields), which read them from there. */
    void setAccentColour (juce::Colour);
    void setTextColour (juce::Colour);
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const { return findUiScale (*this); }
    void setMixedValueFlags (const std::array<bool, envelopeControlCount>&);
    void showCurveValueEditor (EnvelopeCurveHandle);

    EnvelopeParameterControl& getControl (EnvelopeControl);
    EnvelopeGeometry getGeometry() const;
    EnvelopeCurveHandle getHoveredHandle() const noexcept { return hovered; }
    EnvelopeCurveHandle getDraggedHandle() const noexcept { return dragged; }

    void paint (juce::Graphics&) override;
    void colourChanged() override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** A graph titled by its owner: its value each stage's caption and shown value. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void notifyShapeChanged();
    void syncControls();
    void updateHover (juce::Point<float>);

    Shape shape;
    EnvelopeCurveHandle hovered = EnvelopeCurveHandle::none;
    EnvelopeCurveHandle dragged = EnvelopeCurveHandle::none;
    float dragStartCurve = 0.0f;
    int dragStartScreenY = 0;
    std::array<std::unique_ptr<EnvelopeParameterControl>, envelopeControlCount> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeEditor)
};
} // namespace orvella::ui
