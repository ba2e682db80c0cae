#include <gtest/gtest.h>

#include "FX/EffectParameters.h"
#include "FX/FxRackHost.h"
#include "FX/FxState.h"
#include "FX/Processors/AmplifierFxProcessor.h"

#include "../TestFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <atomic>
#include <cstdlib>
#include <thread>

using namespace orvella::fx;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;

/** A model folder in a temporary place, set as the processor's folder while it lives. */
struct ModelFolder
{
    juce::TemporaryFile temp;
    juce::File folder = temp.getFile();

    ModelFolder()
    {
        folder.createDirectory();
        AmplifierFxProcessor::setModelFolderOverride (folder);
    }
    ~ModelFolder()
    {
        AmplifierFxProcessor::setModelFolderOverride ({});
        folder.deleteRecursively();
    }

    /** A Linear model whose output is `gain` times the input `delay` samples back. */
    void addModel (const juce::String& name, float gain, int delay = 0, double rate = hostRate)
    {
        nlohmann::json j;
        j["version"] = "0.5.4";
        j["architecture"] = "Linear";
        j["config"] = { { "receptive_field", delay + 1 }, { "bias", false } };
        std::vector<float> weights ((size_t)delay + 1, 0.0f);
        weights[(size_t)delay] = gain;
        j["weights"] = weights;
        j["sample_rate"] = rate;
        addText (name, j.dump());
    }

    void addText (const juce::String& name, const juce::String& text)
    {
        folder.getChildFile (name).replaceWithText (text);
    }

    /** An impulse response of one tap. */
    void addImpulse (const juce::String& name, float gain, int delay)
    {
        juce::AudioBuffer<float> ir (1, 64);
        ir.clear();
        ir.setSample (0, delay, gain);
        auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), hostRate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
    }
};

EffectParameterValues amplifierParameters (int model, float drive = 0, float low = 0, float mid = 0, float high = 0,
                                           float output = 0)
{
    auto values = getDefaultEffectParameters (EffectType::amplifier);
    values[0] = (float)model;
    values[1] = drive;
    values[2] = low;
    values[3] = mid;
    values[4] = high;
    values[5] = output;
    return values;
}

juce::AudioBuffer<float> sine (double hz, int length, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto v = level * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / hostRate);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    return buffer;
}

void processInBlocks (AmplifierFxProcessor& amp, juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        amp.process (buffer, start, std::min (blockSize, buffer.getNumSamples() - start));
}

double rms (const juce::AudioBuffer<float>& b, int channel, int from)
{
    double sum = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
        sum += (double)b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / (b.getNumSamples() - from));
}

std::unique_ptr<AmplifierFxProcessor> preparedAmp (const EffectParameterValues& values)
{
    auto amp = std::make_unique<AmplifierFxProcessor>();
    amp->applyParameters (values);
    amp->prepare (hostRate, blockSize, 2);
    return amp;
}

/** A prepared rack host whose master rack's first slot is an amplifier. */
std::unique_ptr<FxRackHost> hostWithAmplifier (const EffectParameterValues& values)
{
    auto host = std::make_unique<FxRackHost>();
    host->prepare (hostRate, blockSize, 2);
    FxState state;
    auto& slot = state.getSlot (RackType::master, 0);
    slot.effectType = EffectType::amplifier;
    slot.enabled = true;
    slot.parameters = values;
    host->applyRackStates (state);
    return host;
}

std::string prepareError (int model)
{
    AmplifierFxProcessor amp;
    amp.applyParameters (amplifierParameters (model));
    try
    {
        amp.prepare (hostRate, blockSize, 2);
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_FALSE (amp.hasModel());
        auto buffer = sine (440.0, 1000);
        const auto original = buffer;
        processInBlocks (amp, buffer);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            EXPECT_EQ (buffer.getSample (0, i), original.getSample (0, i)) << "passes audio through";
        return e.what();
    }
    return {};
}
} // namespace

