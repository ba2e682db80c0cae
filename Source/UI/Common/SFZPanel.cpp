#include "UI/Common/SFZPanel.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/UiScale.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
SFZPanel::SFZPanel (juce::Colour background, juce::Colour outline, juce::Colour highlight)
    : backgroundColour (background)
    , outlineColour (outline)
    , highlightColour (highlight)
    , gradientTopColour (palette::gradientTop)
    , gradientBottomColour (palette::gradientBottom)
    , secondaryTitleColour (theme::panelTitleAccent)
{
}

float SFZPanel::getScale() const
{
    return findUiScale (*this);
}

void SFZPanel::setPanelTitle (const juce::String& newTitle)
{
    title = newTitle;
    setTitle (newTitle);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SFZPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void SFZPanel::setSecondaryTitle (const juce::String& newTitle)
{
    secondaryTitle = newTitle;
    repaint();
}

void SFZPanel::setGradientColours (juce::Colour top, juce::Colour bottom)
{
    gradientTopColour = top;
    gradientBottomColour = bottom;
    repaint();
}

void SFZPanel::setGradientSplit (float split)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, split);
    if (juce::approximatelyEqual (clamped, gradientSplit))
        return;
    gradientSplit = clamped;
    repaint();
}

void SFZPanel::enableGradientBackground()
{
    if (gradientEnabled)
        return;
    gradientEnabled = true;
    repaint();
}

juce::Font SFZPanel::getTitleFont() const
{
    return titleFont (getScale());
}

int SFZPanel::getTitleHeight() const
{
    return roundHalfAwayFromZero (4.0 * getScale() + getTitleFont().getHeight());
}

int SFZPanel::getTitleInset() const
{
    const auto inset = roundHalfAwayFromZero (8.0 * getScale());
    return inset < 2 ? 1 : inset;
}

void SFZPanel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto bounds = getLocalBounds().toFloat();

    if (gradientEnabled)
    {
        juce::ColourGradient gradient (gradientTopColour, (float)width / 2.0f, 0.0f, gradientBottomColour,
                                       (float)width / 2.0f, (float)height, false);
        gradient.addColour (gradientSplit, gradientBottomColour);
        g.setGradientFill (gradient);
    }
    else
    {
        g.setColour (backgroundColour);
    }
    g.fillRoundedRectangle (bounds, 8.0f);

    drawGlowBorder (g, bounds, outlineColour, highlightColour, 1.0f, 8.0f);

    const auto inset = getTitleInset();
    const auto titleHeight = getTitleHeight();
    const auto textWidth = juce::jmax (width - 2 * inset, 0);
    const auto rowHeight = juce::jmin (juce::jmax (height - 2 * inset, 0), titleHeight);
    g.setFont (getTitleFont());

    if (title.isNotEmpty())
    {
        g.setColour (palette::mutedText);
        g.drawText (title, juce::Rectangle<int> (inset, inset, textWidth, rowHeight), juce::Justification::topLeft,
                    false);
    }

    if (!showSecondaryTitle || secondaryTitle.isEmpty())
        return;

    g.setColour (secondaryTitleColour);
    juce::Rectangle<int> area;
    auto justification = juce::Justification::centredTop;
    if (secondaryTitleOffset <= 0)
    {
        area = { inset, inset, textWidth, rowHeight };
    }
    else
    {
        const auto band = roundHalfAwayFromZero (secondaryTitleOffset * getScale());
        area = { inset, 0, textWidth, height - juce::jmax (height - inset - band - titleHeight, 0) };
        justification = juce::Justification::centred;
    }

    if (secondaryTitle.containsAnyOf ("\r\n"))
        g.drawFittedText (secondaryTitle, area, justification, 2);
    else
        g.drawText (secondaryTitle, area, justification, false);
}
} // namespace orvella::ui
