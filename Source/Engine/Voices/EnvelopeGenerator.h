#pragma once

#include "Engine/Voices/EnvelopeCurve.h"
#include "Engine/Voices/VoiceDsp.h"
#include "Model/GroupRuntimeSettings.h"

namespace orvella::engine::voices
{
/** A delay, attack, hold, decay 1, decay 2, sustain and release envelope evaluated at control
    rate. Stage times are in samples; each curved stage goes through shapeCurve. Audio thread. */
class EnvelopeGenerator
{
public:
    /** The stored envelope: times in seconds as given to start, in samples inside. */
    using Parameters = GroupRuntimeSettings::Envelope;

    enum class Stage
    {
        delay,
        attack,
        hold,
        decay1,
        decay2,
        sustain,
        release,
        done
    };

    /** Times in seconds; clamped and made finite here. The attack rises from startLevel (0..1). */
    void start (const Parameters& seconds, double sampleRate, double startLevel = 0.0) noexcept
    {
        attackFrom = std::clamp (finiteOr (startLevel, 0.0), 0.0, 1.0);
        const auto time = [sampleRate] (double t) { return std::clamp (finiteOr (t, 0.0), 0.0, 60.0) * sampleRate; };
        const auto level = [] (double l) { return std::clamp (finiteOr (l, 1.0), 0.0, 1.0); };
        const auto shape = [] (double s) { return std::clamp (finiteOr (s, 0.0), -9.0, 9.0); };
        p.delay = time (seconds.delay);
        p.attack = time (seconds.attack);
        p.attackShape = shape (seconds.attackShape);
        p.hold = time (seconds.hold);
        p.decay1 = time (seconds.decay1);
        p.decay1Shape = shape (seconds.decay1Shape);
        p.sustain1 = level (seconds.sustain1);
        p.decay2 = time (seconds.decay2);
        p.decay2Shape = shape (seconds.decay2Shape);
        p.sustain2 = level (seconds.sustain2);
        p.release = std::max (time (seconds.release), minimumRelease * sampleRate);
        p.releaseShape = shape (seconds.releaseShape);
        rate = sampleRate;
        curveCache = {};
        value = 0.0;
        elapsed = 0.0;
        stage = Stage::delay;
        enterNextStagesIfDue();
        value = levelNow();
    }

    /** Starts the release from the current level; a quick release is linear. */
    void release (double seconds = -1.0, bool linear = false) noexcept
    {
        if (stage == Stage::done)
            return;
        if (seconds >= 0.0)
            p.release = std::max (seconds, minimumRelease) * rate;
        if (linear)
            p.releaseShape = 0.0;
        releaseStart = value;
        stage = Stage::release;
        elapsed = 0.0;
    }

    /** Moves time on by n samples and returns the level reached. */
    double advance (int n) noexcept
    {
        if (stage == Stage::done)
            return 0.0;
        elapsed += n;
        enterNextStagesIfDue();
        value = levelNow();
        return value;
    }

    double getValue() const noexcept { return value; }
    Stage getStage() const noexcept { return stage; }
    bool isReleasing() const noexcept { return stage == Stage::release || stage == Stage::done; }
    bool isDone() const noexcept { return stage == Stage::done; }

private:
    static constexpr double minimumRelease = 0.0015; // a cut shorter than this clicks

    double stageLength (Stage s) const noexcept
    {
        switch (s)
        {
            case Stage::delay:
                return p.delay;
            case Stage::attack:
                return p.attack;
            case Stage::hold:
                return p.hold;
            case Stage::decay1:
                return p.decay1;
            case Stage::decay2:
                return p.decay2 > 0.0 ? p.decay2 : 0.0;
            case Stage::release:
                return p.release;
            case Stage::sustain:
            case Stage::done:
                break;
        }
        return 0.0;
    }

    void enterNextStagesIfDue() noexcept
    {
        while (stage != Stage::sustain && stage != Stage::done)
        {
            const auto length = stageLength (stage);
            if (elapsed < length)
                return;
            elapsed -= length;
            if (stage == Stage::release)
            {
                stage = Stage::done;
                elapsed = 0.0;
                return;
            }
            stage = (Stage)((int)stage + 1);
        }
    }

    double sustainLevel() const noexcept { return p.decay2 > 0.0 ? p.sustain2 : p.sustain1; }

    /** shapeCurve (elapsed / length, shape) for the current stage. Inside a stage the curve's
        exponential is carried from one control point to the next by a constant ratio, so the
        library's exp runs once per stage rather than at every point. */
    double curve (double length, double shape) noexcept
    {
        if (!(length > 0.0) || std::abs (shape) < 1.0e-6)
            return dsp::shapeCurve (length > 0.0 ? elapsed / length : 1.0, shape);
        auto& c = curveCache;
        const auto step = elapsed - c.elapsed;
        if (c.stage != stage || c.length != length || c.shape != shape || !(step > 0.0) || step != c.step)
        {
            if (c.stage != stage || c.length != length || c.shape != shape)
            {
                c.stage = stage;
                c.length = length;
                c.shape = shape;
                c.scale = 1.0 / std::expm1 (shape);
            }
            c.rise = std::expm1 (shape * std::min (1.0, elapsed / length));
            c.step = step;
            c.ratioRise = step > 0.0 ? std::expm1 (shape * step / length) : 0.0;
            c.ratio = 1.0 + c.ratioRise;
        }
        else
        {
            // expm1 (a + b) = expm1 (a) e^b + expm1 (b), which keeps small values precise.
            c.rise = c.rise * c.ratio + c.ratioRise;
        }
        c.elapsed = elapsed;
        return std::clamp (c.rise * c.scale, 0.0, 1.0);
    }

    double levelNow() noexcept
    {
        switch (stage)
        {
            case Stage::delay:
                return 0.0;
            case Stage::attack:
                return attackFrom > 0.0 ? attackFrom + (1.0 - attackFrom) * curve (p.attack, p.attackShape)
                                        : curve (p.attack, p.attackShape);
            case Stage::hold:
                return 1.0;
            case Stage::decay1:
                return 1.0 + (p.sustain1 - 1.0) * curve (p.decay1, p.decay1Shape);
            case Stage::decay2:
                return p.sustain1 + (p.sustain2 - p.sustain1) * curve (p.decay2, p.decay2Shape);
            case Stage::sustain:
                return sustainLevel();
            case Stage::release:
                return releaseStart * (1.0 - curve (p.release, p.releaseShape));
            case Stage::done:
                break;
        }
        return 0.0;
    }

    struct CurveCache
    {
        Stage stage = Stage::done;
        double length = 0.0, shape = 0.0, scale = 1.0, elapsed = 0.0, step = 0.0, ratio = 1.0, ratioRise = 0.0,
               rise = 0.0;
    };

    Parameters p;
    CurveCache curveCache;
    Stage stage = Stage::done;
    double rate = 44100.0, elapsed = 0.0, value = 0.0, releaseStart = 0.0, attackFrom = 0.0;
};
} // namespace orvella::engine::voices
