#include "Import/ExsConversion.h"

#include "ExsTestWriter.h"
#include "ImportTestFolder.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using W = test::ExsTestWriter;

W::Zone zone (std::uint8_t low, std::uint8_t high, int index = 0)
{
    W::Zone z;
    z.lowKey = low;
    z.highKey = high;
    z.sampleIndex = index;
    return z;
}

W::Reference reference (const std::string& fileName, const std::string& folder = {})
{
    W::Reference r;
    r.fileName = fileName;
    r.folder = folder;
    return r;
}

/** name=value of every opcode of the document's regions, one line per region. */
juce::StringArray regionLines (const sfz::SfzDocument& document, bool withSample = false)
{
    juce::StringArray lines;
    for (const auto& section : document.sections)
    {
        if (section.type != sfz::SfzSectionType::Region)
            continue;
        juce::StringArray parts;
        for (const auto& o : section.opcodes)
            if (withSample || o.name != "sample")
                parts.add (o.name + "=" + o.value);
        lines.add (parts.joinIntoString (" "));
    }
    return lines;
}
} // namespace

TEST (ExsReader, ByteOrderComesFromTheFirstSignatureAndTheSizeByteTopBitIsIgnored)
{
    test::ImportTestFolder folder;

    for (const bool bigEndian : { false, true })
        for (const bool topBit : { false, true })
        {
            SCOPED_TRACE ((bigEndian ? "big-endian" : "little-endian") + juce::String (topBit ? " top bit" : ""));
            W w (bigEndian);
            w.topBitInSizeByte = topBit;
            w.addInstrument ("Strings", 40);
            auto z = zone (10, 20);
            z.sampleStart = 1000;
            z.sampleEnd = 300000; // spans bytes in both orders
            z.loopStart = -5;
            z.dataSize = 300; // a longer zone chunk: the next chunk starts after its data
            w.addZone (z);
            w.addReference (reference ("a.wav"));

            const auto r = readExsInstrument (w.writeTo (folder.file ("order.exs")));
            ASSERT_TRUE (r.error.isEmpty()) << r.error;
            EXPECT_EQ (r.name, "Strings");
            ASSERT_EQ (r.zones.size(), 1u);
            EXPECT_EQ (r.zones[0].sampleStart, 1000);
            EXPECT_EQ (r.zones[0].sampleEnd, 300000);
            EXPECT_EQ (r.zones[0].loopStart, -5);
            EXPECT_EQ (r.zones[0].lowKey, 10);
            ASSERT_EQ (r.sampleReferences.size(), 1u);
            EXPECT_EQ (r.sampleReferences[0].fileName, "a.wav");
        }

    // A later chunk written in the other order is read in the file's order: its size bytes then say 0x5500.
    W big (true);
    big.addZone (zone (0, 127));
    W little (false);
    little.addReference (reference ("b.wav"));
    big.chunks.push_back (little.chunks[0]);
    EXPECT_EQ (readExsInstrument (big.writeTo (folder.file ("mixed.exs"))).error, "EXS file ends inside a chunk.");
}

TEST (ExsReader, ChunksBelowTheirSizeLimitsArePassedOver)
{
    struct Case
    {
        int zoneSize, referenceSize;
        size_t zones, references;
        const char* fileName; // of the one reference, when read
    };
    const Case cases[] = {
        { 95, 676, 0, 1, "file.wav" }, { 96, 676, 1, 1, "file.wav" }, { 96, 335, 1, 0, "" },
        { 96, 336, 1, 1, "RefName" },  { 96, 675, 1, 1, "RefName" },  { 96, 676, 1, 1, "file.wav" },
    };

    test::ImportTestFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zoneSize) + "/" + juce::String (c.referenceSize));
        W w;
        w.addZone (zone (0, 127));
        w.chunks.back().resize (84 + (size_t)c.zoneSize);
        w.chunks.back()[4] = (char)(c.zoneSize & 0xff);
        w.chunks.back()[5] = (char)(c.zoneSize >> 8);
        auto ref = reference ("file.wav");
        ref.name = "RefName";
        ref.dataSize = c.referenceSize;
        w.addReference (ref);

        const auto r = readExsInstrument (w.writeTo (folder.file ("limits.exs")));
        EXPECT_EQ (r.zones.size(), c.zones);
        EXPECT_EQ (r.sampleReferences.size(), c.references);
        if (!r.sampleReferences.empty())
        {
            EXPECT_EQ (r.sampleReferences[0].fileName, juce::String (c.fileName));
        }
    }
}

