#pragma once

#include "../../Model/GroupSoundSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvella::ui
{
// The envelope editor's maths: its layout, the graph's time axis, where the ten handles sit, which one
// the pointer hits and what a drag or a typed value does to the shape. Pure, so the component only
// forwards mouse positions and paints.

using EnvelopeShape = GroupSoundSettings::EditorEnvelope;

/** The ids of the graph's handles: six points, then four curve handles. */
enum class EnvelopeCurveHandle
{
    none = -1,
    attackPoint = 0,
    holdPoint,
    decay1Point,
    decay2Point,
    releaseStartPoint,
    releaseEndPoint,
    attackCurve,
    decay1Curve,
    decay2Curve,
    releaseCurve
};

constexpr bool isCurveHandle (EnvelopeCurveHandle handle) noexcept
{
    return static_cast<int> (handle) >= static_cast<int> (EnvelopeCurveHandle::attackCurve);
}

/** The seven value controls of the strip under the graph, in strip order. */
enum class EnvelopeControl
{
    attack = 0,
    hold,
    decay1,
    sustain1,
    decay2,
    sustain2,
    release
};

constexpr int envelopeControlCount = 7;

/** Times 0..100 s, shapes -9..9, sustains 0..1; with the second decay off both sustains are equal. */
EnvelopeShape sanitiseShape (EnvelopeShape) noexcept;

/** Whether the control edits a time (all but the two sustains). */
bool isTimeControl (EnvelopeControl) noexcept;

/** A time control's normalised value as seconds: 0 at the bottom, then its exponential range. */
float envelopeControlToTime (EnvelopeControl, float normalised) noexcept;

/** The normalised value showing a time; 0 for 0 s or less. */
float envelopeTimeToControl (EnvelopeControl, float seconds) noexcept;

float normalisedAttack (float seconds) noexcept;
float normalisedHold (float seconds) noexcept;
float normalisedDecay (float seconds) noexcept;
float normalisedRelease (float seconds) noexcept;

/** The field a control shows. */
float envelopeField (const EnvelopeShape&, EnvelopeControl) noexcept;

/** The normalised value a control shows for the shape. */
float envelopeControlValue (const EnvelopeShape&, EnvelopeControl) noexcept;

/** A control moved to a normalised value (drag, reset or parsed percentage), sustains coupled while the
    second decay is off. Not yet sanitised. */
EnvelopeShape applyControlValue (EnvelopeShape, EnvelopeControl, float normalised) noexcept;

/** A time typed into a time control (see parseTimeEntry), clamped to 0..100 s. */
EnvelopeShape applyTimeEntry (EnvelopeShape, EnvelopeControl, const juce::String& text);

struct EnvelopeLayout
{
    std::array<juce::Rectangle<int>, envelopeControlCount> controls;
    juce::Rectangle<float> graph; // G
    juce::Rectangle<float> plot;  // P
};

/** The graph above and the strip of fields below. Each field is as wide as it needs (its caption and its longest
    value) and they share what is left; when the strip is narrower than that, each keeps its share of it. Without
    needs the fields are equal. */
EnvelopeLayout computeEnvelopeLayout (int width, int height, float scale,
                                      const std::array<float, envelopeControlCount>& needs = {}) noexcept;

/** The graph's time axis in normalised plot x. */
struct EnvelopeTimeAxis
{
    float releaseStart = 0.8f; // R
    float decayUnit = 0.18f;   // U
    float holdSpan = 0.0f, decay1Span = 0.0f, decay2Span = 0.0f, attackSpan = 0.0f;
    float attackX = 0.0f, holdX = 0.0f, decay1X = 0.0f, decay2X = 0.0f, releaseEndX = 0.0f;
};

/** normalisedDecay (0.3 s): the share of its span a switched-off second decay keeps. */
float decay2OffShare() noexcept;

EnvelopeTimeAxis computeTimeAxis (const EnvelopeShape&, float plotWidth, float scale) noexcept;

/** The whole geometry of a shape at a size. */
struct EnvelopeGeometry
{
    EnvelopeLayout layout;
    EnvelopeTimeAxis axis;
    float scale = 1.0f;
    std::array<juce::Point<float>, 10> handles; // shown positions
    std::array<float, 10> alphas{};             // visibility
};

EnvelopeGeometry computeEnvelopeGeometry (const EnvelopeShape&, int width, int height, float scale);

/** A point in normalised plot coordinates (y upwards) as pixels. */
juce::Point<float> plotToPixel (const juce::Rectangle<float>& plot, float nx, float ny) noexcept;

/** The drawn envelope, 32 pieces per curved stage. */
juce::Path buildEnvelopePath (const EnvelopeShape&, const EnvelopeGeometry&);

/** The handle under a point: the nearest within reach, lower ids winning ties; none when nothing. */
EnvelopeCurveHandle hitTestHandle (const EnvelopeGeometry&, juce::Point<float> position) noexcept;

/** A point handle dragged to a pixel position, using the geometry of the shape before the drag. */
EnvelopeShape applyPointDrag (EnvelopeShape, const EnvelopeGeometry&, EnvelopeCurveHandle,
                              juce::Point<float> position) noexcept;

/** The curve value of a curve handle. */
float curveValue (const EnvelopeShape&, EnvelopeCurveHandle) noexcept;
EnvelopeShape withCurveValue (EnvelopeShape, EnvelopeCurveHandle, float value) noexcept;

/** A curve handle dragged vertically by pixels from where it went down at startValue: 0.1 per pixel,
    bending toward the pointer. */
EnvelopeShape applyCurveDrag (EnvelopeShape, EnvelopeCurveHandle, float startValue, int pixelsDown) noexcept;

/** The double-click reset of a curve: attack 0, the others -5. Point handles change nothing. */
EnvelopeShape resetCurve (EnvelopeShape, EnvelopeCurveHandle) noexcept;
} // namespace orvella::ui
