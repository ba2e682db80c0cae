#include "UI/Groups/GroupSettingsPanel.h"
#include "UI/Common/Fonts.h"

#include "Model/GroupSettingsConversion.h"
#include "Model/MidiNoteName.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Groups/GroupSettingsControlMapping.h"
#include "UI/Groups/GroupSettingsLayout.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
const juce::Colour captionEnabled = palette::captionText, captionDisabled = palette::groupSettings::captionDisabled;
const juce::Colour outlineEnabled = palette::groupSettings::outlineEnabled,
                   outlineDisabled = palette::groupSettings::outlineDisabled;
const juce::Colour buttonEnabled = palette::groupSettings::buttonEnabled,
                   buttonDisabled = palette::groupSettings::buttonDisabled;
const juce::Colour valueEnabled = palette::valueText, valueDisabled = palette::groupSettings::valueDisabled;

bool isPowerOfTwoVoices (int n)
{
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64 || n == 128;
}

int roundedControl (float v, float span, float offset)
{
    return roundHalfAwayFromZero ((double)v * span + offset);
}
} // namespace

GroupSettingsPanel::GroupSettingsPanel()
    : SFZPanel (palette::panelBackground, palette::glowOutline, palette::glowHighlight.withAlpha (0.8f))
{
    comboLookAndFeel.setAccentColour (palette::plum);
    // Every field starts in the panel's accent; styleControl greys the disabled ones on themselves.
    setColour (SFZLookAndFeel::fieldAccentColourId, palette::plum);

    const auto addItems = [] (juce::ComboBox& box, const juce::StringArray& items)
    {
        for (int i = 0; i < items.size(); ++i)
            box.addItem (items[i], i + 1);
        box.setSelectedId (1, juce::dontSendNotification);
    };

    styleField (choiceFields[triggerField], "Trigger");
    addItems (choiceFields[triggerField].box, { "Attack", "Release", "First", "Legato", "One Shot" });
    styleField (choiceFields[repeatField], "Repeat");
    addItems (choiceFields[repeatField].box, { "Overlap", "Stop Previous", "Fade Previous" });
    styleField (choiceFields[polyphonyField], "Polyphony");
    addItems (choiceFields[polyphonyField].box, { "Mono", "2", "4", "8", "16", "32", "64", "128" });
    choiceFields[polyphonyField].box.setSelectedId (6, juce::dontSendNotification);
    styleField (choiceFields[roundRobinField], "Round Robin");
    addItems (choiceFields[roundRobinField].box, { "Off", "Sequential", "Random" });

    // Round-robin position.
    styleFieldLabel (rrPositionField.caption, "RR Position", getScale());
    rrPositionField.control.setTitle ("RR Position");
    addAndMakeVisible (rrPositionField.caption);
    auto& position = rrPositionField.control;
    position.setComponentID ("rrPosition");
    position.setRange (1, 2147483647);
    position.setValue (1, juce::dontSendNotification);
    position.setTextColour (valueEnabled);
    position.onValueChange = [this] (int p)
    {
        if (updating)
            return;
        if (onRoundRobinPositionChanged)
            onRoundRobinPositionChanged (p);
        if (onSettingsChanged)
            onSettingsChanged();
    };
    addAndMakeVisible (position);

    styleField (choiceFields[exclusiveGroupField], "Exclusive Group");
    juce::StringArray groups{ "Off" };
    for (int i = 1; i <= 10; ++i)
        groups.add (juce::String (i));
    addItems (choiceFields[exclusiveGroupField].box, groups);

    const char* choiceIds[] = { "trigger", "repeat", "polyphony", "roundRobin", "exclusiveGroup" };
    for (std::size_t i = 0; i < choiceFields.size(); ++i)
        choiceFields[i].box.setComponentID (choiceIds[i]);

    // Crossfade.
    styleFieldLabel (xfadeField.shapeCaption, "Xfade Shape", getScale());
    styleFieldLabel (xfadeField.rangeCaption, "Xfade Range", getScale());
    xfadeField.width.setTitle ("Xfade Range");
    addAndMakeVisible (xfadeField.shapeCaption);
    addAndMakeVisible (xfadeField.rangeCaption);
    styleComboBox (xfadeField.curve, comboLookAndFeel);
    xfadeField.curve.setComponentID ("xfadeCurve");
    xfadeField.curve.setTitle ("Xfade Shape");
    addItems (xfadeField.curve, { "Power", "Gain" });
    xfadeField.curve.onChange = [this]
    {
        xfadePowerCurve = choiceIdToCurve (xfadeField.curve.getSelectedId());
        DrumCcChange change;
        change.xfadeCurveChanged = true;
        notify (change);
    };
    addAndMakeVisible (xfadeField.curve);
    auto& width = xfadeField.width;
    width.setComponentID ("xfadeWidth");
    configureValueControl (width, 0.3f, 0.3f, "30%");
    width.setTextConverters (crossfadeValueText, crossfadeFromText);
    width.onValueChange = [this] (float v)
    {
        xfadePercent = controlToCrossfade (v);
        hasXfadeIn = hasXfadeOut = false; // the width applies from now on
        xfadeField.width.setValueText (crossfadeValueText (v));
        DrumCcChange change;
        change.xfadePercentChanged = true;
        notify (change);
    };
    addAndMakeVisible (width);

    initialiseRangeFields();

    // Controller trigger.
    initialiseValueField (ccTriggerField, "CC Trigger", "ccTrigger", 0.0f, "Off", ccTriggerValueText,
                          ccTriggerFromText);
    ccTriggerField.control.onValueChange = [this] (float v)
    {
        const auto controller = roundedControl (std::clamp (v, 0.0f, 1.0f), 128.0f, 0.0f) - 1;
        ccTriggerOff = controller < 0;
        ccTriggerField.control.setValueText (ccTriggerValueText (v));
        applyPortamentoStyles();
        DrumCcChange change;
        change.ccNumberChanged = true;
        notify (change);
    };

    initialiseValueField (transposeField, "Transpose", "transpose", 0.5f, "0", transposeValueText, transposeFromText);
    transposeField.control.onValueChange = [this] (float v)
    {
        transposeField.control.setValueText (juce::String (controlToTranspose (v)));
        if (!updating && onSettingsChanged)
            onSettingsChanged();
    };

    // Portamento editor toggle.
    styleFieldLabel (portamentoField.caption, "Portamento", getScale());
    addAndMakeVisible (portamentoField.caption);
    auto& toggle = portamentoField.button;
    toggle.setComponentID ("portamentoToggle");
    toggle.setButtonText ("Show");
    toggle.setClickingTogglesState (true);
    toggle.setTooltip ("Show or hide the portamento editor. Playback stays unchanged.");
    toggle.onClick = [this]
    {
        if (onPortamentoEditorToggled)
            onPortamentoEditorToggled (portamentoField.button.getToggleState());
    };
    addAndMakeVisible (toggle);

    setDrumModeActive (false);
    applyFieldEnablement();
    applyPortamentoStyles();
}

