#include "UI/SoundEditors/PortamentoPanel.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/PortamentoRules.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
const juce::Colour enabledText = palette::text;
const juce::Colour disabledText = palette::disabledText;

// Takes up to length off the top of an area, never more than there is.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int length)
{
    return area.removeFromTop (std::min (area.getHeight(), std::max (0, length)));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int length)
{
    return area.removeFromLeft (std::min (area.getWidth(), std::max (0, length)));
}
} // namespace

PortamentoPanel::PortamentoPanel()
{
    setComponentID ("portamentoPanel");
    typeSection.setComponentID ("portamentoTypeSection");
    modeSection.setComponentID ("portamentoModeSection");
    limitSection.setComponentID ("portamentoLimitSection");
    curveSection.setComponentID ("portamentoCurveSection");
    setTitle ("Portamento");
    const std::pair<juce::Component*, const char*> titles[] = {
        { &typeSection, "Portamento Type" },       { &modeSection, "Portamento Mode" },
        { &limitSection, "Portamento Limit" },     { &curveSection, "Portamento Curve" },
        { &typeGraph, "Portamento Type Graph" },   { &modeGraph, "Portamento Mode Graph" },
        { &limitGraph, "Portamento Limit Graph" }, { &curveEditor, "Portamento Curve Graph" },
        { &referenceField, "Reference Point" },
    };
    for (const auto& [component, text] : titles)
        component->setTitle (text);

    const std::pair<juce::Label*, const char*> labels[] = {
        { &referenceLabel, "Reference Point" },
        { &titleLabel, "PORTAMENTO" },
        { &typeCaption, "Type" },
        { &velocityCaption, "Velocity" },
        { &modeCaption, "Mode" },
        { &limitCaption, "Limit" },
        { &curveCaption, "Curve" },
    };
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
    }

    const std::pair<juce::Component*, const char*> ids[] = {
        { &retriggerButton, "portamentoRetrigger" },
        { &repitchButton, "portamentoRepitch" },
        { &fixedButton, "portamentoFixed" },
        { &scaledButton, "portamentoScaled" },
        { &lastButton, "portamentoVelocityLatest" },
        { &firstButton, "portamentoVelocityFirst" },
        { &perNoteButton, "portamentoVelocityNote" },
        { &autoButton, "portamentoReferenceAuto" },
        { &manualButton, "portamentoReferenceManual" },
        { &referenceField, "portamentoReferenceMs" },
        { &timeKnob, "portamentoTime" },
        { &curveKnob, "portamentoCurve" },
        { &velocityTimeKnob, "portamentoVelocityTime" },
        { &limitKnob, "portamentoLimit" },
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);
    referenceField.setName ("Reference Point milliseconds");

    addAndMakeVisible (titleLabel);
    for (auto* section : { &typeSection, &modeSection, &limitSection, &curveSection })
        addAndMakeVisible (section);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &typeCaption, &velocityCaption, &retriggerButton, &repitchButton,
                                                  &lastButton, &firstButton, &perNoteButton, &typeGraph })
        typeSection.addAndMakeVisible (c);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &referenceLabel, &autoButton, &manualButton, &referenceField })
        typeGraph.addAndMakeVisible (c);
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &modeCaption, &fixedButton, &scaledButton,
                                                                       &timeKnob, &velocityTimeKnob, &modeGraph })
        modeSection.addAndMakeVisible (c);
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &limitCaption, &limitKnob, &limitGraph })
        limitSection.addAndMakeVisible (c);
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &curveCaption, &curveKnob, &curveEditor })
        curveSection.addAndMakeVisible (c);

    // The buttons read the page's accent and text; these two keep their own when the page greys, as they fade
    // instead.
    for (auto* b : { &autoButton, &manualButton })
    {
        b->setAccentColour (theme::groupRackAccent);
        b->setSelectedTextColour (enabledText);
    }
    // The field keeps its own colours when the page greys; it fades instead.
    referenceField.setAccentColour (theme::groupRackAccent);
    referenceField.setTextColours (enabledText.withAlpha ((juce::uint8)0xe0),
                                   enabledText.withAlpha ((juce::uint8)0xf0));

    timeKnob.setLabel ("Time");
    timeKnob.getSlider().setRange (0.0, 501.0, 1.0);
    timeKnob.getSlider().setSkewFactorFromMidPoint (101.0);
    timeKnob.setValueToTextFunction (portamentoTimeKnobText);
    timeKnob.setTextToValueFunction ([] (const juce::String& t, double) { return parsePortamentoTimeKnob (t); });
    timeKnob.onValueChange = [this]
    {
        state.timeMs = portamentoTimeFromKnob (timeKnob.getValue());
        notifyStateChange();
    };

    curveKnob.setLabel ("Curve");
    curveKnob.getSlider().setRange (-100.0, 100.0, 0.1);
    curveKnob.setBipolar (true);
    curveKnob.setValueToTextFunction (portamentoCurveText);
    curveKnob.setTextToValueFunction ([] (const juce::String& t, double) { return parsePortamentoCurve (t); });
    curveKnob.onValueChange = [this]
    {
        state.curve = (float)curveKnob.getValue();
        curveEditor.setCurve (state.curve);
        notifyStateChange();
    };

    velocityTimeKnob.setLabel (juce::String::fromUTF8 ("Vel \xe2\x86\x92 Time"));
    velocityTimeKnob.getSlider().setRange (-100.0, 100.0, 0.1);
    velocityTimeKnob.getSlider().setDoubleClickReturnValue (true, 0.0);
    velocityTimeKnob.setBipolar (true);
    velocityTimeKnob.setValueToTextFunction (portamentoVelocityTimeText);
    velocityTimeKnob.setTextToValueFunction ([] (const juce::String& t, double) { return t.trim().getDoubleValue(); });
    velocityTimeKnob.getSlider().setTooltip (
        "Velocity to Portamento Time. Positive: harder notes glide longer. Negative: "
        "harder notes glide faster.");
    velocityTimeKnob.onValueChange = [this]
    {
        state.velocityToTime = (float)velocityTimeKnob.getValue();
        notifyStateChange();
    };

    limitKnob.setLabel ("Limit");
    limitKnob.getSlider().setRange (1.0, 24.0, 1.0);
    limitKnob.setValueToTextFunction (portamentoLimitKnobText);
    limitKnob.setTextToValueFunction ([] (const juce::String& t, double) { return parsePortamentoLimitKnob (t); });
    limitKnob.onValueChange = [this]
    {
        state.limit = portamentoLimitFromKnob (limitKnob.getValue());
        notifyStateChange();
    };

    referenceField.setTextConverters ([] (float v) { return formatReferenceMs (normalisedToReferenceMs (v)); },
                                      [] (const juce::String& t) -> std::optional<float>
                                      { return referenceMsToNormalised (t.trim().getFloatValue()); });
    referenceField.onValueChange = [this] (float v)
    {
        state.referenceMs = normalisedToReferenceMs (v);
        refreshReferenceControl();
        notifyStateChange();
    };

    curveEditor.onCurveChange = [this] (float value)
    {
        state.curve = value;
        curveKnob.setValue (value, juce::dontSendNotification);
        notifyStateChange();
    };

    lastButton.setTooltip ("Velocity: latest Note On in this legato phrase, retained on held-note return.");
    firstButton.setTooltip ("Velocity: first Note On in this legato phrase.");
    perNoteButton.setTooltip ("Velocity: each note's original Note On, including held-note return.");

    retriggerButton.onClick = [this] { choose ([this] { state.type = 1; }); };
    repitchButton.onClick = [this] { choose ([this] { state.type = 2; }); };
    fixedButton.onClick = [this] { choose ([this] { state.mode = 1; }); };
    scaledButton.onClick = [this] { choose ([this] { state.mode = 2; }); };
    lastButton.onClick = [this] { choose ([this] { state.velocitySource = 1; }); };
    firstButton.onClick = [this] { choose ([this] { state.velocitySource = 2; }); };
    perNoteButton.onClick = [this] { choose ([this] { state.velocitySource = 3; }); };
    autoButton.onClick = [this] { choose ([this] { state.manualReference = false; }); };
    manualButton.onClick = [this] { choose ([this] { state.manualReference = true; }); };

    setState ({});
    setControlsEnabled (controlsEnabled);
}

