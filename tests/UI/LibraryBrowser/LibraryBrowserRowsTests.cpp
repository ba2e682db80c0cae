#include <gtest/gtest.h>

#include "UI/LibraryBrowser/LibraryBrowserRows.h"

using namespace orvella::ui;

namespace
{
LibraryRow makeRow (int index, const juce::String& name, const juce::String& type = {},
                    const juce::String& category = {}, double sizeMb = 0.0)
{
    LibraryRow row;
    row.index = index;
    row.name = name;
    row.path = "/lib/" + name + ".sfz";
    row.type = type;
    row.category = category;
    row.sizeMb = sizeMb;
    return row;
}

LibraryRow withProgramChange (LibraryRow row, int msb, int lsb, int program)
{
    row.programChange = { msb, lsb, program };
    row.hasProgramChange = true;
    return row;
}

juce::String namesOf (const std::vector<LibraryRow>& rows)
{
    juce::StringArray names;

    for (const auto& row : rows)
        names.add (row.name);

    return names.joinIntoString (",");
}
} // namespace

TEST (LibraryBrowserRows, CellTextsAndColumns)
{
    auto row = withProgramChange (makeRow (12, "Piano", "Tone", "Keys", 5.0), 1, 0, 5);
    row.displayPath = "/Keys/Piano.sfz";
    row.regions = 88;
    row.samples = 30;

    const std::pair<LibraryColumnId, const char*> cases[] = {
        { LibraryColumnId::index, "12" },      { LibraryColumnId::programChange, "001.000.005" },
        { LibraryColumnId::category, "Keys" }, { LibraryColumnId::patchName, "Piano" },
        { LibraryColumnId::type, "Tone" },     { LibraryColumnId::path, "/Keys/Piano.sfz" },
        { LibraryColumnId::size, "5.00 MB" },  { LibraryColumnId::regions, "88" },
        { LibraryColumnId::samples, "30" },    { LibraryColumnId::none, "" },
    };

    for (const auto& [column, text] : cases)
        EXPECT_EQ (getCellText (row, column), text) << (int)column;

    EXPECT_EQ (getCellText (makeRow (1, "x"), LibraryColumnId::programChange), "");
    EXPECT_EQ (toColumnId (10), LibraryColumnId::none);
    EXPECT_EQ (toColumnId (0), LibraryColumnId::none);
    EXPECT_EQ (std::count (getDisplayedColumns().begin(), getDisplayedColumns().end(), LibraryColumnId::regions), 0);
}

TEST (LibraryBrowserRows, SortsAreStableInBothDirections)
{
    const std::vector<LibraryRow> rows{
        makeRow (1, "a", "Tone", {}, 2.0), makeRow (2, "b", "Drums", {}, 1.0), makeRow (3, "c", "tone", {}, 3.0),
        makeRow (4, "d", "", {}, 0.5),     makeRow (5, "e", "Drums", {}, 4.0),
    };

    struct Case
    {
        LibraryColumnId column;
        bool ascending;
        const char* expected;
    };

    const Case cases[] = {
        { LibraryColumnId::type, true, "d,b,e,a,c" }, // equal types keep their order
        { LibraryColumnId::type, false, "a,c,b,e,d" },  { LibraryColumnId::size, true, "d,b,a,c,e" },
        { LibraryColumnId::index, false, "e,d,c,b,a" }, { LibraryColumnId::none, true, "a,b,c,d,e" },
    };

    for (const auto& c : cases)
    {
        auto sorted = rows;
        sortRows (sorted, c.column, c.ascending);
        EXPECT_EQ (namesOf (sorted), c.expected) << (int)c.column << c.ascending;
    }

    // Header clicks: Type twice flips, Size next starts ascending, a non-column does nothing.
    LibrarySortState sort;
    EXPECT_TRUE (sort.click (5));
    EXPECT_TRUE (sort.ascending);
    EXPECT_TRUE (sort.click (5));
    EXPECT_FALSE (sort.ascending);
    EXPECT_TRUE (sort.click (7));
    EXPECT_EQ (sort.column, LibraryColumnId::size);
    EXPECT_TRUE (sort.ascending);
    EXPECT_FALSE (sort.click (42));
    EXPECT_EQ (sort.column, LibraryColumnId::size);
}

