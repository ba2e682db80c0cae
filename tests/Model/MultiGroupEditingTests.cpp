#include "Model/GroupSettingsStore.h"
#include "Model/MultiGroupEditing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvella;

namespace
{
/** A settings store's maps, owned by the test. */
struct Store
{
    std::unordered_map<int, GroupSoundSettings> groupSound, noteSound;
    std::unordered_map<int, bool> groupAmp, groupFilter, noteAmp, noteFilter;
    GroupSoundSettings soundDefaults;
    std::unordered_map<int, GroupPanelState> groupPanels, notePanels;
    GroupPanelState panelDefaults;

    SoundSettingsMaps sound()
    {
        return { groupSound, noteSound, groupAmp, groupFilter, noteAmp, noteFilter, soundDefaults };
    }

    PanelStateMaps panels() { return { groupPanels, notePanels, panelDefaults }; }
};

GroupSoundSettings withVolume (double db)
{
    GroupSoundSettings s;
    s.volumeDb = db;
    return s;
}
} // namespace

TEST (MultiGroupEditing, RelativeAndAbsoluteVolume)
{
    for (const bool relative : { true, false })
    {
        Store store;
        store.groupSound[1] = withVolume (-6.0);
        store.groupSound[2] = withVolume (-10.0);
        store.groupSound[3] = withVolume (5.0);

        const auto result =
            applyChangesToGroups (store.sound(), false, 0, {}, { 2, 3, 0, -4 }, 1, withVolume (-3.0), relative);
        EXPECT_FALSE (result.envelopesChanged);
        EXPECT_EQ (result.settings.volumeDb, -3.0);
        EXPECT_EQ (store.groupSound[1].volumeDb, -3.0) << "the current group is carried once";
        EXPECT_EQ (store.groupSound[2].volumeDb, relative ? -7.0 : -3.0);
        EXPECT_EQ (store.groupSound[3].volumeDb, relative ? 6.0 : -3.0);
        EXPECT_EQ (store.groupSound.count (0), 0u);
        EXPECT_EQ (store.groupSound.count (-4), 0u);
        EXPECT_TRUE (store.groupAmp.empty());
    }
}

TEST (MultiGroupEditing, ChangeRuleFieldByField)
{
    struct Case
    {
        const char* name;
        void (*edit) (GroupSoundSettings&);
        void (*target) (GroupSoundSettings&);
        bool (*check) (const GroupSoundSettings&);
    };

    const Case cases[] = {
        { "slope and mode are copied",
          [] (GroupSoundSettings& s)
          {
              s.filters[0].slope = 24.0;
              s.filters[0].mode = 2.0;
          },
          [] (GroupSoundSettings& s) { s.filters[0].slope = 6.0; },
          [] (const GroupSoundSettings& s) { return s.filters[0].slope == 24.0 && s.filters[0].mode == 2.0; } },
        { "route source and destination are copied",
          [] (GroupSoundSettings& s)
          {
              s.pitchMatrix.source[2] = 6;
              s.pitchMatrix.destination[2] = 4;
          },
          [] (GroupSoundSettings& s) { s.pitchMatrix.source[2] = 9; },
          [] (const GroupSoundSettings& s)
          { return s.pitchMatrix.source[2] == 6 && s.pitchMatrix.destination[2] == 4; } },
        { "route depth shifts within 0..1", [] (GroupSoundSettings& s) { s.ampMatrix.depth[1] = 0.8f; },
          [] (GroupSoundSettings& s) { s.ampMatrix.depth[1] = 0.9f; },
          [] (const GroupSoundSettings& s) { return s.ampMatrix.depth[1] == 1.0f; } },
        { "waveform and selected filter are copied",
          [] (GroupSoundSettings& s)
          {
              s.lfos[3].waveformChoice = 4;
              s.selectedFilter = 1;
          },
          [] (GroupSoundSettings&) {},
          [] (const GroupSoundSettings& s) { return s.lfos[3].waveformChoice == 4 && s.selectedFilter == 1; } },
        { "polarity stays the group's own", [] (GroupSoundSettings& s) { s.lfos[0].bipolar = false; },
          [] (GroupSoundSettings&) {}, [] (const GroupSoundSettings& s) { return s.lfos[0].bipolar; } },
        { "LFO rate never below 0.01", [] (GroupSoundSettings& s) { s.lfos[1].rate = 1.0f; },
          [] (GroupSoundSettings& s) { s.lfos[1].rate = 2.0f; },
          [] (const GroupSoundSettings& s) { return s.lfos[1].rate == 0.01f; } },
        { "pitch keytrack within 0..200", [] (GroupSoundSettings& s) { s.pitchKeytrack = 190; },
          [] (GroupSoundSettings& s) { s.pitchKeytrack = 150; },
          [] (const GroupSoundSettings& s) { return s.pitchKeytrack == 200; } },
        { "a NaN shift keeps the target", [] (GroupSoundSettings& s) { s.pan = std::nan (""); },
          [] (GroupSoundSettings& s) { s.pan = 12.0; }, [] (const GroupSoundSettings& s) { return s.pan == 12.0; } },
    };

    for (const auto& c : cases)
    {
        GroupSoundSettings oldSettings;
        oldSettings.lfos[1].rate = 5.0f;
        auto newSettings = oldSettings;
        c.edit (newSettings);

        GroupSoundSettings target;
        c.target (target);
        applyGroupSettingsChange (target, oldSettings, newSettings, true);
        EXPECT_TRUE (c.check (target)) << c.name;
    }
}

