#include <gtest/gtest.h>

#include "FX/EffectParameters.h"
#include "FX/EqualiserCurve.h"
#include "FX/FxProcessorFactory.h"
#include "FX/Processors/CompressorFxProcessor.h"
#include "FX/Processors/FxProcessorBase.h"

#include <cmath>
#include <map>
#include <random>
#include <stdexcept>

using namespace orvella::fx;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<FxProcessor> makeEffect (EffectType type, const std::map<int, float>& overrides = {})
{
    auto processor = createFxProcessor (type);
    auto values = getDefaultEffectParameters (type);
    for (auto [index, value] : overrides)
        values[(size_t) index] = value;
    processor->prepare (rate, blockSize, 2);
    processor->applyParameters (values);
    processor->reset(); // settles the smoothing at the new values
    return processor;
}

void render (FxProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        processor.process (buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
}

juce::AudioBuffer<float> sine (double hz, float amplitude, int length, double phaseRight = 0.0)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto w = juce::MathConstants<double>::twoPi * hz * i / rate;
        buffer.setSample (0, i, amplitude * (float) std::sin (w));
        buffer.setSample (1, i, amplitude * (float) std::sin (w + phaseRight));
    }
    return buffer;
}

float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return buffer.getMagnitude (channel, start, length);
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }

double measureRt60 (float timeSeconds)
{
    auto reverb = makeEffect (EffectType::reverb, { { 0, 0.0f }, { 1, timeSeconds }, { 2, 0.0f }, { 5, 100.0f } });
    const auto length = (int) ((0.6 * timeSeconds + 0.5) * rate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    render (*reverb, buffer);

    // Least-squares slope of the level in 20 ms windows, over a decay of some 30 dB.
    const auto window = (int) (0.02 * rate);
    const auto first = (int) (0.2 * rate) / window, last = (length / window) - 1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int w = first; w < last; ++w)
    {
        double energy = 0.0;
        for (int i = w * window; i < (w + 1) * window; ++i)
            energy += juce::square ((double) buffer.getSample (0, i)) + juce::square ((double) buffer.getSample (1, i));
        const auto x = (double) (w * window) / rate, y = 10.0 * std::log10 (energy + 1.0e-30);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++count;
    }
    const auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}
} // namespace

TEST (FxProcessorFactory, BuildsEveryEffectAndRefusesUnknownNumbers)
{
    EXPECT_EQ (createFxProcessor (EffectType::none), nullptr);
    for (int type = 1; type < numEffectTypes; ++type)
        EXPECT_NE (createFxProcessor ((EffectType) type), nullptr) << type;

    for (int bad : { -1, 8, 1000 })
    {
        try
        {
            createFxProcessor ((EffectType) bad);
            ADD_FAILURE() << bad;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "Unknown SFZ effect");
        }
    }
}

TEST (FxProcessorParameters, ClampedToTheirRangesAndNonFiniteValuesIgnored)
{
    auto processor = makeEffect (EffectType::delay);
    auto values = getDefaultEffectParameters (EffectType::delay);
    values[0] = 1.0e9f;                                   // time above its maximum
    values[1] = -5.0f;                                    // difference below its minimum
    values[2] = std::numeric_limits<float>::quiet_NaN();  // feedback kept
    values[3] = std::numeric_limits<float>::infinity();   // warmth kept
    processor->applyParameters (values);

    const auto& held = dynamic_cast<FxProcessorBase&> (*processor).getParameters();
    const auto table = getEffectParameterDescriptors (EffectType::delay);
    EXPECT_EQ (held[0], table[0].maximum);
    EXPECT_EQ (held[1], table[1].minimum);
    EXPECT_EQ (held[2], table[2].defaultValue);
    EXPECT_EQ (held[3], table[3].defaultValue);
}

TEST (ReverbFxProcessor, MeasuredDecayFollowsTime)
{
    for (float time : { 1.0f, 3.0f, 8.0f })
    {
        const auto measured = measureRt60 (time);
        EXPECT_NEAR (measured, time, 0.25 * time) << "time " << time;
    }
}