void PortamentoPanel::choose (const std::function<void()>& setField)
{
    setField();
    setState (state);
    notifyStateChange();
}

void PortamentoPanel::setState (const PortamentoControlState& newState)
{
    const bool saved = suppressCallbacks;
    suppressCallbacks = true;
    state = clampPortamentoState (newState);

    refreshReferenceControl();
    autoButton.setSelected (!state.manualReference);
    manualButton.setSelected (state.manualReference);
    updateReferenceControls();
    lastButton.setSelected (state.velocitySource == 1);
    firstButton.setSelected (state.velocitySource == 2);
    perNoteButton.setSelected (state.velocitySource == 3);
    retriggerButton.setSelected (state.type == 1);
    repitchButton.setSelected (state.type == 2);
    fixedButton.setSelected (state.mode == 1);
    scaledButton.setSelected (state.mode == 2);

    timeKnob.setValue (portamentoTimeToKnob (state.timeMs), juce::dontSendNotification);
    curveKnob.setValue (state.curve, juce::dontSendNotification);
    velocityTimeKnob.setValue (state.velocityToTime, juce::dontSendNotification);
    limitKnob.setValue (state.limit == 127 ? 24.0 : (double)state.limit, juce::dontSendNotification);

    curveEditor.setCurve (state.curve);
    for (auto* graph : { &typeGraph, &modeGraph, &limitGraph })
        graph->setState (state);
    suppressCallbacks = saved;
}

