#pragma once

#include "UI/Common/DragValueField.h"

#include <functional>

namespace orvella::ui
{
/** One key of the microtuning keyboard: a white or black key showing its pitch class and, in a small box,
    its offset in whole cents (+-1200). Drag vertically to change it (10 cents per 9 pixels), double-click
    for 0, right-click to type it. It only holds the number; the page decides what it means. Message thread. */
class MicrotuningScaleKeyCell : public DragValueField
{
public:
    MicrotuningScaleKeyCell (const juce::String& noteName, bool isBlackKey);

    /** Called after every user change of the whole-cent value. */
    std::function<void()> onValueChange;

    /** Rounds to whole cents and clamps to +-1200; a change under 1e-4 does nothing. */
    void setValue (double cents, bool notify);
    double getValue() const { return value; }
    juce::String getValueText() const;
    juce::Rectangle<float> getValueBoxBounds() const;
    void showValueEditor() override;

    const juce::String& getNoteName() const { return noteName; }
    bool isBlack() const { return blackKey; }

    void paint (juce::Graphics&) override;

private:
    void beginDrag() override { dragStartValue = value; }
    void dragBy (int pixelsUp, const juce::MouseEvent&) override;
    void resetToDefault() override { setValue (0.0, true); }
    juce::String getAccessibleTitle() const override { return noteName + " Cents"; }
    juce::String getAccessibleValue() const override { return getValueText(); }

    juce::String noteName;
    bool blackKey;
    double value = 0.0;
    double dragStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicrotuningScaleKeyCell)
};
} // namespace orvella::ui
