#include "Model/RoundRobinFamilies.h"

#include <gtest/gtest.h>

using namespace orvella;
using Copy = InstrumentStructure::RoundRobinCopy;

namespace
{
/** Tone structure of plain groups 1..n, group k holding region k - 1. */
InstrumentStructure plainGroups (int n)
{
    InstrumentStructure s;
    for (int k = 1; k <= n; ++k)
    {
        InstrumentStructure::GroupEntry e;
        e.name = e.label = "G" + juce::String (k);
        e.groupId = k;
        e.regions = { k - 1 };
        s.groups.push_back (e);

        RegionEditState row;
        row.regionIndex = k - 1;
        s.regions.push_back (row);
    }
    return s;
}

std::vector<int> positions (const InstrumentStructure& s)
{
    std::vector<int> result;
    for (const auto& g : s.groups)
        result.push_back (g.roundRobinCopies.empty() ? 0 : g.roundRobinCopies.front().position);
    return result;
}
} // namespace

TEST (RoundRobinFamilies, ThreeRandomGroupsSliceTheRange)
{
    auto s = plainGroups (3);
    ASSERT_TRUE (setRoundRobinMode (s, { 1, 2, 3 }, 2));

    const auto family = s.groups[0].familyName;
    EXPECT_EQ (family.length(), 32);
    EXPECT_TRUE (family.containsOnly ("0123456789abcdef"));

    for (int k = 0; k < 3; ++k)
    {
        const auto& g = s.groups[(size_t)k];
        EXPECT_EQ (g.familyName, family);
        EXPECT_TRUE (g.regions.empty());
        ASSERT_EQ (g.roundRobinCopies.size(), 1u);
        const auto& c = g.roundRobinCopies[0];
        EXPECT_EQ (c.name, "RR" + juce::String (k + 1));
        EXPECT_EQ (c.mode, 2);
        EXPECT_EQ (c.count, 3);
        EXPECT_DOUBLE_EQ (c.lorand, k / 3.0);
        EXPECT_DOUBLE_EQ (c.hirand, (k + 1) / 3.0);
        EXPECT_EQ (c.groupNumber, k + 1);
        EXPECT_EQ (c.label, g.label);
        EXPECT_EQ (s.regions[(size_t)k].roundRobinPosition, k + 1);
    }
}

TEST (RoundRobinFamilies, RefusalsLeaveTheStructureUntouched)
{
    auto s = plainGroups (2);
    EXPECT_FALSE (setRoundRobinMode (s, { 1 }, 1));    // nothing to pair with
    EXPECT_FALSE (setRoundRobinMode (s, { 1, 2 }, 0)); // mode off
    EXPECT_FALSE (clearRoundRobin (s, { 1, 2 }));      // no family

    auto drums = plainGroups (2);
    drums.kind = InstrumentPlaybackMode::Drums;
    EXPECT_FALSE (setRoundRobinMode (drums, { 1, 2 }, 1));

    auto twoCopies = plainGroups (2);
    twoCopies.groups[0].roundRobinCopies = { Copy{}, Copy{} };
    twoCopies.groups[0].roundRobinCopies[0].regions = { 0 };
    twoCopies.groups[0].roundRobinCopies[1].regions = { 0 };
    const auto before = twoCopies.groups[1].regions;
    EXPECT_FALSE (setRoundRobinMode (twoCopies, { 1, 2 }, 1));
    EXPECT_EQ (twoCopies.groups[1].regions, before);
    EXPECT_TRUE (twoCopies.groups[1].roundRobinCopies.empty());

    EXPECT_FALSE (setRegionFamilyPosition (s, 0, 2));
}

