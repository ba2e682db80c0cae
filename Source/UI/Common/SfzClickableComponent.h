#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
/** A scaled button painted by its own code (message thread): any mouse button pressed on it and released inside
    it clicks; dragging off or leaving cancels the press. A click invokes its command (when it has one) through
    the editor's command manager, then calls onClick. Tab reaches it; a mouse click leaves the focus where it
    was, so the editor's own keys keep working. */
class SfzClickableComponent : public juce::Button
{
public:
    SfzClickableComponent();

    /** The command a click invokes, by id (0 for none); read back with getCommandID(). */
    void setCommandToTrigger (juce::CommandID id);

    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const { return findUiScale (*this); }

    bool isHovered() const noexcept { return isOver(); }
    bool isPressed() const noexcept { return isDown(); }

    void mouseUp (const juce::MouseEvent&) override;
    /** Return or space clicks it at once when it has the keyboard focus. */
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** What a click does, at once (keys and screen readers; the mouse goes through the button). */
    void click();

protected:
    void clicked() override;

private:
};

/** Whether an integer position lies in 0 <= x < width, 0 <= y < height. */
bool releasedInside (juce::Point<int> position, int width, int height) noexcept;
} // namespace orvella::ui
