#pragma once

#include "UI/Common/Palette.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvella::ui
{
/** Where the buttons of a column of count buttons lie along a length: the cells share what the gaps
    leave, centred. */
std::vector<juce::Range<int>> sectionToggleCells (int count, int length, float scale);

/** The background of a numbered button: on or off, then highlighted or pressed. */
juce::Colour sectionToggleBackground (bool on, bool highlighted, bool down) noexcept;

/** A strip of one to eight numbered buttons, exactly one of them on; it picks which of several equal
    editors a section shows. Message thread only. */
class SectionToggleColumn : public juce::Component
{
public:
    SectionToggleColumn (int count, juce::Colour accent);
    ~SectionToggleColumn() override;

    /** A group of numbered buttons, named by its owner (setTitle). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void (int)> onSelectionChanged;

    void setSelectedIndex (int index, bool notify);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumButtons() const noexcept { return (int)buttons.size(); }
    juce::Button* getButton (int index) const;

    /** There is no way back to vertical. */
    void setHorizontal();
    bool isHorizontal() const noexcept { return horizontal; }
    void setAccentColour (juce::Colour);
    void setTextColour (juce::Colour);
    void setButtonAccentColour (int index, juce::Colour);

    void resized() override;

private:
    class ToggleButton;
    void updateButtonStates();

    int selectedIndex = 0;
    bool horizontal = false;
    std::vector<std::unique_ptr<ToggleButton>> buttons;
};
} // namespace orvella::ui
