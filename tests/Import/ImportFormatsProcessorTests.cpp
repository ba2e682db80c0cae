#include "Plugin/OrvellaAudioProcessor.h"

#include "DecentSamplerTestFiles.h"
#include "ExsTestWriter.h"
#include "ImportTestFolder.h"
#include "KontaktTestWriter.h"
#include "ImportTestInstruments.h"
#include "Document/SfzWriter.h"
#include "KorgTestWriter.h"
#include "Sf2TestWriter.h"
#include "YsfcTestWriter.h"
#include "../NumericLocale.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <optional>
#include <regex>

using namespace orvella;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int rootKey = 69; // every test sample is an A4 sine

std::vector<int> sineValues (int frames, double frequency)
{
    std::vector<int> values ((size_t)frames);
    for (int i = 0; i < frames; ++i)
        values[(size_t)i] =
            (int)std::lround (16000.0 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return values;
}

/** A processor rendering offline with its settings in a temporary folder. */
struct Rig
{
    Rig()
    {
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** Plays the key for a third of a second and returns channel 0, then lets the voice stop. */
    std::vector<float> play (int key)
    {
        std::vector<float> audio;
        for (int done = 0; done < (int)(rate / 3); done += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), 0);
            processor.processBlock (buffer, midi);
            audio.insert (audio.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        for (int i = 0; i < 40; ++i)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            if (i == 0)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            processor.processBlock (buffer, midi);
        }
        return audio;
    }

    test::PluginTestFolder settings; // first: the processor reads the settings file
    OrvellaAudioProcessor processor;
};

enum class Format
{
    exs,
    kmp,
    yamaha,
    decentSampler,
    kontakt
};

bool load (OrvellaAudioProcessor& p, Format format, const juce::Array<juce::File>& files, juce::String* name,
           juce::String* error, juce::String* warnings, engine::LoadProgressFunction progress)
{
    switch (format)
    {
        case Format::exs:
            return p.loadExsInstrument (files[0], name, error, warnings, std::move (progress));
        case Format::kmp:
            return p.loadKmpFiles (files, name, error, warnings, std::move (progress));
        case Format::yamaha:
            return p.loadYamahaInstrument (files[0], name, error, warnings, std::move (progress));
        case Format::decentSampler:
            return p.loadDecentSamplerPreset (files[0], name, error, warnings, std::move (progress));
        case Format::kontakt:
            return p.loadKontaktInstrument (files[0], name, error, warnings, std::move (progress));
    }
    return false;
}

/** Each format's instrument of one A4 sine; `shape` sets more fields of its zone. */
juce::File validExs (const test::ImportTestFolder& folder,
                     const std::function<void (test::ExsTestWriter::Zone&)>& shape = {})
{
    test::writeSineWav (folder.file ("exs/Samples/A4 Sine.wav"), 0.5f, 440.0, 24000, rate);
    test::ExsTestWriter w (true);
    w.addInstrument ("Sines");
    test::ExsTestWriter::Zone zone;
    zone.rootKey = rootKey;
    if (shape)
        shape (zone);
    w.addZone (zone);
    test::ExsTestWriter::Reference reference;
    reference.fileName = "a4 sine.WAV";
    reference.folder = "Macintosh HD:Samples:";
    w.addReference (reference);
    return w.writeTo (folder.file ("exs/Sines.exs"));
}

juce::File validKmp (const test::ImportTestFolder& folder,
                     const std::function<void (test::KorgTestWriter::Region&)>& shape = {})
{
    using K = test::KorgTestWriter;
    K::Sample sample;
    sample.values = sineValues (24000, 440.0);
    sample.rate = (std::uint32_t)rate;
    K::write (folder.file ("kmp/a4sine.ksf"), K::ksf (sample));
    K::Region region;
    region.ksfName = "A4SINE.KSF";
    region.rootKey = rootKey;
    if (shape)
        shape (region);
    return K::write (folder.file ("kmp/SINES.KMP"), K::kmp ("Sines", { region }));
}

juce::File validYamaha (const test::ImportTestFolder& folder,
                        const std::function<void (test::YsfcTestWriter::KeyBank&)>& shape = {})
{
    using Y = test::YsfcTestWriter;
    Y library;
    Y::Waveform wave;
    wave.entryFirst = "Wave:Sines";
    Y::KeyBank bank;
    bank.rootKey = rootKey;
    bank.rate = (std::uint32_t)rate;
    if (shape)
        shape (bank);
    wave.keyBanks.push_back (bank);
    wave.blocks.push_back (Y::pcm (sineValues (24000, 440.0)));
    library.waveforms.push_back (wave);
    return library.writeTo (folder.file ("yamaha/Sines.x8u"));
}
const juce::String decentSamplerSines =
    test::decentSamplerPreset ("<group><sample path=\"Samples\\A4 Sine.wav\" rootNote=\"69\"/></group>");

juce::File validDecentSamplerPreset (const test::ImportTestFolder& folder, const juce::String& sampleAttributes = {})
{
    test::writeSineWav (folder.file ("ds/Samples/A4 Sine.wav"), 0.5f, 440.0, 24000, rate);
    folder.file ("ds/Sines.dspreset")
        .replaceWithText (sampleAttributes.isEmpty()
                              ? decentSamplerSines
                              : test::decentSamplerPreset ("<group><sample path=\"Samples\\A4 Sine.wav\" rootNote=\"69\" "
                                                           + sampleAttributes + "/></group>"));
    return folder.file ("ds/Sines.dspreset");
}

juce::File validDecentSamplerLibrary (const test::ImportTestFolder& folder)
{
    const auto wav = folder.file ("A4 Sine.wav");
    test::writeSineWav (wav, 0.5f, 440.0, 24000, rate);
    const auto library = folder.file ("dslib/Sines.dslibrary");
    library.getParentDirectory().createDirectory();
    test::writeDecentSamplerLibrary (library, { { "Sines/Sines.dspreset", decentSamplerSines } },
                                     { { "Sines/Samples/A4 Sine.wav", wav } });
    return library;
}

/** A .nki holding a zlib-compressed legacy map after a few bytes of header. */
juce::File validKontaktLegacy (const test::ImportTestFolder& folder)
{
    test::writeSineWav (folder.file ("nki/Samples/A4 Sine.wav"), 0.5f, 440.0, 24000, rate);
    const juce::String xml = "<?xml version=\"1.0\"?><NiSS_Program name=\"Sines\"><Groups><NiSS_Group/></Groups>"
                             "<Zones><NiSS_Zone><V name=\"rootKey\" value=\"69\"/><Sample><V name=\"file\" "
                             "value=\"Samples\\A4 Sine.wav\"/></Sample></NiSS_Zone></Zones></NiSS_Program>";
    juce::MemoryOutputStream bytes;
    bytes.write ("NKI0", 4);
    {
        juce::GZIPCompressorOutputStream zlib (bytes);
        zlib.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    }
    folder.file ("nki/Sines.nki").replaceWithData (bytes.getData(), bytes.getDataSize());
    return folder.file ("nki/Sines.nki");
}

/** A .nki of the container form whose preset names the sample by a path of another machine. */
juce::File validKontaktContainer (const test::ImportTestFolder& folder,
                                  const std::function<void (test::KontaktTestWriter::Zone&)>& shape = {})
{
    using W = test::KontaktTestWriter;
    test::writeSineWav (folder.file ("nki2/Deep/A4 Sine.wav"), 0.5f, 440.0, 24000, rate);
    W::Zone zone;
    zone.rootKey = rootKey;
    if (shape)
        shape (zone);
    const auto preset =
        W::concat ({ W::fileList ({ W::encodedPath ({ "Samples" }, "A4 Sine.wav") }),
                     W::program ("Sines", { W::groupList ({ W::record (1, W::groupData ("Sines")) }),
                                            W::zoneList ({ { 0, W::record (154, W::zoneData (zone, 154)) } }) }) });
    const auto file = W::item (W::subtreeFrame (W::containerFile (preset), true));
    folder.file ("nki2/Sines.nki").replaceWithData (file.data(), file.size());
    return folder.file ("nki2/Sines.nki");
}
} // namespace

