#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvella::ui
{
// Geometry of the header's File and Settings drop-downs, relative to the drop-down's top-left corner.
// Every length is one of a few rounded parts (max (1, round (v x scale))); the ideal size is summed from
// those same parts, so a submenu never pokes out of the component at scales where the parts round up.

/** A fly-out panel with its rows and the zone that keeps it open while the mouse crosses to it. */
template <size_t RowCount> struct DropdownSubmenuLayout
{
    juce::Rectangle<int> panel;
    std::array<juce::Rectangle<int>, RowCount> rows;
    juce::Rectangle<int> hoverZone; // owning main row and panel, widened by a few pixels
};

struct FileMenuLayout
{
    int unit = 1, row = 28, column = 150, gap = 7;
    juce::Rectangle<int> mainPanel;
    std::array<juce::Rectangle<int>, 8> mainRows; // New, Load, Save, Save As, Import, Convert, Export, Export As
    std::array<int, 3> separatorY{};              // below New, Load and Save As
    int separatorLeft = 0, separatorRight = 0;
    DropdownSubmenuLayout<2> newMenu;
    DropdownSubmenuLayout<7> importMenu;
    DropdownSubmenuLayout<1> convertMenu;
    int idealWidth = 0, idealHeight = 0;
};

FileMenuLayout makeFileMenuLayout (float scale);

struct SettingsMenuLayout
{
    int unit = 1, row = 28, column = 150, submenuColumn = 128, preloadGap = 6;
    juce::Rectangle<int> mainPanel;
    // Size, Quality, Preload, Midi selection, Set defaults, User Path, Download Library, User Manual, About
    std::array<juce::Rectangle<int>, 9> mainRows;
    DropdownSubmenuLayout<10> sizeMenu; // the first sizeRows rows are in use
    int sizeRows = 9;
    DropdownSubmenuLayout<2> qualityMenu;
    DropdownSubmenuLayout<7> preloadMenu; // Fast Disk, Slow Disk, Full Load, then a gap, Off ... Cache
    DropdownSubmenuLayout<3> midiMenu;
    juce::Rectangle<int> preloadSeparator; // empty when it has no width
    int idealWidth = 0, idealHeight = 0;
};

/** With sizeRows rows (at most 10) in the Size submenu; its room is kept for 10 whatever the count. */
SettingsMenuLayout makeSettingsMenuLayout (float scale, int sizeRows = 9);
} // namespace orvella::ui
