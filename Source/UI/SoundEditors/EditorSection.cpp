#include "EditorSection.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "../Common/EmbeddedFonts.h"
#include "../Common/SharedPainters.h"
#include "../Common/UiRounding.h"
#include "SoundEditorTexts.h"

namespace orvella::ui
{
namespace
{
const juce::Colour disabledGrey = palette::disabledText;

juce::Colour accentOf (EditorSectionKind kind)
{
    switch (kind)
    {
        case EditorSectionKind::amp:
            return palette::ampAccent;
        case EditorSectionKind::filter:
            return palette::filterAccent;
        case EditorSectionKind::pitch:
            return palette::pitchAccent;
    }
    return palette::neutralGrey;
}

struct KnobSpec
{
    const char* caption;
    double minimum, maximum, step, initial;
    std::optional<double> midPoint;
    std::function<juce::String (double)> toText;
    std::function<double (const juce::String&, double)> fromText;
};

double typedNumber (const juce::String& text, double current)
{
    return text.trim().isEmpty() ? current : text.trim().getDoubleValue();
}

std::unique_ptr<SFZKnob> makeKnob (const KnobSpec& spec, juce::Colour accent)
{
    auto knob = std::make_unique<SFZKnob>();
    knob->setAccentColour (accent);
    knob->setLabel (spec.caption);
    auto& slider = knob->getSlider();
    slider.setRange (spec.minimum, spec.maximum, spec.step);
    if (spec.midPoint)
        slider.setSkewFactorFromMidPoint (*spec.midPoint);
    slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    knob->setValueToTextFunction (spec.toText);
    knob->setTextToValueFunction (spec.fromText ? spec.fromText : typedNumber);
    knob->setValue (spec.initial, juce::dontSendNotification);
    return knob;
}

juce::String rounded (double value, const char* unit)
{
    return juce::String (roundHalfAwayFromZero (value)) + unit;
}
} // namespace

EditorSection::EditorSection (EditorSectionKind sectionKind)
    : kind (sectionKind)
    , accent (accentOf (sectionKind))
{
    lookAndFeel = std::make_unique<AccentComboBoxLookAndFeel>();
    lookAndFeel->setAccentColour (accent);
    switch (kind)
    {
        case EditorSectionKind::amp:
            configureAmp();
            break;
        case EditorSectionKind::filter:
            configureFilter();
            break;
        case EditorSectionKind::pitch:
            configurePitch();
            break;
    }
}

EditorSection::~EditorSection()
{
    if (sustainBox != nullptr)
        sustainBox->setLookAndFeel (nullptr);
}

std::unique_ptr<EditorSection> makeEditorSection (EditorSectionKind kind)
{
    return std::make_unique<EditorSection> (kind);
}

void EditorSection::buildPanels()
{
    envelopePanel = std::make_unique<EnvelopePanel> (accent);
    const auto name = soundSectionName ((int)kind);
    envelopePanel->setTitle (name + " Envelope Settings");
    envelopePanel->getEditor().setTitle (name + " Envelope");
    matrixPanel = ModulationMatrixPanel::create (accent, static_cast<ModulationDestinationGroup> (kind));
    matrixPanel->setTitle (name + " Modulation Matrix");
}

void EditorSection::configureAmp()
{
    knobs[0] =
        makeKnob ({ "Volume", -120.0, 6.0, 0.1, -6.0, -30.0, [] (double v) { return volumeToText (v); }, {} }, accent);
    knobs[1] = makeKnob ({ "Pan", -100.0, 100.0, 1.0, 0.0, {}, [] (double v) { return panToText (v); }, {} }, accent);
    knobs[2] = makeKnob ({ "Delay", 0.0, 10.0, 0.001, 0.0, 1.0, [] (double v) { return timeToText (v); },
                           [] (const juce::String& text, double current) { return parseDelayText (text, current); } },
                         accent);
    sustainLabel = std::make_unique<juce::Label>();
    styleFieldLabel (*sustainLabel, "Sustain", 1.0f);
    sustainBox = std::make_unique<TitledComboBox>();
    sustainBox->setTitle ("Sustain");
    sustainBox->addItem ("Enabled", 1);
    sustainBox->addItem ("Disabled", 2);
    sustainBox->setSelectedId (1, juce::dontSendNotification);
    styleComboBox (*sustainBox, *lookAndFeel);
    buildPanels();
    ModulationRouteSet routes;
    routes.source[0] = modulation_ids::velocity;
    routes.destination[0] = 1;
    routes.depth[0] = 1.0f;
    matrixPanel->getEditor().setRoutes (routes);
}

void EditorSection::setResonanceInDecibels (bool decibels)
{
    if (kind != EditorSectionKind::filter || knobs[1] == nullptr)
        return;
    auto& knob = *knobs[1];
    if (decibels)
    {
        knob.setValueToTextFunction ([] (double v) { return resonanceDecibelsToText (v); });
        knob.setTextToValueFunction ([] (const juce::String& text, double current)
                                     { return parseResonanceDecibels (text, current); });
    }
    else
    {
        knob.setValueToTextFunction ([] (double v) { return resonanceToText (v); });
        knob.setTextToValueFunction (typedNumber);
    }
    knob.repaint();
}

void EditorSection::configureFilter()
{
    knobs[0] = makeKnob ({ "Cutoff", 20.0, 20000.0, 1.0, 20000.0, 2000.0, [] (double v) { return cutoffToText (v); },
                           [] (const juce::String& text, double current) { return parseCutoffText (text, current); } },
                         accent);
    knobs[1] =
        makeKnob ({ "Reso", 0.0, 20.0, 0.01, 0.0, 5.0, [] (double v) { return resonanceToText (v); }, {} }, accent);
    knobs[2] =
        makeKnob ({ "Depth", -100.0, 100.0, 1.0, 0.0, {}, [] (double v) { return rounded (v, "%"); }, {} }, accent);
    knobs[2]->setBipolar (true);
    typeToggle = std::make_unique<FilterOptionToggle>();
    typeToggle->setTitle ("Filter Type");
    typeToggle->setOptions (filter_options::types());
    typeToggle->setSelectedId (filter_options::lowPass, false);
    typeToggle->setAccentColour (accent);
    slopeToggle = std::make_unique<FilterSlopeToggle>();
    slopeToggle->setTitle ("Filter Slope");
    slopeToggle->setOptions (filter_options::slopes());
    slopeToggle->setSelectedId (12, false);
    slopeToggle->setAccentColour (accent);
    buildPanels();
    filterChoice = std::make_unique<SectionToggleColumn> (2, accent);
    filterChoice->setTitle ("Filter Choice");
}

void EditorSection::configurePitch()
{
    knobs[0] =
        makeKnob ({ "Coarse", -12.0, 12.0, 1.0, 0.0, {}, [] (double v) { return rounded (v, " st"); }, {} }, accent);
    knobs[1] =
        makeKnob ({ "Fine", -100.0, 100.0, 1.0, 0.0, {}, [] (double v) { return rounded (v, " cents"); }, {} }, accent);
    knobs[2] =
        makeKnob ({ "Depth",
                    -12.0,
                    12.0,
                    0.1,
                    0.0,
                    {},
                    [] (double v) { return juce::String (std::abs (v) < 0.05 ? 0.0 : v, 1) + " st"; },
                    [] (const juce::String& text, double current) { return parseSemitoneText (text, current); } },
                  accent);
    knobs[2]->setBipolar (true);
    knobs[2]->setDisplayRange (-120.0, 120.0);
    pitchTrackLabel = std::make_unique<juce::Label>();
    styleFieldLabel (*pitchTrackLabel, "Pitch Track", 1.0f);
    pitchTrackControl = std::make_unique<EnvelopeParameterControl> ("");
    pitchTrackControl->setTitle ("Pitch Track");
    pitchTrackControl->setDefaultValue (0.5f);
    pitchTrackControl->setValue (0.5f, juce::dontSendNotification);
    pitchTrackControl->setValueText ("Normal");
    pitchTrackControl->setDragDistance (200.0f);
    pitchTrackControl->setTextConverters ([] (float v) { return pitchTrackToText (v); },
                                          [] (const juce::String& text) -> std::optional<float>
                                          {
                                              if (const auto v = parsePitchTrackText (text))
                                                  return (float)*v;
                                              return std::nullopt;
                                          });
    pitchTrackControl->setAccentColour (accent);
    buildPanels();
}

SFZKnob* EditorSection::knob (int index) const noexcept
{
    return index >= 0 && index < 3 ? knobs[(size_t)index].get() : nullptr;
}

void EditorSection::addTo (juce::Component& parent)
{
    const auto add = [&parent] (juce::Component* c)
    {
        if (c != nullptr)
            parent.addAndMakeVisible (*c);
    };
    for (auto& k : knobs)
        add (k.get());
    add (slopeToggle.get());
    add (typeToggle.get());
    add (sustainLabel.get());
    add (sustainBox.get());
    add (pitchTrackLabel.get());
    add (pitchTrackControl.get());
    add (envelopePanel.get());
    add (matrixPanel.get());
    add (filterChoice.get());
}

void EditorSection::setVisible (bool visible)
{
    const std::initializer_list<juce::Component*> all{
        knobs[0].get(),          knobs[1].get(),      knobs[2].get(),    slopeToggle.get(),
        typeToggle.get(),        sustainLabel.get(),  sustainBox.get(),  pitchTrackLabel.get(),
        pitchTrackControl.get(), envelopePanel.get(), matrixPanel.get(), filterChoice.get()
    };
    for (auto* c : all)
        if (c != nullptr)
            c->setVisible (visible);
}

void EditorSection::setColours (juce::Colour accentColour, juce::Colour text)
{
    accent = accentColour;
    for (auto& k : knobs)
        if (k != nullptr)
        {
            k->setAccentColour (accentColour);
            k->setTextColour (text);
        }
    if (envelopePanel)
    {
        auto& editor = envelopePanel->getEditor();
        editor.setAccentColour (accentColour);
        editor.setTextColour (text);
    }
    for (auto* toggle :
         { static_cast<FilterOptionToggle*> (typeToggle.get()), static_cast<FilterOptionToggle*> (slopeToggle.get()) })
        if (toggle != nullptr)
        {
            toggle->setAccentColour (accentColour);
            toggle->setTextColour (text);
        }

    const auto restAccent = drumMode ? disabledGrey : accentColour;
    const auto restText = drumMode ? disabledGrey : text;
    lookAndFeel->setAccentColour (restAccent);
    if (sustainBox)
    {
        sustainBox->setColour (juce::ComboBox::outlineColourId, restAccent.withAlpha ((juce::uint8)0x9e));
        sustainBox->setColour (juce::ComboBox::buttonColourId, restAccent.withAlpha ((juce::uint8)0x38));
        sustainBox->setColour (juce::ComboBox::textColourId, restText.withAlpha ((juce::uint8)0xf0));
    }
    for (auto* label : { sustainLabel.get(), pitchTrackLabel.get() })
        if (label != nullptr)
            label->setColour (juce::Label::textColourId, restText.withAlpha ((juce::uint8)0xc7));
    if (pitchTrackControl)
    {
        pitchTrackControl->setAccentColour (restAccent);
        pitchTrackControl->setTextColours (restText.withAlpha ((juce::uint8)0xe0), restText);
    }

    if (matrixPanel)
    {
        auto& editor = matrixPanel->getEditor();
        editor.setAccentColour (accentColour);
        editor.setTextColour (text);
        editor.updateRowStates();
    }
    if (filterChoice)
    {
        filterChoice->setAccentColour (accentColour);
        filterChoice->setTextColour (text);
    }
}

void EditorSection::setValueChangeCallback (std::function<void()> onChange)
{
    onValueChange = std::move (onChange);
    const auto changed = [this]
    {
        if (onValueChange)
            onValueChange();
    };
    for (auto& k : knobs)
        if (k != nullptr)
            k->onValueChange = changed;
    if (slopeToggle)
        slopeToggle->onChange = [this, changed]
        {
            updateBandPassAvailability();
            changed();
        };
    if (typeToggle)
        typeToggle->onChange = changed;
    if (sustainBox)
        sustainBox->onChange = [this, changed]
        {
            const auto id = sustainBox->getSelectedId();
            if (id > 0)
                sustainEnabled = id == 1;
            changed();
        };
    if (pitchTrackControl)
        pitchTrackControl->onValueChange = [this, changed] (float v)
        {
            const auto snapped = (float)pitchTrackCents (v) / 200.0f;
            if (!juce::approximatelyEqual (snapped, pitchTrackControl->getValue()))
            {
                pitchTrackControl->setValue (snapped, juce::dontSendNotification);
                pitchTrackControl->repaint();
            }
            pitchTrackControl->setValueText (pitchTrackToText (snapped));
            changed();
        };
}

void EditorSection::setEnvelopeChangeCallback (std::function<void()> onChange)
{
    if (envelopePanel == nullptr)
        return;
    envelopePanel->getEditor().onShapeChange = [onChange] (const EnvelopeShape&)
    {
        if (onChange)
            onChange();
    };
}

void EditorSection::setMatrixCallbacks (std::function<void()> onRoutingChange, std::function<void()> onRoutesChange)
{
    if (matrixPanel == nullptr)
        return;
    matrixPanel->getEditor().onRoutingChange = std::move (onRoutingChange);
    matrixPanel->getEditor().onRoutesChange = std::move (onRoutesChange);
}

void EditorSection::setFilterChoiceCallback (std::function<void (int)> onChoice)
{
    if (filterChoice)
        filterChoice->onSelectionChanged = std::move (onChoice);
}

EditorSectionState EditorSection::getState() const
{
    EditorSectionState state;
    double* values[] = { &state.value0, &state.value1, &state.value2 };
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i] != nullptr)
            *values[i] = knobs[i]->getValue();
    if (slopeToggle)
        state.value3 = slopeToggle->getSelectedId() < 18 ? 12.0 : 24.0;
    else if (pitchTrackControl)
        state.value3 = pitchTrackCents (pitchTrackControl->getValue());
    if (typeToggle)
        state.option = typeToggle->getSelectedId();
    if (envelopePanel)
        state.envelope = envelopePanel->getEditor().getShape();
    if (matrixPanel)
        state.routes = matrixPanel->getEditor().getRoutes();
    if (filterChoice)
        state.toggleIndex = filterChoice->getSelectedIndex();
    if (sustainBox)
        state.sustainEnabled = sustainBox->getSelectedId() > 0 ? sustainBox->getSelectedId() == 1 : sustainEnabled;
    return state;
}

