#include "UI/SoundEditors/ModulationMatrixEditor.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class ModulationMatrixEditorTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel.setBounds (0, 0, 420, 230);
        editor().onRoutingChange = [this] { ++routing; };
        editor().onRoutesChange = [this] { ++routes; };
    }

    void TearDown() override { closeOpenValueEditor(); }

    ModulationMatrixEditor& editor() { return panel.getEditor(); }

    static ModulationRouteSet oneRoute (int source, int destination, float depth)
    {
        ModulationRouteSet set;
        set.source[0] = source;
        set.destination[0] = destination;
        set.depth[0] = depth;
        return set;
    }

    ModulationMatrixPanel panel{ juce::Colour (0xff2a517f), ModulationDestinationGroup::pitch };
    int routing = 0, routes = 0;
};

// The brightest pixel of the top rows at the middle of an area: where a box or field draws its outline.
juce::Colour outlineIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour brightest;
    for (int y = area.getY(); y < area.getY() + 3; ++y)
    {
        const auto c = image.getPixelAt (area.getCentreX(), y);
        if (c.getRed() + c.getGreen() + c.getBlue() > brightest.getRed() + brightest.getGreen() + brightest.getBlue())
            brightest = c;
    }
    return brightest;
}

bool reddish (juce::Colour c)
{
    return c.getRed() > c.getGreen() + 30 && c.getRed() > c.getBlue() + 30;
}

bool greyish (juce::Colour c)
{
    const auto top = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    return top - juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) < 16;
}
} // namespace

TEST_F (ModulationMatrixEditorTest, ChoosingNoSourceResetsTheDepthWithOneOfEachCallback)
{
    editor().setRoutes (oneRoute (6, 1, 0.9f));
    ASSERT_EQ (routing + routes, 0);
    editor().getSourceBox (0).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (routing, 1);
    EXPECT_EQ (routes, 1);
    EXPECT_FLOAT_EQ (editor().getRoutes().depth[0], 0.5f);
    EXPECT_EQ (editor().getDepthControl (0).getValueText(), "0%");
    EXPECT_EQ (editor().getRoutes().destination[0], 1000);
}

TEST_F (ModulationMatrixEditorTest, TheDepthWaitsForADestination)
{
    editor().setRoutes (oneRoute (6, 1000, 0.5f));
    EXPECT_FALSE (editor().getDepthControl (0).isEnabled());
    EXPECT_TRUE (editor().getDestinationBox (0).isEnabled());
    editor().getDestinationBox (0).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (editor().getDepthControl (0).isEnabled());
    EXPECT_EQ (routing, 1);
    EXPECT_EQ (routes, 1);

    ASSERT_TRUE (typeIntoValueEditor (editor().getDepthControl (0), { 5.0f, 5.0f }, "150"));
    EXPECT_FLOAT_EQ (editor().getRoutes().depth[0], 1.0f);
    EXPECT_EQ (editor().getDepthControl (0).getValueText(), "100%");
    EXPECT_EQ (routes, 2);
    EXPECT_EQ (routing, 1) << "a depth is not a routing change";
}

TEST_F (ModulationMatrixEditorTest, LoadingClampsSilently)
{
    struct Row
    {
        int source, destination;
        float depth;
        int gotSource, gotDestination;
        float gotDepth;
        const char* text;
    };
    const Row rows[] = {
        { 6, 1, 1.7f, 6, 1, 1.0f, "100%" },
        { 0, 0, 0.25f, 1, 1000, 0.25f, "-50%" },
        { 5, 16, 0.5f, 5, 1000, 0.5f, "0%" },   // velocity has no portamento time
        { 228, 1, -3.0f, 1, 1, 0.0f, "-100%" }, // a listed entry is selected even when disabled
    };
    for (const auto& row : rows)
    {
        editor().setRoutes (oneRoute (row.source, row.destination, row.depth));
        const auto got = editor().getRoutes();
        EXPECT_EQ (got.source[0], row.gotSource) << row.source;
        EXPECT_EQ (got.destination[0], row.gotDestination) << row.source;
        EXPECT_FLOAT_EQ (got.depth[0], row.gotDepth) << row.source;
        EXPECT_EQ (editor().getDepthControl (0).getValueText(), row.text) << row.source;
    }
    EXPECT_EQ (routing + routes, 0);
}

TEST_F (ModulationMatrixEditorTest, DrumModeDropsLfoSourcesSilently)
{
    auto set = oneRoute (4, 1, 0.8f); // LFO 3 to pitch
    set.source[1] = 6;
    set.destination[1] = 16;
    editor().setRoutes (set);
    editor().setLfoAndKeySourcesEnabled (false);
    const auto got = editor().getRoutes();
    EXPECT_EQ (got.source[0], 1);
    EXPECT_EQ (got.destination[0], 1000);
    EXPECT_FLOAT_EQ (got.depth[0], 0.8f) << "the stored depth stays";
    EXPECT_EQ (got.source[1], 6);
    EXPECT_EQ (got.destination[1], 16);
    EXPECT_EQ (editor().getSourceBox (0).indexOfItemId (4), -1);
    EXPECT_EQ (routing + routes, 0);
}

