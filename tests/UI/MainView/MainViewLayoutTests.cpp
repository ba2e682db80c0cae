#include "UI/MainView/MainViewLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvella::ui;
using Rect = juce::Rectangle<int>;

namespace
{
enum class Parent
{
    view,
    header,
    column,
    mainArea
};

struct Named
{
    const char* name;
    Rect rect;
    Parent parent = Parent::view;
};

// Every rectangle of a layout with its name, header children in view coordinates when asked.
std::vector<Named> allRects (const MainLayout& l, bool headerInViewCoordinates)
{
    const auto& h = l.header;
    const auto offset = headerInViewCoordinates ? h.headerPanel.getPosition() : juce::Point<int>();
    std::vector<Named> rects = {
        { "headerPanel", h.headerPanel },
        { "groupSettingsPanel", h.groupSettingsPanel },
        { "groupList", h.groupList },
        { "editorArea", h.editorArea },
        { "title", h.title + offset, Parent::header },
        { "projectName", h.projectName + offset, Parent::header },
        { "previousButton", h.previousButton + offset, Parent::header },
        { "nextButton", h.nextButton + offset, Parent::header },
        { "fileButton", h.fileButton + offset, Parent::header },
        { "settingsButton", h.settingsButton + offset, Parent::header },
        { "libraryButton", h.libraryButton + offset, Parent::header },
        { "cpuMeter", h.cpuMeter + offset, Parent::header },
        { "levelMeter", h.levelMeter + offset, Parent::header },
        { "logoImage", h.logoImage + offset, Parent::header },
        { "wideLogoImage", h.wideLogoImage + offset, Parent::header },
        { "volumeLabel", h.volumeLabel + offset, Parent::header },
        { "volumeControl", h.volumeControl + offset, Parent::header },
        { "panLabel", h.panLabel + offset, Parent::header },
        { "panControl", h.panControl + offset, Parent::header },
        { "pitchBendUpControl", h.pitchBendUpControl + offset, Parent::header },
        { "pitchBendLabel", h.pitchBendLabel + offset, Parent::header },
        { "pitchBendDownControl", h.pitchBendDownControl + offset, Parent::header },
        { "sendFxButton", h.sendFxButton + offset, Parent::header },
        { "groupFxButton", h.groupFxButton + offset, Parent::header },
        { "masterFxButton", h.masterFxButton + offset, Parent::header },
        { "scalesButton", h.scalesButton + offset, Parent::header },
        { "groupsPanel", l.groupsPanel, Parent::column },
        { "modulationPanel", l.modulationPanel, Parent::column },
        { "libraryTable", l.libraryTable, Parent::mainArea },
        { "closeOnLoadButton", l.closeOnLoadButton, Parent::mainArea },
        { "oneClickLoadButton", l.oneClickLoadButton, Parent::mainArea },
        { "refreshButton", l.refreshButton, Parent::mainArea },
        { "externalEditorButton", l.externalEditorButton, Parent::mainArea },
        { "librarySearchBox", l.librarySearchBox, Parent::mainArea },
        { "categoryFilterBox", l.categoryFilterBox, Parent::mainArea },
        { "toast", l.toast },
    };
    return rects;
}

MainLayout layoutAt (int width, int height, MainLayoutOptions options = {})
{
    return computeLayout ({ 0, 0, width, height }, mainViewScale (width), options);
}
} // namespace

TEST (MainViewLayout, ScaleFollowsTheWidthWithinItsLimits)
{
    const std::pair<int, float> cases[] = { { 1500, 1.0f }, { 750, 0.5f },   { 600, 0.5f },
                                            { 3000, 2.0f }, { 3300, 2.0f },  { 0, 1.0f },
                                            { -40, 1.0f },  { 1125, 0.75f }, { 1875, 1.25f } };
    for (const auto& [width, scale] : cases)
        EXPECT_FLOAT_EQ (mainViewScale (width), scale) << width;
}