TEST (AmplifierFxProcessor, ChoosesModelsByNameAndPlaysThemAlone)
{
    ModelFolder models;
    models.addModel ("d_amp.nam", 0.4f);
    models.addModel ("B_amp.nam", 0.2f);
    models.addModel ("a_amp.nam", 0.1f);
    models.addModel ("c_amp.NAM", 0.3f);
    models.addText ("notes.txt", "not a model");

    // Name order ignores case: a, B, c, d.
    for (const auto& [choice, gain] : std::vector<std::pair<int, float>>{ { 0, 0.1f }, { 1, 0.2f }, { 3, 0.4f } })
    {
        SCOPED_TRACE (choice);
        auto amp = preparedAmp (amplifierParameters (choice));
        EXPECT_FALSE (amp->hasImpulseResponse());
        auto buffer = sine (440.0, 2048);
        const auto input = buffer;
        processInBlocks (*amp, buffer);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (buffer.getSample (c, i), gain * input.getSample (c, i), 1.0e-5f);
    }
}

TEST (AmplifierFxProcessor, PlaysThroughTheResponseOfItsNameElseTheFirst)
{
    ModelFolder models;
    models.addModel ("amp1.nam", 1.0f);
    models.addModel ("amp2.nam", 1.0f);
    models.addImpulse ("amp2.wav", 0.5f, 3);
    models.addImpulse ("aaa.wav", 0.25f, 7);
    models.addImpulse ("bbb.wav", 1.0f, 1);

    struct Case
    {
        int choice;
        float gain;
        int delay;
    };
    for (const auto& c : { Case{ 0, 0.25f, 7 }, Case{ 1, 0.5f, 3 } })
    {
        SCOPED_TRACE (c.choice);
        auto amp = preparedAmp (amplifierParameters (c.choice));
        ASSERT_TRUE (amp->hasImpulseResponse());
        auto buffer = sine (300.0, 4096);
        const auto input = buffer;
        processInBlocks (*amp, buffer);
        for (int i = c.delay; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (0, i), c.gain * input.getSample (0, i - c.delay), 1.0e-4f) << i;
    }
}

TEST (AmplifierFxProcessor, MissingAndBadFilesGiveTheirErrorAndPassAudio)
{
    ModelFolder models;
    EXPECT_EQ (prepareError (0), AmplifierFxProcessor::namModelMissingMessage);

    models.addModel ("a_good.nam", 1.0f);
    models.addText ("b_truncated.nam",
                    R"({"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": 4, )");
    models.addText (
        "c_weights.nam",
        R"({"architecture": "Linear", "config": {"receptive_field": 4, "bias": false}, "weights": [1, 0]})");
    models.addText (
        "d_sizes.nam",
        R"({"architecture": "LSTM", "config": {"input_size": 1, "hidden_size": 2000000000, "num_layers": 1}, "weights": []})");
    models.addText ("e_unknown.nam", R"({"architecture": "Transformer", "config": {}, "weights": []})");

    EXPECT_EQ (prepareError (0), "");
    for (const int choice : { 1, 2, 3, 4 })
        EXPECT_EQ (prepareError (choice), AmplifierFxProcessor::namLoaderNullMessage) << choice;
    EXPECT_EQ (prepareError (5), AmplifierFxProcessor::namModelMissingMessage);
}

