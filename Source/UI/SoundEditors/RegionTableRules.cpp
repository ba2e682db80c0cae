#include "UI/SoundEditors/RegionTableRules.h"

#include "Model/MidiNoteName.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvella::ui
{
namespace
{
struct ColumnInfo
{
    RegionEditColumn column;
    const char* title;
    float weight;
};

constexpr ColumnInfo columnInfos[regionTableColumnCount] = {
    { RegionEditColumn::Name, "Region name", 1.48f },       { RegionEditColumn::CenterKey, "Center Key", 0.90f },
    { RegionEditColumn::LoKey, "Low Key", 0.74f },          { RegionEditColumn::HiKey, "High Key", 0.74f },
    { RegionEditColumn::LoVel, "Low Vel", 0.68f },          { RegionEditColumn::HiVel, "High Vel", 0.74f },
    { RegionEditColumn::Volume, "Volume Trim", 0.76f },     { RegionEditColumn::Pan, "Pan Trim", 0.72f },
    { RegionEditColumn::Tune, "Tune Trim", 0.82f },         { RegionEditColumn::Offset, "Offset", 0.78f },
    { RegionEditColumn::RoundRobin, "Round Robin", 0.82f }, { RegionEditColumn::Path, "Path", 1.48f },
};

const ColumnInfo* findInfo (RegionEditColumn column)
{
    for (const auto& info : columnInfos)
        if (info.column == column)
            return &info;
    return nullptr;
}

template <typename T> int threeWay (T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

const std::array<RegionEditColumn, regionTableColumnCount>& regionTableColumns()
{
    static const auto columns = []
    {
        std::array<RegionEditColumn, regionTableColumnCount> c{};
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = columnInfos[i].column;
        return c;
    }();
    return columns;
}

juce::String regionColumnTitle (RegionEditColumn column)
{
    const auto* info = findInfo (column);
    return info != nullptr ? juce::String (info->title) : juce::String();
}

float regionColumnWeight (RegionEditColumn column)
{
    const auto* info = findInfo (column);
    return info != nullptr ? info->weight : 0.0f;
}

bool isEditableRegionColumn (RegionEditColumn column)
{
    return findInfo (column) != nullptr && column != RegionEditColumn::Name && column != RegionEditColumn::Path;
}

juce::String regionCellText (const RegionEditState& row, RegionEditColumn column)
{
    switch (column)
    {
        case RegionEditColumn::Name:
            return row.name;
        case RegionEditColumn::CenterKey:
            return midiNoteName (row.centerKey);
        case RegionEditColumn::LoKey:
            return midiNoteName (row.keyLow);
        case RegionEditColumn::HiKey:
            return midiNoteName (row.keyHigh);
        case RegionEditColumn::LoVel:
            return juce::String (row.velocityLow);
        case RegionEditColumn::HiVel:
            return juce::String (row.velocityHigh);
        case RegionEditColumn::Volume:
            return juce::String (row.volume, 1) + "dB";
        case RegionEditColumn::Pan:
        {
            const double magnitude = std::abs (row.pan);
            if (!(magnitude >= 0.5))
                return "C";
            return juce::String (roundHalfAwayFromZero (magnitude)) + (row.pan < 0.0 ? "L" : "R");
        }
        case RegionEditColumn::Tune:
            return juce::String (row.tune, 1) + "c";
        case RegionEditColumn::Offset:
            return row.offset > 0 ? juce::String (row.offset) : juce::String ("-");
        case RegionEditColumn::RoundRobin:
            return juce::String (std::max (1, row.roundRobinPosition));
        case RegionEditColumn::Path:
            return row.sampleMissing ? juce::String ("Missing...") : row.samplePath;
        case RegionEditColumn::None:
            break;
    }
    return {};
}

int compareRegionRows (const RegionEditState& a, const RegionEditState& b, RegionEditColumn column)
{
    int result = 0;
    switch (column)
    {
        case RegionEditColumn::CenterKey:
            result = threeWay (a.centerKey, b.centerKey);
            break;
        case RegionEditColumn::LoKey:
            result = threeWay (a.keyLow, b.keyLow);
            break;
        case RegionEditColumn::HiKey:
            result = threeWay (a.keyHigh, b.keyHigh);
            break;
        case RegionEditColumn::LoVel:
            result = threeWay (a.velocityLow, b.velocityLow);
            break;
        case RegionEditColumn::HiVel:
            result = threeWay (a.velocityHigh, b.velocityHigh);
            break;
        case RegionEditColumn::Offset:
            result = threeWay (a.offset, b.offset);
            break;
        case RegionEditColumn::Volume:
            result = threeWay (a.volume, b.volume);
            break;
        case RegionEditColumn::Pan:
            result = threeWay (a.pan, b.pan);
            break;
        case RegionEditColumn::Tune:
            result = threeWay (a.tune, b.tune);
            break;
        case RegionEditColumn::RoundRobin:
            result = threeWay (std::max (1, a.roundRobinPosition), std::max (1, b.roundRobinPosition));
            break;
        case RegionEditColumn::Name:
            result = a.name.compareIgnoreCase (b.name);
            break;
        case RegionEditColumn::Path:
            result = a.samplePath.compareIgnoreCase (b.samplePath);
            break;
        case RegionEditColumn::None:
            break;
    }
    return result != 0 ? result : threeWay (a.regionIndex, b.regionIndex);
}

void sortRegionRows (std::vector<RegionEditState>& rows, RegionEditColumn column, bool ascending)
{
    if (column == RegionEditColumn::None)
        return;
    std::stable_sort (rows.begin(), rows.end(),
                      [column, ascending] (const auto& a, const auto& b)
                      {
                          const int c = compareRegionRows (a, b, column);
                          return ascending ? c < 0 : c > 0;
                      });
}

RegionEditState applyRegionDragDelta (const RegionEditState& start, RegionEditColumn column, int delta)
{
    auto row = start;
    const int step = delta / 6;
    const auto above = [] (int value, int low, int high) { return value < low ? low : std::min (value, high); };
    switch (column)
    {
        case RegionEditColumn::CenterKey:
            row.centerKey = std::clamp (start.centerKey + step, 0, 127);
            break;
        case RegionEditColumn::LoKey:
            row.keyLow = above (start.keyLow + step, 0, start.keyHigh);
            break;
        case RegionEditColumn::HiKey:
            row.keyHigh = above (start.keyHigh + step, start.keyLow, 127);
            break;
        case RegionEditColumn::LoVel:
            row.velocityLow = above (start.velocityLow + step, 1, start.velocityHigh);
            break;
        case RegionEditColumn::HiVel:
            row.velocityHigh = above (start.velocityHigh + step, start.velocityLow, 127);
            break;
        case RegionEditColumn::Volume:
            row.volume = std::clamp (start.volume + delta * 0.025, -96.0, 24.0);
            break;
        case RegionEditColumn::Pan:
            row.pan = std::clamp (start.pan + delta * 0.25, -100.0, 100.0);
            break;
        case RegionEditColumn::Tune:
            row.tune = std::clamp (start.tune + delta * 0.25, -1200.0, 1200.0);
            break;
        case RegionEditColumn::Offset:
        {
            const auto moved = static_cast<long long> (start.offset) + 100LL * step;
            row.offset = static_cast<int> (std::clamp (moved, 0LL, 2000000000LL));
            break;
        }
        case RegionEditColumn::RoundRobin:
            row.roundRobinPosition = std::clamp (std::max (1, start.roundRobinPosition) + step, 1, 128);
            break;
        case RegionEditColumn::Name:
        case RegionEditColumn::Path:
        case RegionEditColumn::None:
            break;
    }
    return row;
}

RegionEditState resetRegionColumn (const RegionEditState& source, RegionEditColumn column)
{
    auto row = source;
    switch (column)
    {
        case RegionEditColumn::CenterKey:
            row.centerKey = 0;
            break;
        case RegionEditColumn::LoKey:
            row.keyLow = 0;
            break;
        case RegionEditColumn::HiKey:
            row.keyHigh = row.keyLow;
            break;
        case RegionEditColumn::LoVel:
            row.velocityLow = 1;
            break;
        case RegionEditColumn::HiVel:
            row.velocityHigh = row.velocityLow;
            break;
        case RegionEditColumn::Volume:
            row.volume = 0.0;
            break;
        case RegionEditColumn::Pan:
            row.pan = 0.0;
            break;
        case RegionEditColumn::Tune:
            row.tune = 0.0;
            break;
        case RegionEditColumn::Offset:
            row.offset = 0;
            break;
        case RegionEditColumn::RoundRobin:
            row.roundRobinPosition = 1;
            break;
        case RegionEditColumn::Name:
        case RegionEditColumn::Path:
        case RegionEditColumn::None:
            break;
    }
    return row;
}

RegionTableGeometry RegionTableGeometry::compute (int width, int height, size_t rowCount, float scale)
{
    const auto round = [scale] (float v) { return roundHalfAwayFromZero (v * scale); };
    RegionTableGeometry g;
    g.margin = round (10.0f);
    g.headerHeight = round (30.0f);
    g.rowHeight = round (26.0f);
    g.textInset = round (5.0f);
    g.sortRoom = round (22.0f);
    g.barWidth = std::max (1, round (8.0f));
    g.gutter = std::max (1, round (10.0f));
    g.innerWidth = std::max (0, width - 2 * g.margin);
    g.innerHeight = std::max (0, height - 2 * g.margin);
    g.visibleRowsHeight = std::max (0, g.innerHeight - g.headerHeight);
    const long long total = static_cast<long long> (g.rowHeight) * static_cast<long long> (rowCount);
    g.maxScroll = static_cast<int> (std::clamp (total - g.visibleRowsHeight, 0LL, (long long)INT_MAX));
    g.contentWidth = g.maxScroll > 0 ? g.innerWidth - std::min (g.innerWidth, g.gutter) : g.innerWidth;
    return g;
}

std::array<int, regionTableColumnCount> regionColumnWidths (int contentWidth)
{
    float sum = 0.0f;
    for (const auto& info : columnInfos)
        sum += info.weight;

    std::array<int, regionTableColumnCount> widths{};
    int used = 0;
    for (size_t i = 0; i + 1 < widths.size(); ++i)
    {
        widths[i] = std::max (40, (int)std::floor ((float)contentWidth * columnInfos[i].weight / sum));
        used += widths[i];
    }
    widths.back() = std::max (46, contentWidth - used);
    return widths;
}
} // namespace orvella::ui
