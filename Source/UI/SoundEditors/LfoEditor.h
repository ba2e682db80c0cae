#pragma once

#include "UI/Common/ControlAccessibility.h"
#include "../Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/Palette.h"
#include "../Common/EnvelopeParameterControl.h"
#include "LfoPreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace orvella::ui
{
/** The wave chooser's menus show the names without their "S: " / "F: " prefix. */
class LfoWaveComboBoxLookAndFeel : public AccentComboBoxLookAndFeel
{
public:
    static juce::String stripWaveMenuPrefix (const juce::String&);

protected:
    juce::String getMenuItemText (const juce::String& text) const override { return stripWaveMenuPrefix (text); }
};

/** One LFO: wave and sync/free, rate, delay and attack, with a preview whose click flips the polarity
    (animated). setSettings loads silently. The animation reads an injectable millisecond clock. */
class LfoEditor : public juce::Component, public juce::Timer
{
public:
    using Clock = std::function<double()>;

    LfoEditor();
    ~LfoEditor() override;

    std::function<void()> onChange;

    void setSettings (const LfoSettings&);
    LfoSettings getSettings() const { return settings; }
    /** Held on the editor (SFZLookAndFeel::accentColourId for the preview, fieldAccentColourId and
        controlTextColourId for its fields), which read them from there; the wave chooser takes them at once. */
    void setAccentColour (juce::Colour);
    void setTextColour (juce::Colour);
    void setMixedValueFlags (bool rate, bool delay, bool attack);
    void refreshControls();
    /** Replaces the clock the animation reads (milliseconds). */
    void setClock (Clock);

    juce::ComboBox& getWaveBox() noexcept { return waveBox; }
    EnvelopeParameterControl& getRateControl() noexcept { return rateControl; }
    EnvelopeParameterControl& getDelayControl() noexcept { return delayControl; }
    EnvelopeParameterControl& getAttackControl() noexcept { return attackControl; }
    juce::Rectangle<float> getPreviewArea() const;
    const LfoPolarityAnimation& getAnimation() const noexcept { return animation; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;
    /** A group titled by its owner: its value the wave and polarity, its press flips the polarity as a click
        on the preview does. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void flipPolarity();
    void configureWaveShapeBox();
    void selectWaveItem();
    void notifyChange();

    LfoSettings settings;
    bool suppressed = false;
    LfoPolarityAnimation animation;
    Clock clock;
    LfoWaveComboBoxLookAndFeel waveLookAndFeel;
    TitledComboBox waveBox;
    EnvelopeParameterControl rateControl{ "Rate" }, delayControl{ "Delay" }, attackControl{ "Attack" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoEditor)
};
} // namespace orvella::ui
