#include "UI/Common/ControlAccessibility.h"

namespace orvella::ui
{
namespace
{
class ReadOnlyText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadOnlyText (std::function<juce::String()> textIn) : text (std::move (textIn)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return text(); }
    // Values are typed through the control's own editor, which checks them.
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};

class ControlHandler : public juce::AccessibilityHandler
{
public:
    ControlHandler (juce::Component& componentIn, AccessibleControl controlIn, juce::AccessibilityActions actionsIn,
                    Interfaces interfacesIn)
        : juce::AccessibilityHandler (componentIn, controlIn.role, std::move (actionsIn), std::move (interfacesIn))
        , control (std::move (controlIn))
    {
    }

    juce::String getTitle() const override
    {
        const auto own = getComponent().getTitle();
        return own.isNotEmpty() || !control.title ? own : control.title();
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();
        if (control.isSelected)
        {
            state = state.withSelectable();
            if (control.isSelected())
                state = state.withSelected();
        }
        if (control.isOn)
        {
            state = state.withCheckable();
            if (control.isOn())
                state = state.withChecked();
        }
        return state;
    }

private:
    AccessibleControl control;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> makeAccessibilityHandler (juce::Component& component,
                                                                      AccessibleControl control)
{
    juce::AccessibilityActions actions;
    if (control.press)
    {
        actions.addAction (juce::AccessibilityActionType::press, control.press);
        if (control.isOn)
            actions.addAction (juce::AccessibilityActionType::toggle, control.press);
    }
    juce::AccessibilityHandler::Interfaces interfaces;
    if (control.value)
        interfaces = juce::AccessibilityHandler::Interfaces (std::make_unique<ReadOnlyText> (control.value));
    return std::make_unique<ControlHandler> (component, std::move (control), std::move (actions),
                                             std::move (interfaces));
}

void showSelectionInList (juce::ListBox& list, int numRows, const std::function<bool (int row)>& isSelected)
{
    juce::SparseSet<int> shown;
    for (int row = 0; row < numRows; ++row)
        if (isSelected (row))
            shown.addRange ({ row, row + 1 });
    if (shown != list.getSelectedRows())
        list.setSelectedRows (shown, juce::dontSendNotification);
}

ReaderItem::ReaderItem (AccessibleControl controlIn) : control (std::move (controlIn))
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

std::unique_ptr<juce::AccessibilityHandler> ReaderItem::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, control);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleGroup::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

std::unique_ptr<juce::AccessibilityHandler> TitledComboBox::createAccessibilityHandler()
{
    const juce::Component::SafePointer<TitledComboBox> self (this);
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::comboBox,
                                              [self] { return self != nullptr ? self->getText() : juce::String(); },
                                              [self] { return self != nullptr ? self->getText() : juce::String(); },
                                              [self]
                                              {
                                                  if (self != nullptr && self->isEnabled())
                                                      self->showPopup();
                                              } });
}
} // namespace orvella::ui
