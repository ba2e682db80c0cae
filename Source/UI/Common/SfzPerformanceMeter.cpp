#include "UI/Common/SfzPerformanceMeter.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Palette.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
constexpr float floorDb = -60.0f;
constexpr float ceilingDb = 6.0f;
constexpr double peakHoldMs = 100.0;
constexpr double overloadHoldMs = 1000.0;
constexpr float fallDbPerSecond = 30.0f;
constexpr double cpuWindowMs = 300.0;
constexpr float fillStep = 0.0025f;

const juce::Colour green = palette::meter::low;
const juce::Colour amber = palette::meter::middle;
const juce::Colour red = palette::meter::high;
const juce::Colour blue = palette::meter::cpu;
constexpr juce::uint8 barAlpha = 0x80;

float clampLevel (float db)
{
    if (!std::isfinite (db) || db < floorDb)
        return floorDb;
    return std::min (db, ceilingDb);
}

float levelFraction (float db)
{
    return std::clamp ((db - floorDb) / -floorDb, 0.0f, 1.0f);
}
} // namespace

SfzPerformanceMeter::Layout SfzPerformanceMeter::computeLayout (int mode, int width, int height, float s)
{
    Layout l;
    l.stroke = std::max (s, 1.0f);
    l.shadowOffset = scaledLength (1.0f, s);
    l.frameThickness = std::max (roundHalfAwayFromZero (l.stroke), 1);
    if (width <= 0 || height <= 0)
        return l;

    const auto textHeight = scaledLength (18.0f, s);
    const auto gap = scaledLength (4.0f, s);
    const auto strip = std::min (scaledLength (mode == outputLevel ? 48.0f : 24.0f, s), width);
    const auto x = mode == outputLevel ? 0 : width - strip;

    l.readout = { x, 0, strip, textHeight };
    const juce::Rectangle<int> well (x, textHeight + gap, strip, height - textHeight - gap);
    if (well.getWidth() <= 0 || well.getHeight() <= 0)
        return l;

    l.well = well;
    l.inner = well.toFloat().reduced (std::max (2.0f * s, 1.0f));

    if (mode == outputLevel)
    {
        const auto& in = l.inner;
        const auto leftWidth = std::max ((in.getWidth() - l.stroke) / 2.0f, 1.0f);
        const auto rightX = in.getX() + leftWidth + l.stroke;
        l.leftBar = { in.getX(), in.getY(), leftWidth, in.getHeight() };
        l.rightBar = { rightX, in.getY(), std::max (in.getRight() - rightX, 1.0f), in.getHeight() };
        l.gap = { in.getX() + leftWidth, in.getY(), l.stroke, in.getHeight() };
        for (size_t i = 0; i < tickLevels.size(); ++i)
            l.tickY[i] = in.getBottom() - in.getHeight() * levelFraction (tickLevels[i]);
    }
    return l;
}

std::unique_ptr<juce::AccessibilityHandler> SfzPerformanceMeter::createAccessibilityHandler()
{
    const juce::Component::SafePointer<SfzPerformanceMeter> self (this);
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::progressBar,
                                              [self]
                                              {
                                                  return self != nullptr && self->mode == outputLevel
                                                             ? juce::String ("Output Level")
                                                             : juce::String ("Processor Load");
                                              },
                                              [self] { return self != nullptr ? self->valueText : juce::String(); } });
}

SfzPerformanceMeter::SfzPerformanceMeter (const juce::String& captionText, int meterMode)
    : caption (captionText)
    , mode (meterMode)
    , clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    setInterceptsMouseClicks (false, false);
}

void SfzPerformanceMeter::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void SfzPerformanceMeter::setCompactLayout()
{
    if (!compact)
    {
        compact = true;
        repaint();
    }
}

void SfzPerformanceMeter::setFillFraction (float fraction)
{
    fraction = std::clamp (fraction, 0.0f, 1.0f);
    if (std::abs (fraction - fillFraction) >= fillStep)
    {
        fillFraction = fraction;
        repaint();
    }
}

void SfzPerformanceMeter::setValueText (const juce::String& text)
{
    if (text != valueText)
    {
        valueText = text;
        repaint();
    }
}

void SfzPerformanceMeter::setOverloadLit (bool lit)
{
    if (lit != overloadLit)
    {
        overloadLit = lit;
        repaint();
    }
}

void SfzPerformanceMeter::setLevels (float leftDb, float rightDb)
{
    const auto a = clampLevel (leftDb);
    const auto b = clampLevel (rightDb);
    const auto now = clock();

    if (std::max (a, b) >= 0.0f)
        overloadUntil = now + overloadHoldMs;
    setOverloadLit (now < overloadUntil);

    const auto firstCall = lastLevelTime < 0.0;
    const auto dt = static_cast<float> (std::clamp ((now - lastLevelTime) / 1000.0, 0.0, 0.25));
    lastLevelTime = now;

    if (firstCall)
    {
        displayedLeft = a;
        displayedRight = b;
    }
    else if (std::max (a, b) >= std::max (displayedLeft, displayedRight))
    {
        displayedLeft = a;
        displayedRight = b;
        peakHoldUntil = now + peakHoldMs;
    }
    else if (now >= peakHoldUntil)
    {
        displayedLeft = std::max (displayedLeft - fallDbPerSecond * dt, a);
        displayedRight = std::max (displayedRight - fallDbPerSecond * dt, b);
    }

    const auto m = std::max (displayedLeft, displayedRight);
    setFillFraction (levelFraction (m));
    setValueText (m <= -59.95f ? juce::String ("-inf") : juce::String (m, 1) + " dB");
}

