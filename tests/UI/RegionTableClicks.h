#pragma once

// Points on the region table's cells, found as a user finds them: by row and column where they are drawn.

#include "UI/SoundEditors/RegionEditTable.h"
#include "UI/SoundEditors/RegionTableRules.h"

namespace orvella::uitest
{
/** The middle of a row's cell in the table's coordinates (the origin when the column is not shown). */
inline juce::Point<float> regionCell (const ui::RegionEditTable& table, int row, ui::RegionEditColumn column)
{
    const auto g = table.getGeometry();
    const auto widths = ui::regionColumnWidths (g.contentWidth);
    int x = g.margin;
    for (size_t i = 0; i < widths.size(); ++i)
    {
        if (ui::regionTableColumns()[i] == column)
            return { (float)(x + widths[i] / 2),
                     (float)(g.margin + g.headerHeight + g.rowHeight * row + g.rowHeight / 2 - table.getScrollOffset()) };
        x += widths[i];
    }
    return {};
}
} // namespace orvella::uitest