void EditorSection::setState (const EditorSectionState& state)
{
    const double values[] = { state.value0, state.value1, state.value2 };
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i] != nullptr)
            knobs[i]->setValue (values[i], juce::dontSendNotification);
    if (slopeToggle)
        slopeToggle->setSelectedId (filter_options::slopeIdFor (state.value3), false);
    if (typeToggle)
        typeToggle->setSelectedId (roundHalfAwayFromZero (state.option), false);
    if (pitchTrackControl)
    {
        const auto v = (float)juce::jlimit (0, 200, roundHalfAwayFromZero (state.value3)) / 200.0f;
        pitchTrackControl->setValue (v, juce::dontSendNotification);
        pitchTrackControl->setValueText (pitchTrackToText (v));
    }
    if (sustainBox)
        sustainEnabled = state.sustainEnabled;
    updateSustainAndPitchTrackControls();
    updateBandPassAvailability();
    if (envelopePanel)
        envelopePanel->getEditor().setShape (state.envelope);
    if (matrixPanel)
    {
        // The filter row's destinations name the filter shown, so the matrix learns it before its routes.
        if (filterChoice)
            matrixPanel->getEditor().setFilterIndex (
                juce::jlimit (0, filterChoice->getNumButtons() - 1, state.toggleIndex));
        matrixPanel->getEditor().setRoutes (state.routes);
    }
    if (filterChoice)
        filterChoice->setSelectedIndex (juce::jlimit (0, filterChoice->getNumButtons() - 1, state.toggleIndex), false);
}

