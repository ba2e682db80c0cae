#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"
#include "SfzDocumentDump.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvella::sfz;
using orvella::sfz::testing::dumpSections;

TEST (SfzWriter, WritesEveryValueKindByteForByte)
{
    SfzDocument document;
    document.addSection (SfzSectionType::Control, 0).setOpcode ("default_path", "Samples/");

    auto& global = document.addSection (SfzSectionType::Global, 0);
    global.setOpcode ("global_label", "All Drums");
    global.setOpcode ("volume", "-3.5");

    auto& group = document.addSection (SfzSectionType::Group, 0);
    group.setOpcode ("group_label", "Kick \"Deep\"");
    group.setOpcode ("kelvane_rr_family", "Family A");
    group.setOpcode ("master_label", "Master One");

    auto& region = document.addSection (SfzSectionType::Region, 0);
    region.setOpcode ("sample", "My Kick 01.wav");
    region.setOpcode ("lokey", "36");
    region.setOpcode ("region_label", "Soft Hit");
    region.setOpcode ("label", "a label");
    region.setOpcode ("note", "say \"hi\" now");
    region.setOpcode ("tabbed", "a\tb");
    region.setOpcode ("comment", "x;y//z");
    region.setOpcode ("empty", "");
    region.appendOpcode ("lokey", "37", 0);
    region.appendOpcode ("wrapped", "one\r\ntwo\nthree\rfour", 0);
    region.appendOpcode ("sample", "a.wav\n<region>\nsample=b.wav", 0);

    document.addSection (SfzSectionType::Unknown, 0).setOpcode ("v000", "0");

    const juce::String expected = "// Orvella: Drums\n"
                                  "\n"
                                  "<control>\n"
                                  "default_path=Samples/\n"
                                  "\n"
                                  "<global>\n"
                                  "global_label=All Drums\n"
                                  "volume=-3.5\n"
                                  "\n"
                                  "<group>\n"
                                  "group_label=Kick \"Deep\"\n"
                                  "kelvane_rr_family=\"Family A\"\n"
                                  "master_label=Master One\n"
                                  "\n"
                                  "<region>\n"
                                  "sample=My Kick 01.wav\n"
                                  "lokey=36\n"
                                  "region_label=Soft Hit\n"
                                  "label=a label\n"
                                  "note=\"say \\\"hi\\\" now\"\n"
                                  "tabbed=\"a\tb\"\n"
                                  "comment=x;y//z\n"
                                  "empty=\n"
                                  "lokey=37\n"
                                  "wrapped=\"one two three four\"\n"
                                  "sample=a.wav <region> sample=b.wav\n"
                                  "\n"
                                  "<unknown>\n"
                                  "v000=0\n"
                                  "\n";

    EXPECT_EQ (serialiseSfz (document, "  Orvella: Drums  "), expected);
}

TEST (SfzWriter, TitleLine)
{
    SfzDocument document;
    document.addSection (SfzSectionType::Region, 0).setOpcode ("lokey", "1");

    EXPECT_EQ (serialiseSfz (document, ""), "<region>\nlokey=1\n\n");
    EXPECT_EQ (serialiseSfz (document, "  \t"), "<region>\nlokey=1\n\n");
    EXPECT_EQ (serialiseSfz (document, "Two\n<group>"), "// Two <group>\n\n<region>\nlokey=1\n\n");
    EXPECT_EQ (serialiseSfz (SfzDocument(), ""), "");
}

TEST (SfzWriter, QuoteSfzValue)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "region_label", " Soft Hit ", "Soft Hit" },
        { " SAMPLE ", "My Kick.wav", "My Kick.wav" },
        { "default_path", "My Samples\\", "My Samples\\" },
        { "kelvane_rr_family", "Family A", "\"Family A\"" },
        { "x", "a\"b c", "\"a\\\"b c\"" },
        { "x", "a\"b", "a\"b" },
        { "x", "plain", "plain" },
        { "x", "", "" },
        { "x", "line\nbreak", "\"line break\"" },
        { "sample", "line\r\nbreak", "line break" },
    };

    for (const auto& [name, value, expected] : cases)
        EXPECT_EQ (quoteSfzValue (name, value), expected) << name << "=" << value;
}

TEST (SfzWriter, ReadWriteReadKeepsSectionsOrderAndDuplicates)
{
    const juce::String text = "// Orvella: Tone\r\n"
                              "<control> default_path=Samples\\\n"
                              "<global>volume=-6 global_label=All of it\n"
                              "<group> group_label=Pad Layer kelvane_rr_family=\"Family A\" lokey=c3\n"
                              "<region> sample=Pad A 01.wav lokey=60 hikey=62 lokey=61\n"
                              "<region> sample=pad b.flac pitch_keycenter=c#4\n"
                              "<region> sample=x.wav sample=y.wav label=\"quoted label\"\n"
                              "<curve> v000=0 v127=1\n";

    const auto first = parseSfzText (text, "/a.sfz");
    ASSERT_EQ (first.error, "");

    const auto written = serialiseSfz (first.document, "Orvella: Tone");
    const auto second = parseSfzText (written, "/a.sfz");
    ASSERT_EQ (second.error, "");
    EXPECT_EQ (second.warnings, "");

    // Lines change (one opcode per line now); everything else must match.
    const auto withoutLines = [] (SfzDocument d)
    {
        for (auto& s : d.sections)
        {
            s.line = 0;
            for (auto& o : s.opcodes)
                o.line = 0;
        }
        return dumpSections (d);
    };

    EXPECT_EQ (withoutLines (second.document), withoutLines (first.document));
    EXPECT_EQ (first.document.sections.size(), 7u);
    EXPECT_EQ (serialiseSfz (second.document, "Orvella: Tone"), written);
}

