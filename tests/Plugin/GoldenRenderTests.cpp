// Golden renders of files Orvella wrote: each must render sample-identical and save byte-identical
// to the table in tests/fixtures/golden/renders.txt, whatever changes in the reading of other files.
//
// The corpus: every instrument of a frozen copy of the factory library (golden/Library.sfzlib), and
// the instruments of golden/corpus, written by Orvella's own save from settings that use envelopes,
// LFOs, filters, modulation routes, portamento, microtuning, round robin, drum notes and effect racks.
//
// Environment:
//   ORVELLA_GOLDEN_UPDATE=1       rewrite renders.txt from this build (after a deliberate change)
//   ORVELLA_GOLDEN_DUMP=DIR       also write each render as raw interleaved float32 (NAME.f32) into DIR
//   ORVELLA_GOLDEN_COMPARE=DIR    compare each render with DIR's dumps and report the largest difference;
//                                 fails above 1e-6 of full scale (for changes that may move samples slightly)
//   ORVELLA_GOLDEN_MAKE_CORPUS=DIR  write the corpus instruments into DIR (only to renew the corpus)
// A mismatch writes the render as a WAV file into build/test-artifacts/golden.

#include "PluginTestFolder.h"
#include "../TestFixtures.h"
#include "../UniqueTempFolder.h"

#include "FX/EffectParameters.h"
#include "Library/SfzLibraryArchive.h"
#include "Model/BuiltInTunings.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "Plugin/UiSettings.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
using orvella::GroupRuntimeSettings;
using orvella::InstrumentPlaybackMode;
using orvella::ModulationDestination;
using orvella::ModulationSource;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr double lengthSeconds = 5.0;

juce::File goldenFolder()
{
    return orvella::test::testFixturesFolder().getChildFile ("golden");
}

juce::String environment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

// ---- the performance every instrument plays -----------------------------------------------

struct TimedMessage
{
    double time;
    juce::MidiMessage message;
};

std::vector<TimedMessage> performance()
{
    using M = juce::MidiMessage;
    std::vector<TimedMessage> song;
    const auto on = [&] (double t, int note, int velocity) { song.push_back ({ t, M::noteOn (1, note, (juce::uint8)velocity) }); };
    const auto off = [&] (double t, int note) { song.push_back ({ t, M::noteOff (1, note) }); };
    const auto cc = [&] (double t, int controller, int value) { song.push_back ({ t, M::controllerEvent (1, controller, value) }); };
    const auto bend = [&] (double t, int value) { song.push_back ({ t, M::pitchWheel (1, value) }); };

    on (0.00, 60, 100);
    on (0.10, 64, 40);
    on (0.20, 67, 127);
    for (int i = 0; i <= 10; ++i)
        cc (0.30 + i * 0.1, 1, juce::jmin (127, i * 13));
    bend (0.60, 8192 + 4096);
    bend (0.80, 16383);
    bend (1.00, 0);
    bend (1.20, 8192);
    off (1.40, 60);
    off (1.40, 64);
    off (1.40, 67);
    cc (1.45, 1, 0);
    cc (1.50, 64, 127);
    on (1.55, 48, 90);
    off (1.70, 48);
    cc (2.20, 64, 0);
    on (2.30, 72, 80);
    on (2.40, 72, 81);
    off (2.50, 72);
    off (2.55, 72);
    on (2.60, 36, 110);
    on (2.60, 38, 70);
    on (2.60, 42, 100);
    on (2.75, 46, 100);
    on (2.90, 49, 127);
    for (const auto note : { 36, 38, 42, 46, 49 })
        off (3.00, note);
    on (3.10, 96, 60);
    on (3.10, 24, 60);
    off (3.30, 96);
    off (3.30, 24);
    cc (3.40, 7, 90);
    cc (3.40, 10, 30);
    cc (3.40, 11, 100);
    on (3.45, 55, 100);
    off (3.80, 55);
    on (3.90, 50, 100);
    on (4.00, 53, 100);
    off (4.10, 50);
    off (4.20, 53);
    return song;
}

// ---- rendering --------------------------------------------------------------------------------

