#pragma once

#include "UI/Common/FocusCaretTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvella::ui
{
/** A text field whose editor exists only while the field is visible (or while someone asks for it). Every
    JUCE text editor registers a global mouse listener, and while one exists the desktop polls the pointer
    ten times a second; a hidden field should cost nothing. The field keeps the text, font and callbacks and
    gives them to each editor it makes. Message thread. */
class OnDemandTextField : public juce::Component
{
public:
    OnDemandTextField();
    ~OnDemandTextField() override;

    /** Settings for each new editor (colours, indents, names); run after the text, font and callbacks. */
    std::function<void (juce::TextEditor&)> configureEditor;
    std::function<void()> onTextChange, onReturnKey, onEscapeKey, onFocusLost;

    /** The editor, made now if the field has none; it goes again when the field is next hidden. */
    juce::TextEditor& getEditor();
    bool hasEditor() const noexcept { return editor != nullptr; }

    juce::String getText() const;
    void setText (const juce::String&, juce::NotificationType = juce::dontSendNotification);
    void clear();
    /** The font of new text and of all the text there is. */
    void setFont (const juce::Font&);

    void resized() override;
    void visibilityChanged() override;
    /** The field itself reads as nothing; its editor reads. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void dropEditor();
    void call (const std::function<void()>&);

    std::unique_ptr<FocusCaretTextEditor> editor;
    std::unique_ptr<FocusCaretTextEditor> leaving; // dropped from inside one of its own callbacks
    juce::String text;
    std::optional<juce::Font> font;
    int callbackDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (OnDemandTextField)
};
} // namespace orvella::ui
