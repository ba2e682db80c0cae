#include "FX/Nam/NamRateAdapter.h"

#include <cstring>

namespace orvella::fx
{
int NamStreamResampler::process (const float* input, int numInputs, float* output, int maxOutputs) noexcept
{
    int produced = 0;
    for (int i = 0; i < numInputs; ++i)
    {
        history[0] = history[1];
        history[1] = history[2];
        history[2] = history[3];
        history[3] = input[i];

        // phase is the output's position after history[1], in input frames.
        while (phase < 1.0)
        {
            const auto mu = (float) phase;
            const float m1 = mu + 1.0f, m0 = mu - 1.0f, m2 = mu - 2.0f;
            const float value = history[0] * (-mu * m0 * m2 / 6.0f) + history[1] * (m1 * m0 * m2 * 0.5f)
                                + history[2] * (-m1 * mu * m2 * 0.5f) + history[3] * (m1 * mu * m0 / 6.0f);
            if (produced < maxOutputs)
                output[produced++] = value;
            phase += step;
        }
        phase -= 1.0;
    }
    return produced;
}

void NamRateAdapter::LowPass::design (double cutoff, double rate)
{
    sections.clear();
    const auto coefficients = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod ((float) cutoff, rate, 10);
    for (const auto& c : coefficients)
        sections.emplace_back (c);
}

void NamRateAdapter::LowPass::reset() noexcept
{
    for (auto& s : sections)
        s.reset();
}

void NamRateAdapter::LowPass::process (float* samples, int n) noexcept
{
    for (auto& s : sections)
        for (int i = 0; i < n; ++i)
            samples[i] = s.processSample (samples[i]);
}

void NamRateAdapter::prepare (NamModel& m, double hostRate, int maximumHostBlock)
{
    model = &m;
    const double modelRate = m.getSampleRate();
    resampling = std::abs (modelRate - hostRate) > 0.01;
    if (! resampling)
    {
        m.prepare (maximumHostBlock);
        return;
    }

    toModel.prepare (hostRate / modelRate);
    fromModel.prepare (modelRate / hostRate);
    const int maximumModelBlock = toModel.maximumOutputs (maximumHostBlock);
    m.prepare (maximumModelBlock);
    modelBuffer.assign ((size_t) maximumModelBlock, 0.0f);

    // Each converter delays by about two of its input frames; this much stored output keeps the
    // host side from running dry when a block's share of model frames rounds down.
    delayFrames = 4 + (int) std::ceil (4.0 * hostRate / modelRate);
    fifo.assign ((size_t) (fromModel.maximumOutputs (maximumModelBlock) + maximumHostBlock + delayFrames + 8), 0.0f);

    const double cutoff = 0.45 * std::min (hostRate, modelRate);
    filterHostSide = modelRate < hostRate;
    inputFilter.sections.clear();
    middleFilter.sections.clear();
    outputFilter.sections.clear();
    if (filterHostSide)
    {
        inputFilter.design (cutoff, hostRate);
        outputFilter.design (cutoff, hostRate);
    }
    else
    {
        middleFilter.design (cutoff, modelRate);
    }
    reset();
}

void NamRateAdapter::reset() noexcept
{
    if (model != nullptr)
        model->reset();
    if (! resampling)
        return;
    toModel.reset();
    fromModel.reset();
    inputFilter.reset();
    middleFilter.reset();
    outputFilter.reset();
    std::fill (fifo.begin(), fifo.end(), 0.0f);
    fifoCount = delayFrames;
}

void NamRateAdapter::process (float* samples, int n) noexcept
{
    if (model == nullptr)
        return;
    if (! resampling)
    {
        model->process (samples, samples, n);
        return;
    }

    inputFilter.process (samples, n);
    const int m = toModel.process (samples, n, modelBuffer.data(), (int) modelBuffer.size());
    model->process (modelBuffer.data(), modelBuffer.data(), m);
    middleFilter.process (modelBuffer.data(), m);

    const int room = (int) fifo.size() - fifoCount;
    fifoCount += fromModel.process (modelBuffer.data(), m, fifo.data() + fifoCount, room);

    const int available = std::min (n, fifoCount);
    std::memcpy (samples, fifo.data(), sizeof (float) * (size_t) available);
    std::fill (samples + available, samples + n, 0.0f);
    fifoCount -= available;
    std::memmove (fifo.data(), fifo.data() + available, sizeof (float) * (size_t) fifoCount);

    outputFilter.process (samples, n);
}
} // namespace orvella::fx
