#include "../UniqueTempFolder.h"
#include "Editing/SfzSampleExport.h"
#include "Editing/SfzSave.h"

#include "../Document/SfzEditTestText.h"
#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"
#include "Samples/SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::sfz;
using namespace orvella::sfz::testing;

namespace
{
struct TempFolder
{
    TempFolder()
        : folder (orvella::test::makeUniqueTempFolder ("OrvellaSaveTests"))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

juce::AudioBuffer<float> ramp (int frames)
{
    juce::AudioBuffer<float> buffer (1, frames);

    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, (float)i / (float)frames - 0.5f);

    return buffer;
}

/** A WAV file on disk and the sample object that plays it. */
std::shared_ptr<const engine::SampleData> writeWav (const juce::File& file, int frames)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    const auto audio = ramp (frames);
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    writer.reset();
    return std::make_shared<const engine::SampleData> (file.getFullPathName(), ramp (frames), 44100.0);
}

engine::PlaybackRegion regionPlaying (std::shared_ptr<const engine::SampleData> sample, int key)
{
    engine::PlaybackRegion region;
    region.filePath = sample != nullptr ? sample->path : juce::String();
    region.sampleText = region.filePath;
    region.keyLow = region.keyHigh = region.keyCenter = key;
    region.sample = std::move (sample);
    return region;
}

juce::StringArray regionSamples (const SfzDocument& document)
{
    juce::StringArray samples;

    for (const auto& section : document.sections)
        if (section.type == SfzSectionType::Region)
            samples.add (section.getOpcode ("sample"));

    return samples;
}
} // namespace

TEST (SampleExport, CopiesSamplesWithUniqueNamesAndClampsLoops)
{
    TempFolder temp;
    const auto kickA = writeWav (temp.folder.getChildFile ("a/kick.wav"), 100);
    const auto kickB = writeWav (temp.folder.getChildFile ("b/kick.wav"), 50);
    const auto snare = writeWav (temp.folder.getChildFile ("a/snare.wav"), 20);
    const auto imported = engine::makeImportedSampleData ("", ramp (30), 22050.0);

    engine::PlaybackInstrument instrument;
    instrument.regions = { regionPlaying (kickA, 36), regionPlaying (kickB, 37), regionPlaying (kickA, 38),
                           regionPlaying (snare, 39), regionPlaying (imported, 40) };
    instrument.regions[0].loopEnabled = true;
    instrument.regions[0].loopEnd = 100000;

    SfzDocument document = documentOf ("<control> default_path=old/ <region> sample=x");
    const auto destination = temp.folder.getChildFile ("out/Kit.sfz");
    juce::String error;
    ASSERT_TRUE (exportSfz (destination, document, &instrument, nullptr, fx::FxState{}, &error, nullptr, {})) << error;
    EXPECT_TRUE (error.isEmpty());

    EXPECT_EQ (regionSamples (document).joinIntoString ("|"),
               "Kit Samples/kick.wav|Kit Samples/kick 2.wav|Kit Samples/kick.wav|Kit Samples/snare.wav|"
               "Kit Samples/Sample 5.wav");
    EXPECT_EQ (document.sourcePath, destination.getFullPathName());

    const auto folder = temp.folder.getChildFile ("out/Kit Samples");
    EXPECT_EQ (folder.getChildFile ("kick.wav").getSize(), temp.folder.getChildFile ("a/kick.wav").getSize());
    EXPECT_EQ (folder.getChildFile ("kick 2.wav").getSize(), temp.folder.getChildFile ("b/kick.wav").getSize());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::FileInputStream (folder.getChildFile ("Sample 5.wav")), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 30);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 22050.0);

    const auto written = readSfzFile (destination.getFullPathName()).document;
    EXPECT_EQ (written.sections[1].getOpcode ("loop_end"), "99");
    EXPECT_EQ (written.sections[0].getOpcode ("global_label"), "Kit");

    for (const auto& section : written.sections)
        EXPECT_NE (section.type, SfzSectionType::Control);

    // Exporting again reuses the names and replaces the copies.
    ASSERT_TRUE (exportSfz (destination, document, &instrument, nullptr, fx::FxState{}, &error, nullptr, {})) << error;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST (SampleExport, NeverOverwritesASampleTheInstrumentReads)
{
    TempFolder temp;
    const auto other = writeWav (temp.folder.getChildFile ("elsewhere/kick.wav"), 64);
    const auto inPlace = writeWav (temp.folder.getChildFile ("Kit Samples/kick.wav"), 10);
    const auto originalBytes = temp.folder.getChildFile ("Kit Samples/kick.wav").loadFileAsString();

    engine::PlaybackInstrument instrument;
    instrument.regions = { regionPlaying (other, 36), regionPlaying (inPlace, 37) };
    SfzDocument document = documentOf ("<region> sample=x");
    juce::String error;
    ASSERT_TRUE (exportSfz (temp.folder.getChildFile ("Kit.sfz"), document, &instrument, nullptr, fx::FxState{}, &error,
                            nullptr, {}))
        << error;

    EXPECT_EQ (regionSamples (document).joinIntoString ("|"), "Kit Samples/kick 2.wav|Kit Samples/kick.wav");
    EXPECT_EQ (temp.folder.getChildFile ("Kit Samples/kick.wav").loadFileAsString(), originalBytes);
    EXPECT_EQ (temp.folder.getChildFile ("Kit Samples/kick 2.wav").getSize(),
               temp.folder.getChildFile ("elsewhere/kick.wav").getSize());
}

