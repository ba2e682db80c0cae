// An edit the user has not saved is marked in the header, and whatever would replace or close the instrument
// asks first: Save, Don't Save or Cancel.

#include "EditorTestRig.h"

#include "Library/LibrarySettingsOperations.h"
#include "Plugin/SettingsStore.h"
#include "UI/Common/CommandTable.h"

#include "../LibraryClicks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;

namespace
{
struct UnsavedRig : WindowedEditorRig
{
    UnsavedRig()
    {
        // Both in the user's library, which lists them.
        const auto intoLibrary = [this] (const juce::File& written)
        {
            return writeText ("Library/" + written.getFileName(),
                              written.loadFileAsString().replace ("sample=Samples/", "sample=../Samples/"));
        };
        trio = intoLibrary (writeGroupedInstrument ("Trio"));
        other = intoLibrary (writeGroupedInstrument ("Uno", 1));
        earlier = intoLibrary (writeGroupedInstrument ("Aria", 1));
        trioText = trio.loadFileAsString();
        EXPECT_TRUE (library_settings::setLibraryPath (settings::sectionStore(), trio.getParentDirectory()));
        view().getLibrary().setLibrarySettings (library_settings::readLibrarySettings (settings::sectionStore()));
    }

    bool finishJob() { return pumpUntil ([&] { return !editor->isJobRunning(); }, 10000); }

    /** A real click on one of the header's buttons. */
    void clickHeaderButton (const juce::String& label)
    {
        auto& button = view().getHeaderButton (label);
        click (button, button.getLocalBounds().getCentre());
    }

    /** File > Load of the trio as it was written; an edit still there is dropped without a save. */
    void openTrio()
    {
        trio.replaceWithText (trioText, false, false, nullptr);
        view().setLibraryShown (false);
        chooserAnswers.push_back ({ trio });
        clickFileMenu (1); // Load
        if (auto& dialog = editor->getConfirmDialog(); dialog.isVisible())
            dialog.chooseSecondary();
        ASSERT_TRUE (finishJob());
        ASSERT_EQ (processor.getSfzPath(), trio.getFullPathName());
    }

    /** The second group's volume typed into the amp section's knob, as a user turns it down. */
    void turnGroupTwoDown()
    {
        auto* row = view().getGroupsPanel().getRow (1);
        ASSERT_NE (row, nullptr);
        click (*row, row->getLocalBounds().getCentre());
        uitest::pumpFor (40);
        auto* volume = view().getEditorPanel().getSection (ui::EditorSectionKind::amp)->knob (0);
        ASSERT_NE (volume, nullptr);
        auto& slider = volume->getSlider();
        ASSERT_TRUE (uitest::typeIntoValueEditor (slider, slider.getLocalBounds().getCentre().toFloat(), "-12.0 dB"));
    }

    /** Whether the header marks the instrument once the poll has looked again (every quarter of a second); a
        mark that is to come shows sooner. */
    bool markShown (bool expected)
    {
        auto& header = view().getProjectNameHeader();
        pumpUntil ([&] { return expected && header.isChangedMarkShown(); }, 400);
        return header.isChangedMarkShown();
    }

    juce::File trio, other, earlier; // in the library's order: earlier, trio, other
    juce::String trioText;
};

enum class Answer
{
    save,
    dontSave,
    cancel
};
} // namespace

