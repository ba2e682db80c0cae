#pragma once

#include "UI/Common/SFZKnob.h"
#include "../UiTestKit.h"

namespace orvella::uitest
{
/** Holds a Shift drag of a knob for its lifetime, so that the selection's edits made meanwhile are relative. */
class RelativeKnobDrag
{
public:
    RelativeKnobDrag()
    {
        knob.setBounds (0, 0, 120, 140);
        mouse.press ({ 60.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    }
    ~RelativeKnobDrag() { mouse.release(); }

private:
    ui::SFZKnob knob;
    MouseDriver mouse{ knob.getSlider() };
};
} // namespace orvella::uitest
