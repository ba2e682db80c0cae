#pragma once

#include "UI/Common/DragValueField.h"
#include "UI/Common/Palette.h"

#include <functional>
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
/** Reads a decimal integer as typed: an optional sign and the leading digits, the rest ignored; 0 without
    digits; saturates at the int range. */
int parseSaturatingInt (const juce::String& text);

/** The drag step for a vertical travel (pixels up are positive): one step per 5 pixels, per 14 with Shift,
    truncated toward zero. */
int integerDragSteps (int pixelsUp, bool shiftHeld);

/** A small dark box showing one whole number, changed by dragging vertically in steps, reset by a
    double-click and typed through the value editor. Message thread only. */
class IntegerDragControl : public DragValueField
{
public:
    IntegerDragControl();

    /** The new value after a user change. */
    std::function<void (int)> onValueChange;

    /** Clamps into the range and clears the mixed state. */
    void setValue (int value, juce::NotificationType);
    int getValue() const { return value; }
    void setRange (int minimum, int maximum);
    void setMixedValue (bool);
    bool isMixedValue() const { return mixed; }
    /** The scale of the nearest component that holds one (findUiScale); the field draws at it. */
    float getScale() const { return findUiScale (*this); }
    /** Sets the accent on this field alone; without one it takes the nearest ancestor's
        (SFZLookAndFeel::fieldAccentColourId). */
    void setAccentColour (juce::Colour);
    void setTextColour (juce::Colour);

    void showValueEditor() override;

    void paint (juce::Graphics&) override;
    void colourChanged() override;

private:
    void beginDrag() override;
    void dragBy (int pixelsUp, const juce::MouseEvent&) override;
    void resetToDefault() override;
    /** Titled by its owner (setTitle); read as the number shown. */
    juce::String getAccessibleValue() const override;
    void commitTypedText (const juce::String&);

    int minimum = 1;
    int maximum = 2147483647;
    int value = 1;
    int dragStartValue = 1;
    bool mixed = false;
    juce::Colour textColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntegerDragControl)
};
} // namespace orvella::ui
