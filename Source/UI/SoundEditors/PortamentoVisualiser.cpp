#include "UI/SoundEditors/PortamentoVisualiser.h"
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
namespace
{
constexpr int firstNote = 48;
const juce::Colour textColour = palette::text;

bool isBlackKey (int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

juce::Colour darker (juce::Colour c, float divisor)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() / divisor, c.getFloatGreen() / divisor,
                                        c.getFloatBlue() / divisor, c.getFloatAlpha());
}

// White keys first, then black; lit(i) tells whether key i (from note 48) is lit.
void drawKeys (juce::Graphics& g, juce::Rectangle<float> area, int lastNote, juce::Colour colour,
               const std::function<bool (int)>& lit)
{
    const auto keys = layoutPortamentoKeys (area, lastNote);
    int whites = 0;
    for (int n = firstNote; n <= lastNote; ++n)
        whites += isBlackKey (n) ? 0 : 1;
    const float whiteWidth = area.getWidth() / (float)std::max (1, whites);
    const float inset = std::min (0.6f, 0.04f * whiteWidth);
    const float thickness = std::min (0.7f, 0.07f * whiteWidth);
    for (bool black : { false, true })
        for (int i = 0; i < (int)keys.size(); ++i)
        {
            if (isBlackKey (firstNote + i) != black)
                continue;
            auto key = keys[(size_t)i];
            if (!black)
                key = key.reduced (inset, 0.0f);
            const bool on = lit (i);
            g.setColour (on ? darker (colour, black ? 1.65f : 1.3f) : (black ? palette::portamento::blackKeyOff : palette::portamento::whiteKeyOff));
            g.fillRect (key);
            g.setColour (on ? colour.withAlpha ((juce::uint8)0xb2) : palette::fieldBackground);
            g.drawRect (key, thickness);
        }
}

void fillDot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}
} // namespace

std::vector<juce::Rectangle<float>> layoutPortamentoKeys (juce::Rectangle<float> area, int lastNote)
{
    int whites = 0;
    for (int n = firstNote; n <= lastNote; ++n)
        whites += isBlackKey (n) ? 0 : 1;
    const float whiteWidth = area.getWidth() / (float)std::max (1, whites);
    std::vector<juce::Rectangle<float>> keys;
    int k = 0;
    for (int n = firstNote; n <= lastNote; ++n)
    {
        if (isBlackKey (n))
            keys.emplace_back (area.getX() + k * whiteWidth - 0.29f * whiteWidth, area.getY(), 0.58f * whiteWidth,
                               0.62f * area.getHeight());
        else
            keys.emplace_back (area.getX() + (k++) * whiteWidth, area.getY(), whiteWidth, area.getHeight());
    }
    return keys;
}

std::unique_ptr<juce::AccessibilityHandler> PortamentoVisualiser::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

PortamentoVisualiser::PortamentoVisualiser (int graphKind)
    : kind (graphKind)
{
    static const char* const ids[] = { "portamentoTypeGraph", "portamentoModeGraph", "portamentoLimitGraph" };
    static const char* const tips[] = {
        "Legato example: pitch glide, sample position and sample retrigger.",
        "Two-octave example. Fixed: the same time for every interval. Scaled: Time represents a one-octave glide.",
        "All disables the Limit. Finite values descend from 23 to 1 semitone; wider intervals play polyphonically. "
        "The two-octave illustration fills one key per step from left to right, with all 24 keys selected at All.",
    };
    if (kind >= 0 && kind <= 2)
    {
        setComponentID (ids[kind]);
        setTooltip (tips[kind]);
    }
    setInterceptsMouseClicks (false, kind == typeGraph);
}

void PortamentoVisualiser::setState (const PortamentoControlState& newState)
{
    state = newState;
    repaint();
}

void PortamentoVisualiser::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    repaint();
}

juce::Rectangle<float> PortamentoVisualiser::getInnerArea() const
{
    const auto frame = portamentoFrameBounds (getWidth(), getHeight());
    const float m = 18.0f * findUiScale (*this);
    return { frame.getX() + m, frame.getY() + m, std::max (0.0f, frame.getWidth() - 2 * m),
             std::max (0.0f, frame.getHeight() - 2 * m) };
}

int PortamentoVisualiser::getLitLimitKeys() const
{
    return state.limit > 23 ? 24 : std::max (1, state.limit);
}