TEST (EditorUnsavedChanges, ReplacingOrClosingAnEditedInstrumentAsksAndEachAnswerDoesWhatItSays)
{
    ORVELLA_REQUIRE_DESKTOP();
    struct Action
    {
        const char* what;
        std::function<void (UnsavedRig&)> run;
        std::function<bool (UnsavedRig&)> replaced;
    };
    const auto newKind = [] (InstrumentPlaybackMode mode)
    { return [mode] (UnsavedRig& r) { return r.processor.getSfzPath().isEmpty() && r.processor.getPlaybackMode() == mode; }; };
    const auto opens = [] (juce::File UnsavedRig::*file)
    { return [file] (UnsavedRig& r) { return r.processor.getSfzPath() == (r.*file).getFullPathName(); }; };
    const auto opened = opens (&UnsavedRig::other);
    bool closed = false;
    const Action actions[] = {
        { "File > Load",
          [] (UnsavedRig& r)
          {
              r.chooserAnswers.push_back ({ r.other });
              r.clickFileMenu (1);
          },
          opened },
        { "the >> button", [] (UnsavedRig& r) { r.clickHeaderButton (">>"); }, opened },
        { "the << button", [] (UnsavedRig& r) { r.clickHeaderButton ("<<"); }, opens (&UnsavedRig::earlier) },
        { "a double click in the library",
          [] (UnsavedRig& r)
          {
              r.clickHeaderButton ("Library");
              auto& library = r.view().getLibraryBrowser();
              ASSERT_TRUE (r.pumpUntil ([&] { return !library.isScanning() && uitest::libraryRowOf (library, r.other) >= 0; },
                                        5000));
              ASSERT_TRUE (uitest::doubleClickLibraryRow (library, r.other));
          },
          opened },
        { "New Tone", [] (UnsavedRig& r) { r.invoke (ui::commands::newTone); }, newKind (InstrumentPlaybackMode::Tone) },
        { "New Drums", [] (UnsavedRig& r) { r.invoke (ui::commands::newDrums); }, newKind (InstrumentPlaybackMode::Drums) },
        // What the standalone program's window runs when it is closed.
        { "closing the window",
          [&closed] (UnsavedRig& r) { r.editor->confirmDiscardChanges ([&closed] { closed = true; }); },
          [&closed] (UnsavedRig&) { return closed; } },
    };

    UnsavedRig rig;
    ASSERT_TRUE (rig.window.waitUntilFocused());
    for (const auto& action : actions)
        for (const auto answer : { Answer::cancel, Answer::dontSave, Answer::save })
        {
            SCOPED_TRACE (juce::String (action.what) + (answer == Answer::cancel     ? ", Cancel"
                                                        : answer == Answer::dontSave ? ", Don't Save"
                                                                                     : ", Save"));
            closed = false;
            rig.openTrio();
            EXPECT_FALSE (rig.markShown (false));
            rig.turnGroupTwoDown();
            EXPECT_TRUE (rig.markShown (true));
            if (answer == Answer::cancel && juce::String (action.what) == "File > Load")
                snapshot (rig, "editor-unsaved-1-marked");

            action.run (rig);
            auto& dialog = rig.editor->getConfirmDialog();
            ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.isVisible(); }, 500));
            ASSERT_EQ (dialog.getTitle(), "Save Changes?");
            EXPECT_FALSE (action.replaced (rig));
            if (answer == Answer::cancel && juce::String (action.what) == "File > Load")
                snapshot (rig, "editor-unsaved-2-question");

            auto& button = answer == Answer::save       ? (juce::Component&)dialog.getOkButton()
                           : answer == Answer::dontSave ? (juce::Component&)dialog.getSecondaryButton()
                                                        : (juce::Component&)dialog.getCancelButton();
            rig.click (button, button.getLocalBounds().getCentre());
            if (answer == Answer::save)
            {
                // The file exists: Save asks before it writes over it.
                ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.isVisible(); }, 500));
                ASSERT_EQ (dialog.getTitle(), "Overwrite Existing File?");
                rig.click (dialog.getOkButton(), dialog.getOkButton().getLocalBounds().getCentre());
            }
            ASSERT_TRUE (rig.finishJob());
            uitest::pumpFor (40);

            EXPECT_EQ (action.replaced (rig), answer != Answer::cancel);
            const auto written = rig.trio.loadFileAsString();
            if (answer == Answer::save)
            {
                EXPECT_NE (written, rig.trioText);
                EXPECT_TRUE (written.contains ("volume=-12")) << written;
            }
            else
                EXPECT_EQ (written, rig.trioText);
            // The library highlights the instrument that is open, not the one a Cancel kept out, so that the
            // next press goes on from there.
            if (juce::String (action.what).startsWith ("the "))
            {
                EXPECT_EQ (rig.view().getLibraryBrowser().getSelectedPaths().joinIntoString ("|"),
                           rig.processor.getSfzPath());
            }
            // Closed or not, the window's instrument keeps the edit until it goes.
            if (juce::String (action.what) != "closing the window")
            {
                EXPECT_EQ (rig.markShown (answer == Answer::cancel), answer == Answer::cancel);
            }
        }
}

TEST (EditorUnsavedChanges, LookingWithoutChangingMarksNothingAndAsksNothing)
{
    ORVELLA_REQUIRE_DESKTOP();
    UnsavedRig rig;
    ASSERT_TRUE (rig.window.waitUntilFocused());
    rig.openTrio();
    for (int row = 0; row < 3; ++row)
    {
        auto* item = rig.view().getGroupsPanel().getRow (row);
        ASSERT_NE (item, nullptr);
        rig.click (*item, item->getLocalBounds().getCentre());
        uitest::pumpFor (40);
    }
    EXPECT_FALSE (rig.markShown (false));

    rig.clickHeaderButton (">>");
    ASSERT_TRUE (rig.finishJob());
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible());
    EXPECT_EQ (rig.processor.getSfzPath(), rig.other.getFullPathName());

    // A plug-in's editor closed over an edit asks nothing: the host's project keeps the instrument.
    rig.clickHeaderButton ("<<");
    ASSERT_TRUE (rig.finishJob());
    ASSERT_EQ (rig.processor.getSfzPath(), rig.trio.getFullPathName());
    rig.turnGroupTwoDown();
    EXPECT_TRUE (rig.markShown (true));
    const auto edited = rig.processor.getStateDocumentText();
    rig.window.content().removeChildComponent (rig.editor.get());
    rig.editor.reset();
    EXPECT_EQ (rig.processor.getStateDocumentText(), edited);
}