void SfzPerformanceMeter::setCpuLoad (float percent)
{
    const auto p = !std::isfinite (percent) || percent < 0.0f ? 0.0f : std::min (percent, 100.0f);
    cpuSum += p;
    ++cpuSamples;

    const auto now = clock();
    if (cpuWindowStart >= 0.0 && now - cpuWindowStart < cpuWindowMs)
        return;

    cpuAverage = cpuSum / static_cast<float> (cpuSamples);
    cpuSum = 0.0f;
    cpuSamples = 0;
    cpuWindowStart = now;

    setOverloadLit (cpuAverage >= 100.0f);
    setFillFraction (cpuAverage / 100.0f);
    setValueText (juce::String (std::clamp (roundHalfAwayFromZero (cpuAverage), 0, 100)) + "%");
}

void drawLevelBar (juce::Graphics& g, juce::Rectangle<float> bar, float levelDb, bool lit)
{
    const auto bottom = bar.getBottom();
    const auto top = bottom - bar.getHeight() * levelFraction (levelDb);
    if (bottom - top <= 0.5f)
        return;

    juce::ColourGradient gradient (red.withAlpha (barAlpha), bar.getX(), bottom, red.withAlpha (barAlpha), bar.getX(),
                                   bar.getY(), false);
    if (!lit)
    {
        gradient.clearColours();
        gradient.addColour (0.0, green.withAlpha (barAlpha));
        gradient.addColour (2.0 / 3.0, green.withAlpha (barAlpha));
        gradient.addColour (5.0 / 6.0, amber.withAlpha (barAlpha));
        gradient.addColour (1.0, red.withAlpha (barAlpha));
    }
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (bar.getX(), top, bar.getWidth(), bottom - top));
}

void SfzPerformanceMeter::paint (juce::Graphics& g)
{
    // Both layouts draw the compact strip: the editor only ever shows that one, and the caption is kept for
    // the owner (it names the meter) rather than drawn.
    const auto s = getScale();
    const auto l = computeLayout (mode, getWidth(), getHeight(), s);
    if (l.readout.isEmpty())
        return;

    g.setFont (captionFont (s));
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x6b)));
    g.drawFittedText (valueText, l.readout.translated (0, l.shadowOffset), juce::Justification::centred, 1, 0.82f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xf5)));
    g.drawFittedText (valueText, l.readout, juce::Justification::centred, 1, 0.82f);

    if (l.well.isEmpty())
        return;

    const auto well = l.well.toFloat();
    {
        const auto top = palette::shadedPanelTop, bottom = palette::shadedPanelBottom;
        juce::ColourGradient gradient (top, 0.0f, well.getY(), bottom, 0.0f, well.getBottom(), false);
        gradient.addColour (1.0 / 3.0, top.interpolatedWith (bottom, 2.0f / 3.0f));
        g.setGradientFill (gradient);
        g.fillRect (l.well);
    }

    const auto& in = l.inner;
    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (l.well);

        if (mode == outputLevel)
        {
            drawLevelBar (g, l.leftBar, displayedLeft, overloadLit);
            drawLevelBar (g, l.rightBar, displayedRight, overloadLit);
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xa6)));
            g.fillRect (l.gap);

            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
            for (const auto y : l.tickY)
                for (const auto& bar : { l.leftBar, l.rightBar })
                    if (bar.getRight() - 4.0f > bar.getX() + 4.0f)
                        g.fillRect (juce::Rectangle<float> (bar.getX() + 4.0f, y - l.stroke / 2.0f,
                                                            bar.getWidth() - 8.0f, l.stroke));
        }
        else
        {
            const auto top = in.getBottom() - in.getHeight() * fillFraction;
            if (in.getBottom() - top > 0.5f)
            {
                juce::ColourGradient gradient (red.withAlpha (barAlpha), 0.0f, in.getBottom(), red.withAlpha (barAlpha),
                                               0.0f, in.getY(), false);
                if (!overloadLit)
                {
                    gradient.clearColours();
                    gradient.addColour (0.0, blue.withAlpha (barAlpha));
                    gradient.addColour (0.5, blue.interpolatedWith (red, 0.5f).withAlpha (barAlpha));
                    gradient.addColour (1.0, red.withAlpha (barAlpha));
                }
                g.setGradientFill (gradient);
                g.fillRect (juce::Rectangle<float> (in.getX(), top, in.getWidth(), in.getBottom() - top));
            }
        }
    }

    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (l.well);
        const auto bevel = well.reduced (l.stroke + 0.5f);
        const juce::Colour dark (0xcc282828), light (0xcc505050);
        g.setGradientFill (juce::ColourGradient (dark, bevel.getX(), 0.0f, light, bevel.getRight(), 0.0f, false));
        g.fillRect (juce::Rectangle<float> (bevel.getX(), bevel.getBottom() - 1.0f, bevel.getWidth(), 1.0f));
        g.setGradientFill (juce::ColourGradient (dark, 0.0f, bevel.getY(), light, 0.0f, bevel.getBottom(), false));
        g.fillRect (juce::Rectangle<float> (bevel.getRight() - 1.0f, bevel.getY(), 1.0f, bevel.getHeight()));
    }

    const auto t = l.frameThickness;
    const auto& w = l.well;
    g.setColour (palette::meter::frame);
    g.fillRect (w.getX(), w.getY(), w.getWidth(), t);
    g.fillRect (w.getX(), w.getY(), t, w.getHeight());
    g.fillRect (w.getRight() - t, w.getY(), t, w.getHeight());
    g.fillRect (w.getX(), w.getBottom() - t, w.getWidth(), t);
}
} // namespace orvella::ui