TEST (AmplifierFxProcessor, DriveToneAndOutputShapeTheLevel)
{
    ModelFolder models;
    models.addModel ("clean.nam", 1.0f);

    struct Case
    {
        const char* name;
        EffectParameterValues values;
        double hz;
        double expectedDb;
        double toleranceDb;
    };
    const std::vector<Case> cases{
        { "drive", amplifierParameters (0, 6.0f), 440.0, 6.0, 0.05 },
        { "output", amplifierParameters (0, 0.0f, 0, 0, 0, -12.0f), 440.0, -12.0, 0.05 },
        { "low boosts bass", amplifierParameters (0, 0, 12.0f), 40.0, 12.0, 1.0 },
        { "low leaves treble", amplifierParameters (0, 0, 12.0f), 12000.0, 0.0, 0.5 },
        { "mid cuts mids", amplifierParameters (0, 0, 0, -12.0f), 750.0, -12.0, 0.5 },
        { "high boosts treble", amplifierParameters (0, 0, 0, 0, 12.0f), 15000.0, 12.0, 1.0 },
        { "high leaves bass", amplifierParameters (0, 0, 0, 0, 12.0f), 60.0, 0.0, 0.5 },
        { "out of range is clamped", amplifierParameters (0, 100.0f), 440.0, 24.0, 0.05 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto amp = preparedAmp (c.values);
        auto buffer = sine (c.hz, 24000, 0.01f);
        const auto input = buffer;
        processInBlocks (*amp, buffer);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (buffer, 0, 12000) / rms (input, 0, 12000)), c.expectedDb,
                     c.toleranceDb);
    }

    // Changes on the audio thread glide to the new level rather than jump.
    auto amp = preparedAmp (amplifierParameters (0));
    auto values = amplifierParameters (0, 0, 0, 0, 0, -24.0f);
    values[1] = std::numeric_limits<float>::quiet_NaN(); // ignored
    amp->applyParameters (values);
    juce::AudioBuffer<float> ones (1, 4800);
    for (int i = 0; i < ones.getNumSamples(); ++i)
        ones.setSample (0, i, 1.0f);
    amp->process (ones, 0, ones.getNumSamples());
    EXPECT_GT (ones.getSample (0, 10), 0.9f);
    EXPECT_NEAR (ones.getSample (0, 4799), juce::Decibels::decibelsToGain (-24.0f), 1.0e-4f);
}

TEST (AmplifierFxProcessor, ResamplesAModelOfAnotherRate)
{
    ModelFolder models;
    models.addModel ("at44k.nam", 1.0f, 0, 44100.0);
    models.addModel ("at96k.nam", 1.0f, 0, 96000.0);

    for (const int choice : { 0, 1 })
    {
        SCOPED_TRACE (choice);
        auto amp = preparedAmp (amplifierParameters (choice));
        auto buffer = sine (1000.0, 24000);
        const auto input = buffer;
        processInBlocks (*amp, buffer);

        // The identity model comes back as the input, a few samples late.
        double best = 0.0;
        for (int lag = 0; lag < 64; ++lag)
        {
            double dot = 0.0, a = 0.0, b = 0.0;
            for (int i = 4000; i < 20000; ++i)
            {
                dot += (double)buffer.getSample (0, i) * input.getSample (0, i - lag);
                a += (double)buffer.getSample (0, i) * buffer.getSample (0, i);
                b += (double)input.getSample (0, i - lag) * input.getSample (0, i - lag);
            }
            best = std::max (best, dot / std::sqrt (a * b));
        }
        EXPECT_GT (best, 0.999);
        EXPECT_NEAR (rms (buffer, 0, 4000) / rms (input, 0, 4000), 1.0, 0.02);
    }
}

TEST (AmplifierFxProcessor, ModelFolderFollowsOverrideThenEnvironment)
{
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("NAM models");
    const auto variable = AmplifierFxProcessor::modelFolderEnvironmentVariable;
    const auto saved = juce::SystemStats::getEnvironmentVariable (variable, {});
    ::unsetenv (variable);
    EXPECT_EQ (AmplifierFxProcessor::getModelFolder(), beside);

    const juce::File fromEnvironment ("/tmp/orvella-env-models");
    ::setenv (variable, (fromEnvironment.getFullPathName()).toRawUTF8(), 1);
    EXPECT_EQ (AmplifierFxProcessor::getModelFolder(), fromEnvironment);

    const juce::File overridden ("/tmp/orvella-override-models");
    AmplifierFxProcessor::setModelFolderOverride (overridden);
    EXPECT_EQ (AmplifierFxProcessor::getModelFolder(), overridden);
    AmplifierFxProcessor::setModelFolderOverride ({});

    if (saved.isEmpty())
        ::unsetenv (variable);
    else
        ::setenv (variable, (saved).toRawUTF8(), 1);
}

