#include "UI/FxRack/FxSlotComponent.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/UiRounding.h"
#include "UI/FxRack/FxParameterClipboard.h"
#include "UI/FxRack/FxParameterText.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
using fx::EffectType;
using Unit = fx::EffectParameterUnit;

const juce::Colour valueTextColour = palette::valueText;
const juce::Colour fieldCaptionColour = palette::text.withAlpha (0.88f);
const juce::Colour labelColour = palette::text;
constexpr float inactiveAlpha = 0.34f;

bool hasWatermark (EffectType type)
{
    return type != EffectType::none && type != EffectType::equaliser;
}
} // namespace

const juce::StringArray& getFxChooserNames()
{
    static const juce::StringArray names{ "None",   "Reverb", "Delay",      "Equalizer",
                                          "Phaser", "Chorus", "Compressor", "Amplifier" };
    return names;
}

FxSlotComponent::FxSlotComponent()
{
    lookAndFeel.setAccentColour (accentColour);
    // The amount and parameter fields read the accent from here.
    setColour (SFZLookAndFeel::fieldAccentColourId, accentColour);

    const auto& names = getFxChooserNames();
    for (int i = 0; i < names.size(); ++i)
        chooser.addItem (names[i], i + 1);
    chooser.setSelectedId (1, juce::dontSendNotification);
    chooser.setJustificationType (juce::Justification::centred);
    chooser.setLookAndFeel (&lookAndFeel);
    chooser.onChange = [this]
    {
        if (!suppressChooser && onEffectTypeChanged)
            onEffectTypeChanged (getSelectedEffectType());
    };

    amountField.setValue (0.0f, juce::dontSendNotification);
    amountField.setValueText ("0%");
    amountField.setDefaultValue (0.0f);
    amountField.setTextColours (fieldCaptionColour, valueTextColour);
    amountField.setTextConverters ([] (float v) { return formatAmountText (v); },
                                   [] (const juce::String& t) { return parseAmountText (t); });
    amountField.onValueChange = [this] (float v)
    {
        amountField.setValueText (formatAmountText (v));
        if (!suppressAmount && onAmountChanged)
            onAmountChanged (v);
    };

    onOffButton.setAccentColour (accentColour);
    onOffButton.setHighlighted (false);
    onOffButton.onClick = [this]
    {
        enabled = !enabled;
        updateOnOffButton();
        updateControlStates();
        if (onEnabledChanged)
            onEnabledChanged (enabled);
    };

    curve.setParameters (fx::getDefaultEffectParameters (EffectType::equaliser).data());
    curve.onParametersChanged = [this] (const float* v)
    {
        std::copy (v, v + fx::numEffectParameters, values.begin());
        if (!suppressParameters && onParametersChanged)
            onParametersChanged (values.data());
    };
    curve.onContextMenuRequested = [this] (juce::Point<int> p) { showParameterContextMenu (p); };

    addAndMakeVisible (chooser);
    addAndMakeVisible (amountField);
    addAndMakeVisible (onOffButton);
    addAndMakeVisible (curve);

    for (int i = 0; i < fx::numEffectParameters; ++i)
    {
        auto field = std::make_unique<EnvelopeParameterControl> (juce::String());
        field->setDragDistance (1200.0f);
        field->setTextColours (fieldCaptionColour, valueTextColour);
        field->setTextConverters (
            [this, i] (float)
            {
                const auto table = fx::getEffectParameterDescriptors (effectType);
                return i < table.size ? formatParameterValue (table[i], values[(size_t)i]) : juce::String();
            },
            [this, i] (const juce::String& t) -> std::optional<float>
            {
                const auto table = fx::getEffectParameterDescriptors (effectType);
                if (i >= table.size)
                    return std::nullopt;
                return parseParameterText (table[i], t);
            });
        field->onValueChange = [this, i] (float p) { fieldChanged (i, p); };
        addAndMakeVisible (*field);
        fields[(size_t)i] = std::move (field);

        auto box = std::make_unique<juce::ComboBox>();
        box->setLookAndFeel (&lookAndFeel);
        box->setJustificationType (juce::Justification::centred);
        box->onChange = [this, i] { choiceChanged (i); };
        addAndMakeVisible (*box);
        choiceBoxes[(size_t)i] = std::move (box);
    }

    refreshParameterControls();
    updateOnOffButton();
}

