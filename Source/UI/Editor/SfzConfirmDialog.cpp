#include "UI/Editor/SfzConfirmDialog.h"

namespace orvella::ui
{
SfzConfirmDialog::DialogButton::DialogButton (const juce::String& text)
    : juce::Button (text)
{
}

void SfzConfirmDialog::DialogButton::paintButton (juce::Graphics&, bool, bool) {}

SfzConfirmDialog::SfzConfirmDialog()
{
    setVisible (false);
}
SfzConfirmDialog::~SfzConfirmDialog() = default;

void SfzConfirmDialog::showMessage (juce::String t, juce::String m, juce::String)
{
    title = t;
    message = m;
    setVisible (true);
}
void SfzConfirmDialog::showConfirm (juce::String t, juce::String m, juce::String, juce::String, std::function<void()> c)
{
    title = t;
    message = m;
    onConfirm = std::move (c);
    setVisible (true);
}
void SfzConfirmDialog::showDestructiveConfirm (juce::String t, juce::String m, juce::String a, juce::String b,
                                               std::function<void()> c)
{
    showConfirm (t, m, a, b, std::move (c));
}
void SfzConfirmDialog::showWideConfirm (juce::String t, juce::String m, juce::String a, juce::String b,
                                        std::function<void()> c)
{
    showConfirm (t, m, a, b, std::move (c));
}
void SfzConfirmDialog::showChoice (juce::String t, juce::String m, juce::String, juce::String, juce::String,
                                   std::function<void()> p, std::function<void()> s)
{
    title = t;
    message = m;
    onConfirm = std::move (p);
    onSecondary = std::move (s);
    setVisible (true);
}
void SfzConfirmDialog::showCancellable (juce::String t, juce::String m, juce::String, std::function<void()> c)
{
    title = t;
    message = m;
    onCancel = std::move (c);
    setVisible (true);
}
void SfzConfirmDialog::setProgress (int) {}
void SfzConfirmDialog::close()
{
    onConfirm = nullptr;
    onSecondary = nullptr;
    onCancel = nullptr;
    setVisible (false);
}
void SfzConfirmDialog::confirm()
{
    auto callback = std::move (onConfirm);
    close();
    if (callback)
        callback();
}
void SfzConfirmDialog::chooseSecondary()
{
    auto callback = std::move (onSecondary);
    close();
    if (callback)
        callback();
}
void SfzConfirmDialog::cancel()
{
    auto callback = std::move (onCancel);
    close();
    if (callback)
        callback();
}
void SfzConfirmDialog::paint (juce::Graphics&) {}
void SfzConfirmDialog::resized() {}
} // namespace orvella::ui
