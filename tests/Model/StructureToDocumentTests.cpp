#include "GroupSectionTestText.h"

#include "Model/RoundRobinLanes.h"
#include "Model/StructureToDocument.h"

using namespace orvella::sfz;
using orvella::InstrumentStructure;
using orvella::sfz::testing::documentOf;
using orvella::sfz::testing::shapeOf;
using Copy = InstrumentStructure::RoundRobinCopy;
using Entry = InstrumentStructure::GroupEntry;

namespace
{
Copy makeCopy (int mode, int position, int count, std::vector<int> regions, int groupNumber = 0)
{
    Copy copy;
    copy.mode = mode;
    copy.position = position;
    copy.count = count;
    copy.regions = std::move (regions);
    copy.groupNumber = groupNumber;
    return copy;
}

Entry makeEntry (const juce::String& name, int groupId, std::vector<int> regions, std::vector<Copy> copies = {},
                 const juce::String& family = {})
{
    Entry entry;
    entry.name = name;
    entry.groupId = groupId;
    entry.regions = std::move (regions);
    entry.roundRobinCopies = std::move (copies);
    entry.familyName = family;
    return entry;
}

InstrumentStructure tone (std::vector<Entry> entries)
{
    InstrumentStructure structure;
    structure.groups = std::move (entries);
    return structure;
}
} // namespace

TEST (StructureToDocument, RandomBoundsAndSelectionOpcodes)
{
    const std::pair<double, const char*> bounds[] = {
        { 0.25, "0.25" }, { 1.0, "1" }, { 0.0, "0" }, { 1.0 / 3.0, "0.333333" }, { 0.1234567, "0.123457" }
    };
    for (const auto& [value, text] : bounds)
        EXPECT_EQ (formatRandomBound (value), text);

    const struct
    {
        Copy copy;
        int fallback;
        const char* expected;
    } cases[] = {
        { makeCopy (1, 2, 3, {}), 9, "region(sample=s seq_length=3 seq_position=2)\n" },
        { makeCopy (1, 0, 0, {}), 4, "region(sample=s seq_length=4 seq_position=1)\n" },
        { makeCopy (1, 0, 0, {}), 0, "region(sample=s seq_length=1 seq_position=1)\n" },
        { []
          {
              auto c = makeCopy (2, 1, 1, {});
              c.lorand = 0.5;
              c.hirand = 1.2;
              return c;
          }(),
          0, "region(sample=s lorand=0.5 hirand=1)\n" },
        { makeCopy (0, 3, 3, {}), 3, "region(sample=s lorand=0.1 seq_length=7)\n" },
    };

    for (const auto& c : cases)
    {
        auto document = documentOf ("<region> sample=s lorand=0.1 seq_length=7\n");
        writeSelectionOpcodes (document.sections[0], c.copy, c.fallback);
        EXPECT_EQ (shapeOf (document), c.expected);
    }
}

