#include "Engine/SampleGenerators.h"

#include <cmath>
#include <vector>

namespace orvella::engine
{
namespace
{
constexpr int sineFrames = 256;
constexpr int waveFrames = 2048;
constexpr int noiseFrames = 65536;
constexpr int silenceFrames = 1024;
constexpr double highestPartialHz = 20000.0;

bool isWaveform (StandardGenerator generator)
{
    return generator == StandardGenerator::Triangle || generator == StandardGenerator::Saw ||
           generator == StandardGenerator::Square;
}

double noteFrequency (int note)
{
    return 440.0 * std::exp2 ((juce::jlimit (0, 127, note) - 69) / 12.0);
}

/** The partials a waveform's cycle holds: as many as stay below the audible band's top when the
    region plays its highest key, and as many as the cycle's frames can hold. */
int partialsOf (const CompiledRegion& region)
{
    const auto keytrack = region.pitchKeytrack != CompiledRegion::noPitchKeytrack ? region.pitchKeytrack : 100;
    const auto reach =
        std::max ((region.keyLow - region.keyCenter) * keytrack, (region.keyHigh - region.keyCenter) * keytrack) /
        100.0;
    const auto highest = noteFrequency (region.keyCenter) *
                         std::exp2 (std::max (0.0, reach + region.transpose + region.tune / 100.0) / 12.0);
    return juce::jlimit (1, waveFrames / 2 - 1, (int)(highestPartialHz / highest));
}

/** Partial k's amplitude in the Fourier series of the unit-peak wave, every partial in sine phase, so
    that each wave starts at 0 rising, as the sine does. */
double partialAmplitude (StandardGenerator generator, int k)
{
    const auto pi = juce::MathConstants<double>::pi;
    switch (generator)
    {
        case StandardGenerator::Saw:
            return (k % 2 == 1 ? 2.0 : -2.0) / (pi * k);
        case StandardGenerator::Square:
            return k % 2 == 1 ? 4.0 / (pi * k) : 0.0;
        case StandardGenerator::Triangle:
            return k % 2 == 1 ? (k % 4 == 1 ? 8.0 : -8.0) / (pi * pi * k * k) : 0.0;
        case StandardGenerator::None:
        case StandardGenerator::Sine:
        case StandardGenerator::Silence:
        case StandardGenerator::Noise:
            break;
    }
    return 0.0;
}

void fillWaveform (juce::AudioBuffer<float>& audio, StandardGenerator generator, int partials)
{
    const auto frames = audio.getNumSamples();
    std::vector<double> sine ((size_t)frames), cycle ((size_t)frames, 0.0);
    for (int i = 0; i < frames; ++i)
        sine[(size_t)i] = std::sin (juce::MathConstants<double>::twoPi * i / frames);
    for (int k = 1; k <= partials; ++k)
        if (const auto amplitude = partialAmplitude (generator, k); amplitude != 0.0)
            for (int i = 0; i < frames; ++i)
                cycle[(size_t)i] += amplitude * sine[(size_t)((std::int64_t)k * i % frames)];
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (float)cycle[(size_t)i]);
}
} // namespace

juce::String generatorKey (const CompiledRegion& region)
{
    const auto generator = region.playback.generator;
    if (generator == StandardGenerator::Sine)
        return region.filePath + "@" + juce::String (region.keyCenter);
    if (isWaveform (generator))
        return region.filePath + "@" + juce::String (region.keyCenter) + "/" + juce::String (partialsOf (region));
    return region.filePath + "@0";
}

std::shared_ptr<const SampleData> makeGeneratedSample (const CompiledRegion& region, const juce::String& key)
{
    const auto generator = region.playback.generator;
    const auto waveform = isWaveform (generator);
    const int frames = generator == StandardGenerator::Sine    ? sineFrames
                       : waveform                              ? waveFrames
                       : generator == StandardGenerator::Noise ? noiseFrames
                                                               : silenceFrames;
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    auto rate = 48000.0;

    if (generator == StandardGenerator::Sine)
    {
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, (float)std::sin (juce::MathConstants<double>::twoPi * i / frames));
    }
    else if (waveform)
    {
        fillWaveform (audio, generator, partialsOf (region));
    }
    else if (generator == StandardGenerator::Noise)
    {
        juce::Random random (0x5eed);
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
    }

    // One cycle, played at the key centre's frequency when the region's own note is played.
    if (generator == StandardGenerator::Sine || waveform)
        rate = noteFrequency (region.keyCenter) * frames;

    auto sample = std::make_shared<GeneratedSampleData> (key, std::move (audio), rate);
    sample->fileLoop = { true, 0, frames };
    return sample;
}
} // namespace orvella::engine
