#include "Model/BuiltInTunings.h"
#include "Model/ScalaFiles.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/UiScale.h"
#include "UI/Tuning/MicrotuningPageLayout.h"
#include "UI/Tuning/MicrotuningScaleEditor.h"
#include "../../UniqueTempFolder.h"
#include "../UiTestKit.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
struct RecordingLauncher : FileChooserLauncher
{
    struct Request
    {
        Mode mode;
        juce::String title, patterns;
        std::function<void (const juce::File&)> onChosen;
    };
    std::vector<Request>* requests;
    std::vector<juce::File>* overwriteQuestions;
    bool answer = true;

    void chooseFile (Mode mode, const juce::String& title, const juce::String& patterns,
                     std::function<void (const juce::File&)> onChosen) override
    {
        requests->push_back ({ mode, title, patterns, std::move (onChosen) });
    }
    void confirmOverwrite (const juce::File& file, std::function<void (bool)> onAnswer) override
    {
        overwriteQuestions->push_back (file);
        onAnswer (answer);
    }
};

class MicrotuningPageTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto recorder = std::make_unique<RecordingLauncher>();
        recorder->requests = &requests;
        recorder->overwriteQuestions = &overwriteQuestions;
        launcher = recorder.get();
        page.setFileChooserLauncher (std::move (recorder));
        page.setSize (1000, 800);
        page.onScaleChanged = [this] (const MicrotuningScale& s)
        {
            ++changes;
            last = s;
        };
        page.onMessage = [this] (const juce::String& m) { messages.add (m); };
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::Array<double> cellValues()
    {
        juce::Array<double> values;
        for (int pc = 0; pc < 12; ++pc)
            values.add (page.getKeyCell (pc).getValue());
        return values;
    }

    void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    juce::File folder = test::makeUniqueTempFolder ("orvella-tuning-page");
    std::vector<RecordingLauncher::Request> requests;
    std::vector<juce::File> overwriteQuestions;
    RecordingLauncher* launcher = nullptr;
    MicrotuningScaleEditor page;
    int changes = 0;
    MicrotuningScale last;
    juce::StringArray messages;
};

const juce::String werckmeisterScl =
    "Werckmeister\n12\n90.0\n192.0\n294.0\n396.0\n500.0\n590.0\n698.0\n792.0\n894.0\n996.0\n1098.0\n2/1\n";
} // namespace

TEST_F (MicrotuningPageTest, StartsEqualWithTheWorkedLayout)
{
    EXPECT_EQ (page.getScaleLabel(), "Equal");
    EXPECT_EQ (page.getMapLabel(), "Default");
    EXPECT_EQ (page.getKeyChooser().getText(), "C");
    EXPECT_EQ (page.getTuningChooser().getSelectedId(), 1);
    EXPECT_EQ (page.getTuningChooser().getNumItems(), 20);
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (page.getKeyCell (pc).getValueText(), "0");
    EXPECT_EQ (changes, 0);

    EXPECT_EQ (page.getKeyboardArea(), juce::Rectangle<int> (18, 117, 964, 517));
    EXPECT_EQ (page.getKeyCell (0).getBounds(), juce::Rectangle<int> (26, 125, 132, 501));
    EXPECT_EQ (page.getKeyCell (1).getBounds(), juce::Rectangle<int> (117, 125, 82, 351));
    EXPECT_EQ (page.getImportKbmButton().getBounds(), juce::Rectangle<int> (246, 711, 112, 28));
    // Black keys lie over the white ones.
    EXPECT_GT (page.getIndexOfChildComponent (&page.getKeyCell (1)),
               page.getIndexOfChildComponent (&page.getKeyCell (2)));
    writeSnapshot (paintComponent (page), "MicrotuningPage-Equal");
}

