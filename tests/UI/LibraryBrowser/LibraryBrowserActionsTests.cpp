#include <gtest/gtest.h>

#include "../../Library/LibraryTestFolder.h"
#include "Library/LibraryKeys.h"
#include "UI/LibraryBrowser/LibraryBrowserActions.h"

using namespace orvella::ui;

namespace
{
struct Library
{
    Library()
    {
        settings.path = folder.file ("User");
        settings.factoryPath = folder.file ("Factory");

        for (auto name : { "F1", "F2", "F3" })
            addRow ("Factory", name);

        for (auto name : { "u1", "u2", "u3", "u4" })
            addRow ("User", name);
    }

    void addRow (const juce::String& root, const juce::String& name)
    {
        LibraryRow row;
        row.name = name;
        row.path = folder.writeText (root + "/" + name + ".sfz", "<region> sample=x.wav").getFullPathName();
        row.key = orvella::library_settings::makeRootedLibraryKey (settings, juce::File (row.path));
        row.index = (int)rows.size() + 1;
        rows.push_back (row);
    }

    juce::String path (const juce::String& name) const
    {
        for (const auto& row : rows)
            if (row.name == name)
                return row.path;

        return {};
    }

    juce::String names() const
    {
        juce::StringArray list;

        for (const auto& row : rows)
            list.add (row.name + juce::String (row.index));

        return list.joinIntoString (",");
    }

    orvella::test::LibraryTestFolder folder;
    LibrarySettings settings;
    std::vector<LibraryRow> rows;
};
} // namespace

TEST (LibraryBrowserActions, LoadingRules)
{
    struct Case
    {
        LibraryGesture gesture;
        bool singleClickLoad, shift, ctrl;
        bool select, load;
    };

    const Case cases[] = {
        { LibraryGesture::press, true, false, false, true, true },
        { LibraryGesture::press, true, true, false, true, false },
        { LibraryGesture::press, true, false, true, true, false },
        { LibraryGesture::press, false, false, false, true, false },
        { LibraryGesture::doubleClick, false, false, false, false, true },
        { LibraryGesture::doubleClick, false, true, false, false, false },
        { LibraryGesture::doubleClick, false, false, true, false, false },
        { LibraryGesture::doubleClick, true, false, false, false, false }, // the press already loaded
        { LibraryGesture::returnKey, false, false, false, false, true },
        { LibraryGesture::returnKey, true, true, true, false, true },
        { LibraryGesture::arrowKey, true, false, false, true, true },
        { LibraryGesture::arrowKey, false, false, false, true, false },
    };

    for (const auto& c : cases)
    {
        const auto decision = decideLoad (c.gesture, c.singleClickLoad, c.shift, c.ctrl);
        EXPECT_EQ (decision.select, c.select) << (int)c.gesture << c.singleClickLoad << c.shift << c.ctrl;
        EXPECT_EQ (decision.load, c.load) << (int)c.gesture << c.singleClickLoad << c.shift << c.ctrl;
    }
}

