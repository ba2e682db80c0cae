#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "Model/GroupPanelState.h"
#include "Model/PortamentoControlState.h"
#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/SFZPanel.h"

#include <array>
#include <functional>

namespace orvella::ui
{
/** The playback settings of the selected group, or in Drums mode of the selected drum notes: trigger, repeat,
    polyphony, round robin, exclusive group, controller trigger and crossfade, key and velocity ranges,
    transpose and the portamento editor's toggle. It holds its values in its controls, hands them over as a
    State and reports every user edit through its callbacks; loading a state raises none of them (except the
    portamento state's). Controls carry component ids ("trigger", "keyLow", "ccTrigger", ...) for the main
    view's wiring and the tests. Message thread only. */
class GroupSettingsPanel : public SFZPanel
{
public:
    using State = GroupPanelState;

    /** Which controller values a Drums-mode edit changed. */
    struct DrumCcChange
    {
        bool ccNumberChanged = false;
        bool ccLowChanged = false;
        bool ccHighChanged = false;
        bool xfadeCurveChanged = false;
        bool xfadePercentChanged = false;
    };

    enum ChoiceField
    {
        triggerField = 0,
        repeatField = 1,
        polyphonyField = 2,
        roundRobinField = 3,
        exclusiveGroupField = 4
    };

    GroupSettingsPanel();
    ~GroupSettingsPanel() override;

    std::function<void()> onSettingsChanged;
    std::function<void (const State&, DrumCcChange)> onDrumCcChanged;
    std::function<void (int)> onRoundRobinPositionChanged;
    std::function<void (const PortamentoControlState&)> onPortamentoStateChanged;
    std::function<void (bool)> onPortamentoEditorToggled;

    State getState() const;
    /** Shows the values; with a notification other than dontSendNotification, onSettingsChanged follows once. */
    void setState (const State&, juce::NotificationType = juce::dontSendNotification);
    /** Mode 0, 1, 2 selects Off, Sequential, Random; other modes keep the choice. */
    void setRoundRobinState (int mode, int position);
    /** Selects the id without notification, or the first item when the box has no such id. */
    void selectChoiceById (int field, int id);
    int getChoiceId (int field) const;
    void setPortamentoControlState (const PortamentoControlState&);
    const PortamentoControlState& getPortamentoControlState() const { return portamentoState; }

    void setDrumModeActive (bool drums);
    bool isDrumModeActive() const { return drumModeActive; }
    /** While false every field is greyed and nothing takes mouse input. */
    void setTargetEnabled (bool enabled);
    void setPortamentoEditorShown (bool shown);
    void setGroupTargeted (bool);
    void setRoundRobinAvailable (bool);
    void setRoundRobinModeEditable (bool);
    void setRoundRobinPositionEditable (bool);
    void setRoundRobinPositionMixed (bool);
    /** Drums mode only: marks the controls whose values differ across the selection with "MUL". */
    void showMixedCcValues (bool ccNumber, bool ccLow, bool ccHigh, bool curve, bool percent);

    juce::Colour getTitleColour() const { return secondaryTitleColour; }

    void resized() override;

private:
    void loadState (const State&);

    struct Field
    {
        juce::Label label;
        TitledComboBox box;
    };

    struct RangeField
    {
        juce::Label caption, label;
        EnvelopeParameterControl low{ {} }, high{ {} };
    };

    struct ValueField
    {
        juce::Label caption;
        EnvelopeParameterControl control{ {} };
    };

    struct ButtonField
    {
        juce::Label caption;
        juce::TextButton button;
    };

    struct ChoiceValueField
    {
        juce::Label shapeCaption, rangeCaption;
        TitledComboBox curve;
        EnvelopeParameterControl width{ {} };
    };

    struct CustomField
    {
        juce::Label caption;
        IntegerDragControl control;
    };

    void styleField (Field&, const juce::String& caption);
    void configureValueControl (EnvelopeParameterControl&, float defaultValue, float value, const juce::String& text);
    void initialiseValueField (ValueField&, const juce::String& caption, const char* id, float defaultValue,
                               const juce::String& text, EnvelopeParameterControl::ValueToText,
                               EnvelopeParameterControl::TextToValue);
    void initialiseRangeFields();
    void installRangeConverters (RangeField&, bool controllers);
    void notify (DrumCcChange);
    void setControlValue (EnvelopeParameterControl&, float value, const juce::String& text);
    void setRoundRobinPosition (int position);
    void setRoundRobinFlag (bool& flag, bool value);
    void styleLabel (juce::Label&, bool enabled);
    void styleBox (juce::ComboBox&, bool enabled);
    void styleControl (EnvelopeParameterControl&, bool enabled);
    void applyPortamentoStyles();
    void applyFieldEnablement();
    void forEachLabel (const std::function<void (juce::Label&)>&);

    AccentComboBoxLookAndFeel comboLookAndFeel;
    std::array<Field, 5> choiceFields;
    RangeField ccRangeField, velocityRangeField, keyRangeField;
    ValueField ccTriggerField, transposeField;
    ButtonField portamentoField;
    PortamentoControlState portamentoState;
    bool portamentoEditorShown = false;
    ChoiceValueField xfadeField;
    CustomField rrPositionField;
    std::array<float, 4> sendLevels{};
    bool updating = false;
    bool targetEnabled = true;
    bool drumModeActive = false;
    bool ccTriggerOff = true;
    float xfadePercent = 30.0f;
    int xfadePowerCurve = 1;
    bool hasXfadeIn = false;
    int xfadeInLow = 0, xfadeInHigh = 0;
    bool hasXfadeOut = false;
    int xfadeOutLow = 127, xfadeOutHigh = 127;
    int centreKey = 60;
    bool groupTargeted = false;
    bool roundRobinAvailable = false;
    bool roundRobinModeEditable = true;
    bool roundRobinPositionEditable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupSettingsPanel)
};
} // namespace orvella::ui