InstrumentPlaybackMode modeOfText (const juce::String& text)
{
    return text.upToFirstOccurrenceOf ("\n", false, false).containsIgnoreCase ("Orvella: Drums")
               ? InstrumentPlaybackMode::Drums
               : InstrumentPlaybackMode::Tone;
}

/** A processor that loads whole samples, in a settings folder of its own. */
struct GoldenProcessor
{
    GoldenProcessor()
    {
        orvella::UiSettings settings;
        settings.sampleLoading = orvella::engine::fullLoad;
        orvella::UiSettings::save (settings);
        processor = std::make_unique<OrvellaAudioProcessor>();
        processor->setNonRealtime (true);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    ~GoldenProcessor()
    {
        processor->releaseResources();
        processor.reset();
    }

    orvella::test::PluginTestFolder folder;
    std::unique_ptr<OrvellaAudioProcessor> processor;
};

/** Interleaved stereo of the whole performance. */
std::vector<float> renderPerformance (OrvellaAudioProcessor& processor)
{
    const auto song = performance();
    const auto total = (int)std::ceil (lengthSeconds * rate);
    std::vector<float> out;
    out.reserve ((size_t)total * 2);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        const auto count = juce::jmin (blockSize, total - start);
        buffer.setSize (2, count, false, false, true);
        buffer.clear();
        midi.clear();
        for (; next < song.size() && (int)std::llround (song[next].time * rate) < start + count; ++next)
            midi.addEvent (song[next].message, (int)std::llround (song[next].time * rate) - start);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < count; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

juce::String sha256 (const void* data, size_t size)
{
    return juce::SHA256 (data, size).toHexString();
}

/** Level in dB of each half second, one decimal: enough to tell where two renders part. */
juce::String coarseProfile (const std::vector<float>& audio)
{
    juce::StringArray parts;
    const auto window = (size_t)(rate / 2) * 2;
    for (size_t from = 0; from < audio.size(); from += window)
    {
        double sum = 0.0;
        const auto to = std::min (audio.size(), from + window);
        for (auto i = from; i < to; ++i)
            sum += (double)audio[i] * audio[i];
        const auto rms = std::sqrt (sum / (double)std::max<size_t> (1, to - from));
        parts.add (juce::String (juce::Decibels::gainToDecibels (rms, -200.0), 1));
    }
    return parts.joinIntoString (",");
}

void writeWav (const juce::File& file, const std::vector<float>& interleaved)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const auto frames = (int)(interleaved.size() / 2);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        buffer.setSample (0, i, interleaved[(size_t)i * 2]);
        buffer.setSample (1, i, interleaved[(size_t)i * 2 + 1]);
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

struct GoldenEntry
{
    juce::String render, saved, profile;
};

using GoldenTable = std::map<juce::String, GoldenEntry>;

juce::File tableFile()
{
    return goldenFolder().getChildFile ("renders.txt");
}

GoldenTable readTable()
{
    GoldenTable table;
    juce::StringArray lines;
    tableFile().readLines (lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith ("#"))
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() >= 4)
            table[fields[0]] = { fields[1], fields[2], fields[3] };
    }
    return table;
}

void writeTable (const GoldenTable& table)
{
    juce::String text ("# name\trender sha256\tsaved text sha256\tlevel in dB per half second\n");
    for (const auto& [name, entry] : table)
        text << name << "\t" << entry.render << "\t" << entry.saved << "\t" << entry.profile << "\n";
    tableFile().replaceWithText (text, false, false, "\n");
}

struct GoldenCase
{
    juce::String name;    // row of the table
    juce::File file;      // plain file or package entry path
    bool inPackage = false;
    juce::String entryPath = {}; // inside golden/Library.sfzlib
};

