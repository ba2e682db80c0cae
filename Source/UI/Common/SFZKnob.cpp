#include "UI/Common/SFZKnob.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/ValueEditDialog.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
constexpr float arcStart = -2.3561945f; // -135 degrees
constexpr float arcSweep = 4.712389f;   // 270 degrees

// One knob drag at a time in the process; the main view asks whether it is a relative (Shift) one.
struct KnobDragState
{
    bool inProgress = false;
    bool shiftHeld = false;
};
KnobDragState knobDragState;

float angleOf (double proportion)
{
    return static_cast<float> (proportion) * arcSweep + arcStart;
}
} // namespace

KnobLayout computeKnobLayout (float width, float height, float scale)
{
    const auto valueStrip = 18.0f * scale;
    KnobLayout layout;
    layout.diameter = juce::jmin (width, juce::jmax (height - valueStrip - 6.0f * scale, 24.0f * scale));
    const auto left = (width - layout.diameter) / 2.0f;
    const auto top = (height - valueStrip - layout.diameter) / 2.0f;
    layout.radius = layout.diameter / 2.0f;
    layout.centre = { left + layout.radius, top + layout.radius };
    layout.label = { roundHalfAwayFromZero (left),
                     roundHalfAwayFromZero (top + (layout.diameter - 16.0f * scale) / 2.0f),
                     roundHalfAwayFromZero (layout.diameter), roundHalfAwayFromZero (16.0f * scale) };
    layout.valueText = { roundHalfAwayFromZero (left),
                         roundHalfAwayFromZero (top + layout.diameter - 0.55f * valueStrip - 10.0f * scale),
                         roundHalfAwayFromZero (layout.diameter), roundHalfAwayFromZero (valueStrip) };
    return layout;
}

KnobArc computeKnobValueArc (double proportion, double zeroProportion, bool bipolarSpansZero, bool mixed)
{
    if (mixed)
        return { true, arcStart, -arcStart };

    const auto angle = angleOf (proportion);
    if (bipolarSpansZero)
    {
        const auto zeroAngle = angleOf (zeroProportion);
        if (std::abs (angle - zeroAngle) <= 0.001f)
            return {};
        return { true, juce::jmin (angle, zeroAngle), juce::jmax (angle, zeroAngle) };
    }
    return { true, arcStart, angle };
}

juce::String formatKnobPercent (double value)
{
    return juce::String (roundHalfAwayFromZero (value * 100.0)) + "%";
}

juce::String makeRelativeDragText (double amount, const std::function<juce::String (double)>& valueToText)
{
    if (amount == 0.0)
        return "MUL";

    auto core = valueToText (std::abs (amount));
    while (core.startsWithChar ('+') || core.startsWithChar ('-'))
        core = core.substring (1);
    if (core.endsWith (" L") || core.endsWith (" R"))
        core = core.dropLastCharacters (2);
    return juce::String ("MUL ") + (amount > 0.0 ? "+" : "-") + core;
}

double parseKnobText (const juce::String& text, double rangeStart, double rangeEnd,
                      const std::function<double (const juce::String&)>& standardConversion)
{
    const auto lower = text.trim().toLowerCase();
    if (lower == "c" && rangeStart < 0.0 && 0.0 < rangeEnd)
        return 0.0;
    if (lower.containsChar ('l') && rangeStart < 0.0)
        return -std::abs (lower.getDoubleValue());
    if (lower.containsChar ('r') && rangeEnd > 0.0)
        return std::abs (lower.getDoubleValue());
    return standardConversion (text);
}

// Does the dragging for its knob and paints nothing; the knob draws over it.
class SFZKnob::InternalSlider : public juce::Slider
{
public:
    explicit InternalSlider (SFZKnob& knobToUse)
        : knob (knobToUse)
    {
    }

    void paint (juce::Graphics&) override {}

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (event.mods.isRightButtonDown())
        {
            knob.showValueEditor();
            return;
        }
        knob.beginDrag (event.mods.isShiftDown());
        juce::Slider::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        const auto droppedHeldValue = knob.holdingValue;
        if (droppedHeldValue)
        {
            knob.holdingValue = false;
            knob.repaint();
        }
        const auto before = getValue();
        if (isEnabled())
            juce::Slider::mouseDrag (event);
        // The shown value changed even when the slider's did not.
        if (droppedHeldValue && juce::approximatelyEqual (before, getValue()) && knob.onValueChange != nullptr)
            knob.onValueChange();
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        juce::Slider::mouseUp (event);
        knob.endDrag();
    }

    void mouseDoubleClick (const juce::MouseEvent&) override { knob.setValue (0.0, juce::sendNotificationSync); }

