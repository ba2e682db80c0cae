#include "UI/SoundEditors/RegionTableRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace orvella;
using namespace orvella::ui;
using C = RegionEditColumn;

namespace
{
RegionEditState makeRow (int id)
{
    RegionEditState row;
    row.regionIndex = id;
    return row;
}

std::vector<int> ids (const std::vector<RegionEditState>& rows)
{
    std::vector<int> out;
    for (const auto& r : rows)
        out.push_back (r.regionIndex);
    return out;
}
} // namespace

TEST (RegionTableRules, CellTexts)
{
    struct Case
    {
        C column;
        std::function<void (RegionEditState&)> set;
        const char* text;
    };
    const std::vector<Case> cases = {
        { C::Name, [] (auto& r) { r.name = "Piano A"; }, "Piano A" },
        { C::CenterKey, [] (auto& r) { r.centerKey = 60; }, "C4" },
        { C::LoKey, [] (auto& r) { r.keyLow = 61; }, "C#4" },
        { C::HiKey, [] (auto& r) { r.keyHigh = 127; }, "G9" },
        { C::LoVel, [] (auto& r) { r.velocityLow = 1; }, "1" },
        { C::HiVel, [] (auto& r) { r.velocityHigh = 100; }, "100" },
        { C::Volume, [] (auto& r) { r.volume = -3.5; }, "-3.5dB" },
        { C::Volume, [] (auto& r) { r.volume = 0.0; }, "0.0dB" },
        { C::Pan, [] (auto& r) { r.pan = -0.4; }, "C" },
        { C::Pan, [] (auto& r) { r.pan = -0.6; }, "1L" },
        { C::Pan, [] (auto& r) { r.pan = -25.0; }, "25L" },
        { C::Pan, [] (auto& r) { r.pan = 100.0; }, "100R" },
        { C::Pan, [] (auto& r) { r.pan = 2.5; }, "3R" },
        { C::Tune, [] (auto& r) { r.tune = 12.0; }, "12.0c" },
        { C::Offset, [] (auto& r) { r.offset = 0; }, "-" },
        { C::Offset, [] (auto& r) { r.offset = 4410; }, "4410" },
        { C::RoundRobin, [] (auto& r) { r.roundRobinPosition = 0; }, "1" },
        { C::RoundRobin, [] (auto& r) { r.roundRobinPosition = 3; }, "3" },
        { C::Path, [] (auto& r) { r.samplePath = "a/b.wav"; }, "a/b.wav" },
        { C::Path,
          [] (auto& r)
          {
              r.samplePath = "a/b.wav";
              r.sampleMissing = true;
          },
          "Missing..." },
        { C::None, [] (auto&) {}, "" },
    };
    for (const auto& c : cases)
    {
        auto row = makeRow (0);
        c.set (row);
        EXPECT_EQ (regionCellText (row, c.column), juce::String (c.text)) << regionColumnTitle (c.column);
    }
}

TEST (RegionTableRules, ColumnsTitlesAndEditability)
{
    const auto& columns = regionTableColumns();
    ASSERT_EQ (columns.size(), 12u);
    EXPECT_EQ (columns.front(), C::Name);
    EXPECT_EQ (columns[1], C::CenterKey);
    EXPECT_EQ (columns.back(), C::Path);
    EXPECT_EQ (regionColumnTitle (C::RoundRobin), "Round Robin");
    EXPECT_EQ (static_cast<int> (C::Path), 14);
    for (auto c : columns)
        EXPECT_EQ (isEditableRegionColumn (c), c != C::Name && c != C::Path) << regionColumnTitle (c);
    EXPECT_FALSE (isEditableRegionColumn (C::None));
}

TEST (RegionTableRules, ColumnWidthsHonourMinimums)
{
    const auto wide = regionColumnWidths (980);
    EXPECT_EQ (wide[0], 136);
    EXPECT_EQ (wide[1], 82);
    int sum = 0;
    for (int w : wide)
        sum += w;
    EXPECT_EQ (sum, 980) << "the path column takes the rest";

    const auto narrow = regionColumnWidths (300);
    for (size_t i = 0; i + 1 < narrow.size(); ++i)
        EXPECT_GE (narrow[i], 40);
    EXPECT_GE (narrow.back(), 46);
}

TEST (RegionTableRules, StableSortWithReversedTieBreakWhenDescending)
{
    std::vector<RegionEditState> rows;
    const int highKeys[] = { 48, 60, 48, 36 };
    for (int i = 0; i < 4; ++i)
    {
        auto r = makeRow (10 + i);
        r.keyHigh = highKeys[i];
        rows.push_back (r);
    }
    auto up = rows;
    sortRegionRows (up, C::HiKey, true);
    EXPECT_EQ (ids (up), (std::vector<int>{ 13, 10, 12, 11 }));
    auto down = rows;
    sortRegionRows (down, C::HiKey, false);
    EXPECT_EQ (ids (down), (std::vector<int>{ 11, 12, 10, 13 })) << "equal keys: larger id first";

    auto unsorted = rows;
    sortRegionRows (unsorted, C::None, true);
    EXPECT_EQ (ids (unsorted), ids (rows));
}

