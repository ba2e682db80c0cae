#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** The editor's one overlay dialog: a message, a confirmation, a three-way choice or a cancellable wait. While
    shown it darkens the editor and takes every click and the keyboard focus, without a modal loop. Showing
    anything replaces what it showed; a button's callback is taken out before the dialog closes and called after,
    so a callback may show the dialog again. */
class SfzConfirmDialog : public juce::Component, private juce::FocusChangeListener
{
public:
    class DialogButton : public juce::Button
    {
    public:
        explicit DialogButton (const juce::String& text);
        bool emphasised = false;

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    SfzConfirmDialog();
    ~SfzConfirmDialog() override;

    void showMessage (juce::String title, juce::String message, juce::String buttonText);
    void showConfirm (juce::String title, juce::String message, juce::String confirmText, juce::String cancelText,
                      std::function<void()> onConfirm);
    void showDestructiveConfirm (juce::String title, juce::String message, juce::String confirmText,
                                 juce::String cancelText, std::function<void()> onConfirm);
    void showWideConfirm (juce::String title, juce::String message, juce::String confirmText, juce::String cancelText,
                          std::function<void()> onConfirm);
    void showChoice (juce::String title, juce::String message, juce::String primaryText, juce::String secondaryText,
                     juce::String cancelText, std::function<void()> onPrimary, std::function<void()> onSecondary);
    void showCancellable (juce::String title, juce::String message, juce::String cancelText,
                          std::function<void()> onCancel);
    void setProgress (int percent);
    void close();

    void confirm();
    void chooseSecondary();
    void cancel();

    /** Return presses the confirming button (not a destructive one), Escape the Cancel button; a wait
        ends only through its button. */
    bool keyPressed (const juce::KeyPress& key) override;

    const juce::String& getMessage() const noexcept { return message; }
    DialogButton& getOkButton() noexcept { return okButton; }
    DialogButton& getSecondaryButton() noexcept { return secondaryButton; }
    DialogButton& getCancelButton() noexcept { return cancelButton; }

    const juce::Rectangle<int>& getPanelBounds() const noexcept { return panelBounds; }

    /** Where the panel and the three buttons go in a dialog of that size; a hidden button gets an empty
        rectangle. A panel grows to minimumPanelHeight when its message needs it, within the dialog. */
    struct Layout
    {
        juce::Rectangle<int> panel, ok, secondary, cancel;
    };
    static Layout computeLayout (int width, int height, bool wide, bool destructive, bool okShown, bool secondaryShown,
                                 bool cancelShown, int minimumPanelHeight = 0);

    /** A dialog window named by its title (the component's title) whose value is the message; its buttons are
        inside it. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    // Shown before its window had the focus (a start-up offer), it takes the focus when the window gives
    // it to anything else.
    void globalFocusChanged (juce::Component* focused) override;

    void beginShow (juce::String newTitle, juce::String newMessage);
    void setButtons (const juce::String& ok, const juce::String& secondary, const juce::String& cancel);
    void finishShow();

    juce::String message;
    std::function<void()> onConfirm, onSecondary, onCancel;
    DialogButton okButton{ "OK" }, secondaryButton{ "Secondary" }, cancelButton{ "Cancel" };
    juce::Rectangle<int> panelBounds;
    bool wideLayout = false, destructiveStyle = false, progressStyle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SfzConfirmDialog)
};
} // namespace orvella::ui
