#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/ValueEditDialog.h"

#include <cmath>

namespace orvella::ui
{
FieldTextLayout computeFieldTextLayout (int width, int height, float scale, int segment, const juce::String& caption,
                                        float captionTextWidth, const juce::String& valueText, float valueTextWidth)
{
    FieldTextLayout layout;
    const auto inset = segment == 0 ? scaledLength (6.0f, scale) : scaledLength (4.0f, scale);
    const auto available = juce::jmax (0, width - 2 * inset);

    // The caption takes what its text needs while the value keeps room to be drawn whole, narrowed at most to
    // its least squeeze; only a field too small for both cuts the caption.
    auto captionWidth = 0;
    if (caption.isNotEmpty())
    {
        const auto needed = (int)std::ceil (captionTextWidth) + scaledLength (3.0f, scale);
        const auto valueRoom =
            valueText.isEmpty()
                ? 0
                : (int)std::ceil (valueTextWidth * EnvelopeParameterControl::minimumValueSqueeze);
        captionWidth = juce::jmin (needed, juce::jmax (0, available - valueRoom));
    }

    layout.inset = inset;
    layout.caption = { inset, 0, captionWidth, height };
    layout.value = { inset + captionWidth, 0, available - captionWidth, height };
    return layout;
}

EnvelopeParameterControl::EnvelopeParameterControl (const juce::String& captionText)
    : caption (captionText)
{
}

void EnvelopeParameterControl::setValue (float newValue, juce::NotificationType notification)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, newValue);
    if (juce::approximatelyEqual (clamped, value))
        return;
    value = clamped;
    if (notification != juce::dontSendNotification && onValueChange != nullptr)
        onValueChange (value);
    repaint();
}

void EnvelopeParameterControl::setValueText (const juce::String& text)
{
    valueText = text;
    repaint();
}

void EnvelopeParameterControl::setLabel (const juce::String& text)
{
    if (text == caption)
        return;
    caption = text;
    repaint();
}

void EnvelopeParameterControl::setDefaultValue (float newDefault)
{
    defaultValue = juce::jlimit (0.0f, 1.0f, newDefault);
}

void EnvelopeParameterControl::setDragDistance (float pixels)
{
    dragDistance = juce::jmax (1.0f, pixels);
}

void EnvelopeParameterControl::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
}

void EnvelopeParameterControl::colourChanged()
{
    repaint();
}

void EnvelopeParameterControl::setTextColours (juce::Colour newCaptionColour, juce::Colour newValueColour)
{
    captionColour = newCaptionColour;
    valueColour = newValueColour;
    repaint();
}

void EnvelopeParameterControl::setMixedValue (bool shouldBeMixed)
{
    if (mixed == shouldBeMixed)
        return;
    mixed = shouldBeMixed;
    repaint();
}

void EnvelopeParameterControl::setSegment (int newSegment)
{
    if (segment == newSegment)
        return;
    segment = newSegment;
    repaint();
}

void EnvelopeParameterControl::setClickMode (bool shouldUseClickMode)
{
    if (clickMode == shouldUseClickMode)
        return;
    clickMode = shouldUseClickMode;
    repaint();
}

void EnvelopeParameterControl::setTextConverters (ValueToText toText, TextToValue toValue)
{
    valueToText = std::move (toText);
    textToValue = std::move (toValue);
    rawTextHandler = nullptr;
}

void EnvelopeParameterControl::setRawTextHandler (ValueToText toText, RawTextHandler handler)
{
    valueToText = std::move (toText);
    rawTextHandler = std::move (handler);
    textToValue = nullptr;
}

bool EnvelopeParameterControl::takePress()
{
    if (!clickMode)
        return false;
    if (onClick != nullptr)
        onClick();
    return true;
}

void EnvelopeParameterControl::beginDrag()
{
    setMixedValue (false);
    dragStartValue = value;
}

void EnvelopeParameterControl::dragBy (int pixelsUp, const juce::MouseEvent&)
{
    const auto travel = (float)(invertedDrag ? -pixelsUp : pixelsUp);
    setValue (dragStartValue + travel / dragDistance, juce::sendNotificationSync);
}

void EnvelopeParameterControl::resetToDefault()
{
    setValue (defaultValue, juce::sendNotificationSync);
}

void EnvelopeParameterControl::showValueEditor()
{
    const auto initialText = valueToText != nullptr ? valueToText (value) : valueText;
    const auto title = caption.isEmpty() ? juce::String ("Value") : caption;
    juce::Component::SafePointer<EnvelopeParameterControl> safe (this);

    ValueEditDialog::showFor (
        *this, title, initialText,
        [safe] (const juce::String& text)
        {
            // The field may be gone by the time the popup commits.
            if (auto* field = safe.getComponent())
                field->commitTypedText (text);
        },
        [safe]
        {
            if (auto* field = safe.getComponent())
                field->editing = false;
        },
        {}, {});

    // Only once the popup exists: opening it cancels the previous popup, whose cancel clears the flag.
    editing = true;
}

