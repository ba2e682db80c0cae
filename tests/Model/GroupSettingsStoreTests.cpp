#include "Model/GroupSettingsStore.h"

#include <gtest/gtest.h>

using namespace orvella;
using Store = GroupSettingsStore;

namespace
{
GroupPanelState panelWithTranspose (int transpose)
{
    GroupPanelState panel;
    panel.transpose = transpose;
    return panel;
}

GroupSoundSettings soundWithVolume (double volumeDb)
{
    GroupSoundSettings sound;
    sound.volumeDb = volumeDb;
    return sound;
}
} // namespace

TEST (GroupSettingsStore, GroupStatesAreReadWithDefaultsAndCopied)
{
    Store store;
    const auto defaultPanel = panelWithTranspose (7);
    const auto defaultSound = soundWithVolume (-6.0);

    // No group: the built-in values, nothing stored.
    const auto none = Store::stateForGroup (0, store.panelStates, store.soundSettings, defaultPanel, defaultSound);
    EXPECT_FALSE (none.found);
    EXPECT_EQ (none.panel.transpose, 0);
    EXPECT_EQ (none.sound.volumeDb, 0.0);
    EXPECT_TRUE (store.panelStates.empty() && store.soundSettings.empty());

    // A missing key stores the defaults.
    const auto seven = Store::stateForGroup (7, store.panelStates, store.soundSettings, defaultPanel, defaultSound);
    EXPECT_TRUE (seven.found);
    EXPECT_EQ (seven.panel.transpose, 7);
    EXPECT_EQ (store.panelStates.at (7).transpose, 7);
    EXPECT_EQ (store.soundSettings.at (7).volumeDb, -6.0);

    // Writes ignore keys of 0 or below; ensure never overwrites.
    Store::setGroupState (-1, store.panelStates, store.soundSettings, defaultPanel, defaultSound);
    Store::setGroupState (3, store.panelStates, store.soundSettings, panelWithTranspose (3), soundWithVolume (-3.0));
    Store::ensureGroupStates ({ 0, 3, 5 }, store.panelStates, store.soundSettings, panelWithTranspose (1),
                              soundWithVolume (-1.0));
    EXPECT_EQ (store.panelStates.count (-1) + store.panelStates.count (0), 0u);
    EXPECT_EQ (store.panelStates.at (3).transpose, 3);
    EXPECT_EQ (store.soundSettings.at (3).volumeDb, -3.0);
    EXPECT_EQ (store.panelStates.at (5).transpose, 1);

    // Copying from a source without a flag entry erases the target's flag; a missing value keeps the target's.
    store.filterEnvelopeOverrides[5] = true;
    store.ampEnvelopeOverrides[3] = true;
    store.soundSettings.erase (3);
    Store::copyGroupSettings (3, 5, store.panelStates, store.soundSettings, store.ampEnvelopeOverrides,
                              store.filterEnvelopeOverrides);
    EXPECT_EQ (store.panelStates.at (5).transpose, 3);
    EXPECT_EQ (store.soundSettings.at (5).volumeDb, -1.0);
    EXPECT_EQ (store.filterEnvelopeOverrides.count (5), 0u);
    EXPECT_TRUE (store.ampEnvelopeOverrides.at (5));
    EXPECT_TRUE (Store::flagForGroup (store.filterEnvelopeOverrides, 5, true));
    EXPECT_FALSE (Store::flagForGroup (store.filterEnvelopeOverrides, 5, false));

    // Or-defaults: missing source values come from the defaults, and the target is always stored.
    Store::copyGroupSettingsOrDefaults (9, 3, store.panelStates, store.soundSettings, store.ampEnvelopeOverrides,
                                        store.filterEnvelopeOverrides, defaultPanel, defaultSound);
    EXPECT_EQ (store.panelStates.at (9).transpose, 3);
    EXPECT_EQ (store.soundSettings.at (9).volumeDb, -6.0);
    EXPECT_TRUE (store.ampEnvelopeOverrides.at (9));
    Store::copyGroupSettingsOrDefaults (10, 0, store.panelStates, store.soundSettings, store.ampEnvelopeOverrides,
                                        store.filterEnvelopeOverrides, defaultPanel, defaultSound);
    EXPECT_EQ (store.panelStates.at (10).transpose, 7);

    store.fxStates[9] = {};
    Store::eraseGroups ({ 5, 9 }, store.panelStates, store.soundSettings, store.ampEnvelopeOverrides,
                        store.filterEnvelopeOverrides);
    EXPECT_EQ (store.panelStates.count (5) + store.panelStates.count (9) + store.ampEnvelopeOverrides.count (9), 0u);
    EXPECT_EQ (store.fxStates.count (9), 1u); // a merge removes the racks itself
}

