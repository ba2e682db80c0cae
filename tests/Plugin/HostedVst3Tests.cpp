#include "FX/EffectParameters.h"
#include "FX/Processors/AmplifierFxProcessor.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/PluginState.h"
#include "PluginTestFolder.h"
#include "../UI/UiTestKit.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>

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
    explicit HostedFolder (engine::SampleLoadingMode loading = engine::fullLoad)
    {
        UiSettings settings;
        settings.sampleLoading = loading;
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

/** The plug-in's own state naming the instrument, with the effect racks when given. */
juce::MemoryBlock stateNaming (const juce::File& sfz, const fx::FxState* racks = nullptr)
{
    PluginStateData state;
    state.valid = true;
    state.sfzPath = sfz.getFullPathName();
    state.documentText = sfz.loadFileAsString();
    if (racks != nullptr)
    {
        state.hasFxStates = true;
        state.rackStates = *racks;
    }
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

/** A4 from 0.1 s to 0.5 s, then A5 from 0.8 s to 1.2 s; channel 0 of 1.4 s. The blocks' lengths
    cycle through `blocks` (none longer than the prepared size; zero-length blocks included). */
std::vector<float> playPhrase (juce::AudioProcessor& processor, double sampleRate = rate,
                               const std::vector<int>& blocks = { block })
{
    const std::vector<std::pair<double, juce::MidiMessage>> events = {
        { 0.1, juce::MidiMessage::noteOn (1, 69, (juce::uint8)100) },
        { 0.5, juce::MidiMessage::noteOff (1, 69) },
        { 0.8, juce::MidiMessage::noteOn (1, 81, (juce::uint8)100) },
        { 1.2, juce::MidiMessage::noteOff (1, 81) },
    };
    std::vector<float> out;
    const auto total = (int)std::lround (1.4 * sampleRate);
    for (size_t next = 0; (int)out.size() < total; ++next)
    {
        const auto done = (int)out.size();
        const auto length = juce::jmin (blocks[next % blocks.size()], total - done);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& [seconds, message] : events)
            if (const auto time = (int)std::lround (seconds * sampleRate); time >= done && time < done + length)
                midi.addEvent (message, time - done);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < length; ++i)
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

/** Prepares the way a host does before it plays. (Setting the rate on the hosted instance first
    would make its prepareToPlay skip the plug-in as already prepared.) */
void prepare (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlock)
{
    instance.prepareToPlay (sampleRate, maximumBlock);
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format,
                                                        const juce::PluginDescription& description,
                                                        double sampleRate = rate, int maximumBlock = block)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, maximumBlock, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance != nullptr)
    {
        instance->setNonRealtime (true);
        prepare (*instance, sampleRate, maximumBlock);
    }
    return instance;
}

/** The built bundle, or an installed one that ORVELLA_TEST_VST3_BUNDLE names (the install tests run
    these tests over the bundle they installed). */
juce::File bundleUnderTest()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("ORVELLA_TEST_VST3_BUNDLE", {});
    if (juce::File::isAbsolutePath (installed))
        return juce::File (installed);
    return juce::File ("/").getChildFile (ORVELLA_VST3_BUNDLE); // folds the ".." steps
}

/** The factory's own description of its maker, as a VST3 host reads it from the module. */
struct FactoryInfo
{
    juce::String vendor, url, email;
};

FactoryInfo readFactoryInfo()
{
    const auto library = bundleUnderTest().getChildFile ("Contents/x86_64-linux/Orvella.so");
    void* module = ::dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return {};
    FactoryInfo result;
    using GetFactory = Steinberg::IPluginFactory* (*)();
    if (const auto get = reinterpret_cast<GetFactory> (::dlsym (module, "GetPluginFactory")))
    {
        if (auto* factory = get())
        {
            Steinberg::PFactoryInfo info;
            if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
                result = { info.vendor, info.url, info.email };
            factory->release();
        }
    }
    ::dlclose (module);
    return result;
}

