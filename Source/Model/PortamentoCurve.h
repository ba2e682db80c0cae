#pragma once

namespace orvella
{
/** The portamento settings' one meaning for the group writer, the voices and the editor. */

/** Progress x (0..1) shaped by a curve amount (-100..100): x^(4^(amount / 100)). Positive
    amounts start slowly; 0 and 1 always map to themselves. */
float shapeCurve (float x, float amount) noexcept;

/** A portamento time clamped to 0..500 ms. */
float clampPortamentoTime (float timeMs) noexcept;

/** The glide time of an interval: the time itself when fixed, else the time per octave scaled
    by the interval (at least one semitone). */
float glideTimeForInterval (float timeMs, float intervalSemitones, bool scaled) noexcept;

/** A glide time clamped to 0..5291.6665 ms, the 500 ms octave time stretched to 127 semitones. */
float clampGlideTime (float glideMs) noexcept;

/** A curve amount clamped to -100..100. */
float clampPortamentoCurve (float amount) noexcept;

/** An interval limit in semitones: 1..23 as given, 127 (no limit) for 24 and above, 1 below 1. */
int normalisePortamentoLimit (int limit) noexcept;
} // namespace orvella
