#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiScale.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class AccentComboBoxLookAndFeelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel.setSize (300, 200);
        box.setLookAndFeel (&lookAndFeel);
        panel.addAndMakeVisible (box);
    }
    void TearDown() override { box.setLookAndFeel (nullptr); }

    /** The options of a menu opened from the box, as the box gives them. */
    juce::PopupMenu::Options fromBox() { return juce::PopupMenu::Options().withTargetComponent (&box); }

    AccentComboBoxLookAndFeel lookAndFeel;
    juce::Component panel; // holds the scale, as the main view does
    juce::ComboBox box;
};
} // namespace

TEST_F (AccentComboBoxLookAndFeelTest, MenuSizesFollowTheScale)
{
    struct Case
    {
        float scale;
        int itemHeight, separatorHeight, border, sineWidth;
        float fontHeight;
    };
    const Case cases[] = {
        { 0.5f, 24, 6, 2, 59, 7.0f },   { 0.67f, 24, 6, 3, 79, 9.38f },  { 0.75f, 24, 6, 3, 89, 10.5f },
        { 1.0f, 28, 6, 4, 118, 14.0f }, { 1.25f, 35, 8, 5, 148, 17.5f }, // 147.5 and 7.5 round up
        { 1.5f, 42, 9, 6, 177, 21.0f }, { 2.0f, 56, 12, 8, 236, 28.0f }, // 4 x 8.5 s + 34 s = 136 < 236
        { 0.1f, 24, 6, 2, 59, 7.0f },   { 3.0f, 56, 12, 8, 236, 28.0f }, // clamped
    };
    // A submenu's options carry no target: it follows the menu it came from, measured first.
    const juce::PopupMenu::Options submenu;
    for (const auto& c : cases)
    {
        setUiScale (panel, c.scale);
        for (const auto& options : { fromBox(), submenu })
        {
            const auto which = options.getTargetComponent() != nullptr ? "menu" : "submenu";
            int width = 0, height = 0;
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions ("Sine", false, 20, width, height, options);
            EXPECT_EQ (height, c.itemHeight) << c.scale << " " << which;
            EXPECT_EQ (width, c.sineWidth) << c.scale << " " << which;
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions ({}, true, 20, width, height, options);
            EXPECT_EQ (width, 1);
            EXPECT_EQ (height, c.separatorHeight) << c.scale << " " << which;
            EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (options), c.border) << c.scale << " " << which;
        }
        EXPECT_NEAR (lookAndFeel.getPopupMenuFont().getHeight(), c.fontHeight, 1e-4) << c.scale;
        EXPECT_TRUE (lookAndFeel.getPopupMenuFont().isBold());
    }

    // A long item is as wide as its characters ask.
    setUiScale (panel, 1.0f);
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions ("Sample and hold", false, 20, width, height, fromBox());
    EXPECT_EQ (width, 128 + 34);
}

TEST_F (AccentComboBoxLookAndFeelTest, AMenuTakesTheScaleOfTheComponentItWasOpenedFrom)
{
    juce::Component scaledRow;
    panel.addAndMakeVisible (scaledRow);
    setUiScale (panel, 1.5f);
    setUiScale (scaledRow, 0.75f);
    auto doomed = std::make_unique<juce::Component>();
    panel.addAndMakeVisible (*doomed);

    const juce::PopupMenu::Options none;
    struct Step
    {
        const char* what;
        std::function<juce::PopupMenu::Options()> options;
        float scale;
    };
    const Step steps[] = {
        { "a menu from nowhere, before any other", [&] { return none; }, 1.0f },
        { "a menu from the box", [&] { return fromBox(); }, 1.5f },
        { "its submenu", [&] { return none; }, 1.5f },
        { "a menu from a row with a scale of its own", [&] { return none.withTargetComponent (&scaledRow); }, 0.75f },
        { "its submenu", [&] { return none; }, 0.75f },
        { "a menu from a component about to go", [&] { return none.withTargetComponent (doomed.get()); }, 1.5f },
        { "a submenu once that component has gone",
          [&]
          {
              doomed.reset();
              return none;
          },
          1.0f },
    };
    for (const auto& step : steps)
        EXPECT_FLOAT_EQ (lookAndFeel.getMenuScale (step.options()), step.scale) << step.what;
}

