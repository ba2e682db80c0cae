#include "EnvelopeGeometry.h"

#include "../../Engine/Voices/EnvelopeCurve.h"
#include "../Common/UiRounding.h"
#include "SoundEditorTexts.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
struct TimeMapping
{
    float base, ratio, maximum;
};

constexpr TimeMapping attackMapping{ 0.001f, 10000.0f, 10.0f };
constexpr TimeMapping holdMapping{ 0.1f, 100.0f, 10.0f };
constexpr TimeMapping decayMapping{ 0.13333334f, 224.99998f, 30.0f };
constexpr TimeMapping releaseMapping{ 0.009f, 1111.1112f, 10.0f };

float toTime (const TimeMapping& mapping, float v) noexcept
{
    if (!(v > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, mapping.maximum, mapping.base * std::pow (mapping.ratio, juce::jmin (v, 1.0f)));
}

float toNormalised (const TimeMapping& mapping, float t) noexcept
{
    t = juce::jlimit (0.0f, mapping.maximum, t);
    if (!(t > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, std::log (t / mapping.base) / std::log (mapping.maximum / mapping.base));
}

const TimeMapping& mappingOf (EnvelopeControl control) noexcept
{
    if (control == EnvelopeControl::attack)
        return attackMapping;
    if (control == EnvelopeControl::hold)
        return holdMapping;
    if (control == EnvelopeControl::release)
        return releaseMapping;
    return decayMapping;
}

float* fieldOf (EnvelopeShape& shape, EnvelopeControl control) noexcept
{
    switch (control)
    {
        case EnvelopeControl::attack:
            return &shape.attack;
        case EnvelopeControl::hold:
            return &shape.hold;
        case EnvelopeControl::decay1:
            return &shape.decay1;
        case EnvelopeControl::sustain1:
            return &shape.sustain1;
        case EnvelopeControl::decay2:
            return &shape.decay2;
        case EnvelopeControl::sustain2:
            return &shape.sustain2;
        case EnvelopeControl::release:
            return &shape.release;
    }
    return &shape.attack;
}

int index (EnvelopeCurveHandle handle) noexcept
{
    return static_cast<int> (handle);
}

// A curve handle's segment: its ends in normalised plot coordinates and its shape.
struct Segment
{
    float x0, y0, x1, y1, shape;
};

Segment segmentOf (const EnvelopeShape& shape, const EnvelopeTimeAxis& axis, EnvelopeCurveHandle handle) noexcept
{
    if (handle == EnvelopeCurveHandle::attackCurve)
        return { 0.0f, 0.0f, axis.attackX, 1.0f, shape.attackShape };
    if (handle == EnvelopeCurveHandle::decay1Curve)
        return { axis.holdX, 1.0f, axis.decay1X, shape.sustain1, shape.decay1Shape };
    if (handle == EnvelopeCurveHandle::decay2Curve)
        return { axis.decay1X, shape.sustain1, axis.decay2X, shape.sustain2, shape.decay2Shape };
    return { axis.releaseStart, shape.sustain2, axis.releaseEndX, 0.0f, shape.releaseShape };
}

constexpr int curvePieces = 32;

juce::Point<float> curveSample (juce::Point<float> p0, juce::Point<float> p1, float shape, int i) noexcept
{
    const auto t = (float)i / (float)curvePieces;
    return { p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * (float)dsp::shapeCurve (t, shape) };
}

void addCurve (juce::Path& path, juce::Point<float> p0, juce::Point<float> p1, float shape)
{
    if (std::abs (p1.x - p0.x) <= 0.006f)
    {
        path.lineTo (p1);
        return;
    }
    for (int i = 1; i <= curvePieces; ++i)
        path.lineTo (curveSample (p0, p1, shape, i));
}

// The point of the drawn curve nearest to the middle of its chord.
juce::Point<float> curveHandlePoint (juce::Point<float> p0, juce::Point<float> p1, float shape) noexcept
{
    const auto middle = (p0 + p1) * 0.5f;
    auto best = p0;
    auto bestDistance = std::numeric_limits<float>::max();
    auto previous = p0;
    for (int i = 1; i <= curvePieces; ++i)
    {
        const auto next = curveSample (p0, p1, shape, i);
        const auto piece = next - previous;
        const auto lengthSquared = piece.x * piece.x + piece.y * piece.y;
        auto t = 0.0f;
        if (lengthSquared > 1.0e-6f)
            t = juce::jlimit (0.0f, 1.0f,
                              ((middle - previous).x * piece.x + (middle - previous).y * piece.y) / lengthSquared);
        const auto projected = previous + piece * t;
        const auto distance = projected.getDistanceFrom (middle);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = projected;
        }
        previous = next;
    }
    return best;
}

float handleAlpha (juce::Point<float> handle, juce::Point<float> start, juce::Point<float> end, float s) noexcept
{
    const auto d = juce::jmin (handle.getDistanceFrom (start), handle.getDistanceFrom (end)) - 12.5f * s;
    if (10.0f * s <= s)
        return d > s ? 1.0f : 0.0f;
    return juce::jlimit (0.0f, 1.0f, (d - s) / (10.0f * s - s));
}
} // namespace

