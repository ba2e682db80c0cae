#pragma once

#include "UI/Common/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** Where a knob of a given size draws at a given UI scale (floats, knob coordinates). */
struct KnobLayout
{
    float diameter = 0.0f;
    float radius = 0.0f;
    juce::Point<float> centre;
    juce::Rectangle<int> label;     // inside the ring
    juce::Rectangle<int> valueText; // in the ring's opening; the value editor is anchored here
};
KnobLayout computeKnobLayout (float width, float height, float scale);

/** The value arc in radians (0 at twelve o'clock, clockwise), or nothing to draw. */
struct KnobArc
{
    bool visible = false;
    float from = 0.0f;
    float to = 0.0f;
};
/** proportion and zeroProportion are the slider's proportions (0..1) of its value and of 0. */
KnobArc computeKnobValueArc (double proportion, double zeroProportion, bool bipolarSpansZero, bool mixed);

/** The knob's default text: round (v x 100), halves away from zero, followed by "%". */
juce::String formatKnobPercent (double value);

/** "MUL" with the signed amount of a relative drag of a mixed knob ("MUL +30"); the amount's text loses
    its own sign and a trailing side letter (" L", " R"). */
juce::String makeRelativeDragText (double amount, const std::function<juce::String (double)>& valueToText);

/** Typed knob text without a converter of the owner's: "c" is the centre of a range spanning zero, a text
    with "l" is negative and one with "r" positive where the range allows; otherwise the standard conversion. */
double parseKnobText (const juce::String& text, double rangeStart, double rangeEnd,
                      const std::function<double (const juce::String&)>& standardConversion);

/** The circular value control: a 270-degree ring with the caption inside and the value below. An invisible
    slider does the dragging; the knob adds a display range wider than the drag range, a bipolar arc, a mixed
    ("MUL") state, a dimmed ("Off") state, a relative Shift drag and a right-click value editor.
    Message thread only. */
class SFZKnob : public juce::Component
{
public:
    SFZKnob();
    ~SFZKnob() override;

    /** Readers meet the slider inside, which carries the title and the value. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Called whenever the value the knob shows changes. */
    std::function<void()> onValueChange;

    /** For the owner's range, interval, skew and double-click value. */
    juce::Slider& getSlider();

    void setLabel (const juce::String&);
    const juce::String& getLabel() const { return label; }
    void setValueToTextFunction (std::function<juce::String (double)>);
    /** How typed text becomes a value: given the text and the value shown now. */
    void setTextToValueFunction (std::function<double (const juce::String&, double)>);
    /** Overrides the accent and text the knob otherwise takes from its panel. */
    void setAccentColour (juce::Colour);
    void setTextColour (juce::Colour);
    /** The value arc grows from zero when the slider range spans zero. */
    void setBipolar (bool);
    /** Typed values may go beyond the drag range up to this range; b <= a switches it off. */
    void setDisplayRange (double a, double b);

    void setValue (double value, juce::NotificationType);
    /** The shown value: a typed value beyond the slider range while it is held, else the slider's. */
    double getValue() const;

    void setMixedValue (bool);
    bool isMixedValue() const { return mixed; }
    /** Dimmed colours; with showOffText the value reads "Off". */
    void setDimmed (bool dimmed, bool showOffText);

    /** The text of the value strip as it is drawn now. */
    juce::String getValueText() const;
    KnobLayout getLayout() const;

    /** Opens the value editor over the value text (what a right-click does). */
    void showValueEditor();

    /** True while a knob drag that began with Shift held is under way, anywhere in the process. */
    static bool isRelativeDragActive();

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    class InternalSlider;

    void beginDrag (bool shiftHeld);
    void endDrag();
    void handleSliderValueChange();
    void commitTypedText (const juce::String&);
    juce::String valueToText (double) const;

    bool bipolar = false;
    std::unique_ptr<InternalSlider> slider;
    juce::String label;
    bool mixed = false;

    bool dragActive = false;
    bool shiftAtDragStart = false;
    bool mixedAtDragStart = false;
    double valueAtDragStart = 0.0;
    double relativeAmount = 0.0;

    bool dimmed = false;
    bool showOffWhenDimmed = false;

    bool displayRangeEnabled = false;
    double displayMinimum = 0.0;
    double displayMaximum = 1.0;

    double heldValue = 0.0;
    bool holdingValue = false;

    std::function<double (const juce::String&, double)> textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SFZKnob)
};
} // namespace orvella::ui