void PortamentoPanel::refreshReferenceControl()
{
    const float normalised = referenceMsToNormalised (state.referenceMs);
    if (!juce::approximatelyEqual (referenceField.getValue(), normalised))
        referenceField.setValue (normalised, juce::dontSendNotification);
    referenceField.setValueText (formatReferenceMs (state.referenceMs));
}

void PortamentoPanel::updateReferenceControls()
{
    const bool retrigger = state.type == 1;
    autoButton.setLabel (retrigger ? "Start" : "Auto");
    autoButton.setTooltip (retrigger ? "Re-Trigger Start: restart from the normal sample start."
                                     : "Re-Pitch: continue from the current sample time.");
    manualButton.setTooltip (retrigger ? "Re-Trigger: start the next legato sample at the selected time."
                                       : "Re-Pitch: start each incoming voice at the selected sample time.");
    autoButton.setEnabled (controlsEnabled);
    manualButton.setEnabled (controlsEnabled);
    const bool fieldUsable = controlsEnabled && state.manualReference;
    referenceField.setEnabled (fieldUsable);
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &autoButton, &manualButton, &referenceLabel })
        c->setAlpha (controlsEnabled ? 1.0f : 0.35f);
    referenceField.setAlpha (fieldUsable ? 1.0f : 0.35f);
}

void PortamentoPanel::notifyStateChange()
{
    for (auto* graph : { &typeGraph, &modeGraph, &limitGraph })
        graph->setState (state);
    if (!suppressCallbacks && controlsEnabled && onStateChange)
        onStateChange (state);
}

void PortamentoPanel::setControlsEnabled (bool enabled)
{
    controlsEnabled = enabled;
    updateReferenceControls();
    const auto accent = enabled ? theme::groupRackAccent : greyedAccent (theme::groupRackAccent);
    const auto text = enabled ? enabledText : disabledText;
    // The knobs, buttons and graphs read these.
    setColour (SFZLookAndFeel::accentColourId, accent);
    setColour (SFZLookAndFeel::controlTextColourId, text);
    for (auto* knob : { &timeKnob, &curveKnob, &limitKnob, &velocityTimeKnob })
        knob->setEnabled (enabled);
    for (auto* b :
         { &retriggerButton, &repitchButton, &lastButton, &firstButton, &perNoteButton, &fixedButton, &scaledButton })
        b->setEnabled (enabled);
    curveEditor.setEnabled (enabled);
    titleLabel.setColour (juce::Label::textColourId, accent);
    for (auto* caption :
         { &typeCaption, &velocityCaption, &modeCaption, &limitCaption, &curveCaption, &referenceLabel })
        caption->setColour (juce::Label::textColourId, text);
    for (auto* graph : { &typeGraph, &modeGraph, &limitGraph })
        graph->setEnabled (enabled);
    repaint();
}