GroupSettingsPanel::~GroupSettingsPanel()
{
    // The look-and-feel is destroyed after the boxes; they must not point at it then.
    for (auto& field : choiceFields)
        field.box.setLookAndFeel (nullptr);
    xfadeField.curve.setLookAndFeel (nullptr);
}

void GroupSettingsPanel::styleField (Field& field, const juce::String& caption)
{
    styleFieldLabel (field.label, caption, getScale());
    addAndMakeVisible (field.label);
    styleComboBox (field.box, comboLookAndFeel);
    field.box.setTitle (caption);
    field.box.onChange = [this]
    {
        applyFieldEnablement();
        if (!updating && onSettingsChanged)
            onSettingsChanged();
    };
    addAndMakeVisible (field.box);
}

void GroupSettingsPanel::initialiseValueField (ValueField& field, const juce::String& caption, const char* id,
                                               float defaultValue, const juce::String& text,
                                               EnvelopeParameterControl::ValueToText toText,
                                               EnvelopeParameterControl::TextToValue fromText)
{
    styleFieldLabel (field.caption, caption, getScale());
    addAndMakeVisible (field.caption);
    field.control.setComponentID (id);
    field.control.setTitle (caption);
    configureValueControl (field.control, defaultValue, defaultValue, text);
    field.control.setTextConverters (std::move (toText), std::move (fromText));
    addAndMakeVisible (field.control);
}

void GroupSettingsPanel::configureValueControl (EnvelopeParameterControl& control, float defaultValue, float value,
                                                const juce::String& text)
{
    control.setDefaultValue (std::clamp (defaultValue, 0.0f, 1.0f));
    control.setValue (value, juce::dontSendNotification);
    control.setValueText (text);
}

