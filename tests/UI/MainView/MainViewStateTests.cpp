#include "UI/MainView/MainViewState.h"

#include "Document/SfzGroupKeys.h"
#include "GroupEntryBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella;
using namespace orvella::ui;
using orvella::uitest::makeDrumKit;
using orvella::uitest::makeGroupEntry;
using orvella::uitest::makeToneStructure;

namespace
{
// Each stored group value carries one marker, so a test can follow it from key to key.
void markGroup (MainViewState& s, int key, int marker)
{
    s.groupPanelStates[key].keyLow = marker;
    s.groupSoundSettings[key].ampEnvelope.attack = static_cast<float> (marker);
    s.groupFxStates[key] = MainViewState::resetFxState();
    s.groupFxStates[key].racks[1][0].amount = static_cast<float> (marker) / 100.0f;
    s.groupAmpEnvelopeOverrides[key] = marker % 2 == 1;
    s.groupFilterEnvelopeOverrides[key] = marker % 2 == 0;
}

/** The marker of each key in every one of the five group maps; -1 where a map disagrees with the others. */
std::map<int, int> groupMarkers (const MainViewState& s)
{
    std::map<int, int> markers;
    for (const auto& [key, panel] : s.groupPanelStates)
    {
        const auto marker = panel.keyLow;
        const auto fx = s.groupFxStates.find (key);
        const auto sound = s.groupSoundSettings.find (key);
        const auto amp = s.groupAmpEnvelopeOverrides.find (key);
        const auto filter = s.groupFilterEnvelopeOverrides.find (key);
        const bool alike = fx != s.groupFxStates.end() && sound != s.groupSoundSettings.end() &&
                           amp != s.groupAmpEnvelopeOverrides.end() && filter != s.groupFilterEnvelopeOverrides.end() &&
                           fx->second.racks[1][0].amount == static_cast<float> (marker) / 100.0f &&
                           sound->second.ampEnvelope.attack == static_cast<float> (marker) &&
                           amp->second == (marker % 2 == 1) && filter->second == (marker % 2 == 0);
        markers[key] = alike ? marker : -1;
    }
    return markers;
}
} // namespace

TEST (MainViewState, RenumberedGroupsTakeTheirValuesAlongByName)
{
    using Entries = std::vector<InstrumentStructure::GroupEntry>;
    struct Case
    {
        const char* what;
        Entries held;
        InstrumentStructure incoming;
        bool moved;
        std::map<int, int> markers; // key -> marker after the structure arrived
    };
    auto drums = makeDrumKit ({ 36 });
    drums.groups = { makeGroupEntry ("B", 1), makeGroupEntry ("A", 2) };
    const std::vector<Case> cases{
        { "the same ids keep their values",
          { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) },
          makeToneStructure ({ makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) }),
          false,
          { { 1, 10 }, { 2, 20 } } },
        { "swapped ids swap the values",
          { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) },
          makeToneStructure ({ makeGroupEntry ("B", 1), makeGroupEntry ("A", 2) }),
          true,
          { { 1, 20 }, { 2, 10 } } },
        { "the k-th namesake takes the k-th one's values",
          { makeGroupEntry ("A", 1), makeGroupEntry ("A", 2), makeGroupEntry ("B", 3) },
          makeToneStructure ({ makeGroupEntry ("B", 1), makeGroupEntry ("A", 2), makeGroupEntry ("A", 3) }),
          true,
          { { 1, 30 }, { 2, 10 }, { 3, 20 } } },
        { "a removed group's values go and a new one gets none",
          { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) },
          makeToneStructure ({ makeGroupEntry ("C", 1), makeGroupEntry ("B", 2) }),
          true,
          { { 2, 20 } } },
        { "a drum kit leaves the group values alone",
          { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) },
          drums,
          false,
          { { 1, 10 }, { 2, 20 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MainViewState s;
        s.instrumentStructure = makeToneStructure (c.held);
        for (const auto& entry : c.held)
            markGroup (s, entry.groupId, entry.groupId * 10);

        EXPECT_EQ (s.renumbersGroups (c.incoming), c.moved);
        EXPECT_EQ (s.takeStructure (c.incoming), c.moved);
        EXPECT_EQ (groupMarkers (s), c.markers);
        EXPECT_EQ (s.instrumentStructure.groups.size(), c.incoming.groups.size());
        for (const auto& entry : c.incoming.groups)
            EXPECT_EQ (s.groupRuntimeKeys[entry.groupId], juce::StringArray (makeGroupKey (entry.groupId)));
        EXPECT_EQ (s.groupMemberNames, s.groupRuntimeKeys);
    }
}

