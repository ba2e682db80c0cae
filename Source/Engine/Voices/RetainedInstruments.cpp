#include "Engine/Voices/RetainedInstruments.h"

namespace orvella::engine
{
int RetainedInstruments::retain (const InstrumentPtr& instrument) noexcept
{
    if (instrument == nullptr)
        return -1;
    for (int i = 0; i < numSlots; ++i)
        if (retained[(size_t)i] == instrument)
            return i;
    for (int i = 0; i < numSlots; ++i)
        if (retained[(size_t)i] == nullptr)
        {
            retained[(size_t)i] = instrument; // a reference-count increment, no allocation
            users[(size_t)i] = 0;
            return i;
        }
    return -1;
}

void RetainedInstruments::addUser (int slot) noexcept
{
    if (slot >= 0 && slot < numSlots)
        ++users[(size_t)slot];
}

void RetainedInstruments::removeUser (int slot) noexcept
{
    if (slot >= 0 && slot < numSlots && users[(size_t)slot] > 0)
        --users[(size_t)slot];
}

bool RetainedInstruments::holds (int slot, const PlaybackInstrument* instrument) const noexcept
{
    return slot >= 0 && slot < numSlots && retained[(size_t)slot].get() == instrument;
}

void RetainedInstruments::retireUnused (const PlaybackInstrument* current) noexcept
{
    // The last reference must not be dropped here: unused instruments go to the release queue.
    for (size_t s = 0; s < retained.size(); ++s)
    {
        if (retained[s] == nullptr || users[s] > 0 || retained[s].get() == current)
            continue;
        for (size_t i = 0; i < retired.size(); ++i)
            if (retiredState[i].load (std::memory_order_acquire) == 0)
            {
                retired[i] = std::move (retained[s]);
                retiredState[i].store (1, std::memory_order_release);
                break;
            }
    }
}

int RetainedInstruments::releaseRetired()
{
    int released = 0;
    for (size_t i = 0; i < retired.size(); ++i)
    {
        auto full = 1;
        if (retiredState[i].compare_exchange_strong (full, 2, std::memory_order_acquire))
        {
            retired[i].reset();
            retiredState[i].store (0, std::memory_order_release);
            ++released;
        }
    }
    return released;
}
} // namespace orvella::engine