TEST (SampleExport, FileNamesStayInsideTheSamplesFolder)
{
    struct Case
    {
        const char* source;
        int index;
        const char* extension;
        const char* expected;
    };

    const juce::StringArray used{ "kick.wav", "kick 2.wav" };

    for (const auto& c : std::initializer_list<Case>{ { "/a/kick.wav", 0, "", "kick 3.wav" },
                                                      { "C:\\Lib\\snare.aif", 0, "", "snare.aif" },
                                                      { "", 4, ".wav", "Sample 5.wav" },
                                                      { "/k/bass.ksf", 1, ".wav", "bass.wav" },
                                                      { "/a/..", 2, "", "Sample 3.wav" },
                                                      { "/a/noext", 0, "", "noext.wav" } })
    {
        SCOPED_TRACE (c.source);
        const auto name = makeUniqueSampleFileName (c.source, used, c.index, c.extension);
        EXPECT_EQ (name, c.expected);
        EXPECT_FALSE (name.containsAnyOf ("/\\"));
    }
}

TEST (SampleExport, LoopEndsAndCleanUp)
{
    engine::PlaybackInstrument instrument;
    instrument.regions = { regionPlaying (engine::makeImportedSampleData ("/s.wav", ramp (44100), 44100.0), 60) };

    struct Case
    {
        const char* loopEnd;
        const char* expected;
    };

    for (const auto& c :
         std::initializer_list<Case>{ { "100000", "44099" }, { "-5", "0" }, { "abc", "abc" }, { "200", "200" } })
    {
        auto document = documentOf (juce::String ("<region> loop_end=") + c.loopEnd);
        clampLoopEnds (document, instrument, { 0 });
        EXPECT_EQ (document.sections[0].getOpcode ("loop_end"), c.expected);
    }

    auto document = documentOf ("<control> default_path=x/ <control> default_path=y/ note_offset=12 <region> sample=a");
    removeDefaultPath (document);
    EXPECT_EQ (flatten (document), flattenText ("<control> note_offset=12 <region> sample=a"));

    EXPECT_EQ (samplePathRelativeTo ("/lib/piano/c4.wav", juce::File ("/lib/songs/Piano.sfz")), "../piano/c4.wav");
    EXPECT_EQ (samplePathRelativeTo ("", juce::File ("/lib/Piano.sfz")), "");
}

TEST (SaveSfz, RoundTripGivesTheSavedText)
{
    TempFolder temp;
    const auto sample = writeWav (temp.folder.getChildFile ("samples/c4.wav"), 44100);
    engine::PlaybackInstrument instrument;
    instrument.sourcePath = temp.folder.getChildFile ("Piano.sfz").getFullPathName();
    instrument.regions = { regionPlaying (sample, 60), regionPlaying (sample, 62) };
    instrument.regions[1].loopEnabled = true;
    instrument.regions[1].loopEnd = 100000;
    instrument.regions[1].volume = -3.5;

    engine::GroupPlaybackState state;
    SfzDocument document = orvellaDocumentOf ("<region> sample=samples/c4.wav", instrument.sourcePath);
    juce::String error;
    ASSERT_TRUE (saveSfz (temp.folder.getChildFile ("Piano.txt"), document, &instrument, &state, fx::FxState{}, &error,
                          nullptr, {}))
        << error;

    const auto file = temp.folder.getChildFile ("Piano.sfz");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (temp.folder.getChildFile ("Piano.txt").exists());
    EXPECT_EQ (document.sourcePath, file.getFullPathName());

    const auto saved = file.loadFileAsString();
    EXPECT_TRUE (saved.startsWith ("// Orvella: Tone"));
    EXPECT_EQ (regionSamples (document).joinIntoString ("|"), "samples/c4.wav|samples/c4.wav");
    EXPECT_TRUE (saved.contains ("loop_end=44099"));

    const auto reread = readSfzFile (file.getFullPathName());
    ASSERT_TRUE (reread.error.isEmpty());
    EXPECT_EQ (serialiseSfz (reread.document, "Orvella: Tone"), saved);
    EXPECT_EQ (serialiseSfz (document, "Orvella: Tone"), saved);
}

