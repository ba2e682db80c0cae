#include "Engine/EngineReleaseQueue.h"

namespace orvella::engine
{
int EngineReleaseQueue::releaseUnused()
{
    // Freeing a load lets go of the snapshots it held, which the next pass can then free.
    int total = 0;
    for (int released = releasePass(); released > 0; released = releasePass())
        total += released;
    return total;
}

int EngineReleaseQueue::releasePass()
{
    std::vector<std::shared_ptr<const void>> unused;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        // An object found with a count of one is in no slot and held by no reader, and nothing
        // can reach it again except through this list.
        for (auto it = held.begin(); it != held.end();)
        {
            if (it->use_count() == 1)
            {
                unused.push_back (std::move (*it));
                it = held.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    // Destructors run outside the lock.
    const auto count = (int)unused.size();
    unused.clear();
    return count;
}

size_t EngineReleaseQueue::size() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return held.size();
}
} // namespace orvella::engine
