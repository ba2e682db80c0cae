#include "UI/Common/DropdownLayouts.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <tuple>

namespace orvella::ui
{
namespace
{
// The step between a panel and its submenu: px (0), which the rounding rule makes one pixel.
constexpr int submenuStep = 1;

template <size_t RowCount>
void finishSubmenu (DropdownSubmenuLayout<RowCount>& menu, juce::Rectangle<int> owningRow, float scale)
{
    menu.hoverZone = owningRow.getUnion (menu.panel).expanded (scaledLength (3.0f, scale), scaledLength (2.0f, scale));
}
} // namespace

FileMenuLayout makeFileMenuLayout (float scale)
{
    FileMenuLayout l;
    l.unit = scaledLength (1.0f, scale);
    l.row = scaledLength (28.0f, scale);
    l.column = scaledLength (150.0f, scale);
    l.gap = scaledLength (7.0f, scale);
    const auto u = l.unit, row = l.row, col = l.column, gap = l.gap;

    constexpr int rows = (int)std::tuple_size_v<decltype (l.mainRows)>;
    l.mainPanel = { 0, 0, 2 * u + col, 2 * u + rows * row + 3 * gap };
    constexpr int separatorsAbove[rows] = { 0, 1, 2, 2, 3, 3, 3, 3 };
    for (int i = 0; i < rows; ++i)
        l.mainRows[(size_t)i] = { u, u + i * row + separatorsAbove[i] * gap, col, row };

    const int separatorAfter[] = { 0, 1, 3 };
    for (size_t k = 0; k < 3; ++k)
        l.separatorY[k] = l.mainRows[(size_t)separatorAfter[k]].getBottom() + gap / 2;
    l.separatorLeft = u + scaledLength (8.0f, scale);
    l.separatorRight = l.mainPanel.getWidth() - u - scaledLength (8.0f, scale);

    const auto subX = submenuStep + u + col;
    const auto subWidth = col + 3 * u;

    l.newMenu.panel = { subX, 0, subWidth, 2 * u + 2 * row };
    l.importMenu.panel = { subX, 4 * row + 3 * gap, subWidth, 2 * u + 7 * row };
    l.convertMenu.panel = { subX, l.mainRows[5].getY() - u, subWidth, 2 * u + row };

    for (size_t j = 0; j < l.newMenu.rows.size(); ++j)
        l.newMenu.rows[j] = { subX + u, l.newMenu.panel.getY() + u + (int)j * row, col, row };
    for (size_t j = 0; j < l.importMenu.rows.size(); ++j)
        l.importMenu.rows[j] = { subX + u, l.importMenu.panel.getY() + u + (int)j * row, col, row };
    l.convertMenu.rows[0] = { subX + u, l.convertMenu.panel.getY() + u, col, row };

    finishSubmenu (l.newMenu, l.mainRows[0], scale);
    finishSubmenu (l.importMenu, l.mainRows[4], scale);
    finishSubmenu (l.convertMenu, l.mainRows[5], scale);

    // Main panel, step and submenu side by side: 2u + col + 1 + col + 3u, with the step taken as u so that
    // the width grows with the outline. Summed from the rounded column, not from a rounded 300.
    l.idealWidth = 5 * u + 2 * col;
    l.idealHeight = 2 * u + 11 * row + 3 * gap; // the Import submenu hangs from the fifth main row
    return l;
}

SettingsMenuLayout makeSettingsMenuLayout (float scale, int sizeRows)
{
    SettingsMenuLayout l;
    l.sizeRows = std::clamp (sizeRows, 1, (int)l.sizeMenu.rows.size());
    l.unit = scaledLength (1.0f, scale);
    l.row = scaledLength (28.0f, scale);
    l.column = scaledLength (150.0f, scale);
    l.submenuColumn = scaledLength (128.0f, scale);
    l.preloadGap = scaledLength (6.0f, scale);
    const auto u = l.unit, row = l.row, col = l.column, sub = l.submenuColumn;

    l.mainPanel = { 0, 0, 2 * u + col, 2 * u + 9 * row };
    for (int i = 0; i < 9; ++i)
        l.mainRows[(size_t)i] = { u, u + i * row, col, row };

    const auto subX = submenuStep + u + col;
    const auto subWidth = sub + 3 * u;
    l.sizeMenu.panel = { subX, 0, subWidth, 2 * u + l.sizeRows * row };
    l.qualityMenu.panel = { subX, l.mainRows[1].getY(), subWidth, 2 * u + 2 * row };
    l.preloadMenu.panel = { subX, l.mainRows[2].getY(), subWidth, 2 * u + 7 * row + l.preloadGap };
    l.midiMenu.panel = { subX, l.mainRows[3].getY(), subWidth, 2 * u + 3 * row };

    auto placeRows = [u, row, sub] (auto& menu)
    {
        for (size_t j = 0; j < menu.rows.size(); ++j)
            menu.rows[j] = { menu.panel.getX() + u, menu.panel.getY() + u + (int)j * row, sub, row };
    };
    placeRows (l.sizeMenu);
    placeRows (l.qualityMenu);
    placeRows (l.preloadMenu);
    placeRows (l.midiMenu);
    for (size_t j = 3; j < l.preloadMenu.rows.size(); ++j)
        l.preloadMenu.rows[j].translate (0, l.preloadGap);

    const auto& off = l.preloadMenu.rows[3];
    const auto inset = scaledLength (10.0f, scale);
    const auto separatorWidth = off.getWidth() - 2 * inset;
    if (separatorWidth > 0)
        l.preloadSeparator = { off.getX() + inset, off.getY() - l.preloadGap / 2, separatorWidth, 1 };

    finishSubmenu (l.sizeMenu, l.mainRows[0], scale);
    finishSubmenu (l.qualityMenu, l.mainRows[1], scale);
    finishSubmenu (l.preloadMenu, l.mainRows[2], scale);
    finishSubmenu (l.midiMenu, l.mainRows[3], scale);

    // As for the File menu: summed from the rounded columns, not from a rounded 278.
    l.idealWidth = 5 * u + col + sub;
    // The Preload submenu reaches below the main panel, and so may the Size submenu's ten rows.
    l.idealHeight = std::max (3 * u + 9 * row + l.preloadGap, 2 * u + (int)l.sizeMenu.rows.size() * row);
    return l;
}
} // namespace orvella::ui
