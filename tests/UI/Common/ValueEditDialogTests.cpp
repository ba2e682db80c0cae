#include "UI/Common/ValueEditDialog.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
struct Outcome
{
    int commits = 0;
    int cancels = 0;
    juce::String text;
};

class ValueEditDialogTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.setSize (500, 300);
        host.addAndMakeVisible (control);
        control.setBounds (100, 100, 80, 28);
    }

    void TearDown() override { closeOpenValueEditor(); }

    ValueEditDialog& open (Outcome& outcome, juce::Component& target, ValueEditDialog::Validator validator = {},
                           juce::Rectangle<int> anchor = {})
    {
        ValueEditDialog::showFor (
            target, "Move to", "12",
            [&outcome] (const juce::String& t)
            {
                ++outcome.commits;
                outcome.text = t;
            },
            [&outcome] { ++outcome.cancels; }, anchor, std::move (validator));
        return *ValueEditDialog::getOpenDialog();
    }

    ValueEditDialog& open (Outcome& outcome, ValueEditDialog::Validator validator = {})
    {
        return open (outcome, control, std::move (validator));
    }

    juce::Component host;
    juce::Component control;
};
} // namespace

// The popup opened beside the pointer, over the next fields (over the A field for the Pan knob), and once
// outside the panel: it covers the field it edits, inside the room it may take.
TEST (ValueEditDialogPlacement, OverTheFieldInsideItsRoom)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> area, room;
        float scale;
        juce::Rectangle<int> expected;
    };
    const juce::Rectangle<int> host (6, 6, 488, 288);
    const Case cases[] = {
        { "narrow field", { 100, 100, 40, 20 }, host, 1.0f, { 82, 97, 76, 26 } },
        { "wide field", { 100, 100, 300, 20 }, { 6, 6, 788, 288 }, 1.0f, { 140, 97, 220, 26 } },
        { "as wide as the field", { 400, 100, 80, 28 }, host, 1.0f, { 400, 101, 80, 26 } },
        { "at the right edge", { 450, 100, 60, 28 }, host, 1.0f, { 418, 101, 76, 26 } },
        { "at the top", { 100, 0, 40, 10 }, host, 1.0f, { 82, 6, 76, 26 } },
        { "at the bottom", { 100, 290, 40, 10 }, host, 1.0f, { 82, 268, 76, 26 } },
        { "inside the field's panel", { 210, 60, 40, 20 }, { 200, 50, 200, 200 }, 1.0f, { 200, 57, 76, 26 } },
        { "at twice the size", { 100, 100, 40, 20 }, host, 2.0f, { 44, 84, 152, 52 } },
        { "at 67 %", { 100, 100, 40, 20 }, host, 0.67f, { 95, 102, 51, 17 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (computeValuePopupBounds (c.area, c.room, c.scale), c.expected) << c.name;

    EXPECT_EQ (computeMovePromptBounds (500, 300), juce::Rectangle<int> (110, 90, 280, 120));
    const auto layout = computeMovePromptLayout (280, 120);
    EXPECT_EQ (layout.title, juce::Rectangle<int> (12, 12, 256, 24));
    EXPECT_EQ (layout.editor, juce::Rectangle<int> (12, 40, 256, 28));
    EXPECT_EQ (layout.cancel, juce::Rectangle<int> (12, 78, 120, 30));
    EXPECT_EQ (layout.move, juce::Rectangle<int> (140, 78, 128, 30));
    const auto squeezed = computeMovePromptLayout (20, 20);
    EXPECT_EQ (squeezed.editor.getHeight(), 0);
    EXPECT_EQ (squeezed.move.getWidth(), 0);
}

TEST_F (ValueEditDialogTest, OnlyOneDialogIsOpenAtATime)
{
    Outcome first, second;
    juce::Component::SafePointer<ValueEditDialog> firstDialog (&open (first));
    auto& secondDialog = open (second);

    EXPECT_EQ (first.cancels, 1);
    EXPECT_EQ (first.commits, 0);
    EXPECT_TRUE (firstDialog->isClosing());
    EXPECT_EQ (ValueEditDialog::getOpenDialog(), &secondDialog);
    EXPECT_EQ (secondDialog.getParentComponent(), &host);

    // The replaced dialog deletes itself on a later turn of the message loop, without a second cancel.
    EXPECT_TRUE (pumpUntil ([&] { return firstDialog == nullptr; }));
    EXPECT_EQ (first.cancels, 1);
}

TEST_F (ValueEditDialogTest, ReturnCommitsOnceEscapeCancels)
{
    Outcome outcome;
    auto& dialog = open (outcome);
    EXPECT_TRUE (pumpUntil ([&] { return dialog.isReady(); }));
    dialog.getEditor().setText ("  42 ", false);
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The focus leaving right after Return finds the dialog closing. Called at once: the editor's own focus
    // event would arrive only after the dialog has gone.
    dialog.getEditor().onFocusLost();
    EXPECT_EQ (outcome.commits, 1);
    EXPECT_EQ (outcome.text, "42");
    EXPECT_EQ (ValueEditDialog::getOpenDialog(), nullptr);

    Outcome escaped;
    auto& second = open (escaped);
    EXPECT_FALSE (second.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (second.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (second.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (escaped.cancels, 1);
    EXPECT_EQ (escaped.commits, 0);
    second.commit();
    EXPECT_EQ (escaped.commits, 0);
}

TEST_F (ValueEditDialogTest, MovePromptTakesDigitsAndStaysOpenOnARefusal)
{
    Outcome outcome;
    auto& dialog = open (outcome, [] (const juce::String& t) { return t.getIntValue() >= 1 && t.getIntValue() <= 50; });
    EXPECT_TRUE (dialog.isMovePrompt());
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (110, 90, 280, 120));
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Move to");
    EXPECT_TRUE (dialog.getMoveButton().isVisible());
    EXPECT_TRUE (dialog.getCancelButton().isVisible());

    auto& editor = dialog.getEditor();
    editor.setText ({}, false);
    editor.insertTextAtCaret ("1a2b3456789012");
    EXPECT_EQ (editor.getText(), "123456789");

    dialog.commit();
    EXPECT_EQ (outcome.commits, 0);
    EXPECT_FALSE (dialog.isClosing());
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colours::red);
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 9));
    EXPECT_TRUE (dialog.wasRefused());
    const auto refusedImage = paintComponent (dialog);
    const auto leftEdge = editor.getBounds().getX();
    const auto red = refusedImage.getPixelAt (leftEdge, editor.getBounds().getCentreY());
    EXPECT_GT (red.getRed(), 200);
    EXPECT_LT (red.getGreen(), 60);
    writeSnapshot (paintComponent (dialog, 2.0f), "ValueEditDialog_Refused");

    // No commit on a focus loss in the prompt, even once it is ready.
    EXPECT_TRUE (pumpUntil ([&] { return dialog.isReady(); }));
    editor.focusLost (juce::Component::focusChangedByMouseClick);
    pumpFor (10);
    EXPECT_EQ (outcome.commits, 0);

    editor.setText ("7", false);
    dialog.getMoveButton().triggerClick();
    pumpFor (10);
    EXPECT_EQ (outcome.commits, 1);
    EXPECT_EQ (outcome.text, "7");

    Outcome cancelled;
    auto& other = open (cancelled, [] (const juce::String&) { return true; });
    other.getCancelButton().triggerClick();
    pumpFor (10);
    EXPECT_EQ (cancelled.cancels, 1);
    EXPECT_EQ (cancelled.commits, 0);
}

TEST_F (ValueEditDialogTest, DialogGoesWithItsHost)
{
    auto editorWindow = std::make_unique<juce::Component>();
    editorWindow->setSize (400, 300);
    juce::Component knob;
    editorWindow->addAndMakeVisible (knob);
    knob.setBounds (10, 10, 50, 50);

    Outcome outcome;
    juce::Component::SafePointer<ValueEditDialog> dialog (&open (outcome, knob));
    EXPECT_TRUE (pumpUntil ([&] { return dialog != nullptr && dialog->isListening(); }));

    editorWindow.reset(); // the editor closes with the popup open
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (ValueEditDialog::getOpenDialog(), nullptr);
    EXPECT_EQ (outcome.commits, 0);
    pumpFor (10);
}

TEST_F (ValueEditDialogTest, OnTheDesktopAClickOutsideCancelsAndFocusLossCommits)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (500, 300);
    auto& content = window.content();
    juce::Component target, elsewhere;
    elsewhere.setWantsKeyboardFocus (true);
    content.addAndMakeVisible (target);
    content.addAndMakeVisible (elsewhere);
    target.setBounds (100, 100, 80, 28);
    elsewhere.setBounds (300, 200, 100, 50);
    ASSERT_TRUE (window.waitUntilFocused());

    // The window system's own focus event can arrive late and take the focus from the field, which closes the
    // popup as a real focus loss does: the dialog is held weakly, so that shows as a failure, not a crash.
    juce::Component::SafePointer<ValueEditDialog> dialog;
    const auto waitUntilListening = [&dialog]
    { return pumpUntil ([&dialog] { return dialog == nullptr || dialog->isListening(); }) && dialog != nullptr; };
    const auto stillOpen = [&dialog] { return dialog != nullptr && ValueEditDialog::getOpenDialog() == dialog; };

    // A click elsewhere cancels, even after the text was changed.
    Outcome clicked;
    dialog = &open (clicked, target);
    ASSERT_TRUE (waitUntilListening());
    EXPECT_TRUE (dialog->getEditor().hasKeyboardFocus (true));
    dialog->getEditor().setText ("99", false);
    window.click ({ 20, 250 });
    EXPECT_EQ (clicked.cancels, 1);
    EXPECT_EQ (clicked.commits, 0);

    // A click inside keeps it open.
    Outcome inside;
    dialog = &open (inside, target);
    ASSERT_TRUE (waitUntilListening());
    window.click (dialog->getBounds().getCentre());
    EXPECT_EQ (inside.cancels + inside.commits, 0);
    ASSERT_TRUE (stillOpen());

    // The focus going elsewhere without a click commits the popup.
    dialog->getEditor().setText ("5", false);
    elsewhere.grabKeyboardFocus();
    pumpFor (20);
    EXPECT_EQ (inside.commits, 1);
    EXPECT_EQ (inside.text, "5");

    // ... but not the move prompt.
    Outcome prompt;
    dialog = &open (prompt, target, [] (const juce::String&) { return true; });
    ASSERT_TRUE (waitUntilListening());
    elsewhere.grabKeyboardFocus();
    pumpFor (20);
    EXPECT_EQ (prompt.commits, 0);
    ASSERT_TRUE (stillOpen());
    writeSnapshot (paintComponent (content), "ValueEditDialog_MovePrompt");
    dialog->cancel();
    pumpFor (20);
}

// A reader names the dialog and its field by the control being edited, or by the prompt when the control has no
// name (the dialog is not on screen here, so the test makes the handlers).
TEST_F (ValueEditDialogTest, AReaderNamesTheDialogByTheControlItEdits)
{
    Outcome outcome;
    const std::pair<juce::String, juce::String> cases[] = { { "Cutoff", "Cutoff" }, { {}, "Move to" } };
    for (const auto& [controlTitle, expected] : cases)
    {
        control.setTitle (controlTitle);
        auto& dialog = open (outcome);
        const auto reader = dialog.createAccessibilityHandler();
        EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::dialogWindow) << expected;
        EXPECT_EQ (reader->getTitle(), expected);
        EXPECT_EQ (dialog.getEditor().getTitle(), expected); // a stock field reads its component's title
    }
}
