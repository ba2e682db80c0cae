#include "UI/Common/FocusCaretTextEditor.h"

namespace orvella::ui
{
FocusCaretTextEditor::FocusCaretTextEditor (const juce::String& name) : juce::TextEditor (name)
{
    setCaretVisible (false);
}

void FocusCaretTextEditor::focusGained (FocusChangeType cause)
{
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void FocusCaretTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}
} // namespace orvella::ui
