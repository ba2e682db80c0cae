#include "UI/MainView/CopyListRoundRobin.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using Lane = InstrumentStructure::RoundRobinCopy;

namespace
{
std::vector<Lane> lanes (int n)
{
    std::vector<Lane> result ((size_t)n);
    for (int i = 0; i < n; ++i)
        result[(size_t)i].regions = { 10 + i };
    return result;
}
} // namespace

TEST (CopyListRoundRobin, LanesTakeTheirPositionsAndRandomSlices)
{
    struct Case
    {
        const char* what;
        std::vector<int> own;
        int laneCount, mode;
        bool changed;
        std::vector<double> highs; // empty: sequential, slices untouched
        std::vector<int> ownAfter;
    };
    const Case cases[] = {
        { "three random lanes", {}, 3, 2, true, { 1.0 / 3, 2.0 / 3, 1.0 }, {} },
        { "own regions become the first random lane", { 1, 2 }, 2, 2, true, { 1.0 / 3, 2.0 / 3, 1.0 }, {} },
        { "sequential keeps the own regions", { 1 }, 2, 1, true, {}, { 1 } },
        { "one lane is no family", {}, 1, 1, false, {}, {} },
        { "own regions alone stay", { 1 }, 0, 2, false, {}, { 1 } },
        { "off is not set here", {}, 3, 0, false, {}, {} },
    };
    for (const auto& c : cases)
    {
        auto own = c.own;
        auto list = lanes (c.laneCount);
        EXPECT_EQ (setCopyListRoundRobinMode (own, list, c.mode, "Kick"), c.changed) << c.what;
        EXPECT_EQ (own, c.ownAfter) << c.what;
        if (!c.changed)
            continue;
        const auto n = (int)list.size();
        for (int i = 0; i < n; ++i)
        {
            const auto& lane = list[(size_t)i];
            EXPECT_EQ (lane.mode, c.mode) << c.what << " " << i;
            EXPECT_EQ (lane.position, i + 1) << c.what << " " << i;
            EXPECT_EQ (lane.count, n) << c.what << " " << i;
            if (!c.highs.empty())
            {
                ASSERT_EQ ((int)c.highs.size(), n) << c.what;
                EXPECT_DOUBLE_EQ (lane.lorand, (double)i / n) << c.what << " " << i;
                EXPECT_DOUBLE_EQ (lane.hirand, c.highs[(size_t)i]) << c.what << " " << i;
            }
        }
        if (!c.own.empty() && c.mode == 2)
        {
            EXPECT_EQ (list.front().name, "RR1");
            EXPECT_EQ (list.front().label, "Kick");
            EXPECT_EQ (list.front().regions, c.own);
        }
    }

    // The last slice ends at exactly 1 however the division rounds, and a second run changes nothing.
    auto own = std::vector<int>{};
    auto seven = lanes (7);
    ASSERT_TRUE (setCopyListRoundRobinMode (own, seven, 2, {}));
    EXPECT_EQ (seven.back().hirand, 1.0);
    EXPECT_FALSE (setCopyListRoundRobinMode (own, seven, 2, {}));
}
