#pragma once

// Clicks on the library table's rows, found as a user finds them: by the instrument they list.

#include "UI/LibraryBrowser/LibraryBankMenuDropdown.h"
#include "UI/LibraryBrowser/LibraryBrowserActions.h"
#include "UI/LibraryBrowser/LibraryBrowserTable.h"
#include "UiTestKit.h"

namespace orvella::uitest
{
/** The visible row that lists the file, or -1. */
inline int libraryRowOf (const ui::LibraryBrowserTable& browser, const juce::File& file)
{
    const auto& rows = browser.getVisibleRows();
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].path == file.getFullPathName())
            return (int)row;
    return -1;
}

/** A press (and release) on the file's row with the keys held; fails when it is not listed. */
inline ::testing::AssertionResult clickLibraryRow (ui::LibraryBrowserTable& browser, const juce::File& file,
                                                   juce::ModifierKeys keys = juce::ModifierKeys::leftButtonModifier)
{
    const auto row = libraryRowOf (browser, file);
    if (row < 0)
        return ::testing::AssertionFailure() << file.getFileName() << " is not listed";
    MouseDriver mouse (browser);
    mouse.press (browser.getRowBounds (row).getCentre().toFloat(), keys);
    mouse.release();
    return ::testing::AssertionSuccess();
}

/** A double click on the file's row (what loads it unless one click does); fails when it is not listed. */
inline ::testing::AssertionResult doubleClickLibraryRow (ui::LibraryBrowserTable& browser, const juce::File& file)
{
    const auto row = libraryRowOf (browser, file);
    if (row < 0)
        return ::testing::AssertionFailure() << file.getFileName() << " is not listed";
    MouseDriver (browser).doubleClick (browser.getRowBounds (row).getCentre().toFloat());
    return ::testing::AssertionSuccess();
}

/** "Learn PC" of the category menu a right-click on the file's row opens. */
inline ::testing::AssertionResult learnFromTheMenu (ui::LibraryBrowserTable& browser, const juce::File& file)
{
    const auto row = libraryRowOf (browser, file);
    if (row < 0)
        return ::testing::AssertionFailure() << file.getFileName() << " is not listed";
    MouseDriver (browser).rightClick (browser.getRowBounds (row).getCentre().toFloat());
    auto* menu = browser.getBankMenu();
    if (menu == nullptr)
        return ::testing::AssertionFailure() << "no menu on " << file.getFileName();
    MouseDriver (*menu).press (
        menu->getLayout().mainRows[(size_t)ui::CategoryMenuItem::learnOrForgetProgramChange].getCentre().toFloat());
    return ::testing::AssertionSuccess();
}
} // namespace orvella::uitest