TEST (AmplifierFxProcessor, RealModelStaysFiniteOnHardSignalsAtEveryExtreme)
{
    ModelFolder models;
    ASSERT_TRUE (orvella::test::testFixturesFolder()
                     .getChildFile ("nam/obsidian_wavenet.nam")
                     .copyFileTo (models.folder.getChildFile ("obsidian.nam")));
    models.addImpulse ("cabinet.wav", 1.0f, 5);

    const auto table = getEffectParameterDescriptors (EffectType::amplifier);
    for (const bool maximum : { false, true })
    {
        auto values = getDefaultEffectParameters (EffectType::amplifier);
        for (int i = 1; i < table.size; ++i)
            values[(size_t)i] = maximum ? table[i].maximum : table[i].minimum;

        for (const int signal : { 0, 1, 2, 3 }) // silence, full-scale DC, noise, sparse impulses
        {
            SCOPED_TRACE (testing::Message() << "maximum " << maximum << " signal " << signal);
            auto amp = preparedAmp (values);
            ASSERT_TRUE (amp->hasModel());
            juce::Random random (3);
            juce::AudioBuffer<float> buffer (2, (int)hostRate / 2);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i,
                                      signal == 0   ? 0.0f
                                      : signal == 1 ? 1.0f
                                      : signal == 2 ? random.nextFloat() * 2.0f - 1.0f
                                                    : (i % 4800 == 0 ? 1.0f : 0.0f));
            processInBlocks (*amp, buffer);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::abs (buffer.getSample (0, i)) < 100.0f)
                    << i;
        }
    }
}

TEST (AmplifierFxProcessor, RackSlotLoadsTheChosenModelAndPassesAudioOnError)
{
    ModelFolder models;
    models.addModel ("a.nam", 0.1f);
    models.addModel ("b.nam", 0.5f);
    models.addText ("c.nam", "{ broken");

    for (const auto& [choice, gain] : std::vector<std::pair<int, float>>{ { 1, 0.5f }, { 2, 1.0f }, { 0, 0.1f } })
    {
        SCOPED_TRACE (choice);
        const auto host = hostWithAmplifier (amplifierParameters (choice));
        ASSERT_TRUE (host->waitUntilPrepared (10000));

        auto& master = host->getRack (RackType::master);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int round = 0; round < 40; ++round) // past the slot's cross-fade
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, blockSize);
            master.process (buffer, 0, blockSize);
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (buffer.getSample (c, blockSize - 1), 0.5f * gain, 1.0e-4f);
    }
}

