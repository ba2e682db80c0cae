#include "UI/MainView/GroupRuntimeKeys.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella;
using namespace orvella::ui;
using Entry = InstrumentStructure::GroupEntry;

namespace
{
Entry group (const juce::String& name, int id, juce::StringArray members = {}, const juce::String& label = {})
{
    Entry e;
    e.name = name;
    e.label = label;
    e.groupId = id;
    e.memberNames = members;
    return e;
}

std::map<int, int> sorted (const std::unordered_map<int, int>& map)
{
    return { map.begin(), map.end() };
}
} // namespace

TEST (GroupRuntimeKeys, KeysOfAGroupForPublishing)
{
    InstrumentStructure structure;
    structure.groups = { group ("Lead", 1), group ("Pad", 2, {}, "Pad L"), group ("Keys", 3, { "Keys A", "Keys B" }),
                         group ("Spare", 0) };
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
    };
    for (const auto& c : cases)
        EXPECT_EQ (runtimeKeysForGroup (structure, c.id, c.name), c.keys) << c.id << " " << c.name;
}

TEST (GroupRuntimeKeys, KeysByGroupIdAfterAStructureArrives)
{
    InstrumentStructure structure;
    structure.groups = { group ("Lead", 1), group ("Keys", 3, { "Keys A", "Keys B" }), group ("Pad", 4),
                         group ("Loose", 0) };
    const auto keys = makeGroupRuntimeKeys (structure);
    EXPECT_EQ (keys.size(), 3u);
    EXPECT_EQ (keys.at (1), juce::StringArray ("__orvella_group_1"));
    EXPECT_EQ (keys.at (3), juce::StringArray ("Keys A", "Keys B"));
    EXPECT_EQ (keys.at (4), juce::StringArray ("__orvella_group_4"));
    EXPECT_EQ (keys.count (0), 0u) << "no id and no members: no key";
}

TEST (GroupRuntimeKeys, IdsChangeWhenAHeldGroupLosesItsNameAndIdPair)
{
    const std::vector<Entry> held = { group ("A", 1), group ("B", 2) };
    struct Case
    {
        const char* what;
        std::vector<Entry> held, incoming;
        bool changed;
    };
    const Case cases[] = {
        { "same", held, { group ("A", 1), group ("B", 2) }, false },
        { "one more", held, { group ("A", 1), group ("B", 2), group ("C", 3) }, false },
        { "renumbered", held, { group ("B", 1), group ("A", 2) }, true },
        { "one removed", held, { group ("B", 1) }, true },
        { "renamed", held, { group ("A", 1), group ("b", 2) }, true },
        { "none left", held, {}, true },
        { "none held", {}, { group ("A", 1) }, false },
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
          { group ("Pad", 1), group ("Pad", 2), group ("Pad", 3) },
          { { 1, 10 }, { 2, 20 }, { 3, 30 } },
          { group ("Pad", 5), group ("Pad", 6), group ("Pad", 7) },
          { { 5, 10 }, { 6, 20 }, { 7, 30 } } },
        { "a group removed before them",
          { group ("Lead", 1), group ("Pad", 2), group ("Pad", 3), group ("Pad", 4) },
          { { 1, 1 }, { 2, 20 }, { 3, 30 }, { 4, 40 } },
          { group ("Pad", 1), group ("Pad", 2), group ("Pad", 3) },
          { { 1, 20 }, { 2, 30 }, { 3, 40 } } },
        { "a namesake without values passes none on, a new name gets none",
          { group ("Pad", 1), group ("Pad", 2) },
          { { 2, 20 } },
          { group ("Pad", 3), group ("Pad", 4), group ("Pad", 5), group ("Bass", 6) },
          { { 4, 20 } } },
        { "values of ids no held group had stay",
          { group ("A", 1) },
          { { 1, 10 }, { 9, 90 } },
          { group ("A", 2) },
          { { 2, 10 }, { 9, 90 } } },
        { "case counts and id 0 takes nothing",
          { group ("Pad", 1) },
          { { 1, 10 } },
          { group ("pad", 2), group ("Pad", 0) },
          {} },
    };
    for (const auto& c : cases)
    {
        auto values = c.values;
        rekeyByName (c.held, c.incoming, values);
        EXPECT_EQ (sorted (values), c.expected) << c.what;
    }
}
