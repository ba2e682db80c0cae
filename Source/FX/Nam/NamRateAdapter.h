#pragma once

#include "FX/Nam/NamModel.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace orvella::fx
{
/** Streaming 4-point (third-order Lagrange) rate converter for one channel. */
class NamStreamResampler
{
public:
    /** inputPerOutput: input frames per output frame (input rate / output rate). */
    void prepare (double inputPerOutput) noexcept
    {
        step = inputPerOutput;
        reset();
    }

    void reset() noexcept
    {
        history = {};
        phase = 0.0;
    }

    /** Most outputs that numInputs inputs can give. */
    int maximumOutputs (int numInputs) const noexcept { return (int) std::ceil (numInputs / step) + 2; }

    /** Audio thread. Returns the number of outputs written (never more than maxOutputs). */
    int process (const float* input, int numInputs, float* output, int maxOutputs) noexcept;

private:
    std::array<float, 4> history {};
    double phase = 0.0;
    double step = 1.0;
};

/** Runs a model at its own sample rate inside a stream at the host's rate: converts the rate on
    the way in and out (with low-pass filters where the lower rate would alias) and keeps a small
    fixed delay so each host block gets exactly its own length back. */
class NamRateAdapter
{
public:
    /** Off the audio thread; prepares the model too. */
    void prepare (NamModel& model, double hostRate, int maximumHostBlock);

    void reset() noexcept;

    /** Audio thread: runs the model over samples in place, n up to the prepared block size. */
    void process (float* samples, int numSamples) noexcept;

    bool isResampling() const noexcept { return resampling; }

private:
    struct LowPass
    {
        std::vector<juce::dsp::IIR::Filter<float>> sections;
        void design (double cutoff, double rate);
        void reset() noexcept;
        void process (float* samples, int n) noexcept;
    };

    NamModel* model = nullptr;
    bool resampling = false;
    bool filterHostSide = false; // the model's rate is the lower one
    NamStreamResampler toModel, fromModel;
    LowPass inputFilter, middleFilter, outputFilter;
    std::vector<float> modelBuffer;
    std::vector<float> fifo;
    int fifoCount = 0;
    int delayFrames = 0;
};
} // namespace orvella::fx