TEST (SfzWriter, LineBreaksInValuesNeverStartSections)
{
    SfzDocument document;
    auto& region = document.addSection (SfzSectionType::Region, 0);
    region.setOpcode ("sample", "a.wav\n<region>\n");
    region.setOpcode ("region_label", "one\rtwo");
    region.setOpcode ("kelvane_note", "x\r\n<group> y");
    region.setOpcode ("hikey\n<group>", "1");

    const auto reread = parseSfzText (serialiseSfz (document, "title\r\n<global>"), {});
    ASSERT_EQ (reread.error, "");
    ASSERT_EQ (reread.document.sections.size(), 1u);

    const auto& section = reread.document.sections[0];
    EXPECT_EQ (section.getOpcode ("sample"), "a.wav <region>");
    EXPECT_EQ (section.getOpcode ("region_label"), "one two");
    EXPECT_EQ (section.getOpcode ("kelvane_note"), "x <group> y");
}

//==============================================================================
namespace
{
class SfzFileStore : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    static SfzDocument smallDocument()
    {
        SfzDocument document;
        document.addSection (SfzSectionType::Region, 0).setOpcode ("sample", "kick.wav");
        return document;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-writer-" + juce::Uuid().toString());
};
} // namespace

TEST_F (SfzFileStore, WritesTheSfzExtensionAndLeavesNoTemporaryFile)
{
    const std::pair<const char*, const char*> targets[] = {
        { "Piano.txt", "Piano.sfz" },
        { "Piano 1.2", "Piano 1.sfz" },
        { "Bare", "Bare.sfz" },
        { "Upper.SFZ", "Upper.SFZ" },
    };

    for (const auto& [target, stored] : targets)
    {
        juce::String error = "stale";
        EXPECT_TRUE (writeSfzFile (smallDocument(), folder.getChildFile (target), "Orvella: Tone", &error)) << target;
        EXPECT_EQ (error, "");
        EXPECT_EQ (folder.getChildFile (stored).loadFileAsString(), "// Orvella: Tone\n\n<region>\nsample=kick.wav\n\n")
            << target;
    }

    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Bare.sfz", "Piano 1.sfz", "Piano.sfz", "Upper.SFZ" }));
}

TEST_F (SfzFileStore, DropsCarriageReturnsAndReplacesExistingFiles)
{
    const auto target = folder.getChildFile ("x.sfz");
    target.replaceWithText ("old content that is longer than the new one");

    ASSERT_TRUE (storeSfzText (juce::String::fromUTF8 ("<region>\r\nsample=\xc3\xa4.wav\r\r\n"), target));

    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    EXPECT_EQ (std::string ((const char*)bytes.getData(), bytes.getSize()), "<region>\nsample=\xc3\xa4.wav\n");
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "x.sfz" }));
}

TEST_F (SfzFileStore, Failures)
{
    juce::String error;
    EXPECT_FALSE (writeSfzFile (SfzDocument(), folder.getChildFile ("a.sfz"), {}, &error));
    EXPECT_EQ (error, "No SFZ document is loaded.");

    EXPECT_FALSE (writeSfzFile (smallDocument(), folder.getChildFile ("missing/a.sfz"), {}, &error));
    EXPECT_EQ (error, "Could not write SFZ file.");

    EXPECT_FALSE (writeSfzFile (smallDocument(), folder.getChildFile ("missing/a.sfz"), {}, nullptr));

    // A folder in the way cannot be replaced; it stays as it was and no temporary file is left.
    const auto blocker = folder.getChildFile ("blocked.sfz");
    blocker.getChildFile ("keep.txt").create();
    EXPECT_FALSE (writeSfzFile (smallDocument(), blocker, {}, &error));
    EXPECT_EQ (error, "Could not write SFZ file.");
    EXPECT_TRUE (blocker.getChildFile ("keep.txt").existsAsFile());
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "blocked.sfz" }));
}

TEST (SfzWriter, AnyValuesKeepTheSectionsOnRereading)
{
    const char* pieces[] = { "a", " ", "\n", "\r", "\r\n", "<region>", "<group>", "\"", "=", "x=1", "\t", "\xC3\xA9" };
    const char* names[] = { "sample", "region_label", "kelvane_rr_family", "lokey", "default_path" };
    const auto randomText = [&pieces] (std::mt19937& random)
    {
        juce::String s;
        for (auto n = random() % 8; n > 0; --n)
            s += juce::String::fromUTF8 (pieces[random() % (sizeof (pieces) / sizeof (pieces[0]))]);
        return s;
    };

    std::mt19937 random (7);

    for (int round = 0; round < 500; ++round)
    {
        SfzDocument document;
        std::vector<int> types;

        for (auto s = 1 + random() % 4; s > 0; --s)
        {
            const auto type = (int)(random() % 5);
            types.push_back (type);
            auto& section = document.addSection (type, 0);

            for (auto o = random() % 4; o > 0; --o)
                section.appendOpcode (names[random() % 5], randomText (random), 0);
        }

        const auto reread = parseSfzText (serialiseSfz (document, randomText (random)), {});
        std::vector<int> rereadTypes;
        for (const auto& section : reread.document.sections)
            rereadTypes.push_back (section.type);

        ASSERT_EQ (rereadTypes, types) << serialiseSfz (document, {});
    }
}
