#pragma once

#include "Model/RegionEditState.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace orvella::ui
{
/** Column ids of the region table; the values are the stored ids, 11..13 are unused. */
enum class RegionEditColumn
{
    CenterKey = 0,
    Name = 1,
    LoKey = 2,
    HiKey = 3,
    LoVel = 4,
    HiVel = 5,
    Volume = 6,
    Pan = 7,
    Tune = 8,
    Offset = 9,
    RoundRobin = 10,
    Path = 14,
    None = 15
};

inline constexpr int regionTableColumnCount = 12;

/** Everything the table does by column: its title and share of the width, the text of its cells, how two
    rows compare by it, and for an editable column what a vertical drag and a double-click do to a row. */
struct RegionColumnDescriptor
{
    RegionEditColumn column;
    const char* title;
    float weight;
    juce::String (*text) (const RegionEditState&);
    /** Negative, 0 or positive; equal rows are left to the caller. */
    int (*compare) (const RegionEditState&, const RegionEditState&);
    /** The start row moved by a drag of delta pixels (up is positive); null for a column that is not edited. */
    RegionEditState (*drag) (RegionEditState start, int delta);
    RegionEditState (*reset) (RegionEditState);
};

/** The twelve columns from left to right. */
const std::array<RegionColumnDescriptor, regionTableColumnCount>& regionColumnDescriptors();
/** The column's descriptor; null for None. */
const RegionColumnDescriptor* findRegionColumn (RegionEditColumn);
const std::array<RegionEditColumn, regionTableColumnCount>& regionTableColumns();
juce::String regionColumnTitle (RegionEditColumn);
/** Every shown column but the name and the path. */
bool isEditableRegionColumn (RegionEditColumn);

juce::String regionCellText (const RegionEditState&, RegionEditColumn);

/** Negative, 0 or positive by the column's value; equal values by region id. */
int compareRegionRows (const RegionEditState& a, const RegionEditState& b, RegionEditColumn);
/** Stable; descending reverses the whole comparison, the id tie-break included. None keeps the order. */
void sortRegionRows (std::vector<RegionEditState>& rows, RegionEditColumn, bool ascending);

/** The start row with the column moved by a vertical drag of delta pixels (up is positive). */
RegionEditState applyRegionDragDelta (const RegionEditState& start, RegionEditColumn, int delta);
/** The row with the column set to its double-click value. */
RegionEditState resetRegionColumn (const RegionEditState&, RegionEditColumn);

/** Pixel sizes of the table at a scale, and the rectangles derived for a size and a row count. */
struct RegionTableGeometry
{
    int margin = 10, headerHeight = 30, rowHeight = 26, textInset = 5, sortRoom = 22, barWidth = 8, gutter = 10;
    int innerWidth = 0, innerHeight = 0, visibleRowsHeight = 0, maxScroll = 0, contentWidth = 0;

    static RegionTableGeometry compute (int width, int height, size_t rowCount, float scale);
    /** Lowest y (exclusive) rows are drawn and hit at. */
    int rowsBottom() const { return margin + (innerHeight > headerHeight ? innerHeight : headerHeight); }
};

/** Widths of the twelve columns for a content width; narrow tables get minimums and run past it. */
std::array<int, regionTableColumnCount> regionColumnWidths (int contentWidth);
} // namespace orvella::ui
