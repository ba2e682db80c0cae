#include "UI/Editor/SfzConfirmDialog.h"

#include "../UiTestKit.h"

#include <gtest/gtest.h>

using orvella::ui::SfzConfirmDialog;

namespace
{
using Rect = juce::Rectangle<int>;

enum class Mode
{
    message,
    confirm,
    confirmWithoutCancel,
    destructive,
    wide,
    choice,
    cancellable
};

void show (SfzConfirmDialog& dialog, Mode mode)
{
    switch (mode)
    {
        case Mode::message:
            dialog.showMessage ("Title", "Message", "OK");
            break;
        case Mode::confirm:
            dialog.showConfirm ("Title", "Message", "Yes", "No", {});
            break;
        case Mode::confirmWithoutCancel:
            dialog.showConfirm ("Title", "Message", "Yes", {}, {});
            break;
        case Mode::destructive:
            dialog.showDestructiveConfirm ("Title", "Message", "Delete", "Keep", {});
            break;
        case Mode::wide:
            dialog.showWideConfirm ("Title", "Message", "Go", {}, {});
            break;
        case Mode::choice:
            dialog.showChoice ("Title", "Message", "A", "B", "Cancel", {}, {});
            break;
        case Mode::cancellable:
            dialog.showCancellable ("Title", "0%", "Cancel", {});
            break;
    }
}

class SfzConfirmDialogTest : public orvella::uitest::UiTest
{
};
} // namespace

TEST_F (SfzConfirmDialogTest, PanelAndButtonsFollowModeAndEditorSize)
{
    struct Row
    {
        Mode mode;
        int width, height;
        Rect panel, ok, secondary, cancel;
    };
    const Row rows[] = {
        // One 112 x 34 button, 24 from the right and 18 from the bottom of a 420 x 194 panel.
        { Mode::message, 1500, 1006, { 540, 406, 420, 194 }, { 824, 548, 112, 34 }, {}, {} },
        { Mode::confirm, 1500, 1006, { 540, 406, 420, 194 }, { 824, 548, 112, 34 }, {}, { 702, 548, 112, 34 } },
        { Mode::confirmWithoutCancel, 1500, 1006, { 540, 406, 420, 194 }, { 824, 548, 112, 34 }, {}, {} },
        // Destructive: a lower panel, a wide OK at the right and a narrow Cancel.
        { Mode::destructive, 1500, 1006, { 545, 426, 410, 154 }, { 731, 535, 200, 32 }, {}, { 629, 535, 92, 32 } },
        // Wide always shows Cancel, even with an empty text.
        { Mode::wide, 1500, 1006, { 370, 253, 760, 500 }, { 994, 701, 112, 34 }, {}, { 872, 701, 112, 34 } },
        { Mode::choice,
          1500,
          1006,
          { 540, 406, 420, 194 },
          { 628, 548, 96, 34 },
          { 734, 548, 96, 34 },
          { 840, 548, 96, 34 } },
        { Mode::cancellable, 1500, 1006, { 540, 406, 420, 194 }, {}, {}, { 824, 548, 112, 34 } },
        // Scale 1.5 at 2400 wide.
        { Mode::message, 2400, 1610, { 885, 660, 630, 291 }, { 1311, 873, 168, 51 }, {}, {} },
        // Scale floors at 0.75; a tiny editor gives a panel S(40) narrower and S(60) lower than itself, and
        // the button shrinks to the inner height.
        { Mode::message, 300, 80, { 15, 23, 270, 35 }, { 183, 37, 84, 7 }, {}, {} },
    };

    for (const auto& row : rows)
    {
        SfzConfirmDialog dialog;
        dialog.setBounds (0, 0, row.width, row.height);
        show (dialog, row.mode);
        SCOPED_TRACE (testing::Message() << "mode " << (int)row.mode << " at " << row.width << " x " << row.height);
        EXPECT_EQ (dialog.getPanelBounds(), row.panel);
        const auto boundsIfShown = [] (juce::Component& c) { return c.isVisible() ? c.getBounds() : Rect(); };
        EXPECT_EQ (boundsIfShown (dialog.getOkButton()), row.ok);
        EXPECT_EQ (boundsIfShown (dialog.getSecondaryButton()), row.secondary);
        EXPECT_EQ (boundsIfShown (dialog.getCancelButton()), row.cancel);
        EXPECT_EQ (dialog.getOkButton().emphasised, row.mode == Mode::destructive);
    }
}

