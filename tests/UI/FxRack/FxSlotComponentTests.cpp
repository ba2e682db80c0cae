#include "UI/Common/UiScale.h"
#include "FX/EffectParameters.h"
#include "UI/FxRack/FxParameterClipboard.h"
#include "UI/FxRack/FxRackPanel.h"
#include "UI/FxRack/FxSlotComponent.h"
#include "UI/FxRack/FxSlotLayout.h"
#include "../UiTestKit.h"

#include <vector>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;
using fx::EffectType;
using fx::RackType;

namespace
{
struct SlotRecorder
{
    std::vector<EffectType> types;
    std::vector<float> amounts;
    std::vector<bool> switches;
    int parameterChanges = 0;

    void attach (FxSlotComponent& slot)
    {
        slot.onEffectTypeChanged = [this] (EffectType t) { types.push_back (t); };
        slot.onAmountChanged = [this] (float a) { amounts.push_back (a); };
        slot.onEnabledChanged = [this] (bool e) { switches.push_back (e); };
        slot.onParametersChanged = [this] (const float*) { ++parameterChanges; };
    }
    bool silent() const { return types.empty() && amounts.empty() && switches.empty() && parameterChanges == 0; }
};

class FxSlotTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        FxParameterClipboard::clear();
        slot.setSize (1100, 170);
        recorder.attach (slot);
    }
    void TearDown() override
    {
        closeOpenValueEditor();
        FxParameterClipboard::clear();
    }

    bool menuItemEnabled (int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (slot.buildParameterMenu()); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled;
        return false;
    }

    FxSlotComponent slot;
    SlotRecorder recorder;
};
} // namespace

TEST_F (FxSlotTest, SettersRaiseNothingAndADifferentTypeLoadsItsDefaults)
{
    slot.setEffectType (EffectType::reverb);
    auto values = slot.getValues();
    values[2] = 0.9f;
    slot.setParameters (EffectType::reverb, values.data());
    slot.setEffectType (EffectType::reverb);
    EXPECT_EQ (slot.getValues()[2], 0.9f);
    slot.setEffectType (EffectType::delay);
    EXPECT_EQ (slot.getValues(), fx::getDefaultEffectParameters (EffectType::delay));
    slot.setAmount (2.0f);
    EXPECT_EQ (slot.getAmountField().getValueText(), "100%");
    slot.setSlotEnabled (false, false);
    EXPECT_TRUE (recorder.silent());
}

TEST_F (FxSlotTest, ChoosingDelayRaisesOnlyTheTypeCallback)
{
    slot.setParameters (EffectType::reverb, fx::getDefaultEffectParameters (EffectType::reverb).data());
    slot.setEffectType (EffectType::reverb);
    slot.getChooser().setSelectedId (3, juce::sendNotificationSync);

    ASSERT_EQ (recorder.types, std::vector<EffectType>{ EffectType::delay });
    EXPECT_EQ (recorder.parameterChanges, 0);
    EXPECT_TRUE (recorder.amounts.empty() && recorder.switches.empty());
    // The slot waits for its rack: still the reverb's fields.
    EXPECT_EQ (slot.getEffectType(), EffectType::reverb);
    EXPECT_EQ (slot.getField (2).getValueText(), "35%");
}

TEST_F (FxSlotTest, FieldsShowAndTypeValuesInTheirUnits)
{
    slot.setParameters (EffectType::reverb, fx::getDefaultEffectParameters (EffectType::reverb).data());
    EXPECT_EQ (slot.getField (2).getValueText(), "35%");
    EXPECT_FALSE (slot.getField (6).isVisible());

    slot.getField (2).setBounds (200, 54, 100, 28);
    ASSERT_TRUE (typeIntoValueEditor (slot.getField (2), { 10, 10 }, "50%"));
    EXPECT_NEAR (slot.getValues()[2], 0.5f, 1e-5f);
    EXPECT_EQ (slot.getField (2).getValueText(), "50%");
    EXPECT_EQ (recorder.parameterChanges, 1);

    slot.setParameters (EffectType::phaser, fx::getDefaultEffectParameters (EffectType::phaser).data());
    EXPECT_EQ (slot.getField (3).getValueText(), "3.6k");
    EXPECT_EQ (slot.getField (2).getValueText(), "150");
    ASSERT_TRUE (typeIntoValueEditor (slot.getField (3), { 10, 10 }, "5k"));
    EXPECT_NEAR (slot.getValues()[3], 5000.0f, 0.5f);

    // The amplifier's model is a choice box.
    slot.setParameters (EffectType::amplifier, fx::getDefaultEffectParameters (EffectType::amplifier).data());
    EXPECT_TRUE (slot.getChoiceBox (0).isVisible());
    EXPECT_FALSE (slot.getField (0).isVisible());
    EXPECT_EQ (slot.getChoiceBox (0).getText(), "Model A");
    slot.getChoiceBox (0).setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (slot.getValues()[0], 4.0f);
}

