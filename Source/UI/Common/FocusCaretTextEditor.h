#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvella::ui
{
/** A text editor whose caret exists only while it has the keyboard focus. JUCE's caret runs a blink timer
    from the moment it is made, even in a hidden field nobody types in. */
class FocusCaretTextEditor : public juce::TextEditor
{
public:
    explicit FocusCaretTextEditor (const juce::String& name = {});

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
};
} // namespace orvella::ui
