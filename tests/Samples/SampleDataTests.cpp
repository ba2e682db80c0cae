#include "Samples/SampleData.h"

#include <gtest/gtest.h>

using namespace orvella::engine;

namespace
{
juce::AudioBuffer<float> ramp (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int f = 0; f < frames; ++f)
            buffer.setSample (ch, f, (float)f + 1000.0f * (float)ch);
    return buffer;
}

SampleData makeSample (int channels, int frames)
{
    return SampleData ("mem", ramp (channels, frames), 48000.0);
}
} // namespace

TEST (SampleData, ReadsAreBoundedAndMonoRepeatsChannelZero)
{
    auto mono = makeSample (1, 16);
    EXPECT_EQ (mono.getSample (0, -1), 0.0f);
    EXPECT_EQ (mono.getSample (0, 16), 0.0f);
    EXPECT_EQ (mono.getSample (1, 5), 5.0f);
    EXPECT_EQ (mono.getSample (7, 5), 5.0f);

    const auto pair = mono.readFramePair ({ 3, 4 });
    EXPECT_EQ (pair.left, (std::array<float, 2>{ 3.0f, 4.0f }));
    EXPECT_EQ (pair.right, pair.left);

    auto stereo = makeSample (2, 16);
    const auto quad = stereo.readFrameQuad ({ 0, 1, 15, 16 });
    EXPECT_EQ (quad.left, (std::array<float, 4>{ 0.0f, 1.0f, 15.0f, 0.0f }));
    EXPECT_EQ (quad.right, (std::array<float, 4>{ 1000.0f, 1001.0f, 1015.0f, 0.0f }));
}

TEST (SampleData, InterpolationWrapsAcrossTheLoopSeam)
{
    auto sample = makeSample (1, 12);
    struct Case
    {
        double position;
        bool looping;
        int loopStart, loopEnd;
        float expected;
    };
    const Case cases[] = {
        { 9.25, true, 4, 10, 0.75f * 9.0f + 0.25f * 4.0f }, // seam: frame 9 then the loop start
        { 9.25, false, 4, 10, 9.25f },
        { 11.5, false, 0, 0, 11.0f }, // the next frame is clamped to the last one
        { 9.5, true, 9, 10, 9.5f },   // a one-frame loop is ignored, only clamped
        { 2.5, true, 4, 10, 2.5f },   // before the loop start nothing wraps
        { 0.0, false, 0, 0, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (sample.getInterpolatedSample (0, c.position, 12, c.looping, c.loopStart, c.loopEnd),
                         c.expected)
            << "position " << c.position;

    EXPECT_EQ (sample.getInterpolatedSample (0, 3.0, 0, false, 0, 0), 0.0f);
}

TEST (SampleData, BlockViewsAndSizes)
{
    auto sample = makeSample (2, 1000);
    const auto whole = sample.getBlock (0);
    ASSERT_NE (whole.left, nullptr);
    EXPECT_EQ (whole.endFrame, 1000);
    EXPECT_EQ (whole.right[10], 1010.0f);
    EXPECT_EQ (sample.getBlock (1000).left, nullptr);
    EXPECT_EQ (sample.getMemoryBytes(), 8000 + (int64_t)sizeof (SampleData));
    EXPECT_TRUE (sample.isFullyResident());

    auto mono = makeSample (1, 10);
    EXPECT_EQ (mono.getBlock (3).right, mono.getBlock (3).left);
}

TEST (SampleData, ConstructorsNormaliseRateFramesAndChannels)
{
    struct Case
    {
        double rate;
        int frames, channels;
        double expectedRate;
        int expectedFrames, expectedChannels;
    };
    const Case cases[] = {
        { 0.0, 10, 1, 44100.0, 10, 1 },
        { -5.0, -3, 0, 44100.0, 0, 1 },
        { 96000.0, 5, 2, 96000.0, 5, 2 },
        { 48000.0, 5, 6, 48000.0, 5, 2 },
    };
    for (const auto& c : cases)
    {
        const SampleData data ("x", c.rate, c.frames, c.channels);
        EXPECT_EQ (data.sampleRate, c.expectedRate);
        EXPECT_EQ (data.frames, c.expectedFrames);
        EXPECT_EQ (data.channels, c.expectedChannels);
    }

    EXPECT_EQ (SampleData ("x", ramp (1, 4), 0.0).sampleRate, 44100.0);
}

TEST (SampleData, ImportedSamplesAreCopiesOfTheirBuffer)
{
    auto buffer = ramp (2, 8);
    const auto imported = makeImportedSampleData ("key", buffer, 22050.0);
    buffer.clear();
    ASSERT_NE (dynamic_cast<const ImportedSampleData*> (imported.get()), nullptr);
    EXPECT_EQ (imported->getSample (1, 2), 1002.0f);
    EXPECT_EQ (imported->path, "key");
}