TEST_F (MicrotuningPageTest, InsideAScaledEditorTheLabelsAndLayoutFollowTheEditorsScale)
{
    // The page reads the scale of the view it sits in; nobody hands it one.
    juce::Component editor;
    editor.addAndMakeVisible (page);
    const auto captionOf = [this] (const juce::String& text) -> juce::Label*
    {
        for (auto* child : page.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return label;
        return nullptr;
    };
    for (const float scale : { 0.5f, 1.0f, 1.25f, 2.0f })
    {
        SCOPED_TRACE (scale);
        page.setBounds (0, 0, (int)(1000 * scale), (int)(800 * scale));
        applyUiScale (editor, scale);
        const auto expected = computeMicrotuningPageLayout (page.getWidth(), page.getHeight(), scale);
        EXPECT_EQ (page.getKeyboardArea(), expected.keyboardArea);
        EXPECT_EQ (page.getImportKbmButton().getBounds(), expected.importKbm);
        EXPECT_EQ (page.getKeyCell (1).getBounds(), expected.keys[1]);
        for (const auto* text : { "Key", "SCL", "KBM" })
        {
            auto* caption = captionOf (text);
            ASSERT_NE (caption, nullptr) << text;
            EXPECT_FLOAT_EQ (caption->getFont().getHeight(), smallFont (scale).getHeight()) << text;
        }
    }
    editor.removeChildComponent (&page);
}

TEST_F (MicrotuningPageTest, BuiltInTuningsFillTheCellsFromTheKey)
{
    choose (page.getTuningChooser(), 5);
    ASSERT_EQ (changes, 1);
    EXPECT_EQ (last.degreeCents, findBuiltInTuning (5)->degrees);
    EXPECT_FALSE (last.perNote);
    EXPECT_TRUE (last.enabled);
    EXPECT_EQ (cellValues(), juce::Array<double> ({ 0, -10, -8, -6, -4, 0, -10, -2, -8, -6, -4, -2 }));
    EXPECT_EQ (page.getMapLabel(), "Default");

    choose (page.getKeyChooser(), 3); // D
    EXPECT_EQ (page.getKeyCell (2).getValue(), 0.0);
    EXPECT_EQ (page.getKeyCell (0).getValue(), -4.0);
    EXPECT_EQ (page.getKeyCell (1).getValue(), -2.0);
    EXPECT_EQ (last.key, 62);

    choose (page.getTuningChooser(), 1);
    EXPECT_FALSE (last.enabled);
    EXPECT_EQ (last.degreeCents.size(), 13u);
    EXPECT_EQ (page.getScaleLabel(), "Equal Temperament 12-TET");
}

TEST_F (MicrotuningPageTest, BohlenPierceSwitchesToTheSequentialMap)
{
    choose (page.getTuningChooser(), 10);
    EXPECT_EQ (page.getMapLabel(), "Sequential");
    EXPECT_EQ (page.getMapChooser().getSelectedId(), 2);
    ASSERT_TRUE (last.perNote);
    ASSERT_EQ (last.degreeCents.size(), 14u);
    EXPECT_EQ (last.degreeCents.back(), 1901.9550008653873);
    // 13 keys from the reference key span one period.
    const double span = (last.noteCents[73] + 1300.0) - last.noteCents[60];
    EXPECT_NEAR (span, 1901.9550008653873, 1e-9);
}

TEST_F (MicrotuningPageTest, ResetThenSequentialShowsCustomAndStored)
{
    choose (page.getTuningChooser(), 5);
    clickCentre (page.getResetButton());
    EXPECT_EQ (page.getScaleLabel(), "Equal");
    choose (page.getMapChooser(), 2);
    EXPECT_EQ (last.degreeCents, findBuiltInTuning (1)->degrees);
    for (const auto c : last.noteCents)
        EXPECT_NEAR (c, 0.0, 1e-9);
    EXPECT_EQ (page.getScaleLabel(), "Custom");
    EXPECT_EQ (page.getMapLabel(), "Stored");
    EXPECT_EQ (page.getTuningChooser().getSelectedId(), 0);
    EXPECT_EQ (page.getTuningChooser().getText(), "Custom");
    EXPECT_EQ (page.getMapChooser().getText(), "Stored");
}

TEST_F (MicrotuningPageTest, EditingACellDropsThePerNoteTable)
{
    choose (page.getTuningChooser(), 9);
    ASSERT_TRUE (last.perNote);
    page.getKeyCell (4).setValue (12.0, true);
    EXPECT_FALSE (last.perNote);
    EXPECT_EQ (last.degreeCents.size(), 25u);
    EXPECT_EQ (last.pitchClassCents[4], 12.0);
    EXPECT_EQ (page.getScaleLabel(), "Custom");
    EXPECT_EQ (page.getMapLabel(), "Default");
}

TEST_F (MicrotuningPageTest, ImportsThroughTheLauncherWithBothCases)
{
    clickCentre (page.getImportSclButton());
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import SCL");
    EXPECT_EQ (requests[0].patterns, "*.scl;*.SCL");
    requests[0].onChosen (write ("Vallotti.scl", werckmeisterScl));
    EXPECT_EQ (page.getScaleLabel(), "Vallotti");
    EXPECT_EQ (page.getTuningChooser().getSelectedId(), 7);
    EXPECT_EQ (last.pitchClassCents[1], -10.0); // the file's, not the table's
    EXPECT_EQ (messages, juce::StringArray ({ "Imported SCL: Vallotti.scl" }));

    clickCentre (page.getImportKbmButton());
    EXPECT_EQ (requests[1].patterns, "*.kbm;*.KBM");
    requests[1].onChosen (write ("Shifted.kbm", "12\n0\n127\n60\n69\n432\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n"));
    EXPECT_EQ (page.getScaleLabel(), "Vallotti");
    EXPECT_EQ (page.getMapLabel(), "Shifted");
    EXPECT_EQ (page.getMapChooser().getText(), "Shifted");
    EXPECT_TRUE (last.perNote);

    const int before = changes;
    clickCentre (page.getImportSclButton());
    requests[2].onChosen (write ("bad.scl", "x\n2\n100.0\nnan\n"));
    EXPECT_EQ (messages[messages.size() - 1], scala_texts::sclInvalidInterval);
    EXPECT_EQ (page.getMapLabel(), "Shifted");
    requests[2].onChosen (juce::File());
    requests[2].onChosen (folder);
    EXPECT_EQ (changes, before);

    clickCentre (page.getResetButton());
    page.importScaleFile (write ("m.kbm", "12\n0\n127\n60\n69\n440\n12\n0\n"), MicrotuningScaleEditor::ImportKind::KBM);
    EXPECT_EQ (messages[messages.size() - 1], scala_texts::kbmNeedsScale);
}

TEST_F (MicrotuningPageTest, ExportAsksAboutTheNameItWrites)
{
    choose (page.getTuningChooser(), 5);
    const auto existing = write ("myscale.scl", "old");

    clickCentre (page.getExportSclButton());
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].mode, FileChooserLauncher::Mode::save);
    EXPECT_EQ (requests[0].patterns, "*.scl;*.SCL");

    launcher->answer = false;
    requests[0].onChosen (folder.getChildFile ("myscale"));
    ASSERT_EQ (overwriteQuestions, std::vector<juce::File>{ existing });
    EXPECT_EQ (existing.loadFileAsString(), "old");

    launcher->answer = true;
    requests[0].onChosen (folder.getChildFile ("myscale"));
    EXPECT_EQ (readSclFile (existing, {}).scale.degreeCents, findBuiltInTuning (5)->degrees);
    EXPECT_EQ (messages[messages.size() - 1], "Exported SCL: myscale.scl");

    requests[0].onChosen (folder.getChildFile ("tuning.txt"));
    EXPECT_TRUE (folder.getChildFile ("tuning.scl").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("tuning.txt").exists());
    EXPECT_EQ (overwriteQuestions.size(), 2u);

    requests[0].onChosen (folder.getChildFile ("missing/x"));
    EXPECT_EQ (messages[messages.size() - 1], scala_texts::sclWriteFailed);
}

