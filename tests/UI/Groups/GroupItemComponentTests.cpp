#include "UI/Groups/GroupItemComponent.h"

#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class GroupItemComponentTest : public UiTest
{
protected:
    GroupItemComponent row{ 3, "Piano" };
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys ctrl =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    const juce::ModifierKeys ctrlShift =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier |
                            juce::ModifierKeys::shiftModifier);

    void commitLabelText (const juce::String& text)
    {
        auto& label = row.getNameLabel();
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    }
};

} // namespace

TEST_F (GroupItemComponentTest, NamesRenamesAndRefusals)
{
    EXPECT_EQ (GroupItemComponent (7, {}).name, "Group 7");

    std::vector<std::pair<juce::String, juce::String>> asked;
    bool accept = true;
    row.onRename = [&] (const juce::String& oldName, const juce::String& newName)
    {
        asked.emplace_back (oldName, newName);
        return accept;
    };

    commitLabelText ("  Keys  ");
    EXPECT_EQ (row.name, "Keys");
    EXPECT_EQ (row.getNameLabel().getText(), "Keys");

    commitLabelText ("Keys   "); // only trailing spaces: still asked, with equal names
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[1], std::make_pair (juce::String ("Keys"), juce::String ("Keys")));

    commitLabelText ("   "); // blank becomes the default name
    EXPECT_EQ (row.name, "Group 3");

    accept = false;
    commitLabelText ("Refused");
    EXPECT_EQ (row.name, "Group 3");
    EXPECT_EQ (row.getNameLabel().getText(), "Group 3");

    row.setGroupName ("  ");
    EXPECT_EQ (row.name, "Group 3");
    EXPECT_EQ (asked.size(), 4u); // setGroupName asks nobody
}

