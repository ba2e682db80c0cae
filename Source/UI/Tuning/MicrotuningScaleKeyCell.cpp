#include "UI/Tuning/MicrotuningScaleKeyCell.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Palette.h"

#include "UI/Common/UiRounding.h"
#include "UI/Common/ValueEditDialog.h"
#include "UI/Tuning/KeyCellMaths.h"

#include <cmath>

namespace orvella::ui
{
MicrotuningScaleKeyCell::MicrotuningScaleKeyCell (const juce::String& name, bool black)
    : noteName (name)
    , blackKey (black)
{
}

void MicrotuningScaleKeyCell::setValue (double cents, bool notify)
{
    const auto v = keyCellWholeCents (cents);
    if (std::abs (value - v) < 1.0e-4)
        return;
    value = v;
    repaint();
    if (notify && onValueChange)
        onValueChange();
}

juce::String MicrotuningScaleKeyCell::getValueText() const
{
    return keyCellValueText (value);
}

juce::Rectangle<float> MicrotuningScaleKeyCell::getValueBoxBounds() const
{
    return keyCellValueBoxBounds (getWidth(), getHeight(), findUiScale (*this), blackKey);
}

void MicrotuningScaleKeyCell::showValueEditor()
{
    juce::Component::SafePointer<MicrotuningScaleKeyCell> safe (this);
    ValueEditDialog::showFor (
        *this, noteName + " Cents", getValueText(),
        [safe] (const juce::String& text)
        {
            if (safe == nullptr || text.trim().isEmpty())
                return;
            safe->setValue (parseKeyCellText (text), true);
        },
        nullptr, getValueBoxBounds().toNearestInt(), nullptr);
}

void MicrotuningScaleKeyCell::dragBy (int pixelsUp, const juce::MouseEvent&)
{
    setValue (keyCellDragValue (dragStartValue, pixelsUp, 0), true);
}

void MicrotuningScaleKeyCell::paint (juce::Graphics& g)
{
    const float s = findUiScale (*this);
    const int w = getWidth(), h = getHeight();
    const bool enabled = isEnabled();

    const auto r =
        juce::Rectangle<float> (s, s, std::max ((float)w - 2.0f * s, 0.0f), std::max ((float)h - 2.0f * s, 0.0f));
    const float corner = (blackKey ? 3.0f : 4.0f) * s;

    const auto top = !enabled ? palette::keyCell::offTop : (blackKey ? palette::keyCell::blackTop : palette::keyCell::whiteTop);
    const auto bottom = !enabled ? palette::keyCell::offBottom : (blackKey ? palette::keyCell::blackBottom : palette::keyCell::whiteBottom);
    juce::ColourGradient gradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false);
    gradient.addColour (0.3333333333333333, top);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (r, corner);
    g.setColour (blackKey ? palette::keyCell::blackOutline : palette::keyCell::whiteOutline);
    g.drawRoundedRectangle (r, corner, std::max (s, 1.0f));

    const auto box = getValueBoxBounds();
    g.setColour (palette::fieldBackground);
    g.fillRoundedRectangle (box, 3.0f * s);
    g.setColour (enabled ? palette::keyCell::boxOutline : palette::keyCell::boxOutlineOff);
    g.drawRoundedRectangle (box, 3.0f * s, std::max (s, 1.0f));

    g.setColour (!enabled ? palette::keyCell::valueOff : (blackKey ? palette::keyCell::blackValue : palette::text));
    g.setFont (captionFont (s));
    g.drawText (getValueText(), box.toNearestInt(), juce::Justification::centred, false);

    g.setFont (editorFont (26.0f * s, true));
    const int n = blackKey ? 26 : 30;
    g.drawText (noteName, 0, h - roundHalfAwayFromZero (25.0 * s) - roundHalfAwayFromZero (n * s), w,
                roundHalfAwayFromZero (40.0 * s), juce::Justification::centred, false);
}
} // namespace orvella::ui
