#include "Samples/SampleData.h"

namespace orvella::engine
{
namespace
{
double validRate (double rate) noexcept
{
    return rate > 0.0 ? rate : 44100.0;
}

int validChannels (int channels) noexcept
{
    if (channels <= 0)
        return 1;
    return channels >= 3 ? 2 : channels;
}
} // namespace

int wrapLoopFrame (int frame, int referenceFrame, int frameCount, bool looping, int loopStart, int loopEnd) noexcept
{
    if (frameCount <= 0)
        return 0;

    if (looping && referenceFrame >= loopStart && loopStart + 1 < loopEnd)
    {
        const auto length = loopEnd - loopStart;
        while (frame < loopStart)
            frame += length;
        while (frame >= loopEnd)
            frame -= length;
    }

    return juce::jlimit (0, frameCount - 1, frame);
}

SampleData::SampleData (juce::String p, double rate, int frameCount, int channelCount)
    : path (std::move (p))
    , sampleRate (validRate (rate))
    , frames (juce::jmax (0, frameCount))
    , channels (validChannels (channelCount))
{
}

SampleData::SampleData (juce::String p, juce::AudioBuffer<float>&& buffer, double rate)
    : path (std::move (p))
    , audio (std::move (buffer))
    , sampleRate (validRate (rate))
    , frames (audio.getNumSamples())
    , channels (audio.getNumChannels())
{
}

SampleData::~SampleData() = default;

float SampleData::getSample (int channel, int frame) const noexcept
{
    if (frame < 0 || frame >= frames || frame >= audio.getNumSamples() || audio.getNumChannels() < 1)
        return 0.0f;

    channel = juce::jlimit (0, juce::jmax (0, channels - 1), channel);
    if (channel >= audio.getNumChannels())
        return 0.0f;
    return audio.getReadPointer (channel)[frame];
}

SampleFramePair SampleData::readFramePair (const std::array<int, 2>& at) const noexcept
{
    SampleFramePair result;
    for (size_t i = 0; i < at.size(); ++i)
    {
        result.left[i] = getSample (0, at[i]);
        result.right[i] = channels > 1 ? getSample (1, at[i]) : result.left[i];
    }
    return result;
}

SampleFrameQuad SampleData::readFrameQuad (const std::array<int, 4>& at) const noexcept
{
    SampleFrameQuad result;
    for (size_t i = 0; i < at.size(); ++i)
    {
        result.left[i] = getSample (0, at[i]);
        result.right[i] = channels > 1 ? getSample (1, at[i]) : result.left[i];
    }
    return result;
}

SampleBlockView SampleData::getBlock (int frame) const noexcept
{
    SampleBlockView view;
    const auto bufferFrames = audio.getNumSamples();
    if (frame < 0 || frame >= bufferFrames || audio.getNumChannels() < 1)
        return view;

    view.left = audio.getReadPointer (0);
    view.right = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    view.startFrame = 0;
    view.endFrame = bufferFrames;
    return view;
}

float SampleData::getInterpolatedSample (int channel, double position, int frameCount, bool looping, int loopStart,
                                         int loopEnd) const noexcept
{
    if (frameCount < 1 || channels < 1)
        return 0.0f;

    const auto i = (int)position;
    const auto s0 = getSample (channel, wrapLoopFrame (i, i, frameCount, looping, loopStart, loopEnd));
    const auto s1 = getSample (channel, wrapLoopFrame (i + 1, i, frameCount, looping, loopStart, loopEnd));
    const auto frac = (float)(position - (double)i);
    return (s1 - s0) * frac + s0;
}

void SampleData::prefetch (int) const noexcept {}

bool SampleData::isFullyResident() const noexcept
{
    return true;
}

int64_t SampleData::getMemoryBytes() const noexcept
{
    return (int64_t)audio.getNumChannels() * audio.getNumSamples() * 4 + (int64_t)sizeof (SampleData);
}

std::shared_ptr<const SampleData> makeImportedSampleData (const juce::String& path,
                                                          const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::AudioBuffer<float> copy (audio);
    return std::make_shared<ImportedSampleData> (path, std::move (copy), sampleRate);
}
} // namespace orvella::engine