void GroupSettingsPanel::initialiseRangeFields()
{
    struct Setup
    {
        RangeField& field;
        const char* id;
        const char* lowText;
        const char* highText;
        const char* title;
    };
    for (const auto& setup :
         { Setup{ ccRangeField, "cc", "0", "127", "CC Range" },
           Setup{ velocityRangeField, "velocity", "1", "127", "Velocity Range" },
           Setup{ keyRangeField, "key", "C-1", "G9", "Key Range" } })
    {
        auto& field = setup.field;
        styleFieldLabel (field.caption, {}, getScale());
        styleFieldLabel (field.label, {}, getScale());
        field.caption.setComponentID (juce::String (setup.id) + "Caption");
        field.label.setComponentID (juce::String (setup.id) + "Label");
        addAndMakeVisible (field.caption);
        addAndMakeVisible (field.label);
        field.low.setComponentID (juce::String (setup.id) + "Low");
        field.high.setComponentID (juce::String (setup.id) + "High");
        field.low.setTitle (juce::String (setup.title) + " Low");
        field.high.setTitle (juce::String (setup.title) + " High");
        configureValueControl (field.low, 0.0f, 0.0f, setup.lowText);
        configureValueControl (field.high, 1.0f, 1.0f, setup.highText);
        addAndMakeVisible (field.low);
        addAndMakeVisible (field.high);
    }

    // Controller range: one end pushes the other along, and a push counts as an edit of both.
    ccRangeField.low.onValueChange = [this] (float v)
    {
        const auto n = controlToRange (v);
        DrumCcChange change;
        change.ccLowChanged = true;
        if (ccRangeField.high.getValue() * 127.0f < (float)n)
        {
            setControlValue (ccRangeField.high, v, juce::String (n));
            change.ccHighChanged = true;
        }
        ccRangeField.low.setValueText (juce::String (n));
        notify (change);
    };
    ccRangeField.high.onValueChange = [this] (float v)
    {
        const auto n = controlToRange (v);
        DrumCcChange change;
        change.ccHighChanged = true;
        if (ccRangeField.low.getValue() * 127.0f > (float)n)
        {
            setControlValue (ccRangeField.low, v, juce::String (n));
            change.ccLowChanged = true;
        }
        ccRangeField.high.setValueText (juce::String (n));
        notify (change);
    };

    const auto settingsChanged = [this]
    {
        if (!updating && onSettingsChanged)
            onSettingsChanged();
    };
    velocityRangeField.low.onValueChange = [this, settingsChanged] (float v)
    {
        const auto n = roundedControl (v, 126.0f, 1.0f);
        if (controlToVelocity (velocityRangeField.high.getValue()) < n)
            setControlValue (velocityRangeField.high, v, juce::String (n));
        velocityRangeField.low.setValueText (juce::String (n));
        settingsChanged();
    };
    velocityRangeField.high.onValueChange = [this, settingsChanged] (float v)
    {
        const auto n = roundedControl (v, 126.0f, 1.0f);
        if (controlToVelocity (velocityRangeField.low.getValue()) > n)
            setControlValue (velocityRangeField.low, v, juce::String (n));
        velocityRangeField.high.setValueText (juce::String (n));
        settingsChanged();
    };

    // A drum note keeps its own key, so the key range reports nothing in Drums mode.
    keyRangeField.low.onValueChange = [this, settingsChanged] (float v)
    {
        const auto n = controlToRange (v);
        if (keyRangeField.high.getValue() * 127.0f < (float)n)
            setControlValue (keyRangeField.high, v, midiNoteName (n));
        keyRangeField.low.setValueText (midiNoteName (n));
        if (!drumModeActive)
            settingsChanged();
    };
    keyRangeField.high.onValueChange = [this, settingsChanged] (float v)
    {
        const auto n = controlToRange (v);
        if (keyRangeField.low.getValue() * 127.0f > (float)n)
            setControlValue (keyRangeField.low, v, midiNoteName (n));
        keyRangeField.high.setValueText (midiNoteName (n));
        if (!drumModeActive)
            settingsChanged();
    };

    installRangeConverters (ccRangeField, true);
    installRangeConverters (velocityRangeField, false);
    installRangeConverters (keyRangeField, false);
}