juce::PluginDescription describeBundle (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> types;
    const auto bundle = bundleUnderTest();
    format.findAllTypesForFile (types, bundle.getFullPathName());
    EXPECT_EQ (types.size(), 1) << bundle.getFullPathName();
    return types.isEmpty() ? juce::PluginDescription() : *types[0];
}

void setState (juce::AudioProcessor& processor, const juce::MemoryBlock& componentState)
{
    const auto hosted = asHostedState (componentState);
    processor.setStateInformation (hosted.getData(), (int)hosted.getSize());
}

/** The sine instrument and the bundle's description, for instances of the plug-in. */
struct HostedSine
{
    std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = rate, int maximumBlock = block) const
    {
        return ::instantiate (format, description, sampleRate, maximumBlock);
    }

    HostedFolder folder;
    juce::File sfz = writeSineInstrument (folder.root.getChildFile ("Instruments"));
    mutable juce::VST3PluginFormat format;
    juce::PluginDescription description = describeBundle (format);
};

/** The program list as a VST3 host reads it, through the plug-in's unit interface. */
struct ProgramList
{
    int lists = 0;
    juce::StringArray names;     // one per program of the first list
    bool rootUnitUsesIt = false; // the root unit names that list as its programs
};

ProgramList readProgramList (const juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);

    ProgramList result;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (visitor.component == nullptr ||
        visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**)&units) != Steinberg::kResultOk ||
        units == nullptr)
        return result;

    result.lists = units->getProgramListCount();
    Steinberg::Vst::ProgramListInfo list{};
    if (result.lists > 0 && units->getProgramListInfo (0, list) == Steinberg::kResultOk)
    {
        for (Steinberg::int32 i = 0; i < list.programCount; ++i)
        {
            Steinberg::Vst::String128 name{};
            const auto found = units->getProgramName (list.id, i, name) == Steinberg::kResultOk;
            result.names.add (
                found ? juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*)name))
                      : juce::String ("<none>"));
        }
        Steinberg::Vst::UnitInfo root{};
        result.rootUnitUsesIt = units->getUnitInfo (0, root) == Steinberg::kResultOk && root.programListId == list.id;
    }
    units->release();
    return result;
}

/** Onsets, pitches and the silence between the notes of the phrase, at any rate; the level of
    the first note is returned. */
double checkPhrase (const std::vector<float>& played, double sampleRate)
{
    const auto at = [sampleRate] (double seconds) { return (int)std::lround (seconds * sampleRate); };
    EXPECT_NEAR (test::firstSoundAfter (played, 0), at (0.1), 1);
    EXPECT_NEAR (test::firstSoundAfter (played, at (0.75)), at (0.8), 1);
    EXPECT_NEAR (test::zeroCrossingFrequency (played, at (0.2), at (0.5), sampleRate), 440.0, 1.0);
    EXPECT_NEAR (test::zeroCrossingFrequency (played, at (0.9), at (1.2), sampleRate), 880.0, 2.0);
    EXPECT_LT (rmsBetween (played, at (0.75), at (0.8)), 1.0e-4);
    for (const auto sample : played)
        if (!std::isfinite (sample))
        {
            ADD_FAILURE() << "a sample is not finite";
            break;
        }
    return rmsBetween (played, at (0.2), at (0.5));
}

/** The instance's state as a .vstpreset, or a .vstpreset loaded into it, through JUCE's VST3 hosting (the
    component's and the controller's state, as a host's preset menu loads them). */
juce::MemoryBlock presetOf (const juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    } visitor;
    instance.getExtensions (visitor);
    return visitor.preset;
}

bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& p)
            : preset (p)
        {
        }
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }
        const juce::MemoryBlock& preset;
        bool loaded = false;
    } visitor (preset);
    instance.getExtensions (visitor);
    return visitor.loaded;
}

