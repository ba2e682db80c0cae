#include "UI/LibraryBrowser/LibraryBrowserActions.h"

#include "Library/LibraryFileAccess.h"

#include <algorithm>

namespace orvella::ui
{
juce::String CategoryMenuModel::getItemText (CategoryMenuItem item) const
{
    switch (item)
    {
        case CategoryMenuItem::addToCategory:
            return "Add to Category";
        case CategoryMenuItem::openOnStartup:
            return "Open on Startup";
        case CategoryMenuItem::showLocation:
            return "Show location";
        case CategoryMenuItem::editAsText:
            return "Edit as Text";
        case CategoryMenuItem::learnOrForgetProgramChange:
            return hasProgramChange ? "Forget PC" : "Learn PC";
        case CategoryMenuItem::moveToTop:
            return "Move to Top";
        case CategoryMenuItem::moveToPosition:
            return "Move to Position...";
        case CategoryMenuItem::moveToBottom:
            return "Move to Bottom";
    }

    return {};
}

bool CategoryMenuModel::isItemEnabled (CategoryMenuItem item) const
{
    return item == CategoryMenuItem::showLocation || editable;
}

std::optional<CategoryMenuModel> buildCategoryMenu (const juce::StringArray& files, const LibrarySettings& settings,
                                                    const juce::StringArray& categoryNames)
{
    if (files.isEmpty())
        return std::nullopt;

    CategoryMenuModel model;
    model.files = files;
    model.categoryNames = categoryNames;
    model.isStartupPatch = library_scan::pathsMatch (files[0], settings.startupPatch.getFullPathName());
    model.hasProgramChange = settings.programChanges.count (files[0]) > 0;
    model.editable =
        std::none_of (files.begin(), files.end(),
                      [&settings] (const auto& file) { return settings.containsFile (juce::File (file)); });
    return model;
}

bool assignCategory (LibrarySettings& settings, const juce::StringArray& files, const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return false;

    bool assigned = false;

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (!settings.containsFile (file) && library::libraryFileExists (file))
        {
            settings.fileCategories[path] = trimmed;
            assigned = true;
        }
    }

    if (assigned && !settings.categories.contains (trimmed, true))
        settings.categories.add (trimmed);

    return assigned;
}

void toggleStartupPatch (LibrarySettings& settings, const juce::File& file)
{
    if (library_scan::pathsMatch (file.getFullPathName(), settings.startupPatch.getFullPathName()))
        settings.startupPatch = juce::File();
    else
        settings.startupPatch = file;
}

namespace
{
bool isFactoryRow (const LibrarySettings& settings, const LibraryRow& row)
{
    return settings.containsFile (juce::File (row.path));
}

bool containsPath (const juce::StringArray& paths, const juce::String& path)
{
    return std::any_of (paths.begin(), paths.end(),
                        [&path] (const auto& entry) { return library_scan::pathsMatch (entry, path); });
}

void renumber (std::vector<LibraryRow>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].index = (int)i + 1;
}
} // namespace

bool moveRowsToPosition (std::vector<LibraryRow>& allRows, LibrarySettings& settings, int position,
                         const juce::StringArray& files)
{
    std::vector<LibraryRow> moved, rest;

    for (const auto& row : allRows)
        (containsPath (files, row.path) && !isFactoryRow (settings, row) ? moved : rest).push_back (row);

    if (moved.empty() || position < 1 || position > (int)rest.size() + 1)
        return false;

    const auto factoryCount = (int)std::count_if (
        rest.begin(), rest.end(), [&settings] (const auto& row) { return isFactoryRow (settings, row); });
    const auto insertAt = std::max (position, factoryCount + 1) - 1;
    rest.insert (rest.begin() + insertAt, moved.begin(), moved.end());

    const bool changed =
        !std::equal (rest.begin(), rest.end(), allRows.begin(), allRows.end(),
                     [] (const auto& a, const auto& b) { return library_scan::pathsMatch (a.path, b.path); });

    if (!changed)
        return false;

    allRows = std::move (rest);
    renumber (allRows);
    library_scan::storeRowOrder (settings, allRows);
    return true;
}

void commitVisibleOrder (std::vector<LibraryRow>& allRows, std::vector<LibraryRow>& visibleRows,
                         LibrarySettings& settings)
{
    juce::StringArray visiblePaths;

    for (const auto& row : visibleRows)
        visiblePaths.add (row.path);

    size_t next = 0;

    for (auto& row : allRows)
        if (next < visibleRows.size() && visiblePaths.contains (row.path))
            row = visibleRows[next++];

    std::stable_partition (allRows.begin(), allRows.end(),
                           [&settings] (const auto& row) { return isFactoryRow (settings, row); });
    renumber (allRows);
    library_scan::storeRowOrder (settings, allRows);

    visibleRows.clear();

    for (const auto& row : allRows)
        if (visiblePaths.contains (row.path))
            visibleRows.push_back (row);
}

LoadDecision decideLoad (LibraryGesture gesture, bool singleClickLoad, bool shift, bool ctrl)
{
    const bool plain = !shift && !ctrl;

    switch (gesture)
    {
        case LibraryGesture::press:
            return { true, singleClickLoad && plain };
        case LibraryGesture::doubleClick:
            return { false, !singleClickLoad && plain };
        case LibraryGesture::returnKey:
            return { false, true };
        case LibraryGesture::arrowKey:
            return { true, singleClickLoad };
    }

    return {};
}

int getCurrentRow (const std::vector<LibraryRow>& visibleRows, const juce::StringArray& selectedPaths)
{
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (selectedPaths.contains (visibleRows[i].path))
            return (int)i;

    return 0;
}

std::optional<int> findAdjacentRow (const std::vector<LibraryRow>& visibleRows, const juce::StringArray& selectedPaths,
                                    const juce::String& current, int direction)
{
    if (direction == 0 || visibleRows.empty())
        return std::nullopt;

    int base = -1;

    for (size_t i = 0; i < visibleRows.size() && base < 0; ++i)
        if (selectedPaths.contains (visibleRows[i].path))
            base = (int)i;

    for (size_t i = 0; i < visibleRows.size() && base < 0 && current.isNotEmpty(); ++i)
        if (visibleRows[i].path == current)
            base = (int)i;

    const auto count = (int)visibleRows.size();
    const auto target = base >= 0 ? base + (direction > 0 ? 1 : -1) : (direction > 0 ? 0 : count - 1);

    if (target < 0 || target >= count)
        return std::nullopt;

    return target;
}

bool canSelectUnlistedFile (const LibrarySettings& settings, const juce::File& file)
{
    const auto inside = [&file] (const juce::File& root)
    { return root.getFullPathName().isNotEmpty() && file.isAChildOf (root); };

    return (inside (settings.path) || inside (settings.factoryPath)) && file.hasFileExtension (".sfz") &&
           library::libraryFileExists (file);
}
} // namespace orvella::ui