void GroupSettingsPanel::installRangeConverters (RangeField& field, bool controllers)
{
    if (&field == &keyRangeField)
    {
        field.low.setTextConverters (keyValueText, keyFromText);
        field.high.setTextConverters (keyValueText, keyFromText);
    }
    else if (controllers)
    {
        field.low.setTextConverters (rangeValueText, rangeFromText);
        field.high.setTextConverters (rangeValueText, rangeFromText);
    }
    else
    {
        field.low.setTextConverters (velocityValueText, velocityFromText);
        field.high.setTextConverters (velocityValueText, velocityFromText);
    }
}

void GroupSettingsPanel::notify (DrumCcChange change)
{
    if (updating)
        return;
    if (!drumModeActive)
    {
        if (onSettingsChanged)
            onSettingsChanged();
    }
    else if (onDrumCcChanged)
        onDrumCcChanged (getState(), change);
}

void GroupSettingsPanel::setControlValue (EnvelopeParameterControl& control, float value, const juce::String& text)
{
    control.setValue (value, juce::dontSendNotification);
    control.setValueText (text);
}

GroupSettingsPanel::State GroupSettingsPanel::getState() const
{
    State s;
    s.triggerChoice = getChoiceId (triggerField);
    s.overlapChoice = getChoiceId (repeatField);
    s.polyphonyChoice = getChoiceId (polyphonyField);
    s.roundRobinChoice = getChoiceId (roundRobinField);
    s.exclusiveGroupChoice = getChoiceId (exclusiveGroupField);
    s.polyphony = polyphonyOfChoice (s.polyphonyChoice);
    s.roundRobinPosition = rrPositionField.control.getValue();
    s.centerKey = centreKey;

    s.keyLow = controlToRange (keyRangeField.low.getValue());
    s.keyHigh = controlToRange (keyRangeField.high.getValue());
    s.ccLow = controlToRange (ccRangeField.low.getValue());
    s.ccHigh = controlToRange (ccRangeField.high.getValue());
    s.velocityLow = controlToVelocity (velocityRangeField.low.getValue());
    s.velocityHigh = controlToVelocity (velocityRangeField.high.getValue());
    s.transpose = controlToTranspose (transposeField.control.getValue());
    s.ccNumber = ccTriggerOff ? -1 : std::clamp (controlToCcTrigger (ccTriggerField.control.getValue()), 0, 127);

    s.xfinSet = hasXfadeIn;
    s.xfinLow = xfadeInLow;
    s.xfinHigh = xfadeInHigh;
    s.xfoutSet = hasXfadeOut;
    s.xfoutLow = xfadeOutLow;
    s.xfoutHigh = xfadeOutHigh;
    s.ccCrossfadeCurve = choiceIdToCurve (xfadeField.curve.getSelectedId());
    s.ccCrossfadePercent = controlToCrossfade (xfadeField.width.getValue());

    setPortamentoFields (s, portamentoState);
    s.sends = sendLevels;
    return s;
}

void GroupSettingsPanel::setState (const State& s, juce::NotificationType notification)
{
    loadState (s);
    if (notification != juce::dontSendNotification && onSettingsChanged)
        onSettingsChanged();
}

