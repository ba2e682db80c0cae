#include "Engine/Voices/VoiceAllocator.h"

namespace orvella::engine
{
namespace
{
constexpr double stealFadeSeconds = 0.005;
}

VoiceAllocator::VoiceAllocator() noexcept
{
    for (int i = 0; i < numVoices; ++i)
        slotOfVoice[(size_t)i].store ((std::uint8_t)i, std::memory_order_relaxed);
    for (int t = 0; t < numTails; ++t)
        slotOfTail[(size_t)t] = (std::uint8_t) (numVoices + t);
}

void VoiceAllocator::makeRoom (const GroupRuntimeSettings& settings, int exclusiveGroup, int note, int routingId,
                               std::uint64_t order) noexcept
{
    for (int i = 0; i < numVoices; ++i)
    {
        auto& v = voice (i);
        if (!v.isActive() || v.isReleased())
            continue;
        if (exclusiveGroup != 0 && v.exclusiveGroup == exclusiveGroup && v.order < order)
            v.stopQuickly();
        else if (settings.repeat != RepeatMode::Overlap && v.note == note && v.routingId == routingId &&
                 v.order < order)
            settings.repeat == RepeatMode::StopQuickly ? v.stopQuickly() : v.release();
    }
    const auto polyphony = juce::jlimit (1, 128, settings.polyphony);
    for (;;)
    {
        int count = 0;
        SamplerVoice* oldest = nullptr;
        for (int i = 0; i < numVoices; ++i)
        {
            auto& v = voice (i);
            if (v.isActive() && !v.isReleased() && v.routingId == routingId)
            {
                ++count;
                if (oldest == nullptr || v.order < oldest->order)
                    oldest = &v;
            }
        }
        if (count < polyphony || oldest == nullptr)
            break;
        oldest->stopQuickly();
    }
}

void VoiceAllocator::handBack (int slotIndex, RetainedInstruments& instruments) noexcept
{
    if (wasActive[(size_t)slotIndex])
    {
        wasActive[(size_t)slotIndex] = false;
        instruments.removeUser (slots[(size_t)slotIndex].instrumentSlot);
    }
}

int VoiceAllocator::allocate (RetainedInstruments& instruments) noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (!voice (i).isActive())
        {
            handBack (slotOf (i), instruments); // it may have ended within this chunk
            return i;
        }

    // Steal: released voices first, then the oldest; the victim fades out as a tail.
    int victim = -1;
    for (int pass = 0; pass < 2 && victim < 0; ++pass)
    {
        std::uint64_t oldest = ~std::uint64_t (0);
        for (int i = 0; i < numVoices; ++i)
        {
            const auto& v = voice (i);
            if ((pass == 1 || v.isReleased()) && v.order < oldest)
            {
                oldest = v.order;
                victim = i;
            }
        }
    }
    if (victim < 0)
        return -1;

    auto tail = -1;
    for (int t = 0; t < numTails; ++t)
        if (!slots[slotOfTail[(size_t)t]].isActive())
        {
            tail = t;
            break;
        }
    if (tail < 0) // every tail busy: cut the quietest-to-be, the oldest tail
    {
        std::uint64_t oldest = ~std::uint64_t (0);
        for (int t = 0; t < numTails; ++t)
            if (slots[slotOfTail[(size_t)t]].order < oldest)
            {
                oldest = slots[slotOfTail[(size_t)t]].order;
                tail = t;
            }
        slots[slotOfTail[(size_t)tail]].kill();
    }
    // The tail's slot, now free, becomes the victim's voice; the victim's slot, with its
    // instrument hold and its bus, becomes the tail.
    const auto freed = slotOfTail[(size_t)tail];
    handBack (freed, instruments);
    slotOfTail[(size_t)tail] = slotOfVoice[(size_t)victim].load (std::memory_order_relaxed);
    slotOfVoice[(size_t)victim].store (freed, std::memory_order_relaxed);
    slots[slotOfTail[(size_t)tail]].stopQuickly (stealFadeSeconds);
    return victim;
}

void VoiceAllocator::collectEnded (RetainedInstruments& instruments) noexcept
{
    // The flags first: they sit together, while each voice's own flag is a cache line of its own.
    for (int s = 0; s < numSlots; ++s)
        if (wasActive[(size_t)s] && !slots[(size_t)s].isActive())
            handBack (s, instruments);
}

void VoiceAllocator::killAll() noexcept
{
    for (auto& v : slots)
        v.kill();
}

int VoiceAllocator::getActiveVoiceCount() const noexcept
{
    int count = 0;
    for (int i = 0; i < numVoices; ++i)
        count += voice (i).isActive() ? 1 : 0;
    return count;
}
} // namespace orvella::engine
