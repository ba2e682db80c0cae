#include "UI/Common/SharedPainters.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr int arcSegments = 12;


juce::Colour bevelGrey (juce::uint8 level, juce::uint8 alpha)
{
    return juce::Colour (level, level, level, alpha);
}

// The inner rectangle and radius along which the bevel strokes run; empty when the corner is too small.
struct Bevel
{
    float x = 0, y = 0, w = 0, h = 0, r = 0;
    juce::uint8 alpha = 0;

    bool isEmpty() const { return r <= 0.0f; }
};

Bevel bevelFor (juce::Rectangle<float> bounds, juce::Colour highlight, float thickness, float corner)
{
    Bevel b;
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return b;
    const auto inset = thickness / 2.0f + 1.0f;
    b.r = juce::jmax (corner - inset, 0.0f);
    b.x = bounds.getX() + inset;
    b.y = bounds.getY() + inset;
    b.w = bounds.getWidth() - 2.0f * inset;
    b.h = bounds.getHeight() - 2.0f * inset;
    b.alpha = highlight.getAlpha();
    return b;
}

// Angles with y pointing down: pi is the left of the circle, 3 pi / 2 its top.
juce::Point<float> pointOnCircle (float cx, float cy, float r, float angle)
{
    return { cx + r * std::cos (angle), cy + r * std::sin (angle) };
}

juce::Path polylineArc (float cx, float cy, float r, float from, float to)
{
    juce::Path path;
    path.startNewSubPath (pointOnCircle (cx, cy, r, from));
    for (int i = 1; i <= arcSegments; ++i)
        path.lineTo (pointOnCircle (cx, cy, r, from + (to - from) * static_cast<float> (i) / arcSegments));
    return path;
}

void strokeRounded (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void strokeFadingArc (juce::Graphics& g, const Bevel& b, float cx, float cy, float from, float to, float thickness)
{
    const auto start = pointOnCircle (cx, cy, b.r, from);
    const auto end = pointOnCircle (cx, cy, b.r, to);
    g.setGradientFill (juce::ColourGradient (bevelGrey (0x28, b.alpha), start, bevelGrey (0x28, 0), end, false));
    strokeRounded (g, polylineArc (cx, cy, b.r, from, to), thickness);
}

// A straight bevel stroke from 0x50 grey to 0x28 grey, with butt ends.
void strokeFadingEdge (juce::Graphics& g, const Bevel& b, juce::Point<float> start, juce::Point<float> end,
                       float thickness)
{
    g.setGradientFill (juce::ColourGradient (bevelGrey (0x50, b.alpha), start, bevelGrey (0x28, b.alpha), end, false));
    juce::Path line;
    line.startNewSubPath (start);
    line.lineTo (end);
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}
} // namespace

void drawSfzScrollbar (juce::Graphics& g, int x, int y, int width, int height, bool vertical, int thumbStart,
                       int thumbSize, bool mouseOver, bool mouseDown, juce::Colour thumbColour,
                       juce::Colour outlineColour)
{
    if (width <= 0 || height <= 0)
        return;

    g.setColour (palette::windowBackground.brighter (0.06f).withAlpha (static_cast<juce::uint8> (0xb8)));
    g.fillRoundedRectangle (nonNegative ((float)x + 1.0f, (float)y + 1.0f, (float)width - 2.0f, (float)height - 2.0f),
                            3.0f);

    if (thumbSize < 1)
        return;

    const auto thumb =
        vertical
            ? nonNegative ((float)x + 2.0f, (float)thumbStart + 1.0f, (float)width - 4.0f, (float)thumbSize - 2.0f)
            : nonNegative ((float)thumbStart + 1.0f, (float)y + 2.0f, (float)thumbSize - 2.0f, (float)height - 4.0f);

    g.setColour (thumbColour.withAlpha (mouseDown ? 0.92f : (mouseOver ? 0.78f : 0.58f)));
    g.fillRoundedRectangle (thumb, 3.0f);

    g.setColour (outlineColour.withAlpha (mouseDown ? 0.34f : 0.22f));
    g.drawRoundedRectangle (thumb.reduced (0.5f), 3.0f, 1.0f);
}