TEST (DelayFxProcessor, EchoesAtTimeEachLowerByFeedback)
{
    // Left after "time", right after "time" + "difference"; each repeat half the one before.
    auto delay = makeEffect (EffectType::delay, { { 0, 100.0f }, { 1, 20.0f }, { 2, 50.0f }, { 3, 0.0f }, { 4, 0.0f }, { 5, 100.0f } });
    juce::AudioBuffer<float> buffer (2, (int) (0.5 * rate));
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    render (*delay, buffer);

    const int periods[2] = { 4800, 5760 };
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_LT (peak (buffer, c, 0, periods[c] - 2), 1.0e-6f) << "nothing before the first echo";
        for (int k = 1; k <= 3; ++k)
        {
            const auto at = k * periods[c];
            EXPECT_NEAR (buffer.getSample (c, at), std::pow (0.5f, (float) (k - 1)), 1.0e-3f) << c << " echo " << k;
            EXPECT_LT (std::abs (buffer.getSample (c, at + 3)), 1.0e-3f);
        }
    }
}

TEST (EqualiserFxProcessor, MeasuredGainMatchesTheCurveFunctions)
{
    const std::map<int, float> overrides {
        { 1, 60.0f }, { 2, 9.0f }, { 3, 0.9f },    // low shelf
        { 5, 180.0f }, { 6, -12.0f }, { 7, 2.5f }, // peaks
        { 9, 700.0f }, { 10, 6.0f }, { 11, 0.5f },
        { 12, 0.0f }, { 14, 18.0f },               // band 4 off: its gain must not count
        { 17, 4200.0f }, { 18, -7.5f }, { 19, 6.0f },
        { 21, 9000.0f }, { 22, 4.0f }, { 23, 0.7f }, // high shelf
        { 24, -3.0f },
    };
    auto eq = makeEffect (EffectType::equaliser, overrides);
    auto values = getDefaultEffectParameters (EffectType::equaliser);
    for (auto [index, value] : overrides)
        values[(size_t) index] = value;
    const auto settings = eqSettingsFromParameters (values);

    for (int k = 0; k < 20; ++k)
    {
        const auto hz = 25.0 * std::pow (16000.0 / 25.0, k / 19.0);
        auto buffer = sine (hz, 0.25f, (int) (0.5 * rate));
        eq->reset();
        render (*eq, buffer);
        const auto measured = toDb (buffer.getRMSLevel (0, (int) (0.3 * rate), (int) (0.2 * rate)) / (0.25 * std::sqrt (0.5)));
        const auto expected = toDb (getEqualiserMagnitude (settings, hz, rate)) + settings.outputGainDb;
        EXPECT_NEAR (measured, expected, 0.2) << hz << " Hz";
    }
}

TEST (EqualiserCurve, LevelIsClampedAndOffBandsAreFlat)
{
    auto values = getDefaultEffectParameters (EffectType::equaliser);
    auto flat = eqSettingsFromParameters (values);
    EXPECT_NEAR (getEqualiserCurveLevelDb (flat, 1000.0), 0.0, 1.0e-9);

    values[2] = values[6] = values[10] = -24.0f; // three deep cuts stack below the axis
    values[1] = values[5] = values[9] = 100.0f;
    values[3] = values[7] = values[11] = 10.0f;
    EXPECT_EQ (getEqualiserCurveLevelDb (eqSettingsFromParameters (values), 100.0), -24.0);

    values[0] = values[4] = values[8] = 0.0f;
    EXPECT_NEAR (getEqualiserCurveLevelDb (eqSettingsFromParameters (values), 100.0), 0.0, 1.0e-9);
}

TEST (CompressorFxProcessor, StaticCurveOfASteadyTone)
{
    struct Case
    {
        float levelDb, thresholdDb, ratio, makeupDb, expectedDb;
    };
    const Case cases[] = {
        { -8.0f, -20.0f, 4.0f, 0.0f, -17.0f },   // 12 dB over at 4:1 comes out 9 dB lower
        { -8.0f, -20.0f, 4.0f, 6.0f, -11.0f },   // makeup adds on top
        { -40.0f, -20.0f, 4.0f, 0.0f, -40.0f },  // below the knee: untouched
        { -6.0f, -30.0f, 1.0f, 0.0f, -6.0f },    // 1:1 never compresses
        { -10.0f, -40.0f, 20.0f, 0.0f, -38.5f }, // 30 dB over at 20:1
    };

    for (const auto& c : cases)
    {
        auto compressor = makeEffect (EffectType::compressor, { { 0, c.thresholdDb }, { 1, c.ratio }, { 2, 1.0f }, { 3, 100.0f }, { 4, c.makeupDb }, { 5, 100.0f } });
        const auto amplitude = (float) juce::Decibels::decibelsToGain (c.levelDb);
        auto buffer = sine (1000.0, amplitude, (int) rate);
        render (*compressor, buffer);
        EXPECT_NEAR (toDb (peak (buffer, 0, (int) (0.7 * rate), (int) (0.3 * rate))), c.expectedDb, 0.3) << c.levelDb << " dB at " << c.ratio << ":1";
    }
}

