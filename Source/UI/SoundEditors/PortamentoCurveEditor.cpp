#include "UI/SoundEditors/PortamentoCurveEditor.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"

#include "Model/PortamentoCurve.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiRounding.h"
#include "UI/SoundEditors/PortamentoRules.h"

#include <cmath>

namespace orvella::ui
{
std::unique_ptr<juce::AccessibilityHandler> PortamentoCurveEditor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

PortamentoCurveEditor::PortamentoCurveEditor()
{
    setComponentID ("portamentoCurveGraph");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTooltip ("Drag the curve. Double-click to reset to Linear.");
}

void PortamentoCurveEditor::setCurve (float newCurve)
{
    curve = clampPortamentoCurve (newCurve);
    repaint();
}

void PortamentoCurveEditor::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    repaint();
}

juce::Rectangle<float> PortamentoCurveEditor::getPlotArea() const
{
    const float s = findUiScale (*this);
    return { 24.0f * s, 24.0f * s, std::max (0.0f, (float)getWidth() - 48.0f * s),
             std::max (0.0f, std::max (0.0f, (float)getHeight() - 48.0f * s) - 12.0f * s) };
}

juce::Point<float> PortamentoCurveEditor::curvePoint (float u) const
{
    const auto plot = getPlotArea();
    return { plot.getX() + u * plot.getWidth(), plot.getBottom() - shapeCurve (u, curve) * plot.getHeight() };
}

void PortamentoCurveEditor::subdivide (juce::Path& path, float a, juce::Point<float> p, float b, juce::Point<float> q,
                                       int depth) const
{
    const float m = (a + b) * 0.5f;
    const auto mid = curvePoint (m);
    const auto chord = q - p;
    const float length = std::max (1.0e-4f, chord.getDistanceFromOrigin());
    const float distance = std::abs (chord.x * (mid.y - p.y) - chord.y * (mid.x - p.x)) / length;
    if (distance > 0.2f * findUiScale (*this) && depth < 18)
    {
        subdivide (path, a, p, m, mid, depth + 1);
        subdivide (path, m, mid, b, q, depth + 1);
    }
    path.lineTo (q);
}

juce::Path PortamentoCurveEditor::buildCurvePath() const
{
    juce::Path path;
    const auto start = curvePoint (0.0f);
    path.startNewSubPath (start);
    subdivide (path, 0.0f, start, 1.0f, curvePoint (1.0f), 0);
    return path;
}

void PortamentoCurveEditor::paint (juce::Graphics& g)
{
    const float s = findUiScale (*this);
    const auto plot = getPlotArea();
    if (plot.isEmpty())
        return;
    const auto accent = SFZLookAndFeel::findSetColour (*this, SFZLookAndFeel::accentColourId, theme::groupRackAccent);
    const auto colour = isEnabled() ? accent : greyedAccent (accent);

    drawPortamentoFrame (g, getWidth(), getHeight(), s);

    g.setColour (palette::portamento::curveGrid);
    for (int i = 0; i <= 8; ++i)
        g.fillRect ((float)roundHalfAwayFromZero (plot.getX() + i * plot.getWidth() / 8.0f), plot.getY(), 1.0f,
                    plot.getHeight());
    for (int j = 0; j <= 4; ++j)
        g.fillRect (plot.getX(), (float)roundHalfAwayFromZero (plot.getY() + j * plot.getHeight() / 4.0f),
                    plot.getWidth(), 1.0f);

    g.setColour (colour.withAlpha ((juce::uint8)0x2e));
    g.drawLine ({ plot.getBottomLeft(), plot.getTopRight() }, 1.0f);

    const auto path = buildCurvePath();
    auto fill = path;
    fill.lineTo (plot.getBottomRight());
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8)0x21), 0.0f, plot.getY(),
                                             colour.withAlpha ((juce::uint8)3), 0.0f, plot.getBottom(), false));
    g.fillPath (fill);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (2.5f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (float u : { 0.0f, 1.0f, 0.5f })
    {
        const auto c = curvePoint (u);
        const auto disc = juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (c);
        g.setColour (palette::graphBackground);
        g.fillEllipse (disc);
        g.setColour (colour);
        g.drawEllipse (disc, 1.8f * s);
    }

    g.setFont (smallFont (s));
    g.setColour (palette::text.withAlpha (isEnabled() ? 0.7f : 0.35f));
    g.drawText ("Pitch", juce::Rectangle<float> (plot.getX(), 3.0f * s, plot.getWidth(), 18.0f * s),
                juce::Justification::centredLeft, false);
    g.drawText ("Time", juce::Rectangle<float> (plot.getX(), plot.getBottom() + 10.0f * s, plot.getWidth(), 18.0f * s),
                juce::Justification::centredRight, false);
}

void PortamentoCurveEditor::curveThroughPoint (juce::Point<float> position)
{
    const auto plot = getPlotArea();
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    setCurveFromUser (curveThroughPlotPoint ((position.x - plot.getX()) / plot.getWidth(),
                                             (plot.getBottom() - position.y) / plot.getHeight()));
}

void PortamentoCurveEditor::setCurveFromUser (float value)
{
    value = clampPortamentoCurve (value);
    if (std::abs (value - curve) < 1.0e-4f)
        return;
    curve = value;
    repaint();
    if (onCurveChange)
        onCurveChange (curve);
}

void PortamentoCurveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown() && e.getNumberOfClicks() == 1)
        curveThroughPoint (e.position);
}

void PortamentoCurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown())
        curveThroughPoint (e.position);
}

void PortamentoCurveEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEnabled())
        setCurveFromUser (0.0f);
}
} // namespace orvella::ui
