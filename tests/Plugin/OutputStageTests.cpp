#include "Plugin/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvella
{
TEST (OutputStage, TrimGainsFollowVolumeAndBalance)
{
    const struct
    {
        float volumeDb, pan, left, right;
    } cases[] = {
        { 0.0f, 0.0f, 1.0f, 1.0f },
        { 6.0f, 0.0f, 1.9953f, 1.9953f },
        { 40.0f, 0.0f, 1.9953f, 1.9953f }, // clamped to 6 dB
        { -96.0f, 0.0f, 0.0f, 0.0f },
        { -500.0f, 0.0f, 0.0f, 0.0f },
        { -6.0f, 0.0f, 0.5012f, 0.5012f },
        { 0.0f, 100.0f, 0.0f, 1.0f },
        { 0.0f, -100.0f, 1.0f, 0.0f },
        { 0.0f, 50.0f, 0.5f, 1.0f },
        { 0.0f, -250.0f, 1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto gains = output_stage::trimGains (c.volumeDb, c.pan);
        EXPECT_NEAR (gains.left, c.left, 1e-3) << c.volumeDb << " " << c.pan;
        EXPECT_NEAR (gains.right, c.right, 1e-3) << c.volumeDb << " " << c.pan;
    }
}

TEST (OutputStage, TrimRampsFromThePreviousGains)
{
    juce::AudioBuffer<float> buffer (2, 101);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 101);

    output_stage::applyTrim (buffer, { 1.0f, 1.0f }, { 0.0f, 1.0f });
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f, 1e-6);
    EXPECT_NEAR (buffer.getSample (0, 50), 0.5f, 0.02f);
    EXPECT_NEAR (buffer.getSample (0, 100), 0.0f, 0.02f);
    for (int i = 0; i < 101; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (1, i), 1.0f);
}

TEST (OutputStage, ClampKeepsEverySampleFiniteAndWithinTwo)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float input[] = { 0.5f, -1.5f, 2.0f, 2.5f, -7.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e30f };
    const float expected[] = { 0.5f, -1.5f, 2.0f, 2.0f, -2.0f, 0.0f, 0.0f, 0.0f, 2.0f };
    constexpr int n = (int)std::size (input);

    juce::AudioBuffer<float> buffer (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, input[i]);

    output_stage::clampSamples (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (buffer.getSample (c, i), expected[i]) << i;
}

TEST (OutputStage, MeterHoldsPeaksFallsSlowlyAndStopsAtTheFloor)
{
    EXPECT_FLOAT_EQ (output_stage::meterLevel (-60.0f, 0.0f, 256, 48000.0), -60.0f);
    EXPECT_NEAR (output_stage::meterLevel (-60.0f, 0.5f, 256, 48000.0), -6.02f, 0.01f);
    EXPECT_NEAR (output_stage::meterLevel (-6.0f, 0.0f, 48000, 48000.0), -30.0f, 0.01f); // 24 dB per second
    EXPECT_FLOAT_EQ (output_stage::meterLevel (-50.0f, 0.0f, 96000, 48000.0), -60.0f);
    EXPECT_FLOAT_EQ (output_stage::meterLevel (std::numeric_limits<float>::quiet_NaN(), 0.0f, 256, 48000.0), -60.0f);
}

namespace
{
/** Runs constant-level blocks through the fade until it finishes; the gain seen per sample. */
struct FadeRun
{
    std::vector<float> gains;
    int swapAt = -1;
};

FadeRun runFade (double rate, int blockSize, int cancelAtBlock = -1)
{
    InstrumentSwitchFade fade;
    fade.prepare (rate);
    FadeRun run;
    bool waiting = true;
    int blocksAfterFade = 0;
    for (int block = 0; block < 20000 && blocksAfterFade < 2; ++block)
    {
        if (block > 1 && !fade.isFading() && (!waiting || block > cancelAtBlock + 1))
            ++blocksAfterFade;

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, blockSize);

        const auto start = (int)run.gains.size();
        const auto swapped = fade.process (buffer, waiting, false, block == cancelAtBlock, [&] { waiting = false; });
        for (int i = 0; i < blockSize; ++i)
        {
            run.gains.push_back (buffer.getSample (0, i));
            EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
        }
        if (swapped)
        {
            // The swap sample is the first silent one after the fade-out.
            for (int i = 0; i < blockSize && run.swapAt < 0; ++i)
                if (buffer.getSample (0, i) == 0.0f)
                    run.swapAt = start + i;
        }
    }
    return run;
}
} // namespace

TEST (OutputStage, SwitchFadesOutToSilenceSwapsAndFadesBackInAtEveryRateAndBlockSize)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int blockSize : { 1, 7, 64, 256, 441, 1000, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << blockSize);
            const auto fadeLength = (int)std::lround (rate * 0.01);
            const auto run = runFade (rate, blockSize);

            ASSERT_EQ (run.swapAt, fadeLength);
            for (int i = 1; i < fadeLength; ++i)
                ASSERT_LE (run.gains[(size_t)i], run.gains[(size_t)i - 1]);
            EXPECT_FLOAT_EQ (run.gains[0], 1.0f);

            // Silent from the swap to the end of its block, then a rise of fadeLength samples.
            const auto riseStart = ((fadeLength / blockSize) + 1) * blockSize;
            for (int i = fadeLength; i < riseStart; ++i)
                ASSERT_EQ (run.gains[(size_t)i], 0.0f) << i;
            for (int i = riseStart + 1; i < riseStart + fadeLength; ++i)
                ASSERT_GE (run.gains[(size_t)i], run.gains[(size_t)i - 1]);
            ASSERT_GE (run.gains.size(), (size_t)(riseStart + fadeLength + 1));
            EXPECT_FLOAT_EQ (run.gains[(size_t)(riseStart + fadeLength)], 1.0f);
        }
}

TEST (OutputStage, KeyPressDuringTheFadeCancelsItWithoutAJump)
{
    const auto run = runFade (48000.0, 64, 3); // the fade-out is 480 samples long; block 3 is inside it
    // The level returns, and the switch is tried again afterwards (no key is held here).
    EXPECT_GT (run.swapAt, 480);
    for (size_t i = 1; i < run.gains.size(); ++i)
        ASSERT_LE (std::abs (run.gains[i] - run.gains[i - 1]), 2.0f / 480.0f) << i;
    EXPECT_FLOAT_EQ (run.gains.back(), 1.0f);
}

TEST (OutputStage, NoSwitchStartsWhileNotesAreHeld)
{
    InstrumentSwitchFade fade;
    fade.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 256);
    bool swapped = false;
    for (int block = 0; block < 20; ++block)
        swapped = fade.process (buffer, true, true, false, [] {}) || swapped;
    EXPECT_FALSE (swapped);
    EXPECT_FALSE (fade.isFading());
}
} // namespace orvella