TEST_F (ModulationMatrixEditorTest, RowsNeedRoomAndPaint)
{
    const auto full = ModulationMatrixEditor::computeLayout ({ 0, 0, 420, 230 }, 1.0f);
    ASSERT_FALSE (full.empty);
    EXPECT_TRUE (full.visible[5]);
    EXPECT_EQ (full.depth[0].getWidth(), 88);
    EXPECT_EQ (full.source[5].getBottom(), 230 - 4) << "rows sit at the bottom";

    EXPECT_TRUE (ModulationMatrixEditor::computeLayout ({ 0, 0, 8, 100 }, 1.0f).empty);
    const auto headersOnly = ModulationMatrixEditor::computeLayout ({ 0, 0, 200, 40 }, 1.0f);
    EXPECT_FALSE (headersOnly.empty);
    EXPECT_FALSE (headersOnly.visible[0]);

    for (const auto scale : testScales)
    {
        applyUiScale (panel, scale);
        panel.getEditor().resized(); // as the view lays its controls out again after a change of scale
        const auto image = paintComponent (panel);
        EXPECT_FALSE (inkBounds (image).isEmpty());
        if (juce::approximatelyEqual (scale, 1.0f))
        {
            editor().setRoutes (oneRoute (6, 1, 0.75f));
            writeSnapshot (paintComponent (panel), "ModulationMatrixPanel");
        }
    }
}

// The editor holds its accent and text colour; the live cells take a new one from it, the greyed cells of a
// switched-off row keep their own.
TEST_F (ModulationMatrixEditorTest, LiveCellsTakeTheEditorsNewColoursAndGreyedOnesKeepTheirOwn)
{
    auto set = oneRoute (6, 1, 0.75f); // row 1 live
    set.source[1] = 6;                 // row 2 waits for a destination, row 3 is empty
    editor().setRoutes (set);
    editor().setAccentColour (juce::Colours::red);
    const auto image = paintComponent (panel);

    struct Cell
    {
        const char* what;
        juce::Component* cell;
        bool live;
    };
    const Cell cells[] = {
        { "live source", &editor().getSourceBox (0), true },
        { "live depth", &editor().getDepthControl (0), true },
        { "live destination", &editor().getDestinationBox (0), true },
        { "source waiting for a destination", &editor().getSourceBox (1), true },
        { "depth waiting for a destination", &editor().getDepthControl (1), false },
        { "missing destination", &editor().getDestinationBox (1), false },
        { "empty row's source", &editor().getSourceBox (2), false },
        { "empty row's depth", &editor().getDepthControl (2), false },
    };
    for (const auto& cell : cells)
    {
        const auto outline = outlineIn (image, cell.cell->getBounds());
        if (cell.live)
            EXPECT_TRUE (reddish (outline)) << cell.what << ": " << outline.toDisplayString (true);
        else
            EXPECT_TRUE (greyish (outline)) << cell.what << ": " << outline.toDisplayString (true);
    }

    editor().setTextColour (juce::Colours::lime);
    const auto layout = ModulationMatrixEditor::computeLayout (editor().getLocalBounds(), 1.0f);
    const auto heading = boundsWhere (paintComponent (panel).getClippedImage (layout.sourceHeader),
                                      [] (juce::Colour c) { return c.getGreen() > c.getRed() + 60; });
    EXPECT_FALSE (heading.isEmpty()) << "the headings take the new text colour";
    EXPECT_EQ (editor().getSourceBox (0).findColour (juce::ComboBox::textColourId).withAlpha (1.0f),
               juce::Colours::lime)
        << "so does a live chooser's text";
}

// A row a user completes by choosing its destination lights its depth in the editor's current accent.
TEST_F (ModulationMatrixEditorTest, ARowCompletedByTheUserTakesTheEditorsAccent)
{
    ORVELLA_REQUIRE_DESKTOP();
    DesktopWindow window (420, 230);
    window.content().addAndMakeVisible (panel);
    ASSERT_TRUE (window.waitUntilFocused());
    editor().setRoutes (oneRoute (6, 1000, 0.75f));
    editor().setAccentColour (juce::Colours::red);
    auto& depth = editor().getDepthControl (0);
    ASSERT_TRUE (greyish (outlineIn (paintComponent (panel), depth.getBounds())));

    auto& destination = editor().getDestinationBox (0);
    window.click (destination.getBounds().getCentre());
    ASSERT_TRUE (chooseShownMenuItem (destination.getItemText (destination.indexOfItemId (1))));
    ASSERT_EQ (editor().getRoutes().destination[0], 1);
    EXPECT_TRUE (depth.isEnabled());
    const auto outline = outlineIn (paintComponent (panel), depth.getBounds());
    EXPECT_TRUE (reddish (outline)) << outline.toDisplayString (true);
}