std::vector<PortamentoVisualiser::Marker> PortamentoVisualiser::getModeMarkers() const
{
    std::vector<Marker> markers;
    const auto area = getInnerArea();
    if (kind != modeGraph || area.isEmpty())
        return markers;
    const float s = findUiScale (*this);
    const float kh = std::max (0.0f, std::min (area.getHeight(), 110.0f * s));
    const auto keyArea = juce::Rectangle<float> (area.getX(), area.getBottom() - kh - 12.0f * s, area.getWidth(), kh);
    const auto keys = layoutPortamentoKeys (keyArea, 72);
    const float startX = keys.front().getCentreX(), endX = keys.back().getCentreX();
    const float topY = area.getY() + 34.0f * s, bottomY = keyArea.getY() - 15.0f * s;
    const bool scaled = state.mode == 2;
    for (int interval : { 6, 12, 24 })
    {
        if (interval != 24 && !(scaled && state.timeMs > 0.0001f && area.getWidth() >= 210.0f * s))
            continue;
        const float x = keys[(size_t)interval].getCentreX();
        const float y = scaled ? bottomY + (topY - bottomY) * (x - startX) / std::max (1.0f, endX - startX) : topY;
        markers.push_back ({ interval, { x, y }, portamentoMarkerText (state, interval) });
    }
    return markers;
}

void PortamentoVisualiser::paint (juce::Graphics& g)
{
    const auto s = findUiScale (*this);
    drawPortamentoFrame (g, getWidth(), getHeight(), s);

    const auto inner = getInnerArea();
    if (inner.isEmpty())
        return;
    g.setFont (smallFont (s));
    const auto accent = SFZLookAndFeel::findSetColour (*this, SFZLookAndFeel::accentColourId, theme::groupRackAccent);
    const auto colour = isEnabled() ? accent : greyedAccent (accent);
    if (kind == typeGraph)
        paintTypeGraph (g, inner, colour);
    else if (kind == modeGraph)
        paintModeGraph (g, inner, colour);
    else if (kind == limitGraph)
        paintLimitGraph (g, inner, colour);
}

