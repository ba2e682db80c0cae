// A file's own text written back with only what an edit changed.

#include "../UniqueTempFolder.h"
#include "Document/SfzReader.h"
#include "Editing/SfzTextPatch.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvella;
using namespace orvella::sfz;

namespace
{
constexpr const char* marker = "// Orvella: Tone (standard SFZ)";

/** The file read as a save finds it: its origin, and the document the edits change. */
struct Opened
{
    std::shared_ptr<const SfzOrigin> origin;
    SfzDocument document;
};

Opened open (const juce::File& file)
{
    SfzSourceText source;
    auto read = readSfzFile (file.getFullPathName(), &source);
    EXPECT_TRUE (read.error.isEmpty()) << read.error;
    Opened opened;
    opened.origin = std::make_shared<const SfzOrigin> (SfzOrigin{ std::move (source), read.document });
    opened.document = std::move (read.document);
    return opened;
}

SfzSection& nth (SfzDocument& document, int type, int n)
{
    for (auto& section : document.sections)
        if (section.type == type && n-- == 0)
            return section;
    ADD_FAILURE() << "no such section";
    return document.sections.front();
}

struct Folder
{
    Folder()
        : root (test::makeUniqueTempFolder ("OrvellaTextPatch"))
    {
    }
    ~Folder() { root.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        const auto file = root.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    juce::File root;
};
} // namespace

TEST (SfzTextPatch, OnlyTheChangedLinesAreWrittenAnew)
{
    using Edit = std::function<void (SfzDocument&)>;
    constexpr auto group = SfzSectionType::Group;
    constexpr auto region = SfzSectionType::Region;
    struct Row
    {
        const char* what;
        const char* text;
        Edit edit;
        const char* expected; // after the marker line
    };
    const Row rows[] = {
        { "unchanged", "// Piano by someone\n\n<group> volume=-3 // soft\n<region> sample=a.wav\n", [] (SfzDocument&) {},
          "// Piano by someone\n\n<group> volume=-3 // soft\n<region> sample=a.wav\n" },
        { "a changed value keeps its line's comment",
          "<group> ampeg_release=0.5 // a long tail\n<region> sample=a.wav key=60\n",
          [] (SfzDocument& d) { nth (d, group, 0).setOpcode ("ampeg_release", "0.8"); },
          "<group> ampeg_release=0.8 // a long tail\n<region> sample=a.wav key=60\n" },
        { "an opcode added to a section on one line",
          "<group> volume=-3 ; level\n<region> sample=a.wav\n",
          [] (SfzDocument& d) { nth (d, group, 0).setOpcode ("ampeg_attack", "0.1"); },
          "<group> volume=-3 ampeg_attack=0.1 ; level\n<region> sample=a.wav\n" },
        { "an opcode added where each has a line", "<group>\n  volume=-3\n\n<region> sample=a.wav\n",
          [] (SfzDocument& d) { nth (d, group, 0).setOpcode ("ampeg_attack", "0.1"); },
          "<group>\n  volume=-3\n  ampeg_attack=0.1\n\n<region> sample=a.wav\n" },
        { "a removed opcode", "<region> sample=a.wav lokey=60 hikey=62 ; low\n",
          [] (SfzDocument& d) { nth (d, region, 0).removeOpcode ("lokey"); },
          "<region> sample=a.wav hikey=62 ; low\n" },
        { "a removed region takes its line", "<region> sample=a.wav\n<region> sample=b.wav\n<region> sample=c.wav\n",
          [] (SfzDocument& d) { d.sections.erase (d.sections.begin() + 1); },
          "<region> sample=a.wav\n<region> sample=c.wav\n" },
        { "an added region follows the one before it",
          "<group> volume=-3\n<region> sample=a.wav\n// the last\n<region> sample=c.wav\n",
          [] (SfzDocument& d) { d.insertSection (2, region, 0).setOpcode ("sample", "b.wav"); },
          "<group> volume=-3\n<region> sample=a.wav\n<region> sample=b.wav\n// the last\n<region> sample=c.wav\n" },
        { "an unchanged line keeps its defines, a changed one holds their values",
          "#define $S a.wav\n<region> sample=$S key=60\n<region> sample=$S key=62\n",
          [] (SfzDocument& d) { nth (d, region, 1).setOpcode ("key", "63"); },
          "#define $S a.wav\n<region> sample=$S key=60\n<region> sample=a.wav key=63\n" },
        { "a value with blanks is quoted as written anew", "<region> sample=a.wav region_label=Soft\n",
          [] (SfzDocument& d) { nth (d, region, 0).setOpcode ("region_label", "Very soft"); },
          "<region> sample=a.wav region_label=Very soft\n" },
        { "headers the reading does not know stay", "<curve> curve_index=7 v000=0 v127=1\n<region> sample=a.wav\n",
          [] (SfzDocument& d) { nth (d, region, 0).setOpcode ("volume", "-1"); },
          "<curve> curve_index=7 v000=0 v127=1\n<region> sample=a.wav volume=-1\n" },
        { "a group the engine put before regions that had none is not written",
          "<global> volume=-3\n<region> sample=a.wav\n",
          [] (SfzDocument& d) { d.ensureGroupBeforeRegions(); },
          "<global> volume=-3\n<region> sample=a.wav\n" },
        { "a file that ends without a line break still does", "<region> sample=a.wav key=60",
          [] (SfzDocument& d) { nth (d, region, 0).setOpcode ("key", "61"); }, "<region> sample=a.wav key=61" },
    };

    Folder folder;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto opened = open (folder.write ("Piano.sfz", row.text));
        row.edit (opened.document);
        const auto text = patchSourceText (*opened.origin, opened.document,
                                           { folder.root.getChildFile ("Piano.sfz"), marker });
        ASSERT_TRUE (text.has_value());
        EXPECT_EQ (*text, juce::String (marker) + "\n" + row.expected);
    }
}

