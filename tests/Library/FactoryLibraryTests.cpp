#include "Document/SfzDialect.h"
#include <gtest/gtest.h>

#include "Library/DownloadServer.h"
#include "Library/LibraryDownloadInstaller.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryMetadataLoading.h"
#include "Library/LibrarySettingsOperations.h"
#include "Library/ReleaseVersions.h"
#include "Library/SfzLibraryArchive.h"
#include "LibraryTestFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <map>
#include <set>

#if defined(ORVELLA_PACK_BINARY) && defined(ORVELLA_RENDER_BINARY)

using namespace orvella::library;
using namespace orvella::library_settings;

namespace
{
const juce::File soundFont ("/usr/share/sounds/sf2/TimGM6mb.sf2");

bool run (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;

    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;

    output = process.readAllProcessOutput();
    return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
}

void writeOneNote (const juce::File& file)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    juce::FileOutputStream stream (file);
    midi.writeTo (stream);
}

float peakOf (const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));

    if (reader == nullptr)
        return 0.0f;

    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, (int)reader->lengthInSamples, 0, true, true);
    return audio.getMagnitude (0, audio.getNumSamples());
}
} // namespace

TEST (FactoryLibrary, BuildsInstallsListsAndPlaysFromInsideThePackage)
{
    if (!soundFont.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";

    orvella::test::LibraryTestFolder folder;
    const auto served = folder.file ("Server/Downloads/Orvella");
    juce::String output;
    ASSERT_TRUE (
        run ({ ORVELLA_PACK_BINARY, "factory", soundFont.getFullPathName(), served.getFullPathName() }, output))
        << output;

    const auto built = served.getChildFile ("Library.sfzlib");
    ASSERT_TRUE (built.existsAsFile());
    EXPECT_LT (built.getSize(), (juce::int64)50 * 1024 * 1024);
    const auto manifest = parseReleaseManifest (served.getChildFile ("version.txt").loadFileAsString());
    EXPECT_TRUE (manifest.valid);
    EXPECT_EQ (manifest.applicationVersion, installedApplicationVersion);
    EXPECT_EQ (readPackageReleaseVersion (built), manifest.libraryVersion);

    // Samples are shared: each sound is stored once, and some serve more than one instrument.
    {
        const auto archive = getCachedArchive (built);
        ASSERT_NE (archive, nullptr);
        std::set<juce::String> contents;
        std::map<juce::String, std::set<juce::String>> users;
        int samples = 0;

        for (const auto& entry : archive->getEntries())
        {
            const auto path = built.getChildFile (entry.path);

            if (entry.path.startsWith ("Samples/"))
            {
                ++samples;
                auto stream = openLibraryFile (path);
                ASSERT_NE (stream, nullptr);
                EXPECT_TRUE (contents.insert (juce::SHA256 (*stream).toHexString()).second) << entry.path;
            }
            else if (entry.path.endsWith (".sfz"))
            {
                for (const auto& line : juce::StringArray::fromLines (readLibraryFileAsString (path)))
                    if (line.startsWith ("sample="))
                        users[line.fromFirstOccurrenceOf ("=", false, false)].insert (entry.path);
            }
        }

        EXPECT_EQ ((int)users.size(), samples) << "every stored sample is played";
        EXPECT_TRUE (
            std::any_of (users.begin(), users.end(), [] (const auto& used) { return used.second.size() > 1; }));
    }

    // A first run: the offer installs the served package from a file URL.
    const auto appData = folder.file ("AppData");
    const orvella::test::RedirectedApplicationData redirected (appData);
    const auto factory = folder.file ("Factory");
    const auto user = folder.file ("User");
    user.createDirectory();
    orvella::test::writeLocationFile (appData, "location.xml", "KelvaneLibraryLocation", factory);
    orvella::test::writeLocationFile (appData, "user-location.xml", "KelvaneUserLibraryLocation", user);
    setDownloadBaseOverride (juce::URL (folder.file ("Server")).toString (false));

    {
        orvella::library::LibraryDownloadInstaller installer;
        installer.start();

        for (int i = 0; i < 4000 && !installer.isFinished(); ++i)
            juce::Thread::sleep (5);

        ASSERT_TRUE (installer.isFinished());
        juce::String message;
        EXPECT_TRUE (installer.getResult (message)) << message;
    }

    setDownloadBaseOverride ({});
    const auto installed = factory.getChildFile ("Library.sfzlib");
    ASSERT_TRUE (installed.existsAsFile());

    const SettingsSectionStore store{ [&] (const juce::String&) -> std::unique_ptr<juce::XmlElement>
                                      { return nullptr; },
                                      [&] (const juce::XmlElement&) { return true; } };
    const auto settings = loadMetadata (readLibrarySettings (store));
    const auto piano = installed.getChildFile ("Pianos/Grand Piano.sfz").getFullPathName();
    const auto kit = installed.getChildFile ("Drums/Standard Kit.sfz").getFullPathName();

    EXPECT_EQ (settings.factoryPath, factory);
    EXPECT_EQ (settings.files.size(), 13);
    EXPECT_GE (settings.categories.size(), 6);

    for (const auto* category : { "Pianos", "Organs", "Strings", "Brass", "Drums" })
        EXPECT_TRUE (settings.categories.contains (category)) << category;

    ASSERT_EQ (settings.fileCategories.count (piano), 1u);
    EXPECT_EQ (settings.fileCategories.at (piano), "Pianos");
    EXPECT_EQ (settings.fileCategories.at (kit), "Drums");
    EXPECT_EQ (formatProgramChangeAddress (settings.programChanges.at (piano)), "000.000.000");
    EXPECT_EQ (formatProgramChangeAddress (settings.programChanges.at (kit)), "120.000.000");
    EXPECT_EQ (formatProgramChangeAddress (
                   settings.programChanges.at (installed.getChildFile ("Brass/Trumpet.sfz").getFullPathName())),
               "000.000.056");
    EXPECT_EQ (settings.startupPatch.getFullPathName(), piano);

    const auto song = folder.file ("note.mid");
    const auto rendered = folder.file ("piano.wav");
    writeOneNote (song);
    ASSERT_TRUE (run ({ ORVELLA_RENDER_BINARY, piano, song.getFullPathName(), rendered.getFullPathName() }, output))
        << output;
    EXPECT_GT (peakOf (rendered), 0.01f) << "the piano sounds from inside the package";

    // The import writes each instrument in the format's own opcodes, with its envelopes and levels,
    // and names the layout in a first line that keeps that reading.
    for (const auto& [path, line] : { std::pair<juce::String, const char*>{ piano, orvella::sfz::dialect_lines::standardTone },
                                      { kit, orvella::sfz::dialect_lines::standardDrums } })
    {
        const auto text = readLibraryFileAsString (juce::File (path));
        EXPECT_EQ (juce::StringArray::fromLines (text)[0], line) << path;
        EXPECT_EQ (orvella::sfz::readFileMark (text).dialect, orvella::sfz::SfzDialect::Standard) << path;
        EXPECT_TRUE (text.contains ("ampeg_release=")) << path;
    }
}

#endif

#if defined(ORVELLA_STANDALONE_BINARY)
using namespace orvella::library;

// The library the build ships beside the program: the General MIDI set of FluidR3_GM with its
// licence, every sound stored once at the bank's own 16 bits, under 60 MB.
TEST (FactoryLibrary, TheShippedLibraryIsTheFluidSetWithEachSampleOnceUnderSixtyMegabytes)
{
    const auto package = juce::File (ORVELLA_STANDALONE_BINARY)
                             .getSiblingFile ("factory-library")
                             .getChildFile ("Downloads/Orvella")
                             .getChildFile (factoryPackageName);
    if (!package.existsAsFile())
        GTEST_SKIP() << "the factory_library target was not built";

    EXPECT_LT (package.getSize(), 60 * 1000 * 1000);
    const auto archive = getCachedArchive (package);
    ASSERT_NE (archive, nullptr);
    EXPECT_EQ (archive->getPatches().size(), 13u);
    EXPECT_TRUE (readLibraryFileAsString (package.getChildFile ("Licence.txt")).contains ("Frank Wen"));

    std::set<juce::String> contents;
    for (const auto& entry : archive->getEntries())
    {
        if (!entry.path.startsWith ("Samples/"))
            continue;
        auto stream = openLibraryFile (package.getChildFile (entry.path));
        ASSERT_NE (stream, nullptr);
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes);
        EXPECT_TRUE (contents.insert (juce::SHA256 (bytes).toHexString()).second) << entry.path;

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        ASSERT_NE (reader, nullptr) << entry.path;
        EXPECT_EQ (reader->bitsPerSample, 16u) << entry.path;
    }
    EXPECT_GT (contents.size(), 100u);
}
#endif
