#include "UI/LibraryBrowser/LibraryBrowserRows.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
LibraryColumnId toColumnId (int id)
{
    return id >= 1 && id <= 9 ? (LibraryColumnId)id : LibraryColumnId::none;
}

const std::array<LibraryColumnId, 8>& getDisplayedColumns()
{
    static const std::array<LibraryColumnId, 8> columns{ LibraryColumnId::index,         LibraryColumnId::patchName,
                                                         LibraryColumnId::type,          LibraryColumnId::category,
                                                         LibraryColumnId::programChange, LibraryColumnId::path,
                                                         LibraryColumnId::size,          LibraryColumnId::samples };
    return columns;
}

juce::String getColumnTitle (LibraryColumnId column)
{
    switch (column)
    {
        case LibraryColumnId::index:
            return "#";
        case LibraryColumnId::programChange:
            return "Program Change";
        case LibraryColumnId::category:
            return "Category";
        case LibraryColumnId::patchName:
            return "Patch Name";
        case LibraryColumnId::type:
            return "Type";
        case LibraryColumnId::path:
            return "Path";
        case LibraryColumnId::size:
            return "Size";
        case LibraryColumnId::regions:
            return "Regions";
        case LibraryColumnId::samples:
            return "Samples";
        case LibraryColumnId::none:
            break;
    }

    return {};
}

juce::String getCellText (const LibraryRow& row, LibraryColumnId column)
{
    switch (column)
    {
        case LibraryColumnId::index:
            return juce::String (row.index);
        case LibraryColumnId::programChange:
            return row.hasProgramChange ? library_settings::formatProgramChangeAddress (row.programChange)
                                        : juce::String();
        case LibraryColumnId::category:
            return row.category;
        case LibraryColumnId::patchName:
            return row.name;
        case LibraryColumnId::type:
            return row.type;
        case LibraryColumnId::path:
            return row.displayPath;
        case LibraryColumnId::size:
            return juce::String (row.sizeMb, 2) + " MB";
        case LibraryColumnId::regions:
            return juce::String (row.regions);
        case LibraryColumnId::samples:
            return juce::String (row.samples);
        case LibraryColumnId::none:
            break;
    }

    return {};
}

namespace
{
// Negative, zero or positive like compareIgnoreCase.
int compareRows (const LibraryRow& a, const LibraryRow& b, LibraryColumnId column)
{
    const auto compareNumbers = [] (auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };

    switch (column)
    {
        case LibraryColumnId::index:
            return compareNumbers (a.index, b.index);
        case LibraryColumnId::programChange:
            if (a.hasProgramChange != b.hasProgramChange)
                return a.hasProgramChange ? -1 : 1;

            if (!a.hasProgramChange)
                return 0;

            if (a.programChange.bankMsb != b.programChange.bankMsb)
                return compareNumbers (a.programChange.bankMsb, b.programChange.bankMsb);

            if (a.programChange.bankLsb != b.programChange.bankLsb)
                return compareNumbers (a.programChange.bankLsb, b.programChange.bankLsb);

            return compareNumbers (a.programChange.program, b.programChange.program);
        case LibraryColumnId::category:
            return a.category.compareIgnoreCase (b.category);
        case LibraryColumnId::patchName:
            return a.name.compareIgnoreCase (b.name);
        case LibraryColumnId::type:
            return a.type.compareIgnoreCase (b.type);
        case LibraryColumnId::path:
            return a.displayPath.compareIgnoreCase (b.displayPath);
        case LibraryColumnId::size:
            return compareNumbers (a.sizeMb, b.sizeMb);
        case LibraryColumnId::regions:
            return compareNumbers (a.regions, b.regions);
        case LibraryColumnId::samples:
            return compareNumbers (a.samples, b.samples);
        case LibraryColumnId::none:
            break;
    }

    return 0;
}
} // namespace

void sortRows (std::vector<LibraryRow>& rows, LibraryColumnId column, bool ascending)
{
    if (column == LibraryColumnId::none)
        return;

    // Descending swaps the operands, so equal rows are not reversed.
    std::stable_sort (rows.begin(), rows.end(),
                      [column, ascending] (const LibraryRow& a, const LibraryRow& b)
                      { return ascending ? compareRows (a, b, column) < 0 : compareRows (b, a, column) < 0; });
}

bool LibrarySortState::click (int columnId)
{
    const auto clicked = toColumnId (columnId);

    if (clicked == LibraryColumnId::none)
        return false;

    if (clicked == column)
        ascending = !ascending;
    else
    {
        column = clicked;
        ascending = true;
    }

    return true;
}

bool LibraryRowFilter::accepts (const LibraryRow& row) const
{
    if (uncategorisedOnly)
    {
        if (row.category.isNotEmpty())
            return false;
    }
    else if (category.isNotEmpty() && !row.category.equalsIgnoreCase (category))
        return false;

    return searchText.isEmpty() || row.name.containsIgnoreCase (searchText) ||
           row.category.containsIgnoreCase (searchText);
}

std::vector<LibraryRow> filterAndSortRows (const std::vector<LibraryRow>& rows, const LibraryRowFilter& filter,
                                           const LibrarySortState& sort)
{
    std::vector<LibraryRow> visible;
    visible.reserve (rows.size());

    for (const auto& row : rows)
        if (filter.accepts (row))
            visible.push_back (row);

    sortRows (visible, sort.column, sort.ascending);
    return visible;
}

juce::StringArray collectCategoryNames (const std::vector<LibraryRow>& rows,
                                        const library_settings::LibrarySettings& settings)
{
    juce::StringArray used;

    for (const auto& row : rows)
        if (row.category.isNotEmpty() && !used.contains (row.category, true))
            used.add (row.category);

    juce::StringArray result;

    for (const auto& name : settings.categories)
        if (used.contains (name, true) && !result.contains (name, true))
            result.add (name);

    for (const auto& name : used)
        if (!result.contains (name, true))
            result.add (name);

    return result;
}

juce::String getEmptyTableText (bool scanning, const juce::String& errorText, bool libraryPathUsable,
                                const LibraryRowFilter& filter)
{
    if (scanning)
        return {};

    if (errorText.isNotEmpty())
        return errorText;

    if (!libraryPathUsable)
        return "Set Library Path in Settings";

    return filter.isActive() ? "No matching instruments" : "No SFZ files in this folder";
}

std::array<int, 8> computeColumnWidths (int width)
{
    static constexpr std::array<double, 8> weights{ 0.34, 1.45, 0.62, 0.8, 0.98, 1.7, 0.58, 0.68 };
    constexpr double total = 7.15;
    std::array<int, 8> widths{};
    int used = 0;

    for (size_t i = 0; i < 7; ++i)
    {
        widths[i] = std::max (34, (int)std::floor (width * weights[i] / total));
        used += widths[i];
    }

    widths[7] = std::max (56, width - used);
    return widths;
}
} // namespace orvella::ui
