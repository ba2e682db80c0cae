#include "UI/MainView/MainView.h"
#include "GroupEntryBuilder.h"
#include "MainViewFixture.h"
#include "../RegionTableClicks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
RegionEditState regionRow (int index, double volume = 0.0)
{
    RegionEditState r;
    r.regionIndex = index;
    r.volume = volume;
    r.samplePath = "s" + juce::String (index) + ".wav";
    return r;
}

/** "Pad" (id 1) holds regions 0 and 1, "Lead" (id 2) region 2. */
InstrumentStructure toneStructure()
{
    InstrumentStructure s;
    auto pad = makeGroupEntry ("Pad", 1, { "Pad" });
    pad.regions = { 0, 1 };
    auto lead = makeGroupEntry ("Lead", 2, { "Lead" });
    lead.regions = { 2 };
    s.groups = { pad, lead };
    s.regions = { regionRow (0), regionRow (1), regionRow (2) };
    return s;
}

/** Note 36 with one layer of regions 0 and 1, note 38 with one layer of region 2. */
InstrumentStructure drumStructure()
{
    InstrumentStructure s;
    s.kind = InstrumentPlaybackMode::Drums;
    InstrumentStructure::NoteEntry kick (36), snare (38);
    kick.layers.push_back ({});
    kick.layers[0].regions = { 0, 1 };
    snare.layers.push_back ({});
    snare.layers[0].regions = { 2 };
    s.notes = { kick, snare };
    s.regions = { regionRow (0), regionRow (1), regionRow (2) };
    return s;
}

class MainViewRegionEditsTest : public orvella::ui::testing::MainViewFixture
{
protected:
    void showTone()
    {
        view.setInstrumentStructure (toneStructure());
        view.getGroupsPanel().selectSingleRow (0);
        recorder.clear();
    }

    EditorPanel& panel() { return view.getEditorPanel(); }
};
} // namespace

TEST_F (MainViewRegionEditsTest, EditsReachTheEditorAndTheListRebuildsOnlyWhenTheGroupsChanged)
{
    struct Row
    {
        const char* what;
        std::vector<RegionEditState> edit;
        bool several;
        const char* call;
        bool rebuilt;
    };
    auto movedToSecondLane = regionRow (1);
    movedToSecondLane.roundRobinPosition = 2;
    const Row rows[] = {
        { "a value", { regionRow (0, -6.0) }, false, "onRegionEdited(0)", false },
        { "nothing", { regionRow (2) }, false, "onRegionEdited(2)", false },
        { "several values", { regionRow (0, -3.0), regionRow (1, -3.0) }, true, "onRegionsEdited(2)", false },
        { "a lane", { movedToSecondLane }, false, "onRegionEdited(1)", true },
    };
    // Exact values and lanes (a drag moves by steps), and the panel's one-region report, which its table leaves
    // unused: the panel's reports are made here.
    for (const auto& r : rows)
    {
        showTone();
        const auto* firstRow = view.getGroupsPanel().getRow (0);
        if (r.several)
            panel().onRegionStatesEdited (r.edit);
        else
            panel().onRegionStateEdited (r.edit.front());

        EXPECT_EQ (recorder.calls, std::vector<juce::String>{ r.call }) << r.what;
        for (const auto& edited : r.edit)
            EXPECT_DOUBLE_EQ (view.getInstrumentStructure().regions[(size_t)edited.regionIndex].volume, edited.volume)
                << r.what;
        EXPECT_EQ (view.getGroupsPanel().getRow (0) != firstRow, r.rebuilt) << r.what;
    }
    // The rebuilt list shows the new lane and keeps the focus on the group.
    EXPECT_GT (view.getGroupsPanel().getNumRows(), 2);
    EXPECT_EQ (view.getCurrentGroupId(), 1);
}

TEST_F (MainViewRegionEditsTest, DrumEditsNeverRebuildTheList)
{
    view.setPlaybackMode (InstrumentPlaybackMode::Drums);
    view.setInstrumentStructure (drumStructure());
    view.getGroupsPanel().setInstrumentStructure (toneStructure());
    const auto* firstRow = view.getGroupsPanel().getRow (0);
    auto moved = regionRow (1);
    moved.roundRobinPosition = 2;

    panel().onRegionStateEdited (moved); // the panel's one-region report, which its table leaves unused

    EXPECT_EQ (recorder.callsNamed ("onRegionEdited").size(), 1u);
    EXPECT_EQ (view.getGroupsPanel().getRow (0), firstRow);
}