std::vector<GoldenCase> goldenCases (const juce::File& packageCopy, const juce::File& corpusCopy)
{
    std::vector<GoldenCase> cases;
    const auto& package = packageCopy;
    orvella::library::SfzLibraryArchive archive (package);
    juce::String error;
    if (archive.open (error))
        for (const auto& entry : archive.getEntries())
            if (entry.path.endsWithIgnoreCase (".sfz"))
                cases.push_back ({ "factory/" + entry.path, juce::File (package.getFullPathName() + "/" + entry.path), true,
                                  entry.path });

    for (const auto& file : corpusCopy.findChildFiles (juce::File::findFiles, false, "*.sfz"))
        cases.push_back ({ "corpus/" + file.getFileName(), file, false });

    std::sort (cases.begin(), cases.end(), [] (const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return cases;
}

/** The saved text with the folder it was written in replaced, so the digest is the same on any machine. */
juce::String portableText (juce::String text, const juce::File& root)
{
    return text.replace (root.getFullPathName(), "$ROOT");
}

struct GoldenResult
{
    std::vector<float> audio;
    GoldenEntry entry;
    juce::String error;
};

GoldenResult renderCase (const GoldenCase& goldenCase, const juce::File& workFolder)
{
    GoldenResult result;
    GoldenProcessor golden;
    auto& processor = *golden.processor;

    juce::String text;
    if (goldenCase.inPackage)
    {
        orvella::library::SfzLibraryArchive archive (workFolder.getChildFile ("Library.sfzlib"));
        juce::String error;
        if (archive.open (error))
            if (auto stream = archive.createEntryStream (goldenCase.entryPath))
                text = stream->readEntireStreamAsString();
    }
    else
        text = goldenCase.file.loadFileAsString();

    if (!text.startsWith ("// Orvella: "))
    {
        result.error = "not a file Orvella wrote";
        return result;
    }

    juce::String error, warnings;
    if (!processor.loadSfzFile (goldenCase.file, modeOfText (text), &error, &warnings))
    {
        result.error = "could not load: " + error;
        return result;
    }

    result.audio = renderPerformance (processor);
    result.entry.render = sha256 (result.audio.data(), result.audio.size() * sizeof (float));
    result.entry.profile = coarseProfile (result.audio);

    // Saving: a plain file over itself (its copy in the work folder), a package entry into the work folder.
    juce::String reason;
    const auto target = goldenCase.inPackage
                            ? workFolder.getChildFile (goldenCase.file.getFileName())
                            : goldenCase.file;
    if (!processor.saveSfz (target, reason))
    {
        result.error = "could not save: " + reason;
        return result;
    }
    const auto portable = portableText (target.loadFileAsString(), workFolder);
    result.entry.saved = sha256 (portable.toRawUTF8(), portable.getNumBytesAsUTF8());
    return result;
}

// ---- the corpus of richer files, written by Orvella's own save --------------------------------

/** A mono 16-bit WAV made from a function of the time in seconds. */
template <typename Wave> void writeWave (const juce::File& file, double seconds, Wave wave)
{
    const auto frames = (int)(seconds * 44100.0);
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (float)wave (i / 44100.0));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

void writeCorpusSamples (const juce::File& folder)
{
    const auto twoPi = juce::MathConstants<double>::twoPi;
    const auto harmonics = [twoPi] (double t, double f, int count)
    {
        double v = 0.0;
        for (int k = 1; k <= count; ++k)
            v += std::sin (twoPi * f * k * t) / k;
        return 0.45 * v;
    };
    writeWave (folder.getChildFile ("Samples/saw_c4.wav"), 1.0, [&] (double t) { return harmonics (t, 261.6256, 12); });
    writeWave (folder.getChildFile ("Samples/square_c4.wav"), 1.0,
               [&] (double t)
               {
                   double v = 0.0;
                   for (int k = 1; k <= 15; k += 2)
                       v += std::sin (twoPi * 261.6256 * k * t) / k;
                   return 0.5 * v;
               });
    writeWave (folder.getChildFile ("Samples/bell_a4.wav"), 1.2,
               [&] (double t)
               {
                   return 0.6 * std::exp (-3.0 * t) *
                          (std::sin (twoPi * 440.0 * t) + 0.4 * std::sin (twoPi * 440.0 * 2.76 * t));
               });
    for (int i = 0; i < 3; ++i)
        writeWave (folder.getChildFile ("Samples/pluck_" + juce::String (i + 1) + ".wav"), 0.6,
                   [&, i] (double t) { return std::exp (-6.0 * t) * harmonics (t, 196.0 * (1.0 + 0.003 * i), 6 + 2 * i); });

    // Noise from a fixed generator, so the drums are the same on every machine.
    auto noise = [state = 22222u] (double) mutable
    {
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) / 8388608.0) - 1.0;
    };
    writeWave (folder.getChildFile ("Samples/kick.wav"), 0.5,
               [&] (double t) { return 0.9 * std::exp (-9.0 * t) * std::sin (twoPi * (50.0 * t + 60.0 * (1.0 - std::exp (-30.0 * t)) / 30.0)); });
    writeWave (folder.getChildFile ("Samples/snare.wav"), 0.4,
               [&] (double t) { return std::exp (-14.0 * t) * (0.5 * noise (t) + 0.4 * std::sin (twoPi * 190.0 * t)); });
    writeWave (folder.getChildFile ("Samples/hat.wav"), 0.6, [&] (double t) { return 0.5 * std::exp (-5.0 * t) * noise (t); });
}