TEST (MainViewState, AReorderCarriesEachGroupsValuesAndKeys)
{
    MainViewState s;
    s.instrumentStructure = makeToneStructure (
        { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2), makeGroupEntry ("C", 3, { "__orvella_group_3", "pad" }) });
    s.takeStructure (s.instrumentStructure);
    for (const int key : { 1, 2, 3 })
        markGroup (s, key, key * 10);
    markGroup (s, 9, 90); // a key the new order does not name

    // The list shows C, A, B: group 3 becomes 1, 1 becomes 2, 2 becomes 3.
    const auto remap = makeGroupKeyRemap ({ 3, 1, 2 });
    ASSERT_TRUE (remap.has_value());
    s.reorderGroups ({ { 3, 1 }, { 1, 2 }, { 2, 3 } }, *remap);

    EXPECT_EQ (groupMarkers (s), (std::map<int, int>{ { 1, 30 }, { 2, 10 }, { 3, 20 } }));
    EXPECT_EQ (s.groupRuntimeKeys.size(), 3u);
    EXPECT_EQ (s.groupRuntimeKeys[1], juce::StringArray ({ "__orvella_group_1", "pad" }));
    EXPECT_EQ (s.groupRuntimeKeys[2], juce::StringArray ("__orvella_group_2"));
    EXPECT_EQ (s.groupRuntimeKeys[3], juce::StringArray ("__orvella_group_3"));
}