TEST (LibraryBrowserActions, KeyboardAndAdjacentRowsDoNotWrap)
{
    Library library;
    const auto& rows = library.rows;
    const auto last = (int)rows.size() - 1;

    // Return with nothing selected loads the current row 0; Down selects row 1.
    EXPECT_EQ (getCurrentRow (rows, {}), 0);
    EXPECT_EQ (getCurrentRow (rows, { rows[4].path, rows[2].path }), 2);

    struct Case
    {
        juce::StringArray selected;
        juce::String current;
        int direction;
        std::optional<int> expected;
    };

    const Case cases[] = {
        { {}, {}, 1, 0 },
        { {}, {}, -1, last },
        { {}, "/elsewhere.sfz", 1, 0 },
        { {}, rows[3].path, 1, 4 },
        { { rows[2].path }, rows[5].path, -1, 1 },
        { { rows[(size_t)last].path }, {}, 1, std::nullopt },
        { { rows[0].path }, {}, -1, std::nullopt },
        { { rows[0].path }, {}, 0, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findAdjacentRow (rows, c.selected, c.current, c.direction), c.expected)
            << c.selected.joinIntoString (",") << " " << c.direction;

    EXPECT_FALSE (findAdjacentRow ({}, {}, {}, 1).has_value());
}

TEST (LibraryBrowserActions, UnlistedFilesAreSelectableOnlyInsideTheRootsAsSfz)
{
    Library library;
    const auto outside = library.folder.writeText ("Elsewhere/x.sfz", "<region>");
    const auto text = library.folder.writeText ("User/notes.txt", "x");

    const std::pair<juce::File, bool> cases[] = {
        { juce::File (library.path ("u1")), true },
        { juce::File (library.path ("F1")), true },
        { outside, false },
        { text, false },
        { library.folder.file ("User/missing.sfz"), false },
    };

    for (const auto& [file, expected] : cases)
        EXPECT_EQ (canSelectUnlistedFile (library.settings, file), expected) << file.getFullPathName();
}

TEST (LibraryBrowserActions, CategoryMenuFollowsTheFirstFileAndFactoryFiles)
{
    Library library;
    library.settings.startupPatch = juce::File (library.path ("u2"));
    library.settings.programChanges[library.path ("u2")] = { 0, 0, 1 };

    const auto userMenu =
        buildCategoryMenu ({ library.path ("u2"), library.path ("u1") }, library.settings, { "Keys" });
    ASSERT_TRUE (userMenu.has_value());
    EXPECT_TRUE (userMenu->isStartupPatch);
    EXPECT_EQ (userMenu->getItemText (CategoryMenuItem::learnOrForgetProgramChange), "Forget PC");

    for (int i = 0; i < categoryMenuItemCount; ++i)
        EXPECT_TRUE (userMenu->isItemEnabled ((CategoryMenuItem)i)) << i;

    const auto reversed = buildCategoryMenu ({ library.path ("u1"), library.path ("u2") }, library.settings, {});
    EXPECT_FALSE (reversed->isStartupPatch);
    EXPECT_EQ (reversed->getItemText (CategoryMenuItem::learnOrForgetProgramChange), "Learn PC");

    const auto mixed = buildCategoryMenu ({ library.path ("u1"), library.path ("F1") }, library.settings, {});

    for (int i = 0; i < categoryMenuItemCount; ++i)
        EXPECT_EQ (mixed->isItemEnabled ((CategoryMenuItem)i), (CategoryMenuItem)i == CategoryMenuItem::showLocation)
            << i;

    EXPECT_FALSE (buildCategoryMenu ({}, library.settings, {}).has_value());
}

TEST (LibraryBrowserActions, AssigningACategoryJoinsAnExistingNameIgnoringCase)
{
    Library library;
    library.settings.categories = { "Drums" };

    EXPECT_TRUE (assignCategory (library.settings, { library.path ("u1"), library.path ("F1") }, "  drums "));
    EXPECT_EQ (library.settings.categories, juce::StringArray ("Drums"));
    EXPECT_EQ (library.settings.fileCategories[library.path ("u1")], "drums");
    EXPECT_EQ (library.settings.fileCategories.count (library.path ("F1")), 0u);

    EXPECT_TRUE (assignCategory (library.settings, { library.path ("u2") }, "Keys"));
    EXPECT_EQ (library.settings.categories.joinIntoString (","), "Drums,Keys");
    EXPECT_FALSE (assignCategory (library.settings, { library.path ("u3") }, "   "));
    EXPECT_FALSE (assignCategory (library.settings, { library.path ("F2") }, "Pads"));
    EXPECT_EQ (library.settings.categories.size(), 2);

    toggleStartupPatch (library.settings, juce::File (library.path ("u1")));
    EXPECT_EQ (library.settings.startupPatch, juce::File (library.path ("u1")));
    toggleStartupPatch (library.settings, juce::File (library.path ("u1")));
    EXPECT_EQ (library.settings.startupPatch, juce::File());
}

TEST (LibraryBrowserActions, MovesNeverPlaceUserRowsAboveTheFactoryRows)
{
    ASSERT_TRUE (juce::File::areFileNamesCaseSensitive());

    struct Case
    {
        int position;
        juce::StringArray names;
        bool moved;
        const char* expected;
    };

    const Case cases[] = {
        { 1, { "u3", "u2" }, true, "F1,F2,F3,u2,u3,u1,u4" }, // Move to Top lands on position 4
        { 6, { "u1" }, true, "F1,F2,F3,u2,u3,u1,u4" },
        { 7, { "u1", "u2" }, false, "" }, // beyond the last position
        { 4, { "u1" }, false, "" },       // already there
        { 1, { "F2" }, false, "" },       // factory rows never move
        { 0, { "u1" }, false, "" },
        { 1, { "U3" }, false, "" }, // names differing in case are other files here
    };

    for (const auto& c : cases)
    {
        Library library;
        const auto before = library.names();
        juce::StringArray files;

        for (const auto& name : c.names)
            files.add (library.path (name).isNotEmpty() ? library.path (name)
                                                        : library.path (name.toLowerCase()).toUpperCase());

        EXPECT_EQ (moveRowsToPosition (library.rows, library.settings, c.position, files), c.moved)
            << c.position << c.names.joinIntoString (",");

        if (!c.moved)
        {
            EXPECT_EQ (library.names(), before);
            EXPECT_TRUE (library.settings.order.isEmpty());
            continue;
        }

        juce::StringArray expected;
        expected.addTokens (c.expected, ",", "");
        juce::StringArray numbered, keys;

        for (int i = 0; i < expected.size(); ++i)
        {
            numbered.add (expected[i] + juce::String (i + 1));
            keys.add ((expected[i].startsWith ("F") ? "/@factory/" : "/") + expected[i] + ".sfz");
        }

        EXPECT_EQ (library.names(), numbered.joinIntoString (","));
        EXPECT_EQ (library.settings.order, keys);
    }
}

// A drop of three rows while a filter hides some: the visible rows take the dropped order in the
// places they held, hidden rows stay, factory rows lead, and the order is stored and renumbered.
TEST (LibraryBrowserActions, CommittingTheVisibleOrderStoresItAndRenumbers)
{
    Library library;
    std::vector<LibraryRow> visible{ library.rows[6], library.rows[3], library.rows[5] }; // u4, u1, u3

    commitVisibleOrder (library.rows, visible, library.settings);
    EXPECT_EQ (library.names(), "F11,F22,F33,u44,u25,u16,u37");
    ASSERT_EQ (visible.size(), 3u);
    EXPECT_EQ (visible[0].name + visible[1].name + visible[2].name, "u4u1u3");
    EXPECT_EQ (visible[0].index, 4);
    EXPECT_EQ (library.settings.order.joinIntoString (","),
               "/@factory/F1.sfz,/@factory/F2.sfz,/@factory/F3.sfz,/u4.sfz,/u2.sfz,/u1.sfz,/u3.sfz");
}
