#pragma once

#include "FX/FxProcessor.h"
#include "FX/Nam/NamRateAdapter.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <optional>

namespace orvella::fx
{
/** The amplifier effect: input gain ("drive"), a neural amp model, a three-band tone stack, a
    speaker impulse response and an output level. The models are the first six ".nam" files of the
    model folder in name order; each plays through the WAV file of its own base name, else the
    folder's first WAV, else none.

    prepare loads the model chosen by the last applyParameters or setModelChoice call before it, and
    throws std::runtime_error with namModelMissingMessage or namLoaderNullMessage when it cannot;
    the processor then passes audio through. A different model chosen later takes a new preparation
    (the rack raises its configuration sequence). Threads: as FxProcessor. */
class AmplifierFxProcessor final : public FxProcessor
{
public:
    static constexpr const char* namModelMissingMessage = "NAM model file is missing";
    static constexpr const char* namLoaderNullMessage = "NAM loader returned null DSP";
    static constexpr int numModelChoices = 6;
    /** Names a model folder in place of the one beside the program (used by tests). */
    static constexpr const char* modelFolderEnvironmentVariable = "ORVELLA_NAM_MODELS";
    static constexpr const char* modelFolderName = "NAM models";

    AmplifierFxProcessor();
    ~AmplifierFxProcessor() override;

    /** Off the audio thread, before prepare. */
    void setModelChoice (int choice) noexcept;

    void prepare (double sampleRate, int maximumBlockSize, int numChannels) override;
    void applyParameters (const EffectParameterValues& values) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    bool hasModel() const noexcept { return model != nullptr; }
    bool hasImpulseResponse() const noexcept { return convolution != nullptr; }

    /** The folder the models come from: the override, else the environment variable's folder,
        else the shipped folder of the running program (modelFolderOfProgram). */
    static juce::File getModelFolder();

    /** "NAM models" shipped with a program file: beside it, in its bundle's Contents/Resources or in
        the installed share/orvella (library::findShippedResource). */
    static juce::File modelFolderOfProgram (const juce::File& program);

    /** Any thread; an empty file removes the override. */
    static void setModelFolderOverride (const juce::File& folder);

    struct ModelFiles
    {
        juce::File model;
        juce::File impulseResponse; // none when the folder holds no WAV file
    };

    /** The files of a model choice (0..5) in a folder; nothing when there are not that many models. */
    static std::optional<ModelFiles> findModelFiles (const juce::File& folder, int choice);

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
        void set (const std::array<float, 6>& c) noexcept;
        float process (float x) noexcept
        {
            const float y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    void updateTone() noexcept;

    double sampleRate = 48000.0;
    int maximumBlockSize = 0;
    int modelChoice = 0;

    std::unique_ptr<NamModel> model;
    NamRateAdapter adapter;
    std::unique_ptr<juce::dsp::Convolution> convolution;
    std::vector<float> mono;

    juce::SmoothedValue<float> drive, output;
    juce::SmoothedValue<float> lowDb, midDb, highDb;
    Biquad low, mid, high;
};
} // namespace orvella::fx
