#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
bool isArrowLabel (const juce::String& label)
{
    return label == "<<" || label == ">>";
}

juce::Colour scaledRgb (juce::Colour colour, float factor)
{
    auto channel = [factor] (juce::uint8 value)
    { return static_cast<juce::uint8> (static_cast<float> (value) * factor); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

juce::Path arcPath (float centreX, float centreY, float radius, float from, float to)
{
    juce::Path path;
    constexpr int steps = 12;
    for (int i = 0; i <= steps; ++i)
    {
        const auto angle = from + (to - from) * static_cast<float> (i) / static_cast<float> (steps);
        const juce::Point<float> point (centreX + radius * std::cos (angle), centreY + radius * std::sin (angle));
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void strokeFading (juce::Graphics& g, const juce::Path& arc, juce::Colour dark, float width)
{
    const auto start = arc.getPointAlongPath (0.0f);
    const auto end = arc.getPointAlongPath (arc.getLength());
    g.setGradientFill (juce::ColourGradient (dark, start, dark.withAlpha (0.0f), end, false));
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void drawButtonBevel (juce::Graphics& g, int width, int height, float scale, float strokeWidth, juce::Colour light,
                      juce::Colour dark)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto corner = 4.0f * scale;
    const auto outline = std::max (1.0f, scale);
    const auto k = 1.5f * outline;
    const auto iw = std::max (0.0f, w - 2.0f * k);
    const auto ih = std::max (0.0f, h - 2.0f * k);
    const auto r = std::max (0.0f, corner - k);
    if (iw <= 0.0f || ih <= 0.0f || r <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState state (g);
    juce::Path body;
    body.addRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.reduceClipRegion (body);

    const auto c = k + r;
    const auto xEnd = k + iw - r;
    const auto yEnd = k + ih - r;
    const auto pi = juce::MathConstants<float>::pi;
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (light);
    g.strokePath (arcPath (c, c, r, pi, 1.5f * pi), stroke);

    if (xEnd > c)
    {
        g.setGradientFill (juce::ColourGradient (light, c, k, dark, xEnd, k, false));
        g.fillRect (juce::Rectangle<float> (c, k - strokeWidth / 2.0f, xEnd - c, strokeWidth));
    }
    if (yEnd > c)
    {
        g.setGradientFill (juce::ColourGradient (light, k, c, dark, k, yEnd, false));
        g.fillRect (juce::Rectangle<float> (k - strokeWidth / 2.0f, c, strokeWidth, yEnd - c));
    }

    strokeFading (g, arcPath (xEnd, c, r, 1.5f * pi, 1.75f * pi), dark, strokeWidth);
    strokeFading (g, arcPath (c, yEnd, r, pi, 0.75f * pi), dark, strokeWidth);
}

SfzHeaderCommandButton::SfzHeaderCommandButton (const juce::String& labelText)
    : label (labelText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (label);
}

void SfzHeaderCommandButton::setLabel (const juce::String& newLabel)
{
    if (newLabel != label)
    {
        label = newLabel;
        setTitle (label);
        repaint();
    }
}

void SfzHeaderCommandButton::setHeaderStyle()
{
    if (!headerStyle)
    {
        headerStyle = true;
        repaint();
    }
}

void SfzHeaderCommandButton::setSelected (bool shouldBeSelected)
{
    setToggleState (shouldBeSelected, juce::dontSendNotification);
}

void SfzHeaderCommandButton::setHighlighted (bool shouldBeHighlighted)
{
    if (shouldBeHighlighted != highlighted)
    {
        highlighted = shouldBeHighlighted;
        repaint();
    }
}

void SfzHeaderCommandButton::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    repaint();
}

juce::Colour SfzHeaderCommandButton::getAccentColour() const
{
    return SFZLookAndFeel::findSetColour (*this, SFZLookAndFeel::accentColourId, palette::teal);
}

void SfzHeaderCommandButton::setSelectedTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
    repaint();
}

juce::Colour SfzHeaderCommandButton::getSelectedTextColour() const
{
    return SFZLookAndFeel::findSetColour (*this, SFZLookAndFeel::controlTextColourId, palette::lightTeal);
}

float SfzHeaderCommandButton::labelFontHeight (bool header, const juce::String& text, int width, float scale)
{
    if (!header)
        return (isArrowLabel (text) ? 19.0f : 14.0f) * scale;
    if (isArrowLabel (text))
        return 17.0f * scale;
    if (text == "Library" || text == "Settings")
        return 18.0f * scale;
    if (width <= scaledLength (56.0f, scale))
        return 9.0f * scale;
    return (text.containsChar (' ') ? 12.5f : 14.0f) * scale;
}

void SfzHeaderCommandButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (headerStyle)
        paintHeaderLook (g);
    else
        paintDefaultLook (g);
}

void SfzHeaderCommandButton::paintHeaderLook (juce::Graphics& g)
{
    const auto accentColour = getAccentColour();
    const auto selectedTextColour = getSelectedTextColour();
    const auto selected = isSelected();
    const auto s = getScale();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto lit = isLit();

    if (w > 0 && h > 0)
    {
        const auto t = selected ? (lit ? 0.18f : 0.10f) : 0.0f;
        const auto top = palette::shadedPanelTop.interpolatedWith (accentColour, t);
        const auto bottom =
            palette::shadedPanelBottom.interpolatedWith (scaledRgb (accentColour, 2.0f / 3.0f), 0.72f * t);
        drawShadedPanel (g, getLocalBounds().toFloat(), top, bottom, 1.0f / 3.0f, 2.0f / 3.0f);
    }

    if (lit)
    {
        g.setColour (juce::Colours::white.withAlpha (isPressed() ? 0.018f : 0.011f));
        g.fillRoundedRectangle (getLocalBounds().reduced (1).toFloat(), std::max (0.0f, 4.0f * s - 1.0f));
    }

    const auto area = getHeaderLabelArea();
    const auto fitted = layoutHeaderLabel (label, area, labelFontHeight (true, label, w, s));
    g.setFont (editorFont (fitted.fontHeight, true));
    g.setColour ((selected ? selectedTextColour : palette::text).withAlpha (0.94f));
    g.drawFittedText (fitted.lines.joinIntoString ("\n"), area, juce::Justification::centred,
                      std::max (1, fitted.lines.size()), 1.0f);
}

juce::Rectangle<int> SfzHeaderCommandButton::getHeaderLabelArea() const
{
    return getLocalBounds().reduced (scaledLength (3.0f, getScale()));
}

SfzHeaderCommandButton::LabelLayout
SfzHeaderCommandButton::layoutHeaderLabel (const juce::String& label, juce::Rectangle<int> area, float nominalHeight)
{
    const auto nominal = editorFont (nominalHeight, true);
    const auto widest = [&nominal] (const juce::StringArray& lines)
    {
        float width = 0.0f;
        for (const auto& line : lines)
            width = std::max (width, nominal.getStringWidthFloat (line));
        return width;
    };

    auto words = juce::StringArray::fromTokens (label, " ", {});
    words.removeEmptyStrings();
    std::vector<juce::StringArray> candidates;
    if (words.size() == 2)
        candidates.push_back (words);
    candidates.push_back (juce::StringArray (words.joinIntoString (" ")));
    if (words.size() > 2)
    {
        juce::StringArray best;
        for (int split = 1; split < words.size(); ++split)
        {
            const juce::StringArray two (words.joinIntoString (" ", 0, split),
                                         words.joinIntoString (" ", split, words.size() - split));
            if (best.isEmpty() || widest (two) < widest (best))
                best = two;
        }
        candidates.push_back (best);
    }

    // The share of the nominal height at which each candidate fits; the first that needs none wins.
    LabelLayout result;
    float bestFactor = -1.0f;
    for (const auto& lines : candidates)
    {
        const auto width = widest (lines);
        const auto height = nominal.getHeight() * (float)lines.size();
        auto factor = 1.0f;
        if (width > (float)area.getWidth())
            factor = std::min (factor, (float)area.getWidth() / width);
        if (height > (float)area.getHeight())
            factor = std::min (factor, (float)area.getHeight() / height);
        if (factor > bestFactor + 1.0e-4f)
        {
            bestFactor = factor;
            result.lines = lines;
        }
        if (factor >= 1.0f)
            break;
    }
    // Glyph widths do not shrink quite in proportion: a little to spare keeps the text whole.
    result.fontHeight = bestFactor >= 1.0f ? nominalHeight : nominalHeight * std::max (0.0f, bestFactor) * 0.97f;
    return result;
}

void SfzHeaderCommandButton::paintDefaultLook (juce::Graphics& g)
{
    const auto accentColour = getAccentColour();
    const auto selectedTextColour = getSelectedTextColour();
    const auto selected = isSelected();
    const auto s = getScale();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto lit = isLit();
    const auto corner = 4.0f * s;

    if (w > 0 && h > 0)
    {
        const auto top = lit ? palette::headerButton::topLit : palette::headerButton::top;
        const auto bottom = lit ? palette::headerButton::bottomLit : palette::headerButton::bottom;
        juce::ColourGradient gradient (top, 0.0f, 0.0f, bottom, 0.0f, static_cast<float> (h), false);
        gradient.addColour (1.0 / 3.0, top.interpolatedWith (bottom, 2.0f / 3.0f));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

        const auto outline = std::max (1.0f, s);
        g.setColour (selected ? accentColour.withAlpha (static_cast<juce::uint8> (0x9e)) : palette::glowOutline);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (outline / 2.0f), corner, outline);

        if (selected)
            drawButtonBevel (g, w, h, s, outline, accentColour.withAlpha (static_cast<juce::uint8> (0x94)),
                             scaledRgb (accentColour, 0.625f).withAlpha (static_cast<juce::uint8> (0x6a)));
        else
            drawButtonBevel (g, w, h, s, outline, palette::headerButton::bevelLight.withAlpha (lit ? 0.82f : 0.62f),
                             palette::headerButton::bevelDark.withAlpha (lit ? 0.82f : 0.62f));
    }

    if (lit)
    {
        g.setColour (juce::Colours::white.withAlpha (isPressed() ? 0.035f : 0.055f));
        g.fillRoundedRectangle (getLocalBounds().reduced (1).toFloat(), std::max (0.0f, corner - 1.0f));
    }

    const auto padding = std::max (2, roundHalfAwayFromZero (6.0 * s));
    g.setFont (editorFont (labelFontHeight (false, label, w, s), true));
    g.setColour ((selected ? selectedTextColour : palette::text).withAlpha (0.94f));
    g.drawText (label, juce::Rectangle<int> (padding, 0, std::max (0, w - 2 * padding), std::max (0, h)),
                juce::Justification::centred, false);
}
} // namespace orvella::ui