TEST (AmplifierFxProcessor, ModelFolderOfAProgramIsBesideItElseInItsBundle)
{
    ModelFolder scratch; // only for its temporary folder
    const auto root = scratch.folder;
    struct Case
    {
        const char* program;
        std::vector<const char*> folders; // made before the lookup
        const char* expected;
    };
    const std::vector<Case> cases = {
        { "Standalone/Orvella", { "Standalone/NAM models" }, "Standalone/NAM models" },
        { "Orvella.vst3/Contents/x86_64-linux/Orvella.so",
          { "Orvella.vst3/Contents/Resources/NAM models" },
          "Orvella.vst3/Contents/Resources/NAM models" },
        { "Both.vst3/Contents/x86_64-linux/Orvella.so",
          { "Both.vst3/Contents/x86_64-linux/NAM models", "Both.vst3/Contents/Resources/NAM models" },
          "Both.vst3/Contents/x86_64-linux/NAM models" },
        // A build folder beside a source tree's Resources is no bundle.
        { "tree/build/orvella-render", { "tree/Resources/NAM models" }, "tree/build/NAM models" },
        { "Bare.vst3/Contents/x86_64-linux/Orvella.so", {}, "Bare.vst3/Contents/x86_64-linux/NAM models" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        for (const auto* folder : c.folders)
            ASSERT_TRUE (root.getChildFile (folder).createDirectory());
        EXPECT_EQ (AmplifierFxProcessor::modelFolderOfProgram (root.getChildFile (c.program)),
                   root.getChildFile (c.expected));
    }
}

#if defined(ORVELLA_STANDALONE_BINARY) && defined(ORVELLA_VST3_BUNDLE)
// The folder the build ships beside the standalone program and inside the plug-in bundle holds a
// model and a speaker response that audibly change a sine in a rack.
TEST (AmplifierFxProcessor, ShippedFolderChangesASineBesideTheStandaloneAndInTheBundle)
{
    const auto bundle = juce::File ("/").getChildFile (ORVELLA_VST3_BUNDLE);
    const auto libraries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    ASSERT_EQ (libraries.size(), 1) << bundle.getFullPathName();

    for (const auto& program : { juce::File (ORVELLA_STANDALONE_BINARY), libraries[0] })
    {
        SCOPED_TRACE (program.getFullPathName());
        const auto folder = AmplifierFxProcessor::modelFolderOfProgram (program);
        ASSERT_TRUE (folder.isDirectory());
        const auto files = AmplifierFxProcessor::findModelFiles (folder, 0);
        ASSERT_TRUE (files.has_value());
        EXPECT_TRUE (files->impulseResponse.existsAsFile());

        AmplifierFxProcessor::setModelFolderOverride (folder);
        const auto host = hostWithAmplifier (getDefaultEffectParameters (EffectType::amplifier));
        ASSERT_TRUE (host->waitUntilPrepared (10000));

        const auto input = sine (440.0, (int)hostRate / 2, 0.25f);
        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
            host->getRack (RackType::master)
                .process (output, start, std::min (blockSize, output.getNumSamples() - start));
        AmplifierFxProcessor::setModelFolderOverride ({});

        const int from = 4800; // past the slot's cross-fade
        double difference = 0.0, level = 0.0;
        for (int i = from; i < output.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
            difference += std::pow ((double)output.getSample (0, i) - input.getSample (0, i), 2.0);
            level += std::pow ((double)input.getSample (0, i), 2.0);
        }
        EXPECT_GT (rms (output, 0, from), 1.0e-3);
        EXPECT_GT (10.0 * std::log10 (difference / level), -20.0);
    }
}
#endif

TEST (AmplifierFxProcessorStress, ModelChangesWhileRendering)
{
    ModelFolder models;
    models.addModel ("a.nam", 0.5f);
    models.addModel ("b.nam", 1.0f, 3);
    models.addText ("c.nam", "{ broken");
    models.addModel ("d.nam", 0.25f, 0, 44100.0);
    models.addImpulse ("b.wav", 0.5f, 2);
    models.addImpulse ("cab.wav", 1.0f, 0);

    FxRackHost host;
    host.prepare (hostRate, blockSize, 2);
    auto& master = host.getRack (RackType::master);
    master.setSlotEffectType (0, EffectType::amplifier);
    master.setSlotEnabled (0, true);

    std::atomic<bool> done{ false };
    std::atomic<bool> allFinite{ true };
    std::thread render (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            while (!done.load())
            {
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, blockSize);
                master.process (buffer, 0, blockSize);
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (0, i)))
                        allFinite = false;
            }
        });

    for (int change = 0; change < 60; ++change)
    {
        const auto values = amplifierParameters (change % 4, (float)(change % 7));
        master.setSlotParameters (0, values.data());
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_TRUE (host.waitUntilPrepared (20000));
    done = true;
    render.join();
    EXPECT_TRUE (allFinite.load());
}