void PortamentoVisualiser::paintTypeGraph (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour colour) const
{
    const float s = findUiScale (*this);
    const float left = a.getX() + 48.0f * s, right = a.getRight(), span = std::max (1.0f, right - left);
    const float top = a.getY() + 25.0f * s, bottom = a.getBottom() - 54.0f * s, H = std::max (1.0f, bottom - top);
    const float pitchY = top + 0.32f * H, sampleY = top + 0.61f * H;
    const float onsets[] = { left, left + span / 3.0f, left + 2.0f * span / 3.0f };
    const float levels[] = { pitchY, pitchY - 0.13f * H, pitchY - 0.23f * H };
    const char* names[] = { "C4", "E4", "G4" };

    const auto faint = textColour.withAlpha ((juce::uint8)0x14);
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (textColour);
        const float x = i == 0 ? onsets[0] : onsets[i] - 18.0f * s;
        g.drawText (names[i], juce::Rectangle<float> (x, a.getY(), 36.0f * s, 18.0f * s),
                    i == 0 ? juce::Justification::centredLeft : juce::Justification::centred, false);
        g.setColour (faint);
        const float dashes[] = { 3.0f * s, 5.0f * s };
        g.drawDashedLine ({ onsets[i], top, onsets[i], bottom }, dashes, 2, 1.0f);
    }
    g.setColour (faint);
    for (float y : { pitchY + 8.0f * s, sampleY, bottom })
        g.fillRect (left, y, right - left, 1.0f);
    g.setColour (textColour);
    g.drawText ("Pitch", juce::Rectangle<float> (a.getX(), pitchY - 20.0f * s, 48.0f * s, 18.0f * s),
                juce::Justification::centredLeft, false);
    g.drawText ("Sample", juce::Rectangle<float> (a.getX(), sampleY - 9.0f * s, 48.0f * s, 18.0f * s),
                juce::Justification::centredLeft, false);
    g.drawText ("Trigger", juce::Rectangle<float> (a.getX(), bottom - 9.0f * s, 48.0f * s, 18.0f * s),
                juce::Justification::centredLeft, false);

    const float glideWidth = state.timeMs < 1.0f ? 0.0f : std::clamp (state.timeMs / 1200.0f, 0.025f, 0.3f) * span;
    juce::Path pitch;
    pitch.startNewSubPath (onsets[0], levels[0]);
    for (int i = 1; i < 3; ++i)
    {
        pitch.lineTo (onsets[i], levels[i - 1]);
        for (int k = 1; k <= 64; ++k)
            pitch.lineTo (onsets[i] + (float)k / 64.0f * glideWidth,
                          levels[i - 1] + (levels[i] - levels[i - 1]) * shapeCurve ((float)k / 64.0f, state.curve));
    }
    pitch.lineTo (right, levels[2]);
    g.setColour (colour);
    g.strokePath (pitch, juce::PathStrokeType (2.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    juce::Path sample;
    for (int j = 0; j <= 360; ++j)
    {
        const float u = (float)j / 360.0f;
        const float phase = state.type == 2 ? u : u - std::min (2.0f, std::floor (3.0f * u)) / 3.0f;
        const juce::Point<float> p (left + u * span,
                                    sampleY - std::sin (54.0f * juce::MathConstants<float>::pi * phase) *
                                                  std::exp (-5.0f * phase) * 0.09f * H);
        if (j == 0)
            sample.startNewSubPath (p);
        else
            sample.lineTo (p);
    }
    g.strokePath (sample, juce::PathStrokeType (1.4f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (int i = 0; i < 3; ++i)
    {
        const float x = onsets[i];
        if (i == 0 || state.type == 1)
        {
            g.setColour (colour);
            g.drawLine (x, bottom, x, bottom - 13.0f * s, 2.0f * s);
            g.drawLine (x, bottom - 13.0f * s, x + 5.0f * s, bottom, 2.0f * s);
            fillDot (g, { x, sampleY }, 6.0f * s);
        }
        else
        {
            g.setColour (textColour.withAlpha ((juce::uint8)0x66));
            g.drawEllipse (juce::Rectangle<float> (6.0f * s, 6.0f * s).withCentre ({ x, bottom }), 1.0f);
        }
    }
}

void PortamentoVisualiser::paintModeGraph (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour colour) const
{
    const float s = findUiScale (*this);
    const float kh = std::max (0.0f, std::min (a.getHeight(), 110.0f * s));
    const auto keyArea = juce::Rectangle<float> (a.getX(), a.getBottom() - kh - 12.0f * s, a.getWidth(), kh);
    drawKeys (g, keyArea, 72, colour, [] (int i) { return i >= 6 && i <= 18; });

    const auto keys = layoutPortamentoKeys (keyArea, 72);
    const float startX = keys.front().getCentreX(), endX = keys.back().getCentreX();
    const float topY = a.getY() + 34.0f * s, bottomY = keyArea.getY() - 15.0f * s;
    g.setColour (textColour);
    g.drawText ("Time", juce::Rectangle<float> (a.getX(), a.getY(), a.getWidth(), 18.0f * s),
                juce::Justification::centredLeft, false);
    g.setColour (colour);
    g.drawLine (startX, state.mode == 2 ? bottomY : topY, endX, topY, 2.3f * s);

    for (const auto& marker : getModeMarkers())
    {
        g.setColour (colour);
        fillDot (g, marker.position, 6.0f * s);
        g.setColour (textColour);
        auto box = juce::Rectangle<float> (76.0f * s, 18.0f * s);
        if (marker.interval == 24)
            box.setPosition (marker.position.x - box.getWidth(), marker.position.y - 25.0f * s);
        else
            box = box.withCentre ({ marker.position.x, marker.position.y - 25.0f * s + 9.0f * s });
        g.drawText (marker.text, box,
                    marker.interval == 24 ? juce::Justification::centredRight : juce::Justification::centred, false);
    }
}

void PortamentoVisualiser::paintLimitGraph (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour colour) const
{
    const float s = findUiScale (*this);
    const float kh = std::min (a.getHeight(), 110.0f * s);
    const auto keyArea =
        juce::Rectangle<float> (a.getX(), a.getY() + a.getHeight() / 2.0f - 6.0f * s - kh / 2.0f, a.getWidth(), kh);
    const int lit = getLitLimitKeys();
    drawKeys (g, keyArea, 71, colour, [lit] (int i) { return i < lit; });

    const bool all = state.limit > 23;
    const float legendY = keyArea.getY() + kh + 35.0f * s;
    g.setColour (colour);
    g.fillEllipse (a.getX(), legendY + 5.0f * s, 6.0f * s, 6.0f * s);
    g.setColour (all ? colour : palette::portamento::legendOff);
    g.fillEllipse (a.getRight() - 50.0f * s, legendY + 5.0f * s, 6.0f * s, 6.0f * s);
    g.setColour (textColour);
    g.drawText ("Portamento", juce::Rectangle<float> (a.getX() + 12.0f * s, legendY, 98.0f * s, 18.0f * s),
                juce::Justification::centredLeft, false);
    g.drawText (all ? "All" : "Poly", juce::Rectangle<float> (a.getRight() - 38.0f * s, legendY, 38.0f * s, 18.0f * s),
                juce::Justification::centredLeft, false);
}
} // namespace orvella::ui
