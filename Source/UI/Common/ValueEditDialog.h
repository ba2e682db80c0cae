#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** The small text-entry overlay that value controls open on a right-click: a one-line field over the value
    it edits, inside the control's panel (Return or a focus loss commits, Escape or a click elsewhere cancels),
    or, with a validator, a centred prompt with "Cancel" and "Move" for a digits-only position. One dialog is
    open at a time in the process. It is a child of the editor window the control sits in (its top-level
    component outside one) and is deleted with it; otherwise it deletes itself asynchronously after closing,
    so callbacks may delete the control that opened it. Message thread. */
class ValueEditDialog : public juce::Component, private juce::ComponentListener
{
public:
    using CommitFunction = std::function<void (const juce::String&)>;
    using CancelFunction = std::function<void()>;
    using Validator = std::function<bool (const juce::String&)>;

    /** Opens a dialog for target, cancelling the one open now. The anchor is in the target's coordinates
        (empty: its whole bounds); the title shows in the move prompt only, which a validator selects. */
    static void showFor (juce::Component& target, const juce::String& title, const juce::String& initialText,
                         CommitFunction onCommit, CancelFunction onCancel, juce::Rectangle<int> anchor,
                         Validator validator);

    /** The open dialog, or null when none is open or the open one is closing. */
    static ValueEditDialog* getOpenDialog();

    ~ValueEditDialog() override;

    /** Passes the trimmed text on and closes; a validator that refuses it keeps the dialog open, outlined red. */
    void commit();
    void cancel();
    void closeAsync();
    void focusEditor();

    bool isClosing() const { return closing; }
    bool isReady() const { return ready; }
    bool isListening() const { return listening; }
    bool isMovePrompt() const { return validator != nullptr; }
    /** True once the validator has refused the text; the field is then outlined red. */
    bool wasRefused() const { return refused; }

    juce::TextEditor& getEditor() { return editor; }
    juce::Label& getTitleLabel() { return titleLabel; }
    juce::TextButton& getMoveButton() { return moveButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

    void mouseDown (const juce::MouseEvent&) override;
    /** A dialog window named by what it edits; the text field inside carries the same name. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    ValueEditDialog (const juce::String& initialText, CommitFunction, CancelFunction, Validator);

    void watchHost (juce::Component& host);
    void stopListening();
    void componentBeingDeleted (juce::Component&) override;

    CommitFunction onCommit;
    Validator validator;
    CancelFunction onCancel;
    juce::TextEditor editor;
    juce::Label titleLabel;
    juce::TextButton moveButton{ "Move" };
    juce::TextButton cancelButton{ "Cancel" };
    bool closing = false;
    bool ready = false;
    bool listening = false;
    bool refused = false;
    juce::Component::SafePointer<juce::Component> host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEditDialog)
};

/** Bounds of the value popup in its host: over the field's area (host coordinates), as wide as it (76 to 220
    design pixels) and centred on it, moved back inside the room it may take. */
juce::Rectangle<int> computeValuePopupBounds (juce::Rectangle<int> area, juce::Rectangle<int> room, float scale);

/** Bounds of the move prompt: 280 x 120 centred in the host. */
juce::Rectangle<int> computeMovePromptBounds (int hostWidth, int hostHeight);

/** The children of the move prompt for a dialog of the given size. */
struct MovePromptLayout
{
    juce::Rectangle<int> title, editor, cancel, move;
};
MovePromptLayout computeMovePromptLayout (int width, int height);
} // namespace orvella::ui
