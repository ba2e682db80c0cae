#include "UI/Groups/GroupListEntries.h"

#include "GroupsPanelTestSupport.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using orvella::uitest::makeCopy;

namespace
{
InstrumentStructure::GroupEntry group (juce::String name, int id, std::vector<int> regions,
                                       std::vector<InstrumentStructure::RoundRobinCopy> copies,
                                       juce::String family = {})
{
    InstrumentStructure::GroupEntry g;
    g.name = std::move (name);
    g.groupId = id;
    g.regions = std::move (regions);
    g.roundRobinCopies = std::move (copies);
    g.familyName = std::move (family);
    return g;
}

struct Row
{
    juce::String name;
    int key, parentIndex, level;
    bool isLayer;
    int mode, position;
};

void expectRows (const std::vector<GroupListEntry>& entries, const std::vector<Row>& rows, const char* what)
{
    ASSERT_EQ (entries.size(), rows.size()) << what;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& e = entries[i];
        const auto& r = rows[i];
        EXPECT_EQ (e.name, r.name) << what << " row " << i;
        EXPECT_EQ (e.key, r.key) << what << " row " << i;
        EXPECT_EQ (e.parentIndex, r.parentIndex) << what << " row " << i;
        EXPECT_EQ (e.level, r.level) << what << " row " << i;
        EXPECT_EQ (e.isLayer, r.isLayer) << what << " row " << i;
        EXPECT_EQ (e.roundRobinMode, r.mode) << what << " row " << i;
        EXPECT_EQ (e.roundRobinPosition, r.position) << what << " row " << i;
    }
}
} // namespace

TEST (GroupListEntries, RowsOfGroupsAndTheirCopies)
{
    struct Case
    {
        const char* what;
        std::vector<InstrumentStructure::GroupEntry> groups;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        { "copies sorted by their smallest region",
          { group ("A", 3, { 0 }, {}),
            group ("B", 7, {}, { makeCopy ("B1", 1, 0, { 5 }), makeCopy ("B2", 1, 0, { 2 }) }) },
          { { "A", 3, -1, 0, false, 0, 0 },
            { "B", 7, -1, 0, false, 0, 0 },
            { "B2", 0, 1, 1, true, 1, 1 },
            { "B1", 0, 1, 1, true, 1, 2 } } },
        { "a family group that is one copy gives one row",
          { group ("Snare", 4, {}, { makeCopy ("S", 2, 3, { 1 }) }, "fam") },
          { { "Snare", 4, -1, 0, false, 2, 3 } } },
        { "the same group outside a family lists its copy",
          { group ("Snare", 4, {}, { makeCopy ("S", 2, 3, { 1 }) }) },
          { { "Snare", 4, -1, 0, false, 0, 0 }, { "S", 0, 0, 1, true, 2, 3 } } },
        { "a first copy stands for the own regions",
          { group ("G", 1, { 0, 1 }, { makeCopy ("", 1, 0, { 4 }) }) },
          { { "G", 1, -1, 0, false, 0, 0 }, { "G", 0, 0, 1, true, 1, 2 } } },
        { "own regions get a row of their own",
          { group ("G", 1, { 0 }, { makeCopy ("R", 2, 0, { 4 }) }) },
          { { "G", 1, -1, 0, false, 0, 0 }, { "G", 0, 0, 1, true, 1, 1 }, { "R", 0, 0, 1, true, 2, 3 } } },
        { "copies without regions sort last in stable order",
          { group ("G", 2, {}, { makeCopy ("E1", 1, 0, {}), makeCopy ("X", 1, 0, { 9 }), makeCopy ("E2", 1, 0, {}) }) },
          { { "G", 2, -1, 0, false, 0, 0 },
            { "X", 0, 0, 1, true, 1, 1 },
            { "E1", 0, 0, 1, true, 1, 2 },
            { "E2", 0, 0, 1, true, 1, 3 } } },
    };
    for (const auto& c : cases)
    {
        InstrumentStructure s;
        s.groups = c.groups;
        expectRows (buildGroupEntries (s), c.rows, c.what);
    }
}