void EditorSection::setMixedValueFlags (const std::array<bool, 4>& knobFlags, const std::array<bool, 6>& matrixFlags)
{
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i] != nullptr)
            knobs[i]->setMixedValue (knobFlags[i]);
    pitchTrackMixed = knobFlags[3];
    if (pitchTrackControl)
        pitchTrackControl->setMixedValue (pitchTrackMixed && !drumMode);
    if (matrixPanel)
        matrixPanel->getEditor().setMixedDepthFlags (matrixFlags);
}

void EditorSection::setSustainMixed (bool mixed)
{
    if (sustainBox == nullptr)
        return;
    sustainMixed = mixed;
    updateSustainAndPitchTrackControls();
}

void EditorSection::setDrumMode (bool drums)
{
    drumMode = drums;
    updateSustainAndPitchTrackControls();
}

void EditorSection::setInteractive (bool shouldBeInteractive)
{
    interactive = shouldBeInteractive;
    if (typeToggle)
        typeToggle->setInteractive (interactive);
    if (slopeToggle)
        slopeToggle->setInteractive (interactive);
    updateSustainAndPitchTrackControls();
}

void EditorSection::setDimmed (bool dimmed)
{
    if (kind != EditorSectionKind::filter)
        return;
    knobs[0]->setDimmed (dimmed, true);
    knobs[1]->setDimmed (dimmed, false);
    knobs[2]->setDimmed (dimmed, false);
    envelopePanel->setDimmed (dimmed);
    typeToggle->setDimmed (dimmed);
    slopeToggle->setDimmed (dimmed);
    matrixPanel->setDimmed (dimmed);
}

