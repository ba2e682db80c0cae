#include "Document/SfzReader.h"
#include "SfzDocumentDump.h"
#include "../TimingRatio.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include <sys/stat.h>

using namespace orvella::sfz;
using orvella::sfz::testing::dumpSections;

namespace
{
const juce::String malformed = "Malformed SFZ headers were ignored during import.\n";
const juce::String orphans = "Opcodes before the first SFZ header were ignored during import.\n";
const juce::String noHeaders = "No SFZ headers were found.";

struct ReaderCase
{
    const char* what;
    const char* text;
    const char* sections; // dumpSections of the expected document
    juce::String warnings = {};
    juce::String error = {};
};

const ReaderCase readerCases[] = {
    { "line feeds", "<region>\nsample=a.wav\nlokey=1\n", "region@1\n  sample=[a.wav]@2\n  lokey=[1]@3\n" },
    { "carriage return and line feed", "<region>\r\nsample=a.wav\r\nlokey=1\r\n",
      "region@1\n  sample=[a.wav]@2\n  lokey=[1]@3\n" },
    { "lone carriage returns", "<region>\rsample=a.wav\rlokey=1", "region@1\n  sample=[a.wav]@2\n  lokey=[1]@3\n" },
    { "CR LF followed by a lone CR counts two lines", "<group>\r\n\r<region>", "group@1\nregion@3\n" },
    { "header in capitals with blanks", "< REGION >\nlokey=1", "region@1\n  lokey=[1]@2\n" },
    { "all four headers", "<control><global>\n<Group>\n<region>", "control@1\nglobal@1\ngroup@2\nregion@3\n" },
    { "unknown header collects its opcodes", "<curve>\nv000=0 v127=1\n<>\nx=1",
      "unknown@1\n  v000=[0]@2\n  v127=[1]@2\nunknown@3\n  x=[1]@4\n" },
    { "two headers on one line, opcodes after them go to the second", "<group> <region> lokey=1",
      "group@1\nregion@1\n  lokey=[1]@1\n" },
    { "header after opcodes on a line is text", "<region>\nlokey=1 <region> hikey=2",
      "region@1\n  lokey=[1 <region>]@2\n  hikey=[2]@2\n" },
    { "value with spaces runs to the next name=value", "<region>\nsample=My Kick 01.wav lokey=36",
      "region@1\n  sample=[My Kick 01.wav]@2\n  lokey=[36]@2\n" },
    { "blanks around the equals sign of the next opcode", "<region>\nsample=a b.wav  lokey = 3\t hikey\t=4",
      "region@1\n  sample=[a b.wav]@2\n  lokey=[3]@2\n  hikey=[4]@2\n" },
    { "quoted value keeps blanks inside and is trimmed", "<region>\nsample=\" My Kick.wav \" lokey=1",
      "region@1\n  sample=[My Kick.wav]@2\n  lokey=[1]@2\n" },
    { "quoted value without closing quote runs to the end", "<region>\nname=\"open value lokey=1",
      "region@1\n  name=[open value lokey=1]@2\n" },
    { "semicolon inside quotes cuts the line", "<region>\nsample=\"a;b.wav\" lokey=1", "region@1\n  sample=[a]@2\n" },
    { "comments cut lines anywhere", "<region> // lokey=1\nhikey=2 ; lovel=3\nhivel=4//x",
      "region@1\n  hikey=[2]@2\n  hivel=[4]@3\n" },
    { "empty value followed by another opcode", "<region>\nlokey= hikey=5", "region@1\n  lokey=[hikey=5]@2\n" },
    { "empty value at the end of the line", "<region>\nlokey=\nhikey=\"\"", "region@1\n  lokey=[]@2\n  hikey=[]@3\n" },
    { "opcodes without blank between them", "<region>\nlokey=60hikey=70", "region@1\n  lokey=[60hikey=70]@2\n" },
    { "stray words are ignored", "<region>\nstray lokey=1 word\nalone", "region@1\n  lokey=[1 word]@2\n" },
    { "other characters are skipped, a #define line gives no opcode", "<region>\n=x $y=1\n.5=2\n#define $KEY 60",
      "region@1\n  y=[1]@2\n  5=[2]@3\n" },
    { "names are lower-cased, values keep their case", "<region>\nSaMple=Kick.WAV",
      "region@1\n  sample=[Kick.WAV]@2\n" },
    { "repeated opcodes are all kept in order", "<region>\nsample=a.wav\nsample=b.wav lokey=1 sample=c.wav",
      "region@1\n  sample=[a.wav]@2\n  sample=[b.wav]@3\n  lokey=[1]@3\n  sample=[c.wav]@3\n" },
    { "non-ASCII text in values and names", "<region>\nsample=Flügel 01.wav lokey=36 größe=1",
      "region@1\n  sample=[Flügel 01.wav]@2\n  lokey=[36]@2\n  größe=[1]@2\n" },
    { "malformed headers are warned about once", "<region>\n<broken\nlokey=1\n<also broken",
      "region@1\n  lokey=[1]@3\n", malformed },
    { "opcodes before the first header are dropped with one warning", "lokey=1\nhikey=2\n<region>\nlovel=3",
      "region@3\n  lovel=[3]@4\n", orphans },
    { "warnings keep the order in which they arose", "lokey=1\n<broken\n<region>", "region@3\n", orphans + malformed },
    { "opcodes but no header", "lokey=1", "", orphans, noHeaders },
    { "malformed header only", "<region", "", malformed, noHeaders },
    { "empty text", "", "", {}, noHeaders },
    { "only comments and blank lines", "// a comment\n\n   ; another\r\n", "", {}, noHeaders },
};

class SfzReaderCases : public ::testing::TestWithParam<ReaderCase>
{
};
} // namespace