constexpr const char* toneBase = R"(<group>
group_label=Pad
<region> sample=Samples/saw_c4.wav lokey=0 hikey=127 pitch_keycenter=60 lovel=1 hivel=80 loop_mode=loop_continuous loop_start=1000 loop_end=43099
<region> sample=Samples/square_c4.wav lokey=0 hikey=127 pitch_keycenter=60 lovel=81 hivel=127 loop_mode=loop_continuous loop_start=1000 loop_end=43099
<group>
group_label=Bell
<region> sample=Samples/bell_a4.wav lokey=48 hikey=84 pitch_keycenter=69 volume=-3 pan=-40 tune=15
<group>
group_label=Pluck
<region> sample=Samples/pluck_1.wav lokey=36 hikey=59 pitch_keycenter=55 seq_length=3 seq_position=1
<region> sample=Samples/pluck_2.wav lokey=36 hikey=59 pitch_keycenter=55 seq_length=3 seq_position=2
<region> sample=Samples/pluck_3.wav lokey=36 hikey=59 pitch_keycenter=55 seq_length=3 seq_position=3
<group>
group_label=Layer
<region> sample=Samples/saw_c4.wav lokey=60 hikey=96 pitch_keycenter=60 lorand=0 hirand=0.5
<region> sample=Samples/square_c4.wav lokey=60 hikey=96 pitch_keycenter=60 lorand=0.5 hirand=1
)";

constexpr const char* drumsBase = R"(<group>
group_label=Kick
<region> sample=Samples/kick.wav key=36
<group>
group_label=Snare Soft
<region> sample=Samples/snare.wav key=38 lovel=1 hivel=90 volume=-6
<group>
group_label=Snare Hard
<region> sample=Samples/snare.wav key=38 lovel=91 hivel=127 tune=50
<group>
group_label=Hats
<region> sample=Samples/hat.wav key=42 pitch_keycenter=48
<region> sample=Samples/hat.wav key=46 pitch_keycenter=40
<group>
group_label=Crash
<region> sample=Samples/hat.wav key=49 pitch_keycenter=30 lorand=0 hirand=0.5
<region> sample=Samples/hat.wav key=49 pitch_keycenter=34 lorand=0.5 hirand=1
)";

GroupRuntimeSettings::Envelope envelope (double attack, double hold, double decay, double sustain, double release)
{
    GroupRuntimeSettings::Envelope e;
    e.attack = attack;
    e.attackShape = 2.0;
    e.hold = hold;
    e.decay1 = decay;
    e.decay1Shape = -3.0;
    e.sustain1 = sustain;
    e.decay2 = decay * 2.0;
    e.sustain2 = sustain * 0.8;
    e.release = release;
    e.releaseShape = -4.0;
    return e;
}

void route (GroupRuntimeSettings::Matrix& matrix, int slot, ModulationSource source, ModulationDestination destination,
            double depth)
{
    matrix[(size_t)slot] = { source, destination, depth };
}

