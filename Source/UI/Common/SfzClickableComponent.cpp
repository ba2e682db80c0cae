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
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void SfzClickableComponent::setScale (float newScale)
{
    const auto clamped = clampUiScale (newScale);
    if (!juce::approximatelyEqual (clamped, scale))
    {
        scale = clamped;
        repaint();
    }
}

void SfzClickableComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SfzClickableComponent::mouseExit (const juce::MouseEvent&)
{
    // Leaving cancels the press: coming back and releasing does not click.
    hovered = false;
    pressed = false;
    repaint();
}

void SfzClickableComponent::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void SfzClickableComponent::mouseUp (const juce::MouseEvent& e)
{
    const auto fire = pressed && releasedInside (e.getPosition(), getWidth(), getHeight());
    pressed = false;
    repaint();
    if (fire)
        click();
}

bool SfzClickableComponent::keyPressed (const juce::KeyPress& key)
{
    if (!key.isKeyCode (juce::KeyPress::returnKey) && !key.isKeyCode (juce::KeyPress::spaceKey))
        return false;
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    click();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> SfzClickableComponent::createAccessibilityHandler()
{
    const juce::Component::SafePointer<SfzClickableComponent> self (this);
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::button, {}, {}, [self]
                                              {
                                                  if (self != nullptr)
                                                      self->click();
                                              } });
}

void SfzClickableComponent::click()
{
    const juce::Component::SafePointer<SfzClickableComponent> alive (this);
    if (onClick)
        onClick();
    if (alive != nullptr && commandId != 0)
        commands::invoke (*this, commandId);
}
} // namespace orvella::ui
