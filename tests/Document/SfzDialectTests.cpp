#include "Document/SfzDialect.h"

#include "../Library/SfzLibTestWriter.h"
#include "../UniqueTempFolder.h"

#include <gtest/gtest.h>

using namespace orvella::sfz;

namespace
{
constexpr auto none = SfzMarkedLayout::none;
constexpr auto tone = SfzMarkedLayout::tone;
constexpr auto drums = SfzMarkedLayout::drums;
constexpr auto orvellas = SfzDialect::Orvella;
constexpr auto standard = SfzDialect::Standard;

struct MarkCase
{
    const char* what;
    juce::String text;
    SfzMarkedLayout layout;
    SfzDialect dialect;
};
} // namespace

TEST (SfzFileMark, OneRuleGivesTheLayoutAndTheDialect)
{
    const juce::String body = "<group>\n<region> sample=a.wav\n";
    const auto sevenComments = juce::String::repeatedString ("// note\n", 7);
    const MarkCase cases[] = {
        { "Orvella's own first line", "// Orvella: Tone\n" + body, tone, orvellas },
        { "in any case, with blanks around it", "  // orvella: DRUMS \r\n" + body, drums, orvellas },
        { "a byte-order mark before it", juce::String::fromUTF8 ("\xEF\xBB\xBF// Orvella: Drums\n") + body, drums,
          orvellas },
        { "a user's note above the mark", "// my favourite pad\n\n// Orvella: Tone\n" + body, tone, orvellas },
        { "the mark on the eighth line", sevenComments + "// Orvella: Drums\n" + body, drums, orvellas },
        { "the mark on the ninth line", sevenComments + "\n// Orvella: Drums\n" + body, none, standard },
        { "saved in the standard dialect", "// Orvella: Tone (standard SFZ)\n" + body, tone, standard },
        { "standard drums below a note", "; converted\n// Orvella: Drums (standard SFZ)\n" + body, drums,
          standard },
        { "other words on the mark's line", "// made for Orvella: Tone\n" + body, tone, standard },
        { "both layouts on one line", "// Orvella: Tone or Orvella: Drums\n" + body, drums, standard },
        { "the first mark wins", "// Orvella: Tone (standard SFZ)\n// Orvella: Drums\n" + body, tone, standard },
        { "no blank after the colon", "// Orvella:Tone\n" + body, none, standard },
        { "a header ends the comment block", "<control>\n// Orvella: Tone\n" + body, none, standard },
        { "a mark after a header on its line", "<control> // Orvella: Tone\n" + body, none, standard },
        { "lone carriage returns end lines", "// a\r// Orvella: Drums\r" + body, drums, orvellas },
        { "no mark", body, none, standard },
        { "empty text", "", none, standard },
    };

    for (const auto& c : cases)
    {
        const auto mark = readFileMark (c.text);
        EXPECT_EQ (mark.layout, c.layout) << c.what;
        EXPECT_EQ (mark.dialect, c.dialect) << c.what;
    }
}

TEST (SfzFileMark, FilesAndPackageEntriesReadTheirOwnHead)
{
    const auto folder = orvella::test::makeUniqueTempFolder ("orvella-mark");
    const auto plain = folder.getChildFile ("a.sfz");
    plain.replaceWithText ("// notes\n// Orvella: Drums\n<region> sample=a.wav\n");
    const auto utf16 = folder.getChildFile ("b.sfz");
    utf16.replaceWithText ("// Orvella: Tone\n<region> sample=a.wav\n", true, true);

    orvella::test::SfzLibTestWriter writer;
    writer.addTextEntry ("Kits/Kit.sfz", "// Orvella: Drums (standard SFZ)\n<region> sample=k.wav");
    const auto package = folder.getChildFile ("Lib.sfzlib");
    ASSERT_TRUE (writer.writeTo (package));

    EXPECT_EQ (readFileMark (plain).layout, drums);
    EXPECT_EQ (readFileMark (plain).dialect, orvellas);
    EXPECT_EQ (readFileMark (utf16).layout, tone);
    EXPECT_EQ (readFileMark (utf16).dialect, orvellas);
    EXPECT_EQ (readFileMark (package.getChildFile ("Kits/Kit.sfz")).layout, drums);
    EXPECT_EQ (readFileMark (package.getChildFile ("Kits/Kit.sfz")).dialect, standard);
    EXPECT_FALSE (readFileMark (folder.getChildFile ("missing.sfz")).isMarked());
    EXPECT_FALSE (readFileMark (folder).isMarked());

    folder.deleteRecursively();
}
