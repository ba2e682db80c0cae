#include "UI/Common/TonewrightEditButton.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Common/UiRounding.h"

#include "BinaryData.h"

#include <algorithm>

namespace orvella::ui
{
TonewrightEditButton::Layout TonewrightEditButton::computeLayout (int width, int height, float scale)
{
    const auto p = scaledLength (8.0f, scale);
    const auto available = std::max (0, width - 2 * p);
    const auto fullHeight = std::max (0, height);
    const auto box = std::max (1, std::min (scaledLength (26.0f, scale), fullHeight - scaledLength (6.0f, scale)));
    const auto iconWidth = std::min (available, box);
    const auto rest = available - iconWidth;

    Layout l;
    // Integer halves truncate toward zero, so an overflowing icon spreads equally to both sides.
    l.icon = { p + (iconWidth - box) / 2, (fullHeight - box) / 2, box, box };
    if (rest < p)
        l.caption = { p + available, 0, 0, fullHeight };
    else
        l.caption = { 2 * p + iconWidth, 0, rest - p, fullHeight };
    return l;
}

TonewrightEditButton::TonewrightEditButton()
    : icon (juce::ImageCache::getFromMemory (BinaryData::TW_Icon_png, BinaryData::TW_Icon_pngSize))
{
    setTitle (captionText);
}

void TonewrightEditButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto s = getScale();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto lit = isLit();
    const auto corner = 4.0f * s;

    if (w > 0 && h > 0)
    {
        juce::ColourGradient gradient ((lit ? palette::tonewrightButton::topLit : palette::tonewrightButton::top), 0.0f, 0.0f,
                                       (lit ? palette::tonewrightButton::bottomLit : palette::tonewrightButton::bottom), 0.0f, static_cast<float> (h),
                                       false);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

        const auto outline = std::max (1.0f, s);
        g.setColour (lit ? palette::tonewrightButton::outlineLit : palette::glowOutline);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (outline / 2.0f), corner, outline);
        drawButtonBevel (g, w, h, s, std::max (1.15f * s, outline), (lit ? palette::tonewrightButton::outlineLit : palette::tonewrightButton::bevelLight),
                         (lit ? palette::tonewrightButton::bevelDarkLit : palette::tonewrightButton::bevelDark));
    }

    const auto l = computeLayout (w, h, s);
    if (icon.isValid())
    {
        g.setOpacity (lit ? 1.0f : 0.9f);
        g.drawImage (icon, l.icon.toFloat(),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        g.setOpacity (1.0f);
    }

    g.setFont (editorFont (18.0f * s, true).withExtraKerningFactor (0.04f));
    g.setColour (palette::text.withAlpha (lit ? 0.98f : 0.9f));
    g.drawText (captionText, l.caption, juce::Justification::centredLeft, false);
}
} // namespace orvella::ui
