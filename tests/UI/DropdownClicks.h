#pragma once

#include <algorithm>

// Clicks on the rows of the header's File and Settings menus, as a user makes them: the fly-out an item lives in
// is opened first (as resting the mouse on its row does), then the row is pressed with the kit's mouse.

#include "UI/Common/FileMenuDropdown.h"
#include "UI/Common/SettingsMenuDropdown.h"
#include "UiTestKit.h"

namespace orvella::uitest
{
/** The row of a File menu item, with the fly-out it lives in opened. */
inline juce::Rectangle<int> openFileMenuRow (ui::FileMenuDropdown& menu, int item)
{
    using M = ui::FileMenuDropdown;
    const auto& l = menu.getLayout();
    switch (item)
    {
        case M::newTone:
        case M::newDrums:
            menu.hoveredItem = M::newMenu;
            return l.newMenu.rows[(size_t)(item - M::newTone)];
        case M::convert:
            menu.hoveredItem = M::convertMenu;
            return l.convertMenu.rows[0];
        case M::load:
            return l.mainRows[1];
        case M::save:
            return l.mainRows[2];
        case M::saveAs:
            return l.mainRows[3];
        case M::exportInstrument:
            return l.mainRows[6];
        case M::exportAs:
            return l.mainRows[7];
        default:
            menu.hoveredItem = M::importMenu;
            return l.importMenu.rows[(size_t)juce::jlimit (0, 6, item - M::importSoundFont)];
    }
}

/** The row of a Settings menu item, with the fly-out it lives in opened. */
inline juce::Rectangle<int> openSettingsMenuRow (ui::SettingsMenuDropdown& menu, int item)
{
    using M = ui::SettingsMenuDropdown;
    const auto& l = menu.getLayout();
    if (item <= M::about)
        return l.mainRows[(size_t)(item - M::sizeMenu)];
    if (item >= M::sizeFirst)
    {
        const auto sizes = menu.getSizeRows();
        const auto row = std::find (sizes.begin(), sizes.end(), item) - sizes.begin();
        return menu.hoveredItem = M::sizeMenu, l.sizeMenu.rows[(size_t)row];
    }
    if (item <= M::qualityHigh)
        return menu.hoveredItem = M::qualityMenu, l.qualityMenu.rows[(size_t)(item - M::qualityNormal)];
    if (item <= M::sampleCache)
        return menu.hoveredItem = M::preloadMenu, l.preloadMenu.rows[(size_t)(item - M::fastDisk)];
    return menu.hoveredItem = M::midiMenu, l.midiMenu.rows[(size_t)(item - M::selectNotesItem)];
}

/** Presses and releases the mouse on the item's row. */
template <typename Menu> void clickMenuItem (Menu& menu, juce::Rectangle<int> row)
{
    MouseDriver mouse (menu);
    mouse.press (row.getCentre().toFloat());
    mouse.release();
}

inline void clickFileMenuItem (ui::FileMenuDropdown& menu, int item)
{
    clickMenuItem (menu, openFileMenuRow (menu, item));
}

inline void clickSettingsMenuItem (ui::SettingsMenuDropdown& menu, int item)
{
    clickMenuItem (menu, openSettingsMenuRow (menu, item));
}
} // namespace orvella::uitest