void GroupSettingsPanel::loadState (const State& s)
{
    const juce::ScopedValueSetter<bool> loading (updating, true);

    sendLevels = s.sends;
    ccTriggerOff = s.ccNumber < 0;
    xfadePercent = std::isfinite (s.ccCrossfadePercent) ? std::clamp (s.ccCrossfadePercent, 0.0f, 100.0f) : 30.0f;
    xfadePowerCurve = s.ccCrossfadeCurve;
    hasXfadeIn = s.xfinSet;
    xfadeInLow = s.xfinLow;
    xfadeInHigh = s.xfinHigh;
    hasXfadeOut = s.xfoutSet;
    xfadeOutLow = s.xfoutLow;
    xfadeOutHigh = s.xfoutHigh;
    centreKey = std::clamp (s.centerKey, 0, 127);

    selectChoiceById (triggerField, s.triggerChoice);
    selectChoiceById (repeatField, s.overlapChoice);

    // A voice count that is not a power of two gets an item of its own, kept from then on.
    auto& polyphony = choiceFields[polyphonyField].box;
    const auto voices = std::clamp (s.polyphony, 1, 128);
    if (!isPowerOfTwoVoices (voices) && polyphony.indexOfItemId (1000 + voices) < 0)
        polyphony.addItem (juce::String (voices), 1000 + voices);

    selectChoiceById (polyphonyField, s.polyphonyChoice);
    selectChoiceById (roundRobinField, s.roundRobinChoice);
    setRoundRobinPosition (std::max (1, s.roundRobinPosition));

    xfadeField.curve.setSelectedId (curveToChoiceId (xfadePowerCurve), juce::dontSendNotification);
    setControlValue (xfadeField.width, crossfadeToControl (xfadePercent),
                     juce::String (roundHalfAwayFromZero (xfadePercent)) + "%");

    selectChoiceById (exclusiveGroupField, s.exclusiveGroupChoice);

    const auto ccLow = std::clamp (s.ccLow, 0, 127), ccHigh = std::clamp (s.ccHigh, 0, 127); // not ordered
    setControlValue (ccRangeField.low, rangeToControl (ccLow), juce::String (ccLow));
    setControlValue (ccRangeField.high, rangeToControl (ccHigh), juce::String (ccHigh));

    const auto keyLow = std::clamp (s.keyLow, 0, 127);
    const auto keyHigh = std::clamp (s.keyHigh, keyLow, 127);
    setControlValue (keyRangeField.low, rangeToControl (keyLow), midiNoteName (keyLow));
    setControlValue (keyRangeField.high, rangeToControl (keyHigh), midiNoteName (keyHigh));

    setControlValue (velocityRangeField.low, velocityToControl (s.velocityLow), juce::String (s.velocityLow));
    setControlValue (velocityRangeField.high, velocityToControl (s.velocityHigh), juce::String (s.velocityHigh));

    setControlValue (ccTriggerField.control, ccTriggerToControl (s.ccNumber),
                     s.ccNumber < 0 ? juce::String ("Off") : juce::String (std::min (s.ccNumber, 127)));
    const auto transpose = std::clamp (s.transpose, -24, 24);
    setControlValue (transposeField.control, transposeToControl (transpose), juce::String (transpose));

    setPortamentoControlState (portamentoStateOf (s));
    applyPortamentoStyles();
}

void GroupSettingsPanel::setRoundRobinPosition (int position)
{
    auto& control = rrPositionField.control;
    const auto wasMixed = control.isMixedValue();
    const auto previous = control.getValue();
    control.setValue (position, juce::dontSendNotification); // clears the mixed mark
    control.setMixedValue (false);
    if (wasMixed || previous != control.getValue())
        control.repaint();
}

void GroupSettingsPanel::setRoundRobinState (int mode, int position)
{
    const juce::ScopedValueSetter<bool> loading (updating, true);
    if (mode >= 0 && mode <= 2)
        choiceFields[roundRobinField].box.setSelectedId (mode + 1, juce::dontSendNotification);
    setRoundRobinPosition (std::max (1, position));
    applyFieldEnablement();
}

void GroupSettingsPanel::selectChoiceById (int field, int id)
{
    if (field < 0 || field >= (int)choiceFields.size())
        return;
    auto& box = choiceFields[(std::size_t)field].box;
    box.setSelectedId (box.indexOfItemId (id) >= 0 ? id : 1, juce::dontSendNotification);
}

int GroupSettingsPanel::getChoiceId (int field) const
{
    if (field < 0 || field >= (int)choiceFields.size())
        return 1;
    return choiceIdOrFirst (choiceFields[(std::size_t)field].box.getSelectedId());
}

void GroupSettingsPanel::setPortamentoControlState (const PortamentoControlState& state)
{
    portamentoState = clampPortamentoControlState (state);
    applyPortamentoStyles();
    if (onPortamentoStateChanged) // also while loading: the portamento page follows the panel
        onPortamentoStateChanged (portamentoState);
}