void EnvelopeParameterControl::commitTypedText (const juce::String& text)
{
    editing = false;
    if (text.isEmpty())
        return;
    if (rawTextHandler != nullptr)
    {
        rawTextHandler (text);
        return;
    }
    if (textToValue != nullptr)
    {
        if (const auto typed = textToValue (text))
            setValue (*typed, juce::sendNotificationSync);
        return;
    }
    setValue (juce::jlimit (0.0f, 1.0f, (float)text.getDoubleValue()), juce::sendNotificationSync);
}

juce::Font EnvelopeParameterControl::getTextFont() const
{
    return captionFont (getScale());
}

FieldTextLayout EnvelopeParameterControl::getTextLayout() const
{
    const auto uiScale = getScale();
    const auto font = getTextFont();
    const auto shown = mixed ? juce::String ("MUL") : valueText;
    return computeFieldTextLayout (getWidth(), getHeight(), uiScale, segment, caption,
                                   caption.isEmpty() ? 0.0f : font.getStringWidthFloat (caption), shown,
                                   shown.isEmpty() ? 0.0f : font.getStringWidthFloat (shown));
}

juce::Path EnvelopeParameterControl::makeBoxShape() const
{
    const auto uiScale = getScale();
    const auto left = 0.5f;
    const auto right = juce::jmax (left, (float)getWidth() - 0.5f);
    const auto top = 1.0f;
    const auto bottom = juce::jmax (top, (float)getHeight() - 1.0f);
    const auto boxWidth = right - left;
    const auto boxHeight = bottom - top;

    juce::Path shape;
    if (segment != 1 && segment != 2)
    {
        shape.addRoundedRectangle (left, top, boxWidth, boxHeight, 4.0f * uiScale);
        return shape;
    }

    // Outer corners rounded, inner corners square, so that two halves form one pill.
    const auto r = juce::jmin (4.0f * uiScale, boxWidth / 2.0f, boxHeight / 2.0f);
    if (segment == 1)
    {
        shape.startNewSubPath (left + r, top);
        shape.lineTo (right, top);
        shape.lineTo (right, bottom);
        shape.lineTo (left + r, bottom);
        shape.quadraticTo (left, bottom, left, bottom - r);
        shape.lineTo (left, top + r);
        shape.quadraticTo (left, top, left + r, top);
    }
    else
    {
        shape.startNewSubPath (left, top);
        shape.lineTo (right - r, top);
        shape.quadraticTo (right, top, right, top + r);
        shape.lineTo (right, bottom - r);
        shape.quadraticTo (right, bottom, right - r, bottom);
        shape.lineTo (left, bottom);
    }
    shape.closeSubPath();
    return shape;
}

void EnvelopeParameterControl::paint (juce::Graphics& g)
{
    const auto uiScale = getScale();
    const auto accentColour = findColour (SFZLookAndFeel::fieldAccentColourId, true);
    const auto shape = makeBoxShape();
    g.setColour (palette::fieldBackground);
    g.fillPath (shape);
    if (accentFillOpacity > 0.0f && !mixed)
    {
        const auto box = shape.getBounds();
        const auto width = box.getWidth() * value;
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setColour (accentColour.withMultipliedAlpha (accentFillOpacity));
        g.fillRect (invertedDrag ? box.withLeft (box.getRight() - width) : box.withWidth (width));
    }
    g.setColour (accentColour.withAlpha (outlineAlpha));
    g.strokePath (shape, juce::PathStrokeType (juce::jmax (uiScale, 1.0f), juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));

    const auto layout = getTextLayout();
    const auto text = findColour (SFZLookAndFeel::controlTextColourId, true);
    g.setFont (getTextFont());
    if (caption.isNotEmpty())
    {
        g.setColour (captionColour.value_or (text.withAlpha ((juce::uint8)0xe0)));
        g.drawText (caption, layout.caption, juce::Justification::centredLeft, false);
    }
    g.setColour (valueColour.value_or (text.withAlpha ((juce::uint8)0xf0)));
    g.drawFittedText (mixed ? juce::String ("MUL") : valueText, layout.value,
                      caption.isNotEmpty() ? juce::Justification::centredRight : juce::Justification::centred, 1,
                      minimumValueSqueeze);
}

void EnvelopeParameterControl::setInvertedDrag (bool inverted)
{
    if (inverted == invertedDrag)
        return;
    invertedDrag = inverted;
    repaint();
}

void EnvelopeParameterControl::setAccentFillOpacity (float opacity)
{
    opacity = juce::jlimit (0.0f, 1.0f, opacity);
    if (juce::approximatelyEqual (opacity, accentFillOpacity))
        return;
    accentFillOpacity = opacity;
    repaint();
}

void applyFieldStyle (EnvelopeParameterControl& field, bool enabled, juce::Colour accent, juce::Colour captionColour,
                      juce::Colour valueColour)
{
    field.setAccentColour (accent);
    field.setTextColours (captionColour, valueColour);
    field.setEnabled (enabled);
}
} // namespace orvella::ui