private:
    SFZKnob& knob;
};

std::unique_ptr<juce::AccessibilityHandler> SFZKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}

SFZKnob::SFZKnob()
    : slider (std::make_unique<InternalSlider> (*this))
{
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setMouseDragSensitivity (1000);
    slider->setRange (0.0, 1.0, 0.01);
    slider->setValue (0.0, juce::dontSendNotification);
    slider->setDoubleClickReturnValue (true, 0.0);
    slider->textFromValueFunction = [] (double value) { return formatKnobPercent (value); };
    slider->onValueChange = [this] { handleSliderValueChange(); };
    addAndMakeVisible (*slider);
}

SFZKnob::~SFZKnob()
{
    // No relative drag may be reported once the knob that started it has gone.
    if (dragActive)
        knobDragState = {};
}

juce::Slider& SFZKnob::getSlider()
{
    return *slider;
}

void SFZKnob::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    // The slider inside is what a screen reader reads, with its value.
    setTitle (label);
    slider->setTitle (label);
    repaint();
}

void SFZKnob::setValueToTextFunction (std::function<juce::String (double)> function)
{
    slider->textFromValueFunction = std::move (function);
}

void SFZKnob::setTextToValueFunction (std::function<double (const juce::String&, double)> function)
{
    textToValue = std::move (function);
}

void SFZKnob::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    repaint();
}

void SFZKnob::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
    repaint();
}

void SFZKnob::setBipolar (bool shouldBeBipolar)
{
    bipolar = shouldBeBipolar;
    repaint();
}

void SFZKnob::setDisplayRange (double a, double b)
{
    displayRangeEnabled = b > a;
    if (displayRangeEnabled)
    {
        displayMinimum = juce::jmin (a, b);
        displayMaximum = juce::jmax (a, b);
    }
}

void SFZKnob::setValue (double value, juce::NotificationType notification)
{
    const auto old = getValue();
    const auto sliderMinimum = slider->getMinimum();
    const auto sliderMaximum = slider->getMaximum();
    const auto low = displayRangeEnabled ? displayMinimum : sliderMinimum;
    const auto high = displayRangeEnabled ? displayMaximum : sliderMaximum;

    const auto clamped = value < low ? low : juce::jmin (high, value);
    const auto sliderValue = clamped < sliderMinimum ? sliderMinimum : juce::jmin (sliderMaximum, clamped);

    holdingValue = clamped < sliderMinimum || clamped > sliderMaximum;
    heldValue = holdingValue ? clamped : 0.0;

    const auto sliderChanges = !juce::approximatelyEqual (sliderValue, slider->getValue());
    slider->setValue (sliderValue, notification);

    if (!sliderChanges && notification != juce::dontSendNotification && !juce::approximatelyEqual (old, clamped) &&
        onValueChange != nullptr)
        onValueChange();
    repaint();
}

double SFZKnob::getValue() const
{
    return holdingValue ? heldValue : slider->getValue();
}

void SFZKnob::setMixedValue (bool shouldBeMixed)
{
    if (mixed == shouldBeMixed)
        return;
    mixed = shouldBeMixed;
    repaint();
}

void SFZKnob::setDimmed (bool shouldBeDimmed, bool showOffText)
{
    if (dimmed == shouldBeDimmed && showOffWhenDimmed == showOffText)
        return;
    dimmed = shouldBeDimmed;
    showOffWhenDimmed = showOffText;
    repaint();
}

juce::String SFZKnob::valueToText (double value) const
{
    return slider->getTextFromValue (value);
}

juce::String SFZKnob::getValueText() const
{
    if (dragActive && shiftAtDragStart && mixedAtDragStart)
        return makeRelativeDragText (relativeAmount, [this] (double v) { return valueToText (v); });
    if (mixed)
        return "MUL";
    if (dimmed && showOffWhenDimmed)
        return "Off";
    return valueToText (getValue());
}

