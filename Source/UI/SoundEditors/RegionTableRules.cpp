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
template <typename T> int threeWay (T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

/** A key or velocity bound moved by whole steps of six pixels, kept between low and high. */
int steppedWithin (int start, int delta, int low, int high)
{
    const int value = start + delta / 6;
    return value < low ? low : std::min (value, high);
}

juce::String panText (double pan)
{
    const double magnitude = std::abs (pan);
    if (!(magnitude >= 0.5))
        return "C";
    return juce::String (roundHalfAwayFromZero (magnitude)) + (pan < 0.0 ? "L" : "R");
}

int roundRobinOf (const RegionEditState& row)
{
    return std::max (1, row.roundRobinPosition);
}

template <double RegionEditState::*trim> int compareTrim (const RegionEditState& a, const RegionEditState& b)
{
    return threeWay (a.*trim, b.*trim);
}

template <double RegionEditState::*trim> RegionEditState zeroTrim (RegionEditState row)
{
    row.*trim = 0.0;
    return row;
}

using Row = RegionEditState;

constexpr std::array<RegionColumnDescriptor, regionTableColumnCount> descriptors = { {
    { RegionEditColumn::Name, "Region name", 1.48f, [] (const Row& r) { return r.name; },
      [] (const Row& a, const Row& b) { return a.name.compareIgnoreCase (b.name); }, nullptr, nullptr },
    { RegionEditColumn::CenterKey, "Center Key", 0.90f, [] (const Row& r) { return midiNoteName (r.centerKey); },
      [] (const Row& a, const Row& b) { return threeWay (a.centerKey, b.centerKey); },
      [] (Row r, int delta)
      {
          r.centerKey = std::clamp (r.centerKey + delta / 6, 0, 127);
          return r;
      },
      [] (Row r)
      {
          r.centerKey = 0;
          return r;
      } },
    { RegionEditColumn::LoKey, "Low Key", 0.74f, [] (const Row& r) { return midiNoteName (r.keyLow); },
      [] (const Row& a, const Row& b) { return threeWay (a.keyLow, b.keyLow); },
      [] (Row r, int delta)
      {
          r.keyLow = steppedWithin (r.keyLow, delta, 0, r.keyHigh);
          return r;
      },
      [] (Row r)
      {
          r.keyLow = 0;
          return r;
      } },
    { RegionEditColumn::HiKey, "High Key", 0.74f, [] (const Row& r) { return midiNoteName (r.keyHigh); },
      [] (const Row& a, const Row& b) { return threeWay (a.keyHigh, b.keyHigh); },
      [] (Row r, int delta)
      {
          r.keyHigh = steppedWithin (r.keyHigh, delta, r.keyLow, 127);
          return r;
      },
      [] (Row r)
      {
          r.keyHigh = r.keyLow;
          return r;
      } },
    { RegionEditColumn::LoVel, "Low Vel", 0.68f, [] (const Row& r) { return juce::String (r.velocityLow); },
      [] (const Row& a, const Row& b) { return threeWay (a.velocityLow, b.velocityLow); },
      [] (Row r, int delta)
      {
          r.velocityLow = steppedWithin (r.velocityLow, delta, 1, r.velocityHigh);
          return r;
      },
      [] (Row r)
      {
          r.velocityLow = 1;
          return r;
      } },
    { RegionEditColumn::HiVel, "High Vel", 0.74f, [] (const Row& r) { return juce::String (r.velocityHigh); },
      [] (const Row& a, const Row& b) { return threeWay (a.velocityHigh, b.velocityHigh); },
      [] (Row r, int delta)
      {
          r.velocityHigh = steppedWithin (r.velocityHigh, delta, r.velocityLow, 127);
          return r;
      },
      [] (Row r)
      {
          r.velocityHigh = r.velocityLow;
          return r;
      } },
    { RegionEditColumn::Volume, "Volume Trim", 0.76f, [] (const Row& r) { return juce::String (r.volume, 1) + "dB"; },
      compareTrim<&Row::volume>,
      [] (Row r, int delta)
      {
          r.volume = std::clamp (r.volume + delta * 0.025, -96.0, 24.0);
          return r;
      },
      zeroTrim<&Row::volume> },
    { RegionEditColumn::Pan, "Pan Trim", 0.72f, [] (const Row& r) { return panText (r.pan); }, compareTrim<&Row::pan>,
      [] (Row r, int delta)
      {
          r.pan = std::clamp (r.pan + delta * 0.25, -100.0, 100.0);
          return r;
      },
      zeroTrim<&Row::pan> },
    { RegionEditColumn::Tune, "Tune Trim", 0.82f, [] (const Row& r) { return juce::String (r.tune, 1) + "c"; },
      compareTrim<&Row::tune>,
      [] (Row r, int delta)
      {
          r.tune = std::clamp (r.tune + delta * 0.25, -1200.0, 1200.0);
          return r;
      },
      zeroTrim<&Row::tune> },
    { RegionEditColumn::Offset, "Offset", 0.78f,
      [] (const Row& r) { return r.offset > 0 ? juce::String (r.offset) : juce::String ("-"); },
      [] (const Row& a, const Row& b) { return threeWay (a.offset, b.offset); },
      [] (Row r, int delta)
      {
          const auto moved = static_cast<long long> (r.offset) + 100LL * (delta / 6);
          r.offset = static_cast<int> (std::clamp (moved, 0LL, 2000000000LL));
          return r;
      },
      [] (Row r)
      {
          r.offset = 0;
          return r;
      } },
    { RegionEditColumn::RoundRobin, "Round Robin", 0.82f, [] (const Row& r) { return juce::String (roundRobinOf (r)); },
      [] (const Row& a, const Row& b) { return threeWay (roundRobinOf (a), roundRobinOf (b)); },
      [] (Row r, int delta)
      {
          r.roundRobinPosition = std::clamp (roundRobinOf (r) + delta / 6, 1, 128);
          return r;
      },
      [] (Row r)
      {
          r.roundRobinPosition = 1;
          return r;
      } },
    { RegionEditColumn::Path, "Path", 1.48f,
      [] (const Row& r) { return r.sampleMissing ? juce::String ("Missing...") : r.samplePath; },
      [] (const Row& a, const Row& b) { return a.samplePath.compareIgnoreCase (b.samplePath); }, nullptr, nullptr },
} };
} // namespace

