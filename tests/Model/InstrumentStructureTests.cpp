#include "Model/InstrumentStructure.h"
#include "Model/MidiNoteName.h"

#include <gtest/gtest.h>

using orvella::InstrumentStructure;
using orvella::MicrotuningScale;
using orvella::RegionRemovalScope;
using Copy = InstrumentStructure::RoundRobinCopy;
using Entry = InstrumentStructure::GroupEntry;

namespace
{
Copy makeCopy (int mode, int position, std::vector<int> regions, double lorand = 0.0)
{
    Copy c;
    c.mode = mode;
    c.position = position;
    c.lorand = lorand;
    c.regions = std::move (regions);
    return c;
}
} // namespace

TEST (MicrotuningScale, NoteOffsets)
{
    MicrotuningScale scale;
    scale.enabled = true;
    scale.pitchClassCents[1] = 0.00005; // below the threshold: inactive
    EXPECT_FALSE (scale.isActive());
    EXPECT_EQ (scale.getNoteOffset (61), 0.0);

    scale.pitchClassCents[1] = 10.0;
    scale.pitchClassCents[11] = -20.0;
    scale.pitchClassCents[10] = 7.0;
    EXPECT_EQ (scale.getNoteOffset (61), 10.0);
    EXPECT_EQ (scale.getNoteOffset (59), -20.0);
    EXPECT_EQ (scale.getNoteOffset (-7), scale.getNoteOffset (0)); // clamped first
    scale.key = 62;
    EXPECT_EQ (scale.getNoteOffset (60), 7.0);

    scale.enabled = false;
    EXPECT_TRUE (scale.isActive()); // the flag plays no part in being active
    EXPECT_EQ (scale.getNoteOffset (61), 0.0);

    // Per-note mode: pitch classes keep it active, but the note table is what plays.
    scale.enabled = true;
    scale.perNote = true;
    EXPECT_TRUE (scale.isActive());
    EXPECT_EQ (scale.getNoteOffset (60), 0.0);
    scale.noteCents[0] = 3.0;
    scale.noteCents[127] = 4.0;
    EXPECT_EQ (scale.getNoteOffset (-5), 3.0);
    EXPECT_EQ (scale.getNoteOffset (200), 4.0);
}

TEST (MicrotuningScale, MidiNoteNames)
{
    struct Case
    {
        int note;
        const char* name;
    };
    for (const auto& c : { Case{ 0, "C-1" }, Case{ 61, "C#4" }, Case{ 60, "C4" }, Case{ 127, "G9" }, Case{ 300, "G9" },
                           Case{ -4, "C-1" }, Case{ 70, "A#4" } })
        EXPECT_EQ (orvella::midiNoteName (c.note), juce::String (c.name)) << c.note;
}

TEST (InstrumentStructure, FindRoundRobinCopyFollowsLaneOrder)
{
    Entry withOwn;
    withOwn.regions = { 0 };
    withOwn.roundRobinCopies = { makeCopy (1, 0, { 1 }), makeCopy (1, 0, { 2 }) };

    EXPECT_EQ (withOwn.findRoundRobinCopy (1, 1), -1);
    EXPECT_EQ (withOwn.findRoundRobinCopy (1, 2), 0);
    EXPECT_EQ (withOwn.findRoundRobinCopy (1, 3), 1);
    EXPECT_EQ (withOwn.findRoundRobinCopy (1, 4), -2);
    EXPECT_EQ (withOwn.findRoundRobinCopy (2, 1), -2);

    Entry copiesOnly = withOwn;
    copiesOnly.regions.clear();
    EXPECT_EQ (copiesOnly.findRoundRobinCopy (1, 1), 0);
    EXPECT_EQ (copiesOnly.findRoundRobinCopy (1, 2), 1);

    // Explicit positions and random copies sorted by lorand; mixed modes keep sequential first.
    Entry mixed;
    mixed.roundRobinCopies = { makeCopy (2, 0, { 1 }, 0.5), makeCopy (1, 3, { 2 }), makeCopy (2, 0, { 3 }, 0.0),
                               makeCopy (1, 2, { 4 }) };
    EXPECT_EQ (mixed.findRoundRobinCopy (1, 3), 1);
    EXPECT_EQ (mixed.findRoundRobinCopy (1, 2), 3);
    EXPECT_EQ (mixed.findRoundRobinCopy (2, 0), 2); // below 1: the first random lane
    EXPECT_EQ (mixed.findRoundRobinCopy (2, 4), 0); // effective position: place 3 in lane order, + 1
    EXPECT_EQ (Entry{}.findRoundRobinCopy (1, 1), -2);
}