TEST_F (SfzConfirmDialogTest, ProgressTextOnlyInTheProgressStyle)
{
    struct Row
    {
        Mode mode;
        int percent;
        juce::String expected;
    };
    const Row rows[] = {
        { Mode::cancellable, 150, "100%" }, { Mode::cancellable, -1, "Connecting..." },
        { Mode::cancellable, 42, "42%" },   { Mode::cancellable, 0, "0%" },
        { Mode::message, 50, "Message" },   { Mode::choice, -1, "Message" },
    };
    for (const auto& row : rows)
    {
        SfzConfirmDialog dialog;
        dialog.setBounds (0, 0, 1500, 1006);
        show (dialog, row.mode);
        dialog.setProgress (row.percent);
        EXPECT_EQ (dialog.getMessage(), row.expected) << row.percent;
    }
}

TEST_F (SfzConfirmDialogTest, ButtonsCallTheirCallbackAfterClosing)
{
    SfzConfirmDialog dialog;
    dialog.setBounds (0, 0, 1500, 1006);
    juce::StringArray calls;

    // A confirmation that leads to a message leaves the message on screen.
    dialog.showConfirm ("Replace?", "Sure?", "Yes", "No",
                        [&]
                        {
                            calls.add ("confirm");
                            dialog.showMessage ("Done", "Replaced.", "OK");
                        });
    dialog.getOkButton().triggerClick();
    orvella::uitest::pumpFor (30);
    EXPECT_EQ (calls, juce::StringArray ({ "confirm" }));
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "Done");

    // Cancel of a message without a Cancel button does nothing; OK closes.
    dialog.cancel();
    EXPECT_TRUE (dialog.isVisible());
    dialog.confirm();
    EXPECT_FALSE (dialog.isVisible());

    // The choice's Cancel calls neither choice.
    dialog.showChoice (
        "Pick", "One", "A", "B", "Cancel", [&] { calls.add ("A"); }, [&] { calls.add ("B"); });
    dialog.cancel();
    EXPECT_FALSE (dialog.isVisible());
    dialog.showChoice (
        "Pick", "One", "A", "B", "Cancel", [&] { calls.add ("A"); }, [&] { calls.add ("B"); });
    dialog.chooseSecondary();

    // A wait ends only through Cancel; showing something else drops it uncalled.
    dialog.showCancellable ("Wait", "0%", "Cancel", [&] { calls.add ("cancel wait"); });
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
        dialog.keyPressed (juce::KeyPress (key));
    EXPECT_TRUE (dialog.isVisible());
    dialog.cancel();
    dialog.showCancellable ("Wait", "0%", "Cancel", [&] { calls.add ("dropped"); });
    dialog.showMessage ("Other", "Text", "OK");
    dialog.cancel();
    dialog.confirm();

    EXPECT_EQ (calls, juce::StringArray ({ "confirm", "B", "cancel wait" }));
}

