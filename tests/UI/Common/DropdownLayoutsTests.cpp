#include "UI/Common/DropdownLayouts.h"

#include <gtest/gtest.h>

using namespace orvella::ui;

namespace
{
// 0.50, 0.51, ... 2.00, as the owners pass them.
std::vector<float> everyScale()
{
    std::vector<float> scales;
    for (int hundredths = 50; hundredths <= 200; ++hundredths)
        scales.push_back ((float)hundredths / 100.0f);
    return scales;
}

template <typename Menu>
void expectSubmenuFits (const Menu& menu, juce::Rectangle<int> owningRow, juce::Rectangle<int> component,
                        const char* name, float scale, size_t rowsInUse = Menu{}.rows.size())
{
    SCOPED_TRACE (testing::Message() << name << " at " << scale);
    EXPECT_TRUE (component.contains (menu.panel)) << menu.panel.toString() << " in " << component.toString();
    for (size_t j = 0; j < rowsInUse; ++j)
        EXPECT_TRUE (menu.panel.contains (menu.rows[j])) << menu.rows[j].toString();

    // The step between the panels, at the owning row's height, keeps the submenu open.
    EXPECT_EQ (menu.panel.getX(), owningRow.getRight() + 1);
    for (int x = owningRow.getRight(); x <= menu.panel.getX(); ++x)
        EXPECT_TRUE (menu.hoverZone.contains (x, owningRow.getCentreY())) << x;
    EXPECT_TRUE (menu.hoverZone.contains (owningRow));
    EXPECT_TRUE (menu.hoverZone.contains (menu.panel));
}
} // namespace

TEST (DropdownLayouts, FileMenuPanelsStayInsideTheIdealSizeAtEveryScale)
{
    for (const auto scale : everyScale())
    {
        const auto l = makeFileMenuLayout (scale);
        const juce::Rectangle<int> component (0, 0, l.idealWidth, l.idealHeight);
        ASSERT_TRUE (component.contains (l.mainPanel)) << scale;
        for (const auto& row : l.mainRows)
            EXPECT_TRUE (l.mainPanel.contains (row)) << scale;

        expectSubmenuFits (l.newMenu, l.mainRows[0], component, "New", scale);
        expectSubmenuFits (l.importMenu, l.mainRows[4], component, "Import", scale);
        expectSubmenuFits (l.convertMenu, l.mainRows[5], component, "Convert", scale);
        EXPECT_EQ (l.importMenu.panel.getY(), l.mainRows[4].getY() - l.unit) << scale;
        EXPECT_EQ (l.importMenu.panel.getBottom(), l.idealHeight) << scale;
    }
}

TEST (DropdownLayouts, SettingsMenuPanelsStayInsideTheIdealSizeAtEveryScale)
{
    for (const auto scale : everyScale())
    for (const auto sizeRows : { 9, 10 }) // the offered sizes, and a dragged size among them
    {
        const auto l = makeSettingsMenuLayout (scale, sizeRows);
        const juce::Rectangle<int> component (0, 0, l.idealWidth, l.idealHeight);
        ASSERT_TRUE (component.contains (l.mainPanel)) << scale;
        for (const auto& row : l.mainRows)
            EXPECT_TRUE (l.mainPanel.contains (row)) << scale;

        expectSubmenuFits (l.sizeMenu, l.mainRows[0], component, "Size", scale, (size_t)sizeRows);
        expectSubmenuFits (l.qualityMenu, l.mainRows[1], component, "Quality", scale);
        expectSubmenuFits (l.preloadMenu, l.mainRows[2], component, "Preload", scale);
        expectSubmenuFits (l.midiMenu, l.mainRows[3], component, "Midi selection", scale);
        EXPECT_EQ (std::max (l.preloadMenu.panel.getBottom(), makeSettingsMenuLayout (scale, 10).sizeMenu.panel.getBottom()),
                   l.idealHeight)
            << scale;

        // The separator sits in the gap after "Full Load", clear of both rows.
        EXPECT_EQ (l.preloadMenu.rows[3].getY() - l.preloadMenu.rows[2].getBottom(), l.preloadGap) << scale;
        EXPECT_GE (l.preloadSeparator.getY(), l.preloadMenu.rows[2].getBottom()) << scale;
        EXPECT_LT (l.preloadSeparator.getY(), l.preloadMenu.rows[3].getY()) << scale;
    }
}

