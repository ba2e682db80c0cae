#include "UI/Tuning/KeyCellMaths.h"

#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
double keyCellWholeCents (double cents)
{
    if (std::isnan (cents))
        return 0.0;
    return std::clamp ((double)roundHalfAwayFromZero (std::clamp (cents, -keyCellLimitCents, keyCellLimitCents)),
                       -keyCellLimitCents, keyCellLimitCents);
}

juce::String keyCellValueText (double cents)
{
    if (std::abs (cents) < 0.5)
        return "0";
    const auto whole = roundHalfAwayFromZero (cents);
    return (whole > 0 ? "+" : "") + juce::String (whole);
}

double keyCellDragValue (double startValue, int startY, int currentY)
{
    return (double)(startY - currentY) * 10.0 / 9.0 + startValue;
}

double parseKeyCellText (const juce::String& text)
{
    const auto value = text.trim().getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

juce::Rectangle<float> keyCellValueBoxBounds (int width, int height, float s, bool blackKey)
{
    const float inset = std::max (3.0f * s, 2.0f);
    const float innerW = std::max ((float)width - 2.0f * inset, 0.0f);
    const float innerH = std::max ((float)height - 2.0f * inset, 0.0f);
    const float boxH = 24.0f * s;
    const float boxW = std::max (innerW * (blackKey ? 0.64f : 0.48f), 26.0f * s);

    const float preferred = inset + innerH * 0.75f + (blackKey ? 0.0f : 25.0f * s) - boxH / 2.0f;
    const float top =
        preferred < inset + 6.0f * s ? inset + 6.0f * s : std::min (preferred, inset + innerH - boxH - 6.0f * s);
    return { innerW / 2.0f + inset - boxW / 2.0f, top, boxW, boxH };
}
} // namespace orvella::ui