TEST_F (FxSlotTest, AmountFieldTypesPercentAndDoubleClickResets)
{
    slot.setAmount (0.4f);
    EXPECT_EQ (slot.getAmountField().getValueText(), "40%");
    ASSERT_TRUE (typeIntoValueEditor (slot.getAmountField(), { 10, 10 }, "25"));
    ASSERT_EQ (recorder.amounts, std::vector<float>{ 0.25f });
    MouseDriver (slot.getAmountField()).doubleClick ({ 10, 10 });
    EXPECT_EQ (recorder.amounts.back(), 0.0f);
    EXPECT_EQ (slot.getAmountField().getValueText(), "0%");
}

TEST_F (FxSlotTest, SwitchedOffSlotDimsEverythingButItsSwitch)
{
    slot.setHasOnOff (true);
    slot.setParameters (EffectType::reverb, fx::getDefaultEffectParameters (EffectType::reverb).data());
    clickCentre (slot.getOnOffButton());
    ASSERT_EQ (recorder.switches, std::vector<bool>{ false });
    EXPECT_EQ (slot.getOnOffButton().getLabel(), "Off");

    for (juce::Component* c : { (juce::Component*)&slot.getChooser(), (juce::Component*)&slot.getField (0),
                                (juce::Component*)&slot.getCurve(), (juce::Component*)&slot.getChoiceBox (3) })
    {
        EXPECT_FALSE (c->isEnabled());
        EXPECT_NEAR (c->getAlpha(), 0.34f, 0.005f);
    }
    EXPECT_TRUE (slot.getOnOffButton().isEnabled());
    EXPECT_FLOAT_EQ (slot.getOnOffButton().getAlpha(), 1.0f);

    slot.setSlotEnabled (true, true);
    EXPECT_EQ (recorder.switches.back(), true);
    EXPECT_FLOAT_EQ (slot.getField (0).getAlpha(), 1.0f);

    // Without a switch (Send rack) the slot is always active.
    slot.setSlotEnabled (false, false);
    slot.setHasOnOff (false);
    EXPECT_TRUE (slot.getField (0).isEnabled());
}

TEST_F (FxSlotTest, CopyAndPasteTravelOnlyBetweenSlotsOfOneType)
{
    slot.setEffectType (EffectType::reverb);
    auto values = fx::getDefaultEffectParameters (EffectType::reverb);
    values[0] = 321.0f;
    slot.setParameters (EffectType::reverb, values.data());
    EXPECT_FALSE (menuItemEnabled (2));
    slot.handleParameterMenuResult (1, EffectType::reverb);
    EXPECT_TRUE (menuItemEnabled (2));

    FxSlotComponent delay;
    SlotRecorder delayRecorder;
    delayRecorder.attach (delay);
    delay.setEffectType (EffectType::delay);
    bool pasteEnabled = true;
    for (juce::PopupMenu::MenuItemIterator it (delay.buildParameterMenu()); it.next();)
        if (it.getItem().itemID == 2)
            pasteEnabled = it.getItem().isEnabled;
    EXPECT_FALSE (pasteEnabled);

    FxSlotComponent other;
    SlotRecorder otherRecorder;
    otherRecorder.attach (other);
    other.setEffectType (EffectType::reverb);
    other.setAmount (0.3f);
    other.handleParameterMenuResult (2, EffectType::reverb);
    EXPECT_EQ (other.getValues()[0], 321.0f);
    EXPECT_EQ (otherRecorder.parameterChanges, 1);
    EXPECT_TRUE (otherRecorder.amounts.empty());

    // A result for a type the slot no longer holds is dropped.
    other.setEffectType (EffectType::chorus);
    other.handleParameterMenuResult (2, EffectType::reverb);
    EXPECT_EQ (other.getEffectType(), EffectType::chorus);
    EXPECT_EQ (otherRecorder.parameterChanges, 1);

    FxSlotComponent none;
    EXPECT_EQ (none.buildParameterMenu().getNumItems(), 0);
}