TEST (DropdownLayouts, RoundedPartsAndIdealSizes)
{
    struct Case
    {
        float scale;
        int unit, row, column, gap, fileWidth, fileHeight;
    };
    // At 0.75 and 1.25 the column rounds up (112.5 -> 113, 187.5 -> 188): the width follows it.
    const Case cases[] = {
        { 0.5f, 1, 14, 75, 4, 155, 2 + 154 + 12 },   { 0.75f, 1, 21, 113, 5, 231, 2 + 231 + 15 },
        { 1.0f, 1, 28, 150, 7, 305, 2 + 308 + 21 },  { 1.25f, 1, 35, 188, 9, 381, 2 + 385 + 27 },
        { 1.5f, 2, 42, 225, 11, 460, 4 + 462 + 33 }, { 2.0f, 2, 56, 300, 14, 610, 4 + 616 + 42 },
    };
    for (const auto& c : cases)
    {
        const auto l = makeFileMenuLayout (c.scale);
        EXPECT_EQ (l.unit, c.unit) << c.scale;
        EXPECT_EQ (l.row, c.row) << c.scale;
        EXPECT_EQ (l.column, c.column) << c.scale;
        EXPECT_EQ (l.gap, c.gap) << c.scale;
        EXPECT_EQ (l.idealWidth, c.fileWidth) << c.scale;
        EXPECT_EQ (l.idealHeight, c.fileHeight) << c.scale;
    }

    // Settings at 0.67: columns 101 (100.5) and 86 (85.76) against a rounded 278 of 186.
    const auto settings = makeSettingsMenuLayout (0.67f);
    EXPECT_EQ (settings.column, 101);
    EXPECT_EQ (settings.submenuColumn, 86);
    EXPECT_EQ (settings.idealWidth, 5 + 101 + 86);
    EXPECT_EQ (settings.preloadMenu.panel.getRight(), 1 + 1 + 101 + 86 + 3);
    const auto settingsAtOne = makeSettingsMenuLayout (1.0f);
    EXPECT_EQ (settingsAtOne.idealWidth, 283);
    EXPECT_EQ (settingsAtOne.idealHeight, 2 + 280) << "room for the Size submenu's ten rows";
}

TEST (DropdownLayouts, FileMenuRowsAndSeparatorsAtScaleOne)
{
    const auto l = makeFileMenuLayout (1.0f);
    const int expectedTops[] = { 1, 36, 71, 99, 134, 162, 190 }; // separators after rows 0, 1 and 3
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (l.mainRows[i], juce::Rectangle<int> (1, expectedTops[i], 150, 28)) << i;
    EXPECT_EQ (l.separatorY, (std::array<int, 3>{ 32, 67, 130 }));
    EXPECT_EQ (l.separatorLeft, 9);
    EXPECT_EQ (l.separatorRight, 152 - 9);
    EXPECT_EQ (l.newMenu.panel, juce::Rectangle<int> (152, 0, 153, 58));
    EXPECT_EQ (l.convertMenu.panel, juce::Rectangle<int> (152, 161, 153, 30));
    EXPECT_EQ (l.convertMenu.rows[0], juce::Rectangle<int> (153, 162, 150, 28));
    EXPECT_EQ (l.importMenu.rows[6], juce::Rectangle<int> (153, 134 + 6 * 28, 150, 28));
    EXPECT_EQ (l.importMenu.hoverZone, l.mainRows[4].getUnion (l.importMenu.panel).expanded (3, 2));
}