void GroupSettingsPanel::setDrumModeActive (bool drums)
{
    drumModeActive = drums;

    styleFieldLabel (ccRangeField.caption, {}, getScale());
    styleFieldLabel (ccRangeField.label, "Range", getScale());
    styleFieldLabel (ccTriggerField.caption, "CC Trigger", getScale());
    styleFieldLabel (velocityRangeField.caption, drums ? "High Velocity" : "", getScale());
    styleFieldLabel (velocityRangeField.label, drums ? "Low Velocity" : "Vel Range", getScale());
    styleFieldLabel (keyRangeField.caption, {}, getScale());
    styleFieldLabel (keyRangeField.label, "Key Range", getScale());

    ccRangeField.caption.setVisible (false);
    for (juce::Component* c : { (juce::Component*)&ccRangeField.label, (juce::Component*)&ccRangeField.low,
                                (juce::Component*)&ccRangeField.high, (juce::Component*)&velocityRangeField.label,
                                (juce::Component*)&velocityRangeField.low, (juce::Component*)&velocityRangeField.high,
                                (juce::Component*)&ccTriggerField.caption, (juce::Component*)&ccTriggerField.control })
        c->setVisible (true);
    velocityRangeField.caption.setVisible (drums);
    keyRangeField.caption.setVisible (false);
    for (juce::Component* c : { (juce::Component*)&keyRangeField.label, (juce::Component*)&keyRangeField.low,
                                (juce::Component*)&keyRangeField.high, (juce::Component*)&transposeField.caption,
                                (juce::Component*)&transposeField.control, (juce::Component*)&portamentoField.caption,
                                (juce::Component*)&portamentoField.button })
        c->setVisible (!drums);
    for (auto index : { polyphonyField, exclusiveGroupField })
    {
        choiceFields[(std::size_t)index].label.setVisible (true);
        choiceFields[(std::size_t)index].box.setVisible (true);
    }
    for (juce::Component* c : { (juce::Component*)&xfadeField.shapeCaption, (juce::Component*)&xfadeField.rangeCaption,
                                (juce::Component*)&xfadeField.curve, (juce::Component*)&xfadeField.width })
        c->setVisible (true);

    installRangeConverters (ccRangeField, true);
    ccTriggerField.control.setTextConverters (ccTriggerValueText, ccTriggerFromText);

    applyPortamentoStyles();
    resized();
    repaint();
}

void GroupSettingsPanel::setTargetEnabled (bool enabled)
{
    if (enabled == targetEnabled)
        return;
    targetEnabled = enabled;
    setInterceptsMouseClicks (enabled, enabled);
    applyFieldEnablement();
    applyPortamentoStyles();
    repaint();
}

void GroupSettingsPanel::setPortamentoEditorShown (bool shown)
{
    portamentoEditorShown = shown;
    portamentoField.button.setButtonText (shown ? "Hide" : "Show");
    portamentoField.button.setToggleState (shown, juce::dontSendNotification);
}

void GroupSettingsPanel::setGroupTargeted (bool targeted)
{
    if (targeted == groupTargeted)
        return;
    groupTargeted = targeted;
    applyPortamentoStyles();
    repaint();
}

void GroupSettingsPanel::setRoundRobinFlag (bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    applyFieldEnablement();
    applyPortamentoStyles();
}

void GroupSettingsPanel::setRoundRobinAvailable (bool available)
{
    setRoundRobinFlag (roundRobinAvailable, available);
}

void GroupSettingsPanel::setRoundRobinModeEditable (bool editable)
{
    setRoundRobinFlag (roundRobinModeEditable, editable);
}

void GroupSettingsPanel::setRoundRobinPositionEditable (bool editable)
{
    setRoundRobinFlag (roundRobinPositionEditable, editable);
}

void GroupSettingsPanel::setRoundRobinPositionMixed (bool mixed)
{
    auto& control = rrPositionField.control;
    if (control.isMixedValue() == mixed)
        return;
    control.setMixedValue (mixed);
    control.repaint();
}

void GroupSettingsPanel::showMixedCcValues (bool ccNumber, bool ccLow, bool ccHigh, bool curve, bool percent)
{
    if (!drumModeActive)
        return;
    const juce::String mixed ("MUL");
    if (ccNumber)
        ccTriggerField.control.setValueText (mixed);
    if (ccLow)
        ccRangeField.low.setValueText (mixed);
    if (ccHigh)
        ccRangeField.high.setValueText (mixed);
    if (curve)
    {
        xfadeField.curve.setSelectedId (0, juce::dontSendNotification);
        xfadeField.curve.setText (mixed, juce::dontSendNotification);
    }
    if (percent)
        xfadeField.width.setValueText (mixed);
}

void GroupSettingsPanel::styleLabel (juce::Label& label, bool enabled)
{
    label.setColour (juce::Label::textColourId, enabled ? captionEnabled : captionDisabled);
    label.setEnabled (enabled);
    label.repaint();
}

