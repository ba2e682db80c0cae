#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** The mouse of the small value fields dragged up and down (message thread): a press starts a vertical drag
    from the value held, a right-click opens the field's value editor, a double-click resets it; a disabled
    field ignores the mouse. Screen readers meet a slider with the field's title and shown value. */
class DragValueField : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    virtual void showValueEditor() = 0;

protected:
    DragValueField();

    /** A left or middle press: keep the value the drag starts from. */
    virtual void beginDrag() = 0;
    /** The drag so far in screen pixels, upward positive. */
    virtual void dragBy (int pixelsUp, const juce::MouseEvent&) = 0;
    virtual void resetToDefault() = 0;
    /** The title a reader hears when the owner set none. */
    virtual juce::String getAccessibleTitle() const { return {}; }
    virtual juce::String getAccessibleValue() const = 0;
    /** A field can take presses and double-clicks for something else (true when it did). */
    virtual bool takePress() { return false; }
    /** Whether drags and double-clicks change the value now. */
    virtual bool isAdjustable() const { return true; }

private:
    int dragStartY = 0;
    bool dragging = false;
};
} // namespace orvella::ui