TEST (MultiGroupEditing, EnvelopeEditsOverrideTheRegions)
{
    Store store;
    store.groupSound[1].ampEnvelopeMixed = true;
    store.groupSound[2].ampEnvelopeMixed = true;
    store.groupSound[2].filterEnvelopeMixed = true;

    auto edit = store.groupSound[1];
    edit.ampEnvelope.release = 2.0f;
    auto result = applyChangesToGroups (store.sound(), false, 0, {}, { 1, 2 }, 1, edit, false);
    EXPECT_TRUE (result.envelopesChanged);
    EXPECT_FALSE (result.settings.ampEnvelopeMixed);
    EXPECT_FALSE (store.groupSound[2].ampEnvelopeMixed);
    EXPECT_TRUE (store.groupSound[2].filterEnvelopeMixed);
    EXPECT_TRUE (store.groupAmp[1] && store.groupAmp[2]);
    EXPECT_TRUE (store.groupFilter.empty());

    // A filter value alone counts as a filter envelope change.
    edit = store.groupSound[1];
    edit.filters[1].cutoff = 500.0;
    result = applyChangesToGroups (store.sound(), false, 0, {}, { 2 }, 1, edit, false);
    EXPECT_TRUE (result.envelopesChanged);
    EXPECT_FALSE (store.groupSound[2].filterEnvelopeMixed);
    EXPECT_TRUE (store.groupFilter[2]);

    // Nothing changed: no target moves, no notice is cleared.
    store.groupSound[3].ampEnvelopeMixed = true;
    result = applyChangesToGroups (store.sound(), false, 0, {}, { 3 }, 1, store.groupSound[1], true);
    EXPECT_FALSE (result.envelopesChanged);
    EXPECT_TRUE (store.groupSound[3].ampEnvelopeMixed);
}

TEST (MultiGroupEditing, DrumNotesStartFromTheDrumDefault)
{
    Store store;
    auto edit = GroupSettingsStore::newNoteSoundSettings (store.soundDefaults);
    edit.volumeDb = -4.0;
    applyChangesToGroups (store.sound(), true, 36, { 36, 38 }, { 5 }, 5, edit, false);

    EXPECT_EQ (store.noteSound[38].volumeDb, -4.0);
    EXPECT_FLOAT_EQ (store.noteSound[38].ampEnvelope.release, 0.05f);
    EXPECT_TRUE (store.groupSound.empty());
    EXPECT_TRUE (store.noteAmp.at (38)); // a new note's amplitude envelope is its own, as when first read

    store.noteAmp[40] = false;
    store.noteSound[40] = edit;
    auto louder = edit;
    louder.volumeDb = -2.0;
    applyChangesToGroups (store.sound(), true, 40, { 40 }, {}, 0, louder, false);
    EXPECT_FALSE (store.noteAmp.at (40)); // a stored note keeps its flag
}

TEST (MultiGroupEditing, MixedValueFlags)
{
    EXPECT_FALSE (computeMixedValueFlags ({ withVolume (-6.0), withVolume (-6.0000005) })[MixedValueFlags::volume]);
    EXPECT_TRUE (computeMixedValueFlags ({ withVolume (-6.0), withVolume (-6.00001) })[MixedValueFlags::volume]);

    GroupSoundSettings a, b, c;
    b.pan = 10.0;
    b.pitchEnvelope.release = 1.0f;
    b.pitchEnvelope.releaseShape = 3.0f; // shapes are not compared
    b.filter2Matrix.depth[5] = 0.1f;
    b.lfos[4].attack = 1.0f;
    b.pitchKeytrack = 99;
    const auto flags = computeMixedValueFlags ({ a, b, c });

    std::vector<size_t> set;
    for (size_t i = 0; i < MixedValueFlags::count; ++i)
        if (flags[i])
            set.push_back (i);
    EXPECT_EQ (set, (std::vector<size_t>{ 1, 49, 67, 74, 90 }));

    EXPECT_FALSE (computeMixedValueFlags ({ b })[MixedValueFlags::pan]);
}