/** Level of the difference between two renders relative to the first, in dB. */
double differenceDb (const std::vector<float>& reference, const std::vector<float>& other, int from, int to)
{
    double difference = 0.0, level = 0.0;
    for (int i = from; i < to; ++i)
    {
        const auto d = (double)other[(size_t)i] - reference[(size_t)i];
        difference += d * d;
        level += (double)reference[(size_t)i] * reference[(size_t)i];
    }
    return 10.0 * std::log10 (juce::jmax (difference, 1.0e-30) / juce::jmax (level, 1.0e-30));
}
} // namespace

TEST (HostedVst3, BundleDescribesAnInstrumentAndPlaysItsState)
{
    HostedFolder folder;
    const auto sfz = writeSineInstrument (folder.root.getChildFile ("Instruments"));

    juce::VST3PluginFormat format;
    const auto description = describeBundle (format);
    EXPECT_EQ (description.name, juce::String ("Orvella"));
    EXPECT_EQ (description.version, juce::String ("1.0.0"));
    // The maker as the package, the desktop entry and the About box name it.
    EXPECT_EQ (description.manufacturerName, juce::String (ORVELLA_VENDOR_NAME));
    const auto factory = readFactoryInfo();
    EXPECT_EQ (factory.vendor, juce::String (ORVELLA_VENDOR_NAME));
    EXPECT_EQ (factory.url, juce::String (ORVELLA_VENDOR_URL));
    EXPECT_EQ (factory.email, juce::String (ORVELLA_VENDOR_EMAIL));
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto first = instantiate (format, description);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getBusCount (true), 0);
    EXPECT_EQ (first->getBusCount (false), 1);

    const auto state = stateNaming (sfz);
    setState (*first, state);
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

// What a validating host asks of the program list: one list on the root unit, every program named.
TEST (HostedVst3, ProgramListNamesTheLoadedInstrument)
{
    const HostedSine hosted;
    auto instance = hosted.instantiate();
    ASSERT_NE (instance, nullptr);

    const char unreadable[] = "not a state";
    struct Case
    {
        const char* what;
        juce::MemoryBlock state; // empty: none set
        const char* name;
    };
    for (const auto& c : { Case{ "fresh", {}, "Default" }, Case{ "loaded", stateNaming (hosted.sfz), "Sine" },
                           Case{ "unreadable state", juce::MemoryBlock (unreadable, sizeof (unreadable)), "Default" } })
    {
        SCOPED_TRACE (c.what);
        if (c.state.getSize() > 0)
            setState (*instance, c.state);
        const auto list = readProgramList (*instance);
        EXPECT_EQ (list.lists, 1);
        EXPECT_EQ (list.names.joinIntoString ("|"), juce::String (c.name));
        EXPECT_TRUE (list.rootUnitUsesIt);
    }
}