EnvelopeShape sanitiseShape (EnvelopeShape shape) noexcept
{
    const auto time = [] (float& t) { t = juce::jlimit (0.0f, 100.0f, std::isfinite (t) ? t : 0.0f); };
    const auto curve = [] (float& k) { k = juce::jlimit (-9.0f, 9.0f, std::isfinite (k) ? k : 0.0f); };
    const auto level = [] (float& l) { l = juce::jlimit (0.0f, 1.0f, std::isfinite (l) ? l : 0.0f); };
    time (shape.attack);
    time (shape.hold);
    time (shape.decay1);
    time (shape.decay2);
    time (shape.release);
    curve (shape.attackShape);
    curve (shape.decay1Shape);
    curve (shape.decay2Shape);
    curve (shape.releaseShape);
    level (shape.sustain1);
    level (shape.sustain2);
    if (shape.decay2 <= 0.0f)
        shape.sustain2 = shape.sustain1;
    return shape;
}

bool isTimeControl (EnvelopeControl control) noexcept
{
    return control != EnvelopeControl::sustain1 && control != EnvelopeControl::sustain2;
}

float envelopeControlToTime (EnvelopeControl control, float normalised) noexcept
{
    return toTime (mappingOf (control), normalised);
}

float envelopeTimeToControl (EnvelopeControl control, float seconds) noexcept
{
    return toNormalised (mappingOf (control), seconds);
}

float normalisedAttack (float seconds) noexcept
{
    return toNormalised (attackMapping, seconds);
}
float normalisedHold (float seconds) noexcept
{
    return toNormalised (holdMapping, seconds);
}
float normalisedDecay (float seconds) noexcept
{
    return toNormalised (decayMapping, seconds);
}
float normalisedRelease (float seconds) noexcept
{
    return toNormalised (releaseMapping, seconds);
}

float envelopeField (const EnvelopeShape& shape, EnvelopeControl control) noexcept
{
    auto copy = shape;
    return *fieldOf (copy, control);
}

float envelopeControlValue (const EnvelopeShape& shape, EnvelopeControl control) noexcept
{
    const auto value = envelopeField (shape, control);
    if (isTimeControl (control))
        return envelopeTimeToControl (control, value);
    return juce::jlimit (0.0f, 1.0f, value);
}

EnvelopeShape applyControlValue (EnvelopeShape shape, EnvelopeControl control, float v) noexcept
{
    const auto level = juce::jlimit (0.0f, 1.0f, v);
    if (control == EnvelopeControl::sustain1)
    {
        shape.sustain1 = level;
        if (shape.decay2 <= 0.0f)
            shape.sustain2 = level;
    }
    else if (control == EnvelopeControl::sustain2)
    {
        if (shape.decay2 <= 0.0f)
            shape.sustain1 = level;
        shape.sustain2 = level;
    }
    else
    {
        *fieldOf (shape, control) = envelopeControlToTime (control, v);
        if (control == EnvelopeControl::decay2 && shape.decay2 <= 0.0f)
            shape.sustain2 = shape.sustain1;
    }
    return shape;
}

EnvelopeShape applyTimeEntry (EnvelopeShape shape, EnvelopeControl control, const juce::String& text)
{
    if (!isTimeControl (control))
        return shape;
    auto& field = *fieldOf (shape, control);
    field = (float)juce::jlimit (0.0, 100.0, parseTimeEntry (text, field));
    if (control == EnvelopeControl::decay2 && shape.decay2 <= 0.0f)
        shape.sustain2 = shape.sustain1;
    return shape;
}

