#pragma once

#include "FX/FxProcessor.h"
#include "FX/FxState.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orvella::fx
{
/** A processor as the preparation worker hands it to the audio thread: prepared for one
    configuration sequence, with the scratch it needs to crossfade. `processor` is empty for
    EffectType::none. */
struct PreparedEffect
{
    std::unique_ptr<FxProcessor> processor;
    EffectType type = EffectType::none;
    std::int64_t sequence = 0;
    double sampleRate = 0.0;
    int maximumBlockSize = 0;
    std::uint32_t parameterVersion = 0; // the writer count whose values it was given
    juce::AudioBuffer<float> dry;       // audio thread scratch, sized by the worker
};

/** One effect slot of a rack.

    Threads: the message thread (or a load job, one writer at a time per slot through the writer
    lock) writes the slot's AsyncState; the preparation worker reads it, builds a PreparedEffect
    for the newest configuration sequence and leaves it in `pending`; the audio thread alone calls
    process, takes `pending` by atomic exchange once the old processor has faded out, and hands the
    retired one back through `retired`, which the worker empties. The audio thread never frees a
    processor. prepare must not run while process does (as JUCE's prepareToPlay). */
class FxSlotProcessor
{
public:
    /** The state shared by the editor, the preparation worker and the audio thread. */
    struct AsyncState
    {
        AsyncState();
        ~AsyncState();

        std::atomic<int> effectType { 0 };                    // EffectType, exchanged
        std::atomic<std::int64_t> configurationSequence { 0 }; // raised when a new processor is needed
        std::atomic<bool> enabled { true };
        std::atomic<float> amount { 0.0f };                   // 0..1, the Send return level

        /** Written inside writerCount (odd while a write is under way), read by copy-and-check. */
        std::array<std::atomic<float>, numEffectParameters> parameters;
        std::atomic<std::uint32_t> writerCount { 0 };

        /** The format processors are prepared for; 0 until the host is prepared. */
        std::atomic<double> sampleRate { 0.0 };
        std::atomic<int> maximumBlockSize { 0 };
        std::atomic<int> numChannels { 2 };

        std::atomic<PreparedEffect*> pending { nullptr };       // worker to audio thread
        std::atomic<PreparedEffect*> retired { nullptr };       // audio thread to worker
        std::atomic<std::int64_t> preparedSequence { -1 };      // sequence of the newest handed over
        std::atomic<bool> removed { false };                    // set by the slot as it goes

        /** Any non-audio thread; serialised by writerLock. Returns the first value it replaced. */
        float writeParameters (const EffectParameterValues& values);
        /** Any thread, lock-free: false when a write was under way (try again later). */
        bool readParameters (EffectParameterValues& values, std::uint32_t& version) const noexcept;

        std::mutex writerLock;
    };

    FxSlotProcessor (RackType rack, int slotIndex);
    ~FxSlotProcessor();

    AsyncState& getAsyncState() noexcept { return *state; }
    const AsyncState& getAsyncState() const noexcept { return *state; }
    RackType getRackType() const noexcept { return rack; }

    // Message thread (or a load job).
    void setEffectType (EffectType type);
    void setEnabled (bool shouldBeEnabled) noexcept;
    void setAmount (float amount) noexcept;
    /** Writes the 25 values; a changed amplifier model asks for a new processor. */
    void setParameters (const EffectParameterValues& values);
    void applyState (const FxSlotState& slotState);
    FxSlotState getState() const;
    void requestPreparation();
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Any thread: the newest processor handed over is for the current configuration. */
    bool isPrepared() const noexcept;

    /** Audio thread. Group and Master slots: the effect runs in place while enabled (fading in and
        out). Send slots: the bus becomes the effect's return scaled by the amount. */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    static constexpr double fadeSeconds = 0.01;
    /** Below this (-120 dB) a block counts as silent. */
    static constexpr float silenceLevel = 1.0e-6f;
    /** Silence in and out for this long lets an effect sleep; longer than the longest delay. */
    static constexpr double sleepSeconds = 2.5;

private:
    void takePendingIfFadedOut() noexcept;
    void applyNewParameters() noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n, float amountStart, float amountEnd) noexcept;
    void runEffect (FxProcessor& effect, juce::AudioBuffer<float>& buffer, int start, int n) noexcept;

    const RackType rack;
    const int slotIndex;
    std::shared_ptr<AsyncState> state;

    // Audio thread only.
    PreparedEffect* active = nullptr;
    float fade = 0.0f;
    float lastAmount = 0.0f;
    bool needsReset = false;
    std::int64_t silentSamples = 0;

    JUCE_DECLARE_NON_COPYABLE (FxSlotProcessor)
};

/** The amplifier's model number from its first parameter, rounded and clamped 0..5. */
int amplifierModelIndex (float parameterValue) noexcept;
} // namespace orvella::fx