TEST_F (SfzConfirmDialogTest, ReturnConfirmsAndEscapeCancelsAsTheButtonsDo)
{
    const struct
    {
        Mode mode;
        int key;
        bool closes;
    } cases[] = {
        { Mode::confirm, juce::KeyPress::returnKey, true },
        { Mode::confirm, juce::KeyPress::escapeKey, true },
        { Mode::message, juce::KeyPress::returnKey, true },
        { Mode::message, juce::KeyPress::escapeKey, false },    // no Cancel button to press
        { Mode::destructive, juce::KeyPress::returnKey, false }, // deleting takes a click
        { Mode::destructive, juce::KeyPress::escapeKey, true },
        { Mode::choice, juce::KeyPress::returnKey, true },
        { Mode::cancellable, juce::KeyPress::escapeKey, false }, // a wait ends only through its button
        { Mode::confirm, juce::KeyPress::spaceKey, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.mode) + " " + juce::KeyPress (c.key).getTextDescription());
        SfzConfirmDialog dialog;
        dialog.setBounds (0, 0, 1500, 1006);
        show (dialog, c.mode);
        EXPECT_EQ (dialog.keyPressed (juce::KeyPress (c.key)), c.closes);
        EXPECT_EQ (dialog.isVisible(), !c.closes);
    }

    // The key runs the same callback as the button.
    SfzConfirmDialog dialog;
    dialog.setBounds (0, 0, 1500, 1006);
    juce::StringArray calls;
    dialog.showConfirm ("Install?", "Sure?", "Download", "Cancel", [&] { calls.add ("download"); });
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (calls, juce::StringArray ({ "download" }));
}

TEST_F (SfzConfirmDialogTest, OnTheDesktopAnOfferShownBeforeTheWindowHadTheFocusStillTakesTheKeys)
{
    ORVELLA_REQUIRE_DESKTOP();
    // As in the standalone program: a window with its own button (Options) beside the editor.
    orvella::uitest::DesktopWindow window (1500, 1100);
    juce::TextButton options ("Options");
    juce::Component editor;
    SfzConfirmDialog dialog;
    window.content().addAndMakeVisible (options);
    window.content().addAndMakeVisible (editor);
    options.setBounds (0, 0, 80, 30);
    editor.setBounds (0, 40, 1500, 1006);
    editor.addChildComponent (dialog);
    dialog.setBounds (editor.getLocalBounds());

    juce::StringArray calls;
    dialog.showConfirm ("Orvella Library", "Install?", "Download", "Cancel", [&] { calls.add ("download"); });
    ASSERT_TRUE (window.waitUntilFocused());
    options.grabKeyboardFocus();
    ASSERT_TRUE (orvella::uitest::pumpUntil ([&] { return dialog.hasKeyboardFocus (true); }, 2000))
        << "the window's button kept the focus";

    // Return, as the focused component receives it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    EXPECT_TRUE (focused->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (calls, juce::StringArray ({ "download" }));
    EXPECT_FALSE (dialog.isVisible());

    // Closed, it leaves the focus where it goes. On a busy display the window's own focus events may
    // arrive late and move the focus once more; a dialog that still took it would take it every time.
    orvella::uitest::pumpFor (50);
    const auto optionsKeepsTheFocus = [&]
    {
        if (!options.hasKeyboardFocus (false))
            options.grabKeyboardFocus();
        orvella::uitest::pumpFor (20);
        return options.hasKeyboardFocus (false);
    };
    EXPECT_TRUE (orvella::uitest::pumpUntil (optionsKeepsTheFocus, 2000));
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_EQ (now, &options) << (now != nullptr ? now->getName() + " / " + typeid (*now).name() : juce::String ("none"));
    EXPECT_FALSE (dialog.hasKeyboardFocus (true));
}