void makeToneCorpus (OrvellaAudioProcessor& processor)
{
    auto& engine = processor.getEngine();
    for (const auto& name : engine.getGroupNames())
    {
        auto s = engine.getGroupRuntimeSettings (name);
        if (name.containsIgnoreCase ("Pad") || name == engine.getGroupNames()[0])
        {
            s.ampEnvelope = envelope (0.05, 0.02, 0.3, 0.7, 0.5);
            s.ampEnvelopeOverride = true;
            s.filters[0] = { orvella::FilterType::LowPass4, 2000.0, 8.0, 1800.0 };
            s.filterEnvelopes[0] = envelope (0.0, 0.0, 0.4, 0.2, 0.3);
            s.filterEnvelopeOverride = true;
            s.lfos[0].frequency = 5.5f;
            s.lfos[0].delay = 0.1f;
            s.lfos[0].attack = 0.2f;
            route (s.pitchMatrix, 0, ModulationSource::Lfo1, ModulationDestination::Pitch, 0.15);
            route (s.filter1Matrix, 0, ModulationSource::ModWheel, ModulationDestination::Cutoff1, 0.5);
            route (s.ampMatrix, 0, ModulationSource::Velocity, ModulationDestination::Volume, 0.4);
            s.sends[0] = 0.4f;
            s.polyphony = 8;
            s.bendUp = 12.0;
            s.bendDown = 2.0;
        }
        else if (name.containsIgnoreCase ("Bell") || name == engine.getGroupNames()[1])
        {
            s.filters[1] = { orvella::FilterType::HighPass2, 300.0, 3.0, 0.0 };
            s.selectedFilter = 1;
            s.lfos[1].waveform = orvella::LfoWaveform::Triangle;
            s.lfos[1].frequency = 3.0f;
            route (s.ampMatrix, 1, ModulationSource::Lfo2, ModulationDestination::Volume, 0.4);
            route (s.ampMatrix, 2, ModulationSource::Lfo2, ModulationDestination::Pan, 0.3);
            s.pan = -20.0;
            s.volumeDb = -2.0;
            s.repeat = orvella::RepeatMode::StopWithRelease;
            s.sends[1] = 0.25f;
        }
        else if (name.containsIgnoreCase ("Pluck") || name == engine.getGroupNames()[2])
        {
            s.polyphony = 1;
            s.portamentoMs = 80.0;
            s.portamentoType = orvella::PortamentoType::Repitch;
            s.portamentoCurve = 0.4f;
            s.pitchEnvelope = envelope (0.0, 0.0, 0.1, 0.0, 0.1);
            s.pitchEnvelopeDepthCents = 700.0;
            s.keytrackRoots = { 60, 48, 72 };
            s.transpose = -12;
            s.tuneCents = 7.0;
        }
        else
        {
            s.filters[0] = { orvella::FilterType::BandPass2, 1200.0, 12.0, 0.0 };
            s.lfos[2].waveform = orvella::LfoWaveform::SampleAndHold;
            s.lfos[2].frequency = 8.0f;
            route (s.filter1Matrix, 1, ModulationSource::Lfo3, ModulationDestination::Cutoff1, 0.3);
            s.exclusiveGroup = 2;
            s.sustainPedalEnabled = false;
        }
        engine.setGroupRuntimeSettings (name, s);
    }

    juce::String error;
    if (const auto tuning = orvella::findBuiltInTuning (3))
    {
        orvella::MicrotuningScale scale;
        scale.pitchClassCents = tuning->cents;
        scale.enabled = true;
        scale.key = 62;
        EXPECT_TRUE (engine.setMicrotuningScale (scale, &error)) << error;
    }

    orvella::fx::FxState racks;
    racks.setDefaultReverb (0.6f, 0.4f, 0.2f);
    auto& delay = racks.getSlot (orvella::fx::RackType::send, 1);
    delay.effectType = orvella::fx::EffectType::delay;
    delay.amount = 0.3f;
    delay.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::delay);
    auto& compressor = racks.getSlot (orvella::fx::RackType::master, 0);
    compressor.effectType = orvella::fx::EffectType::compressor;
    compressor.amount = 1.0f;
    compressor.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::compressor);
    processor.getFxRackHost().applyRackStates (racks);

    orvella::fx::FxState bellRack;
    auto& chorus = bellRack.getSlot (orvella::fx::RackType::group, 0);
    chorus.effectType = orvella::fx::EffectType::chorus;
    chorus.amount = 0.6f;
    chorus.parameters = orvella::fx::getDefaultEffectParameters (orvella::fx::EffectType::chorus);
    orvella::fx::FxRackHost::GroupFxStates groups;
    groups[engine.getGroupNames()[1]] = bellRack;
    processor.getFxRackHost().setGroupFxStates (groups);
}

