#include "UI/Groups/GroupSettingsPanel.h"
#include "../UiTestKit.h"

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;
using State = GroupSettingsPanel::State;

namespace
{
class GroupSettingsPanelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel.setSize (738, 149);
        panel.onSettingsChanged = [this] { ++settingsChanges; };
        panel.onDrumCcChanged = [this] (const State& state, GroupSettingsPanel::DrumCcChange change)
        {
            ++drumChanges;
            lastDrumState = state;
            lastChange = change;
        };
        panel.onPortamentoStateChanged = [this] (const PortamentoControlState&) { ++portamentoChanges; };
    }

    void TearDown() override { closeOpenValueEditor(); }

    EnvelopeParameterControl& control (const char* id)
    {
        auto* found = dynamic_cast<EnvelopeParameterControl*> (panel.findChildWithID (id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    juce::Component& child (const char* id) { return *panel.findChildWithID (id); }
    juce::ComboBox& box (const char* id) { return *dynamic_cast<juce::ComboBox*> (panel.findChildWithID (id)); }

    /** A user edit: the control's value changed with its callback. */
    void edit (const char* id, float value) { control (id).setValue (value, juce::sendNotificationSync); }

    void enterDrums()
    {
        panel.setDrumModeActive (true);
        panel.setGroupTargeted (true);
    }

    GroupSettingsPanel panel;
    int settingsChanges = 0, drumChanges = 0, portamentoChanges = 0;
    State lastDrumState;
    GroupSettingsPanel::DrumCcChange lastChange;
};
} // namespace

TEST_F (GroupSettingsPanelTest, StatesLoadWithoutCallbacksAndReadBackWithinTheirRanges)
{
    struct Case
    {
        const char* what;
        void (*edit) (State&);
        bool (*check) (const State&);
    };
    const Case cases[] = {
        { "defaults", [] (State&) {},
          [] (const State& s)
          {
              const State d;
              return s.triggerChoice == d.triggerChoice && s.polyphonyChoice == 6 && s.polyphony == 32 &&
                     s.keyLow == 0 && s.keyHigh == 127 && s.velocityLow == 1 && s.velocityHigh == 127 &&
                     s.ccNumber == -1 && s.transpose == 0 && std::abs (s.ccCrossfadePercent - 30.0f) < 1e-4f &&
                     s.ccCrossfadeCurve == 1 && s.centerKey == 60 && s.portamentoLimit == 127;
          } },
        { "custom voices", [] (State& s) { s.polyphony = 12, s.polyphonyChoice = 1012; },
          [] (const State& s) { return s.polyphonyChoice == 1012 && s.polyphony == 12; } },
        { "the choice decides", [] (State& s) { s.polyphony = 48, s.polyphonyChoice = 6; },
          [] (const State& s) { return s.polyphonyChoice == 6 && s.polyphony == 32; } },
        { "unknown exclusive group", [] (State& s) { s.exclusiveGroupChoice = 40; },
          [] (const State& s) { return s.exclusiveGroupChoice == 1; } },
        { "inverted keys", [] (State& s) { s.keyLow = 100, s.keyHigh = 20; },
          [] (const State& s) { return s.keyLow == 100 && s.keyHigh == 100; } },
        { "controller range unordered", [] (State& s) { s.ccLow = 100, s.ccHigh = 20; },
          [] (const State& s) { return s.ccLow == 100 && s.ccHigh == 20; } },
        { "controller off", [] (State& s) { s.ccNumber = -5; }, [] (const State& s) { return s.ccNumber == -1; } },
        { "controller 0", [] (State& s) { s.ccNumber = 0; }, [] (const State& s) { return s.ccNumber == 0; } },
        { "transpose", [] (State& s) { s.transpose = 30; }, [] (const State& s) { return s.transpose == 24; } },
        { "velocities", [] (State& s) { s.velocityLow = 20, s.velocityHigh = 90; },
          [] (const State& s) { return s.velocityLow == 20 && s.velocityHigh == 90; } },
        { "gain curve, carried crossfade block",
          [] (State& s) { s.ccCrossfadeCurve = 0, s.xfinSet = true, s.xfinLow = 3, s.xfoutHigh = 90; },
          [] (const State& s) { return s.ccCrossfadeCurve == 0 && s.xfinSet && s.xfinLow == 3 && s.xfoutHigh == 90; } },
        { "glide clamps", [] (State& s) { s.portamentoLimit = 40, s.portamentoMs = 600.0f; },
          [] (const State& s) { return s.portamentoLimit == 127 && s.portamentoMs == 500.0f; } },
        { "glide limit 0", [] (State& s) { s.portamentoLimit = 0; },
          [] (const State& s) { return s.portamentoLimit == 1; } },
        { "carried values",
          [] (State& s) {
              s.sends = { 0.1f, 0.2f, 0.3f, 0.4f }, s.centerKey = 300, s.roundRobinPosition = 0;
          },
          [] (const State& s)
          {
              return s.sends == std::array<float, 4>{ 0.1f, 0.2f, 0.3f, 0.4f } && s.centerKey == 127 &&
                     s.roundRobinPosition == 1;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State state;
        c.edit (state);
        const auto portamentoBefore = portamentoChanges;
        panel.setState (state);
        EXPECT_TRUE (c.check (panel.getState()));
        EXPECT_EQ (settingsChanges + drumChanges, 0);
        EXPECT_EQ (portamentoChanges, portamentoBefore + 1); // the portamento page follows every load
    }

    // A custom count is added once.
    State twelve;
    twelve.polyphony = 12;
    twelve.polyphonyChoice = 1012;
    const auto items = box ("polyphony").getNumItems();
    panel.setState (twelve);
    EXPECT_EQ (box ("polyphony").getNumItems(), items);

    panel.setRoundRobinState (2, 0);
    EXPECT_EQ (panel.getState().roundRobinChoice, 3);
    EXPECT_EQ (panel.getState().roundRobinPosition, 1);
    panel.setRoundRobinState (7, 3);
    EXPECT_EQ (panel.getState().roundRobinChoice, 3);
    EXPECT_EQ (panel.getState().roundRobinPosition, 3);
    EXPECT_EQ (settingsChanges, 0);
}

TEST_F (GroupSettingsPanelTest, RangeEndsPushTheirPartnersAndDrumEditsCarryTheirFlags)
{
    enterDrums();

    // Controller range: the low end dragged above the high end pushes it, and both flags are set.
    panel.setState (
        []
        {
            State s;
            s.ccLow = 10;
            s.ccHigh = 40;
            return s;
        }());
    edit ("ccLow", 100.0f / 127.0f);
    EXPECT_EQ (control ("ccHigh").getValueText(), "100");
    ASSERT_EQ (drumChanges, 1);
    EXPECT_TRUE (lastChange.ccLowChanged && lastChange.ccHighChanged);
    EXPECT_FALSE (lastChange.ccNumberChanged);
    EXPECT_EQ (lastDrumState.ccHigh, 100);
    edit ("ccHigh", 110.0f / 127.0f);
    EXPECT_TRUE (lastChange.ccHighChanged);
    EXPECT_FALSE (lastChange.ccLowChanged);

    // Key range: pushed with the same note name, but a drum note's keys report nothing.
    panel.setState (
        []
        {
            State s;
            s.keyHigh = 40;
            return s;
        }());
    edit ("keyLow", 90.0f / 127.0f);
    EXPECT_EQ (control ("keyHigh").getValueText(), control ("keyLow").getValueText());
    EXPECT_EQ (control ("keyLow").getValueText(), "F#6");
    EXPECT_EQ (settingsChanges, 0);

    // Velocity: the high end below the low end pushes it down; raised in both modes.
    panel.setState (
        []
        {
            State s;
            s.velocityLow = 80;
            return s;
        }());
    edit ("velocityHigh", 49.0f / 126.0f);
    EXPECT_EQ (panel.getState().velocityLow, 50);
    EXPECT_EQ (settingsChanges, 1);

    // The lowest controller position is off; it greys the crossfade and reports only the number.
    edit ("ccTrigger", 65.0f / 128.0f);
    EXPECT_TRUE (control ("xfadeWidth").isEnabled());
    edit ("ccTrigger", 0.0f);
    EXPECT_EQ (control ("ccTrigger").getValueText(), "Off");
    EXPECT_FALSE (control ("xfadeWidth").isEnabled());
    EXPECT_FALSE (box ("xfadeCurve").isEnabled());
    EXPECT_TRUE (lastChange.ccNumberChanged);
    EXPECT_FALSE (lastChange.ccLowChanged || lastChange.ccHighChanged || lastChange.xfadePercentChanged);
    EXPECT_EQ (lastDrumState.ccNumber, -1);

    // Any change of the width makes it apply from then on.
    panel.setState (
        []
        {
            State s;
            s.ccNumber = 64;
            s.xfinSet = s.xfoutSet = true;
            return s;
        }());
    edit ("xfadeWidth", 0.5f);
    EXPECT_TRUE (lastChange.xfadePercentChanged);
    EXPECT_FALSE (lastDrumState.xfinSet || lastDrumState.xfoutSet);
    EXPECT_FLOAT_EQ (lastDrumState.ccCrossfadePercent, 50.0f);

    box ("xfadeCurve").setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (lastChange.xfadeCurveChanged);
    EXPECT_EQ (lastDrumState.ccCrossfadeCurve, 0);

    // In Tone mode the same edits are plain settings changes.
    panel.setDrumModeActive (false);
    const auto drumBefore = drumChanges;
    edit ("ccLow", 0.5f);
    edit ("keyLow", 0.2f);
    EXPECT_EQ (drumChanges, drumBefore);
    EXPECT_EQ (settingsChanges, 3);
}

TEST_F (GroupSettingsPanelTest, TypedTextsGoThroughTheConverters)
{
    panel.setState (
        []
        {
            State s;
            s.ccNumber = 10;
            return s;
        }());

    ASSERT_TRUE (typeIntoValueEditor (control ("keyLow"), { 5, 5 }, "F#3"));
    EXPECT_EQ (panel.getState().keyLow, 54);
    ASSERT_TRUE (typeIntoValueEditor (control ("keyHigh"), { 5, 5 }, "200"));
    EXPECT_EQ (panel.getState().keyHigh, 127);

    ASSERT_TRUE (typeIntoValueEditor (control ("xfadeWidth"), { 5, 5 }, "12.5"));
    EXPECT_EQ (control ("xfadeWidth").getValueText(), "13%");
    EXPECT_NEAR (panel.getState().ccCrossfadePercent, 12.5f, 1e-4f);
    for (const char* noValue : { "abc", "nan" })
    {
        ASSERT_TRUE (typeIntoValueEditor (control ("xfadeWidth"), { 5, 5 }, noValue));
        EXPECT_NEAR (panel.getState().ccCrossfadePercent, 12.5f, 1e-4f) << noValue;
    }

    ASSERT_TRUE (typeIntoValueEditor (control ("ccTrigger"), { 5, 5 }, "64"));
    EXPECT_EQ (panel.getState().ccNumber, 64);
    ASSERT_TRUE (typeIntoValueEditor (control ("ccTrigger"), { 5, 5 }, "off"));
    EXPECT_EQ (panel.getState().ccNumber, -1);
    EXPECT_EQ (control ("ccTrigger").getValueText(), "Off");
}

TEST_F (GroupSettingsPanelTest, DrumModeCaptionsVisibilityAndEnabling)
{
    const auto label = [&] (const char* id) { return dynamic_cast<juce::Label&> (child (id)).getText(); };

    EXPECT_EQ (label ("velocityLabel"), "Vel Range");
    EXPECT_FALSE (child ("velocityCaption").isVisible());
    EXPECT_TRUE (child ("transpose").isVisible());
    EXPECT_TRUE (child ("polyphony").isEnabled());
    EXPECT_TRUE (control ("ccTrigger").isEnabled());

    panel.setDrumModeActive (true);
    EXPECT_EQ (label ("velocityCaption"), "High Velocity");
    EXPECT_EQ (label ("velocityLabel"), "Low Velocity");
    EXPECT_TRUE (child ("velocityCaption").isVisible());
    EXPECT_FALSE (child ("transpose").isVisible());
    EXPECT_FALSE (child ("portamentoToggle").isVisible());
    EXPECT_FALSE (child ("keyLow").isVisible());
    EXPECT_FALSE (child ("polyphony").isEnabled());
    EXPECT_FALSE (control ("ccTrigger").isEnabled()); // until a group is targeted
    panel.setGroupTargeted (true);
    EXPECT_TRUE (control ("ccTrigger").isEnabled());

    // Round-robin controls follow availability and what is editable.
    EXPECT_FALSE (child ("roundRobin").isEnabled());
    panel.setRoundRobinAvailable (true);
    EXPECT_TRUE (child ("roundRobin").isEnabled());
    EXPECT_FALSE (child ("rrPosition").isEnabled());
    panel.setRoundRobinPositionEditable (true);
    EXPECT_TRUE (child ("rrPosition").isEnabled());

    // A switched-off group: everything grey, and no mouse input reaches the panel.
    panel.setTargetEnabled (false);
    EXPECT_EQ (panel.getTitleColour(), juce::Colour (0xff4d4d4d));
    bool self = true, children = true;
    panel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    for (const char* id : { "trigger", "repeat", "exclusiveGroup", "roundRobin", "rrPosition", "ccTrigger", "ccLow",
                            "velocityHigh", "xfadeWidth" })
        EXPECT_FALSE (child (id).isEnabled()) << id;
    panel.setTargetEnabled (true);
    EXPECT_EQ (panel.getTitleColour(), juce::Colour (0xff644c71));
    EXPECT_TRUE (child ("trigger").isEnabled());
}

TEST_F (GroupSettingsPanelTest, MixedValuesShowMulUntilTheNextLoad)
{
    panel.showMixedCcValues (true, true, true, true, true);
    EXPECT_NE (control ("ccTrigger").getValueText(), "MUL"); // Tone mode shows no mixed controller values

    enterDrums();
    panel.setState (
        []
        {
            State s;
            s.ccNumber = 5;
            return s;
        }());
    panel.showMixedCcValues (true, false, true, true, true);
    EXPECT_EQ (control ("ccTrigger").getValueText(), "MUL");
    EXPECT_EQ (control ("ccLow").getValueText(), "0");
    EXPECT_EQ (control ("ccHigh").getValueText(), "MUL");
    EXPECT_EQ (control ("xfadeWidth").getValueText(), "MUL");
    EXPECT_EQ (box ("xfadeCurve").getSelectedId(), 0);
    EXPECT_EQ (box ("xfadeCurve").getText(), "MUL");
    EXPECT_EQ (panel.getState().ccNumber, 5); // values stay

    auto& position = dynamic_cast<IntegerDragControl&> (child ("rrPosition"));
    panel.setRoundRobinPositionMixed (true);
    EXPECT_TRUE (position.isMixedValue());
    panel.setRoundRobinState (1, 2);
    EXPECT_FALSE (position.isMixedValue());
    EXPECT_EQ (drumChanges + settingsChanges, 0);
}

TEST_F (GroupSettingsPanelTest, PortamentoToggleOnlyAsksTheMainView)
{
    std::vector<bool> toggles;
    panel.onPortamentoEditorToggled = [&] (bool shown) { toggles.push_back (shown); };
    auto& toggle = dynamic_cast<juce::TextButton&> (child ("portamentoToggle"));

    toggle.triggerClick();
    pumpUntil ([&] { return !toggles.empty(); });
    EXPECT_EQ (toggles, std::vector<bool>{ true });
    EXPECT_EQ (toggle.getButtonText(), "Show");
    panel.setPortamentoEditorShown (true);
    EXPECT_EQ (toggle.getButtonText(), "Hide");

    PortamentoControlState p;
    p.limit = 40;
    p.timeMs = 600.0f;
    panel.setPortamentoControlState (p);
    EXPECT_EQ (panel.getPortamentoControlState().limit, 127);
    EXPECT_EQ (panel.getState().portamentoMs, 500.0f);
}

TEST_F (GroupSettingsPanelTest, FieldsTakeTheirCellsInBothModesAndScales)
{
    using R = juce::Rectangle<int>;
    panel.resized();
    // The last column is as wide as "Exclusive Group" (107), the others share the rest: 91, 91, 91, 90, 90, 90.
    EXPECT_EQ (child ("trigger").getBounds(), R (20, 53, 91, 28));
    EXPECT_EQ (child ("repeat").getBounds(), R (20, 109, 91, 28));
    EXPECT_EQ (child ("ccLow").getBounds(), R (119, 109, 43, 28));
    EXPECT_EQ (child ("ccHigh").getBounds(), R (166, 109, 44, 28));
    EXPECT_EQ (child ("keyLow").getBounds(), R (415, 53, 43, 28));
    EXPECT_EQ (child ("velocityHigh").getBounds(), R (462, 109, 43, 28));
    EXPECT_EQ (child ("portamentoToggle").getBounds(), R (513, 109, 90, 28));
    EXPECT_EQ (child ("polyphony").getBounds(), R (611, 53, 107, 28));
    EXPECT_EQ (child ("exclusiveGroup").getBounds(), R (611, 109, 107, 28));
    EXPECT_TRUE (child ("velocityCaption").getBounds().isEmpty());

    panel.setDrumModeActive (true);
    EXPECT_EQ (child ("polyphony").getBounds(), R (492, 53, 109, 28));
    EXPECT_EQ (child ("velocityHigh").getBounds(), R (609, 53, 109, 28));
    EXPECT_EQ (child ("velocityLow").getBounds(), R (609, 109, 109, 28));
    EXPECT_EQ (child ("velocityCaption").getBounds(), R (609, 33, 109, 18));
    EXPECT_EQ (child ("ccHigh").getBounds(), R (138 + 57, 109, 53, 28));
    EXPECT_TRUE (child ("keyLow").getBounds().isEmpty());

    panel.setDrumModeActive (false);
    applyUiScale (panel, 2.0f);
    panel.setSize (1476, 298);
    EXPECT_EQ (child ("trigger").getBounds(), R (40, 107, 183, 56));
    EXPECT_EQ (control ("ccTrigger").getScale(), 2.0f);
    EXPECT_EQ (findUiScale (child ("portamentoToggle")), 2.0f);

    // Too small to hold anything: the children keep their places.
    const auto before = child ("trigger").getBounds();
    panel.setSize (1476, 20);
    EXPECT_EQ (child ("trigger").getBounds(), before);
}