void GroupSettingsPanel::styleBox (juce::ComboBox& box, bool enabled)
{
    box.setColour (juce::ComboBox::outlineColourId, enabled ? outlineEnabled : outlineDisabled);
    box.setColour (juce::ComboBox::buttonColourId, enabled ? buttonEnabled : buttonDisabled);
    box.setColour (juce::ComboBox::textColourId, enabled ? valueEnabled : valueDisabled);
    box.setEnabled (enabled);
    box.repaint();
}

void GroupSettingsPanel::styleControl (EnvelopeParameterControl& control, bool enabled)
{
    applyFieldStyle (control, enabled, enabled ? palette::plum : palette::outlineGrey,
                     enabled ? captionEnabled : captionDisabled, enabled ? valueEnabled : valueDisabled);
    control.repaint();
}

void GroupSettingsPanel::applyPortamentoStyles()
{
    const auto e = targetEnabled;

    for (auto index : { triggerField, repeatField, polyphonyField, exclusiveGroupField })
    {
        const auto enabled = e && !(index == polyphonyField && drumModeActive);
        styleLabel (choiceFields[(std::size_t)index].label, enabled);
        styleBox (choiceFields[(std::size_t)index].box, enabled);
    }

    applyFieldEnablement();

    secondaryTitleColour = e ? theme::panelTitleAccent : palette::outlineGrey;
    repaint();

    const auto ccEnabled = e && (!drumModeActive || groupTargeted);
    styleLabel (ccRangeField.caption, ccEnabled);
    styleLabel (ccRangeField.label, ccEnabled);
    styleControl (ccRangeField.low, ccEnabled);
    styleControl (ccRangeField.high, ccEnabled);
    styleLabel (ccTriggerField.caption, ccEnabled);
    styleControl (ccTriggerField.control, ccEnabled);

    for (auto* field : { &velocityRangeField, &keyRangeField })
    {
        styleLabel (field->caption, e);
        styleLabel (field->label, e);
        styleControl (field->low, e);
        styleControl (field->high, e);
    }
    styleLabel (transposeField.caption, e);
    styleControl (transposeField.control, e);

    const auto xfadeEnabled = ccEnabled && !ccTriggerOff;
    styleLabel (xfadeField.shapeCaption, xfadeEnabled);
    styleLabel (xfadeField.rangeCaption, xfadeEnabled);
    styleBox (xfadeField.curve, xfadeEnabled);
    styleControl (xfadeField.width, xfadeEnabled);

    styleLabel (portamentoField.caption, e);
    auto& toggle = portamentoField.button;
    toggle.setEnabled (e);
    toggle.setColour (juce::TextButton::buttonColourId, palette::darkField);
    toggle.setColour (juce::TextButton::buttonOnColourId, palette::plum);
    toggle.setColour (juce::TextButton::textColourOffId, e ? valueEnabled : valueDisabled);
    toggle.setColour (juce::TextButton::textColourOnId, e ? valueEnabled : valueDisabled);
    toggle.repaint();
}

void GroupSettingsPanel::applyFieldEnablement()
{
    const auto modeEnabled = targetEnabled && roundRobinAvailable && roundRobinModeEditable;
    styleLabel (choiceFields[roundRobinField].label, modeEnabled);
    styleBox (choiceFields[roundRobinField].box, modeEnabled);

    const auto positionEnabled = targetEnabled && roundRobinAvailable && roundRobinPositionEditable;
    styleLabel (rrPositionField.caption, positionEnabled);
    auto& position = rrPositionField.control;
    position.setEnabled (positionEnabled);
    position.setInterceptsMouseClicks (positionEnabled, positionEnabled);
    position.setAccentColour (positionEnabled ? palette::plum : palette::outlineGrey);
    position.setTextColour (positionEnabled ? valueEnabled : valueDisabled);
    position.repaint();
}

void GroupSettingsPanel::forEachLabel (const std::function<void (juce::Label&)>& visit)
{
    for (auto& field : choiceFields)
        visit (field.label);
    visit (rrPositionField.caption);
    visit (ccTriggerField.caption);
    visit (transposeField.caption);
    visit (portamentoField.caption);
    visit (xfadeField.shapeCaption);
    visit (xfadeField.rangeCaption);
    for (auto* field : { &ccRangeField, &velocityRangeField, &keyRangeField })
    {
        visit (field->caption);
        visit (field->label);
    }
}

