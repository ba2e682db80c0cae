#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"

namespace orvella::ui
{
namespace
{
juce::Font montserrat (float height, int styleFlags)
{
    return juce::Font (montserratFamily, height, styleFlags);
}
} // namespace

juce::Font captionFont (float scale)
{
    return montserrat (14.0f * scale, juce::Font::bold);
}

juce::Font bodyFont (float scale, int styleFlags)
{
    return montserrat (13.0f * scale, styleFlags);
}

juce::Font textFont (float scale)
{
    return montserrat (14.0f * scale, juce::Font::plain);
}

juce::Font titleFont (float scale)
{
    return montserrat (18.0f * scale, juce::Font::plain);
}

juce::Font smallFont (float scale)
{
    return montserrat (12.0f * scale, juce::Font::plain);
}

juce::Font graphFont (float scale, bool bold)
{
    return montserrat (9.0f * scale, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font projectNameFont (float height)
{
    if (auto typeface = getBitcountTypeface())
        return juce::Font (typeface)
            .withHeight (height * 1.0384615f)
            .withHorizontalScale (1.0384615f)
            .withExtraKerningFactor (0.025f);

    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain)
        .withExtraKerningFactor (0.025f);
}

juce::Font editorFont (float height, bool bold)
{
    return montserrat (height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace orvella::ui
