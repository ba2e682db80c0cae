#include "Model/NoteLayerQueries.h"

#include <gtest/gtest.h>

using namespace orvella;
using Copy = InstrumentStructure::RoundRobinCopy;

namespace
{
InstrumentStructure withRows (int count)
{
    InstrumentStructure s;
    for (int i = 0; i < count; ++i)
    {
        RegionEditState row;
        row.regionIndex = i;
        s.regions.push_back (row);
    }
    return s;
}

Copy lane (int mode, int position, std::vector<int> regions, double lorand = 0.0)
{
    Copy c;
    c.name = "RR" + juce::String (position);
    c.mode = mode;
    c.position = position;
    c.lorand = lorand;
    c.regions = std::move (regions);
    return c;
}

juce::String lanes (const InstrumentStructure::GroupEntry& e)
{
    juce::String out;
    for (auto r : e.regions)
        out << r << " ";
    for (const auto& c : e.roundRobinCopies)
    {
        out << c.name << "/" << c.count << ":";
        for (auto r : c.regions)
            out << r;
        out << " ";
    }
    return out.trim();
}
} // namespace

TEST (StructureQueries, ControllerConversions)
{
    const std::pair<int, double> pans[] = { { -5, -100 }, { 0, -100 },  { 32, -50 },
                                            { 64, 0 },    { 127, 100 }, { 200, 100 } };
    for (const auto& [value, expected] : pans)
        EXPECT_DOUBLE_EQ (ccValueToPanPercent (value), expected) << value;

    EXPECT_DOUBLE_EQ (ccValueToVolumeDb (127), 6.0);
    EXPECT_DOUBLE_EQ (ccValueToVolumeDb (-3), -96.0);
}

TEST (StructureQueries, NotesAndLayers)
{
    auto s = withRows (4);
    s.kind = InstrumentPlaybackMode::Drums;
    InstrumentStructure::NoteEntry note (36);
    note.layers.resize (3);
    note.layers[0].regions = { 0 };
    note.layers[1].name = "Snare";
    note.layers[1].roundRobinCopies = { lane (2, 3, { 2, 1 }) };
    note.layers[1].regions = { 2, -1 };
    s.notes.push_back (note);
    s.regions[0].ccNumber = 4;
    s.regions[1].ccNumber = 4;
    s.regions[1].ccHigh = 100;
    s.regions[2].ccNumber = 4;

    EXPECT_EQ (layerNamesForNote (s, 36), juce::StringArray ({ "Layer 1", "Snare", "Layer 3" }));
    EXPECT_TRUE (layerNamesForNote (s, 40).isEmpty());

    EXPECT_EQ (roundRobinInfoForLayer (s, 36, 0)->mode, 1);
    EXPECT_EQ (roundRobinInfoForLayer (s, 36, 0)->position, 1);
    EXPECT_EQ (roundRobinInfoForLayer (s, 36, 1)->mode, 2);
    EXPECT_EQ (roundRobinInfoForLayer (s, 36, 1)->position, 3);
    EXPECT_FALSE (roundRobinInfoForLayer (s, 36, 2).has_value());
    EXPECT_FALSE (roundRobinInfoForLayer (s, 36, 3).has_value());

    EXPECT_EQ (layerRegionIndices (s.notes[0].layers[1]), std::vector<int> ({ 1, 2 }));
    // Region 0 matches region 2 (same controller and range), not region 1.
    EXPECT_EQ (layersWithMatchingRegion (s, 36, 0), std::vector<int> ({ 0, 1 }));
    EXPECT_TRUE (layersWithMatchingRegion (s, 36, 9).empty());

    const auto where = locateRegion (s, true, 1);
    EXPECT_TRUE (where.found && where.inDrumNote);
    EXPECT_EQ (where.note, 36);
    EXPECT_EQ (where.layer, 1);
    EXPECT_FALSE (locateRegion (s, true, 3).found);
    EXPECT_EQ (locateRegion (s, true, 3).note, -1);

    const auto states = collectRegionEditStates (s, true, { 36 }, { 1, 0, 7 }, {});
    ASSERT_EQ (states.size(), 3u);
    EXPECT_EQ (states[0].regionIndex, 2);
    EXPECT_EQ (states[1].regionIndex, 1);
    EXPECT_EQ (states[2].regionIndex, 0);
}