KnobLayout SFZKnob::getLayout() const
{
    return computeKnobLayout ((float)getWidth(), (float)getHeight(), findUiScale (*this));
}

bool SFZKnob::isRelativeDragActive()
{
    return knobDragState.inProgress && knobDragState.shiftHeld;
}

void SFZKnob::beginDrag (bool shiftHeld)
{
    dragActive = true;
    shiftAtDragStart = shiftHeld;
    mixedAtDragStart = mixed;
    valueAtDragStart = getValue();
    relativeAmount = 0.0;
    knobDragState = { true, shiftHeld };
    repaint();

    // A plain click takes the knob out of the mixed state; a Shift drag keeps it for a relative change.
    if (!shiftHeld && mixed)
    {
        mixed = false;
        repaint();
    }
}

void SFZKnob::endDrag()
{
    knobDragState = {};
    dragActive = false;
    shiftAtDragStart = false;
    mixedAtDragStart = false;
    relativeAmount = 0.0;
    repaint();
}

void SFZKnob::handleSliderValueChange()
{
    if (dragActive)
    {
        relativeAmount = getValue() - valueAtDragStart;
        repaint();
    }
    if (onValueChange != nullptr)
        onValueChange();
    repaint();
}

void SFZKnob::showValueEditor()
{
    juce::Component::SafePointer<SFZKnob> safe (this);
    ValueEditDialog::showFor (
        *this, label.isEmpty() ? juce::String ("Value") : label, valueToText (getValue()),
        [safe] (const juce::String& text)
        {
            if (auto* knob = safe.getComponent())
                knob->commitTypedText (text);
        },
        [safe]
        {
            if (auto* knob = safe.getComponent())
                knob->repaint();
        },
        getLayout().valueText, {});
}

void SFZKnob::commitTypedText (const juce::String& text)
{
    if (text.trim().isEmpty())
        return;

    const auto value = textToValue != nullptr
                           ? textToValue (text, getValue())
                           : parseKnobText (text, slider->getMinimum(), slider->getMaximum(),
                                            [this] (const juce::String& t) { return slider->getValueFromText (t); });
    setValue (value, juce::sendNotificationSync);
}

void SFZKnob::resized()
{
    slider->setBounds (0, 0, getWidth(), getHeight());
}

void SFZKnob::paintOverChildren (juce::Graphics& g)
{
    const auto layout = getLayout();
    const auto start = slider->getMinimum();
    const auto end = slider->getMaximum();
    const auto hasRange = end > start;
    const auto proportion =
        hasRange ? juce::jlimit (0.0, 1.0, slider->valueToProportionOfLength (slider->getValue())) : 0.0;

    const auto uiScale = findUiScale (*this);
    auto accent = findColour (SFZLookAndFeel::accentColourId, true);
    auto textCol = findColour (SFZLookAndFeel::controlTextColourId, true);
    if (dimmed)
    {
        accent = accent.withMultipliedAlpha (0.38f);
        textCol = textCol.withMultipliedAlpha (0.42f);
    }

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded;
    const auto cx = layout.centre.x;
    const auto cy = layout.centre.y;
    const auto r = layout.radius;

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, arcStart, -arcStart, true);
    g.setColour (accent.withMultipliedAlpha (0.45f));
    g.strokePath (track, juce::PathStrokeType (2.0f * uiScale, joint, cap));

    const auto spansZero = bipolar && start < 0.0 && 0.0 < end;
    const auto zero = spansZero ? juce::jlimit (0.0, 1.0, slider->valueToProportionOfLength (0.0)) : 0.0;
    const auto arc = computeKnobValueArc (proportion, zero, spansZero, mixed);
    if (arc.visible)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, r, r, 0.0f, arc.from, arc.to, true);
        g.setColour (accent);
        g.strokePath (value, juce::PathStrokeType (6.0f * uiScale, joint, cap));
    }

    g.setColour (textCol);
    if (label.isNotEmpty())
    {
        g.setFont (captionFont (uiScale));
        g.drawText (label, layout.label, juce::Justification::centred, true);
    }
    g.setFont (bodyFont (uiScale));
    g.drawText (getValueText(), layout.valueText, juce::Justification::centred, false);
}
} // namespace orvella::ui