TEST (FxSlotLayout, SixFieldsInOneRowAndFiveColumnsForSevenToTen)
{
    const auto six = computeFxSlotLayout (1100, 170, 1.0f, 6, false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (six.cells[(size_t)i].getY(), six.chooser.getY()) << i;
    EXPECT_EQ (six.columns, 6);
    EXPECT_EQ (six.chooser, juce::Rectangle<int> (8, 54, 148, 30));
    EXPECT_EQ (six.amount, juce::Rectangle<int> (82, 94, 74, 30));

    const auto eight = computeFxSlotLayout (1100, 170, 1.0f, 8, false);
    EXPECT_EQ (eight.columns, 5);
    EXPECT_EQ (eight.cells[5].getY(), eight.amount.getY());
    EXPECT_EQ (eight.cells[5].getX(), eight.cells[0].getX());

    const auto eq = computeFxSlotLayout (1100, 170, 1.0f, 25, true);
    EXPECT_EQ (eq.curve.getY(), 2);
    EXPECT_EQ (eq.curve.getHeight(), 166);
    EXPECT_TRUE (eq.cells[0].isEmpty());

    for (const float scale : testScales)
    {
        const int width = (int)(1100 * scale);
        const auto l = computeFxSlotLayout (width, (int)(170 * scale), scale, 6, false);
        for (int i = 0; i < 6; ++i)
            EXPECT_LE (l.cells[(size_t)i].getRight(), width) << scale;
    }
}

TEST_F (FxSlotTest, PaintsEveryEffectAtEveryScale)
{
    slot.setHasOnOff (true);
    for (int type = 0; type < fx::numEffectTypes; ++type)
    {
        // The chooser shows the type, as the rack page sets it before the values.
        slot.setEffectType ((EffectType)type);
        slot.setParameters ((EffectType)type, fx::getDefaultEffectParameters ((EffectType)type).data());
        for (const float scale : { 0.5f, 1.0f, 2.0f })
        {
            setUiScale (slot, scale);
            slot.setSize ((int)(1100 * scale), (int)(170 * scale));
            const auto image = paintComponent (slot, 1.0f, juce::Colour (0xff141414));
            if (scale == 1.0f)
                writeSnapshot (image, "FxSlot-" + getFxChooserNames()[type]);
        }
        setUiScale (slot, 1.0f);
        slot.setSize (1100, 170);
    }
    slot.setSlotEnabled (false, false);
    writeSnapshot (paintComponent (slot, 1.0f, juce::Colour (0xff141414)), "FxSlot-Off");
}

// ---- The rack page ------------------------------------------------------------------------------------

namespace
{
class FxRackPanelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel.setSize (1200, 700);
        panel.onEffectTypeChanged = [this] (RackType r, int s, EffectType t)
        { log.add ("type " + juce::String ((int)r) + " " + juce::String (s) + " " + juce::String ((int)t)); };
        panel.onParametersChanged = [this] (RackType r, int s, const float* v)
        {
            lastParameters.assign (v, v + fx::numEffectParameters);
            log.add ("parameters " + juce::String ((int)r) + " " + juce::String (s));
        };
        panel.onAmountChanged = [this] (RackType r, int s, float a)
        { log.add ("amount " + juce::String ((int)r) + " " + juce::String (s) + " " + juce::String (a)); };
        panel.onEnabledChanged = [this] (RackType r, int s, bool e)
        { log.add ("enabled " + juce::String ((int)r) + " " + juce::String (s) + " " + juce::String ((int)e)); };
    }

    FxRackPanel panel;
    juce::StringArray log;
    std::vector<float> lastParameters;
};
} // namespace