TEST (GroupSettingsStore, NewDrumNotesStartAsOneShotHitsWhereverTheyAreFirstStored)
{
    const auto defaultPanel = panelWithTranspose (2);
    const auto defaultSound = soundWithVolume (-4.0);

    const auto expectDrumHit = [&] (const GroupPanelState& panel, const GroupSoundSettings& sound)
    {
        EXPECT_EQ (panel.triggerChoice, 5);
        EXPECT_EQ (panel.transpose, 2);
        EXPECT_EQ (sound.volumeDb, -4.0);
        EXPECT_EQ (sound.ampEnvelope.decay1, 1.0f);
        EXPECT_EQ (sound.ampEnvelope.sustain1, 1.0f);
        EXPECT_EQ (sound.ampEnvelope.decay2, 0.0f);
        EXPECT_EQ (sound.ampEnvelope.sustain2, 1.0f);
        EXPECT_EQ (sound.ampEnvelope.release, 0.05f);
    };

    Store store;
    const auto [panel, sound] = Store::stateForNote (300, store.notePanelStates, store.noteSoundSettings,
                                                     store.noteAmpEnvelopeOverrides, defaultPanel, defaultSound);
    expectDrumHit (panel, sound);
    EXPECT_TRUE (store.noteAmpEnvelopeOverrides.at (127)); // clamped note
    EXPECT_EQ (store.notePanelStates.count (127), 1u);

    // Existing entries are not touched.
    store.notePanelStates[127].triggerChoice = 2;
    store.noteAmpEnvelopeOverrides[127] = false;
    Store::ensureNoteState (127, store.notePanelStates, store.noteSoundSettings, store.noteAmpEnvelopeOverrides,
                            defaultPanel, defaultSound);
    EXPECT_EQ (store.notePanelStates.at (127).triggerChoice, 2);
    EXPECT_FALSE (store.noteAmpEnvelopeOverrides.at (127));

    // A note published before it was ever stored plays as the same drum hit.
    const auto published =
        Store::noteRuntimeSettings (36, store.notePanelStates, store.noteSoundSettings, store.noteAmpEnvelopeOverrides,
                                    store.noteFilterEnvelopeOverrides, defaultPanel, defaultSound, false, false);
    EXPECT_EQ (published.trigger, TriggerMode::OneShot);
    EXPECT_EQ (published.ampEnvelope.release, (double)0.05f);
    EXPECT_TRUE (published.ampEnvelopeOverride);
    EXPECT_FALSE (published.filterEnvelopeOverride);

    // An inverted default key range becomes the note itself.
    auto inverted = defaultPanel;
    inverted.keyLow = 80;
    inverted.keyHigh = 10;
    const auto keyed = Store::noteRuntimeSettings (36, {}, {}, {}, {}, inverted, defaultSound, false, false);
    EXPECT_EQ (keyed.keyLow, 36);
    EXPECT_EQ (keyed.keyHigh, 36);
}