TEST (ExsReader, BrokenFilesGiveTheirTexts)
{
    test::ImportTestFolder folder;
    int written = 0;
    const auto write = [&] (const std::string& bytes)
    {
        const auto file = folder.file ("broken" + juce::String (++written) + ".exs");
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    };

    W good;
    good.addZone (zone (0, 127));
    good.addReference (reference ("a.wav"));
    const auto valid = good.build();

    W noZones;
    noZones.addReference (reference ("a.wav"));
    W noReferences;
    noReferences.addZone (zone (0, 127));
    auto badSignature = valid;
    badSignature.replace (84 + 96 + 16, 4, "ABCD");

    struct Case
    {
        const char* label;
        juce::File file;
        juce::String error;
    };
    const Case cases[] = {
        { "missing", folder.file ("absent.exs"), "Could not read EXS instrument." },
        { "83 bytes", write (valid.substr (0, 83)), "Could not read EXS instrument." },
        { "cut in a chunk", write (valid.substr (0, valid.size() - 1)), "EXS file ends inside a chunk." },
        { "bad signature", write (badSignature), "Invalid EXS chunk header." },
        { "84 trailing bytes", write (valid + std::string (84, 'x')), "Invalid EXS chunk header." },
        { "83 trailing bytes", write (valid + std::string (83, 'x')), "" },
        { "no zones", noZones.writeTo (folder.file ("nozones.exs")),
          "EXS instrument does not contain importable zones." },
        { "no references", noReferences.writeTo (folder.file ("norefs.exs")),
          "EXS instrument does not contain sample references." },
    };

    for (const auto& c : cases)
    {
        const auto r = convertExsInstrumentToSfz (c.file);
        EXPECT_EQ (r.error, c.error) << c.label;
        if (c.error.isNotEmpty())
        {
            EXPECT_TRUE (r.document.sections.empty()) << c.label;
            EXPECT_TRUE (r.name.isEmpty()) << c.label;
        }
    }
}

TEST (ExsConversion, ZonesBecomeRegionsOfOneGroup)
{
    struct Case
    {
        const char* label;
        W::Zone zone;
        const char* opcodes;
        const char* warnings;
    };
    const auto with = [] (auto change)
    {
        auto z = zone (0, 127);
        z.name = "";
        change (z);
        return z;
    };
    const Case cases[] = {
        { "defaults", with ([] (W::Zone&) {}), "region_label=a.wav", "" },
        { "ranges and tuning",
          with (
              [] (W::Zone& z)
              {
                  z.name = "Z";
                  z.lowKey = 36;
                  z.highKey = 200; // clamps to 127
                  z.lowVelocity = 20;
                  z.highVelocity = 100;
                  z.rootKey = 200;
                  z.fineTune = -12;
                  z.volume = -6;
                  z.pan = 30;
              }),
          "region_label=Z lokey=36 lovel=20 hivel=100 pitch_keycenter=127 tune=-12 volume=-6 pan=30", "" },
        { "offsets", with ([] (W::Zone& z) { z.sampleStart = 10, z.sampleEnd = 5; }), "region_label=a.wav offset=10",
          "" },
        { "end only", with ([] (W::Zone& z) { z.sampleEnd = 5; }), "region_label=a.wav end=5", "" },
        { "no tracking", with ([] (W::Zone& z) { z.options = 2; }), "region_label=a.wav pitch_keytrack=0", "" },
        { "one-shot reverse",
          with ([] (W::Zone& z) { z.options = 5, z.loopOptions = 1, z.loopStart = 1, z.loopEnd = 9; }),
          "region_label=a.wav loop_mode=one_shot", "" },
        { "loop", with ([] (W::Zone& z) { z.loopOptions = 1, z.loopStart = 10, z.loopEnd = 90; }),
          "region_label=a.wav loop_mode=loop_continuous loop_start=10 loop_end=90", "" },
        { "reverse loop",
          with ([] (W::Zone& z) { z.options = 4, z.loopOptions = 1, z.loopStart = 10, z.loopEnd = 90; }),
          "region_label=a.wav loop_mode=loop_continuous loop_start=10 loop_end=90",
          "Reverse EXS loop directions were imported as forward loops.\n" },
        { "empty loop reverse",
          with ([] (W::Zone& z) { z.options = 4, z.loopOptions = 1, z.loopStart = 10, z.loopEnd = 10; }),
          "region_label=a.wav", "Reverse-only EXS zones were imported as forward playback.\n" },
    };

    test::ImportTestFolder folder;
    folder.file ("a.wav").replaceWithText ("x");

    for (const auto& c : cases)
    {
        W w;
        w.addZone (c.zone);
        w.addReference (reference ("a.wav"));
        const auto file = w.writeTo (folder.file ("zones.exs"));
        const auto r = convertExsInstrumentToSfz (file);
        ASSERT_TRUE (r.error.isEmpty()) << c.label << ": " << r.error;
        EXPECT_EQ (r.name, "zones") << c.label;
        EXPECT_EQ (r.document.sourcePath, file.getFullPathName()) << c.label;
        ASSERT_EQ (r.document.sections.size(), 2u) << c.label;
        EXPECT_EQ (r.document.sections[0].type, sfz::SfzSectionType::Group);
        EXPECT_EQ (r.document.sections[0].getOpcode ("group_label"), "Group 1");
        EXPECT_EQ (regionLines (r.document)[0], c.opcodes) << c.label;
        EXPECT_EQ (r.document.sections[1].getOpcode ("sample"), folder.file ("a.wav").getFullPathName());
        EXPECT_EQ (r.warnings, c.warnings) << c.label;
    }
}