TEST (LibraryBrowserRows, ProgramChangesSortMappedFirst)
{
    std::vector<LibraryRow> rows{ makeRow (1, "none1"), withProgramChange (makeRow (2, "b"), 2, 0, 0),
                                  withProgramChange (makeRow (3, "a"), 1, 0, 5), makeRow (4, "none2"),
                                  withProgramChange (makeRow (5, "c"), 1, 1, 0) };

    sortRows (rows, LibraryColumnId::programChange, true);
    EXPECT_EQ (namesOf (rows), "a,c,b,none1,none2");
    sortRows (rows, LibraryColumnId::programChange, false);
    EXPECT_EQ (namesOf (rows), "none1,none2,b,c,a");
}

TEST (LibraryBrowserRows, FiltersMatchCategoriesAndSearchIgnoringCase)
{
    const std::vector<LibraryRow> rows{ makeRow (1, "Grand Piano", "Tone", "Keys"),
                                        makeRow (2, "Kit", "Drums", "Drums"), makeRow (3, "Pad", "Tone", "Pianos soft"),
                                        makeRow (4, "Loose") };

    struct Case
    {
        LibraryRowFilter filter;
        const char* expected;
    };

    const Case cases[] = {
        { { "drums", false, {} }, "Kit" },
        { { {}, false, "pia" }, "Grand Piano,Pad" },
        { { "keys", false, "PIA" }, "Grand Piano" },
        { { "Keys", true, {} }, "Loose" }, // uncategorised wins over a name
        { { "Strings", false, {} }, "" },
        { { {}, false, {} }, "Grand Piano,Kit,Pad,Loose" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesOf (filterAndSortRows (rows, c.filter, {})), c.expected)
            << c.filter.category << "/" << c.filter.searchText;
}

TEST (LibraryBrowserRows, EmptyTableTexts)
{
    const LibraryRowFilter none;
    const LibraryRowFilter search{ {}, false, "zzz" };
    const LibraryRowFilter uncategorised{ {}, true, {} };

    EXPECT_EQ (getEmptyTableText (false, {}, false, none), "Set Library Path in Settings");
    EXPECT_EQ (getEmptyTableText (false, {}, true, none), "No SFZ files in this folder");
    EXPECT_EQ (getEmptyTableText (false, {}, true, uncategorised), "No SFZ files in this folder");
    EXPECT_EQ (getEmptyTableText (false, {}, true, search), "No matching instruments");
    EXPECT_EQ (getEmptyTableText (false, "Could not read library.", true, search), "Could not read library.");
    EXPECT_EQ (getEmptyTableText (true, "Could not read library.", false, search), "");
}

TEST (LibraryBrowserRows, CategoryNamesFollowTheSettingsThenTheRows)
{
    orvella::library_settings::LibrarySettings settings;
    settings.categories = { "Strings", "keys", "Unused" };
    const std::vector<LibraryRow> rows{ makeRow (1, "a", {}, "Drums"), makeRow (2, "b", {}, "Keys"),
                                        makeRow (3, "c", {}, "drums"), makeRow (4, "d", {}, "Strings"),
                                        makeRow (5, "e") };

    EXPECT_EQ (collectCategoryNames (rows, settings).joinIntoString (","), "Strings,keys,Drums");
}

TEST (LibraryBrowserRows, ColumnWidthsShareTheWidthAndKeepTheirMinimums)
{
    const auto wide = computeColumnWidths (715);
    EXPECT_EQ (wide[0], 34);
    EXPECT_EQ (wide[1], 145);
    EXPECT_EQ (wide[5], 170);
    int sum = 0;

    for (auto w : wide)
        sum += w;

    EXPECT_EQ (sum, 715);

    const auto narrow = computeColumnWidths (100);

    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (narrow[i], 34);

    EXPECT_EQ (narrow[7], 56);
}