TEST (StructureToDocument, ToneRewrites)
{
    struct Case
    {
        const char* name;
        const char* text;
        InstrumentStructure structure;
        bool force;
        const char* expected; // nullptr: refused, document untouched; "" untouched but true
    };

    const char* const threeRegions = "<control> default_path=d/\n<group> group_label=G\n<region> sample=r0\n"
                                     "<region> sample=r1\n<region> sample=r2\n";
    const char* const twoGroups = "<group> group_label=G1\n<region> sample=r0\n<region> sample=r1\n"
                                  "<group> group_label=G2 volume=-2\n<region> sample=r2\n<region> sample=r3\n";

    const Case cases[] = {
        { "without copies and force nothing is written", threeRegions, tone ({ makeEntry ("X", 1, { 2 }) }), false,
          "" },
        { "removing a region", threeRegions, tone ({ makeEntry ("G", 1, { 0, 2 }) }), true,
          "control(default_path=d/)\ngroup(group_label=G)\nregion(sample=r0)\nregion(sample=r2)\n" },
        { "other section between a group and its region",
          "<control>\n<global>\n<group>\n<region> sample=a\n<global>\n<region> sample=b\n",
          tone ({ makeEntry ("G", 1, { 0, 1 }) }), true, nullptr },
        { "a leading ungrouped region is allowed",
          "<control>\n<region> sample=a\n<global>\n<group> group_label=G\n<region> sample=b\n",
          tone ({ makeEntry ("G", 1, { 0, 1 }) }), true,
          "control()\nglobal()\ngroup(group_label=G)\nregion(sample=a)\nregion(sample=b)\n" },
        { "single-copy family writes its selection on the group",
          "<group> group_label=G seq_length=9 lorand=0.3\n<region> sample=a seq_position=4 group_label=G\n",
          tone ({ makeEntry ("G", 1, {}, { makeCopy (1, 2, 3, { 0 }) }, "fam") }), false,
          "group(group_label=G kelvane_rr_group=fam seq_length=3 seq_position=2)\nregion(sample=a)\n" },
        { "a plain entry loses its family key",
          "<group> group_label=Old kelvane_rr_group=fam seq_length=2\n<region> sample=a\n",
          []
          {
              auto s = tone ({ makeEntry (" New ", 1, { 0 }) });
              s.groups[0].label = "Old";
              return s;
          }(),
          true, "group(group_label=New)\nregion(sample=a)\n" },
        { "interleaved copies of two groups", twoGroups,
          tone ({ makeEntry ("Merged", 1, {}, { makeCopy (1, 1, 2, { 0, 2 }, 1), makeCopy (1, 2, 2, { 1, 3 }, 2) }) }),
          false,
          "group(group_label=Merged)\nregion(sample=r0 seq_length=2 seq_position=1)\n"
          "group(group_label=G2 volume=-2)\nregion(sample=r1 seq_length=2 seq_position=2)\n"
          "group(group_label=Merged)\nregion(sample=r2 seq_length=2 seq_position=1)\n"
          "group(group_label=G2 volume=-2)\nregion(sample=r3 seq_length=2 seq_position=2)\n" },
        { "a copy without count takes the entry's sequence length", "<group>\n<region> sample=a\n<region> sample=b\n",
          tone ({ makeEntry ("G", 1, {}, { makeCopy (1, 0, 0, { 0 }), makeCopy (1, 4, 0, { 1 }) }) }), false,
          "group(group_label=G)\nregion(sample=a seq_length=4 seq_position=1)\n"
          "region(sample=b seq_length=4 seq_position=4)\n" },
        { "groups ordered across other sections",
          "<group> group_label=A\n<region> sample=a\n<global>\n<group> group_label=B\n<region> sample=b\n",
          tone ({ makeEntry ("B", 2, { 1 }), makeEntry ("A", 1, { 0 }) }), true, nullptr },
        { "a group no entry names is dropped, an out-of-range index skipped", twoGroups,
          tone ({ makeEntry ("G2", 2, { 3, 7, -1 }) }), true, "group(group_label=G2 volume=-2)\nregion(sample=r3)\n" },
    };

    for (const auto& c : cases)
    {
        auto document = documentOf (c.text);
        const auto before = shapeOf (document);
        EXPECT_EQ (applyInstrumentStructure (document, c.structure, c.force), c.expected != nullptr) << c.name;
        const juce::String expected =
            c.expected == nullptr || juce::String (c.expected).isEmpty() ? before : c.expected;
        EXPECT_EQ (shapeOf (document), expected) << c.name;
    }

    SfzDocument empty;
    EXPECT_TRUE (applyInstrumentStructure (empty, tone ({ makeEntry ("G", 1, { 0 }) }), true));
    EXPECT_TRUE (empty.sections.empty());
}