EnvelopeLayout computeEnvelopeLayout (int width, int height, float scale,
                                      const std::array<float, envelopeControlCount>& needs) noexcept
{
    const auto s = clampUiScale (scale);
    const auto w = (float)width, h = (float)height;
    const auto m = 4.0f * s;
    const auto availableHeight = juce::jmax (0.0f, h - 2.0f * m);
    const auto rowHeight = juce::jmin (availableHeight, 26.0f * s);

    EnvelopeLayout layout;
    auto gap = roundHalfAwayFromZero (4.0 * s);
    if (gap < 2)
        gap = 1;
    const auto startX = roundHalfAwayFromZero (4.0 * s);
    const auto stripWidth = roundHalfAwayFromZero (juce::jmax (0.0f, w - 2.0f * m));
    const auto y = roundHalfAwayFromZero (m + availableHeight - rowHeight);
    const auto stripHeight = roundHalfAwayFromZero (rowHeight);
    const auto fieldsWidth = (float)juce::jmax (0, stripWidth - (envelopeControlCount - 1) * gap);
    auto totalNeed = 0.0f;
    for (const auto need : needs)
        totalNeed += juce::jmax (0.0f, need);
    const auto spare = totalNeed < fieldsWidth ? (fieldsWidth - totalNeed) / (float)envelopeControlCount : 0.0f;
    const auto share = totalNeed > 0.0f ? juce::jmin (1.0f, fieldsWidth / totalNeed) : 0.0f;
    auto x = startX;
    auto edge = 0.0f; // the fields' right edges accumulate unrounded, so rounding never adds up
    for (int i = 0; i < envelopeControlCount; ++i)
    {
        const auto want = totalNeed > 0.0f ? juce::jmax (0.0f, needs[(size_t)i]) * share + spare
                                           : fieldsWidth / (float)envelopeControlCount;
        edge += want;
        const auto right = i == envelopeControlCount - 1 ? startX + stripWidth
                                                           : startX + roundHalfAwayFromZero (edge) + i * gap;
        layout.controls[(size_t)i] = { x, y, juce::jmax (1, right - x), stripHeight };
        x = right + gap;
    }

    const auto graphWidth = juce::jmax (0.0f, w - 2.0f * m);
    const auto aboveStrip = availableHeight - rowHeight;
    const auto graphHeight = aboveStrip - juce::jmin (aboveStrip, 4.0f * s);
    layout.graph = { m, m, graphWidth, graphHeight };
    const auto pad = juce::jmin (6.0f * s, juce::jmin (graphWidth, graphHeight) / 2.0f);
    layout.plot = { m + pad, m + pad, juce::jmax (0.0f, graphWidth - 2.0f * pad),
                    juce::jmax (0.0f, graphHeight - 2.0f * pad) };
    return layout;
}

float decay2OffShare() noexcept
{
    return normalisedDecay (0.3f);
}

EnvelopeTimeAxis computeTimeAxis (const EnvelopeShape& shape, float plotWidth, float scale) noexcept
{
    const auto s = clampUiScale (scale);
    const auto W = plotWidth;
    EnvelopeTimeAxis axis;
    axis.releaseStart = juce::jlimit (0.0f, 1.0f, 0.8f + (W > 0.0f ? 4.0f * s / W : 0.0f));
    axis.decayUnit = 0.18f + (W > 0.0f ? 18.0f * s / W : 0.0f);
    axis.holdSpan = 0.10656f + 0.09344f * normalisedHold (shape.hold);
    axis.decay1Span = normalisedDecay (shape.decay1) * axis.decayUnit;
    const auto q = decay2OffShare();
    axis.decay2Span = (q + (1.0f - q) * normalisedDecay (shape.decay2)) * axis.decayUnit;
    axis.attackSpan =
        juce::jmax (0.0f, juce::jmin (0.17f, axis.releaseStart - axis.holdSpan - axis.decay1Span - axis.decay2Span));
    axis.attackX = axis.attackSpan * normalisedAttack (shape.attack);
    axis.holdX = axis.attackX + axis.holdSpan;
    axis.decay1X = juce::jmin (axis.holdX + axis.decay1Span, axis.releaseStart);
    axis.decay2X = juce::jmin (axis.decay1X + axis.decay2Span, axis.releaseStart);
    axis.releaseEndX = axis.releaseStart + (1.0f - axis.releaseStart) * normalisedRelease (shape.release);
    return axis;
}

