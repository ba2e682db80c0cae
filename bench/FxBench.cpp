#include "BenchRegistry.h"

#include "FX/EffectParameters.h"
#include "FX/FxProcessorFactory.h"
#include "FX/FxRackHost.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace orvella::fx;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double audioSeconds = 4.0;
constexpr int repetitions = 7;

const char* const effectNames[] = { "none", "reverb", "delay", "equaliser", "phaser", "chorus", "compressor", "amplifier" };

juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> noise (2, blockSize);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, uniform (random));
    return noise;
}

// Percent of one core: processing time over the duration of the audio processed. The best of a
// few runs, so that other load on the machine counts as little as possible.
template <typename ProcessBlock>
double percentOfCore (ProcessBlock&& processBlock)
{
    const auto numBlocks = (int) (audioSeconds * sampleRate / blockSize);
    double best = 1.0e9;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < numBlocks; ++b)
            processBlock();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return 100.0 * best / (numBlocks * blockSize / sampleRate);
}

// The equaliser with every band doing something, so that none is skipped as transparent.
EffectParameterValues benchParameters (EffectType type)
{
    auto values = getDefaultEffectParameters (type);
    if (type == EffectType::equaliser)
        for (int b = 0; b < numEqBands; ++b)
            values[(size_t) (4 * b + 2)] = (b % 2 == 0 ? 4.0f : -4.0f);
    return values;
}
} // namespace

ORVELLA_BENCH (fx)
{
    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int type = 1; type < numEffectTypes; ++type)
    {
        auto processor = createFxProcessor ((EffectType) type);
        processor->prepare (sampleRate, blockSize, 2);
        processor->applyParameters (benchParameters ((EffectType) type));
        processor->reset();
        const auto percent = percentOfCore ([&] {
            buffer.makeCopyOf (noise, true);
            processor->process (buffer, 0, blockSize);
        });
        orvella::bench::report (std::string ("fx_") + effectNames[type] + "_percent_core", percent, "%");
    }

    // All twelve slots and eight group racks of four slots in use, every effect type among them.
    FxRackHost host;
    host.prepare (sampleRate, blockSize, 2);
    int next = 0;
    const auto fill = [&next] (FxRackProcessor& rack) {
        for (int s = 0; s < numSlotsPerRack; ++s)
        {
            const auto type = (EffectType) (1 + next++ % (numEffectTypes - 2)); // the amplifier is a pass-through here
            rack.setSlotEffectType (s, type);
            rack.setSlotParameters (s, benchParameters (type).data());
            rack.setSlotAmount (s, 0.3f);
        }
    };
    for (int r = 0; r < numRackTypes; ++r)
        fill (host.getRack ((RackType) r));
    juce::StringArray keys;
    for (int g = 0; g < 8; ++g)
    {
        keys.add ("group " + juce::String (g));
        fill (*host.getOrCreateGroupRack (keys[g]));
    }
    host.waitUntilPrepared (FxRackHost::nonRealtimePreparationTimeoutMs);

    juce::AudioBuffer<float> output (2, blockSize), group (2, blockSize), bus (2, blockSize);
    const auto renderBlock = [&] {
        output.clear();
        for (const auto& key : keys)
        {
            group.makeCopyOf (noise, true);
            host.processGroupRack (key, group, 0, blockSize);
            for (int c = 0; c < 2; ++c)
                output.addFrom (c, 0, group, c, 0, blockSize);
        }
        host.getRack (RackType::master).process (output, 0, blockSize);
        for (int s = 0; s < numSlotsPerRack; ++s)
        {
            bus.makeCopyOf (noise, true);
            host.getRack (RackType::send).processBus (s, bus, 0, blockSize);
            for (int c = 0; c < 2; ++c)
                output.addFrom (c, 0, bus, c, 0, blockSize);
        }
    };
    for (int i = 0; i < 50; ++i)
        renderBlock(); // processors taken over and faded in
    orvella::bench::report ("fx_all_racks_percent_core", percentOfCore (renderBlock), "%");
}