// Each format imports, reports its stages and plays its sample at the pitch of the key; a broken file
// fails with its own text and leaves the playing instrument, its document and its racks as they were.
TEST (ImportFormatsProcessor, FilesImportAndPlayOrFailChangingNothing)
{
    test::ImportTestFolder folder;
    Rig rig;

    // The instrument that plays before: an SFZ file with a Master delay and a group rack.
    const auto sfzFile = test::writeRackedInstrument (folder.folder, rate);
    const auto loadPrevious = [&]
    {
        juce::String error;
        ASSERT_TRUE (rig.processor.loadSfzFile (sfzFile, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
        ASSERT_EQ (rig.processor.getFxRackHost().getGroupFxStates().size(), 1u);
    };

    const auto exs = validExs (folder);
    const auto kmp = validKmp (folder);
    const auto yamaha = validYamaha (folder);
    const auto dsPreset = validDecentSamplerPreset (folder);
    const auto dsLibrary = validDecentSamplerLibrary (folder);
    const auto nkiLegacy = validKontaktLegacy (folder);
    const auto nkiContainer = validKontaktContainer (folder);
    const auto twoPresets = folder.file ("dslib2/Two.dslibrary");
    twoPresets.getParentDirectory().createDirectory();
    test::writeDecentSamplerLibrary (twoPresets,
                                     { { "a.dspreset", decentSamplerSines }, { "b.dspreset", decentSamplerSines } });

    test::ExsTestWriter missingSample;
    missingSample.addZone ({});
    missingSample.addReference ({});
    const auto junk = folder.file ("junk.bin");
    junk.replaceWithText (juce::String::repeatedString ("junk", 40));
    test::YsfcTestWriter version6;
    version6.version = "6.0.0";

    struct Case
    {
        const char* label;
        Format format;
        juce::Array<juce::File> files;
        juce::String error; // empty: imports
        const char* firstStage;
        juce::String name = {};
        int key = 0;
        double frequency = 0.0;
    };
    const Case cases[] = {
        { "EXS", Format::exs, { exs }, {}, "Reading EXS sample map", "Sines", 81, 880.0 },
        { "KMP", Format::kmp, { kmp }, {}, "Reading KMP sample maps", "SINES", 57, 220.0 },
        { "Yamaha", Format::yamaha, { yamaha }, {}, "Reading Yamaha waveform map", "Sines", 69, 440.0 },
        { "Decent Sampler preset",
          Format::decentSampler,
          { dsPreset },
          {},
          "Reading Decent Sampler sample map",
          "Sines",
          81,
          880.0 },
        { "Decent Sampler library",
          Format::decentSampler,
          { dsLibrary },
          {},
          "Reading Decent Sampler sample map",
          "Sines",
          57,
          220.0 },
        { "Kontakt legacy", Format::kontakt, { nkiLegacy }, {}, "Reading Kontakt sample map", "Sines", 69, 440.0 },
        { "Kontakt container",
          Format::kontakt,
          { nkiContainer },
          {},
          "Reading Kontakt sample map",
          "Sines",
          81,
          880.0 },
        { "Decent Sampler junk",
          Format::decentSampler,
          { junk },
          "The selected file is not a valid Decent Sampler preset.",
          "Reading Decent Sampler sample map" },
        { "Decent Sampler two presets",
          Format::decentSampler,
          { twoPresets },
          "A Decent Sampler library must contain exactly one .dspreset file.",
          "Reading Decent Sampler sample map" },
        { "Kontakt junk",
          Format::kontakt,
          { junk },
          "This NKI is neither a readable legacy Kontakt XML map nor a supported modern Kontakt container.\n\n"
          "Only external sample-map groups and zones can be imported.",
          "Reading Kontakt sample map" },
        { "EXS junk", Format::exs, { junk }, "Invalid EXS chunk header.", "Reading EXS sample map" },
        { "EXS sample missing",
          Format::exs,
          { missingSample.writeTo (folder.file ("exs/missing.exs")) },
          "Samples not found.",
          "Reading EXS sample map" },
        { "KMP none", Format::kmp, {}, "No KMP files were selected.", "Reading KMP sample maps" },
        { "KMP junk",
          Format::kmp,
          { junk },
          "No KMP sample-map regions could be imported.",
          "Reading KMP sample maps" },
        { "Yamaha version 6",
          Format::yamaha,
          { version6.writeTo (folder.file ("v6.x7u")) },
          "Only classic Montage X7U and MODX X8U files are supported. This file uses YSFC version 6.0.0.",
          "Reading Yamaha waveform map" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        loadPrevious();
        auto& host = rig.processor.getFxRackHost();
        const auto instrument = rig.processor.getCurrentInstrument();
        const auto state = rig.processor.getCurrentGroupState();
        const auto documentText = rig.processor.getStateDocumentText();
        const auto revision = rig.processor.getInstrumentRevision();
        const auto racks = host.getRackStates();

        std::vector<engine::LoadProgress> reports;
        juce::String name = "stale", error = "stale", warnings = "stale";
        const auto loaded = load (rig.processor, c.format, c.files, &name, &error, &warnings,
                                  [&] (const engine::LoadProgress& p) { reports.push_back (p); });
        ASSERT_FALSE (reports.empty());
        EXPECT_EQ (reports[0].fraction, 0.03);
        EXPECT_EQ (reports[0].stage, c.firstStage);

        if (c.error.isNotEmpty())
        {
            EXPECT_FALSE (loaded);
            EXPECT_EQ (error, c.error);
            EXPECT_NE (reports.back().stage, "Ready");
            EXPECT_EQ (rig.processor.getCurrentInstrument(), instrument);
            EXPECT_EQ (rig.processor.getCurrentGroupState(), state);
            EXPECT_EQ (rig.processor.getStateDocumentText(), documentText);
            EXPECT_EQ (rig.processor.getInstrumentRevision(), revision);
            EXPECT_TRUE (host.getRackStates() == racks);
            EXPECT_EQ (host.getGroupFxStates().size(), 1u);
            continue;
        }

        ASSERT_TRUE (loaded) << error;
        EXPECT_EQ (error, "");
        EXPECT_EQ (name, c.name);
        ASSERT_GE (reports.size(), 5u);
        EXPECT_EQ (reports[1].stage, "Compiling regions");
        EXPECT_EQ (reports[2].stage, "Preparing samples");
        EXPECT_EQ (reports[3].stage, "Loading samples: 1 / 1");
        EXPECT_NEAR (reports[3].fraction, 0.96, 1e-9);
        EXPECT_EQ (reports.back().fraction, 1.0);
        EXPECT_EQ (reports.back().stage, "Ready");
        EXPECT_EQ (rig.processor.getPlaybackMode(), InstrumentPlaybackMode::Tone);
        EXPECT_TRUE (host.getRackStates() == rig.processor.getInitialFxState());
        EXPECT_TRUE (host.getGroupFxStates().empty());

        const auto audio = rig.play (c.key);
        // Early: before the mode defaults' send reverb sounds, and within the frames preloaded of a streamed
        // sample (4096, 0.043 s an octave up), which a busy machine may not have streamed in yet.
        const auto frequency = test::zeroCrossingFrequency (audio, (int)(0.005 * rate), (int)(0.04 * rate), rate);
        EXPECT_NEAR (frequency, c.frequency, c.frequency * 0.01);
    }

    // Korg samples were served from memory: nothing was written beside the sample maps.
    EXPECT_FALSE (folder.file ("kmp/Imported Korg Samples").exists());
    EXPECT_TRUE (folder.file ("yamaha/Sines Samples/Sines_1_1.wav").existsAsFile());
    EXPECT_TRUE (folder.file ("dslib/Samples/A4 Sine.wav").existsAsFile());
}

// Each importer writes its fractional values (levels, pans, tunings) with a point in a host whose LC_NUMERIC
// writes a comma: the imported document is the same text in both locales.
TEST (ImportFormatsProcessor, EachImportWritesTheSameNumbersInACommaDecimalLocale)
{
    test::ImportTestFolder folder;
    const auto exs = validExs (folder,
                               [] (test::ExsTestWriter::Zone& zone)
                               {
                                   zone.fineTune = 13;
                                   zone.pan = 20;
                                   zone.volume = -7;
                               });
    const auto kmp = validKmp (folder,
                               [] (test::KorgTestWriter::Region& region)
                               {
                                   region.level = -12;
                                   region.tune = 7;
                                   region.pan = 90;
                               });
    const auto yamaha = validYamaha (folder,
                                     [] (test::YsfcTestWriter::KeyBank& bank)
                                     {
                                         bank.level = 200;
                                         bank.pan = 80;
                                         bank.fine = 70;
                                     });
    const auto dsPreset = validDecentSamplerPreset (folder, "volume=\"-3.5dB\" pan=\"12.5\" tuning=\"0.25\"");
    const auto nki = validKontaktContainer (folder,
                                            [] (test::KontaktTestWriter::Zone& zone)
                                            {
                                                zone.gain = 0.5f;
                                                zone.pan = 0.25f;
                                            });

    using S = test::Sf2TestWriter;
    S sf2;
    const auto sample = sf2.addSample ("Ramp", 4800);
    sf2.addSimplePreset ("Ramp", sample, { S::gen (52, 13) });
    folder.file ("sf2").createDirectory();
    const auto sf2File = sf2.writeTo (folder.file ("sf2/Ramp.sf2"));

    const std::vector<std::pair<const char*, std::function<bool (OrvellaAudioProcessor&)>>> imports = {
        { "EXS", [&] (OrvellaAudioProcessor& p) { return p.loadExsInstrument (exs, nullptr, nullptr, nullptr, {}); } },
        { "KMP", [&] (OrvellaAudioProcessor& p) { return p.loadKmpFiles ({ kmp }, nullptr, nullptr, nullptr, {}); } },
        { "Yamaha",
          [&] (OrvellaAudioProcessor& p) { return p.loadYamahaInstrument (yamaha, nullptr, nullptr, nullptr, {}); } },
        { "Decent Sampler",
          [&] (OrvellaAudioProcessor& p) { return p.loadDecentSamplerPreset (dsPreset, nullptr, nullptr, nullptr, {}); } },
        { "Kontakt",
          [&] (OrvellaAudioProcessor& p) { return p.loadKontaktInstrument (nki, nullptr, nullptr, nullptr, {}); } },
        { "SF2",
          [&] (OrvellaAudioProcessor& p)
          {
              juce::String error;
              const auto loaded = p.loadSf2Preset (sf2File, 0, nullptr, &error, nullptr, {});
              EXPECT_TRUE (error.isEmpty()) << error;
              return loaded;
          } },
    };

    for (const auto& [label, import] : imports)
    {
        SCOPED_TRACE (label);
        juce::String texts[2];
        for (const auto commaLocale : { false, true })
        {
            std::optional<test::CommaDecimalLocale> comma;
            if (commaLocale)
            {
                comma.emplace();
                ASSERT_TRUE (comma->active()) << "no comma-decimal locale: install locales-all (scripts/setup)";
            }
            Rig rig;
            ASSERT_TRUE (import (rig.processor));
            // The importer's own text, as the engine keeps it (not rewritten through the model).
            texts[commaLocale ? 1 : 0] = sfz::serialiseSfz (rig.processor.getEngine().getDocument(), {});
        }
        EXPECT_EQ (texts[1], texts[0]);
        // The conversion wrote at least one fractional value (volume, pan or tune of the region); the EXS
        // conversion writes whole numbers only, the SoundFont one fractions in its envelopes (the <global>
        // compared above) wherever its file sets no level.
        if (juce::String (label) != "EXS" && juce::String (label) != "SF2")
        {
            EXPECT_TRUE (std::regex_search (texts[0].toStdString(), std::regex ("\\n(volume|pan|tune)=-?[0-9]+\\.[0-9]")))
                << texts[0];
        }
    }
}

#if defined(ORVELLA_RENDER_BINARY)
// orvella-render picks the importer by the file's extension.
TEST (ImportFormatsRender, EachFormatRendersFromTheCommandLine)
{
    test::ImportTestFolder folder;
    const auto song = folder.file ("song.mid");
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8)100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 69), 480.0);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        juce::FileOutputStream stream (song);
        ASSERT_TRUE (midi.writeTo (stream));
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& instrument :
         { validExs (folder), validKmp (folder), validYamaha (folder), validDecentSamplerPreset (folder),
           validDecentSamplerLibrary (folder), validKontaktLegacy (folder), validKontaktContainer (folder) })
    {
        SCOPED_TRACE (instrument.getFileName());
        const auto out = folder.file (instrument.getFileName() + ".wav");
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray{ ORVELLA_RENDER_BINARY, instrument.getFullPathName(),
                                                       song.getFullPathName(), out.getFullPathName() },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (60000));
        ASSERT_EQ (process.getExitCode(), 0u) << output;

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        EXPECT_GT (audio.getMagnitude (0, 0, juce::jmin (audio.getNumSamples(), 24000)), 0.05f);
    }
}
#endif