void EditorSection::setEnvelopeCaption (const juce::String& caption)
{
    if (envelopePanel)
        envelopePanel->setCaption (caption);
}

void EditorSection::setEnvelopeMismatch (bool mismatch)
{
    if (envelopePanel)
        envelopePanel->setEnvelopeOverride (mismatch);
}

void EditorSection::setMatrixLfoAndKeySourcesEnabled (bool enabled)
{
    if (matrixPanel)
        matrixPanel->getEditor().setLfoAndKeySourcesEnabled (enabled);
}

void EditorSection::updateSustainAndPitchTrackControls()
{
    const auto enabled = interactive && !drumMode;
    for (auto* c : std::initializer_list<juce::Component*>{ sustainLabel.get(), sustainBox.get(), pitchTrackLabel.get(),
                                                            pitchTrackControl.get() })
        if (c != nullptr)
            c->setEnabled (enabled);

    if (sustainBox)
    {
        if (drumMode || sustainMixed)
        {
            sustainBox->setTextWhenNothingSelected (drumMode ? "Disabled" : "Mixed");
            sustainBox->setSelectedId (0, juce::dontSendNotification);
        }
        else
        {
            sustainBox->setTextWhenNothingSelected ({});
            sustainBox->setSelectedId (sustainEnabled ? 1 : 2, juce::dontSendNotification);
        }
    }
    if (pitchTrackControl)
    {
        pitchTrackControl->setMixedValue (!drumMode && pitchTrackMixed);
        pitchTrackControl->setValueText (drumMode ? juce::String ("Normal")
                                                  : pitchTrackToText (pitchTrackControl->getValue()));
    }
}

void EditorSection::updateBandPassAvailability()
{
    if (typeToggle == nullptr || slopeToggle == nullptr)
        return;
    const auto slope = slopeToggle->getSelectedId();
    typeToggle->setOptionEnabled (filter_options::bandPass, filter_options::bandPassAvailable (slope));
    const auto kept = filter_options::typeForSlope (typeToggle->getSelectedId(), slope);
    typeToggle->setSelectedId (kept, false);
}
} // namespace orvella::ui