const std::array<RegionColumnDescriptor, regionTableColumnCount>& regionColumnDescriptors()
{
    return descriptors;
}

const RegionColumnDescriptor* findRegionColumn (RegionEditColumn column)
{
    for (const auto& descriptor : descriptors)
        if (descriptor.column == column)
            return &descriptor;
    return nullptr;
}

const std::array<RegionEditColumn, regionTableColumnCount>& regionTableColumns()
{
    static const auto columns = []
    {
        std::array<RegionEditColumn, regionTableColumnCount> c{};
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = descriptors[i].column;
        return c;
    }();
    return columns;
}

juce::String regionColumnTitle (RegionEditColumn column)
{
    const auto* descriptor = findRegionColumn (column);
    return descriptor != nullptr ? juce::String (descriptor->title) : juce::String();
}

bool isEditableRegionColumn (RegionEditColumn column)
{
    const auto* descriptor = findRegionColumn (column);
    return descriptor != nullptr && descriptor->drag != nullptr;
}

juce::String regionCellText (const RegionEditState& row, RegionEditColumn column)
{
    const auto* descriptor = findRegionColumn (column);
    return descriptor != nullptr ? descriptor->text (row) : juce::String();
}

int compareRegionRows (const RegionEditState& a, const RegionEditState& b, RegionEditColumn column)
{
    const auto* descriptor = findRegionColumn (column);
    const int result = descriptor != nullptr ? descriptor->compare (a, b) : 0;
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
    const auto* descriptor = findRegionColumn (column);
    return descriptor != nullptr && descriptor->drag != nullptr ? descriptor->drag (start, delta) : start;
}

RegionEditState resetRegionColumn (const RegionEditState& source, RegionEditColumn column)
{
    const auto* descriptor = findRegionColumn (column);
    return descriptor != nullptr && descriptor->reset != nullptr ? descriptor->reset (source) : source;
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
    for (const auto& descriptor : descriptors)
        sum += descriptor.weight;

    std::array<int, regionTableColumnCount> widths{};
    int used = 0;
    for (size_t i = 0; i + 1 < widths.size(); ++i)
    {
        widths[i] = std::max (40, (int)std::floor ((float)contentWidth * descriptors[i].weight / sum));
        used += widths[i];
    }
    widths.back() = std::max (46, contentWidth - used);
    return widths;
}
} // namespace orvella::ui