void PortamentoPanel::resized()
{
    const auto scale = findUiScale (*this);
    titleLabel.setFont (titleFont (scale));
    for (auto* caption :
         { &typeCaption, &velocityCaption, &modeCaption, &limitCaption, &curveCaption, &referenceLabel })
        caption->setFont (captionFont (scale));
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto px = [scale] (float n) { return scaledLength (n, scale); };

    auto area = juce::Rectangle<int> (px (16), px (14), std::max (0, getWidth() - 2 * px (16)),
                                      std::max (0, getHeight() - 2 * px (14)));
    titleLabel.setBounds (takeTop (area, px (26)));
    takeTop (area, px (12));

    const int colW = std::max (1, (area.getWidth() - px (20)) / 2);
    const int rowH = std::max (1, (area.getHeight() - px (20)) / 2);
    typeSection.setBounds (area.getX(), area.getY(), colW, rowH);
    modeSection.setBounds (area.getRight() - colW, area.getY(), colW, rowH);
    limitSection.setBounds (area.getX(), area.getBottom() - rowH, colW, rowH);
    curveSection.setBounds (area.getRight() - colW, area.getBottom() - rowH, colW, rowH);

    const int K = std::max (px (24), std::min (px (115), ((std::max (0, getHeight() - px (20)) / 3) - px (8)) / 2));

    const auto content = [&] (juce::Component& section, juce::Label& caption)
    {
        auto inner = section.getLocalBounds().reduced (px (8));
        inner.setSize (std::max (0, inner.getWidth()), std::max (0, inner.getHeight()));
        caption.setBounds (takeTop (inner, px (24)));
        takeTop (inner, px (8));
        return inner;
    };

    const auto layoutPair = [&] (juce::Rectangle<int>& a, juce::Component& first, juce::Component& second)
    {
        auto row = takeTop (a, px (32));
        const int half = (row.getWidth() - px (6)) / 2;
        first.setBounds (takeLeft (row, std::min (px (145), half)));
        takeLeft (row, px (6));
        second.setBounds (takeLeft (row, std::min (px (145), half)));
        takeTop (a, px (12));
    };

    // Type: the velocity column at the left, the type choice and its graph at the right.
    {
        auto c = content (typeSection, typeCaption);
        auto left = takeLeft (c, K);
        takeLeft (c, px (16));
        typeCaption.setBounds (
            typeCaption.getBounds().withTrimmedLeft (std::min (typeCaption.getWidth(), px (16) + K)));
        layoutPair (c, retriggerButton, repitchButton);
        typeGraph.setBounds (c);
        takeTop (left, px (8));
        velocityCaption.setBounds (takeTop (left, px (24)));
        takeTop (left, px (16));
        for (auto* b : { &firstButton, &lastButton, &perNoteButton })
        {
            b->setBounds (takeTop (left, px (32)));
            takeTop (left, px (8));
        }
        layoutReferenceRow();
    }
    // Mode: the choice on top, the graph at the left, the two knobs stacked at the right.
    {
        auto c = content (modeSection, modeCaption);
        layoutPair (c, fixedButton, scaledButton);
        auto column = c.removeFromRight (std::min (c.getWidth(), K));
        c.removeFromRight (std::min (c.getWidth(), px (16)));
        const int pairHeight = 2 * K + px (12);
        const int top = column.getY() + (column.getHeight() - pairHeight) / 2;
        timeKnob.setBounds (column.getX(), top, K, K);
        velocityTimeKnob.setBounds (column.getX(), top + K + px (12), K, K);
        modeGraph.setBounds (c);
    }
    // Limit: the knob at the left, the graph at the right.
    {
        auto c = content (limitSection, limitCaption);
        auto column = takeLeft (c, K);
        limitKnob.setBounds (juce::Rectangle<int> (K, K).withCentre (column.getCentre()));
        takeLeft (c, px (16));
        limitGraph.setBounds (c);
    }
    // Curve: the editor at the left, the knob at the right.
    {
        auto c = content (curveSection, curveCaption);
        auto column = c.removeFromRight (std::min (c.getWidth(), K));
        curveKnob.setBounds (juce::Rectangle<int> (K, K).withCentre (column.getCentre()));
        c.removeFromRight (std::min (c.getWidth(), px (16)));
        curveEditor.setBounds (c);
    }
}

void PortamentoPanel::layoutReferenceRow()
{
    const auto px = [s = findUiScale (*this)] (float n) { return scaledLength (n, s); };
    const int p = px (12);
    const int gw = std::max (0, typeGraph.getWidth() - 2 * p), gh = std::max (0, typeGraph.getHeight() - 2 * p);
    const int rh = std::min (gh, px (30));
    const int rowY = p + gh - rh;
    const int g = px (5), mw = px (90);
    const bool wide = gw >= px (340);
    auto row = juce::Rectangle<int> (p, rowY, gw, rh);
    int labelWidth = 0;
    if (wide)
    {
        labelWidth = px (105);
        referenceLabel.setBounds (takeLeft (row, std::min (px (105), gw)));
    }
    else
    {
        const int band = std::min (gh, px (54));
        referenceLabel.setBounds (p, p + gh - band, gw, std::min (px (18), band));
    }
    const int bw = std::max (1, std::min (px (68), (gw - 3 * g - mw - labelWidth) / 2));
    takeLeft (row, g);
    autoButton.setBounds (takeLeft (row, bw));
    takeLeft (row, g);
    manualButton.setBounds (takeLeft (row, bw));
    takeLeft (row, g);
    referenceField.setBounds (takeLeft (row, mw));
}
} // namespace orvella::ui