void makeDrumsCorpus (OrvellaAudioProcessor& processor)
{
    auto& engine = processor.getEngine();
    for (const auto note : { 36, 38, 42, 46, 49 })
    {
        auto s = engine.getNoteRuntimeSettings (note);
        s.volumeDb = note == 36 ? 2.0 : -1.0 * (note - 36) / 4.0;
        s.pan = (note - 42) * 8.0;
        s.sends[0] = note == 38 ? 0.5f : 0.1f;
        if (note == 42 || note == 46)
            s.exclusiveGroup = 1;
        if (note == 46)
            s.ampEnvelope = envelope (0.0, 0.05, 0.4, 0.3, 0.2);
        if (note == 38)
            s.filters[0] = { orvella::FilterType::LowPass2, 6000.0, 2.0, 0.0 };
        engine.setDrumNoteSettings (note, s);
    }

    orvella::fx::FxState racks;
    racks.setDefaultReverb (0.3f, 0.6f, 0.1f);
    processor.getFxRackHost().applyRackStates (racks);
}

} // namespace

// Writes the corpus (run by hand with ORVELLA_GOLDEN_MAKE_CORPUS=DIR; renews tests/fixtures/golden/corpus).
TEST (GoldenRenders, MakeCorpus)
{
    const auto target = environment ("ORVELLA_GOLDEN_MAKE_CORPUS");
    if (target.isEmpty())
        GTEST_SKIP() << "set ORVELLA_GOLDEN_MAKE_CORPUS=DIR to write the corpus";

    const juce::File folder (target);
    folder.createDirectory();
    writeCorpusSamples (folder);

    const struct
    {
        const char* name;
        const char* base;
        InstrumentPlaybackMode mode;
        void (*edit) (OrvellaAudioProcessor&);
    } instruments[] = { { "Tone Layers", toneBase, InstrumentPlaybackMode::Tone, makeToneCorpus },
                        { "Drum Kit", drumsBase, InstrumentPlaybackMode::Drums, makeDrumsCorpus } };

    for (const auto& instrument : instruments)
    {
        GoldenProcessor golden;
        const auto file = folder.getChildFile (juce::String (instrument.name) + ".sfz");
        file.replaceWithText (instrument.base, false, false, "\n");
        juce::String error, warnings;
        ASSERT_TRUE (golden.processor->loadSfzFile (file, instrument.mode, &error, &warnings)) << error;
        instrument.edit (*golden.processor);
        juce::String reason;
        ASSERT_TRUE (golden.processor->saveSfz (file, reason)) << reason;
        EXPECT_TRUE (file.loadFileAsString().startsWith ("// Orvella: ")) << instrument.name;
    }
}

namespace
{
/** A folder of its own for one test, holding a copy of the corpus; gone with it. */
struct WorkFolder
{
    WorkFolder() { goldenFolder().getChildFile ("corpus").copyDirectoryTo (corpus); }
    ~WorkFolder() { folder.deleteRecursively(); }

    juce::File folder = orvella::test::makeUniqueTempFolder ("orvella-golden");
    juce::File corpus = folder.getChildFile ("corpus");
};
} // namespace