TEST (RoundRobinFamilies, ExistingFamiliesGrowMergeAndDissolve)
{
    auto s = plainGroups (4);
    ASSERT_TRUE (setRoundRobinMode (s, { 1, 2 }, 1));
    ASSERT_TRUE (setRegionFamilyPosition (s, 0, 2)); // G1 now plays second
    EXPECT_EQ (positions (s), std::vector<int> ({ 2, 1, 0, 0 }));

    // One member selected with another mode: the family turns random in its current order.
    const auto family = s.groups[0].familyName;
    ASSERT_TRUE (setRoundRobinMode (s, { 1 }, 2));
    EXPECT_EQ (s.groups[0].familyName, family);
    EXPECT_EQ (positions (s), std::vector<int> ({ 2, 1, 0, 0 }));
    EXPECT_EQ (s.groups[1].roundRobinCopies[0].mode, 2);

    // A plain group joins: everyone renumbered in entry order.
    ASSERT_TRUE (setRoundRobinMode (s, { 1, 3 }, 2));
    EXPECT_EQ (positions (s), std::vector<int> ({ 1, 2, 3, 0 }));
    EXPECT_EQ (s.groups[2].familyName, family);

    // Two families merge under a new name.
    auto t = plainGroups (4);
    ASSERT_TRUE (setRoundRobinMode (t, { 1, 2 }, 1));
    ASSERT_TRUE (setRoundRobinMode (t, { 3, 4 }, 1));
    const auto first = t.groups[0].familyName;
    ASSERT_TRUE (setRoundRobinMode (t, { 1, 3 }, 1));
    EXPECT_NE (t.groups[0].familyName, first);
    EXPECT_EQ (t.groups[3].familyName, t.groups[0].familyName);
    EXPECT_EQ (positions (t), std::vector<int> ({ 1, 2, 3, 4 }));

    // Clearing one selected member dissolves the whole family.
    ASSERT_TRUE (clearRoundRobin (t, { 2 }));
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE (t.groups[(size_t)k].familyName.isEmpty());
        EXPECT_TRUE (t.groups[(size_t)k].roundRobinCopies.empty());
        EXPECT_EQ (t.groups[(size_t)k].regions, std::vector<int> ({ k }));
        EXPECT_EQ (t.regions[(size_t)k].roundRobinPosition, 0);
    }
}

TEST (RoundRobinFamilies, RegionFamilyPositionSwapsMembers)
{
    const std::tuple<int, std::vector<int>> cases[] = {
        { 3, { 2, 1 } }, // beyond the count: last place
        { 0, { 1, 2 } }, // below 1: first place
        { 2, { 2, 1 } },
    };

    for (const auto& [target, expected] : cases)
    {
        auto s = plainGroups (2);
        ASSERT_TRUE (setRoundRobinMode (s, { 1, 2 }, 1));
        ASSERT_TRUE (setRegionFamilyPosition (s, 0, target));
        EXPECT_EQ (positions (s), expected) << target;
        EXPECT_EQ (s.regions[0].roundRobinPosition, expected[0]) << target;
        EXPECT_EQ (s.groups[0].roundRobinCopies[0].name, "RR" + juce::String (expected[0])) << target;
    }
}

TEST (RoundRobinFamilies, NormaliseDropsUnfinishedMembersAndRenumbers)
{
    auto s = plainGroups (3);
    for (int k = 0; k < 3; ++k)
    {
        auto& g = s.groups[(size_t)k];
        Copy c;
        c.mode = 2;
        c.lorand = 0.9 - 0.3 * k;
        c.regions = std::move (g.regions);
        g.regions.clear();
        g.roundRobinCopies = { c };
        g.familyName = "fam";
    }
    s.groups[1].regions = { 7 }; // own regions beside its copy: not a finished member

    normaliseRoundRobinFamilies (s);
    EXPECT_TRUE (s.groups[1].familyName.isEmpty());
    EXPECT_EQ (positions (s), std::vector<int> ({ 2, 0, 1 })); // sorted by lorand
    EXPECT_EQ (s.groups[1].roundRobinCopies[0].position, 0);
    EXPECT_DOUBLE_EQ (s.groups[2].roundRobinCopies[0].hirand, 0.5);
    EXPECT_EQ (s.groups[2].roundRobinCopies[0].count, 2);
}
