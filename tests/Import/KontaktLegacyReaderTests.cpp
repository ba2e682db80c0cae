#include "Import/KontaktInstrumentReader.h"
#include "Import/KontaktLegacyReader.h"

#include "ImportTestFolder.h"
#include "KontaktTestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using Bytes = test::KontaktTestWriter::Bytes;

Bytes zlib (const juce::String& text, int level = -1)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip (out, level);
        zip.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

Bytes raw (const std::string& s)
{
    return Bytes (s.begin(), s.end());
}

const juce::String smallMap = "<?xml version=\"1.0\"?><NiSS_Program name=\"Map\"><Groups><NiSS_Group/></Groups>"
                              "<Zones><NiSS_Zone><Sample><V name=\"file\" value=\"a.wav\"/></Sample></NiSS_Zone>"
                              "</Zones></NiSS_Program>";

juce::String found (const Bytes& file)
{
    const auto root = findLegacyKontaktXml (file.data(), file.size());
    return root == nullptr ? juce::String ("<none>") : root->getStringAttribute ("name", "<unnamed>");
}

TEST (KontaktLegacyReader, FindsTheMapStreamAmongOtherBytes)
{
    auto damaged = zlib (smallMap + juce::String::repeatedString (" ", 4000));
    damaged.resize (damaged.size() - 6); // the end of the stream and its checksum are gone

    const auto utf8Bom = juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")) + smallMap;
    const auto otherRoot =
        smallMap.replace ("NiSS_Program name=\"Map\"", "Other name=\"Other\"").replace ("</NiSS_Program>", "</Other>");

    struct Row
    {
        const char* what;
        Bytes file;
        juce::String expected;
    };
    const std::vector<Row> rows = {
        { "after junk bytes, with a stray header pair",
          test::KontaktTestWriter::concat ({ raw ("junk\x78\x9cjunk"), zlib (smallMap) }), "Map" },
        { "after a compressed decoy that is not XML",
          test::KontaktTestWriter::concat ({ zlib ("hello, not xml"), raw ("xx"), zlib (smallMap, 9) }), "Map" },
        { "after a compressed document of another root",
          test::KontaktTestWriter::concat ({ zlib (otherRoot), zlib (smallMap, 1) }), "Map" },
        { "white space before the declaration", zlib ("\n\t  " + smallMap, 3), "Map" },
        { "a byte-order mark", zlib (utf8Bom), "Map" },
        { "a lower-case root", zlib (smallMap.replace ("NiSS_Program", "niss_program")), "Map" },
        { "a damaged tail keeps what inflated before it", damaged, "Map" },
        { "a declaration in upper case", zlib (smallMap.replace ("<?xml", "<?XML")), "<none>" },
        { "uncompressed XML", raw (smallMap.toStdString()), "<none>" },
        { "a document type", zlib (smallMap.replace ("<NiSS_Program", "<!DOCTYPE x><NiSS_Program")), "<none>" },
        { "too short", raw ("\x78\x9c"), "<none>" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (found (row.file), row.expected) << row.what;
}

TEST (KontaktLegacyReader, StopsAStreamThatInflatesPastTheCap)
{
    // 64 MiB of padding inside the root: well-formed, but over the cap.
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip (out, 9);
        const juce::String head = "<?xml version=\"1.0\"?><NiSS_Program name=\"Bomb\">";
        zip.write (head.toRawUTF8(), head.getNumBytesAsUTF8());
        const std::string spaces (1 << 20, ' ');
        for (size_t written = 0; written <= KontaktLegacyLimits::maxTextBytes; written += spaces.size())
            zip.write (spaces.data(), spaces.size());
        zip << "</NiSS_Program>";
    }
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    EXPECT_EQ (found (Bytes (data, data + out.getDataSize())), "<none>");
}

TEST (KontaktLegacyReader, FilesOfNothingButCandidatesAreRefused)
{
    const auto repeated = [] (const Bytes& pattern, size_t size)
    {
        Bytes bytes;
        bytes.reserve (size);
        while (bytes.size() + pattern.size() <= size)
            bytes.insert (bytes.end(), pattern.begin(), pattern.end());
        return bytes;
    };
    constexpr size_t mib = 1 << 20;

    struct Row
    {
        const char* what;
        Bytes file;
        juce::String expected;
    };
    const std::vector<Row> rows = {
        // Each pair starts a stored block whose length is not followed by its complement.
        { "64 MiB of header pairs", repeated ({ 0x78, 0x9c }, 64 * mib), "<none>" },
        // Each starts a valid fixed block: the inflater is tried until the search's budget is spent.
        { "64 MiB of streams that inflate to junk", repeated ({ 0x78, 0x9c, 0x4b, 0x4c, 0x4a, 0x06, 0x00 }, 64 * mib),
          "<none>" },
        { "candidates dropped unread do not hide a map after them",
          test::KontaktTestWriter::concat ({ repeated ({ 0x78, 0x9c }, 8 * mib), zlib (smallMap) }), "Map" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (found (row.file), row.expected) << row.what;
}

TEST (KontaktLegacyReader, ParameterLookup)
{
    const auto element = juce::parseXML ("<Z><Parameters><V name=\"a\" value=\"1\"/><V name=\"b\"/></Parameters>"
                                         "<V name=\"a\" value=\"2\"/><V name=\"c\" value=\"3\"/><V name=\"C\" "
                                         "value=\"4\"/><V name=\"e\" value=\"\"/></Z>");
    ASSERT_NE (element, nullptr);

    struct Row
    {
        const char* name;
        juce::String text;
        double number;
    };
    const std::vector<Row> rows = {
        { "a", "1", 1.0 }, // under Parameters first
        { "b", "", 7.0 },  // found without a value: empty, the default applies
        { "c", "3", 3.0 }, // the element's own V children next
        { "C", "4", 4.0 }, // names compare exactly
        { "d", "", 7.0 },  // absent
        { "e", "", 7.0 },  // empty value
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (getKontaktParameter (*element, row.name), row.text) << row.name;
        EXPECT_EQ (readKontaktNumber (*element, row.name, 7.0), row.number) << row.name;
    }

    const auto integers = juce::parseXML ("<Z><V name=\"x\" value=\"  -12abc\"/><V name=\"y\" value=\"abc\"/>"
                                          "<V name=\"z\" value=\"99999999999\"/></Z>");
    EXPECT_EQ (readKontaktInteger (*integers, "x", 5), -12);
    EXPECT_EQ (readKontaktInteger (*integers, "y", 5), 0);
    EXPECT_EQ (readKontaktInteger (*integers, "z", 5), std::numeric_limits<int>::max());
    EXPECT_EQ (readKontaktInteger (*integers, "w", 5), 5);
}

/** A .nki of junk bytes and one compressed map, in a folder with the named sample files. */
struct LegacyInstrument
{
    juce::File write (const juce::String& program, const juce::StringArray& samples = { "Sub/a.wav" })
    {
        for (const auto& s : samples)
        {
            folder.file (s).getParentDirectory().createDirectory();
            folder.file (s).replaceWithText ("RIFF");
        }
        const auto nki = folder.file ("Sub/Keys.nki");
        nki.getParentDirectory().createDirectory();
        const auto bytes =
            test::KontaktTestWriter::concat ({ raw ("NKI0"), zlib ("<?xml version=\"1.0\"?>" + program) });
        nki.replaceWithData (bytes.data(), bytes.size());
        return nki;
    }

    test::ImportTestFolder folder;
};

juce::String zone (const juce::String& parameters, const juce::String& attributes = {},
                   const juce::String& file = "a.wav", const juce::String& inner = {})
{
    return "<NiSS_Zone " + attributes + "><Parameters>" + parameters +
           "</Parameters><Sample><V name=\"file\" value=\"" + file + "\"/></Sample>" + inner + "</NiSS_Zone>";
}

juce::String programWith (const juce::String& zones, const juce::String& groups = "<NiSS_Group name=\"G\"/>")
{
    return "<NiSS_Program><Groups>" + groups + "</Groups><Zones>" + zones + "</Zones></NiSS_Program>";
}

juce::String v (const juce::String& name, const juce::String& value)
{
    return "<V name=\"" + name + "\" value=\"" + value + "\"/>";
}

/** The region's opcodes other than sample and region_label, as "name=value" joined by blanks. */
juce::String regionOpcodes (const ConvertedDocument& converted)
{
    for (const auto& section : converted.document.sections)
        if (section.type == sfz::SfzSectionType::Region)
        {
            juce::StringArray parts;
            for (const auto& opcode : section.opcodes)
                if (opcode.name != "sample" && opcode.name != "region_label")
                    parts.add (opcode.name + "=" + opcode.value);
            return parts.joinIntoString (" ");
        }
    return "<no region: " + converted.error + ">";
}

TEST (KontaktLegacyConversion, ZoneValuesBecomeRegionOpcodes)
{
    const auto loop = [] (const juce::String& parameters) { return "<Loops><Loop>" + parameters + "</Loop></Loops>"; };

    struct Row
    {
        const char* what;
        juce::String zone;
        juce::String expected;
    };
    const std::vector<Row> rows = {
        { "defaults write nothing", zone (""), "" },
        { "ranges and root",
          zone (v ("lowKey", "36") + v ("highKey", "48") + v ("lowVelocity", "5") + v ("highVelocity", "100") +
                v ("rootKey", "40")),
          "lokey=36 hikey=48 lovel=5 hivel=100 pitch_keycenter=40" },
        { "gain 0 is -96 dB, pan 0 is left, ratio 2 is an octave",
          zone (v ("zoneVolume", "0") + v ("zonePan", "0") + v ("zoneTune", "2")),
          "tune=1200.000 volume=-96.000 pan=-100.000" },
        { "gain 0.5, pan 2 stops at the right", zone (v ("zoneVolume", "0.5") + v ("zonePan", "2.0")),
          "volume=-6.021 pan=100.000" },
        { "negative start writes no offset", zone (v ("sampleStart", "-5")), "" },
        { "end 0 is not after the start", zone (v ("sampleEnd", "0")), "" },
        { "start and end", zone (v ("sampleStart", "10") + v ("sampleEnd", "500")), "offset=10 end=500" },
        { "an endless loop without a start",
          zone ("", {}, "a.wav", loop (v ("loopCount", "0") + v ("loopLength", "1000"))),
          "loop_mode=loop_continuous loop_start=0 loop_end=1000" },
        { "a negative loop start becomes 0",
          zone ("", {}, "a.wav", loop (v ("loopCount", "0") + v ("loopLength", "10") + v ("loopStart", "-4"))),
          "loop_mode=loop_continuous loop_start=0 loop_end=10" },
        { "a counted loop", zone ("", {}, "a.wav", loop (v ("loopCount", "1") + v ("loopLength", "1000"))), "" },
        { "a loop without a count", zone ("", {}, "a.wav", loop (v ("loopLength", "1000"))), "" },
        { "a loop of length 0", zone ("", {}, "a.wav", loop (v ("loopCount", "0"))), "" },
    };

    for (const auto& row : rows)
    {
        LegacyInstrument instrument;
        const auto converted = convertKontaktInstrumentToSfz (instrument.write (programWith (row.zone)));
        EXPECT_EQ (regionOpcodes (converted), row.expected) << row.what;
    }
}

TEST (KontaktLegacyConversion, GroupsNamesSamplesAndErrors)
{
    {
        LegacyInstrument instrument;
        const auto nki = instrument.write (
            programWith (zone ("", "groupIdx=\"1\"", "..\\Up\\b.wav") + zone ("", "groupIdx=\"1\"", "Deep\\c.wav") +
                             zone ("", "groupIdx=\"1\"", "gone.wav") + zone ("", "groupIdx=\"7\"", "a.wav"),
                         "<NiSS_Group name=\"\" index=\"0\"/><NiSS_Group name=\" Pad \"><V name=\"volume\" "
                         "value=\"0.5\"/></NiSS_Group>"),
            { "Up/b.wav", "Sub/x/y/c.wav" });
        const auto converted = convertKontaktInstrumentToSfz (nki);
        ASSERT_TRUE (converted.error.isEmpty()) << converted.error;
        EXPECT_EQ (converted.name, "Keys");
        EXPECT_EQ (converted.warnings, "Pad: sample not found: gone.wav\n");

        juce::StringArray shape;
        for (const auto& section : converted.document.sections)
            shape.add (
                section.type == sfz::SfzSectionType::Group
                    ? "group " + section.getOpcode ("group_label") + " " + section.getOpcode ("volume")
                    : "region " +
                          juce::File (section.getOpcode ("sample")).getRelativePathFrom (instrument.folder.folder) +
                          " " + section.getOpcode ("region_label"));
        EXPECT_EQ (shape.joinIntoString ("|"),
                   "group Group 1 |group Pad -6.021|region Up/b.wav b|region Sub/x/y/c.wav c");
    }

    struct Row
    {
        const char* what;
        juce::String program;
        juce::String error;
    };
    const std::vector<Row> rows = {
        { "no groups", programWith (zone (""), ""), kontakt_texts::noLegacyMap },
        { "no zone with a sample", programWith (zone ("", {}, "")), kontakt_texts::noLegacyMap },
        { "every sample missing", programWith (zone ("", {}, "missing.wav")), kontakt_texts::noRegions },
    };
    for (const auto& row : rows)
    {
        LegacyInstrument instrument;
        EXPECT_EQ (convertKontaktInstrumentToSfz (instrument.write (row.program, {})).error, row.error) << row.what;
    }

    test::ImportTestFolder folder;
    folder.file ("empty.nki").replaceWithText ("");
    folder.file ("plain.nki").replaceWithText ("<?xml version=\"1.0\"?>" + programWith (zone ("")));
    EXPECT_EQ (convertKontaktInstrumentToSfz (folder.file ("empty.nki")).error, kontakt_texts::unsupportedFile);
    EXPECT_EQ (convertKontaktInstrumentToSfz (folder.file ("plain.nki")).error, kontakt_texts::unsupportedFile);
    EXPECT_EQ (convertKontaktInstrumentToSfz (folder.file ("missing.nki")).error, kontakt_texts::unreadable);
    EXPECT_EQ (convertKontaktInstrumentToSfz (folder.folder).error, kontakt_texts::unreadable);
}
} // namespace
} // namespace orvella::engine