void GroupSettingsPanel::resized()
{
    const auto s = getScale();
    const auto font = captionFont (s);
    forEachLabel ([&] (juce::Label& label) { label.setFont (font); });

    const auto content = groupSettingsContentBounds (getWidth(), getHeight(), getTitleHeight(), s);
    if (content.getWidth() <= 0 || content.getHeight() <= 0)
        return;

    // A column as wide as its longest caption, so that no caption is squeezed smaller than its neighbours.
    const auto captionWidth = [] (std::initializer_list<const juce::Label*> captions)
    {
        float widest = 0.0f;
        for (const auto* label : captions)
        {
            const auto border = label->getBorderSize();
            widest = std::max (widest, label->getFont().getStringWidthFloat (label->getText()) +
                                           (float)border.getLeftAndRight());
        }
        return (int)std::ceil (widest);
    };
    const auto& choices = choiceFields;
    std::array<int, 7> minimumWidths{
        captionWidth ({ &choices[triggerField].label, &choices[repeatField].label }),
        captionWidth ({ &ccTriggerField.caption, &ccRangeField.label }),
        captionWidth ({ &xfadeField.shapeCaption, &xfadeField.rangeCaption }),
        captionWidth ({ &choices[roundRobinField].label, &rrPositionField.caption }),
    };
    const auto polyphonyColumn = captionWidth ({ &choices[polyphonyField].label, &choices[exclusiveGroupField].label });
    if (drumModeActive)
    {
        minimumWidths[4] = polyphonyColumn;
        minimumWidths[5] = captionWidth ({ &velocityRangeField.caption, &velocityRangeField.label });
    }
    else
    {
        minimumWidths[4] = captionWidth ({ &keyRangeField.label, &velocityRangeField.label });
        minimumWidths[5] = captionWidth ({ &transposeField.caption, &portamentoField.caption });
        minimumWidths[6] = polyphonyColumn;
    }
    const auto layout = computeGroupSettingsLayout (content, getScale(), drumModeActive, minimumWidths);
    const auto place = [] (juce::Component& caption, juce::Component& control, const GroupSettingsCell& cell)
    {
        caption.setBounds (cell.caption);
        control.setBounds (cell.control);
    };
    const auto placeChoice = [&] (int index, int column, int row) {
        place (choiceFields[(std::size_t)index].label, choiceFields[(std::size_t)index].box, layout.cell (column, row));
    };
    const auto placeRange = [&] (RangeField& field, const GroupSettingsCell& cell)
    {
        field.label.setBounds (cell.caption);
        field.caption.setBounds ({});
        const auto [low, high] = splitRangeField (cell.control, getScale());
        field.low.setBounds (low);
        field.high.setBounds (high);
    };

    placeChoice (triggerField, 0, 0);
    placeChoice (repeatField, 0, 1);
    place (ccTriggerField.caption, ccTriggerField.control, layout.cell (1, 0));
    placeRange (ccRangeField, layout.cell (1, 1));
    place (xfadeField.shapeCaption, xfadeField.curve, layout.cell (2, 0));
    place (xfadeField.rangeCaption, xfadeField.width, layout.cell (2, 1));
    placeChoice (roundRobinField, 3, 0);
    place (rrPositionField.caption, rrPositionField.control, layout.cell (3, 1));

    // Hidden in Drums mode, where they share column 6 with the velocity range.
    place (transposeField.caption, transposeField.control, layout.cell (5, 0));
    place (portamentoField.caption, portamentoField.button, layout.cell (5, 1));

    if (!drumModeActive)
    {
        placeRange (keyRangeField, layout.cell (4, 0));
        placeRange (velocityRangeField, layout.cell (4, 1));
        placeChoice (polyphonyField, 6, 0);
        placeChoice (exclusiveGroupField, 6, 1);
        return;
    }

    placeChoice (polyphonyField, 4, 0);
    placeChoice (exclusiveGroupField, 4, 1);
    // The velocity range spreads over both rows: the high end above, the low end below.
    place (velocityRangeField.caption, velocityRangeField.high, layout.cell (5, 0));
    place (velocityRangeField.label, velocityRangeField.low, layout.cell (5, 1));
    for (juce::Component* c : { (juce::Component*)&keyRangeField.caption, (juce::Component*)&keyRangeField.label,
                                (juce::Component*)&keyRangeField.low, (juce::Component*)&keyRangeField.high })
        c->setBounds ({});
}
} // namespace orvella::ui
