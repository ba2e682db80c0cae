#pragma once

#include "FX/Nam/NamModelFile.h"

#include <memory>

namespace orvella::fx
{
/** A built neural amp model: mono in, mono out, at the model's own sample rate.
    prepare runs off the audio thread; reset and process run on the audio thread, allocate
    nothing and take no locks. */
class NamModel
{
public:
    virtual ~NamModel() = default;

    double getSampleRate() const noexcept { return sampleRate; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    /** Off the audio thread. Sizes every buffer for blocks of up to maximumBlockSize samples and
        settles the model as if its input had been silent forever. */
    void prepare (int maximumBlockSize);

    /** Audio thread. Returns to the settled silent state that prepare found. */
    virtual void reset() noexcept = 0;

    /** Audio thread. Any number of samples; input and output may be the same memory. */
    void process (const float* input, float* output, int numSamples) noexcept;

protected:
    explicit NamModel (double rate) : sampleRate (rate) {}

    virtual void allocate (int blockSize) = 0;
    virtual void clearState() noexcept = 0;
    virtual int getPrewarmSamples() const noexcept = 0;
    virtual void captureRestState() noexcept = 0;

    /** numSamples is at most the prepared maximum block size. */
    virtual void processBlock (const float* input, float* output, int numSamples) noexcept = 0;

private:
    double sampleRate;
    int maximumBlockSize = 0;
};

/** Builds the network a model file describes. Returns null, with the reason in error, when the
    architecture is unknown, the configuration is malformed or out of bounds, or the number of
    weights does not match the configuration. Nothing large is allocated before those checks. */
std::unique_ptr<NamModel> createNamModel (const NamModelFile& file, juce::String* error = nullptr);

/** Bounds on what a model file may ask for; real amp models are far inside them. */
namespace namLimits
{
constexpr int maxChannels = 256;
constexpr int maxKernelSize = 32;
constexpr int maxDilation = 65536;
constexpr int maxLayers = 64;
constexpr int maxLayerArrays = 8;
constexpr int maxHiddenSize = 512;
constexpr int maxLstmLayers = 8;
constexpr int maxLinearReceptiveField = 16384;
/** Floats of history and scratch memory one model may hold (64 MiB). */
constexpr long long maxStateFloats = 1LL << 24;
/** Work per sample beyond which a model cannot run in real time on any machine. */
constexpr long long maxMultiplyAddsPerSample = 250000;
/** Longer blocks are run in pieces of this size. */
constexpr int maxInternalBlock = 4096;
} // namespace namLimits
} // namespace orvella::fx