// A host prepares again at other rates and block sizes, with and without releasing first, and sends
// blocks of any length up to the prepared size, empty ones too; the state outlives all of it.
TEST (HostedVst3, PlaysAndKeepsItsStateThroughEveryPreparation)
{
    const HostedSine hosted;
    auto instance = hosted.instantiate();
    ASSERT_NE (instance, nullptr);
    setState (*instance, stateNaming (hosted.sfz));
    juce::MemoryBlock stateBefore;
    instance->getStateInformation (stateBefore);
    const auto level = checkPhrase (playPhrase (*instance), rate);
    ASSERT_GT (level, 0.05);

    struct Case
    {
        double rate;
        int maximumBlock;
        std::vector<int> blocks;
        bool releaseFirst;
    };
    const std::vector<Case> cases = {
        { 44100.0, 512, { 512 }, false },
        { 96000.0, 64, { 64 }, true },
        { 48000.0, 333, { 0, 1, 7, 333, 0, 128, 255 }, true },
        { 44100.0, 512, { 511, 3, 0, 97 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, at most " << c.maximumBlock);
        if (c.releaseFirst)
            instance->releaseResources();
        prepare (*instance, c.rate, c.maximumBlock);
        const auto played = playPhrase (*instance, c.rate, c.blocks);
        EXPECT_NEAR (checkPhrase (played, c.rate), level, level * 0.02);
    }

    // Prepared last at 44.1 kHz and 512: the state is the one set, and a new instance prepared the
    // same way plays it the same.
    juce::MemoryBlock stateAfter;
    instance->getStateInformation (stateAfter);
    EXPECT_TRUE (stateAfter == stateBefore);
    auto second = hosted.instantiate (44100.0, 512);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (stateAfter.getData(), (int)stateAfter.getSize());
    instance->reset();
    const auto first = playPhrase (*instance, 44100.0, { 512 });
    const auto again = playPhrase (*second, 44100.0, { 512 });
    ASSERT_EQ (first.size(), again.size());
    EXPECT_LT (differenceDb (first, again, 0, (int)first.size()), -80.0);
}

// A host that bounces faster than real time hears what it plays live: past the preloaded start of a
// streamed sample, a non-realtime block waits for its pages instead of reading silence. A chord of
// many samples gives the streaming thread more to read at once than a fast bounce waits for.
TEST (HostedVst3, OfflineBounceOfAStreamedInstrumentEqualsTheLiveRender)
{
    HostedFolder folder (engine::fastDisk);
    constexpr int voices = 24;
    const auto frames = (int)(3.0 * rate);

    // Two copies under their own names, so the second instance finds no page the first has read.
    std::vector<juce::File> instruments;
    for (const juce::String name : { "Live", "Bounce" })
    {
        const auto dir = folder.root.getChildFile (name);
        juce::String sfz;
        for (int v = 0; v < voices; ++v)
        {
            juce::AudioBuffer<float> audio (1, frames);
            const auto frequency = 110.0 + 37.0 * v;
            for (int i = 0; i < frames; ++i)
                audio.setSample (0, i, 0.05f * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
            const auto wav = "Tone" + juce::String (v) + ".wav";
            test::writeAudioWav (dir.getChildFile (wav), audio, rate);
            sfz << "<region> sample=" << wav << " key=" << (40 + v) << " pitch_keytrack=0 ampeg_release=0.05\n";
        }
        instruments.push_back (folder.writeText (name + "/Chord.sfz", sfz));
    }

    juce::VST3PluginFormat format;
    const auto description = describeBundle (format);
    const auto total = (int)(3.2 * rate);
    const auto release = (int)(2.9 * rate);
    const auto render = [&] (const juce::File& sfz, bool offline)
    {
        std::vector<float> out;
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance == nullptr)
            return out;
        instance->setNonRealtime (offline);
        prepare (*instance, rate, block);
        setState (*instance, stateNaming (sfz));

        for (int done = 0; done < total; done += block)
        {
            juce::AudioBuffer<float> buffer (2, block);
            buffer.clear();
            juce::MidiBuffer midi;
            for (int v = 0; v < voices; ++v)
            {
                if (done == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 40 + v, (juce::uint8)100), 10);
                if (done <= release && release < done + block)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 40 + v), release - done);
            }
            instance->processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                out.push_back (buffer.getSample (0, i));
            // Live blocks come at half real time, so the streaming thread reads ahead even on a busy
            // machine: the live render is the reference of what a host hears when the disk keeps up.
            if (!offline)
                juce::Thread::sleep ((int)(2000.0 * block / rate));
        }
        return out;
    };

    const auto bounced = render (instruments[1], true);
    ASSERT_GE ((int)bounced.size(), total);

    // The bounce is the same sample for sample as a live render whose pages arrived in time. A live
    // render on a machine too busy for its streaming thread misses a page and is played again (the
    // bounce waits, so it never differs that way).
    std::vector<float> live;
    auto firstDifference = -1;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        live = render (instruments[0], false);
        ASSERT_EQ (live.size(), bounced.size());
        firstDifference = -1;
        for (size_t i = 0; i < live.size() && firstDifference < 0; ++i)
            if (live[i] != bounced[i])
                firstDifference = (int)i;
        if (firstDifference < 0)
            break;
    }
    EXPECT_GT (rmsBetween (live, (int)(2.5 * rate), (int)(2.8 * rate)), 0.05);
    EXPECT_GT (rmsBetween (bounced, (int)(2.5 * rate), (int)(2.8 * rate)), 0.05);
    EXPECT_EQ (firstDifference, -1) << "first differs at " << firstDifference / rate << " s";
}

