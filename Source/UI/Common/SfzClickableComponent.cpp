#include "UI/Common/SfzClickableComponent.h"

#include "UI/Common/CommandTable.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
bool releasedInside (juce::Point<int> p, int width, int height) noexcept
{
    return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height;
}

SfzClickableComponent::SfzClickableComponent()
    : juce::Button ({})
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setMouseClickGrabsKeyboardFocus (false);
}

void SfzClickableComponent::setCommandToTrigger (juce::CommandID id)
{
    // No manager here: the command goes through the editor's at click time, and the owner keeps the enabled state.
    const auto wasEnabled = isEnabled();
    juce::Button::setCommandToTrigger (nullptr, id, false);
    setEnabled (wasEnabled);
}

void SfzClickableComponent::mouseUp (const juce::MouseEvent& e)
{
    // A release off the button cancels the press even when no drag told it the mouse had left.
    if (!releasedInside (e.getPosition(), getWidth(), getHeight()))
        setState (buttonNormal);
    juce::Button::mouseUp (e);
}

bool SfzClickableComponent::keyPressed (const juce::KeyPress& key)
{
    if (!key.isKeyCode (juce::KeyPress::returnKey) && !key.isKeyCode (juce::KeyPress::spaceKey))
        return false;
    if (key.getModifiers().isAnyModifierKeyDown() || !isEnabled())
        return false;
    click();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> SfzClickableComponent::createAccessibilityHandler()
{
    const juce::Component::SafePointer<SfzClickableComponent> self (this);
    return makeAccessibilityHandler (*this, { isToggleable() ? juce::AccessibilityRole::toggleButton
                                                              : juce::AccessibilityRole::button,
                                              {}, {},
                                              [self]
                                              {
                                                  if (self != nullptr)
                                                      self->click();
                                              },
                                              isToggleable() ? std::function<bool()> ([self]
                                                                                      { return self != nullptr && self->getToggleState(); })
                                                             : std::function<bool()>() });
}

void SfzClickableComponent::clicked()
{
    if (getCommandID() != 0)
        commands::invoke (*this, getCommandID());
}

void SfzClickableComponent::click()
{
    const juce::Component::SafePointer<SfzClickableComponent> alive (this);
    clicked();
    if (alive != nullptr && onClick)
        onClick();
}
} // namespace orvella::ui