TEST (MultiGroupEditing, PanelEdits)
{
    struct Case
    {
        const char* name;
        GroupPanelState oldState, newState, target;
        bool relative;
        bool (*check) (const GroupPanelState&);
    };

    const auto state = [] (auto change)
    {
        GroupPanelState s;
        change (s);
        return s;
    };
    const GroupPanelState plain;

    const Case cases[] = {
        { "relative transpose stops at +24", plain, state ([] (auto& s) { s.transpose = 3; }),
          state ([] (auto& s) { s.transpose = 22; }), true,
          [] (const GroupPanelState& s) { return s.transpose == 24; } },
        { "relative transpose from -5", plain, state ([] (auto& s) { s.transpose = 3; }),
          state ([] (auto& s) { s.transpose = -5; }), true,
          [] (const GroupPanelState& s) { return s.transpose == -2; } },
        { "absolute transpose", plain, state ([] (auto& s) { s.transpose = 3; }),
          state ([] (auto& s) { s.transpose = 22; }), false,
          [] (const GroupPanelState& s) { return s.transpose == 3; } },
        { "raised low key pulls the high key", state ([] (auto& s) { s.keyLow = 40; }),
          state ([] (auto& s) { s.keyLow = 50; }),
          state (
              [] (auto& s)
              {
                  s.keyLow = 45;
                  s.keyHigh = 47;
              }),
          true, [] (const GroupPanelState& s) { return s.keyLow == 55 && s.keyHigh == 55; } },
        { "lowered high key pulls the low key", state ([] (auto& s) { s.keyHigh = 80; }),
          state ([] (auto& s) { s.keyHigh = 60; }),
          state (
              [] (auto& s)
              {
                  s.keyLow = 70;
                  s.keyHigh = 72;
              }),
          true, [] (const GroupPanelState& s) { return s.keyLow == 52 && s.keyHigh == 52; } },
        { "absolute edits are not repaired", plain, state ([] (auto& s) { s.keyLow = 90; }),
          state ([] (auto& s) { s.keyHigh = 80; }), false,
          [] (const GroupPanelState& s) { return s.keyLow == 90 && s.keyHigh == 80; } },
        { "controller number stops at -1", state ([] (auto& s) { s.ccNumber = 10; }),
          state ([] (auto& s) { s.ccNumber = 0; }), state ([] (auto& s) { s.ccNumber = 4; }), true,
          [] (const GroupPanelState& s) { return s.ccNumber == -1; } },
        { "reference time never below 0.1 ms", state ([] (auto& s) { s.portamentoReferenceMs = 100.0f; }),
          state ([] (auto& s) { s.portamentoReferenceMs = 0.0f; }),
          state ([] (auto& s) { s.portamentoReferenceMs = 50.0f; }), true,
          [] (const GroupPanelState& s) { return s.portamentoReferenceMs == 0.1f; } },
        { "send stays within 0..1", state ([] (auto& s) { s.sends[2] = 0.2f; }),
          state ([] (auto& s) { s.sends[2] = 0.9f; }), state ([] (auto& s) { s.sends[2] = 0.5f; }), true,
          [] (const GroupPanelState& s) { return s.sends[2] == 1.0f; } },
        { "crossfade zone shifts", state ([] (auto& s) { s.xfinHigh = 10; }),
          state (
              [] (auto& s)
              {
                  s.xfinHigh = 20;
                  s.xfinSet = true;
              }),
          state ([] (auto& s) { s.xfinHigh = 120; }), true,
          [] (const GroupPanelState& s) { return s.xfinHigh == 127 && s.xfinSet; } },
    };

    for (const auto& c : cases)
    {
        auto target = c.target;
        applyPanelStateChange (target, c.oldState, c.newState, c.relative);
        EXPECT_TRUE (c.check (target)) << c.name;
    }
}

TEST (MultiGroupEditing, PanelEditsOfDrumNotesKeepTheirKeys)
{
    Store store;
    GroupPanelState broken;
    broken.keyLow = 50;
    broken.keyHigh = 40;
    store.notePanels[38] = broken;

    GroupPanelState oldState, newState;
    newState.keyLow = 20;
    newState.centerKey = 30;
    newState.transpose = 2;
    applyPanelChangesToGroups (store.panels(), true, { 36, 38 }, {}, 0, oldState, newState, true);

    const auto& fresh = store.notePanels[36];
    EXPECT_EQ (fresh.triggerChoice, 5);
    EXPECT_EQ (fresh.keyLow, 0);
    EXPECT_EQ (fresh.keyHigh, 127);
    EXPECT_EQ (fresh.centerKey, 60);
    EXPECT_EQ (fresh.transpose, 2);

    const auto& repaired = store.notePanels[38];
    EXPECT_EQ (repaired.keyLow, 38);
    EXPECT_EQ (repaired.keyHigh, 38);
    EXPECT_EQ (repaired.centerKey, 38);

    // The trigger of a note without a state follows the edit when the edit changed it.
    newState.triggerChoice = 2;
    applyPanelChangesToGroups (store.panels(), true, { 40 }, {}, 0, oldState, newState, false);
    EXPECT_EQ (store.notePanels[40].triggerChoice, 2);

    // Tone: ids of 0 or less are skipped, the current group once.
    applyPanelChangesToGroups (store.panels(), false, {}, { 0, 2, 2 }, 3, oldState, newState, false);
    EXPECT_EQ (store.groupPanels.size(), 2u);
    EXPECT_EQ (store.groupPanels[3].transpose, 2);
}