TEST_F (MainViewRegionEditsTest, ARefusedEditRestoresTheEnginesRegions)
{
    for (const bool several : { false, true })
    {
        showTone();
        auto shownSettings = view.getGroupSettingsPanel().getState();
        shownSettings.transpose = 3;
        view.getGroupSettingsPanel().setState (shownSettings);
        recorder.regionEditResult = false;
        auto moved = regionRow (1, -12.0);
        moved.roundRobinPosition = 2;

        // Exact values and a lane, by the panel's two reports (its table uses only the first).
        if (several)
            panel().onRegionStatesEdited ({ regionRow (0, -12.0), moved });
        else
            panel().onRegionStateEdited (moved);

        ASSERT_EQ (recorder.calls.size(), 1u) << several;
        const auto& shown = view.getInstrumentStructure();
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ (shown.regions[(size_t)i].volume, 0.0) << several << " region " << i;
        EXPECT_TRUE (shown.groups[0].roundRobinCopies.empty()) << several;
        EXPECT_EQ (shown.groups[0].regions, (std::vector<int>{ 0, 1 })) << several;
        const auto& rows = panel().getRegionTable()->getRows();
        ASSERT_EQ (rows.size(), 2u) << several;
        for (const auto& row : rows)
            EXPECT_DOUBLE_EQ (row.volume, 0.0) << several << " row " << row.regionIndex;
        EXPECT_EQ (view.getGroupsPanel().getNumRows(), 2) << several;
        EXPECT_EQ (view.getCurrentGroupId(), 1) << several;
        EXPECT_EQ (view.getGroupSettingsPanel().getState().transpose, 3) << several;
        recorder.regionEditResult = true;
    }
}

TEST_F (MainViewRegionEditsTest, RemovalsWorkOnACopyThroughTheSelection)
{
    struct Row
    {
        const char* what;
        bool drums;
        std::vector<int> regions;
        bool deleteSamples;
        std::vector<int> left; // the group's or first note's regions in what the editor gets; none: no call
    };
    const Row rows[] = {
        { "Tone, one region", false, { 1 }, false, { 0 } },
        { "Tone, delete samples", false, { 0, 1 }, true, {} },
        { "Tone, not in the focused group", false, { 2 }, false, { -1 } },
        { "Tone, nothing chosen", false, {}, false, { -1 } },
        { "Drums, the current note alone", true, { 0 }, false, { 1 } },
        { "Drums, another note's region", true, { 2 }, false, { -1 } },
    };
    for (const auto& r : rows)
    {
        // The editor stand-in performs the command and reads the removal the view works out for it.
        std::optional<InstrumentStructure> handed;
        int calls = 0;
        recorder.commands().onPerform = [&] (juce::CommandID)
        {
            if (const auto removal = view.getRegionRemoval())
            {
                handed = removal->structure;
                ++calls;
            }
        };

        if (r.drums)
        {
            view.setPlaybackMode (InstrumentPlaybackMode::Drums);
            view.selectDrumNotes (36, {});
            view.setInstrumentStructure (drumStructure());
        }
        else
        {
            view.setPlaybackMode (InstrumentPlaybackMode::Tone);
            showTone();
        }
        const auto before = view.getInstrumentStructure();

        // The chosen regions are picked in the region table (what it does not list cannot be), then the menu's
        // item is chosen for them.
        auto& table = *panel().getRegionTable();
        bool first = true;
        for (const auto i : r.regions)
            for (size_t at = 0; at < table.getRows().size(); ++at)
                if (table.getRows()[at].regionIndex == i)
                {
                    table.clickRow ((int)at, first ? juce::ModifierKeys() : juce::ModifierKeys::commandModifier);
                    first = false;
                }
        if (!first)
        {
            const auto menu = table.buildContextMenu();
            table.handleContextMenuResult (r.deleteSamples ? commands::removeRegionsAndDeleteSamples
                                                           : commands::removeRegions,
                                           menu.rows);
        }

        if (r.left == std::vector<int>{ -1 })
        {
            EXPECT_EQ (calls, 0) << r.what;
            continue;
        }
        ASSERT_EQ (calls, 1) << r.what;
        const auto& left =
            r.drums ? handed->notes[0].layers.empty() ? std::vector<int>{} : handed->notes[0].layers[0].regions
                    : handed->groups[0].regions;
        EXPECT_EQ (left, r.left) << r.what;
        const auto& kept = r.drums ? view.getInstrumentStructure().notes[0].layers[0].regions
                                   : view.getInstrumentStructure().groups[0].regions;
        EXPECT_EQ (kept, r.drums ? before.notes[0].layers[0].regions : before.groups[0].regions) << r.what;
    }
}

TEST_F (MainViewRegionEditsTest, FocusLocateAndMissingCallbacks)
{
    showTone();
    clickCentre (*panel().getGearButton()); // the region page
    auto& table = *panel().getRegionTable();
    ASSERT_TRUE (table.isVisible());
    MouseDriver mouse (table);
    mouse.press (regionCell (table, 1, RegionEditColumn::Name));
    mouse.release();
    EXPECT_EQ (view.getSelectedRegionIndex(), 1);
    EXPECT_TRUE (recorder.calls.empty());

    // Locate is offered for rows with a missing sample and goes to the editor.
    auto missing = toneStructure();
    missing.regions[1].sampleMissing = true;
    view.setInstrumentStructure (missing);
    view.getGroupsPanel().selectSingleRow (0);
    table.clickRow (1, {});
    recorder.clear();
    const auto menu = table.buildContextMenu();
    table.handleContextMenuResult (commands::locateSamples, menu.rows);
    EXPECT_EQ (recorder.calls, std::vector<juce::String>{ "Locate" });

    // Without the editor's callbacks nothing is asked or worked out.
    view.setListener (nullptr);
    showTone();
    mouse.dragVertically (regionCell (table, 0, RegionEditColumn::Volume), -40.0f); // a step of -1 dB
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_DOUBLE_EQ (view.getInstrumentStructure().regions[0].volume, -1.0);
}
