#pragma once

#include "Engine/Voices/EnvelopeCurve.h"
#include "Engine/Voices/VoiceDsp.h"
#include "Model/StandardSound.h"

#include <array>

namespace orvella::engine::voices
{
/** A numbered envelope of an SFZ file ("egN_timeX", "egN_levelX", "egN_shapeX", "egN_sustain"),
    evaluated at control rate: from point 0 it moves to each next point over that point's time, bent
    by that point's shape, holds at the sustain point while the note is held and goes on from there
    at the release. Audio thread. */
class FlexEnvelope
{
public:
    void start (const StandardSound::FlexEnvelope& e, double sampleRate) noexcept
    {
        points = std::clamp (e.points, 0, StandardSound::FlexEnvelope::maximumPoints);
        sustain = std::clamp (e.sustain, 0, std::max (0, points - 1));
        for (int p = 0; p < points; ++p)
        {
            length[(size_t)p] = std::clamp (finiteOr ((double)e.time[(size_t)p], 0.0), 0.0, 100.0) * sampleRate;
            level[(size_t)p] = std::clamp (finiteOr ((double)e.level[(size_t)p], 0.0), -1.0, 1.0);
            shape[(size_t)p] = std::clamp (finiteOr ((double)e.shape[(size_t)p], 0.0), -9.0, 9.0);
        }
        target = 0;
        from = 0.0;
        elapsed = 0.0;
        released = false;
        value = 0.0;
        advance (0);
    }

    /** The note ended: the envelope leaves its sustain point (or wherever it is before it) for the
        points after it. */
    void release() noexcept
    {
        if (released)
            return;
        released = true;
        if (target <= sustain)
        {
            from = value;
            target = sustain + 1;
            elapsed = 0.0;
        }
    }

    /** Moves time on by n samples and returns the level reached. */
    double advance (int n) noexcept
    {
        if (points == 0)
            return value = 0.0;
        elapsed += n;
        for (;;)
        {
            if (target >= points)
                return value = level[(size_t)points - 1];
            if (!released && target > sustain)
                return value = level[(size_t)sustain];
            const auto stage = length[(size_t)target];
            if (elapsed >= stage)
            {
                from = level[(size_t)target];
                elapsed -= stage;
                ++target;
                continue;
            }
            const auto x = stage > 0.0 ? elapsed / stage : 1.0;
            return value = from + (level[(size_t)target] - from) * dsp::shapeCurve (x, shape[(size_t)target]);
        }
    }

    double getValue() const noexcept { return value; }
    /** Released and past its last point. */
    bool isDone() const noexcept { return released && target >= points; }

private:
    std::array<double, StandardSound::FlexEnvelope::maximumPoints> length{}, level{}, shape{};
    int points = 0, sustain = 0, target = 0;
    double from = 0.0, elapsed = 0.0, value = 0.0;
    bool released = false;
};
} // namespace orvella::engine::voices
