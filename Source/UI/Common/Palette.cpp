#include "UI/Common/Palette.h"

namespace orvella::ui::theme
{
const juce::Colour panelTitleAccent = palette::plum.brighter (0.12f);
const juce::Colour groupRackAccent = palette::plum.brighter (0.34f).withMultipliedSaturation (1.65f);
// juce::Colours::black lives in another translation unit, whose initialisation may come later.
const juce::Colour black{ 0xff000000 };
} // namespace orvella::ui::theme

namespace orvella::ui
{
juce::Colour greyedAccent (juce::Colour accent)
{
    return accent.withSaturation (0.0f)
        .interpolatedWith (palette::inactiveGrey, 0.72f)
        .withAlpha (accent.getAlpha());
}
} // namespace orvella::ui
