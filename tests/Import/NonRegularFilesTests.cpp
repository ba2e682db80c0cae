// Every reader, given a FIFO, a socket or a device where it expects a file, answers at once as it
// answers for a missing file. A FIFO without a writer blocks a plain open() forever.

#include "Document/SfzReader.h"
#include "FX/Nam/NamModelFile.h"
#include "Import/DecentSamplerLibrary.h"
#include "Import/DecentSamplerPreset.h"
#include "Import/ExsConversion.h"
#include "Import/KmpConversion.h"
#include "Import/KontaktInstrumentReader.h"
#include "Import/Sf2Reader.h"
#include "Import/YamahaReader.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LibraryMetadata.h"
#include "Library/LibraryMetadataLoading.h"
#include "Library/LibraryScan.h"
#include "Library/SettingsFolders.h"
#include "Model/DefaultSettingsFile.h"
#include "Model/ScalaFiles.h"
#include "Samples/SampleLoaders.h"

#include "../Plugin/PluginTestFolder.h"
#include "DecentSamplerTestFiles.h"
#include "ExsTestWriter.h"
#include "ImportTestFolder.h"
#include "KontaktTestWriter.h"
#include "KorgTestWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orvella::engine
{
namespace
{
using namespace std::chrono_literals;

enum class Kind
{
    fifo,
    socket,
    deviceLink
};

const char* nameOf (Kind kind)
{
    return kind == Kind::fifo ? "FIFO" : kind == Kind::socket ? "socket" : "link to /dev/null";
}

/** Puts the non-regular file at the path; the socket stays bound while the object lives. */
struct NonRegularFile
{
    NonRegularFile (const juce::File& at, Kind kindIn)
        : file (at)
        , kind (kindIn)
    {
        file.getParentDirectory().createDirectory();
        const auto* path = file.getFullPathName().toRawUTF8();

        if (kind == Kind::fifo)
        {
            made = ::mkfifo (path, 0600) == 0;
        }
        else if (kind == Kind::deviceLink)
        {
            made = ::symlink ("/dev/null", path) == 0;
        }
        else
        {
            descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // A socket's address holds about 100 bytes: bound by its name from inside its folder, a
            // deep temporary folder does not matter.
            const auto previous = juce::File::getCurrentWorkingDirectory();
            file.getParentDirectory().setAsCurrentWorkingDirectory();
            const auto* name = file.getFileName().toRawUTF8();
            const auto length = std::strlen (name);
            made = descriptor >= 0 && length < sizeof (address.sun_path);
            if (made)
            {
                std::memcpy (address.sun_path, name, length + 1);
                made = ::bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
            }
            previous.setAsCurrentWorkingDirectory();
        }
    }

    ~NonRegularFile()
    {
        if (descriptor >= 0)
            ::close (descriptor);
        ::unlink (file.getFullPathName().toRawUTF8());
    }

    /** Lets a reader that blocked in open() or read() go on: a writer comes and leaves at once. */
    void release() const
    {
        if (kind != Kind::fifo)
            return;
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    }

    juce::File file;
    Kind kind;
    int descriptor = -1;
    bool made = false;
};

/** The reader's answer, or none when it did not finish within the limit (it is then released and joined). */
std::optional<juce::String> readWithin (std::chrono::milliseconds limit, const NonRegularFile& blocker,
                                        const std::function<juce::String()>& read)
{
    std::promise<juce::String> answer;
    auto future = answer.get_future();
    std::thread reader ([&] { answer.set_value (read()); });

    const auto finished = future.wait_for (limit) == std::future_status::ready;
    while (future.wait_for (10ms) != std::future_status::ready)
        blocker.release();
    reader.join();

    if (!finished)
        return std::nullopt;
    return future.get();
}

juce::String sampleMessage (const juce::File& file, bool streamed)
{
    juce::String error;
    if (streamed)
        StreamedSampleLoader (std::make_shared<SampleStreamingManager>()).load (file, {}, error);
    else
        WholeSampleLoader().load (file, error);
    return error;
}

juce::String conversionMessage (const ConvertedDocument& converted)
{
    return converted.error + " | " + converted.warnings;
}

juce::File writeKmp (const juce::File& folder, const std::string& ksfName)
{
    using W = test::KorgTestWriter;
    W::Region region;
    region.ksfName = ksfName;
    return W::write (folder.getChildFile ("One.kmp"), W::kmp ("Keys", { region }));
}

juce::File writeExs (const juce::File& folder, const std::string& sampleName)
{
    test::ExsTestWriter exs;
    exs.addInstrument ("Keys");
    exs.addZone ({});
    test::ExsTestWriter::Reference reference;
    reference.fileName = sampleName;
    exs.addReference (reference);
    return exs.writeTo (folder.getChildFile ("Keys.exs"));
}

juce::File writeLegacyNki (const juce::File& folder, const juce::String& sampleName)
{
    const juce::String text = "<?xml version=\"1.0\"?><NiSS_Program><Groups><NiSS_Group name=\"G\"/></Groups><Zones>"
                              "<NiSS_Zone><Sample><V name=\"file\" value=\"" +
                              sampleName + "\"/></Sample></NiSS_Zone></Zones></NiSS_Program>";
    return test::KontaktTestWriter::writeLegacyInstrument (folder.getChildFile ("Keys.nki"), text.toRawUTF8(),
                                                           text.getNumBytesAsUTF8());
}

juce::File writeDecentSamplerPreset (const juce::File& folder, const juce::String& sampleName)
{
    const auto preset = folder.getChildFile ("Keys.dspreset");
    preset.replaceWithText (
        test::decentSamplerPreset ("<group name=\"G\"><sample path=\"" + sampleName + "\"/></group>"));
    return preset;
}

struct Row
{
    const char* what;
    juce::String expected;                                       // the path, below the folder, that is not a file
    std::function<void (const juce::File& folder)> prepare;      // the files around it
    std::function<juce::String (const juce::File& folder)> read; // the reader's messages
};

std::vector<Row> readerRows()
{
    const std::function<void (const juce::File&)> none = [] (const juce::File&) {};
    return {
        { "whole sample", "x.wav", none,
          [] (const juce::File& f) { return sampleMessage (f.getChildFile ("x.wav"), false); } },
        { "streamed sample", "x.wav", none,
          [] (const juce::File& f) { return sampleMessage (f.getChildFile ("x.wav"), true); } },
        { "SFZ file", "a.sfz", none,
          [] (const juce::File& f) { return sfz::readSfzFile (f.getChildFile ("a.sfz").getFullPathName()).error; } },
        { "package of an SFZ file", "p.sfzlib", none,
          [] (const juce::File& f)
          { return sfz::readSfzFile (f.getChildFile ("p.sfzlib").getFullPathName() + "/a.sfz").error; } },
        { "file an SFZ file includes", "inc.sfzh",
          [] (const juce::File& f)
          { f.getChildFile ("a.sfz").replaceWithText ("#include \"inc.sfzh\"\n<region> sample=x.wav\n"); },
          [] (const juce::File& f)
          {
              const auto read = sfz::readSfzFile (f.getChildFile ("a.sfz").getFullPathName());
              return read.error + " | " + read.warnings + " | " + juce::String ((int)read.document.sections.size());
          } },
        { "KSF of a KMP", "S.KSF", [] (const juce::File& f) { writeKmp (f, "S.KSF"); },
          [] (const juce::File& f)
          {
              const auto result = convertKmpFiles ({ f.getChildFile ("One.kmp") });
              return result.error + " | " + result.warnings;
          } },
        { "KMP", "One.kmp", none,
          [] (const juce::File& f) { return readKmpMultisample (f.getChildFile ("One.kmp")).error; } },
        { "sample of an EXS", "x.wav", [] (const juce::File& f) { writeExs (f, "x.wav"); },
          [] (const juce::File& f)
          {
              const auto result = convertExsInstrumentToSfz (f.getChildFile ("Keys.exs"));
              juce::String text = result.error;
              for (const auto& section : result.document.sections)
                  text << " " << section.getOpcode ("sample");
              return text;
          } },
        { "EXS", "Keys.exs", none,
          [] (const juce::File& f) { return convertExsInstrumentToSfz (f.getChildFile ("Keys.exs")).error; } },
        { "Yamaha library", "Lib.x7u", none,
          [] (const juce::File& f) { return readYamahaWaveformMap (f.getChildFile ("Lib.x7u")).error; } },
        { "SoundFont", "a.sf2", none,
          [] (const juce::File& f) { return readSf2File (f.getChildFile ("a.sf2"), true).error; } },
        { "sample of a Kontakt instrument", "x.wav", [] (const juce::File& f) { writeLegacyNki (f, "x.wav"); },
          [] (const juce::File& f)
          { return conversionMessage (convertKontaktInstrumentToSfz (f.getChildFile ("Keys.nki"))); } },
        { "Kontakt instrument", "Keys.nki", none,
          [] (const juce::File& f)
          { return conversionMessage (convertKontaktInstrumentToSfz (f.getChildFile ("Keys.nki"))); } },
        { "sample entry of a Decent Sampler preset", "x.wav",
          [] (const juce::File& f) { writeDecentSamplerPreset (f, "x.wav"); },
          [] (const juce::File& f)
          { return conversionMessage (convertDecentSamplerPreset (f.getChildFile ("Keys.dspreset"))); } },
        { "Decent Sampler preset", "Keys.dspreset", none,
          [] (const juce::File& f)
          { return conversionMessage (convertDecentSamplerPreset (f.getChildFile ("Keys.dspreset"))); } },
        { "Decent Sampler library", "Keys.dslibrary", none,
          [] (const juce::File& f)
          { return conversionMessage (convertDecentSamplerPreset (f.getChildFile ("Keys.dslibrary"))); } },
        { "Scala scale", "a.scl", none,
          [] (const juce::File& f) { return readSclFile (f.getChildFile ("a.scl"), {}).error; } },
        { "keyboard map", "a.kbm", none,
          [] (const juce::File& f) { return readKbmFile (f.getChildFile ("a.kbm"), {}).error; } },
        { "amplifier model", "a.nam", none,
          [] (const juce::File& f)
          {
              juce::String error;
              fx::readNamModelFile (f.getChildFile ("a.nam"), &error);
              return error;
          } },
        { "instrument in the library scan", "Lib/x.sfz",
          [] (const juce::File& f) { f.getChildFile ("Lib").createDirectory(); },
          [] (const juce::File& f)
          {
              library_settings::LibrarySettings settings;
              settings.path = f.getChildFile ("Lib");
              return juce::String ((int)library_scan::scanLibrary (settings, true, {}).size());
          } },
        { "library metadata", juce::String ("Lib/") + library_settings::metadataFileName,
          [] (const juce::File& f) { f.getChildFile ("Lib").createDirectory(); },
          [] (const juce::File& f)
          {
              library_settings::LibrarySettings settings;
              settings.path = f.getChildFile ("Lib");
              return library_settings::loadMetadata (settings).categories.joinIntoString (",");
          } },
        { "defaults file", DefaultSettingsFile::fileName, none,
          [] (const juce::File&)
          {
              return juce::String (DefaultSettingsFile::loadStored (InstrumentPlaybackMode::Tone).has_value() ? "stored"
                                                                                                              : "none");
          } },
    };
}
} // namespace

TEST (NonRegularFiles, EveryReaderAnswersAtOnceAsForAMissingFile)
{
    for (const auto kind : { Kind::fifo, Kind::socket, Kind::deviceLink })
    {
        for (const auto& row : readerRows())
        {
            // The data folder holds the defaults file.
            test::PluginTestFolder data;
            const auto folder = row.expected == DefaultSettingsFile::fileName ? library_settings::getSettingsFolder()
                                                                              : data.root.getChildFile ("files");
            folder.createDirectory();
            row.prepare (folder);
            const auto missing = row.read (folder);

            const NonRegularFile blocker (folder.getChildFile (row.expected), kind);
            ASSERT_TRUE (blocker.made) << row.what << ", " << nameOf (kind);
            const auto answer = readWithin (1000ms, blocker, [&] { return row.read (folder); });

            ASSERT_TRUE (answer.has_value()) << row.what << " blocked on a " << nameOf (kind);
            EXPECT_EQ (*answer, missing) << row.what << ", " << nameOf (kind);
        }
    }
}
} // namespace orvella::engine
