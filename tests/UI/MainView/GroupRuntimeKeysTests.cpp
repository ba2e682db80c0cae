#include "UI/MainView/GroupRuntimeKeys.h"

#include "GroupEntryBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella;
using namespace orvella::ui;
using orvella::uitest::makeGroupEntry;
using Entry = InstrumentStructure::GroupEntry;

namespace
{

std::map<int, int> sorted (const std::unordered_map<int, int>& map)
{
    return { map.begin(), map.end() };
}
} // namespace

TEST (GroupRuntimeKeys, KeysOfAGroupForPublishing)
{
    InstrumentStructure structure;
    structure.groups = { makeGroupEntry ("Lead", 1),
                         makeGroupEntry ("Pad", 2, {}, "Pad L"),
                         makeGroupEntry ("Keys", 3, { "Keys A", "Keys B" }),
                         makeGroupEntry ("Spare", 0),
                         makeGroupEntry ("Snare", 5),
                         makeGroupEntry ("kick", 6, { "Kick Room" }) };
    struct Case
    {
        int id;
        const char* name;
        juce::StringArray keys;
    };
    const Case cases[] = {
        { 1, "", { "Lead" } },             // no members: the name
        { 2, "anything", { "Pad L" } },    // the label before the name
        { 3, "", { "Keys A", "Keys B" } }, // one key per engine group it stands for
        { 9, "Lead ", { "Lead" } },        // unknown id: by trimmed name
        { 0, "Pad L", { "Pad L" } },       // or by label
        { 0, "Spare", { "Spare" } },
        { 9, "", {} },
        { 0, "Nothing", {} },
        { 5, "Kick", { "Kick Room" } }, // a name that contradicts the id wins, compared ignoring case
        { 5, " SNARE ", { "Snare" } },  // a name that agrees keeps the id's entry
        { 5, "Hat", { "Snare" } },      // a name nothing has falls back to the id
        { 2, "pad l", { "Pad L" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (runtimeKeysForGroup (structure, c.id, c.name), c.keys) << c.id << " " << c.name;
}

TEST (GroupRuntimeKeys, KeysByGroupIdAfterAStructureArrives)
{
    InstrumentStructure structure;
    structure.groups = { makeGroupEntry ("Lead", 1), makeGroupEntry ("Keys", 3, { "Keys A", "Keys B" }),
                         makeGroupEntry ("Pad", 4), makeGroupEntry ("Loose", 0) };
    const auto keys = makeGroupRuntimeKeys (structure);
    EXPECT_EQ (keys.size(), 3u);
    EXPECT_EQ (keys.at (1), juce::StringArray ("__orvella_group_1"));
    EXPECT_EQ (keys.at (3), juce::StringArray ("Keys A", "Keys B"));
    EXPECT_EQ (keys.at (4), juce::StringArray ("__orvella_group_4"));
    EXPECT_EQ (keys.count (0), 0u) << "no id and no members: no key";
}

TEST (GroupRuntimeKeys, IdsChangeWhenAHeldGroupLosesItsNameAndIdPair)
{
    const std::vector<Entry> held = { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) };
    struct Case
    {
        const char* what;
        std::vector<Entry> held, incoming;
        bool changed;
    };
    const Case cases[] = {
        { "same", held, { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2) }, false },
        { "one more", held, { makeGroupEntry ("A", 1), makeGroupEntry ("B", 2), makeGroupEntry ("C", 3) }, false },
        { "renumbered", held, { makeGroupEntry ("B", 1), makeGroupEntry ("A", 2) }, true },
        { "one removed", held, { makeGroupEntry ("B", 1) }, true },
        { "renamed", held, { makeGroupEntry ("A", 1), makeGroupEntry ("b", 2) }, true },
        { "none left", held, {}, true },
        { "none held", {}, { makeGroupEntry ("A", 1) }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (groupIdsChanged (c.held, c.incoming), c.changed) << c.what;
}

TEST (GroupRuntimeKeys, RekeyingByNameFollowsEachNamesakeInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> held;
        std::unordered_map<int, int> values;
        std::vector<Entry> incoming;
        std::map<int, int> expected;
    };
    const Case cases[] = {
        { "three namesakes renumbered: the second keeps the second's settings",
          { makeGroupEntry ("Pad", 1), makeGroupEntry ("Pad", 2), makeGroupEntry ("Pad", 3) },
          { { 1, 10 }, { 2, 20 }, { 3, 30 } },
          { makeGroupEntry ("Pad", 5), makeGroupEntry ("Pad", 6), makeGroupEntry ("Pad", 7) },
          { { 5, 10 }, { 6, 20 }, { 7, 30 } } },
        { "a group removed before them",
          { makeGroupEntry ("Lead", 1), makeGroupEntry ("Pad", 2), makeGroupEntry ("Pad", 3),
            makeGroupEntry ("Pad", 4) },
          { { 1, 1 }, { 2, 20 }, { 3, 30 }, { 4, 40 } },
          { makeGroupEntry ("Pad", 1), makeGroupEntry ("Pad", 2), makeGroupEntry ("Pad", 3) },
          { { 1, 20 }, { 2, 30 }, { 3, 40 } } },
        { "a namesake without values passes none on, a new name gets none",
          { makeGroupEntry ("Pad", 1), makeGroupEntry ("Pad", 2) },
          { { 2, 20 } },
          { makeGroupEntry ("Pad", 3), makeGroupEntry ("Pad", 4), makeGroupEntry ("Pad", 5),
            makeGroupEntry ("Bass", 6) },
          { { 4, 20 } } },
        { "values of ids no held group had stay",
          { makeGroupEntry ("A", 1) },
          { { 1, 10 }, { 9, 90 } },
          { makeGroupEntry ("A", 2) },
          { { 2, 10 }, { 9, 90 } } },
        { "case counts and id 0 takes nothing",
          { makeGroupEntry ("Pad", 1) },
          { { 1, 10 } },
          { makeGroupEntry ("pad", 2), makeGroupEntry ("Pad", 0) },
          {} },
    };
    for (const auto& c : cases)
    {
        auto values = c.values;
        rekeyByName (c.held, c.incoming, values);
        EXPECT_EQ (sorted (values), c.expected) << c.what;
    }
}
