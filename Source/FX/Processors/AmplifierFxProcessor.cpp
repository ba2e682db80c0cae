#include "FX/Processors/AmplifierFxProcessor.h"

#include "FX/EffectParameters.h"
#include "Library/RegularFileAccess.h"
#include "Library/ShippedResources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace orvella::fx
{
namespace
{
constexpr double smoothingSeconds = 0.02;
constexpr int toneUpdateInterval = 32;
constexpr float lowShelfHz = 120.0f, midPeakHz = 750.0f, highShelfHz = 3200.0f;
constexpr float shelfQ = 0.707f, midQ = 0.8f;
// Speaker responses are short; anything longer than this is not one.
constexpr double maximumImpulseSeconds = 10.0;
constexpr juce::int64 maximumImpulseBytes = 64 * 1024 * 1024;

std::mutex folderOverrideLock;
juce::File folderOverride;

std::vector<juce::File> filesWithExtension (const juce::File& folder, const juce::String& extension)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    files.removeIf ([&] (const juce::File& f) { return !f.getFileExtension().equalsIgnoreCase (extension); });
    std::vector<juce::File> result (files.begin(), files.end());
    std::sort (result.begin(), result.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const int order = a.getFileName().compareIgnoreCase (b.getFileName());
                   return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
               });
    return result;
}

/** Reads the first channel of a WAV file; nothing when it is not a usable impulse response. */
std::optional<std::pair<juce::AudioBuffer<float>, double>> readImpulseResponse (const juce::File& file)
{
    if (file.getSize() > maximumImpulseBytes)
        return std::nullopt;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (library::openRegularFile (file).release(), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0 ||
        reader->lengthInSamples < 1 ||
        reader->lengthInSamples > (juce::int64) (reader->sampleRate * maximumImpulseSeconds))
        return std::nullopt;

    juce::AudioBuffer<float> buffer (1, (int)reader->lengthInSamples);
    if (!reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false))
        return std::nullopt;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (!std::isfinite (buffer.getSample (0, i)))
            return std::nullopt;
    return std::make_pair (std::move (buffer), reader->sampleRate);
}

float clampedParameter (const EffectParameterValues& values, int index, float current) noexcept
{
    const auto table = getEffectParameterDescriptors (EffectType::amplifier);
    const float v = values[(size_t)index];
    if (!std::isfinite (v) || index >= table.size)
        return current;
    return juce::jlimit (table[index].minimum, table[index].maximum, v);
}
} // namespace

void AmplifierFxProcessor::Biquad::set (const std::array<float, 6>& c) noexcept
{
    const float a0 = c[3];
    b0 = c[0] / a0;
    b1 = c[1] / a0;
    b2 = c[2] / a0;
    a1 = c[4] / a0;
    a2 = c[5] / a0;
}

AmplifierFxProcessor::AmplifierFxProcessor() = default;
AmplifierFxProcessor::~AmplifierFxProcessor() = default;

juce::File AmplifierFxProcessor::getModelFolder()
{
    {
        const std::lock_guard<std::mutex> lock (folderOverrideLock);
        if (folderOverride != juce::File())
            return folderOverride;
    }
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (modelFolderEnvironmentVariable, {});
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);
    return modelFolderOfProgram (library::getRunningProgramFile());
}

juce::File AmplifierFxProcessor::modelFolderOfProgram (const juce::File& program)
{
    return library::findShippedResource (program, modelFolderName);
}

void AmplifierFxProcessor::setModelFolderOverride (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (folderOverrideLock);
    folderOverride = folder;
}

std::optional<AmplifierFxProcessor::ModelFiles> AmplifierFxProcessor::findModelFiles (const juce::File& folder,
                                                                                      int choice)
{
    if (choice < 0 || choice >= numModelChoices || !folder.isDirectory())
        return std::nullopt;
    const auto models = filesWithExtension (folder, ".nam");
    if ((size_t)choice >= models.size())
        return std::nullopt;

    ModelFiles files{ models[(size_t)choice], {} };
    const auto responses = filesWithExtension (folder, ".wav");
    for (const auto& wav : responses)
        if (wav.getFileNameWithoutExtension().equalsIgnoreCase (files.model.getFileNameWithoutExtension()))
            files.impulseResponse = wav;
    if (files.impulseResponse == juce::File() && !responses.empty())
        files.impulseResponse = responses.front();
    return files;
}

void AmplifierFxProcessor::setModelChoice (int choice) noexcept
{
    modelChoice = juce::jlimit (0, numModelChoices - 1, choice);
}