FxSlotComponent::~FxSlotComponent()
{
    chooser.setLookAndFeel (nullptr);
    for (auto& box : choiceBoxes)
        box->setLookAndFeel (nullptr);
}

EffectType FxSlotComponent::getSelectedEffectType() const
{
    const int id = chooser.getSelectedId();
    return id >= 2 && id <= 8 ? (EffectType)(id - 1) : EffectType::none;
}

void FxSlotComponent::setEffectType (EffectType type)
{
    const juce::ScopedValueSetter<bool> quiet (suppressChooser, true);
    chooser.setSelectedId ((int)type + 1, juce::dontSendNotification);
    if (type != effectType)
    {
        effectType = type;
        values = fx::getDefaultEffectParameters (type);
        refreshParameterControls();
    }
}

void FxSlotComponent::setParameters (EffectType type, const float* newValues)
{
    effectType = type;
    if (newValues != nullptr)
        std::copy (newValues, newValues + fx::numEffectParameters, values.begin());
    curve.setParameters (values.data());
    refreshParameterControls();
}

void FxSlotComponent::setAmount (float amount)
{
    amount = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f;
    const juce::ScopedValueSetter<bool> quiet (suppressAmount, true);
    amountField.setValue (amount, juce::dontSendNotification);
    amountField.setValueText (formatAmountText (amount));
}

void FxSlotComponent::setSlotEnabled (bool on, bool notify)
{
    if (on == enabled)
        return;
    enabled = on;
    updateOnOffButton();
    updateControlStates();
    if (notify && onEnabledChanged)
        onEnabledChanged (enabled);
}

void FxSlotComponent::setShowAmount (bool show)
{
    if (show == showAmount)
        return;
    showAmount = show;
    amountField.setVisible (showAmount);
    resized();
    repaint();
}

void FxSlotComponent::setHasOnOff (bool has)
{
    if (has == hasOnOff)
        return;
    hasOnOff = has;
    updateOnOffButton();
    updateControlStates();
    resized();
}

void FxSlotComponent::setCaption (const juce::String& text)
{
    if (text != caption)
    {
        caption = text;
        repaint();
    }
}

void FxSlotComponent::setCaptionColour (juce::Colour colour)
{
    if (colour != captionColour)
    {
        captionColour = colour;
        repaint();
    }
}

void FxSlotComponent::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    curve.setAccentColour (colour);
    lookAndFeel.setAccentColour (colour);
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
    onOffButton.setAccentColour (colour);
    repaint();
}

float FxSlotComponent::getScale() const
{
    return findUiScale (*this);
}

void FxSlotComponent::fieldChanged (int i, float p)
{
    const auto table = fx::getEffectParameterDescriptors (effectType);
    if (i >= table.size)
        return;
    values[(size_t)i] = proportionToParameter (table[i], p);
    fields[(size_t)i]->setValueText (formatParameterValue (table[i], values[(size_t)i]));
    if (!suppressParameters && onParametersChanged)
        onParametersChanged (values.data());
}

void FxSlotComponent::choiceChanged (int i)
{
    const auto table = fx::getEffectParameterDescriptors (effectType);
    if (i >= table.size || table[i].unit != Unit::choice)
        return;
    const auto index = (float)choiceBoxes[(size_t)i]->getSelectedItemIndex();
    values[(size_t)i] = std::clamp (index, table[i].minimum, table[i].maximum);
    if (!suppressParameters && onParametersChanged)
        onParametersChanged (values.data());
}

