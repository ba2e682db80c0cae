#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** The component a pop-up opened from this one lives in: the plug-in window it sits in (the nearest audio
    processor editor, itself included). In a host the editor is all the room there is, so menus, choosers and
    value editors are placed and scrolled inside it, not by the screen. nullptr outside an editor (a control
    shown alone), where a menu stays a window of its own. */
juce::Component* findPopupHost (juce::Component*);
} // namespace orvella::ui