TEST (ExsConversion, InvalidZonesAreSkippedAndCounted)
{
    test::ImportTestFolder folder;
    W w;
    w.addZone (zone (50, 40));     // keys reversed
    w.addZone (zone (0, 127, -1)); // no reference
    w.addZone (zone (0, 127, 1));  // past the last reference
    auto velocities = zone (0, 127);
    velocities.lowVelocity = 100;
    velocities.highVelocity = 99;
    w.addZone (velocities);
    w.addReference (reference ("a.wav"));

    auto r = convertExsInstrumentToSfz (w.writeTo (folder.file ("bad.exs")));
    EXPECT_EQ (r.error, "EXS instrument does not contain valid sample-map regions.");
    EXPECT_EQ (r.warnings, "4 EXS zones were skipped because their sample reference or range is invalid.\n");

    w.addZone (zone (60, 72));
    r = convertExsInstrumentToSfz (w.writeTo (folder.file ("bad.exs")));
    EXPECT_TRUE (r.error.isEmpty());
    EXPECT_EQ (regionLines (r.document).size(), 1);
    EXPECT_EQ (r.warnings, "4 EXS zones were skipped because their sample reference or range is invalid.\n");
}

TEST (ExsConversion, SamplesAreFoundWhereverTheReferencePoints)
{
    test::ImportTestFolder folder;
    const auto exs = folder.file ("Inst/piano.exs");
    const auto write = [] (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
        return f;
    };
    const auto direct = write (folder.file ("Lib/Direct.wav"));
    const auto inFolder = write (folder.file ("Lib/Named.wav"));
    const auto beside = write (folder.file ("Inst/beside.wav"));
    const auto deep = write (folder.file ("Inst/Samples/Deep/Only Deep.AIF"));
    const auto libFolder = folder.file ("Lib").getFullPathName();

    struct Case
    {
        const char* label;
        W::Reference reference;
        juce::String expected; // full path; relative when not found
    };
    const Case cases[] = {
        { "folder text names the file", reference ("ignored.wav", direct.getFullPathName().toStdString()),
          direct.getFullPathName() },
        { "file in the folder", reference ("Named.wav", libFolder.toStdString()), inFolder.getFullPathName() },
        { "file in the folder, other case and backslashes",
          reference ("NAMED.WAV", libFolder.replaceCharacter ('/', '\\').toStdString()), inFolder.getFullPathName() },
        { "beside the instrument", reference ("BESIDE.wav", "/nowhere"), beside.getFullPathName() },
        { "only deep below, other case", reference ("only deep.aif"), deep.getFullPathName() },
        { "Mac path falls through to the search", reference ("Only Deep.aif", "Macintosh HD:Samples:"),
          deep.getFullPathName() },
        { "drive letter falls through to the search", reference ("Only Deep.aif", "C:\\Lib"), deep.getFullPathName() },
        { "Windows path in the file name", reference ("D:\\Old\\beside.wav"), beside.getFullPathName() },
        { "not found", reference ("Missing.wav", libFolder.toStdString()), "Missing.wav" },
    };

    for (const auto& c : cases)
    {
        W w;
        w.addZone (zone (0, 127));
        w.addReference (c.reference);
        const auto r = convertExsInstrumentToSfz (w.writeTo (exs));
        ASSERT_TRUE (r.error.isEmpty()) << c.label;
        EXPECT_EQ (r.document.sections[1].getOpcode ("sample"), c.expected) << c.label;
    }
}
} // namespace orvella::engine