TEST (CompressorFxProcessor, SoftKneeIsContinuous)
{
    float previous = CompressorFxProcessor::computeGainDb (-40.0f, -20.0f, 4.0f);
    for (float level = -40.0f; level <= 0.0f; level += 0.05f)
    {
        const auto g = CompressorFxProcessor::computeGainDb (level, -20.0f, 4.0f);
        EXPECT_LE (g, 0.0f);
        EXPECT_LT (std::abs (g - previous), 0.05f) << level;
        previous = g;
    }
}

// A periodic input through an effect whose two sides differ only by the phase of one LFO comes out
// with the right side running that fraction of an LFO cycle ahead of the left.
TEST (ModulationFxProcessors, ChannelsDifferByTheirPhaseOffset)
{
    struct Case
    {
        EffectType type;
        std::map<int, float> overrides;
        double leadSeconds; // phase offset / 360 / rate
    };
    const Case cases[] = {
        { EffectType::chorus, { { 0, 0.5f }, { 1, 4.0f }, { 3, 90.0f }, { 5, 50.0f } }, 0.5 },
        { EffectType::chorus, { { 0, 0.5f }, { 1, 4.0f }, { 3, 180.0f }, { 5, 50.0f } }, 1.0 },
        { EffectType::chorus, { { 0, 0.5f }, { 1, 4.0f }, { 3, 0.0f }, { 5, 50.0f } }, 0.0 },
        { EffectType::phaser, { { 0, 0.5f }, { 1, 1.0f }, { 5, 0.5f } }, 0.5 },
        { EffectType::phaser, { { 0, 0.5f }, { 1, 1.0f }, { 5, 1.0f } }, 1.0 },
        { EffectType::phaser, { { 0, 0.5f }, { 1, 1.0f }, { 5, 0.0f } }, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeEffect (c.type, c.overrides);
        auto buffer = sine (200.0, 0.5f, (int) (4.0 * rate)); // whole cycles in every lead
        render (*processor, buffer);

        const auto lead = (int) std::round (c.leadSeconds * rate);
        const auto start = (int) (1.0 * rate);
        float sameTime = 0.0f, shifted = 0.0f;
        for (int i = start; i < start + (int) rate; ++i)
        {
            sameTime = juce::jmax (sameTime, std::abs (buffer.getSample (1, i) - buffer.getSample (0, i)));
            shifted = juce::jmax (shifted, std::abs (buffer.getSample (1, i) - buffer.getSample (0, i + lead)));
        }
        EXPECT_LT (shifted, 2.0e-3f) << (int) c.type << " lead " << c.leadSeconds;
        if (lead > 0)
            EXPECT_GT (sameTime, 0.05f) << (int) c.type << " the sides must differ";
    }
}

TEST (FxProcessorMix, ZeroPassesTheInputUnchanged)
{
    for (auto type : { EffectType::reverb, EffectType::delay, EffectType::chorus, EffectType::compressor })
    {
        auto processor = makeEffect (type, { { 5, 0.0f } });
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        juce::AudioBuffer<float> buffer (2, 4000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, noise (random));
        juce::AudioBuffer<float> input (buffer);
        render (*processor, buffer);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << (int) type;
    }
}

namespace
{
// How far an effect may lift a full-scale input: 1 but for the equaliser, whose boosts stack.
float largestGain (EffectType type, const EffectParameterValues& values, double sampleRate)
{
    if (type != EffectType::equaliser)
        return 1.0f;
    const auto settings = eqSettingsFromParameters (values);
    double largest = 1.0;
    for (double hz = 10.0; hz < 0.5 * sampleRate; hz *= 1.01)
        largest = juce::jmax (largest, getEqualiserMagnitude (settings, hz, sampleRate));
    return (float) (largest * juce::Decibels::decibelsToGain (settings.outputGainDb));
}
} // namespace

TEST (FxProcessorRobustness, FiniteAndBoundedOnHardSignalsAtEveryExtreme)
{
    enum Setting { minimum, maximum, defaults };
    enum Signal { silence, dc, noise, impulses };

    for (int type = 1; type < numEffectTypes; ++type)
    {
        const auto table = getEffectParameterDescriptors ((EffectType) type);
        for (auto setting : { minimum, maximum, defaults })
        {
            auto values = getDefaultEffectParameters ((EffectType) type);
            for (int i = 0; i < table.size; ++i)
                if (setting != defaults)
                    values[(size_t) i] = setting == minimum ? table[i].minimum : table[i].maximum;

            // Each setting at another sample rate; impulses also through a mono buffer.
            const auto sampleRate = setting == minimum ? 22050.0 : setting == maximum ? 96000.0 : rate;
            for (auto signal : { silence, dc, noise, impulses, (Signal) (impulses + 1) })
            {
                const auto channels = signal > impulses ? 1 : 2;
                auto processor = createFxProcessor ((EffectType) type);
                processor->prepare (sampleRate, blockSize, channels);
                processor->applyParameters (values);
                processor->reset();

                std::mt19937 random (11);
                std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
                juce::AudioBuffer<float> buffer (channels, (int) (3.0 * sampleRate));
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, signal == silence ? 0.0f : signal == dc ? 1.0f : signal == noise ? uniform (random) : (i % 9600 == 0 ? 1.0f : 0.0f));

                render (*processor, buffer);
                float largest = 0.0f;
                bool finite = true;
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                    {
                        finite = finite && std::isfinite (buffer.getSample (c, i));
                        largest = juce::jmax (largest, std::abs (buffer.getSample (c, i)));
                    }

                EXPECT_TRUE (finite) << type << " setting " << setting << " signal " << signal;
                EXPECT_LT (largest, 24.0f * largestGain ((EffectType) type, values, sampleRate)) << type << " setting " << setting << " signal " << signal;
                if (signal == silence)
                    EXPECT_EQ (largest, 0.0f) << type << " setting " << setting;
            }
        }
    }
}

