#include "UI/Common/DropdownPainters.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
void drawDropdownPanel (juce::Graphics& g, juce::Rectangle<int> panel, float scale)
{
    const juce::Rectangle<float> area (static_cast<float> (panel.getX()) + 0.5f,
                                       static_cast<float> (panel.getY()) + 0.5f,
                                       static_cast<float> (std::max (0, panel.getWidth() - 1)),
                                       static_cast<float> (std::max (0, panel.getHeight() - 1)));
    // Solid: the header's captions and the editor's titles must not show through the rows.
    g.setColour (palette::windowBackground);
    g.fillRoundedRectangle (area, 5.0f * scale);
    g.setColour (theme::black.withAlpha (static_cast<juce::uint8> (0xeb)));
    g.drawRoundedRectangle (area, 5.0f * scale, std::max (1.0f, scale));
}

juce::Rectangle<int> getDropdownItemArea (juce::Rectangle<int> row, float scale)
{
    const auto dx = scaledLength (4.0f, scale);
    const auto dy = scaledLength (2.0f, scale);
    return { row.getX() + dx, row.getY() + dy, std::max (0, row.getWidth() - 2 * dx),
             std::max (0, row.getHeight() - 2 * dy) };
}

void drawDropdownItem (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& text, bool enabled,
                       bool highlighted, juce::Colour accent, float scale)
{
    const auto inner = getDropdownItemArea (row, scale);
    if (highlighted && enabled)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xad)));
        g.fillRoundedRectangle (inner.toFloat(), 4.0f * scale);
    }

    const auto inset = scaledLength (10.0f, scale);
    const juce::Rectangle<int> textArea (inner.getX() + inset, inner.getY(), std::max (0, inner.getWidth() - 2 * inset),
                                         inner.getHeight());
    g.setFont (captionFont (scale));
    g.setColour (palette::text.withAlpha (enabled ? 0.94f : 0.42f));
    g.drawText (text, textArea, juce::Justification::centredLeft, false);
}
} // namespace orvella::ui
