#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** A scaled component painted by its own code that clicks like a button (message thread): any mouse button pressed on
    it and released inside it calls onClick, then invokes its command (when it has one) through the editor's
    command manager; leaving it cancels the press. It takes no keyboard focus. */
class SfzClickableComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    SfzClickableComponent();

    /** Called when a press on the component is released inside it. */
    std::function<void()> onClick;

    /** The command a click invokes, by id (0 for none). */
    void setCommandToTrigger (juce::CommandID id) noexcept { commandId = id; }
    juce::CommandID getCommandID() const noexcept { return commandId; }

    /** Clamps to the UI range 0.5..2.0; repaints only when the scale changes. */
    void setScale (float);
    float getScale() const noexcept { return scale; }

    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    /** Return or space clicks it when it has the keyboard focus (reached with Tab; a mouse click leaves the
        focus where it was, so the editor's own keys keep working). */
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** What a click does: onClick, then the command. */
    void click();

private:
    float scale = 1.0f;
    bool hovered = false;
    bool pressed = false;
    juce::CommandID commandId = 0;
};

/** Whether an integer position lies in 0 <= x < width, 0 <= y < height. */
bool releasedInside (juce::Point<int> position, int width, int height) noexcept;
} // namespace orvella::ui