// A control moved while a tone plays must not put a step into the output: the largest second
// difference after the move stays near the one the tone has anyway.
TEST (FxProcessorSmoothing, MovingAControlDoesNotClick)
{
    struct Case
    {
        EffectType type;
        int index;
        float from, to;
    };
    const Case cases[] = {
        { EffectType::reverb, 5, 0.0f, 100.0f },     { EffectType::reverb, 1, 0.5f, 12.0f },
        { EffectType::reverb, 0, 0.0f, 500.0f },     { EffectType::delay, 5, 0.0f, 100.0f },
        { EffectType::delay, 0, 50.0f, 1500.0f },    { EffectType::delay, 2, 0.0f, 95.0f },
        { EffectType::equaliser, 14, -24.0f, 24.0f }, { EffectType::equaliser, 13, 100.0f, 8000.0f },
        { EffectType::equaliser, 12, 1.0f, 0.0f },   { EffectType::equaliser, 24, -24.0f, 24.0f },
        { EffectType::phaser, 1, 0.0f, 1.0f },       { EffectType::phaser, 4, 0.0f, 0.95f },
        { EffectType::chorus, 2, 0.5f, 30.0f },      { EffectType::chorus, 5, 0.0f, 100.0f },
        { EffectType::compressor, 0, 0.0f, -60.0f }, { EffectType::compressor, 4, 0.0f, 24.0f },
    };

    for (const auto& c : cases)
    {
        auto values = getDefaultEffectParameters (c.type);
        values[(size_t) c.index] = c.from;
        if (c.type == EffectType::equaliser)
            values[14] = c.index == 12 ? 12.0f : values[14]; // a band to switch off must boost
        auto processor = createFxProcessor (c.type);
        processor->prepare (rate, blockSize, 2);
        processor->applyParameters (values);
        processor->reset();

        auto buffer = sine (110.0, 0.25f, (int) (2.0 * rate));
        const auto change = (int) rate;
        float before = 0.0f, after = 0.0f;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            if (start == change - change % blockSize)
            {
                values[(size_t) c.index] = c.to;
                processor->applyParameters (values);
            }
            processor->process (buffer, start, blockSize);
        }
        for (int i = change - (int) (0.4 * rate); i < buffer.getNumSamples(); ++i)
        {
            const auto d2 = std::abs (buffer.getSample (0, i) - 2.0f * buffer.getSample (0, i - 1) + buffer.getSample (0, i - 2));
            (i < change - blockSize ? before : after) = juce::jmax (i < change - blockSize ? before : after, d2);
        }
        EXPECT_LT (after, 4.0f * before + 0.01f) << (int) c.type << " parameter " << c.index;
    }
}