TEST_F (FxRackPanelTest, RacksHaveTheirTitlesColoursAndControls)
{
    EXPECT_EQ (panel.getSlot (0).getCaption(), "Send FX 1");
    EXPECT_EQ (panel.getSlot (0).getAccentColour(), juce::Colour (0xffdc7492));
    EXPECT_TRUE (panel.getSlot (0).getAmountField().isVisible());
    EXPECT_FALSE (panel.getSlot (0).getOnOffButton().isVisible());

    panel.setGroupName ("");
    panel.setRackType (1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.getSlot (i).getCaption(), "Group FX " + juce::String (i + 1));
    EXPECT_EQ (panel.getSlot (0).getAccentColour(), juce::Colour (0xff765588));
    EXPECT_FALSE (panel.getSlot (0).getAmountField().isVisible());
    EXPECT_TRUE (panel.getSlot (0).getOnOffButton().isVisible());

    panel.setGroupName ("Strings");
    EXPECT_EQ (panel.getSlot (3).getCaption(), "Strings 4");

    panel.setRackType (2);
    EXPECT_EQ (panel.getSlot (3).getCaption(), "Master FX 4");
    EXPECT_EQ (panel.getSlot (3).getCaptionColour(), juce::Colour (0xffff8c42));
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (FxRackPanelTest, HiddenRackValuesShowWhenTheRackIs)
{
    panel.setSlotAmount (1, 2, 0.6f);
    EXPECT_EQ (panel.getSlot (2).getAmountField().getValueText(), "0%");
    panel.setSlotEffectType (1, 2, EffectType::chorus);
    EXPECT_EQ (panel.getSlot (2).getEffectType(), EffectType::none);
    panel.setSlotEnabled (1, 2, false);

    panel.setRackType (1);
    EXPECT_EQ (panel.getSlot (2).getAmountField().getValueText(), "60%");
    EXPECT_EQ (panel.getSlot (2).getEffectType(), EffectType::chorus);
    EXPECT_FALSE (panel.getSlot (2).isSlotEnabled());

    // Slots 4 and -1 are ignored everywhere.
    const auto values = fx::getDefaultEffectParameters (EffectType::reverb);
    for (const int bad : { 4, -1 })
    {
        panel.setSlotAmount (1, bad, 0.9f);
        panel.setSlotEffectType (1, bad, EffectType::reverb);
        panel.setSlotEnabled (1, bad, true);
        panel.setSlotParameters (1, bad, values.data());
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NE (panel.getSlot (i).getEffectType(), EffectType::reverb);
    EXPECT_FALSE (panel.getSlot (2).isSlotEnabled());
    EXPECT_TRUE (log.isEmpty());

    setUiScale (panel, 3.0f);
    EXPECT_EQ (panel.getScale(), 2.0f);
}

TEST_F (FxRackPanelTest, ChoosingAnEffectStartsItFromItsDefaults)
{
    panel.setRackType (2);
    panel.getSlot (2).getChooser().setSelectedId (4, juce::sendNotificationSync);

    EXPECT_EQ (log, juce::StringArray ({ "type 2 2 3", "parameters 2 2" }));
    const auto defaults = fx::getDefaultEffectParameters (EffectType::equaliser);
    EXPECT_EQ (lastParameters, std::vector<float> (defaults.begin(), defaults.end()));
    EXPECT_TRUE (panel.getSlot (2).getCurve().isVisible());

    log.clear();
    clickCentre (panel.getSlot (1).getOnOffButton());
    EXPECT_EQ (log, juce::StringArray ({ "enabled 2 1 0" }));
    panel.setSlotEnabled (2, 1, true);
    EXPECT_EQ (log.size(), 1);
}

TEST_F (FxRackPanelTest, SlotsStackFromTheTop)
{
    panel.setSize (1000, 402);
    EXPECT_EQ (panel.getSlot (0).getBounds(), juce::Rectangle<int> (50, 0, 926, 100));
    EXPECT_EQ (panel.getSlot (3).getBounds(), juce::Rectangle<int> (50, 300, 926, 102));
    writeSnapshot (paintComponent (panel, 1.0f, juce::Colour (0xff141414)), "FxRackPanel-Send");
}
