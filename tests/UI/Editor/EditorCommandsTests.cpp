#include "EditorTestRig.h"

#include "FX/FxState.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvella;
using namespace orvella::ui::testing;

namespace
{
float renderPeak (EditorTestRig& rig, int blocks)
{
    float peak = 0.0f;
    for (int i = 0; i < blocks; ++i)
    {
        juce::AudioBuffer<float> buffer (2, rig.blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        rig.processor.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, rig.blockSize));
    }
    return peak;
}

/** The instrument of two unlabelled groups, each one constant-level sample, loaded and switched in. */
void loadTwoGroups (EditorTestRig& rig)
{
    test::writeLevelWav (rig.folder.root.getChildFile ("a.wav"), 0.5f, 48000, 48000.0);
    test::writeLevelWav (rig.folder.root.getChildFile ("b.wav"), 0.25f, 48000, 48000.0);
    const auto sfz = rig.writeText ("Two.sfz", "<group>\n<region> sample=a.wav key=60 pitch_keytrack=0\n"
                                               "<group>\n<region> sample=b.wav key=62 pitch_keytrack=0\n");
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
}
} // namespace

TEST (EditorCommands, AToneOrderSwapsUnlabelledGroupsWithTheirSettingsStateAndRacks)
{
    EditorTestRig rig;
    loadTwoGroups (rig);
    auto& engine = rig.processor.getEngine();
    const juce::String first = "__orvella_group_1", second = "__orvella_group_2";

    auto settings = rig.processor.getGroupRuntimeSettings (second);
    settings.volumeDb = -7.0;
    rig.processor.setGroupRuntimeSettings (second, settings);
    engine.setGroupEnabled (second, false);
    fx::FxState rack;
    rack.reset();
    rack.racks[(size_t)fx::RackType::group][0].effectType = fx::EffectType::delay;
    rig.processor.getFxRackHost().setGroupFxStates ({ { second, rack } });

    const auto structure = rig.editor->getMainView().getListener()->toneGroupOrderChanged ({ 2, 1 });
    ASSERT_TRUE (structure.has_value());

    EXPECT_DOUBLE_EQ (rig.processor.getCurrentGroupState()->getGroupSettings (first).volumeDb, -7.0);
    EXPECT_TRUE (rig.processor.getCurrentGroupState()->disabledGroups.contains (first));
    EXPECT_FALSE (rig.processor.getCurrentGroupState()->disabledGroups.contains (second));
    const auto racks = rig.processor.getFxRackHost().getGroupFxStates();
    ASSERT_EQ (racks.count (first), 1u);
    EXPECT_EQ (racks.at (first).racks[(size_t)fx::RackType::group][0].effectType, fx::EffectType::delay);
    EXPECT_EQ (racks.count (second), 0u);

    // A repeated number is refused and changes nothing.
    EXPECT_FALSE (rig.editor->getMainView().getListener()->toneGroupOrderChanged ({ 1, 1 }).has_value());
}

TEST (EditorCommands, PreviewAndKeyboardNotesPlayOnlyWhatExists)
{
    EditorTestRig rig;
    loadTwoGroups (rig);
    auto& view = rig.editor->getMainView();
    renderPeak (rig, 4);

    RegionEditState outside;
    outside.regionIndex = 99;
    view.getListener()->regionPreviewStarted (outside);
    EXPECT_LT (renderPeak (rig, 8), 1.0e-6f);

    RegionEditState first;
    first.regionIndex = 0;
    first.centerKey = 300; // played at 127
    view.getListener()->regionPreviewStarted (first);
    EXPECT_GT (renderPeak (rig, 8), 0.1f);
    view.getListener()->regionPreviewStopped();
    renderPeak (rig, 40);
    EXPECT_LT (renderPeak (rig, 4), 1.0e-6f);

    rig.processor.takeMidiActivity();
    view.getListener()->keyboardNoteOn (62, 0); // velocity 0 plays softly, it is no note-off
    EXPECT_TRUE (rig.processor.takeMidiActivity());
    EXPECT_GT (renderPeak (rig, 8), 0.0f);
    view.getListener()->regionPreviewStopped(); // leaves keyboard notes sounding
    EXPECT_GT (renderPeak (rig, 8), 0.0f);
    view.getListener()->keyboardNoteOff (62);
}

