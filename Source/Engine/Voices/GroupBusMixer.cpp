#include "Engine/Voices/GroupBusMixer.h"

namespace orvella::engine
{
void GroupBusMixer::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    buffers.resize (maxBuses);
    for (auto& b : buffers)
        b.setSize (2, blockSize, false, true, false);
}

void GroupBusMixer::beginChunk (int start) noexcept
{
    chunkStart = start;
    busCount = 0;
    busOfVoice.fill (-1);
}

GroupBusMixer::Bus& GroupBusMixer::openBus (const Bus& from) noexcept
{
    auto& bus = buses[(size_t)busCount];
    bus = from;
    buffers[(size_t)busCount++].clear();
    return bus;
}

int GroupBusMixer::busFor (const SamplerVoice& voice) noexcept
{
    for (int b = 0; b < busCount; ++b)
        if (buses[(size_t)b].routingId == voice.routingId)
            return b;
    if (busCount >= (int)buffers.size())
        return busCount - 1;
    openBus ({ voice.routingKey, voice.routingId, voice.sends, voice.instrumentSlot });
    return busCount - 1;
}

void GroupBusMixer::renderVoice (int voiceSlot, SamplerVoice& voice, int from, int to,
                                 const PerformanceState& performance, int interpolationMode) noexcept
{
    auto& bus = busOfVoice[(size_t)voiceSlot];
    if (bus < 0)
        bus = busFor (voice);
    auto& b = buffers[(size_t)bus];
    voice.render (b.getWritePointer (0, from - chunkStart), b.getWritePointer (1, from - chunkStart), to - from,
                  performance, interpolationMode);
}

void GroupBusMixer::noteSoundingGroups (std::uint64_t sampleClock, RetainedInstruments& instruments) noexcept
{
    for (int b = 0; b < busCount; ++b)
    {
        const auto& bus = buses[(size_t)b];
        if (bus.key == nullptr)
            continue;
        Tail* target = nullptr;
        for (auto& t : tails)
            if (t.used && t.routingId == bus.routingId)
            {
                target = &t;
                break;
            }
        if (target == nullptr)
        {
            for (auto& t : tails)
                if (!t.used)
                {
                    target = &t;
                    break;
                }
            if (target == nullptr)
                continue;
            target->used = true;
            target->key = bus.key;
            target->routingId = bus.routingId;
            target->instrumentSlot = bus.instrumentSlot;
            instruments.addUser (bus.instrumentSlot);
        }
        target->sends = bus.sends;
        target->lastActive = sampleClock;
    }
}

void GroupBusMixer::addTails (std::uint64_t sampleClock, RetainedInstruments& instruments) noexcept
{
    const auto hold = (std::uint64_t) (effectTailSeconds * sampleRate);
    for (auto& t : tails)
    {
        if (!t.used)
            continue;
        auto sounding = false;
        for (int b = 0; b < busCount && !sounding; ++b)
            sounding = buses[(size_t)b].routingId == t.routingId;
        if (sounding)
            continue;
        if (sampleClock - t.lastActive > hold || busCount >= (int)buffers.size())
        {
            t.used = false;
            instruments.removeUser (t.instrumentSlot);
            continue;
        }
        openBus (t);
    }
}

void GroupBusMixer::clearTails (RetainedInstruments& instruments) noexcept
{
    for (auto& t : tails)
        if (t.used)
        {
            t.used = false;
            instruments.removeUser (t.instrumentSlot);
        }
}

void GroupBusMixer::finishChunk (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses,
                                 int start, int n, std::uint64_t sampleClock, RetainedInstruments& instruments,
                                 const GroupEffectsCallback& groupEffects) noexcept
{
    noteSoundingGroups (sampleClock, instruments);
    addTails (sampleClock, instruments);

    const auto outChannels = buffer.getNumChannels();
    for (int b = 0; b < busCount; ++b)
    {
        auto& source = buffers[(size_t)b];
        float* channels[2] = { source.getWritePointer (0), source.getWritePointer (1) };
        juce::AudioBuffer<float> view (channels, 2, n); // refers to the bus's memory, no allocation
        if (groupEffects && buses[(size_t)b].key != nullptr)
            groupEffects (*buses[(size_t)b].key, buses[(size_t)b].routingId, view);

        for (int c = 0; c < juce::jmin (outChannels, 2); ++c)
            buffer.addFrom (c, start, view, c, 0, n);
        if (outChannels == 1)
            buffer.addFrom (0, start, view, 1, 0, n);

        if (sendBuses != nullptr)
            for (size_t s = 0; s < 4; ++s)
            {
                const auto level = buses[(size_t)b].sends[s];
                auto* target = sendBuses[s];
                if (target == nullptr || level <= 0.0001f)
                    continue;
                const auto busSamples = juce::jmin (n, target->getNumSamples() - start);
                for (int c = 0; c < target->getNumChannels() && busSamples > 0; ++c)
                    target->addFrom (c, start, view, juce::jmin (c, 1), 0, busSamples, level);
            }
    }
}
} // namespace orvella::engine