TEST (MainViewLayout, DesignSizeRectangles)
{
    const auto l = layoutAt (1500, 1006);
    const auto& h = l.header;
    const Named expected[] = {
        { "headerPanel", { 8, 8, 738, 149 } },
        { "groupSettingsPanel", { 754, 8, 738, 149 } },
        { "groupList", { 1269, 165, 223, 833 } },
        { "editorArea", { 8, 165, 1253, 833 } },
        { "logoImage", { 8, 8, 52, 52 } },
        { "title", { 68, 16, 172, 74 } }, // ends a margin before the Scales tab
        { "projectName", { 499, 8, 231, 46 } },
        { "fileButton", { 499, 58, 75, 28 } },
        { "previousButton", { 578, 58, 74, 28 } },
        { "nextButton", { 656, 58, 74, 28 } },
        { "libraryButton", { 499, 95, 113, 42 } },
        { "settingsButton", { 616, 95, 114, 42 } },
        { "volumeLabel", { 8, 89, 54, 18 } },
        { "volumeControl", { 8, 109, 54, 28 } },
        { "panLabel", { 62, 89, 54, 18 } },
        { "panControl", { 62, 109, 54, 28 } },
        { "pitchBendLabel", { 120, 89, 108, 18 } },
        { "pitchBendDownControl", { 120, 109, 54, 28 } },
        { "pitchBendUpControl", { 174, 109, 54, 28 } },
        { "scalesButton", { 248, 8, 62, 62 } },
        { "groupFxButton", { 315, 8, 62, 62 } },
        { "masterFxButton", { 248, 75, 62, 62 } },
        { "sendFxButton", { 315, 75, 62, 62 } },
        { "cpuMeter", { 373, 8, 48, 129 } },
        { "levelMeter", { 429, 8, 64, 129 } },
        { "wideLogoImage", { 265, 33, 226, 31 } },
        { "libraryTable", { 16, 215, 1237, 775 } },
        { "toast", { 480, 482, 540, 42 } },
        { "groupsPanel", { 1269, 165, 223, 412 } },
        { "modulationPanel", { 1269, 585, 223, 413 } },
    };
    const auto actual = allRects (l, false);
    for (const auto& e : expected)
    {
        const auto found = std::find_if (actual.begin(), actual.end(),
                                         [&] (const Named& n) { return juce::String (n.name) == e.name; });
        ASSERT_NE (found, actual.end()) << e.name;
        EXPECT_EQ (found->rect, e.rect) << e.name << ": " << found->rect.toString();
    }
    EXPECT_EQ (h.pitchBendSpacerLabel, Rect (228, 89, 0, 18));

    EXPECT_EQ (layoutAt (1500, 1006, { true, true }).toast, Rect (270, 443, 960, 120));
    const auto listAlone = layoutAt (1500, 1006, { false, false });
    EXPECT_EQ (listAlone.groupsPanel, h.groupList);
    EXPECT_TRUE (listAlone.modulationPanel.isEmpty());

    // The menus hang from their buttons in view coordinates.
    EXPECT_EQ (l.fileMenu.getPosition(), juce::Point<int> (8 + 499, 8 + 58 + 28));
    EXPECT_EQ (l.settingsMenu.getPosition(), juce::Point<int> (8 + 616, 8 + 95 + 42));
    // The Tonewright button ends with the Group FX button, the library row's controls end inside the area.
    EXPECT_EQ (l.externalEditorButton.getRight(), 8 + 315 + 62);
    EXPECT_EQ (l.closeOnLoadButton.getRight(), h.editorArea.getRight() - 8);
}

TEST (MainViewLayout, HalfDesignSize)
{
    const auto l = layoutAt (750, 503);
    const auto& h = l.header;
    EXPECT_EQ (h.headerPanel, Rect (4, 4, 369, 74));
    EXPECT_EQ (h.editorArea, Rect (4, 82, 627, 417));
    for (const auto& tab : { h.scalesButton, h.groupFxButton, h.masterFxButton, h.sendFxButton })
        EXPECT_EQ (tab.getWidth() * 100 + tab.getHeight(), 30 * 100 + 30) << tab.toString();
    EXPECT_EQ (h.cpuMeter, Rect (183, 4, 24, 64));
    EXPECT_EQ (h.levelMeter, Rect (215, 4, 32, 64));
    EXPECT_EQ (l.toast, Rect (240, 241, 270, 21));
}

TEST (MainViewLayout, DoubleSizeDoublesEveryRectangleWithinAPixel)
{
    // The tab grid and the meters keep a constant 8 pixels before the level meter and in the room they leave,
    // so they (and the Tonewright button that ends with the Group FX button) move by a few pixels more than
    // twice; their sizes still double.
    const juce::StringArray constantGap{ "cpuMeter",       "levelMeter",   "sendFxButton",        "groupFxButton",
                                         "masterFxButton", "scalesButton", "externalEditorButton" };
    const auto single = allRects (layoutAt (1500, 1006), true);
    const auto twice = allRects (layoutAt (3000, 2012), true);
    ASSERT_EQ (single.size(), twice.size());
    for (size_t i = 0; i < single.size(); ++i)
    {
        const auto& a = single[i].rect;
        const auto& b = twice[i].rect;
        const int positionSlack = constantGap.contains (single[i].name) ? 8 : 1;
        // The title ends before the Scales tab, so its width takes the same slack.
        const int widthSlack = juce::String (single[i].name) == "title" ? 8 : 1;
        EXPECT_LE (std::abs (b.getX() - 2 * a.getX()), positionSlack) << single[i].name << " " << b.toString();
        EXPECT_LE (std::abs (b.getY() - 2 * a.getY()), 1) << single[i].name << " " << b.toString();
        EXPECT_LE (std::abs (b.getWidth() - 2 * a.getWidth()), widthSlack) << single[i].name << " " << b.toString();
        EXPECT_LE (std::abs (b.getHeight() - 2 * a.getHeight()), 1) << single[i].name << " " << b.toString();
    }
}

