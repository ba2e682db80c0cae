#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/PluginState.h"
#include "PluginTestFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>

#if JUCE_PLUGINHOST_VST3 && defined(ORVELLA_VST3_BUNDLE)

using namespace orvella;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

/** The loaded plug-in reads its settings from ORVELLA_DATA_DIR: point it at the test's folder
    (the same one this process's own code uses), so that it never sees the user's files. */
struct HostedFolder : test::PluginTestFolder
{
    HostedFolder()
    {
        UiSettings settings;
        settings.sampleLoading = engine::fullLoad;
        UiSettings::save (settings);
        ::setenv (library_settings::dataFolderEnvironmentVariable, root.getFullPathName().toRawUTF8(), 1);
    }
    ~HostedFolder() { ::unsetenv (library_settings::dataFolderEnvironmentVariable); }
};

/** A 440 Hz sine at half scale, its key centre A4. */
juce::File writeSineInstrument (const juce::File& folder)
{
    test::writeSineWav (folder.getChildFile ("Sine.wav"), 0.5f, 440.0, (int)rate * 4, rate);
    const auto sfz = folder.getChildFile ("Sine.sfz");
    sfz.replaceWithText ("<group> ampeg_release=0.01\n<region> sample=Sine.wav lokey=0 hikey=127 pitch_keycenter=69\n");
    return sfz;
}

/** The plug-in's own state naming the instrument. */
juce::MemoryBlock stateNaming (const juce::File& sfz)
{
    PluginStateData state;
    state.valid = true;
    state.sfzPath = sfz.getFullPathName();
    state.documentText = sfz.loadFileAsString();
    return writePluginState (state);
}

/** The same as a VST3 host keeps it: the component's state inside JUCE's hosting wrapper. */
juce::MemoryBlock asHostedState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement root ("VST3PluginState");
    root.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (root, wrapped);
    return wrapped;
}

/** A4 from 0.1 s to 0.5 s, then A5 from 0.8 s to 1.2 s; channel 0 of 1.4 s. */
std::vector<float> playPhrase (juce::AudioProcessor& processor)
{
    const std::vector<std::pair<int, juce::MidiMessage>> events = {
        { 4800, juce::MidiMessage::noteOn (1, 69, (juce::uint8)100) },
        { 24000, juce::MidiMessage::noteOff (1, 69) },
        { 38400, juce::MidiMessage::noteOn (1, 81, (juce::uint8)100) },
        { 57600, juce::MidiMessage::noteOff (1, 81) },
    };
    std::vector<float> out;
    const int total = 67200;
    for (int done = 0; done < total; done += block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& [time, message] : events)
            if (time >= done && time < done + block)
                midi.addEvent (message, time - done);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

double rmsBetween (const std::vector<float>& audio, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double)audio[(size_t)i] * audio[(size_t)i];
    return std::sqrt (sum / (to - from));
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format,
                                                        const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance != nullptr)
    {
        instance->setNonRealtime (true);
        instance->setRateAndBufferSizeDetails (rate, block);
        instance->prepareToPlay (rate, block);
    }
    return instance;
}
} // namespace

TEST (HostedVst3, BundleDescribesAnInstrumentAndPlaysItsState)
{
    HostedFolder folder;
    const auto sfz = writeSineInstrument (folder.root.getChildFile ("Instruments"));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto bundle = juce::File ("/").getChildFile (ORVELLA_VST3_BUNDLE); // folds the ".." steps
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1) << bundle.getFullPathName();
    const auto& description = *types[0];
    EXPECT_EQ (description.name, juce::String ("Orvella"));
    EXPECT_EQ (description.version, juce::String ("1.0.0"));
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto first = instantiate (format, description);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getBusCount (true), 0);
    EXPECT_EQ (first->getBusCount (false), 1);

    const auto state = stateNaming (sfz);
    const auto hosted = asHostedState (state);
    first->setStateInformation (hosted.getData(), (int)hosted.getSize());
    const auto played = playPhrase (*first);

    // Onsets where the notes were sent, the pitches of A4 and A5, silence between them.
    EXPECT_NEAR (test::firstSoundAfter (played, 0), 4800, 1);
    EXPECT_NEAR (test::firstSoundAfter (played, 36000), 38400, 1);
    EXPECT_NEAR (test::zeroCrossingFrequency (played, 9600, 24000, rate), 440.0, 1.0);
    EXPECT_NEAR (test::zeroCrossingFrequency (played, 43200, 57600, rate), 880.0, 2.0);
    EXPECT_LT (rmsBetween (played, 36000, 38400), 1.0e-4);

    // The level is the one the processor renders in this process from the same state.
    OrvellaAudioProcessor local;
    local.setNonRealtime (true);
    local.setRateAndBufferSizeDetails (rate, block);
    local.prepareToPlay (rate, block);
    local.setStateInformation (state.getData(), (int)state.getSize());
    const auto expected = playPhrase (local);
    EXPECT_GT (rmsBetween (expected, 9600, 24000), 0.05);
    EXPECT_NEAR (rmsBetween (played, 9600, 24000), rmsBetween (expected, 9600, 24000), 1.0e-4);
    EXPECT_NEAR (rmsBetween (played, 43200, 57600), rmsBetween (expected, 43200, 57600), 1.0e-4);

    // The host's copy of the state brings up a second instance that renders the same audio.
    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    auto second = instantiate (format, description);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int)saved.getSize());
    const auto again = playPhrase (*second);
    ASSERT_EQ (again.size(), played.size());
    float worst = 0.0f;
    for (size_t i = 0; i < played.size(); ++i)
        worst = std::max (worst, std::abs (again[i] - played[i]));
    EXPECT_LE (worst, 1.0e-6f);
}

#endif