void AmplifierFxProcessor::prepare (double rate, int maxBlock, int numChannels)
{
    juce::ignoreUnused (numChannels);
    sampleRate = rate > 0.0 ? rate : 48000.0;
    maximumBlockSize = std::max (1, maxBlock);
    model.reset();
    convolution.reset();
    mono.assign ((size_t)maximumBlockSize, 0.0f);

    for (auto* gain : { &drive, &output })
        gain->reset (sampleRate, smoothingSeconds);
    for (auto* tone : { &lowDb, &midDb, &highDb })
        tone->reset (sampleRate, smoothingSeconds);

    const auto files = findModelFiles (getModelFolder(), modelChoice);
    if (!files.has_value() || !files->model.existsAsFile())
        throw std::runtime_error (namModelMissingMessage);

    const auto file = readNamModelFile (files->model);
    auto built = file.has_value() ? createNamModel (*file) : nullptr;
    if (built == nullptr)
        throw std::runtime_error (namLoaderNullMessage);
    adapter.prepare (*built, sampleRate, maximumBlockSize);

    if (files->impulseResponse != juce::File())
    {
        // A response that cannot be read leaves the model playing alone.
        if (auto response = readImpulseResponse (files->impulseResponse))
        {
            convolution = std::make_unique<juce::dsp::Convolution>();
            convolution->loadImpulseResponse (std::move (response->first), response->second,
                                              juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::no,
                                              juce::dsp::Convolution::Normalise::no);
            convolution->prepare ({ sampleRate, (juce::uint32)maximumBlockSize, 1 });
        }
    }

    model = std::move (built);
    reset();
}

void AmplifierFxProcessor::applyParameters (const EffectParameterValues& values)
{
    const float choice = clampedParameter (values, 0, (float)modelChoice);
    if (model == nullptr)
        setModelChoice (juce::roundToInt (choice));

    drive.setTargetValue (juce::Decibels::decibelsToGain (
        clampedParameter (values, 1, juce::Decibels::gainToDecibels (drive.getTargetValue()))));
    lowDb.setTargetValue (clampedParameter (values, 2, lowDb.getTargetValue()));
    midDb.setTargetValue (clampedParameter (values, 3, midDb.getTargetValue()));
    highDb.setTargetValue (clampedParameter (values, 4, highDb.getTargetValue()));
    output.setTargetValue (juce::Decibels::decibelsToGain (
        clampedParameter (values, 5, juce::Decibels::gainToDecibels (output.getTargetValue()))));
}

void AmplifierFxProcessor::reset()
{
    for (auto* v : { &drive, &output, &lowDb, &midDb, &highDb })
        v->setCurrentAndTargetValue (v->getTargetValue());
    adapter.reset();
    if (convolution != nullptr)
        convolution->reset();
    for (auto* f : { &low, &mid, &high })
        f->s1 = f->s2 = 0.0f;
    updateTone();
}

void AmplifierFxProcessor::updateTone() noexcept
{
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto rate = sampleRate;
    const auto nyquistSafe = [rate] (float hz) { return std::min (hz, (float)(rate * 0.45)); };
    low.set (Coefficients::makeLowShelf (rate, nyquistSafe (lowShelfHz), shelfQ,
                                         juce::Decibels::decibelsToGain (lowDb.getNextValue())));
    mid.set (Coefficients::makePeakFilter (rate, nyquistSafe (midPeakHz), midQ,
                                           juce::Decibels::decibelsToGain (midDb.getNextValue())));
    high.set (Coefficients::makeHighShelf (rate, nyquistSafe (highShelfHz), shelfQ,
                                           juce::Decibels::decibelsToGain (highDb.getNextValue())));
}

void AmplifierFxProcessor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int channels = std::min (2, buffer.getNumChannels());
    if (model == nullptr || channels == 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, maximumBlockSize);
        const int start = startSample + done;
        float* x = mono.data();

        const auto* left = buffer.getReadPointer (0, start);
        const auto* right = buffer.getReadPointer (channels - 1, start);
        for (int i = 0; i < n; ++i)
            x[i] = 0.5f * (left[i] + right[i]) * drive.getNextValue();

        adapter.process (x, n);

        const bool toneMoving = lowDb.isSmoothing() || midDb.isSmoothing() || highDb.isSmoothing();
        for (int i = 0; i < n; ++i)
        {
            if (toneMoving && i % toneUpdateInterval == 0)
            {
                lowDb.skip (toneUpdateInterval - 1);
                midDb.skip (toneUpdateInterval - 1);
                highDb.skip (toneUpdateInterval - 1);
                updateTone();
            }
            x[i] = high.process (mid.process (low.process (x[i])));
        }

        if (convolution != nullptr)
        {
            float* channelPointers[] = { x };
            juce::dsp::AudioBlock<float> block (channelPointers, 1, (size_t)n);
            convolution->process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        for (int i = 0; i < n; ++i)
            x[i] *= output.getNextValue();
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (c, start), x, n);
        done += n;
    }
}
} // namespace orvella::fx