TEST (InstrumentStructure, RemoveRegionsFromGroupEntry)
{
    InstrumentStructure s;
    Entry pads;
    pads.name = "Pads";
    pads.label = "pad label";
    pads.groupId = 2;
    pads.regions = { 0, 5, 0, 6 };
    pads.roundRobinCopies = { makeCopy (1, 2, { 7 }), makeCopy (1, 3, { 8, 9 }), makeCopy (1, 4, {}) };
    s.groups = { Entry{}, pads };

    RegionRemovalScope byName;
    byName.groupName = "pad label";

    // Nothing to remove: false, and the empty lane that was there stays.
    auto unchanged = s;
    EXPECT_FALSE (unchanged.removeRegionsFromGroupEntry (byName, { 42 }));
    EXPECT_EQ (unchanged.groups[1].roundRobinCopies.size(), 3u);

    // Every occurrence goes, the order of the rest stays, emptied lanes are dropped.
    auto all = s;
    EXPECT_TRUE (all.removeRegionsFromGroupEntry (byName, { 0, 7 }));
    EXPECT_EQ (all.groups[1].regions, (std::vector<int>{ 5, 6 }));
    ASSERT_EQ (all.groups[1].roundRobinCopies.size(), 1u);
    EXPECT_EQ (all.groups[1].roundRobinCopies[0].regions, (std::vector<int>{ 8, 9 }));

    // One slot only, found by id.
    RegionRemovalScope slot;
    slot.groupId = 2;
    slot.roundRobinOnly = true;
    slot.roundRobinMode = 1;
    slot.roundRobinPosition = 3;
    auto one = s;
    EXPECT_TRUE (one.removeRegionsFromGroupEntry (slot, { 0, 8 }));
    EXPECT_EQ (one.groups[1].regions, (std::vector<int>{ 0, 5, 0, 6 }));
    EXPECT_EQ (one.groups[1].roundRobinCopies[1].regions, (std::vector<int>{ 9 }));

    slot.roundRobinPosition = 9;
    EXPECT_FALSE (one.removeRegionsFromGroupEntry (slot, { 9 }));

    RegionRemovalScope missing;
    missing.groupName = "pads"; // exact comparison
    EXPECT_FALSE (s.removeRegionsFromGroupEntry (missing, { 0 }));
}

