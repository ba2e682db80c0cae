#include "Engine/Voices/VoiceFilters.h"
#include "Engine/Voices/VoiceLfo.h"
#include "Engine/Voices/VoicePool.h"
#include "Samples/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvella::engine
{
namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
} // namespace

TEST (VoiceLfo, AChangedFrequencyMovesThePhaseFromTheNextUpdate)
{
    voices::Lfo lfo;
    lfo.start (0, true, 0.0, 0.0, 0.0, rate, 1);
    // A quarter cycle per update at the first frequency, half a cycle at the doubled one.
    constexpr int n = 480;
    const auto quarter = rate / (4.0 * n);
    EXPECT_NEAR (lfo.advance (quarter, n), 1.0f, 0.01f);
    EXPECT_NEAR (lfo.advance (2.0 * quarter, n), -1.0f, 0.01f);
    EXPECT_NEAR (lfo.advance (quarter, n), 0.0f, 0.01f);
    // A different update length moves by its own share.
    EXPECT_NEAR (lfo.advance (quarter, 2 * n), 0.0f, 0.01f);
    EXPECT_NEAR (lfo.advance (quarter, n), -1.0f, 0.01f);
}

TEST (VoiceLfo, TheDelayAndTheFadeEndBeforeItRunsAtFullDepth)
{
    // A quarter cycle per update; 20 ms of delay and 40 ms of fade are two and four updates.
    constexpr int n = 480;
    const auto quarter = rate / (4.0 * n);
    struct Case
    {
        bool bipolar;
        double delay, fade;
        std::vector<float> expected;
    };
    const std::vector<Case> cases{
        { true, 0.02, 0.04, { 0.0f, 0.0f, 0.25f, 0.0f, -0.75f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f } },
        { false, 0.02, 0.04, { 0.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f } },
        { true, 0.0, 0.02, { 0.5f, 0.0f, -1.0f, 0.0f, 1.0f } },
        { true, 0.02, 0.0, { 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        voices::Lfo lfo;
        lfo.start (0, c.bipolar, 0.0, c.delay, c.fade, rate, 1);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR (lfo.advance (quarter, n), c.expected[i], 0.01f)
                << "bipolar " << c.bipolar << ", delay " << c.delay << ", fade " << c.fade << ", update " << i;
    }
}

TEST (VoiceLfo, ANonFiniteFrequencyRunsAtFiveHertzUntilAFiniteOneReturns)
{
    constexpr int n = 480; // 5 Hz moves 0.05 of a cycle per update, 25 Hz a quarter
    voices::Lfo lfo;
    lfo.start (0, true, 0.0, 0.0, 0.0, rate, 1);
    const auto cycle = [] (double phase) { return (float)std::sin (twoPi * phase); };
    EXPECT_NEAR (lfo.advance (25.0, n), cycle (0.25), 0.01f);
    EXPECT_NEAR (lfo.advance (std::nan (""), n), cycle (0.30), 0.01f);
    EXPECT_NEAR (lfo.advance (std::nan (""), n), cycle (0.35), 0.01f);
    EXPECT_NEAR (lfo.advance (std::numeric_limits<double>::infinity(), n), cycle (0.40), 0.01f);
    EXPECT_NEAR (lfo.advance (25.0, n), cycle (0.65), 0.01f);
    EXPECT_NEAR (lfo.advance (25.0, n), cycle (0.90), 0.01f);
}

TEST (VoiceFilter, ANewResonanceTakesEffectAsIfTheFilterStartedWithIt)
{
    // Set at one resonance and then at another, a filter plays as one set at the second alone; a
    // resonance that is not finite plays as none.
    const auto mode = voices::FilterMode::fromType (1);
    struct Case
    {
        double first, second, equivalent;
    };
    const auto nan = std::nan ("");
    const std::vector<Case> cases{ { 0.0, 12.0, 12.0 }, { 12.0, 12.0, 12.0 }, { 12.0, 3.0, 3.0 },
                                   { 12.0, nan, 0.0 },  { nan, 6.0, 6.0 },    { nan, nan, 0.0 } };
    for (const auto& c : cases)
    {
        voices::SvfFilter moved, fresh;
        moved.setTarget (mode, 1000.0, c.first, rate, 0);
        moved.setTarget (mode, 1000.0, c.second, rate, 0);
        fresh.setTarget (mode, 1000.0, c.equivalent, rate, 0);
        constexpr int length = 256;
        std::vector<float> a (length), b (length), x (length), y (length);
        for (int i = 0; i < length; ++i)
            a[(size_t)i] = b[(size_t)i] = x[(size_t)i] = y[(size_t)i] = 0.5f * (float)std::sin (twoPi * 1000.0 * i / rate);
        moved.process (a.data(), b.data(), length);
        fresh.process (x.data(), y.data(), length);
        EXPECT_EQ (a, x) << c.first << " then " << c.second;
        EXPECT_EQ (b, y) << c.first << " then " << c.second;
    }
}

TEST (VoiceFilter, HoldingAfterARampKeepsTheCoefficientsItReached)
{
    const auto mode = voices::FilterMode::fromType (1);
    voices::SvfFilter ramped, direct;
    ramped.setTarget (mode, 500.0, 6.0, rate, 0);
    ramped.setTarget (mode, 4000.0, 6.0, rate, 32);
    std::vector<float> silence (32, 0.0f), other (32, 0.0f);
    ramped.process (silence.data(), other.data(), 32);
    ramped.hold();
    direct.setTarget (mode, 4000.0, 6.0, rate, 0);

    // A tone near the cutoff, long enough for drifting coefficients to show.
    constexpr int length = 9600;
    std::vector<float> a (length), b (length), c (length), d (length);
    for (int i = 0; i < length; ++i)
        a[(size_t)i] = b[(size_t)i] = c[(size_t)i] = d[(size_t)i] = 0.5f * (float)std::sin (twoPi * 3000.0 * i / rate);
    for (int done = 0; done < length; done += 32)
    {
        ramped.process (a.data() + done, b.data() + done, 32);
        direct.process (c.data() + done, d.data() + done, 32);
    }
    for (int i = length / 2; i < length; ++i)
    {
        ASSERT_NEAR (a[(size_t)i], c[(size_t)i], 1.0e-4f) << i;
        ASSERT_NEAR (b[(size_t)i], d[(size_t)i], 1.0e-4f) << i;
    }
}

TEST (VoicePoolPitch, AGlidingPitchReadsTheFramesInOrder)
{
    // A sample whose value is its position: linear reads of it give back the read positions, so
    // the output must rise smoothly by one increment per sample while an LFO bends the pitch.
    constexpr int frames = 48000;
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (float)i / frames);
    PlaybackRegion region;
    region.sample = makeImportedSampleData ("ramp", audio, rate);
    region.groupKey = "__orvella_group_1";
    auto instrument = std::make_shared<PlaybackInstrument>();
    instrument->regions.push_back (region);
    GroupSettingsEntry group{ region.groupKey, {}, false };
    group.settings.pitchMatrix[0] = { ModulationSource::Lfo3, ModulationDestination::Pitch, 0.01 };
    group.settings.lfos[2].frequency = 7.0f;
    auto state = std::make_shared<GroupPlaybackState>();
    state->groups = { group };
    const auto playback = makePlaybackSnapshot (instrument, state);

    VoicePool pool;
    pool.prepare (rate, 256);
    std::vector<float> out;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 13);
    for (int b = 0; b < 100; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        pool.renderNextBlock (buffer, nullptr, b == 0 ? midi : juce::MidiBuffer(), playback, {});
        for (int i = 0; i < 256; ++i)
            out.push_back (buffer.getSample (0, i));
    }

    std::vector<float> steps;
    for (size_t i = 1000; i < out.size(); ++i)
        steps.push_back (out[i] - out[i - 1]);
    auto sorted = steps;
    std::nth_element (sorted.begin(), sorted.begin() + (long)sorted.size() / 2, sorted.end());
    const auto median = sorted[sorted.size() / 2];
    ASSERT_GT (median, 0.0f);
    for (size_t i = 0; i < steps.size(); ++i)
        ASSERT_NEAR (steps[i] / median, 1.0f, 0.03f) << "sample " << i + 1000;
}
} // namespace orvella::engine