TEST (GroupSettingsStore, SelectionsAreNormalised)
{
    struct Case
    {
        std::vector<int> keys;
        int current;
        std::vector<int> expected;
    };
    for (const auto& c :
         { Case{ { 4, 0, 4, 2 }, 9, { 2, 4 } }, Case{ {}, 9, { 9 } }, Case{ {}, 0, {} }, Case{ { -3, 0 }, 9, {} } })
        EXPECT_EQ (Store::normaliseGroupSelection (c.keys, c.current), c.expected);

    struct NoteCase
    {
        int anchor;
        std::vector<int> notes;
        int expectedAnchor;
        std::vector<int> expected;
    };
    for (const auto& c : { NoteCase{ 200, {}, 127, { 127 } }, NoteCase{ -5, { 40, 36, 40, 300 }, 0, { 36, 40, 127 } } })
    {
        const auto selection = Store::makeDrumNoteSelection (c.anchor, c.notes);
        EXPECT_EQ (selection.anchor, c.expectedAnchor);
        EXPECT_EQ (selection.notes, c.expected);
    }

    std::vector<InstrumentStructure::NoteEntry> notes{ InstrumentStructure::NoteEntry (38),
                                                       InstrumentStructure::NoteEntry (36) };
    EXPECT_EQ (Store::noteNumbersOf (notes), (std::vector<int>{ 38, 36 }));
}

TEST (GroupSettingsStore, MergesCarrySettingsByExactGroupName)
{
    // Before the merge: two Pads (2 and 6), a "pad" (4) and a Lead (8) that is renamed.
    const GroupNamesByKey before{ { 2, " Pad" }, { 4, "pad" }, { 6, "Pad" }, { 8, "Lead" }, { 9, "  " } };
    PanelStateMap panels{ { 2, panelWithTranspose (2) },
                          { 4, panelWithTranspose (4) },
                          { 6, panelWithTranspose (6) },
                          { 8, panelWithTranspose (8) },
                          { 9, panelWithTranspose (9) } };
    const auto captured = Store::collectByName<GroupPanelState> ({ 9, 8, 6, 4, 2, 2 }, before, panels);
    ASSERT_EQ (captured.size(), 4u);
    EXPECT_EQ (captured[0].first, "Pad"); // trimmed, in key order
    EXPECT_EQ (captured[1].first, "pad");

    const GroupNamesByKey after{ { 1, "pad" }, { 3, "Pad" }, { 5, "Pad" }, { 7, "Lead 2" } };
    Store::restoreByName<GroupPanelState> ({ 5, 1, 3, 7 }, after, panels, captured);
    ASSERT_EQ (panels.size(), 3u);
    EXPECT_EQ (panels.at (1).transpose, 4); // "pad" keeps its own, not Pad's
    EXPECT_EQ (panels.at (3).transpose, 2); // the lower Pad gets the lower Pad's
    EXPECT_EQ (panels.at (5).transpose, 6);
    EXPECT_EQ (panels.count (7), 0u); // renamed: falls back to the defaults

    EnvelopeOverrideMap flags{ { 2, true } };
    Store::restoreByName<bool> ({ 3 }, after, flags, Store::collectByName<bool> ({ 2 }, before, flags));
    EXPECT_TRUE (flags.at (3));
}

TEST (GroupSettingsStore, FindsGroupsByMemberNameOrHiddenKey)
{
    std::vector<InstrumentStructure::GroupEntry> groups (3);
    groups[0].groupId = 1;
    groups[0].memberNames = { "Kick" };
    groups[1].groupId = 2;
    groups[1].memberNames = { "Snare", "Rim" };
    groups[2].groupId = 3;

    struct Case
    {
        juce::StringArray names;
        int expectedIndex; // -1: none
    };
    for (const auto& c : { Case{ { "Rim" }, 1 }, Case{ { "rim" }, -1 }, Case{ { "x", "__orvella_group_3" }, 2 },
                           Case{ { "__orvella_group_0" }, -1 }, Case{ { "__orvella_group_3x" }, -1 } })
    {
        SCOPED_TRACE (c.names.joinIntoString (","));
        const auto found = Store::findGroupByNames (groups, c.names);
        EXPECT_EQ (found == groups.end() ? -1 : (int)(found - groups.begin()), c.expectedIndex);
    }

    const auto bend = Store::bendRangeSettings (12.0, 7.0);
    EXPECT_EQ (bend.bendUp, 12.0);
    EXPECT_EQ (bend.bendDown, 7.0);
    EXPECT_EQ (bend.polyphony, GroupRuntimeSettings{}.polyphony);
}
