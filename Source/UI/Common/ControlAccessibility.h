#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** What a screen reader learns about a custom control that cannot derive from a stock one: its role, its
    title and value read when asked (so they follow the control's state), and what pressing or toggling it
    does. Empty functions leave that part out. */
struct AccessibleControl
{
    AccessibleControl() = default;
    AccessibleControl (juce::AccessibilityRole r, std::function<juce::String()> t, std::function<juce::String()> v = {},
                       std::function<void()> p = {}, std::function<bool()> on = {}, std::function<bool()> selected = {})
        : role (r), title (std::move (t)), value (std::move (v)), press (std::move (p)), isOn (std::move (on)),
          isSelected (std::move (selected))
    {
    }

    juce::AccessibilityRole role = juce::AccessibilityRole::button;
    std::function<juce::String()> title;
    std::function<juce::String()> value;
    std::function<void()> press;
    /** For a control with an on and off state. */
    std::function<bool()> isOn;
    /** For an item of a list that can be selected. */
    std::function<bool()> isSelected;
};

/** The handler a control returns from createAccessibilityHandler. */
std::unique_ptr<juce::AccessibilityHandler> makeAccessibilityHandler (juce::Component&, AccessibleControl);

/** An invisible stand-in that lets a screen reader find one item a control paints itself (a layer box, a menu
    entry): it paints nothing, lets every click through to the control, and reads as its AccessibleControl says.
    The control places it over the item. */
class ReaderItem : public juce::Component
{
public:
    explicit ReaderItem (AccessibleControl);
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    AccessibleControl control;
};

/** Copies a table's own selection into the stock list under it, so that screen readers read the same rows; the list
    reports nothing back. */
void showSelectionInList (juce::ListBox&, int numRows, const std::function<bool (int row)>& isSelected);

/** A plain container that screen readers meet as a group named by its title (setTitle). */
class AccessibleGroup : public juce::Component
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/** A combo box that screen readers name by its title (setTitle), with the choice shown as its value; a stock
    one is named by the choice, which says nothing about what it chooses. */
class TitledComboBox : public juce::ComboBox
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace orvella::ui
