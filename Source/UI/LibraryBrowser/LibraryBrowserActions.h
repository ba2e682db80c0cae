#pragma once

#include "UI/LibraryBrowser/LibraryBrowserRows.h"

#include <optional>

namespace orvella::ui
{
using library_settings::LibrarySettings;

/** The category menu's rows, top to bottom. */
enum class CategoryMenuItem : int
{
    addToCategory = 0,
    openOnStartup,
    showLocation,
    editAsText,
    learnOrForgetProgramChange,
    moveToTop,
    moveToPosition,
    moveToBottom
};

inline constexpr int categoryMenuItemCount = 8;

/** What the category menu offers for the instruments under the pointer; built apart from showing it. */
struct CategoryMenuModel
{
    juce::StringArray files; // display order; the first decides single-file actions
    juce::StringArray categoryNames;
    bool isStartupPatch = false;
    bool hasProgramChange = false;
    bool editable = false; // no factory file among files

    juce::String getItemText (CategoryMenuItem item) const;
    bool isItemEnabled (CategoryMenuItem item) const;
};

/** files: the selection in display order when the clicked row is selected, else the clicked row alone.
    Nothing when there are no files. */
std::optional<CategoryMenuModel> buildCategoryMenu (const juce::StringArray& files, const LibrarySettings& settings,
                                                    const juce::StringArray& categoryNames);

/** Puts the existing user files into the (trimmed) category and lists a new name once, ignoring case.
    True when a file got it. */
bool assignCategory (LibrarySettings& settings, const juce::StringArray& files, const juce::String& name);

/** The start-up instrument becomes the file, or none when it already was. */
void toggleStartupPatch (LibrarySettings& settings, const juce::File& file);

/** Moves the user rows among files to the 1-based position (never above the factory rows), renumbers
    and stores the order. False when nothing moved. */
bool moveRowsToPosition (std::vector<LibraryRow>& allRows, LibrarySettings& settings, int position,
                         const juce::StringArray& files);

/** Writes the visible rows' display order into allRows (hidden rows keep their places, factory rows
    lead), renumbers and stores the order; visibleRows is rebuilt in that order. */
void commitVisibleOrder (std::vector<LibraryRow>& allRows, std::vector<LibraryRow>& visibleRows,
                         LibrarySettings& settings);

/** The gestures that may load an instrument. */
enum class LibraryGesture
{
    press, // any button but the right one
    doubleClick,
    returnKey,
    arrowKey
};

struct LoadDecision
{
    bool select = false; // the row becomes the selection (press: or toggles/extends with modifiers)
    bool load = false;
};

LoadDecision decideLoad (LibraryGesture gesture, bool singleClickLoad, bool shift, bool ctrl);

/** The keyboard's current row: the first visible row whose path is selected, else 0. */
int getCurrentRow (const std::vector<LibraryRow>& visibleRows, const juce::StringArray& selectedPaths);

/** The next (direction > 0) or previous row of the selection or of current; no wrap-around. */
std::optional<int> findAdjacentRow (const std::vector<LibraryRow>& visibleRows, const juce::StringArray& selectedPaths,
                                    const juce::String& current, int direction);

/** A file that is not yet a row but can be selected: an existing .sfz inside one of the roots. */
bool canSelectUnlistedFile (const LibrarySettings& settings, const juce::File& file);
} // namespace orvella::ui
