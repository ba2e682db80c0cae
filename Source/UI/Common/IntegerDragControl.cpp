#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/ValueEditDialog.h"

#include <limits>

namespace orvella::ui
{
int parseSaturatingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::int64 limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1;
    juce::int64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

    const auto signedValue = negative ? -magnitude : magnitude;
    return static_cast<int> (
        juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), signedValue));
}

int integerDragSteps (int pixelsUp, bool shiftHeld)
{
    return pixelsUp / (shiftHeld ? 14 : 5);
}

IntegerDragControl::IntegerDragControl()
    : textColour (palette::text.withAlpha (0.94f))
{
}

void IntegerDragControl::setValue (int newValue, juce::NotificationType notification)
{
    const auto clamped = newValue < minimum ? minimum : juce::jmin (newValue, maximum);
    const auto wasMixed = mixed;
    mixed = false;
    const auto changed = clamped != value;
    if (changed)
    {
        value = clamped;
        if (notification != juce::dontSendNotification && onValueChange != nullptr)
            onValueChange (value);
    }
    if (changed || wasMixed)
        repaint();
}

void IntegerDragControl::setRange (int newMinimum, int newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    setValue (value, juce::dontSendNotification);
}

juce::String IntegerDragControl::getAccessibleValue() const
{
    return mixed ? juce::String ("Mixed") : juce::String (value);
}

void IntegerDragControl::setMixedValue (bool shouldBeMixed)
{
    if (mixed == shouldBeMixed)
        return;
    mixed = shouldBeMixed;
    repaint();
}

void IntegerDragControl::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
}

void IntegerDragControl::colourChanged()
{
    repaint();
}

void IntegerDragControl::setTextColour (juce::Colour colour)
{
    textColour = colour;
    repaint();
}

void IntegerDragControl::beginDrag()
{
    dragStartValue = value;
}

void IntegerDragControl::dragBy (int pixelsUp, const juce::MouseEvent& event)
{
    const auto steps = integerDragSteps (pixelsUp, event.mods.isShiftDown());
    // In 64 bits: from the top of the int range a step up would wrap round to the bottom.
    const auto target = static_cast<juce::int64> (dragStartValue) + steps;
    setValue (static_cast<int> (juce::jlimit<juce::int64> (minimum, maximum, target)), juce::sendNotificationSync);
}

void IntegerDragControl::resetToDefault()
{
    const auto target = minimum > 0 ? minimum : juce::jmin (0, maximum);
    const auto wasMixed = mixed;
    mixed = false;
    const auto changed = target != value;
    if (changed)
    {
        value = target;
        if (onValueChange != nullptr)
            onValueChange (value);
    }
    if (changed || wasMixed)
        repaint();
}

void IntegerDragControl::showValueEditor()
{
    juce::Component::SafePointer<IntegerDragControl> safe (this);
    ValueEditDialog::showFor (*this, "Value", juce::String (value),
                              [safe] (const juce::String& text)
                              {
                                  if (auto* field = safe.getComponent())
                                      field->commitTypedText (text);
                              },
                              {}, {}, {});
}

void IntegerDragControl::commitTypedText (const juce::String& text)
{
    if (!isEnabled() || text.isEmpty())
        return;
    setValue (parseSaturatingInt (text), juce::sendNotificationSync);
}

void IntegerDragControl::paint (juce::Graphics& g)
{
    const auto uiScale = getScale();
    const auto accentColour = findColour (SFZLookAndFeel::fieldAccentColourId, true);
    const auto width = getWidth();
    const auto height = getHeight();
    const juce::Rectangle<float> box (0.5f, 1.0f, (float)juce::jmax (0, width - 1), (float)juce::jmax (0, height - 2));
    const auto corner = 4.0f * uiScale;

    g.setColour (palette::fieldBackground);
    g.fillRoundedRectangle (box, corner);
    g.setColour (accentColour.withAlpha (isEnabled() ? 0.55f : 0.44f));
    g.drawRoundedRectangle (box, corner, juce::jmax (uiScale, 1.0f));

    g.setFont (captionFont (uiScale));
    g.setColour (textColour);
    g.drawText (mixed ? juce::String ("MUL") : juce::String (value),
                juce::Rectangle<int> (6, 0, width < 13 ? 0 : width - 12, juce::jmax (0, height)),
                juce::Justification::centred, false);
}
} // namespace orvella::ui