TEST_F (GroupItemComponentTest, PressesReachTheRightCallback)
{
    row.setBounds (0, 0, 300, 48);
    std::vector<juce::String> raised;
    row.onClick = [&] (const juce::MouseEvent&) { raised.push_back ("click"); };
    row.onContextMenu = [&] (juce::Point<int>) { raised.push_back ("menu"); };
    row.onDragStart = [&] (const juce::MouseEvent&) { raised.push_back ("start"); };
    row.onDragMove = [&] (const juce::MouseEvent&) { raised.push_back ("move"); };
    row.onDragEnd = [&] (const juce::MouseEvent&) { raised.push_back ("end"); };

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {
        { "plain", left, { "click" } },
        { "ctrl drags", ctrl, { "start", "move", "end" } },
        { "ctrl and shift is a click", ctrlShift, { "click" } },
        { "right", juce::ModifierKeys::rightButtonModifier, { "menu" } },
    };
    for (const auto& c : cases)
    {
        raised.clear();
        MouseDriver mouse (row);
        mouse.press ({ 60, 20 }, c.mods);
        mouse.dragTo ({ 60, 40 }, c.mods);
        mouse.release();
        EXPECT_EQ (raised, c.expected) << c.what;
        EXPECT_FALSE (row.dragArmed) << c.what;
    }

    // presses that begin on the switch belong to the switch
    raised.clear();
    auto& power = row.getEnableSwitch();
    row.mouseDown (makeMouseEvent (power, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (raised.empty());
}

TEST_F (GroupItemComponentTest, SwitchAndEnabledState)
{
    std::vector<bool> reported;
    row.onEnableChanged = [&] (bool on) { reported.push_back (on); };

    row.setGroupEnabled (true, true); // unchanged
    row.setGroupEnabled (false, false);
    EXPECT_FALSE (row.enabled);
    EXPECT_FALSE (row.getEnableSwitch().getToggleState());
    EXPECT_TRUE (reported.empty());

    row.getEnableSwitch().triggerClick();
    pumpFor (20);
    EXPECT_TRUE (row.enabled);
    EXPECT_EQ (reported, std::vector<bool>{ true });
}

TEST_F (GroupItemComponentTest, LayoutAtSeveralScales)
{
    struct Case
    {
        const char* what;
        int width, height;
        float scale;
        int level;
        bool badge;
        juce::Rectangle<int> label, power, badgeBox;
    };
    const Case cases[] = {
        { "level 0 sits one pixel in", 300, 48, 1.0f, 0, false, { 11, 5, 243, 38 }, { 264, 10, 28, 28 }, {} },
        { "badge space", 300, 48, 1.0f, 0, true, { 11, 5, 197, 38 }, { 264, 10, 28, 28 }, { 218, 13, 40, 22 } },
        { "indented layer", 300, 48, 1.0f, 1, false, { 28, 5, 226, 38 }, { 264, 10, 28, 28 }, {} },
        { "clamped level", 300, 48, 1.0f, 9, false, { 82, 5, 172, 38 }, { 264, 10, 28, 28 }, {} },
        { "scale 2", 600, 96, 2.0f, 0, true, { 21, 10, 395, 76 }, { 528, 20, 56, 56 }, { 436, 26, 80, 44 } },
        { "narrower than the margins", 10, 48, 1.0f, 0, false, { 10, 5, 0, 38 }, { 8, 10, 0, 0 }, {} },
    };
    for (const auto& c : cases)
    {
        const auto layout = computeGroupItemLayout (c.width, c.height, c.scale, c.level, c.badge);
        EXPECT_EQ (layout.label, c.label) << c.what;
        EXPECT_EQ (layout.enableSwitch, c.power) << c.what;
        EXPECT_EQ (layout.badge, c.badgeBox) << c.what;
    }

    row.setRoundRobin (1, 2);
    EXPECT_TRUE (row.showsBadge());
    row.setLayerItem (true);
    EXPECT_FALSE (row.showsBadge()); // a layer row keeps no badge space whatever its fields say
}

TEST_F (GroupItemComponentTest, ColoursByState)
{
    struct Case
    {
        bool selected, layer, enabled;
        juce::uint32 top, bottom, name;
    };
    const Case cases[] = {
        { true, false, true, 0xff644c71, 0xff2f1f37, 0xfacccccc },
        { false, true, true, 0xff262626, 0xff0e0e0e, 0xadcccccc },
        { false, false, true, 0xff323232, 0xff141414, 0xd6cccccc },
        { true, false, false, 0xff3d3d3d, 0xff323232, 0xff4d4d4d },
        { false, true, false, 0xff2e2e2e, 0xff292929, 0xff4d4d4d },
        { false, false, false, 0xff303030, 0xff2a2a2a, 0xff4d4d4d },
    };
    for (const auto& c : cases)
    {
        const auto [top, bottom] = groupItemColours (c.selected, c.layer, c.enabled);
        const auto where = ::testing::Message() << c.selected << c.layer << c.enabled;
        EXPECT_TRUE (coloursNear (top, juce::Colour (c.top), 1)) << where;
        EXPECT_TRUE (coloursNear (bottom, juce::Colour (c.bottom), 1)) << where;
        EXPECT_EQ (groupItemNameColour (c.selected, c.layer, c.enabled).getARGB(), c.name) << where;

        GroupItemComponent item (1, "Name");
        item.setLayerItem (c.layer);
        item.setSelected (c.selected);
        item.setGroupEnabled (c.enabled, false);
        EXPECT_EQ (item.getNameLabel().findColour (juce::Label::textColourId).getARGB(), c.name) << where;
    }
}

TEST_F (GroupItemComponentTest, PaintedRowsAtSeveralScales)
{
    for (float scale : testScales)
    {
        struct Look
        {
            const char* name;
            bool selected, layer, enabled;
            int mode, position;
            bool badge;
        };
        const Look looks[] = {
            { "group-rr", false, false, true, 1, 2, true }, { "selected-rr", true, false, true, 2, 3, true },
            { "off-rr", false, false, false, 1, 1, true },  { "layer-rr", false, true, true, 1, 2, false },
            { "plain", false, false, true, 0, 0, false },
        };
        for (const auto& look : looks)
        {
            GroupItemComponent item (1, "Strings");
            setUiScale (item, scale);
            item.setLayerItem (look.layer);
            item.setSelected (look.selected);
            item.setGroupEnabled (look.enabled, false);
            item.setRoundRobin (look.mode, look.position);
            item.setBounds (0, 0, scaledLength (300.0f, scale), scaledLength (48.0f, scale));
            const auto image = paintComponent (item);
            writeSnapshot (image, juce::String ("GroupItem-") + look.name + "-" + juce::String (scale));

            // the badge shows exactly where a row without round robin differs
            item.setRoundRobin (0, 0);
            const auto plain = paintComponent (item);
            item.setRoundRobin (look.mode, look.position);
            EXPECT_EQ (!imagesNear (image, plain, 0), look.badge) << look.name << " " << scale;
            if (look.badge)
            {
                juce::Rectangle<int> changed;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (!coloursNear (image.getPixelAt (x, y), plain.getPixelAt (x, y), 0))
                            changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                        : changed.getUnion ({ x, y, 1, 1 });
                const auto badge = computeGroupItemLayout (item.getWidth(), item.getHeight(), scale, 0, true).badge;
                EXPECT_TRUE (badge.expanded (2).contains (changed)) << look.name << " " << scale;
            }

            // the body's middle left, below the label's inset, carries the state's gradient
            const auto probe = image.getPixelAt (item.getWidth() / 2, item.getHeight() - 3);
            const auto [top, bottom] = groupItemColours (look.selected, look.layer, look.enabled);
            EXPECT_TRUE (coloursNear (
                probe, top.interpolatedWith (bottom, (float)(item.getHeight() - 3) / (float)item.getHeight()), 6))
                << look.name << " " << scale;
        }
    }
}