TEST (MainViewState, AnEffectEditWritesTheSelectionsRack)
{
    enum Target
    {
        instrument,
        group,
        note
    };
    struct Case
    {
        const char* what;
        InstrumentPlaybackMode mode;
        int currentGroup;
        int currentNote;
        int rack, slot;
        Target target;
        int key; // the group or (clamped) note written
        int writtenRack, writtenSlot;
    };
    constexpr auto tone = InstrumentPlaybackMode::Tone;
    constexpr auto drums = InstrumentPlaybackMode::Drums;
    const std::vector<Case> cases{
        { "a group's own rack", tone, 4, 60, 1, 2, group, 4, 1, 2 },
        { "the send rack is the instrument's", tone, 4, 60, 0, 1, instrument, 0, 0, 1 },
        { "the master rack is the instrument's", drums, 0, 38, 2, 3, instrument, 0, 2, 3 },
        { "no current group writes the instrument", tone, 0, 60, 1, 0, instrument, 0, 1, 0 },
        { "a note's own rack in Drums", drums, 4, 38, 1, 0, note, 38, 1, 0 },
        { "a note beyond the keyboard is clamped", drums, 4, 200, 1, 1, note, 127, 1, 1 },
        { "rack and slot out of range are clamped", tone, 4, 60, 7, -3, instrument, 0, 2, 0 },
        { "a negative rack is the send rack", tone, 4, 60, -1, 9, instrument, 0, 0, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MainViewState s;
        s.playbackMode = c.mode;
        s.drumMode = c.mode == drums;
        s.currentGroupId = c.currentGroup;
        s.currentNote = c.currentNote;
        s.instrumentFxState.racks[1][0].amount = 0.25f; // what a new group's or note's copy starts from

        auto rack = c.rack;
        auto slot = c.slot;
        s.slotForEdit (rack, slot).amount = 0.75f;
        EXPECT_EQ (rack, c.writtenRack);
        EXPECT_EQ (slot, c.writtenSlot);

        const auto& written = c.target == instrument ? s.instrumentFxState
                              : c.target == group    ? s.groupFxStates.at (c.key)
                                                     : s.noteFxStates.at (c.key);
        EXPECT_FLOAT_EQ (written.racks[(size_t)c.writtenRack][(size_t)c.writtenSlot].amount, 0.75f);
        EXPECT_EQ (s.groupFxStates.size(), c.target == group ? 1u : 0u);
        EXPECT_EQ (s.noteFxStates.size(), c.target == note ? 1u : 0u);
        if (c.target != instrument && !(c.writtenRack == 1 && c.writtenSlot == 0))
        {
            EXPECT_FLOAT_EQ (written.racks[1][0].amount, 0.25f);
        }
    }
}

TEST (MainViewState, TheGroupsThatSendTheirRacks)
{
    struct Case
    {
        const char* what;
        std::vector<int> listed;
        std::vector<int> stored;
        int current;
        std::vector<int> sending;
        std::vector<int> notes, selectedNotes;
        int currentNote;
    };
    const std::vector<Case> cases{
        { "listed groups once and ascending", { 3, 1, 3, 2 }, {}, 1, { 1, 2, 3 }, { 60 }, { 60 }, 60 },
        { "a stored rack of a group no longer listed", { 1 }, { 5 }, 1, { 1, 5 }, { 36, 38 }, { 38, 36, 38 }, 40 },
        { "the current group though unlisted", { 1, 2 }, {}, 7, { 1, 2, 7 }, { 130 }, {}, 130 },
        { "no key below 1", { 0, -4, 2 }, { 0 }, 0, { 2 }, { 0, 127 }, { 127, -5 }, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MainViewState s;
        for (const auto key : c.stored)
            s.groupFxStates[key] = s.instrumentFxState;
        s.currentGroupId = c.current;
        s.selectedNotes = c.selectedNotes;
        s.currentNote = c.currentNote;
        EXPECT_EQ (s.groupsSendingRacks (c.listed), c.sending);
        // A drum-note rack edit writes each selected note (or the current one) once, within the keyboard.
        auto expected = c.notes;
        for (auto& n : expected)
            n = std::clamp (n, 0, 127);
        EXPECT_EQ (s.fxTargetNotes(), expected);
    }
}

TEST (MainViewState, DrumNotesKeepTheirValuesAndTakeTheKitsRanges)
{
    for (const bool fromFile : { false, true })
    {
        SCOPED_TRACE (fromFile ? "defaults from the file" : "built-in defaults");
        MainViewState s;
        s.defaultsFromFile = fromFile;
        s.defaultPanelState.triggerChoice = 1;
        s.defaultPanelState.transpose = 2;
        s.defaultPanelState.sends = { 0.5f, 0.5f, 0.5f, 0.5f };
        s.noteSendLevels[38] = { 0.1f, 0.2f, 0.3f, 0.4f };
        s.instrumentFxState.racks[1][1].amount = 0.3f;

        auto stored = s.defaultPanelState;
        stored.transpose = -5;
        stored.keyLow = 10;
        s.notePanelStates[36] = stored;

        auto kit = makeDrumKit ({ 36, 38 });
        kit.notes[0].centerNote = 35;
        kit.notes[0].keyLow = 30;
        kit.notes[0].keyHigh = 40;
        kit.notes[1].velocityLow = 64;
        kit.notes[1].velocityHigh = 100;
        s.drumMode = true;
        s.takeStructure (kit);
        s.takeNoteRanges();

        const auto& kept = s.notePanelStates.at (36);
        EXPECT_EQ (kept.transpose, -5);
        EXPECT_EQ (kept.triggerChoice, 1);
        EXPECT_EQ (std::tie (kept.centerKey, kept.keyLow, kept.keyHigh), std::make_tuple (35, 30, 40));

        const auto& fresh = s.notePanelStates.at (38);
        EXPECT_EQ (fresh.transpose, 2);
        EXPECT_EQ (fresh.triggerChoice, fromFile ? 1 : 5); // a hit plays as a one-shot unless the file says
        EXPECT_EQ (fresh.sends, (std::array<float, 4>{ 0.1f, 0.2f, 0.3f, 0.4f }));
        EXPECT_EQ (std::tie (fresh.centerKey, fresh.keyLow, fresh.keyHigh, fresh.velocityLow, fresh.velocityHigh),
                   std::make_tuple (38, 38, 38, 64, 100));
        EXPECT_EQ (s.noteAmpEnvelopeOverrides.at (38), !fromFile || s.defaultAmpEnvelopeOverride);
        for (const int note : { 36, 38 })
        {
            EXPECT_FLOAT_EQ (s.noteFxStates.at (note).racks[1][1].amount, 0.3f);
            EXPECT_EQ (s.noteSoundSettings.count (note), 1u);
        }
        EXPECT_EQ (s.notePanelStates.size(), 2u);

        // The same rule for a single note that keeps its place in the kit.
        auto panel = s.defaultPanelState;
        panel.keyHigh = 99;
        EXPECT_EQ (s.withNoteRanges (36, panel).keyHigh, 40);
        EXPECT_EQ (s.withNoteRanges (50, panel).keyHigh, 99);
        EXPECT_EQ (s.noteSendLevelsFor (300), s.defaultPanelState.sends);
    }
}

TEST (MainViewState, RemovedRegionsMoveTheSelectedRegion)
{
    struct Case
    {
        int selected;
        std::vector<int> removed;
        int after;
    };
    const std::vector<Case> cases{
        { 5, { 1, 2 }, 3 }, { 5, { 5 }, -1 }, { 5, { 6, 9 }, 5 },  { 5, { 2, 2 }, 4 },
        { -1, { 0 }, -1 },  { 0, {}, 0 },     { 4, { -3, 1 }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);
        MainViewState s;
        s.selectedRegionIndex = c.selected;
        s.regionSelection.selectedRegions = { 1, c.selected };
        s.regionSelection.currentRegion = c.selected;
        s.regionsRemoved (c.removed);
        EXPECT_EQ (s.selectedRegionIndex, c.after);
        EXPECT_TRUE (s.regionSelection.selectedRegions.empty());
        EXPECT_EQ (s.regionSelection.currentRegion, -1);
    }
}
