#pragma once

#include "Model/PlaybackInstrument.h"

#include <array>
#include <atomic>
#include <memory>

namespace orvella::engine
{
/** The instruments sounding voices and effect tails still read, kept alive by the audio thread
    without allocating: each is held in a slot with a count of its users, and one nobody uses
    goes to a release queue that releaseRetired() empties off the audio thread. */
class RetainedInstruments
{
public:
    using InstrumentPtr = std::shared_ptr<const PlaybackInstrument>;
    static constexpr int numSlots = 32;

    /** Audio thread: the slot holding the instrument, taken when needed; -1 when every slot is
        in use. */
    int retain (const InstrumentPtr& instrument) noexcept;
    /** Audio thread: one more or one less user of a slot (-1 is ignored). */
    void addUser (int slot) noexcept;
    void removeUser (int slot) noexcept;
    bool holds (int slot, const PlaybackInstrument* instrument) const noexcept;
    /** Audio thread: hands the instruments without users, but the current one, to the release queue. */
    void retireUnused (const PlaybackInstrument* current) noexcept;
    /** Not the audio thread: drops the instruments the audio thread has finished with; returns how many. */
    int releaseRetired();

private:
    std::array<InstrumentPtr, numSlots> retained;
    std::array<int, numSlots> users{};
    std::array<InstrumentPtr, 64> retired;
    std::array<std::atomic<int>, 64> retiredState{}; // 0 empty, 1 full, 2 being emptied
};
} // namespace orvella::engine