TEST (StructureQueries, ToneSelectionOfRegionRows)
{
    auto s = withRows (5);
    InstrumentStructure::GroupEntry g;
    g.name = "Keys";
    g.label = "Keys label";
    g.groupId = 2;
    g.regions = { 0 };
    g.roundRobinCopies = { lane (1, 0, { 1 }), lane (2, 0, { 2 }, 0.5), lane (2, 0, { 3 }, 0.1) };
    s.groups.push_back (g);

    const auto indices = [] (const std::vector<RegionEditState>& states)
    {
        std::vector<int> out;
        for (const auto& st : states)
            out.push_back (st.regionIndex);
        return out;
    };

    RegionRemovalScope scope;
    EXPECT_TRUE (collectRegionEditStates (s, false, {}, {}, scope).empty());

    scope.groupName = "Keys label";
    EXPECT_EQ (indices (collectRegionEditStates (s, false, {}, {}, scope)), std::vector<int> ({ 0, 1, 2, 3 }));

    scope.roundRobinOnly = true;
    const std::tuple<int, int, std::vector<int>> slots[] = {
        { 1, 1, { 0 } }, { 1, 2, { 1 } }, { 2, 0, { 3 } }, { 2, 4, { 2 } }, { 2, 9, {} },
    };
    for (const auto& [mode, position, expected] : slots)
    {
        scope.roundRobinMode = mode;
        scope.roundRobinPosition = position;
        EXPECT_EQ (indices (collectRegionEditStates (s, false, {}, {}, scope)), expected) << mode << "/" << position;
    }

    auto noGroups = withRows (2);
    RegionRemovalScope unknown;
    unknown.groupName = "Nobody";
    EXPECT_EQ (collectRegionEditStates (noGroups, false, {}, {}, unknown).size(), 2u);
    EXPECT_TRUE (collectRegionEditStates (noGroups, false, {}, {}, {}).empty());

    EXPECT_EQ (findGroupEntryByName (s, "Keys label"), &s.groups[0]);
    EXPECT_EQ (findGroupEntryHoldingRegion (s, 3), &s.groups[0]);
    EXPECT_EQ (findGroupEntryHoldingRegion (s, 4), nullptr);
    EXPECT_EQ (locateRegion (s, false, 2).groupName, "Keys");
}

TEST (StructureQueries, ToneRegionMovesBetweenLanes)
{
    auto s = withRows (3);
    InstrumentStructure::GroupEntry g;
    g.name = "Pad";
    g.regions = { 0, 1, 2 };
    s.groups.push_back (g);

    auto state = s.regions[2];
    state.roundRobinPosition = 3;
    ASSERT_TRUE (applyRegionEditStates (s, { state }, false, "Pad"));
    EXPECT_EQ (lanes (s.groups[0]), "RR1/3:01 RR3/3:2");
    EXPECT_EQ (s.regions[2].roundRobinPosition, 3);

    state.roundRobinPosition = 1;
    ASSERT_TRUE (applyRegionEditStates (s, { state }, false, "Pad"));
    EXPECT_EQ (lanes (s.groups[0]), "0 1 2");

    // A field change alone is no move; an index outside the rows still moves when an entry holds it.
    auto renamed = s.regions[0];
    renamed.name = "New";
    EXPECT_FALSE (applyRegionEditStates (s, { renamed }, false, "Pad"));
    EXPECT_EQ (s.regions[0].name, "New");

    s.groups[0].regions.push_back (7);
    RegionEditState outside;
    outside.regionIndex = 7;
    outside.roundRobinPosition = 2;
    EXPECT_TRUE (applyRegionEditStates (s, { outside }, false, "Pad"));
    EXPECT_EQ (lanes (s.groups[0]), "RR1/2:012 RR2/2:7");
}

TEST (StructureQueries, DrumRegionMovesWithinItsLayer)
{
    auto s = withRows (3);
    s.kind = InstrumentPlaybackMode::Drums;
    InstrumentStructure::NoteEntry note (38);
    note.layers.resize (1);
    note.layers[0].regions = { 0, 1, 2 };
    s.notes.push_back (note);

    auto state = s.regions[1];
    state.roundRobinPosition = 2;
    ASSERT_TRUE (applyRegionEditStates (s, { state }, true, {}));

    const auto& layer = s.notes[0].layers[0];
    EXPECT_EQ (layer.regions, std::vector<int> ({ 0, 2 })); // own regions stay where they are
    ASSERT_EQ (layer.roundRobinCopies.size(), 1u);
    EXPECT_EQ (layer.roundRobinCopies[0].name, "RR2");
    EXPECT_EQ (layer.roundRobinCopies[0].count, 2);
    EXPECT_EQ (layer.roundRobinCopies[0].regions, std::vector<int> ({ 1 }));

    RegionEditState missing;
    missing.regionIndex = 9;
    missing.roundRobinPosition = 2;
    EXPECT_FALSE (setLayerRegionRoundRobinPosition (s, missing));
}