// The amplifier in the master rack finds the models shipped inside the bundle.
TEST (HostedVst3, ShippedAmplifierModelChangesTheSound)
{
    const auto variable = fx::AmplifierFxProcessor::modelFolderEnvironmentVariable;
    const auto saved = juce::SystemStats::getEnvironmentVariable (variable, {});
    ::unsetenv (variable);

    const HostedSine hosted;
    fx::FxState racks;
    racks.reset();
    auto& slot = racks.getSlot (fx::RackType::master, 0);
    slot.effectType = fx::EffectType::amplifier;
    slot.enabled = true;
    slot.parameters = fx::getDefaultEffectParameters (fx::EffectType::amplifier);

    std::vector<std::vector<float>> renders;
    for (const fx::FxState* withAmplifier : { &racks, (fx::FxState*)nullptr })
    {
        auto instance = hosted.instantiate();
        ASSERT_NE (instance, nullptr);
        setState (*instance, stateNaming (hosted.sfz, withAmplifier));
        renders.push_back (playPhrase (*instance));
    }
    const auto from = (int)(0.2 * rate), to = (int)(0.5 * rate);
    EXPECT_GT (rmsBetween (renders[0], from, to), 1.0e-3);
    EXPECT_GT (differenceDb (renders[1], renders[0], from, to), -20.0);

    if (saved.isNotEmpty())
        ::setenv (variable, saved.toRawUTF8(), 1);
}

// A host's preset menu loads a .vstpreset into the component and then its controller, which asks the host
// to read its parameters again; a host that loads it from a thread of its own (as Ardour does) while its
// message thread answers that request gets the call back at once, and the instance plays the preset.
TEST (HostedVst3, APresetLoadsOnTheMessageThreadAndFromAnotherThread)
{
    const HostedSine hosted;
    auto source = hosted.instantiate();
    ASSERT_NE (source, nullptr);
    setState (*source, stateNaming (hosted.sfz));
    const auto level = checkPhrase (playPhrase (*source), rate);
    ASSERT_GT (level, 0.05);
    const auto preset = presetOf (*source);
    ASSERT_GT (preset.getSize(), 48u);
    ASSERT_EQ (std::memcmp (preset.getData(), "VST3", 4), 0);

    for (const auto fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "from another thread" : "on the message thread");
        auto target = hosted.instantiate();
        ASSERT_NE (target, nullptr);
        std::atomic<bool> done{ false }, loaded{ false };
        const auto load = [&]
        {
            loaded = loadPreset (*target, preset);
            done = true;
        };

        if (fromAnotherThread)
        {
            std::thread loader (load);
            if (!uitest::pumpUntil ([&] { return done.load(); }, 30000))
            {
                loader.detach();
                FAIL() << "the preset load did not return";
            }
            loader.join();
        }
        else
        {
            load();
        }
        EXPECT_TRUE (loaded);

        // The restart requests are answered on the message thread; the parameters are read again there.
        uitest::pumpFor (50);
        EXPECT_NEAR (checkPhrase (playPhrase (*target), rate), level, level * 0.02);
        EXPECT_EQ (readProgramList (*target).names.joinIntoString ("|"), juce::String ("Sine"));
    }
}

#endif