void drawGlowTopLeftArc (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour, juce::Colour highlight,
                         float thickness, float corner)
{
    const auto b = bevelFor (bounds, highlight, thickness, corner);
    if (b.isEmpty())
        return;
    g.setColour (bevelGrey (0x50, b.alpha));
    strokeRounded (g, polylineArc (b.x + b.r, b.y + b.r, b.r, pi, 1.5f * pi), thickness);
}

void drawGlowTopEdge (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour, juce::Colour highlight,
                      float thickness, float corner)
{
    const auto b = bevelFor (bounds, highlight, thickness, corner);
    if (!b.isEmpty() && b.x + b.r < b.x + b.w - b.r)
        strokeFadingEdge (g, b, { b.x + b.r, b.y }, { b.x + b.w - b.r, b.y }, thickness);
}

void drawGlowLeftEdge (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour, juce::Colour highlight,
                       float thickness, float corner)
{
    const auto b = bevelFor (bounds, highlight, thickness, corner);
    if (!b.isEmpty() && b.y + b.r < b.y + b.h - b.r)
        strokeFadingEdge (g, b, { b.x, b.y + b.r }, { b.x, b.y + b.h - b.r }, thickness);
}

void drawGlowTopRightFade (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour, juce::Colour highlight,
                           float thickness, float corner)
{
    const auto b = bevelFor (bounds, highlight, thickness, corner);
    if (b.isEmpty())
        return;
    strokeFadingArc (g, b, b.x + b.w - b.r, b.y + b.r, 1.5f * pi, 1.75f * pi, thickness);
}

void drawGlowBottomLeftFade (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour, juce::Colour highlight,
                             float thickness, float corner)
{
    const auto b = bevelFor (bounds, highlight, thickness, corner);
    if (b.isEmpty())
        return;
    strokeFadingArc (g, b, b.x + b.r, b.y + b.h - b.r, pi, 0.75f * pi, thickness);
}

void drawGlowBorder (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour outline, juce::Colour highlight,
                     float thickness, float corner)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    g.setColour (outline);
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, bounds.getWidth() - 1.0f,
                            bounds.getHeight() - 1.0f, corner, 1.0f);

    const juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (bounds, corner);
    g.reduceClipRegion (clip);

    drawGlowTopLeftArc (g, bounds, outline, highlight, thickness, corner);
    drawGlowTopEdge (g, bounds, outline, highlight, thickness, corner);
    drawGlowLeftEdge (g, bounds, outline, highlight, thickness, corner);
    drawGlowTopRightFade (g, bounds, outline, highlight, thickness, corner);
    drawGlowBottomLeftFade (g, bounds, outline, highlight, thickness, corner);
}

void drawRadialGradientFill (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> focus,
                             juce::Colour centre, juce::Colour outer)
{
    g.setColour (outer);
    g.fillRect (bounds);

    const auto halfH = juce::jmax (bounds.getHeight() / 2.0f, 1.0f);
    const auto halfW = juce::jmax (bounds.getWidth() / 2.0f, 1.0f);
    const auto mean = std::sqrt (halfH * halfW);
    const auto radiusH = halfH + 0.2f * (mean - halfH);
    const auto radiusW = halfW + 0.2f * (mean - halfW);

    auto reach = 1.0f;
    for (const auto& corner :
         { bounds.getTopLeft(), bounds.getTopRight(), bounds.getBottomLeft(), bounds.getBottomRight() })
    {
        const auto dy = (corner.y - focus.y) / radiusH;
        const auto dx = (corner.x - focus.x) / radiusW;
        reach = juce::jmax (reach, std::sqrt (dy * dy + dx * dx));
    }
    const auto ry = juce::jmax (0.8f * reach * radiusH, 1.0f);
    const auto rx = juce::jmax (0.8f * reach * radiusW, 1.0f);

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (bounds.toNearestInt());
    g.addTransform (juce::AffineTransform::scale (rx, ry).translated (focus.x, focus.y));
    juce::ColourGradient gradient (centre, 0.0f, 0.0f, outer, 1.0f, 0.0f, true);
    gradient.addColour (0.45, centre.interpolatedWith (outer, 0.38f));
    g.setGradientFill (gradient);
    g.fillRect (-1.0f, -1.0f, 2.0f, 2.0f);
}

void drawGradientPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float focusDrop)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    {
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (bounds, 8.0f);
        g.reduceClipRegion (clip);
        const juce::Point<float> focus{ bounds.getX() + bounds.getWidth() / 2.0f,
                                        bounds.getBottom() + bounds.getHeight() * focusDrop };
        drawRadialGradientFill (g, bounds, focus, palette::glowCentre, palette::glowEdge);
    }
    drawGlowBorder (g, bounds, palette::glowOutline, palette::glowHighlight, 1.0f, 8.0f);
}

void drawShadedPanel (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour top, juce::Colour bottom,
                      float stopPosition, float stopMix)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    juce::ColourGradient gradient (top, bounds.getX(), bounds.getY(), bottom, bounds.getX(), bounds.getBottom(), false);
    gradient.addColour (juce::jlimit (0.0f, 1.0f, stopPosition),
                        top.interpolatedWith (bottom, juce::jlimit (0.0f, 1.0f, stopMix)));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (bounds, 8.0f);
    drawGlowBorder (g, bounds, palette::glowOutline, palette::glowHighlight, 1.0f, 8.0f);
}

void drawDefaultShadedPanel (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    drawShadedPanel (g, bounds, palette::shadedPanelTop, palette::shadedPanelBottom, 1.0f / 3.0f, 2.0f / 3.0f);
}

void drawAccentPanel (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour outline,
                      juce::Colour highlight, float thickness)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 8.0f);
    drawGlowBorder (g, bounds, outline, highlight, thickness, 8.0f);
}

void drawTableFrame (juce::Graphics& g, juce::Rectangle<int> bounds, float scale)
{
    const auto area = bounds.toFloat();
    g.setColour (palette::tableBackground);
    g.fillRoundedRectangle (area, 6.0f * scale);
    g.setColour (theme::black);
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f * scale, juce::jmax (scale, 1.0f));
}

void drawSortIndicator (juce::Graphics& g, juce::Rectangle<int> cell, juce::Colour colour, bool ascending, float scale)
{
    const auto diameter = juce::jmax (12, roundHalfAwayFromZero (16.0 * scale));
    const auto half = diameter / 2;
    const auto cx = cell.getRight() - half - roundHalfAwayFromZero (6.0 * scale);
    const auto cy = cell.getY() + cell.getHeight() / 2;

    const juce::Rectangle<float> badge ((float)(cx - half), (float)(cy - half), (float)diameter, (float)diameter);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x38)));
    g.fillEllipse (badge);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.drawEllipse (badge.reduced (0.5f), juce::jmax (scale, 1.0f));

    const auto fx = static_cast<float> (cx);
    const auto fy = static_cast<float> (cy);
    const auto wing = ascending ? 1.8f * scale : -1.8f * scale;
    const auto tip = ascending ? -2.2f * scale : 2.2f * scale;
    juce::Path chevron;
    chevron.startNewSubPath (fx - 3.5f * scale, fy + wing);
    chevron.lineTo (fx, fy + tip);
    chevron.lineTo (fx + 3.5f * scale, fy + wing);
    g.strokePath (chevron, juce::PathStrokeType (juce::jmax (1.8f * scale, 1.4f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

void styleComboBox (juce::ComboBox& box, juce::LookAndFeel& lookAndFeel)
{
    if (&box.getLookAndFeel() != &lookAndFeel)
        box.setLookAndFeel (&lookAndFeel);
    box.setColour (juce::ComboBox::backgroundColourId, palette::fieldBackground);
    box.setColour (juce::ComboBox::outlineColourId, palette::plum.withAlpha (static_cast<juce::uint8> (0x9e)));
    box.setColour (juce::ComboBox::buttonColourId, palette::plum.withAlpha (static_cast<juce::uint8> (0x47)));
    box.setColour (juce::ComboBox::textColourId, palette::text.withAlpha (static_cast<juce::uint8> (0xf0)));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
}

void styleFieldLabel (juce::Label& label, const juce::String& text, float scale)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (captionFont (scale));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (0.72f);
    label.setColour (juce::Label::textColourId, palette::text.withAlpha (static_cast<juce::uint8> (0xc7)));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}
} // namespace orvella::ui