TEST_P (SfzReaderCases, ReadsSectionsOpcodesAndMessages)
{
    const auto& c = GetParam();
    const auto result = parseSfzText (juce::String::fromUTF8 (c.text), "/instruments/test.sfz");

    EXPECT_EQ (dumpSections (result.document), juce::String::fromUTF8 (c.sections)) << c.what;
    EXPECT_EQ (result.warnings, c.warnings) << c.what;
    EXPECT_EQ (result.error, c.error) << c.what;
    EXPECT_EQ (result.document.sourcePath, "/instruments/test.sfz") << c.what;

    for (const auto& section : result.document.sections)
        EXPECT_TRUE (orvella::sfz::testing::indexIsConsistent (section)) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Table, SfzReaderCases, ::testing::ValuesIn (readerCases));

TEST (SfzReader, LookupFindsTheLastOfRepeatedOpcodes)
{
    const auto result = parseSfzText ("<region>\nsample=a.wav\nsample=b.wav", {});
    ASSERT_EQ (result.document.sections.size(), 1u);
    EXPECT_EQ (result.document.sections[0].getOpcode ("sample"), "b.wav");
}

//==============================================================================
namespace
{
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const void* data, size_t size) const
    {
        auto f = folder.getChildFile (name);
        f.replaceWithData (data, size);
        return f;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-reader-" + juce::Uuid().toString());
};
} // namespace