TEST (EditorCommands, RemovingWithTheSamplesAsksThenSaysWhichFilesWentToTheTrash)
{
    for (const bool trashExists : { true, false })
    {
        EditorTestRig rig;
        test::writeLevelWav (rig.folder.root.getChildFile ("a.wav"), 0.5f, 48000, 48000.0);
        test::writeLevelWav (rig.folder.root.getChildFile ("b.wav"), 0.25f, 48000, 48000.0);
        const auto sfz = rig.writeText ("Two.sfz", "<group>\n<region> sample=a.wav key=60 pitch_keytrack=0\n"
                                                   "<group>\n<region> sample=b.wav key=62 pitch_keytrack=0\n"
                                                   "<region> sample=b.wav key=63 pitch_keytrack=0\n");
        juce::String error;
        ASSERT_TRUE (rig.processor.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
        const auto home = rig.folder.root.getChildFile ("home");
        if (trashExists)
            home.getChildFile (".local/share/Trash/files").createDirectory();
        else
            home.createDirectory();
        const juce::String savedHome = std::getenv ("HOME");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DATA_HOME");

        auto& view = rig.editor->getMainView();
        auto& dialog = rig.editor->getConfirmDialog();
        rig.renderBlocks (2);
        rig.editor->refreshInstrumentView();
        ASSERT_EQ (rig.processor.getInstrumentStructure().groups.size(), 2u);
        view.getGroupsPanel().selectSingleRow (1); // the second group: its two regions play b.wav
        auto* table = view.getEditorPanel().getRegionTable();
        ASSERT_NE (table, nullptr);
        ASSERT_EQ (table->getRows().size(), 2u);

        // Chosen from the region table's menu, for the rows it was opened on.
        const auto choose = [&] (std::vector<int> rows)
        {
            table->clickRow (rows.front(), {});
            for (size_t i = 1; i < rows.size(); ++i)
                table->clickRow (rows[i], juce::ModifierKeys::commandModifier);
            const auto menu = table->buildContextMenu();
            table->handleContextMenuResult (ui::commands::removeRegionsAndDeleteSamples, menu.rows);
        };
        choose ({ 0 });
        EXPECT_EQ (dialog.getTitle(), "Remove and Delete Sample");
        dialog.cancel();
        EXPECT_TRUE (rig.folder.root.getChildFile ("b.wav").existsAsFile());

        choose ({ 0, 1 });
        EXPECT_EQ (dialog.getTitle(), "Remove and Delete Samples");
        dialog.confirm();
        EXPECT_EQ (dialog.getTitle(), "Region Edit");
        EXPECT_EQ (dialog.getMessage(),
                   "Moved to the Trash:\n" + rig.folder.root.getChildFile ("b.wav").getFullPathName());
        EXPECT_TRUE (home.getChildFile (".local/share/Trash/files/b.wav").existsAsFile());
        EXPECT_EQ (rig.processor.getInstrumentStructure().groups.size(), 1u);
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
    }
}

TEST (EditorCommands, ARefusedRegionEditIsShownAndReported)
{
    EditorTestRig rig;
    loadTwoGroups (rig);
    RegionEditState missing;
    missing.regionIndex = 42;
    EXPECT_FALSE (rig.editor->getMainView().getListener()->regionEdited (missing));
    EXPECT_EQ (rig.editor->getConfirmDialog().getTitle(), "Region Edit");
    EXPECT_FALSE (rig.editor->getConfirmDialog().getMessage().isEmpty());
}

TEST (EditorCommands, RefusedGroupEditsSayWhyInTheBanner)
{
    EditorTestRig rig;
    loadTwoGroups (rig);
    rig.editor->refreshInstrumentView();
    auto& view = rig.editor->getMainView();
    struct Case
    {
        const char* what;
        std::function<bool()> refused; // true when the view got its refusal
    };
    const Case cases[] = {
        { "remove",
          [&] { return !view.getListener()->removeGroups (juce::StringArray ("No Such Group")).has_value(); } },
        { "merge",
          [&] {
              return !view.getListener()->mergeGroups (juce::StringArray ("No Such Group"), "Both", false).has_value();
          } },
        { "rename", [&] { return !view.getListener()->renameGroup (rig.processor.getGroupNames()[0], ""); } },
        { "duplicate",
          [&] { return !view.getListener()->duplicateGroupRegions ("No Such Group", "Copy").has_value(); } },
        { "reorder",
          [&] {
              return !view.getListener()->toneGroupOrderChanged ({ 7, 7 }).has_value();
          } },
    };
    for (const auto& c : cases)
    {
        view.showToast ({}, false);
        ASSERT_TRUE (c.refused()) << c.what;
        EXPECT_TRUE (view.getToast().isVisible()) << c.what;
        EXPECT_TRUE (view.getToast().getMessage().isNotEmpty()) << c.what;
    }
}