TEST (InstrumentStructure, RemoveRegionsFromNoteEntries)
{
    InstrumentStructure s;
    s.kind = orvella::InstrumentPlaybackMode::Drums;

    InstrumentStructure::NoteEntry kick (36);
    kick.regions = { 0, 1 };
    kick.roundRobinCopies = { makeCopy (1, 1, { 1 }) };

    InstrumentStructure::NoteEntry snare (38);
    snare.regions = { 2, 3, 4 };
    snare.roundRobinCopies = { makeCopy (1, 1, { 3 }), makeCopy (1, 2, { 4 }) };
    InstrumentStructure::LayerEntry top, bottom;
    top.regions = { 2, 3 };
    bottom.regions = { 4 };
    bottom.roundRobinCopies = { makeCopy (1, 1, { 3 }) };
    snare.layers = { top, bottom };
    s.notes = { kick, snare };

    EXPECT_EQ (kick.keyLow, 36);
    EXPECT_EQ (kick.centerNote, 36);
    EXPECT_EQ (kick.velocityLow, 1);

    // A layerless note.
    RegionRemovalScope kickScope;
    kickScope.mode = orvella::InstrumentPlaybackMode::Drums;
    kickScope.notes = { 36 };
    auto a = s;
    EXPECT_TRUE (a.removeRegionsFromNoteEntries (kickScope, { 1 }));
    EXPECT_EQ (a.notes[0].regions, (std::vector<int>{ 0 }));
    EXPECT_TRUE (a.notes[0].roundRobinCopies.empty());
    EXPECT_EQ (a.notes[1].regions.size(), 3u); // other notes untouched

    // Only layer 1: region 3 is still held by layer 0, so the note keeps it; region 4 is not.
    RegionRemovalScope snareScope;
    snareScope.mode = orvella::InstrumentPlaybackMode::Drums;
    snareScope.notes = { 38 };
    snareScope.layers = { 1 };
    auto b = s;
    EXPECT_TRUE (b.removeRegionsFromNoteEntries (snareScope, { 3, 4 }));
    EXPECT_TRUE (b.notes[1].layers[1].regions.empty()); // an emptied layer stays
    EXPECT_TRUE (b.notes[1].layers[1].roundRobinCopies.empty());
    EXPECT_EQ (b.notes[1].layers.size(), 2u);
    EXPECT_EQ (b.notes[1].regions, (std::vector<int>{ 2, 3 }));
    ASSERT_EQ (b.notes[1].roundRobinCopies.size(), 1u);
    EXPECT_EQ (b.notes[1].roundRobinCopies[0].regions, (std::vector<int>{ 3 }));

    // Note-level removals alone do not count as a change.
    InstrumentStructure c = s;
    c.notes[1].regions.push_back (9);
    EXPECT_FALSE (c.removeRegionsFromNoteEntries (snareScope, { 9 }));
    EXPECT_EQ (c.notes[1].regions, (std::vector<int>{ 2, 3, 4 }));
}

TEST (InstrumentStructure, RemoveMergedAndFindAddedGroupEntries)
{
    const auto entry = [] (const char* name, const char* label, int id, juce::StringArray members = {})
    {
        Entry e;
        e.name = name;
        e.label = label;
        e.groupId = id;
        e.memberNames = members;
        return e;
    };

    InstrumentStructure s;
    s.groups = { entry ("A", "", 1), entry ("B", "", 2), entry ("x", "C", 3), entry ("D", "", 4) };

    auto merged = s;
    merged.removeMergedGroupEntries ({ "A", "B", "C" });
    ASSERT_EQ (merged.groups.size(), 2u);
    EXPECT_EQ (merged.groups[0].name, juce::String ("A"));
    EXPECT_EQ (merged.groups[1].name, juce::String ("D"));

    auto untouched = s;
    untouched.removeMergedGroupEntries ({});
    EXPECT_EQ (untouched.groups.size(), 4u);

    EXPECT_EQ (s.findAddedGroupEntry (s), nullptr);

    auto after = s;
    after.groups.insert (after.groups.begin(), entry ("no names", "", 0)); // never returned
    after.groups.push_back (entry ("Pasted", "", 5));
    const auto* added = s.findAddedGroupEntry (after);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->name, juce::String ("Pasted"));

    // Member names count instead of the id.
    auto members = s;
    members.groups[0].memberNames = { "__orvella_group_1", "__orvella_group_7" };
    auto withMember = s;
    withMember.groups.push_back (entry ("M", "", 0, { "__orvella_group_7" }));
    EXPECT_EQ (members.findAddedGroupEntry (withMember), nullptr);

    // An empty structure covers nothing.
    EXPECT_EQ (InstrumentStructure{}.findAddedGroupEntry (s), &s.groups[0]);
}
