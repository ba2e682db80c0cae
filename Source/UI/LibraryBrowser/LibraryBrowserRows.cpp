#include "UI/LibraryBrowser/LibraryBrowserRows.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
LibraryColumnId toColumnId (int id)
{
    return id >= 1 && id <= 9 ? (LibraryColumnId)id : LibraryColumnId::none;
}

namespace
{
int compareNumbers (double x, double y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

int compareProgramChanges (const LibraryRow& a, const LibraryRow& b)
{
    if (a.hasProgramChange != b.hasProgramChange)
        return a.hasProgramChange ? -1 : 1;

    if (!a.hasProgramChange)
        return 0;

    if (a.programChange.bankMsb != b.programChange.bankMsb)
        return compareNumbers (a.programChange.bankMsb, b.programChange.bankMsb);

    if (a.programChange.bankLsb != b.programChange.bankLsb)
        return compareNumbers (a.programChange.bankLsb, b.programChange.bankLsb);

    return compareNumbers (a.programChange.program, b.programChange.program);
}

// Display order; the columns after the shown ones are kept for sorting only. The weights add up to
// columnWeightTotal.
constexpr std::array<LibraryColumnDescriptor, 9> columnTable{ {
    { LibraryColumnId::index, "#", 0.34, false, [] (const LibraryRow& r) { return juce::String (r.index); },
      [] (const LibraryRow& a, const LibraryRow& b) { return compareNumbers (a.index, b.index); } },
    { LibraryColumnId::patchName, "Patch Name", 1.45, true, [] (const LibraryRow& r) { return r.name; },
      [] (const LibraryRow& a, const LibraryRow& b) { return a.name.compareIgnoreCase (b.name); } },
    { LibraryColumnId::type, "Type", 0.62, false, [] (const LibraryRow& r) { return r.type; },
      [] (const LibraryRow& a, const LibraryRow& b) { return a.type.compareIgnoreCase (b.type); } },
    { LibraryColumnId::category, "Category", 0.8, false, [] (const LibraryRow& r) { return r.category; },
      [] (const LibraryRow& a, const LibraryRow& b) { return a.category.compareIgnoreCase (b.category); } },
    { LibraryColumnId::programChange, "Program Change", 0.98, false,
      [] (const LibraryRow& r)
      {
          return r.hasProgramChange ? library_settings::formatProgramChangeAddress (r.programChange)
                                    : juce::String();
      },
      compareProgramChanges },
    { LibraryColumnId::path, "Path", 1.7, false, [] (const LibraryRow& r) { return r.displayPath; },
      [] (const LibraryRow& a, const LibraryRow& b) { return a.displayPath.compareIgnoreCase (b.displayPath); } },
    { LibraryColumnId::size, "Size", 0.58, false, [] (const LibraryRow& r) { return juce::String (r.sizeMb, 2) + " MB"; },
      [] (const LibraryRow& a, const LibraryRow& b) { return compareNumbers (a.sizeMb, b.sizeMb); } },
    { LibraryColumnId::samples, "Samples", 0.68, false, [] (const LibraryRow& r) { return juce::String (r.samples); },
      [] (const LibraryRow& a, const LibraryRow& b) { return compareNumbers (a.samples, b.samples); } },
    { LibraryColumnId::regions, "Regions", 0.0, false, [] (const LibraryRow& r) { return juce::String (r.regions); },
      [] (const LibraryRow& a, const LibraryRow& b) { return compareNumbers (a.regions, b.regions); } },
} };

// Written out rather than summed, so the widths round exactly as they always have.
constexpr double columnWeightTotal = 7.15;
} // namespace

const LibraryColumnDescriptor* findColumn (LibraryColumnId column)
{
    for (const auto& descriptor : columnTable)
        if (descriptor.id == column)
            return &descriptor;

    return nullptr;
}

const std::array<LibraryColumnId, 8>& getDisplayedColumns()
{
    static constexpr auto columns = []
    {
        std::array<LibraryColumnId, 8> ids{};

        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = columnTable[i].id;

        return ids;
    }();
    return columns;
}

juce::String getColumnTitle (LibraryColumnId column)
{
    const auto* descriptor = findColumn (column);
    return descriptor != nullptr ? juce::String (descriptor->title) : juce::String();
}

juce::String getCellText (const LibraryRow& row, LibraryColumnId column)
{
    const auto* descriptor = findColumn (column);
    return descriptor != nullptr ? descriptor->cellText (row) : juce::String();
}

void sortRows (std::vector<LibraryRow>& rows, LibraryColumnId column, bool ascending)
{
    const auto* descriptor = findColumn (column);

    if (descriptor == nullptr)
        return;

    // Descending swaps the operands, so equal rows are not reversed.
    const auto compare = descriptor->compare;
    std::stable_sort (rows.begin(), rows.end(),
                      [compare, ascending] (const LibraryRow& a, const LibraryRow& b)
                      { return ascending ? compare (a, b) < 0 : compare (b, a) < 0; });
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
    std::array<int, 8> widths{};
    int used = 0;

    for (size_t i = 0; i < 7; ++i)
    {
        widths[i] = std::max (34, (int)std::floor (width * columnTable[i].widthWeight / columnWeightTotal));
        used += widths[i];
    }

    widths[7] = std::max (56, width - used);
    return widths;
}
} // namespace orvella::ui