TEST_F (AccentComboBoxLookAndFeelTest, ABoxInAScaledPanelOpensItsMenuAndSubmenuAtThatScale)
{
    ORVELLA_REQUIRE_DESKTOP();
    juce::PopupMenu more;
    more.addItem (11, "Eleven");
    more.addItem (12, "Twelve");
    box.addItem ("One", 1);
    box.addItem ("Two", 2);
    box.getRootMenu()->addSubMenu ("More", more);
    box.setSelectedId (1, juce::dontSendNotification);

    DesktopWindow window (400, 300);
    window.content().addAndMakeVisible (panel);
    ASSERT_TRUE (window.waitUntilFocused());

    const auto itemHeights = [] (juce::Component& menu)
    {
        std::vector<int> heights;
        for (auto* item : menu.getChildren())
            heights.push_back (item->getHeight());
        return heights;
    };
    for (const float scale : { 0.75f, 1.5f })
    {
        SCOPED_TRACE (scale);
        box.setBounds (10, 10, 160, 30);
        applyUiScale (panel, scale); // as the main view does; nobody hands the look-and-feel the scale
        auto* text = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (text, nullptr);
        EXPECT_FLOAT_EQ (text->getFont().getHeight(), std::min (30.0f * 0.58f, 14.0f * scale));
        const auto expectedHeight = std::max (24, (int)std::lround (28.0 * scale));

        window.click (box.getBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([] { return findShownMenu() != nullptr; }));
        auto* menu = findShownMenu();
        EXPECT_EQ (itemHeights (*menu), std::vector<int> (3, expectedHeight));

        juce::Component* moreItem = nullptr;
        for (auto* item : menu->getChildren())
            if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == "More")
                moreItem = item;
        ASSERT_NE (moreItem, nullptr);
        ASSERT_TRUE (moreItem->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::showMenu));
        ASSERT_TRUE (pumpUntil ([menu] { return findShownMenu() != menu; }));
        ASSERT_NE (findShownMenu(), nullptr);
        EXPECT_EQ (itemHeights (*findShownMenu()), std::vector<int> (2, expectedHeight));

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (pumpUntil ([] { return findShownMenu() == nullptr; }));
        pumpFor (10);
    }
    window.content().removeChildComponent (&panel);
}

TEST_F (AccentComboBoxLookAndFeelTest, AccentTintsChoosersAndMenus)
{
    EXPECT_EQ (lookAndFeel.getAccentColour(), palette::pitchAccent);
    lookAndFeel.setAccentColour (juce::Colour (0xff7f2a2a));
    const std::pair<int, juce::uint32> expected[] = {
        { juce::ComboBox::backgroundColourId, 0xff1e1e1e },
        { juce::ComboBox::outlineColourId, 0x9e7f2a2a },
        { juce::ComboBox::buttonColourId, 0x387f2a2a },
        { juce::ComboBox::arrowColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xf0cccccc },
        { juce::PopupMenu::backgroundColourId, 0xf7181818 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xad7f2a2a },
        { juce::PopupMenu::textColourId, 0xf0cccccc },
        { juce::PopupMenu::highlightedTextColourId, 0xffcccccc },
    };
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);
}

TEST_F (AccentComboBoxLookAndFeelTest, ChooserTextIsNeverSqueezed)
{
    setUiScale (panel, 0.5f);
    box.setSize (120, 30);
    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 118, 28));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 7.0f); // min (30 x 0.58, 14 s)
    EXPECT_EQ (label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
}

TEST_F (AccentComboBoxLookAndFeelTest, TickedInactiveItemUsesTheAccentAtReducedAlpha)
{
    lookAndFeel.setAccentColour (juce::Colour (0xff7f2a2a));
    const auto drawItem = [&] (bool active, bool highlighted, bool ticked)
    {
        return paintImage (160, 28,
                           [&] (juce::Graphics& g)
                           {
                               juce::PopupMenu::Item item ("MMMMMMMM");
                               item.setEnabled (active).setTicked (ticked);
                               lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, 160, 28 }, highlighted, item,
                                                                         fromBox());
                           });
    };
    // The most opaque text pixel carries the text colour's alpha.
    const auto strongest = [] (const juce::Image& image)
    {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };
    const auto inactiveTicked = strongest (drawItem (false, false, true));
    EXPECT_NEAR (inactiveTicked.getAlpha(), 107, 3); // 255 x 0.42
    EXPECT_TRUE (coloursNear (inactiveTicked.withAlpha ((juce::uint8)255), juce::Colour (0xff7f2a2a), 3));

    const auto activeTicked = strongest (drawItem (true, false, true));
    EXPECT_GT (activeTicked.getAlpha(), 250);

    // A highlighted active item is filled with the menu highlight.
    const auto lit = drawItem (true, true, false);
    EXPECT_TRUE (coloursNear (lit.getPixelAt (6, 4), juce::Colour (0xad7f2a2a), 3));
    writeSnapshot (lit, "AccentComboBoxLookAndFeel_HighlightedItem");
}