TEST_F (MicrotuningPageTest, LoadingWithoutNotifyIsSilentAndChooserCallbacksOutliveNothing)
{
    MicrotuningScale stored;
    stored.pitchClassCents[2] = 13.69;
    stored.enabled = true;
    page.setMicrotuningScale (stored, false);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (page.getScaleLabel(), "Custom");
    EXPECT_EQ (page.getKeyCell (2).getValueText(), "+14");

    std::function<void (const juce::File&)> pending;
    {
        auto other = std::make_unique<MicrotuningScaleEditor>();
        std::vector<RecordingLauncher::Request> otherRequests;
        std::vector<juce::File> questions;
        auto recorder = std::make_unique<RecordingLauncher>();
        recorder->requests = &otherRequests;
        recorder->overwriteQuestions = &questions;
        other->setFileChooserLauncher (std::move (recorder));
        other->setSize (1000, 800); // laid out, as the page is on screen
        clickCentre (other->getImportSclButton());
        ASSERT_EQ (otherRequests.size(), 1u);
        pending = otherRequests[0].onChosen;
    }
    pending (write ("late.scl", werckmeisterScl)); // the page is gone: nothing happens

    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        applyUiScale (page, scale);
        page.setSize ((int)(1000 * scale), (int)(800 * scale));
        const auto image = paintComponent (page);
        EXPECT_FALSE (inkBounds (image).isEmpty());
        if (scale == 1.0f)
            writeSnapshot (image, "MicrotuningPage-Custom");
    }
}