void FxSlotComponent::refreshParameterControls()
{
    const juce::ScopedValueSetter<bool> quiet (suppressParameters, true);
    const auto table = fx::getEffectParameterDescriptors (effectType);
    const bool equaliser = effectType == EffectType::equaliser;

    curve.setVisible (equaliser);
    if (equaliser)
        curve.setParameters (values.data());

    for (int i = 0; i < fx::numEffectParameters; ++i)
    {
        auto& field = *fields[(size_t)i];
        auto& box = *choiceBoxes[(size_t)i];
        field.setVisible (false);
        box.setVisible (false);
        if (equaliser || i >= table.size)
            continue;

        const auto& d = table[i];
        if (d.unit == Unit::choice)
        {
            box.clear (juce::dontSendNotification);
            const int count = std::max (0, d.numChoices);
            for (int c = 0; c < count; ++c)
                box.addItem (d.choiceNames != nullptr ? juce::String (d.choiceNames[c]) : juce::String (c), c + 1);
            if (count > 0)
                box.setSelectedItemIndex (std::clamp (roundHalfAwayFromZero (values[(size_t)i]), 0, count - 1),
                                          juce::dontSendNotification);
            box.setVisible (true);
        }
        else
        {
            field.setDefaultValue (parameterToProportion (d, d.defaultValue));
            field.setValue (parameterToProportion (d, values[(size_t)i]), juce::dontSendNotification);
            field.setValueText (formatParameterValue (d, values[(size_t)i]));
            field.setVisible (true);
        }
    }

    updateControlStates();
    resized();
    repaint();
}

void FxSlotComponent::updateControlStates()
{
    const bool active = isActive();
    const float alpha = active ? 1.0f : inactiveAlpha;
    auto apply = [active, alpha] (juce::Component& c)
    {
        c.setEnabled (active);
        c.setAlpha (alpha);
    };
    apply (chooser);
    apply (amountField);
    apply (curve);
    for (auto& field : fields)
        apply (*field);
    for (auto& box : choiceBoxes)
        apply (*box);
    onOffButton.setEnabled (true);
    onOffButton.setAlpha (1.0f);
    repaint();
}

void FxSlotComponent::updateOnOffButton()
{
    onOffButton.setVisible (hasOnOff);
    onOffButton.setLabel (enabled ? "On" : "Off");
    onOffButton.setHighlighted (false);
}

FxSlotLayout FxSlotComponent::currentLayout() const
{
    const auto table = fx::getEffectParameterDescriptors (effectType);
    return computeFxSlotLayout (getWidth(), getHeight(), getScale(), table.size, effectType == EffectType::equaliser);
}

void FxSlotComponent::resized()
{
    const auto layout = currentLayout();
    chooser.setBounds (layout.chooser);
    amountField.setBounds (layout.amount);
    onOffButton.setBounds (layout.amount);
    amountField.setVisible (showAmount);
    updateOnOffButton();

    if (effectType == EffectType::equaliser)
        curve.setBounds (layout.curve);
    for (int i = 0; i < fx::numEffectParameters; ++i)
    {
        fields[(size_t)i]->setBounds (layout.cells[(size_t)i]);
        choiceBoxes[(size_t)i]->setBounds (layout.cells[(size_t)i]);
    }
}

void FxSlotComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const float b = isActive() ? 1.0f : inactiveAlpha;
    const auto scale = getScale();
    auto P = [scale] (float k) { return scaledLength (k, scale); };

    if (W > 0)
    {
        const float fade = std::min ((float)W / 2.0f, 50.0f * scale) / (float)W;
        juce::ColourGradient gradient (captionColour.withAlpha (0.0f), 0.0f, 0.0f, captionColour.withAlpha (0.0f),
                                       (float)W, 0.0f, false);
        gradient.addColour (fade, captionColour.withAlpha ((juce::uint8)0x94));
        gradient.addColour (1.0 - fade, captionColour.withAlpha ((juce::uint8)0x94));
        g.setGradientFill (gradient);
        g.drawLine (0.0f, 0.5f, (float)W, 0.5f, std::max (scale, 1.0f));
    }

    const auto captionFont = editorFont (18.0f * scale);
    g.setFont (captionFont);
    g.setColour (captionColour.withMultipliedAlpha (b * 0.82f));
    g.drawText (caption, P (8), P (20), std::max (0, W - 2 * P (8)),
                roundHalfAwayFromZero (captionFont.getHeight() + 4.0f), juce::Justification::topLeft, true);

    const auto layout = currentLayout();
    g.setFont (textFont (scale));
    g.setColour (labelColour.withMultipliedAlpha (b * 0.74f));
    if (showAmount)
        g.drawText ("Amount", layout.chooser.getX(), layout.amount.getY(),
                    std::max (0, layout.amount.getX() - layout.chooser.getX() - P (8)), layout.amount.getHeight(),
                    juce::Justification::centredLeft, true);

    if (!hasWatermark (effectType))
        return;

    const auto table = fx::getEffectParameterDescriptors (effectType);
    juce::Rectangle<int> controls;
    for (int i = 0; i < std::min (table.size, fx::numEffectParameters); ++i)
    {
        const auto& cell = layout.cells[(size_t)i];
        g.drawText (table[i].label, cell.getX(), cell.getY() - P (20), cell.getWidth(), P (18),
                    juce::Justification::centred, true);
        controls = controls.isEmpty() ? cell : controls.getUnion (cell);
    }

    const int bandTop = (controls.isEmpty() ? layout.chooser.getBottom() : controls.getBottom()) + P (8);
    const int bandLeft = controls.isEmpty() ? P (8) : controls.getX();
    const int bandRight = controls.isEmpty() ? W - P (8) : controls.getRight();
    const int h = H - bandTop;
    if (h <= P (18))
        return;

    const auto text = getFxChooserNames()[(int)effectType].toUpperCase();
    const auto font = editorFont (std::min (0.82f * (float)h, 70.0f * scale), true);
    juce::GlyphArrangement whole;
    whole.addLineOfText (font, text, 0.0f, 0.0f);
    const float spacing = whole.getBoundingBox (0, -1, true).getWidth() / (float)text.length() / 2.0f;

    std::vector<float> widths;
    float rowWidth = 0.0f;
    for (int i = 0; i < text.length(); ++i)
    {
        juce::GlyphArrangement letter;
        letter.addLineOfText (font, text.substring (i, i + 1), 0.0f, 0.0f);
        widths.push_back (letter.getBoundingBox (0, -1, true).getWidth());
        rowWidth += widths.back() + (i > 0 ? spacing : 0.0f);
    }

    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (b * 0.05f));
    float x = (float)(bandLeft + bandRight) / 2.0f - rowWidth / 2.0f;
    const float centreY = (float)bandTop + (float)h / 2.0f;
    for (int i = 0; i < text.length(); ++i)
    {
        g.drawText (
            text.substring (i, i + 1),
            juce::Rectangle<float> (x, centreY - font.getHeight() / 2.0f, widths[(size_t)i] + 2.0f, font.getHeight()),
            juce::Justification::centred, false);
        x += widths[(size_t)i] + spacing;
    }
}

void FxSlotComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showParameterContextMenu (e.getScreenPosition());
}

juce::PopupMenu FxSlotComponent::buildParameterMenu() const
{
    juce::PopupMenu menu;
    const auto type = getSelectedEffectType();
    if (type == EffectType::none)
        return menu;
    menu.addItem (1, "Copy", true);
    menu.addItem (2, "Paste", FxParameterClipboard::hasData (type));
    return menu;
}

void FxSlotComponent::showParameterContextMenu (juce::Point<int> screenPosition)
{
    const auto type = getSelectedEffectType();
    if (type == EffectType::none)
        return;

    auto menu = buildParameterMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<FxSlotComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                            { screenPosition.x, screenPosition.y, 1, 1 }),
                        [safe, type] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleParameterMenuResult (result, type);
                        });
}

void FxSlotComponent::handleParameterMenuResult (int result, EffectType typeAtOpening)
{
    if (getSelectedEffectType() != typeAtOpening)
        return;

    if (result == 1)
        FxParameterClipboard::copy (typeAtOpening, values);
    else if (result == 2)
    {
        const auto entry = FxParameterClipboard::get (typeAtOpening);
        if (!entry.hasData)
            return;
        setParameters (typeAtOpening, entry.values.data());
        if (onParametersChanged)
            onParametersChanged (values.data());
    }
}
} // namespace orvella::ui
