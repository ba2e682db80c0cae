#include "FX/FxPreparationWorker.h"

#include "FX/FxProcessorFactory.h"

#include <algorithm>
#include <thread>

namespace orvella::fx
{
JUCE_IMPLEMENT_SINGLETON (FxPreparationWorker)

FxPreparationWorker::FxPreparationWorker() : juce::Thread ("SFZ FX preparation")
{
    startThread();
}

FxPreparationWorker::~FxPreparationWorker()
{
    stopThread (10000);
    clearSingletonInstance();
}

void FxPreparationWorker::registerSlot (std::shared_ptr<FxSlotProcessor::AsyncState> slot)
{
    {
        const std::lock_guard<std::mutex> lock (slotsLock);
        slots.push_back (std::move (slot));
    }
    notify();
}

void FxPreparationWorker::unregisterSlot (const FxSlotProcessor::AsyncState* slot)
{
    std::shared_ptr<FxSlotProcessor::AsyncState> leaving; // released outside the lock
    const std::lock_guard<std::mutex> lock (slotsLock);
    const auto found = std::find_if (slots.begin(), slots.end(), [slot] (const auto& s) { return s.get() == slot; });
    if (found != slots.end())
    {
        leaving = std::move (*found);
        slots.erase (found);
    }
}

void FxPreparationWorker::run()
{
    // A swap on the audio thread announces nothing, so the worker looks in often while one is under way;
    // otherwise only a new slot or a change (both notify) gives it work.
    while (! threadShouldExit())
        wait (serviceSlots() ? 50 : 1000);
}

bool FxPreparationWorker::serviceSlots()
{
    const std::lock_guard<std::mutex> serviceGuard (serviceLock);

    std::vector<std::shared_ptr<FxSlotProcessor::AsyncState>> current;
    {
        const std::lock_guard<std::mutex> lock (slotsLock);
        current = slots;
    }

    auto swapUnderWay = false;
    for (auto& slot : current)
    {
        if (slot->removed.load (std::memory_order_acquire))
            continue;

        recycle (slot->retired.exchange (nullptr, std::memory_order_acq_rel));

        const auto sequence = slot->configurationSequence.load (std::memory_order_acquire);
        if (sequence != slot->preparedSequence.load (std::memory_order_acquire) && slot->sampleRate.load (std::memory_order_relaxed) > 0.0)
            prepareSlot (*slot, sequence);

        swapUnderWay = swapUnderWay || slot->pending.load (std::memory_order_acquire) != nullptr
                       || slot->retired.load (std::memory_order_acquire) != nullptr;
    }
    return swapUnderWay;
}

void FxPreparationWorker::prepareSlot (FxSlotProcessor::AsyncState& slot, std::int64_t sequence)
{
    const auto typeNumber = slot.effectType.load (std::memory_order_acquire);
    const auto type = static_cast<EffectType> (typeNumber);
    const auto sampleRate = slot.sampleRate.load (std::memory_order_relaxed);
    const auto blockSize = juce::jmax (1, slot.maximumBlockSize.load (std::memory_order_relaxed));
    const auto channels = slot.numChannels.load (std::memory_order_relaxed);

    auto prepared = std::make_unique<PreparedEffect>();
    prepared->type = type;
    prepared->sequence = sequence;
    prepared->sampleRate = sampleRate;
    prepared->maximumBlockSize = blockSize;

    EffectParameterValues values {};
    std::uint32_t version = 0;
    for (int attempt = 0; ! slot.readParameters (values, version); ++attempt)
        std::this_thread::yield();

    prepared->processor = takeRecycled (type, sampleRate, blockSize);
    if (prepared->processor == nullptr)
    {
        try
        {
            prepared->processor = createFxProcessor (type);
            if (prepared->processor != nullptr)
            {
                // The amplifier loads the model its parameters choose.
                prepared->processor->applyParameters (values);
                prepared->processor->prepare (sampleRate, blockSize, channels);
            }
        }
        catch (const std::exception& e)
        {
            // The slot stays silent-transparent rather than taking the audio down.
            juce::Logger::writeToLog (juce::String ("FX preparation: ") + e.what());
            prepared->processor.reset();
            prepared->type = EffectType::none;
        }
    }

    if (prepared->processor != nullptr)
    {
        prepared->processor->applyParameters (values);
        prepared->processor->reset();
    }
    prepared->dry.setSize (FxSlotProcessor::fadeChannel + 1, blockSize);
    prepared->parameterVersion = version;

    if (slot.removed.load (std::memory_order_acquire))
    {
        recycle (prepared.release());
        return;
    }

    recycle (slot.pending.exchange (prepared.release(), std::memory_order_acq_rel));
    slot.preparedSequence.store (sequence, std::memory_order_release);
}

void FxPreparationWorker::recycle (PreparedEffect* retired)
{
    std::unique_ptr<PreparedEffect> owned (retired);
    // An amplifier's processor carries its loaded model, so it is built afresh each time.
    if (owned == nullptr || owned->processor == nullptr || owned->type == EffectType::amplifier)
        return;

    const RecycleKey key { (int) owned->type, owned->sampleRate, owned->maximumBlockSize };
    std::unique_ptr<FxProcessor> evicted; // destroyed outside the lock
    const std::lock_guard<std::mutex> lock (recycleLock);

    const auto oldest = [this] (auto&& matches) {
        auto found = recycled.end();
        for (auto it = recycled.begin(); it != recycled.end(); ++it)
            if (matches (*it) && (found == recycled.end() || it->age < found->age))
                found = it;
        return found;
    };

    const auto sameKey = [&key] (const Recycled& r) { return r.key == key; };
    const auto ofKey = (int) std::count_if (recycled.begin(), recycled.end(), sameKey);
    auto victim = ofKey >= maximumRecycledPerKey ? oldest (sameKey)
                  : (int) recycled.size() >= maximumRecycled ? oldest ([] (const Recycled&) { return true; })
                                                             : recycled.end();
    if (victim != recycled.end())
    {
        evicted = std::move (victim->processor);
        recycled.erase (victim);
    }

    recycled.push_back ({ key, std::move (owned->processor), ++shelvedCount });
}

std::unique_ptr<FxProcessor> FxPreparationWorker::takeRecycled (EffectType type, double sampleRate, int blockSize)
{
    const RecycleKey key { (int) type, sampleRate, blockSize };
    const std::lock_guard<std::mutex> lock (recycleLock);
    // The most recently shelved one: its memory is the likeliest still to be in cache.
    auto found = recycled.end();
    for (auto it = recycled.begin(); it != recycled.end(); ++it)
        if (it->key == key && (found == recycled.end() || it->age > found->age))
            found = it;
    if (found == recycled.end())
        return {};
    auto processor = std::move (found->processor);
    recycled.erase (found);
    return processor;
}

int FxPreparationWorker::getNumRecycled() const
{
    const std::lock_guard<std::mutex> lock (recycleLock);
    return (int) recycled.size();
}

int FxPreparationWorker::getNumRecycled (EffectType type, double sampleRate, int blockSize) const
{
    const RecycleKey key { (int) type, sampleRate, blockSize };
    const std::lock_guard<std::mutex> lock (recycleLock);
    return (int) std::count_if (recycled.begin(), recycled.end(), [&key] (const Recycled& r) { return r.key == key; });
}

} // namespace orvella::fx