TEST (StructureToDocument, DrumNotesAndLayers)
{
    const auto drums = [] (std::vector<InstrumentStructure::NoteEntry> notes)
    {
        InstrumentStructure structure;
        structure.kind = orvella::InstrumentPlaybackMode::Drums;
        structure.notes = std::move (notes);
        return structure;
    };

    InstrumentStructure::NoteEntry bare (36);
    bare.regions = { 1, 0 };

    auto plain = documentOf ("<group> group_label=Kit\n<region> sample=a\n<region> sample=b\n");
    ASSERT_TRUE (applyInstrumentStructure (plain, drums ({ bare }), true));
    EXPECT_EQ (shapeOf (plain), "group(group_label=Note 36)\nregion(sample=a)\nregion(sample=b)\n");

    auto labelled = documentOf ("<group> group_label=Kit\n<region> sample=a\n<group> group_label=\" note 36 \" "
                                "volume=4\n<region> sample=b\n");
    ASSERT_TRUE (applyInstrumentStructure (labelled, drums ({ bare }), true));
    EXPECT_EQ (shapeOf (labelled), "group(group_label=Note 36 volume=4)\nregion(sample=a)\nregion(sample=b)\n");

    // Layers: regions of a note without copies carry no selection opcodes; with note copies, regions
    // that no copy lists play as position 1 of the note's sequence.
    InstrumentStructure::LayerEntry layer;
    layer.name = "Top";
    layer.groupId = 1;
    layer.regions = { 2, 0 };
    InstrumentStructure::NoteEntry layered (38);
    layered.layers = { layer };

    auto withoutCopies = documentOf ("<group> group_label=Kit kelvane_rr_group=f seq_length=3\n<region> sample=a "
                                     "seq_position=2\n<region> sample=b\n<region> sample=c\n");
    ASSERT_TRUE (applyInstrumentStructure (withoutCopies, drums ({ layered }), true));
    EXPECT_EQ (shapeOf (withoutCopies),
               "group(group_label=Top kelvane_rr_group=f)\nregion(sample=a)\nregion(sample=c)\n");

    layered.roundRobinCopies = { makeCopy (1, 3, 0, { 2 }) };
    auto withCopies = documentOf ("<group> group_label=Kit\n<region> sample=a\n<region> sample=b\n<region> sample=c\n");
    ASSERT_TRUE (applyInstrumentStructure (withCopies, drums ({ layered }), true));
    EXPECT_EQ (shapeOf (withCopies), "group(group_label=Top)\nregion(sample=a seq_length=3 seq_position=1)\n"
                                     "region(sample=c seq_length=3 seq_position=3)\n");
}

TEST (StructureToDocument, RegionIndicesSkipRegionsWithoutSample)
{
    // Region index 1 is the third region section: the second defines no sample and travels with the
    // region before it.
    const char* const text = "<global> sample=\n<group> group_label=G\n<region> sample=a\n<region> lokey=5\n"
                             "<region> sample=b\n<group> group_label=H sample=h.wav\n<region> lokey=1\n";

    const auto sections = sampledRegionSections (documentOf (text));
    EXPECT_EQ (sections, (std::vector<int>{ 0, 2, 3 }));

    const struct
    {
        std::vector<int> kept;
        const char* expected;
    } cases[] = {
        { { 1 }, "global(sample=)\ngroup(group_label=G)\nregion(sample=b)\n" },
        { { 0 }, "global(sample=)\ngroup(group_label=G)\nregion(sample=a)\nregion(lokey=5)\n" },
    };

    // Read literally, index 1 is the region without a sample.
    auto literal = documentOf (text);
    ASSERT_TRUE (applyInstrumentStructure (literal, tone ({ makeEntry ("G", 1, { 1 }) }), true));
    EXPECT_EQ (shapeOf (literal), "global(sample=)\ngroup(group_label=G)\nregion(lokey=5)\n");

    for (const auto& c : cases)
    {
        auto document = documentOf (text);
        ASSERT_TRUE (applyInstrumentStructure (document, tone ({ makeEntry ("G", 1, c.kept) }), true, sections));
        EXPECT_EQ (shapeOf (document), c.expected);
    }
}
