#include "UI/Common/OnDemandTextField.h"

namespace orvella::ui
{
OnDemandTextField::OnDemandTextField() = default;

OnDemandTextField::~OnDemandTextField()
{
    editor.reset();
    leaving.reset();
}

juce::TextEditor& OnDemandTextField::getEditor()
{
    if (editor != nullptr)
        return *editor;

    editor = std::make_unique<FocusCaretTextEditor> (getName());
    editor->setText (text, juce::dontSendNotification);
    if (font.has_value())
    {
        editor->setFont (*font);
        editor->applyFontToAllText (*font);
    }
    editor->onTextChange = [this] { call (onTextChange); };
    editor->onReturnKey = [this] { call (onReturnKey); };
    editor->onEscapeKey = [this] { call (onEscapeKey); };
    editor->onFocusLost = [this] { call (onFocusLost); };
    if (configureEditor)
        configureEditor (*editor);
    editor->setBounds (getLocalBounds());
    addAndMakeVisible (*editor);
    return *editor;
}

juce::String OnDemandTextField::getText() const
{
    return editor != nullptr ? editor->getText() : text;
}

void OnDemandTextField::setText (const juce::String& newText, juce::NotificationType notification)
{
    text = newText;
    if (editor != nullptr)
        editor->setText (newText, notification != juce::dontSendNotification);
    else if (notification != juce::dontSendNotification && onTextChange)
        onTextChange();
}

void OnDemandTextField::clear()
{
    setText ({}, juce::sendNotification);
}

void OnDemandTextField::setFont (const juce::Font& newFont)
{
    font = newFont;
    if (editor != nullptr)
    {
        editor->setFont (newFont);
        editor->applyFontToAllText (newFont);
    }
}

void OnDemandTextField::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void OnDemandTextField::visibilityChanged()
{
    if (isVisible())
        getEditor();
    else
        dropEditor();
}

std::unique_ptr<juce::AccessibilityHandler> OnDemandTextField::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void OnDemandTextField::call (const std::function<void()>& callback)
{
    if (editor != nullptr)
        text = editor->getText();
    ++callbackDepth;
    if (callback)
        callback();
    --callbackDepth;
}

void OnDemandTextField::dropEditor()
{
    if (editor == nullptr)
        return;
    text = editor->getText();
    removeChildComponent (editor.get());
    if (callbackDepth == 0)
    {
        editor.reset();
        return;
    }
    // Inside the editor's own callback: it goes once that has returned.
    leaving = std::move (editor);
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OnDemandTextField> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->leaving.reset();
                                     });
}
} // namespace orvella::ui