TEST (SaveSfz, RefusesTemporarySamplesAndReportsWriteFailures)
{
    TempFolder temp;
    engine::PlaybackInstrument instrument;
    instrument.regions = { regionPlaying (engine::makeImportedSampleData ("/imported/tom.wav", ramp (10), 44100.0),
                                          45) };

    SfzDocument document = documentOf ("<region> sample=tom.wav", "/old/Drums.sfz");
    const auto before = flatten (document);
    juce::String error;
    EXPECT_FALSE (saveSfz (temp.folder.getChildFile ("Drums.sfz"), document, &instrument, nullptr, fx::FxState{},
                           &error, nullptr, {}));
    EXPECT_EQ (error, SfzSampleExportMessages::temporarySamples);
    EXPECT_EQ (error, "Imported samples are temporary. Use Export to preserve this instrument and its samples before "
                      "closing.");
    EXPECT_FALSE (temp.folder.getChildFile ("Drums.sfz").exists());
    EXPECT_EQ (flatten (document), before);
    EXPECT_EQ (document.sourcePath, "/old/Drums.sfz");

    ASSERT_TRUE (exportSfz (temp.folder.getChildFile ("Drums.sfz"), document, &instrument, nullptr, fx::FxState{},
                            &error, nullptr, {}))
        << error;
    EXPECT_TRUE (temp.folder.getChildFile ("Drums Samples/tom.wav").existsAsFile());

    engine::PlaybackInstrument onDisk;
    onDisk.regions = { regionPlaying (writeWav (temp.folder.getChildFile ("s.wav"), 8), 60) };
    auto kept = documentOf ("<region> sample=s.wav", "/old/Kept.sfz");
    EXPECT_FALSE (saveSfz (temp.folder.getChildFile ("missing/folder/Kept.sfz"), kept, &onDisk, nullptr, fx::FxState{},
                           &error, nullptr, {}));
    EXPECT_EQ (error, "Could not write SFZ file.");
    EXPECT_EQ (kept.sourcePath, "/old/Kept.sfz");
}

TEST (SaveSfz, FactoryDestinationsAndUnavailableSources)
{
    TempFolder temp;
    engine::PlaybackInstrument instrument;
    instrument.regions = { regionPlaying (writeWav (temp.folder.getChildFile ("s.wav"), 8), 60) };
    auto document = documentOf ("<region> sample=s.wav", "/old/Lib.sfz");
    const auto insidePackage = temp.folder.getChildFile ("Factory.sfzlib/Piano.sfz");
    juce::String error;

    EXPECT_FALSE (saveSfz (insidePackage, document, &instrument, nullptr, fx::FxState{}, &error, nullptr, {}));
    EXPECT_EQ (error, "Factory instruments are read-only. Use Save As to create your own SFZ file.");
    EXPECT_FALSE (exportSfz (insidePackage, document, &instrument, nullptr, fx::FxState{}, &error, nullptr, {}));
    EXPECT_EQ (error, "Factory instruments are read-only. Choose a destination outside the .sfzlib archive.");
    EXPECT_EQ (document.sourcePath, "/old/Lib.sfz");

    // A streamed sample whose file has gone cannot be written from memory.
    engine::PlaybackInstrument vanished;
    vanished.regions = { regionPlaying (std::make_shared<const engine::SampleData> (
                                            temp.folder.getChildFile ("gone.wav").getFullPathName(), 44100.0, 100, 1),
                                        60) };
    EXPECT_FALSE (exportSfz (temp.folder.getChildFile ("V.sfz"), document, &vanished, nullptr, fx::FxState{}, &error,
                             nullptr, {}));
    EXPECT_EQ (error, SfzSampleExportMessages::sourceUnavailable);
    EXPECT_FALSE (temp.folder.getChildFile ("V.sfz").exists());
    EXPECT_EQ (document.sourcePath, "/old/Lib.sfz");
}
