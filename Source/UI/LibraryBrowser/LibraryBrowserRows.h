#pragma once

#include "Library/LibraryScan.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace orvella::ui
{
using LibraryRow = library_scan::LibraryRow;

/** The browser table's columns. */
enum class LibraryColumnId : int
{
    none = 0,
    index = 1,
    programChange = 2,
    category = 3,
    patchName = 4,
    type = 5,
    path = 6,
    size = 7,
    regions = 8,
    samples = 9
};

/** What the table knows of a column: its title, its share of the width, its text and its order. */
struct LibraryColumnDescriptor
{
    LibraryColumnId id;
    const char* title;
    double widthWeight; // 0 for a column that is never shown
    bool emphasised;    // bold and brighter, the column people read by
    juce::String (*cellText) (const LibraryRow&);
    int (*compare) (const LibraryRow&, const LibraryRow&); // negative, zero or positive
};

/** Null for no column. */
const LibraryColumnDescriptor* findColumn (LibraryColumnId column);

/** Any number outside 1..9 is no column. */
LibraryColumnId toColumnId (int id);

/** The header's columns in display order (Regions is never shown). */
const std::array<LibraryColumnId, 8>& getDisplayedColumns();

juce::String getColumnTitle (LibraryColumnId column);
juce::String getCellText (const LibraryRow& row, LibraryColumnId column);

/** Stable in both directions: equal rows keep their order. An unknown column leaves the order. */
void sortRows (std::vector<LibraryRow>& rows, LibraryColumnId column, bool ascending);

/** The sort state a header click leaves: the same column flips, another sorts ascending. */
struct LibrarySortState
{
    LibraryColumnId column = LibraryColumnId::index;
    bool ascending = true;

    /** False for a click that names no column. */
    bool click (int columnId);
};

/** The category and search filters. */
struct LibraryRowFilter
{
    juce::String category; // empty: every category
    bool uncategorisedOnly = false;
    juce::String searchText; // trimmed; matched in name or category, ignoring case

    bool accepts (const LibraryRow& row) const;
    bool isActive() const { return searchText.isNotEmpty() || category.isNotEmpty(); }
};

/** The rows that pass, in their order, then sorted. */
std::vector<LibraryRow> filterAndSortRows (const std::vector<LibraryRow>& rows, const LibraryRowFilter& filter,
                                           const LibrarySortState& sort);

/** Categories the rows use: the settings' order first, then the others in row order; one spelling
    (the first found) per name ignoring case. */
juce::StringArray collectCategoryNames (const std::vector<LibraryRow>& rows,
                                        const library_settings::LibrarySettings& settings);

/** The text an empty table shows; empty while a scan runs without rows (the progress bar shows). */
juce::String getEmptyTableText (bool scanning, const juce::String& errorText, bool libraryPathUsable,
                                const LibraryRowFilter& filter);

/** Column widths for the header width, in display order. */
std::array<int, 8> computeColumnWidths (int width);
} // namespace orvella::ui