juce::Point<float> plotToPixel (const juce::Rectangle<float>& plot, float nx, float ny) noexcept
{
    return { plot.getX() + plot.getWidth() * nx, plot.getY() + plot.getHeight() - plot.getHeight() * ny };
}

EnvelopeGeometry computeEnvelopeGeometry (const EnvelopeShape& shape, int width, int height, float scale)
{
    EnvelopeGeometry g;
    g.scale = clampUiScale (scale);
    const auto s = g.scale;
    g.layout = computeEnvelopeLayout (width, height, s);
    const auto& plot = g.layout.plot;
    g.axis = computeTimeAxis (shape, plot.getWidth(), s);
    const auto& a = g.axis;
    const auto px = [&] (float nx, float ny) { return plotToPixel (plot, nx, ny); };

    g.handles[0] = px (a.attackX, 1.0f);
    g.handles[1] = px (a.holdX, 1.0f);
    g.handles[2] = px (a.decay1X, shape.sustain1);
    g.handles[3] = px (a.decay2X, shape.sustain2);
    g.handles[4] = px (a.releaseStart, shape.sustain2);
    g.handles[5] = px (a.releaseEndX, 0.0f);
    for (const auto shifted : { 1, 4 })
    {
        auto& p = g.handles[(size_t)shifted];
        // jmax after jmin: the lower bound wins when the plot is narrower than the offset.
        p.x = juce::jmax (plot.getX(), juce::jmin (p.x - 20.0f * s, plot.getRight()));
    }
    for (int i = 0; i < 6; ++i)
        g.alphas[(size_t)i] = 1.0f;

    for (int i = index (EnvelopeCurveHandle::attackCurve); i <= index (EnvelopeCurveHandle::releaseCurve); ++i)
    {
        const auto segment = segmentOf (shape, a, static_cast<EnvelopeCurveHandle> (i));
        const auto p0 = px (segment.x0, segment.y0), p1 = px (segment.x1, segment.y1);
        g.handles[(size_t)i] = curveHandlePoint (p0, p1, segment.shape);
        g.alphas[(size_t)i] = handleAlpha (g.handles[(size_t)i], p0, p1, s);
    }
    if (shape.decay2 <= 0.0f)
        g.alphas[(size_t)index (EnvelopeCurveHandle::decay2Curve)] = 0.0f;
    return g;
}

juce::Path buildEnvelopePath (const EnvelopeShape& shape, const EnvelopeGeometry& g)
{
    const auto& a = g.axis;
    const auto px = [&] (float nx, float ny) { return plotToPixel (g.layout.plot, nx, ny); };
    juce::Path path;
    path.startNewSubPath (px (0.0f, 0.0f));
    addCurve (path, px (0.0f, 0.0f), px (a.attackX, 1.0f), shape.attackShape);
    path.lineTo (px (a.holdX, 1.0f));
    addCurve (path, px (a.holdX, 1.0f), px (a.decay1X, shape.sustain1), shape.decay1Shape);
    addCurve (path, px (a.decay1X, shape.sustain1), px (a.decay2X, shape.sustain2), shape.decay2Shape);
    path.lineTo (px (a.releaseStart, shape.sustain2));
    addCurve (path, px (a.releaseStart, shape.sustain2), px (a.releaseEndX, 0.0f), shape.releaseShape);
    return path;
}

EnvelopeCurveHandle hitTestHandle (const EnvelopeGeometry& g, juce::Point<float> position) noexcept
{
    const auto s = g.scale;
    auto best = EnvelopeCurveHandle::none;
    auto bestDistance = 13.0f * s;
    for (int i = 9; i >= 0; --i)
    {
        const auto handle = static_cast<EnvelopeCurveHandle> (i);
        const bool curve = isCurveHandle (handle);
        if (curve && g.alphas[(size_t)i] <= 0.05f)
            continue;
        const auto distance = position.getDistanceFrom (g.handles[(size_t)i]);
        if (distance <= (curve ? 13.0f : 11.0f) * s && distance <= bestDistance)
        {
            best = handle;
            bestDistance = distance;
        }
    }
    return best;
}