TEST_F (SfzConfirmDialogTest, SnapshotsAtTwoScales)
{
    for (const auto width : { 1005, 2400 })
    {
        juce::Component editor;
        editor.setBounds (0, 0, width, (int)std::lround (width / (1500.0 / 1006.0)));
        SfzConfirmDialog dialog;
        editor.addChildComponent (dialog);
        dialog.setBounds (editor.getLocalBounds());
        dialog.showDestructiveConfirm ("Remove Regions?",
                                       "The samples of 3 regions move to the Trash. This cannot be undone here.",
                                       "Remove and Delete", "Cancel", {});
        const auto image = orvella::uitest::paintComponent (editor, 1.0f, juce::Colour (0xff303030));
        orvella::uitest::writeSnapshot (image, "SfzConfirmDialog-destructive-" + juce::String (width));

        // The panel's accent outline is drawn where the layout put the panel.
        const auto panel = dialog.getPanelBounds();
        const auto outline = image.getPixelAt (panel.getCentreX(), panel.getY());
        EXPECT_GT (outline.getGreen(), 100) << width;
        EXPECT_LT (outline.getRed(), 40) << width;
    }
}

TEST_F (SfzConfirmDialogTest, ALongMessageMakesThePanelTallerInsteadOfCuttingItOff)
{
    SfzConfirmDialog dialog;
    dialog.setBounds (0, 0, 1500, 1006);
    dialog.showConfirm ("Short", "One line.", "OK", "Cancel", {});
    const auto shortPanel = dialog.getPanelBounds();
    EXPECT_EQ (shortPanel, juce::Rectangle<int> (540, 406, 420, 194));

    dialog.showConfirm ("Save Imported SFZ",
                        "Orvella uses its own structure for organizing SFZ files.\n\nSaving will rewrite this imported "
                        "file in that structure.\n\nIt remains SFZ-compatible, but may not sound exactly the same.",
                        "Save", "Cancel", {});
    const auto tall = dialog.getPanelBounds();
    EXPECT_GT (tall.getHeight(), shortPanel.getHeight());
    EXPECT_EQ (tall.getWidth(), shortPanel.getWidth());
    EXPECT_EQ (tall.getCentreY(), shortPanel.getCentreY());
}

// A screen reader meets the dialog by its title and message, finds the shown buttons inside it, and its press on
// one does what a click does.
TEST_F (SfzConfirmDialogTest, AReaderReadsTheTitleTheMessageAndTheButtons)
{
    ORVELLA_REQUIRE_DESKTOP();
    orvella::uitest::DesktopWindow window (800, 600);
    SfzConfirmDialog dialog;
    window.content().addChildComponent (dialog);
    dialog.setBounds (0, 0, 800, 600);
    juce::StringArray calls;
    dialog.showDestructiveConfirm ("Remove Group", "Remove \"Keys\" and its regions?", "Remove", "Keep",
                                   [&] { calls.add ("remove"); });
    ASSERT_TRUE (orvella::uitest::pumpUntil ([&] { return dialog.isShowing(); }));

    auto* reader = dialog.getAccessibilityHandler();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getRole(), juce::AccessibilityRole::dialogWindow);
    EXPECT_EQ (reader->getTitle(), "Remove Group");
    ASSERT_NE (reader->getValueInterface(), nullptr);
    EXPECT_EQ (reader->getValueInterface()->getCurrentValueAsString(), "Remove \"Keys\" and its regions?");

    juce::AccessibilityHandler* remove = nullptr;
    juce::StringArray buttons;
    for (auto* child : reader->getChildren())
    {
        buttons.add (child->getTitle());
        if (child->getTitle() == "Remove")
            remove = child;
    }
    buttons.sort (false);
    EXPECT_EQ (buttons, juce::StringArray ({ "Keep", "Remove" }));
    ASSERT_NE (remove, nullptr);
    EXPECT_TRUE (remove->getActions().invoke (juce::AccessibilityActionType::press));
    // A stock button's press clicks it on the next message, as a click's release does.
    ASSERT_TRUE (orvella::uitest::pumpUntil ([&] { return !calls.isEmpty(); }));
    EXPECT_EQ (calls, juce::StringArray ({ "remove" }));
    EXPECT_FALSE (dialog.isVisible());

    // The next dialog reads its own title.
    dialog.showMessage ("Saved", "The instrument was saved.", "OK");
    EXPECT_EQ (dialog.getAccessibilityHandler()->getTitle(), "Saved");
}