TEST (RegionTableRules, SortKeys)
{
    // Round robin 0 reads as 1, so it ties with 1 and falls back to the id.
    auto a = makeRow (5), b = makeRow (2);
    a.roundRobinPosition = 0;
    b.roundRobinPosition = 1;
    EXPECT_GT (compareRegionRows (a, b, C::RoundRobin), 0);

    a.name = "alpha";
    b.name = "Beta";
    EXPECT_LT (compareRegionRows (a, b, C::Name), 0) << "names compare ignoring case";

    a.samplePath = "z.wav";
    a.sampleMissing = true;
    b.samplePath = "m.wav";
    EXPECT_GT (compareRegionRows (a, b, C::Path), 0) << "a missing sample still sorts by its path";

    a.pan = -0.2;
    b.pan = -0.1;
    EXPECT_LT (compareRegionRows (a, b, C::Pan), 0) << "trims compare as doubles";
}

TEST (RegionTableRules, DragDeltas)
{
    auto start = makeRow (0);
    start.keyLow = 36;
    start.keyHigh = 48;
    start.velocityLow = 20;
    start.velocityHigh = 100;
    start.volume = -3.0;
    start.roundRobinPosition = 0;
    start.offset = 50;

    struct Case
    {
        C column;
        int delta;
        std::function<double (const RegionEditState&)> get;
        double expected;
    };
    const std::vector<Case> cases = {
        { C::HiVel, 35, [] (auto& r) { return r.velocityHigh; }, 105 },
        { C::HiVel, 5, [] (auto& r) { return r.velocityHigh; }, 100 },
        { C::HiVel, -35, [] (auto& r) { return r.velocityHigh; }, 95 },
        { C::HiVel, -6000, [] (auto& r) { return r.velocityHigh; }, 20 },
        { C::LoVel, -6000, [] (auto& r) { return r.velocityLow; }, 1 },
        { C::LoVel, 6000, [] (auto& r) { return r.velocityLow; }, 100 },
        { C::Volume, -40, [] (auto& r) { return r.volume; }, -4.0 },
        { C::Volume, 6000, [] (auto& r) { return r.volume; }, 24.0 },
        { C::LoKey, 600, [] (auto& r) { return r.keyLow; }, 48 },
        { C::LoKey, -600, [] (auto& r) { return r.keyLow; }, 0 },
        { C::HiKey, -600, [] (auto& r) { return r.keyHigh; }, 36 },
        { C::HiKey, 6000, [] (auto& r) { return r.keyHigh; }, 127 },
        { C::CenterKey, -6000, [] (auto& r) { return r.centerKey; }, 0 },
        { C::Pan, 4, [] (auto& r) { return r.pan; }, 1.0 },
        { C::Tune, -10000, [] (auto& r) { return r.tune; }, -1200.0 },
        { C::Offset, 12, [] (auto& r) { return r.offset; }, 250 },
        { C::Offset, -12, [] (auto& r) { return r.offset; }, 0 },
        { C::RoundRobin, 6, [] (auto& r) { return r.roundRobinPosition; }, 2 },
        { C::RoundRobin, 6000, [] (auto& r) { return r.roundRobinPosition; }, 128 },
    };
    for (const auto& c : cases)
    {
        const auto moved = applyRegionDragDelta (start, c.column, c.delta);
        EXPECT_DOUBLE_EQ (c.get (moved), c.expected) << regionColumnTitle (c.column) << " by " << c.delta;
        EXPECT_EQ (applyRegionDragDelta (start, C::Name, c.delta).keyHigh, start.keyHigh);
    }
    EXPECT_EQ (applyRegionDragDelta (start, C::Offset, INT_MAX).offset, 2000000000) << "no overflow";
}

TEST (RegionTableRules, DoubleClickResets)
{
    auto row = makeRow (0);
    row.centerKey = 64;
    row.keyLow = 36;
    row.keyHigh = 48;
    row.velocityLow = 30;
    row.velocityHigh = 90;
    row.volume = -6;
    row.pan = 20;
    row.tune = 5;
    row.offset = 100;
    row.roundRobinPosition = 4;
    struct Case
    {
        C column;
        std::function<double (const RegionEditState&)> get;
        double expected;
    };
    const std::vector<Case> cases = {
        { C::CenterKey, [] (auto& r) { return r.centerKey; }, 0 },
        { C::LoKey, [] (auto& r) { return r.keyLow; }, 0 },
        { C::HiKey, [] (auto& r) { return r.keyHigh; }, 36 },
        { C::LoVel, [] (auto& r) { return r.velocityLow; }, 1 },
        { C::HiVel, [] (auto& r) { return r.velocityHigh; }, 30 },
        { C::Volume, [] (auto& r) { return r.volume; }, 0 },
        { C::Pan, [] (auto& r) { return r.pan; }, 0 },
        { C::Tune, [] (auto& r) { return r.tune; }, 0 },
        { C::Offset, [] (auto& r) { return r.offset; }, 0 },
        { C::RoundRobin, [] (auto& r) { return r.roundRobinPosition; }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.get (resetRegionColumn (row, c.column)), c.expected) << regionColumnTitle (c.column);
}

TEST (RegionTableRules, GeometryGutterOnlyWhenRowsOverflow)
{
    const auto fits = RegionTableGeometry::compute (500, 200, 3, 1.0f);
    EXPECT_EQ (fits.visibleRowsHeight, 150);
    EXPECT_EQ (fits.maxScroll, 0);
    EXPECT_EQ (fits.contentWidth, 480);
    const auto overflows = RegionTableGeometry::compute (500, 200, 10, 1.0f);
    EXPECT_EQ (overflows.maxScroll, 110);
    EXPECT_EQ (overflows.contentWidth, 470);
    const auto scaled = RegionTableGeometry::compute (500, 200, 0, 1.25f);
    EXPECT_EQ (scaled.margin, 13) << "halves round away from zero";
    EXPECT_EQ (scaled.rowHeight, 33);
}
