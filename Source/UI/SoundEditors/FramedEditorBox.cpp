#include "FramedEditorBox.h"
#include "UI/Common/Palette.h"

namespace orvella::ui
{
void drawFramedEditorBox (juce::Graphics& g, int width, int height)
{
    const auto w = (float)width, h = (float)height;
    const auto top = palette::mainPanelBackground, bottom = palette::tableBackground;
    juce::ColourGradient gradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false);
    gradient.addColour (1.0 / 3.0, top.interpolatedWith (bottom, 2.0f / 3.0f));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (palette::glowOutline);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 8.0f, 1.0f);
}
} // namespace orvella::ui
