#include "UI/Groups/GroupActionIndexModel.h"

#include <gtest/gtest.h>

using namespace orvella::ui;
namespace model = orvella::ui::GroupActionIndexModel;

TEST (GroupActionIndexModel, IndexSets)
{
    EXPECT_EQ (model::actionIndices (3, { 1, 2 }), (std::vector<int>{ 3 }));
    EXPECT_EQ (model::actionIndices (2, { 2, 1 }), (std::vector<int>{ 2, 1 }));
    EXPECT_EQ (model::sanitizeIndices ({ 2, 1 }, 3), (std::vector<int>{ 1, 2 }));
    EXPECT_EQ (model::sanitizeIndices ({ 5, -1, 2, 2, 9 }, 6), (std::vector<int>{ 2, 5 }));

    // rows: G1 (key 1), L1 and L2 (layers of 1), G2 (key 2)
    const std::vector<int> keys{ 1, 11, 12, 2 }, parents{ 0, 1, 1, 0 };
    const auto groupKeyOf = [&] (int j) { return parents[(size_t)j] > 0 ? parents[(size_t)j] : keys[(size_t)j]; };
    const auto isChild = [&] (int j) { return parents[(size_t)j] > 0; };
    const auto parentOf = [&] (int j) { return parents[(size_t)j]; };
    const std::pair<int, std::vector<int>> blocks[] = {
        { 0, { 0, 1, 2 } }, { 1, { 1, 2 } }, { 3, { 3 } }, { 4, {} }, { -1, {} }
    };
    for (const auto& [index, rows] : blocks)
        EXPECT_EQ (model::groupAndChildIndices (index, 4, groupKeyOf, isChild, parentOf), rows) << index;
    EXPECT_TRUE (model::groupAndChildIndices (0, 4, nullptr, isChild, parentOf).empty());

    const auto isGroupRow = [&] (int j) { return !isChild (j); };
    EXPECT_EQ (model::filterActionIndices (0, { 0, 1 }, 4, isGroupRow), (std::vector<int>{ 0 }));
    EXPECT_EQ (model::filterActionIndices (3, { 0, 1 }, 4, isGroupRow), (std::vector<int>{ 3 }));

    EXPECT_FALSE (model::canRemove (0, {}));
    EXPECT_TRUE (model::canRemove (3, { 0, 1 }));
    EXPECT_FALSE (model::canRemove (3, { 0, 1, 2 }));
}

TEST (GroupActionIndexModel, BaseNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Piano Copy", "Piano" },
        { "Piano 2 Copy", "Piano" },
        { "Piano Copy Copy", "Piano Copy" },
        { "piano COPY", "piano" },
        { "Kick x3", "Kick" },
        { "Kick X3", "Kick X3" },
        { "Kick x", "Kick" },
        { "Kick xy", "Kick xy" },
        { "Strings Vel 1-64", "Strings" },
        { "Strings vel 65 - 127", "Strings" },
        { "Strings Vel 1-a", "Strings Vel 1-a" },
        { "Strings Vel -64", "Strings Vel -64" },
        { "Pad 3", "Pad" },
        { "Pad 1", "Pad 1" },
        { "Pad 0", "Pad 0" },
        { "Pad 2 3", "Pad 2" },
        { "  Pad  ", "Pad" },
        { "7", "7" },
        { "", "" },
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ (model::getBaseGroupName (name), juce::String (base)) << name;

    EXPECT_EQ (model::stripNumberedSuffix ("x3", " x"), "x3"); // the marker must not start the text
}

TEST (GroupActionIndexModel, UniqueNames)
{
    const auto takenBy = [] (juce::StringArray names)
    { return [names] (const juce::String& candidate) { return names.contains (candidate, true); }; };
    EXPECT_EQ (model::makeUniqueGroupName ("Group", takenBy ({})), "Group 2");
    EXPECT_EQ (model::makeUniqueGroupName ("   ", takenBy ({})), "Group 2");
    EXPECT_EQ (model::makeUniqueGroupName ("Piano Copy", takenBy ({})), "Piano 2");
    EXPECT_EQ (model::makeUniqueGroupName ("Group", takenBy ({ "group 2", "Group 3" })), "Group 4");
    EXPECT_EQ (model::makeUniqueGroupName ("Pad", nullptr), "Pad 2");

    int asked = 0;
    const auto everything = [&] (const juce::String&) { return ++asked > 0; };
    EXPECT_EQ (model::makeUniqueGroupName ("Kick", everything), "Kick 2");
    EXPECT_EQ (asked, 9998); // 2..9999

    const auto fromNine = [] (const juce::String& c) { return c.getTrailingIntValue() < 9999; };
    EXPECT_EQ (model::makeUniqueGroupName ("Kick", fromNine), "Kick 9999");
}