TEST (SfzTextPatch, LineEndsAndAMarkerOfAnEarlierSaveAreKept)
{
    Folder folder;
    auto opened = open (folder.write ("Kit.sfz", "// Orvella: Drums (standard SFZ)\r\n<group> volume=-3\r\n<region> sample=a.wav\r\n"));
    nth (opened.document, SfzSectionType::Group, 0).setOpcode ("volume", "-6");
    const auto text = patchSourceText (*opened.origin, opened.document, { folder.root.getChildFile ("Kit.sfz"), marker });
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (*text, juce::String (marker) + "\r\n<group> volume=-6\r\n<region> sample=a.wav\r\n");
}

TEST (SfzTextPatch, AnIncludedFileIsWrittenInPlaceOfItsIncludeOnlyWhenItChanged)
{
    Folder folder;
    folder.write ("parts/regions.sfz", "<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n");
    folder.write ("parts/env.sfz", "ampeg_release=1 // shared by every group\n");
    const auto main = folder.write ("Lib/Piano.sfz", "<group> volume=-3\n#include \"../parts/env.sfz\"\n"
                                                     "#include \"../parts/regions.sfz\"\n");
    // The included files sit beside each other: the reader finds regions.sfz beside the including file.
    auto opened = open (main);
    ASSERT_EQ (opened.document.sections.size(), 3u);

    const SfzTextPatchOptions inPlace{ main, marker };
    auto unchanged = patchSourceText (*opened.origin, opened.document, inPlace);
    ASSERT_TRUE (unchanged.has_value());
    EXPECT_EQ (*unchanged, juce::String (marker) + "\n" + main.loadFileAsString());

    nth (opened.document, SfzSectionType::Region, 1).setOpcode ("key", "63");
    const auto changed = patchSourceText (*opened.origin, opened.document, inPlace);
    ASSERT_TRUE (changed.has_value());
    EXPECT_EQ (*changed, juce::String (marker) + "\n<group> volume=-3\n#include \"../parts/env.sfz\"\n"
                                                 "<region> sample=a.wav key=60\n<region> sample=b.wav key=63\n");

    // Written into another folder, an include that did not change is named from there.
    const auto elsewhere = patchSourceText (*opened.origin, opened.document,
                                            { folder.root.getChildFile ("Mine/Deeper/Piano.sfz"), marker });
    ASSERT_TRUE (elsewhere.has_value());
    EXPECT_TRUE (elsewhere->contains ("#include \"../../parts/env.sfz\"\n")) << *elsewhere;
}