TEST (SfzReaderFiles, ReadsFilesInEveryEncoding)
{
    TempFolder temp;
    const std::string utf8 = "\xEF\xBB\xBF<region>\r\nsample=Fl\xC3\xBCgel.wav\r\n";
    const unsigned char utf16le[] = { 0xFF, 0xFE, '<', 0, 'r', 0, 'e', 0, 'g', 0, 'i',  0,
                                      'o',  0,    'n', 0, '>', 0, 's', 0, '=', 0, 0xFC, 0 };
    const unsigned char utf16be[] = { 0xFE, 0xFF, 0, '<', 0, 'r', 0, 'e', 0, 'g', 0, 'i',
                                      0,    'o',  0, 'n', 0, '>', 0, 's', 0, '=', 0, 0xFC };
    const std::string windows1252 = "<region>s=\xFC";

    const auto expectOne = [] (const juce::File& file, const juce::String& opcode, const juce::String& value)
    {
        const auto result = readSfzFile (file.getFullPathName());
        EXPECT_EQ (result.error, "") << file.getFileName();
        EXPECT_EQ (result.document.sourcePath, file.getFullPathName());
        ASSERT_EQ (result.document.sections.size(), 1u) << file.getFileName();
        EXPECT_EQ (result.document.sections[0].getOpcode (opcode), value) << file.getFileName();
    };

    expectOne (temp.write ("utf8.sfz", utf8.data(), utf8.size()), "sample", juce::String::fromUTF8 ("Flügel.wav"));
    expectOne (temp.write ("le.sfz", utf16le, sizeof (utf16le)), "s", juce::String::fromUTF8 ("ü"));
    expectOne (temp.write ("be.sfz", utf16be, sizeof (utf16be)), "s", juce::String::fromUTF8 ("ü"));
    expectOne (temp.write ("1252.sfz", windows1252.data(), windows1252.size()), "s", juce::String::fromUTF8 ("ü"));
}

TEST (SfzReaderFiles, ReportsMissingEmptyAndHeaderlessFiles)
{
    TempFolder temp;
    temp.folder.getChildFile ("empty.sfz").create();
    temp.write ("comments.txt", "// nothing\n", 11);
    temp.folder.getChildFile ("folder.sfz").createDirectory();

    struct Case
    {
        juce::String path;
        const char* error;
    } cases[] = {
        { temp.folder.getChildFile ("missing.sfz").getFullPathName(), "SFZ file was not found." },
        { temp.folder.getChildFile ("folder.sfz").getFullPathName(), "SFZ file was not found." },
        { {}, "SFZ file was not found." },
        { temp.folder.getChildFile ("Lib.sfzlib/Piano.sfz").getFullPathName(), "Could not read SFZ library." },
        { temp.folder.getChildFile ("empty.sfz").getFullPathName(), "SFZ file is empty or could not be read." },
        { temp.folder.getChildFile ("comments.txt").getFullPathName(), "No SFZ headers were found." },
    };

    for (const auto& c : cases)
    {
        const auto result = readSfzFile (c.path);
        EXPECT_EQ (result.error, c.error) << c.path;
        EXPECT_TRUE (result.document.sections.empty()) << c.path;
        EXPECT_EQ (result.warnings, "") << c.path;
    }
}

TEST (SfzReader, ArbitraryTextNeverBreaksTheDocument)
{
    // Fragments that stress every branch of the reader, joined at random.
    const char* fragments[] = { "<",    ">", "region", "GROUP", " ", "\t",       "\n",           "\r",
                                "\r\n", "=", "\"",     ";",     "/", "//",       "lokey",        "a",
                                "1",    "-", "_",      "$",     "#", "\xC3\xA9", "\xE2\x80\x83", "\xF0\x9F\x8E\xB9" };
    std::mt19937 random (99);

    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        const auto length = random() % 60;
        for (size_t i = 0; i < length; ++i)
            text += fragments[random() % (sizeof (fragments) / sizeof (fragments[0]))];

        const auto result = parseSfzText (juce::String::fromUTF8 (text.data(), (int)text.size()), {});
        EXPECT_EQ (result.error.isEmpty(), !result.document.sections.empty());

        for (const auto& section : result.document.sections)
        {
            ASSERT_TRUE (orvella::sfz::testing::indexIsConsistent (section)) << text;

            for (const auto& opcode : section.opcodes)
            {
                ASSERT_TRUE (opcode.name.isNotEmpty()) << text;
                ASSERT_EQ (opcode.name, opcode.name.trim().toLowerCase()) << text;
                ASSERT_EQ (opcode.value, opcode.value.trim()) << text;
            }
        }
    }
}

