#pragma once

#include "FilterOptions.h"
#include "UI/Common/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** A compact segmented switch of labelled cells, one selected by its id; cells can be switched off one
    by one and the whole switch made non-interactive or dimmed. Message thread only. */
class FilterOptionToggle : public juce::Component
{
public:
    FilterOptionToggle();

    std::function<void()> onChange;

    /** Keeps the selection when its id is still listed, else takes the first option; never notifies. */
    void setOptions (FilterOptionList);
    const FilterOptionList& getOptions() const noexcept { return options; }
    void setSelectedId (int id, bool notify);
    int getSelectedId() const noexcept { return selectedId; }
    void setOptionEnabled (int id, bool enabled);
    void setInteractive (bool);
    bool isInteractive() const noexcept { return interactive; }
    void setDimmed (bool);
    bool isDimmed() const noexcept { return dimmed; }
    /** Sets the accent on this switch alone; without one it takes the nearest ancestor's
        (SFZLookAndFeel::filterToggleAccentColourId). */
    void setAccentColour (juce::Colour);
    /** Sets the labels' colour on this switch alone; without one it takes the nearest ancestor's
        (SFZLookAndFeel::controlTextColourId). */
    void setTextColour (juce::Colour);

    juce::Rectangle<float> getCellBounds (int index) const;
    /** The label font height: 12 x the scale it finds (findUiScale), kept within 9..16. */
    float getLabelHeight() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void colourChanged() override;
    /** A combo box titled by its owner (setTitle), its value the selected cell's label. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void selectAt (int x);

    FilterOptionList options;
    int selectedId = 0;
    bool interactive = true;
    bool dimmed = false;
};

/** The slope switch: a type of its own with the same behaviour. */
class FilterSlopeToggle : public FilterOptionToggle
{
};
} // namespace orvella::ui
