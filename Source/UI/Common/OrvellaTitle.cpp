#include "UI/Common/OrvellaTitle.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
namespace
{
float runWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

OrvellaTitle::OrvellaTitle()
{
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> OrvellaTitle::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::image,
                                              [] { return juce::String (boldRun) + " " + regularRun; } });
}

float OrvellaTitle::getNaturalWidth() const
{
    const auto scale = getScale();
    return runWidth (editorFont (32.0f * scale, true), boldRun) + 6.0f * scale
           + runWidth (editorFont (30.0f * scale), regularRun);
}

float OrvellaTitle::getFitFactor() const
{
    const auto natural = getNaturalWidth();
    // A narrow title steps its font down; the margin keeps the last glyph clear of the edge.
    const auto room = static_cast<float> (getWidth()) - 1.0f;
    return natural <= room || natural <= 0.0f ? 1.0f : std::max (0.0f, room / natural);
}

float OrvellaTitle::getBoldRunWidth() const
{
    return runWidth (editorFont (32.0f * (getScale() * getFitFactor()), true), boldRun);
}

void OrvellaTitle::paint (juce::Graphics& g)
{
    const auto s = getScale() * getFitFactor();
    const auto bold = editorFont (32.0f * s, true);
    const auto regular = editorFont (30.0f * s);
    const auto w1 = runWidth (bold, boldRun);
    const auto y0 = static_cast<float> (roundHalfAwayFromZero (-4.0 * s)); // the text rises above the top
    const auto rowHeight = std::clamp (4.0f * s + std::max (regular.getHeight(), bold.getHeight()), 0.0f,
                                       static_cast<float> (getHeight()));

    // The bold run's outlines take the gradient directly: the same picture as white glyphs masking a gradient.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (bold, boldRun, 0.0f, y0, w1 + 1.0f, rowHeight, juce::Justification::centredLeft, 1, 1.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    const auto midY = y0 + rowHeight / 2.0f;
    g.setGradientFill (juce::ColourGradient (palette::titleCyan, 0.0f, midY, palette::titleGreen, w1, midY, false));
    g.fillPath (outlines);

    const auto secondX = w1 + 6.0f * s;
    g.setColour (juce::Colours::white);
    g.setFont (regular);
    g.drawText (
        regularRun,
        juce::Rectangle<float> (secondX, y0, std::max (static_cast<float> (getWidth()) - secondX, 0.0f), rowHeight),
        juce::Justification::centredLeft, false);
}
} // namespace orvella::ui
