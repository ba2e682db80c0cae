#pragma once

#include "FX/EqualiserCurve.h"
#include "FX/Processors/FxProcessorBase.h"

#include <array>

namespace orvella::fx
{
/** Six-band equaliser (low shelf, four peaks, high shelf) and an output gain. Its filters come from
    makeEqBandCoefficients, the function the equaliser curve draws with. Frequency (on a log scale),
    gain and Q glide; a band switched off glides to 0 dB, where its filter is transparent. */
class EqualiserFxProcessor final : public FxProcessorBase
{
public:
    EqualiserFxProcessor();

private:
    void prepareEffect() override;
    void resetEffect() override;
    void parametersChanged() override;
    void processStereo (float* left, float* right, int n) override;
    void updateCoefficients (int band);

    static constexpr int controlInterval = 32;

    struct Band
    {
        juce::SmoothedValue<float> logFrequency, gainDb, q;
        BiquadCoefficients coefficients;
        double state[2][2] {};
        bool active = false; // false while settled at 0 dB: skipped
    };

    std::array<Band, numEqBands> bands;
    juce::SmoothedValue<float> outputGain;
    int controlCountdown = 0;
};
} // namespace orvella::fx