//==============================================================================
namespace
{
/** Sections with the file each came from ("region@2 sub/a.sfz"), relative to the folder. */
juce::String dumpWithSources (const SfzDocument& document, const juce::File& folder)
{
    juce::String out;
    for (const auto& section : document.sections)
    {
        out << sectionTypeName (section.type) << "@" << section.line;
        if (section.sourceFile.isNotEmpty())
            out << " " << juce::File (section.sourceFile).getRelativePathFrom (folder);
        for (const auto& opcode : section.opcodes)
            out << " " << opcode.name << "=" << opcode.value;
        out << "\n";
    }
    return out;
}

struct PreprocessingCase
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> files; // written beside main.sfz before it is read
    const char* main;
    const char* sections;
    const char* warnings = "";
};
} // namespace

TEST (SfzReaderPreprocessing, IncludesAndDefinesReadAsTheFormatDefines)
{
    const PreprocessingCase cases[] = {
        { "an included file stands in place of its line",
          { { "regions.sfz", "<region> sample=a.wav\n<region> sample=b.wav" } },
          "<group> volume=-3\n#include \"regions.sfz\"\n<group> volume=0",
          "group@1 volume=-3\nregion@1 regions.sfz sample=a.wav\nregion@2 regions.sfz sample=b.wav\ngroup@3 volume=0\n" },
        { "nested, each relative to the file that includes it",
          { { "map/keys.sfz", "<group>\n#include \"notes.sfz\"" }, { "map/notes.sfz", "<region> key=60" } },
          "#include \"map/keys.sfz\"", "group@1 map/keys.sfz\nregion@1 map/notes.sfz key=60\n" },
        { "else beside the main file, as libraries written for it expect",
          { { "map/keys.sfz", "#include \"shared.sfz\"" }, { "shared.sfz", "<region> key=1" } },
          "#include \"map/keys.sfz\"", "region@1 shared.sfz key=1\n" },
        { "backslashes and another case find the file",
          { { "Map/Keys.SFZ", "<region> key=2" } }, "#include \"map\\keys.sfz\"", "region@1 Map/Keys.SFZ key=2\n" },
        { "the same file twice is read twice", { { "one.sfz", "<region> key=3" } },
          "#include \"one.sfz\"\n#include \"one.sfz\"", "region@1 one.sfz key=3\nregion@1 one.sfz key=3\n" },
        { "a file that includes itself is refused",
          { { "a.sfz", "<group>\n#include \"b.sfz\"" }, { "b.sfz", "<region> key=4\n#include \"a.sfz\"" } },
          "#include \"a.sfz\"", "group@1 a.sfz\nregion@1 b.sfz key=4\n",
          "The included file \"a.sfz\" includes itself and was not read again (b.sfz, line 2).\n" },
        { "a missing file is named with the line that includes it", {},
          "<group>\n\n#include \"gone/keys.sfz\"\n<region> key=5", "group@1\nregion@4 key=5\n",
          "The included file \"gone/keys.sfz\" was not found (main.sfz, line 3).\n" },
        { "a file of another kind does not stand in for a missing include", { { "keys.wav", "<region> key=6" } },
          "<group>\n#include \"keys.sfz\"", "group@1\n",
          "The included file \"keys.sfz\" was not found (main.sfz, line 2).\n" },
        { "a define replaces its name in values, names and headers, from its line on", {},
          "<region> key=$KEY\n#define $KEY 36\n#define $CC 64\n#define $HEAD region\n<$HEAD> key=$KEY lo$CC=$CC "
          "sample=$KEY.wav",
          "region@1 key=$KEY\nregion@5 key=36 lo64=64 sample=36.wav\n" },
        { "a later define replaces the value, the longest name wins", {},
          "#define $N 1\n#define $N2 7\n<region> a=$N b=$N2\n#define $N 2\n<region> a=$N",
          "region@3 a=1 b=7\nregion@5 a=2\n" },
        { "defines of an included file hold after it, and in the files it includes",
          { { "defs.sfz", "#define $KEY 40\n#define $FILE keys" }, { "keys.sfz", "<region> key=$KEY" } },
          "#include \"defs.sfz\"\n#include \"$FILE.sfz\"\n<region> key=$KEY",
          "region@1 keys.sfz key=40\nregion@3 key=40\n" },
        { "several includes on one line", { { "a.txt", "<group> volume=-1" }, { "b.txt", "<region> key=1" } },
          "#include \"a.txt\" #include \"b.txt\"", "group@1 a.txt volume=-1\nregion@1 b.txt key=1\n" },
        { "several defines on one line", {}, "#define $K 69  #define $S s.wav\n<region> key=$K sample=$S",
          "region@2 key=69 sample=s.wav\n" },
        { "a header followed by an include", { { "r.txt", "<region> key=2" } }, "<group> #include \"r.txt\"",
          "group@1\nregion@1 r.txt key=2\n" },
        { "opcodes, a define and an include on one line, each where it stands", { { "r.txt", "<region> key=$K" } },
          "<group> volume=-3 #define $K 7 #include \"r.txt\" lovel=5", "group@1 volume=-3\nregion@1 r.txt key=7 lovel=5\n" },
        { "a name without quotes ends at the next directive", { { "a.sfz", "<group>" }, { "b.sfz", "<region> key=3" } },
          "#include a.sfz #include b.sfz", "group@1 a.sfz\nregion@1 b.sfz key=3\n" },
        { "a malformed define or include is warned about once", {},
          "#define KEY 1\n#define $ 2\n#include\n<region> a=1", "region@4 a=1\n",
          "Malformed #define or #include lines were ignored.\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder temp;
        for (const auto& [name, text] : c.files)
        {
            const auto file = temp.folder.getChildFile (name);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }
        const auto main = temp.folder.getChildFile ("main.sfz");
        main.replaceWithText (c.main);

        const auto result = readSfzFile (main.getFullPathName());
        EXPECT_EQ (dumpWithSources (result.document, temp.folder), juce::String (c.sections));
        EXPECT_EQ (result.warnings, juce::String (c.warnings));

        // The host's state and the editor hand the text over with the file's path: the same reading.
        const auto fromText = parseSfzText (main.loadFileAsString(), main.getFullPathName());
        EXPECT_EQ (dumpWithSources (fromText.document, temp.folder), juce::String (c.sections));
    }
}

TEST (SfzReaderPreprocessing, AnIncludedFifoReadsAsMissingWithoutBlocking)
{
    TempFolder temp;
    const auto fifo = temp.folder.getChildFile ("live.sfz");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto main = temp.folder.getChildFile ("main.sfz");
    main.replaceWithText ("<group>\n#include \"live.sfz\"\n<region> key=1");

    const auto result = readSfzFile (main.getFullPathName());
    EXPECT_EQ (result.warnings, "The included file \"live.sfz\" was not found (main.sfz, line 2).\n");
    EXPECT_EQ (result.document.sections.size(), 2u);
}

//==============================================================================
// Hostile texts: what the directives add is capped as a whole, and the work grows with the text, not faster.
TEST (SfzReaderPreprocessing, DefinesGrowTheWorkLinearlyAndAnExpandingChainIsRefused)
{
    const auto manyDefines = [] (int count)
    {
        // Appending to a juce::String measures it each time: the text is built apart.
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "#define $V" + std::to_string (i) + " " + std::to_string (i % 128) + "\n";
        text += "<group>\n";
        for (int i = 0; i < count; ++i)
            text += "<region> sample=a.wav key=$V" + std::to_string (i) + "\n";
        return juce::String (text);
    };
    const auto small = manyDefines (16000), large = manyDefines (64000);
    const auto read = parseSfzText (large, {});
    ASSERT_EQ (read.error, "");
    ASSERT_EQ (read.document.sections.size(), 64001u);
    EXPECT_EQ (read.document.sections.back().getOpcode ("key"), juce::String (63999 % 128));
    // In proportion the ratio is 4; a cost that grows with the square of the count makes it 16.
    const auto ratio = orvella::test::timeRatio ([&] { parseSfzText (large, {}); }, [&] { parseSfzText (small, {}); });
    EXPECT_LT (ratio, 10.0) << "four times the defines";

    // $A1 is $A0 sixteen times, $A2 is $A1 sixteen times, and so on: each line makes the text 16 times longer.
    const auto chain = [] (int depth)
    {
        juce::String text ("#define $A0 xy\n");
        for (int i = 1; i <= depth; ++i)
            text << "#define $A" << i << " " << juce::String::repeatedString ("$A" + juce::String (i - 1), 16) << "\n";
        return text + "<region> sample=a.wav label=$A2\n";
    };
    std::map<int, double> seconds;
    for (const auto& [depth, refused] : { std::pair{ 4, false }, std::pair{ 10, true }, std::pair{ 20, true } })
    {
        const auto text = chain (depth);
        SfzReadResult result;
        seconds[depth] = orvella::test::shortestSeconds ([&] { result = parseSfzText (text, {}); }, 3);
        EXPECT_EQ (result.error, juce::String (refused ? SfzReaderMessages::definesTooLarge : "")) << depth;
        EXPECT_EQ (result.document.sections.empty(), refused) << depth;
    }
    // Without the cap each line more makes the work 16 times larger.
    const auto past = seconds[20] / seconds[10];
    EXPECT_LT (past, 3.0) << "the work stops at the cap";
}

TEST (SfzReaderPreprocessing, AnIncludeFanOutIsRefusedBeforeItIsRead)
{
    TempFolder temp;
    // Each file holds a region and a kilobyte of notes, and includes the next one twice, by its name or by a
    // name the main file defines.
    const auto writeChain = [&] (int depth, bool byDefines)
    {
        const auto folder = temp.folder.getChildFile ("d" + juce::String (depth) + (byDefines ? "v" : ""));
        folder.createDirectory();
        const auto notes = "// " + juce::String::repeatedString ("n", 1100) + "\n";
        juce::String main;
        for (int i = 0; i < depth; ++i)
        {
            const auto next = byDefines ? "$F" + juce::String (i + 1) : "f" + juce::String (i + 1) + ".sfz";
            juce::String text = notes + "<region> sample=a.wav\n";
            if (i + 1 < depth)
                text << "#include \"" << next << "\"\n#include \"" << next << "\"\n";
            folder.getChildFile ("f" + juce::String (i) + ".sfz").replaceWithText (text);
            main << "#define $F" << i + 1 << " f" << i + 1 << ".sfz\n";
        }
        const auto file = folder.getChildFile ("main.sfz");
        file.replaceWithText (main + "<group>\n#include \"f0.sfz\"\n");
        return file.getFullPathName();
    };

    for (const auto byDefines : { false, true })
    {
        const auto read = readSfzFile (writeChain (8, byDefines));
        EXPECT_EQ (read.error, "");
        EXPECT_EQ (read.document.sections.size(), 1u + 255u);
    }

    const auto deep = writeChain (31, false), deeper = writeChain (40, false);
    for (const auto& path : { deep, deeper, writeChain (31, true) })
    {
        const auto result = readSfzFile (path);
        EXPECT_EQ (result.error, juce::String (SfzReaderMessages::includesTooLarge));
        EXPECT_TRUE (result.document.sections.empty());
    }
    // Read, each level more would double the work.
    const auto ratio = orvella::test::timeRatio ([&] { readSfzFile (deeper); }, [&] { readSfzFile (deep); });
    EXPECT_LT (ratio, 3.0) << "nine levels more cost little more";
}
