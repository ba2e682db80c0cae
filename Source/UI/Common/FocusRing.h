#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvella::ui
{
/** The ring that shows which control of an area holds the keyboard focus. One component for the whole area:
    it follows the focus, sits just above the focused control's panel (so menus opened later still cover it)
    and takes no clicks. It shows once the focus has moved by the keyboard and hides at the next mouse press,
    so a click leaves no ring behind on the control it pressed. A focus the window system hands to the window
    around the area goes back to the control that held it. Message thread only. */
class FocusRing final : public juce::Component, private juce::FocusChangeListener
{
public:
    /** The ring draws inside `area`, which owns it and adds it as a child. */
    explicit FocusRing (juce::Component& area);
    ~FocusRing() override;

    /** The keys moved the focus: the ring shows on the control that takes it. */
    void focusMovedByKeyboard();
    /** The control the ring is drawn around, or none. */
    juce::Component* getTarget() const noexcept { return target.getComponent(); }
    /** Thickness of the line at the area's scale, in pixels. */
    int getThickness() const;
    /** Places the ring again (the area's layout changed). */
    void update();

    void paint (juce::Graphics&) override;

private:
    class Watcher;
    class PressListener;

    void globalFocusChanged (juce::Component* focused) override;
    void pressed();
    void follow (juce::Component* focused);
    juce::Rectangle<int> visibleBoundsOf (juce::Component&) const;

    juce::Component& area;
    juce::Component::SafePointer<juce::Component> target;
    std::unique_ptr<Watcher> watcher;
    std::unique_ptr<PressListener> pressListener;
    juce::Rectangle<int> targetInRing;
    bool keyboardNavigation = false;
};
} // namespace orvella::ui