EnvelopeShape applyPointDrag (EnvelopeShape shape, const EnvelopeGeometry& g, EnvelopeCurveHandle handle,
                              juce::Point<float> position) noexcept
{
    const auto& plot = g.layout.plot;
    const auto& a = g.axis;
    const auto s = g.scale;
    const auto W = plot.getWidth();
    const bool empty = plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f;
    const auto x = empty ? 0.0f : juce::jlimit (0.0f, 1.0f, (position.x - plot.getX()) / plot.getWidth());
    const auto y = empty ? 0.0f : juce::jlimit (0.0f, 1.0f, 1.0f - (position.y - plot.getY()) / plot.getHeight());

    switch (handle)
    {
        case EnvelopeCurveHandle::attackPoint:
            shape.attack = toTime (attackMapping, a.attackSpan > 0.0f ? x / a.attackSpan : 0.0f);
            break;
        case EnvelopeCurveHandle::holdPoint:
            shape.hold =
                toTime (holdMapping, (x + (W > 0.0f ? 20.0f * s / W : 0.0f) - a.attackX - 0.10656f) / 0.09344f);
            break;
        case EnvelopeCurveHandle::decay1Point:
            shape.decay1 = toTime (decayMapping, a.decayUnit > 0.0f ? (x - a.holdX) / a.decayUnit : 0.0f);
            shape.sustain1 = y;
            if (shape.decay2 <= 0.0f)
                shape.sustain2 = y;
            break;
        case EnvelopeCurveHandle::decay2Point:
        {
            const auto q = decay2OffShare();
            const auto f = juce::jlimit (0.0f, 1.0f, a.decayUnit > 0.0f ? (x - a.decay1X) / a.decayUnit : 0.0f);
            const auto u = juce::jlimit (0.0f, 1.0f, (f - q) / (1.0f - q));
            shape.decay2 = toTime (decayMapping, u);
            shape.sustain2 = shape.decay2 <= 0.0f ? shape.sustain1 : y;
            break;
        }
        case EnvelopeCurveHandle::releaseStartPoint:
            if (shape.decay2 <= 0.0f)
                shape.sustain1 = y;
            shape.sustain2 = y;
            break;
        case EnvelopeCurveHandle::releaseEndPoint:
        {
            const auto span = 1.0f - a.releaseStart;
            shape.release = toTime (releaseMapping, span > 0.0f ? (x - a.releaseStart) / span : 0.0f);
            break;
        }
        case EnvelopeCurveHandle::none:
        case EnvelopeCurveHandle::attackCurve:
        case EnvelopeCurveHandle::decay1Curve:
        case EnvelopeCurveHandle::decay2Curve:
        case EnvelopeCurveHandle::releaseCurve:
            break;
    }
    return shape;
}

namespace
{
float* curveField (EnvelopeShape& shape, EnvelopeCurveHandle handle) noexcept
{
    if (handle == EnvelopeCurveHandle::attackCurve)
        return &shape.attackShape;
    if (handle == EnvelopeCurveHandle::decay1Curve)
        return &shape.decay1Shape;
    if (handle == EnvelopeCurveHandle::decay2Curve)
        return &shape.decay2Shape;
    if (handle == EnvelopeCurveHandle::releaseCurve)
        return &shape.releaseShape;
    return nullptr;
}
} // namespace

float curveValue (const EnvelopeShape& shape, EnvelopeCurveHandle handle) noexcept
{
    auto copy = shape;
    const auto* field = curveField (copy, handle);
    return field != nullptr ? *field : 0.0f;
}

EnvelopeShape withCurveValue (EnvelopeShape shape, EnvelopeCurveHandle handle, float value) noexcept
{
    if (auto* field = curveField (shape, handle))
        *field = juce::jlimit (-9.0f, 9.0f, value);
    return shape;
}

EnvelopeShape applyCurveDrag (EnvelopeShape shape, EnvelopeCurveHandle handle, float startValue,
                              int pixelsDown) noexcept
{
    const auto delta = (float)pixelsDown * 18.0f / 180.0f;
    const bool rising = handle == EnvelopeCurveHandle::attackCurve ||
                        (handle == EnvelopeCurveHandle::decay2Curve && shape.sustain2 > shape.sustain1);
    return withCurveValue (shape, handle, rising ? startValue + delta : startValue - delta);
}

EnvelopeShape resetCurve (EnvelopeShape shape, EnvelopeCurveHandle handle) noexcept
{
    if (!isCurveHandle (handle))
        return shape;
    return withCurveValue (shape, handle, handle == EnvelopeCurveHandle::attackCurve ? 0.0f : -5.0f);
}
} // namespace orvella::ui
