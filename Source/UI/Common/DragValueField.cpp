#include "UI/Common/DragValueField.h"

#include "UI/Common/ControlAccessibility.h"

namespace orvella::ui
{
DragValueField::DragValueField()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void DragValueField::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    if (!isEnabled() || takePress())
        return;
    if (event.mods.isRightButtonDown())
    {
        showValueEditor();
        return;
    }
    beginDrag();
    dragStartY = localPointToGlobal (event.getPosition()).y;
    dragging = true;
}

void DragValueField::mouseDrag (const juce::MouseEvent& event)
{
    // A right-click opened the editor: the rest of that press drags nothing.
    if (!dragging || !isEnabled() || !isAdjustable())
        return;
    dragBy (dragStartY - localPointToGlobal (event.getPosition()).y, event);
}

void DragValueField::mouseDoubleClick (const juce::MouseEvent&)
{
    if (!isEnabled() || takePress())
        return;
    if (isAdjustable())
        resetToDefault();
}

std::unique_ptr<juce::AccessibilityHandler> DragValueField::createAccessibilityHandler()
{
    const juce::Component::SafePointer<DragValueField> self (this);
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::slider,
                                              [self] { return self != nullptr ? self->getAccessibleTitle() : juce::String(); },
                                              [self] { return self != nullptr ? self->getAccessibleValue() : juce::String(); } });
}
} // namespace orvella::ui
