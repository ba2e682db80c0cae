#pragma once

#include "FX/EffectParameters.h"
#include "UI/Common/Palette.h"
#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/FxRack/FxSlotLayout.h"
#include "UI/FxRack/SfzEqCurveComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** One row of an FX rack page: the effect chooser, the Amount field (Send rack) or On/Off switch (Group
    and Master racks), and the effect's parameters as value fields and choice boxes from its descriptors,
    or the equaliser curve. Right-click offers Copy and Paste between slots of one effect type. It owns no
    processing: user edits go out through the four callbacks; the setters never raise them. Message thread. */
class FxSlotComponent : public juce::Component
{
public:
    FxSlotComponent();
    ~FxSlotComponent() override;

    std::function<void (fx::EffectType)> onEffectTypeChanged;
    std::function<void (float)> onAmountChanged;
    std::function<void (bool)> onEnabledChanged;
    std::function<void (const float*)> onParametersChanged;

    /** Selects the type in the chooser; a different type loads its defaults. */
    void setEffectType (fx::EffectType);
    /** Takes the type and the 25 values as they are (the chooser is not touched). */
    void setParameters (fx::EffectType, const float* values);
    void setAmount (float);
    void setSlotEnabled (bool on, bool notify);
    void setShowAmount (bool);
    void setHasOnOff (bool);
    void setCaption (const juce::String&);
    void setCaptionColour (juce::Colour);
    void setAccentColour (juce::Colour);

    void showParameterContextMenu (juce::Point<int> screenPosition);
    /** The Copy/Paste menu for the selected type (empty for none). */
    juce::PopupMenu buildParameterMenu() const;
    /** What a menu result does: 1 copies, 2 pastes; dropped when the type changed since the menu opened. */
    void handleParameterMenuResult (int result, fx::EffectType typeAtOpening);

    fx::EffectType getEffectType() const { return effectType; }
    /** The chooser's selection: ids 2..8 give types 1..7, anything else none. */
    fx::EffectType getSelectedEffectType() const;
    const fx::EffectParameterValues& getValues() const { return values; }
    bool isSlotEnabled() const { return enabled; }
    bool isActive() const { return !hasOnOff || enabled; }
    const juce::String& getCaption() const { return caption; }
    juce::Colour getCaptionColour() const { return captionColour; }
    juce::Colour getAccentColour() const { return accentColour; }
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const;

    juce::ComboBox& getChooser() { return chooser; }
    EnvelopeParameterControl& getAmountField() { return amountField; }
    SfzHeaderCommandButton& getOnOffButton() { return onOffButton; }
    SfzEqCurveComponent& getCurve() { return curve; }
    EnvelopeParameterControl& getField (int index) { return *fields[(size_t)index]; }
    juce::ComboBox& getChoiceBox (int index) { return *choiceBoxes[(size_t)index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void refreshParameterControls();
    void updateControlStates();
    void updateOnOffButton();
    void fieldChanged (int index, float proportion);
    void choiceChanged (int index);
    FxSlotLayout currentLayout() const;

    juce::String caption;
    juce::Colour accentColour = palette::neutralGrey;
    juce::Colour captionColour = palette::teal;
    AccentComboBoxLookAndFeel lookAndFeel;
    juce::ComboBox chooser;
    EnvelopeParameterControl amountField{ juce::String() };
    SfzHeaderCommandButton onOffButton{ "On" };
    SfzEqCurveComponent curve;
    std::array<std::unique_ptr<EnvelopeParameterControl>, fx::numEffectParameters> fields;
    std::array<std::unique_ptr<juce::ComboBox>, fx::numEffectParameters> choiceBoxes;
    fx::EffectParameterValues values{};
    fx::EffectType effectType = fx::EffectType::none;
    bool suppressChooser = false;
    bool suppressAmount = false;
    bool suppressParameters = false;
    bool showAmount = true;
    bool hasOnOff = false;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSlotComponent)
};

/** The chooser's item names in id order (id = effect type + 1). */
const juce::StringArray& getFxChooserNames();
} // namespace orvella::ui
