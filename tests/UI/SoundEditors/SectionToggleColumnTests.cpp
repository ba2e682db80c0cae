#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/SectionToggleColumn.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class SectionToggleColumnTest : public UiTest
{
};
} // namespace

TEST_F (SectionToggleColumnTest, CellsShareTheLengthLeftByTheGaps)
{
    struct Row
    {
        int count, length;
        float scale;
        std::vector<int> starts;
        int cell;
    };
    const Row rows[] = {
        { 3, 100, 1.0f, { 1, 35, 69 }, 30 },
        { 2, 60, 1.0f, { 0, 32 }, 28 },
        { 5, 100, 0.5f, { 1, 21, 41, 61, 81 }, 18 }, // gap 2 at half scale
        { 3, 5, 1.0f, { 0, 5, 10 }, 1 },             // shorter than its gaps
        { 3, 100, 1.25f, { 0, 35, 70 }, 30 },        // gap round (5) = 5
    };
    for (const auto& row : rows)
    {
        const auto cells = sectionToggleCells (row.count, row.length, row.scale);
        ASSERT_EQ (cells.size(), row.starts.size());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            EXPECT_EQ (cells[i].getStart(), row.starts[i]) << row.count << " in " << row.length << " cell " << i;
            EXPECT_EQ (cells[i].getLength(), row.cell);
        }
    }

    SectionToggleColumn column (3, juce::Colour (0xff565656));
    column.setHorizontal();
    column.setBounds (0, 0, 100, 24);
    EXPECT_EQ (column.getButton (1)->getBounds(), juce::Rectangle<int> (35, 0, 30, 24));
}

TEST_F (SectionToggleColumnTest, ButtonBackgroundsFollowTheirState)
{
    struct Row
    {
        bool on, highlighted, down;
        juce::uint32 argb;
    };
    const Row rows[] = {
        { false, false, false, 0xff181818 }, { false, true, false, 0xff272727 }, { false, true, true, 0xff303030 },
        { true, false, false, 0xff222222 },  { true, true, false, 0xff303030 },  { true, false, true, 0xff393939 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (sectionToggleBackground (row.on, row.highlighted, row.down).getARGB(), row.argb);
}

TEST_F (SectionToggleColumnTest, SelectionIsClampedAndNotifiesOnlyOnChange)
{
    EXPECT_EQ (SectionToggleColumn (0, juce::Colours::grey).getNumButtons(), 1);
    SectionToggleColumn eight (12, juce::Colours::grey);
    ASSERT_EQ (eight.getNumButtons(), 8);
    EXPECT_EQ (eight.getButton (7)->getName(), "8");
    EXPECT_EQ (eight.getButton (8), nullptr);

    SectionToggleColumn column (3, juce::Colours::grey);
    std::vector<int> raised;
    column.onSelectionChanged = [&] (int index) { raised.push_back (index); };
    column.setSelectedIndex (7, true);
    column.setSelectedIndex (2, true);
    clickCentre (*column.getButton (2)); // the button that is on
    column.setSelectedIndex (-4, false);
    EXPECT_EQ (raised, std::vector<int> ({ 2 }));
    EXPECT_EQ (column.getSelectedIndex(), 0);
    EXPECT_TRUE (column.getButton (0)->getToggleState());
    EXPECT_FALSE (column.getButton (2)->getToggleState());
    clickCentre (*column.getButton (1));
    EXPECT_EQ (raised, std::vector<int> ({ 2, 1 }));
    column.setButtonAccentColour (9, juce::Colours::red); // past the last button: nothing
}

TEST_F (SectionToggleColumnTest, PaintsOnAndOffButtonsAtEveryScale)
{
    for (const auto scale : testScales)
    {
        SectionToggleColumn column (3, juce::Colour (0xff2a517f));
        column.setHorizontal();
        setUiScale (column, scale);
        column.setSelectedIndex (1, false);
        column.setBounds (0, 0, 120, 30);
        const auto image = paintComponent (column);
        const auto offCell = column.getButton (0)->getBounds();
        const auto onCell = column.getButton (1)->getBounds();
        // Just inside the outline, away from the label.
        EXPECT_TRUE (
            coloursNear (image.getPixelAt (offCell.getX() + 3, offCell.getCentreY()), juce::Colour (0xff181818)))
            << scale;
        EXPECT_TRUE (coloursNear (image.getPixelAt (onCell.getX() + 3, onCell.getCentreY()), juce::Colour (0xff222222)))
            << scale;
        EXPECT_FALSE (inkBounds (image, juce::Colour (0xff222222), 40).isEmpty()) << "the labels are drawn";
        if (juce::approximatelyEqual (scale, 1.0f))
            writeSnapshot (image, "SectionToggleColumn");
    }
}

TEST_F (SectionToggleColumnTest, AButtonsOwnAccentWinsUntilTheColumnTakesANewOne)
{
    SectionToggleColumn column (3, juce::Colour (0xff2a517f));
    column.setHorizontal();
    column.setBounds (0, 0, 120, 30);
    // The middle of each button's top edge, where its outline is drawn in its accent.
    const auto outlineOf = [&column] (const juce::Image& image, int index)
    {
        const auto cell = column.getButton (index)->getBounds();
        return image.getPixelAt (cell.getCentreX(), cell.getY());
    };
    const auto redOutline = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 20; };
    const auto blueOutline = [] (juce::Colour c) { return c.getBlue() > c.getRed() + 20; };

    column.setButtonAccentColour (1, juce::Colours::red);
    auto image = paintComponent (column);
    EXPECT_TRUE (redOutline (outlineOf (image, 1)));
    EXPECT_TRUE (blueOutline (outlineOf (image, 0))) << "the others keep the column's";

    column.setAccentColour (juce::Colour (0xff3060c0));
    image = paintComponent (column);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (blueOutline (outlineOf (image, i))) << i;
}