TEST (GoldenRenders, FilesOrvellaWroteRenderAndSaveAsRecorded)
{
    // Both copies live in the work folder, so the relative paths of a saved file are the same on every machine.
    const WorkFolder work;
    const auto& corpus = work.corpus;
    ASSERT_TRUE (corpus.isDirectory());
    const auto package = work.folder.getChildFile ("Library.sfzlib");
    ASSERT_TRUE (goldenFolder().getChildFile ("Library.sfzlib").copyFileTo (package));

    const auto cases = goldenCases (package, corpus);
    ASSERT_GE (cases.size(), 12u) << "the golden corpus is missing";

    const auto update = environment ("ORVELLA_GOLDEN_UPDATE").isNotEmpty();
    const auto dump = environment ("ORVELLA_GOLDEN_DUMP");
    const auto compare = environment ("ORVELLA_GOLDEN_COMPARE");
    const auto artifacts = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                               .getSiblingFile ("test-artifacts")
                               .getChildFile ("golden");

    auto table = update ? GoldenTable() : readTable();
    int identical = 0;
    for (const auto& goldenCase : cases)
    {
        SCOPED_TRACE (goldenCase.name.toStdString());
        const auto result = renderCase (goldenCase, work.folder);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;

        const auto fileName = juce::File::createLegalFileName (goldenCase.name.replaceCharacter ('/', '_'));
        if (dump.isNotEmpty())
        {
            juce::File (dump).createDirectory();
            juce::File (dump).getChildFile (fileName + ".f32").replaceWithData (result.audio.data(),
                                                                                 result.audio.size() * sizeof (float));
        }
        if (compare.isNotEmpty())
        {
            juce::MemoryBlock before;
            ASSERT_TRUE (juce::File (compare).getChildFile (fileName + ".f32").loadFileAsData (before));
            ASSERT_EQ (before.getSize(), result.audio.size() * sizeof (float));
            const auto* old = static_cast<const float*> (before.getData());
            double largest = 0.0;
            for (size_t i = 0; i < result.audio.size(); ++i)
                largest = std::max (largest, (double)std::abs (old[i] - result.audio[i]));
            std::cout << goldenCase.name << ": largest difference " << largest << "\n";
            EXPECT_LE (largest, 1.0e-6);
        }

        if (update)
        {
            table[goldenCase.name] = result.entry;
            continue;
        }

        const auto found = table.find (goldenCase.name);
        ASSERT_NE (found, table.end()) << "no recorded render; run with ORVELLA_GOLDEN_UPDATE=1 after checking it";
        const auto sameRender = found->second.render == result.entry.render;
        EXPECT_TRUE (sameRender) << "render differs; level per half second was " << found->second.profile
                                 << ", now " << result.entry.profile << " (WAV in " << artifacts.getFullPathName()
                                 << ")";
        EXPECT_EQ (found->second.saved, result.entry.saved) << "saved text differs";
        if (!sameRender)
            writeWav (artifacts.getChildFile (fileName + ".wav"), result.audio);
        identical += sameRender ? 1 : 0;
    }

    if (update)
        writeTable (table);
    else
        EXPECT_EQ (identical, (int)cases.size());
}

// A note the user wrote above the mark leaves the file Orvella's own: it opens in its mode and plays as
// recorded.
TEST (GoldenRenders, AFileWithANoteAboveItsMarkRendersAsRecorded)
{
    const WorkFolder work;
    const auto& corpus = work.corpus;
    ASSERT_TRUE (corpus.isDirectory());
    const auto table = readTable();

    for (const auto* name : { "Tone Layers.sfz", "Drum Kit.sfz" })
    {
        SCOPED_TRACE (name);
        const auto file = corpus.getChildFile (name);
        file.replaceWithText ("// my own copy, keep\n" + file.loadFileAsString(), false, false, "\n");
        const auto mode = orvella::engine::SamplerEngine::readModeComment (file);
        ASSERT_TRUE (mode.has_value());
        EXPECT_EQ (*mode, modeOfText (goldenFolder().getChildFile ("corpus").getChildFile (name).loadFileAsString()));

        GoldenProcessor golden;
        juce::String error, warnings;
        ASSERT_TRUE (golden.processor->loadSfzFile (file, *mode, &error, &warnings)) << error;
        const auto audio = renderPerformance (*golden.processor);
        const auto found = table.find ("corpus/" + juce::String (name));
        ASSERT_NE (found, table.end());
        EXPECT_EQ (sha256 (audio.data(), audio.size() * sizeof (float)), found->second.render)
            << "level per half second was " << found->second.profile << ", now " << coarseProfile (audio);
    }
}
