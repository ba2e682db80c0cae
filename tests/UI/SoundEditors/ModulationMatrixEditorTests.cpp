#include "UI/SoundEditors/ModulationMatrixEditor.h"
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
