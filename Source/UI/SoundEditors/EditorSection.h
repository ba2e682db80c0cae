#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "../Common/AccentComboBoxLookAndFeel.h"
#include "../Common/EnvelopeParameterControl.h"
#include "../Common/SFZKnob.h"
#include "EnvelopePanel.h"
#include "FilterOptionToggle.h"
#include "ModulationMatrixEditor.h"
#include "SectionToggleColumn.h"

#include <array>
#include <functional>
#include <memory>

namespace orvella::ui
{
enum class EditorSectionKind
{
    amp = 0,
    filter = 1,
    pitch = 2
};

/** The values of one editor section as the editor panel keeps and copies them. Amp: volume dB, pan,
    delay s; filter: cutoff Hz, resonance, depth, slope (value3) and type (option); pitch: coarse st,
    fine cents, depth st and pitch track cents (value3). */
struct EditorSectionState
{
    double value0 = 0.0, value1 = 0.0, value2 = 0.0, value3 = 0.0, option = 0.0;
    EnvelopeShape envelope;
    ModulationRouteSet routes; // neutral: source 1, destination 1000, depth 0.5
    int toggleIndex = 0;
    bool sustainEnabled = true;
};

/** The controls of one sound-editor row (amp, filter or pitch): three knobs, the row's own controls, an
    envelope panel and a modulation matrix panel. Not a component: it adds its controls to the editor
    panel. setState loads silently; every user edit raises the value, envelope or matrix callback. */
class EditorSection
{
public:
    explicit EditorSection (EditorSectionKind);
    ~EditorSection();

    EditorSectionKind getKind() const noexcept { return kind; }

    void addTo (juce::Component& parent);
    void setVisible (bool);
    void setColours (juce::Colour accent, juce::Colour text);

    void setValueChangeCallback (std::function<void()>);
    void setEnvelopeChangeCallback (std::function<void()>);
    void setMatrixCallbacks (std::function<void()> onRoutingChange, std::function<void()> onRoutesChange);
    void setFilterChoiceCallback (std::function<void (int)>);

    EditorSectionState getState() const;
    void setState (const EditorSectionState&);

    void setMixedValueFlags (const std::array<bool, 4>& knobFlags, const std::array<bool, 6>& matrixFlags);
    void setSustainMixed (bool);
    void setDrumMode (bool);
    void setInteractive (bool);
    void setDimmed (bool);
    void setEnvelopeCaption (const juce::String&);
    void setEnvelopeMismatch (bool);
    /** The filter's resonance shown and typed in decibels, as a file in the SFZ format states it, rather than
        Orvella's own Q. */
    void setResonanceInDecibels (bool);
    void setMatrixLfoAndKeySourcesEnabled (bool);

    // The controls, for the editor panel's layout and for tests; null where the kind has none.
    SFZKnob* knob (int index) const noexcept;
    FilterOptionToggle* getTypeToggle() const noexcept { return typeToggle.get(); }
    FilterSlopeToggle* getSlopeToggle() const noexcept { return slopeToggle.get(); }
    juce::ComboBox* getSustainBox() const noexcept { return sustainBox.get(); }
    juce::Label* getSustainLabel() const noexcept { return sustainLabel.get(); }
    EnvelopeParameterControl* getPitchTrackControl() const noexcept { return pitchTrackControl.get(); }
    juce::Label* getPitchTrackLabel() const noexcept { return pitchTrackLabel.get(); }
    EnvelopePanel* getEnvelopePanel() const noexcept { return envelopePanel.get(); }
    ModulationMatrixPanel* getMatrixPanel() const noexcept { return matrixPanel.get(); }
    SectionToggleColumn* getFilterChoice() const noexcept { return filterChoice.get(); }

private:
    void configureAmp();
    void configureFilter();
    void configurePitch();
    void buildPanels();
    void updateSustainAndPitchTrackControls();
    void updateBandPassAvailability();

    EditorSectionKind kind;
    juce::Colour accent;
    std::unique_ptr<AccentComboBoxLookAndFeel> lookAndFeel;
    std::array<std::unique_ptr<SFZKnob>, 3> knobs;
    std::unique_ptr<FilterOptionToggle> typeToggle;
    std::unique_ptr<FilterSlopeToggle> slopeToggle;
    std::unique_ptr<juce::Label> sustainLabel;
    std::unique_ptr<TitledComboBox> sustainBox;
    bool sustainEnabled = true, sustainMixed = false;
    std::unique_ptr<juce::Label> pitchTrackLabel;
    std::unique_ptr<EnvelopeParameterControl> pitchTrackControl;
    bool pitchTrackMixed = false;
    std::unique_ptr<EnvelopePanel> envelopePanel;
    std::unique_ptr<ModulationMatrixPanel> matrixPanel;
    std::unique_ptr<SectionToggleColumn> filterChoice;
    bool interactive = true, drumMode = false;
    std::function<void()> onValueChange;
};

std::unique_ptr<EditorSection> makeEditorSection (EditorSectionKind);
} // namespace orvella::ui