TEST (MainViewLayout, ClampedScalesLayOutLikeTheirLimit)
{
    // Lengths that follow the scale alone: the margin, the file row's height, the logo.
    struct Case
    {
        Rect bounds;
        int margin, rowHeight, logoSide;
    };
    const Case cases[] = {
        { { 0, 0, 600, 402 }, 4, 14, 26 },     { { 0, 0, 750, 503 }, 4, 14, 26 }, { { 0, 0, 3300, 2213 }, 16, 56, 103 },
        { { 0, 0, 3000, 2012 }, 16, 56, 103 }, { { 0, 0, 0, 0 }, 8, 28, 52 },     { { 0, 0, 0, 1006 }, 8, 28, 52 },
    };
    for (const auto& c : cases)
    {
        const auto l = computeLayout (c.bounds, mainViewScale (c.bounds.getWidth()));
        EXPECT_EQ (l.header.headerPanel.getX(), c.margin) << c.bounds.toString();
        EXPECT_EQ (l.header.fileButton.getHeight(), c.rowHeight) << c.bounds.toString();
        EXPECT_EQ (l.header.logoImage.getWidth(), c.logoSide) << c.bounds.toString();
    }

    // Bounds with no room give zero-sized areas and one-pixel widgets, never negative sizes.
    for (const auto& bounds : { Rect (0, 0, 0, 0), Rect (0, 0, 0, 1006), Rect (0, 0, 40, 30) })
    {
        const auto l = computeLayout (bounds, mainViewScale (bounds.getWidth()));
        for (const auto& [name, rect, parent] : allRects (l, false))
        {
            EXPECT_GE (rect.getWidth(), 0) << name << " in " << bounds.toString();
            EXPECT_GE (rect.getHeight(), 0) << name << " in " << bounds.toString();
        }
        if (bounds.getWidth() == 0)
        {
            EXPECT_EQ (l.header.headerPanel.getWidth(), 0);
        }
        EXPECT_GE (l.header.scalesButton.getWidth(), 1);
        EXPECT_TRUE (l.header.cpuMeter.isEmpty()) << "no room for the meters";
        EXPECT_TRUE (l.header.levelMeter.isEmpty());
    }
}

TEST (MainViewLayout, ChildrenStayInsideTheirParentsAndHeaderButtonsApart)
{
    for (int width = 750; width <= 3000; width += 7)
    {
        const int height = (width * 1006 + 750) / 1500;
        for (const bool modulation : { true, false })
        {
            const auto l = layoutAt (width, height, { modulation, false });
            const auto& h = l.header;
            const Rect view (0, 0, width, height);
            const Rect headerLocal (0, 0, h.headerPanel.getWidth(), h.headerPanel.getHeight());
            const auto at = [&] { return juce::String (width) + " x " + juce::String (height); };

            for (const auto& [name, rect, parent] : allRects (l, false))
            {
                const auto& container = parent == Parent::header     ? headerLocal
                                        : parent == Parent::column   ? h.groupList
                                        : parent == Parent::mainArea ? h.editorArea
                                                                     : view;
                if (!rect.isEmpty())
                {
                    EXPECT_TRUE (container.contains (rect)) << at() << " " << name << " " << rect.toString();
                }
            }

            const std::vector<Rect> buttons = { h.previousButton,       h.nextButton,        h.fileButton,
                                                h.settingsButton,       h.libraryButton,     h.sendFxButton,
                                                h.groupFxButton,        h.masterFxButton,    h.scalesButton,
                                                h.projectName,          h.volumeControl,     h.panControl,
                                                h.pitchBendDownControl, h.pitchBendUpControl };
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_FALSE (buttons[i].intersects (buttons[j]))
                        << at() << " " << buttons[i].toString() << " and " << buttons[j].toString();
            // The CPU meter's frame reaches a few pixels into the tab grid (the design has it so); the meters
            // keep apart from each other and from the name column.
            EXPECT_FALSE (h.cpuMeter.intersects (h.levelMeter)) << at();
            EXPECT_LE (h.levelMeter.getRight(), h.projectName.getX()) << at();
            const std::vector<Rect> libraryRow = { l.categoryFilterBox, l.librarySearchBox, l.refreshButton,
                                                   l.oneClickLoadButton, l.closeOnLoadButton };
            for (size_t i = 0; i + 1 < libraryRow.size(); ++i)
                EXPECT_LE (libraryRow[i].getRight(), libraryRow[i + 1].getX()) << at();
        }
    }
}
