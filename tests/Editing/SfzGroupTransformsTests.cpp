#include "Editing/SfzGroupTransforms.h"

#include "../Document/SfzEditTestText.h"

#include <gtest/gtest.h>

using namespace orvella::sfz;
using namespace orvella::sfz::testing;

TEST (GroupTransforms, MaterialisesGroupsFromRegionLabels)
{
    auto document = documentOf ("<control> default_path=s/ <region> sample=1 group_label=A <global> volume=1 "
                                "<region> sample=2 group_label=B <region> sample=3 group_label=A <region> sample=4");
    document.sections[4].setOpcode ("group_label", " A ");
    ensureGroupSections (document);
    EXPECT_EQ (flatten (document),
               flattenText ("<control> default_path=s/ <global> volume=1 "
                            "<group> group_label=A <region> sample=1 group_label=A "
                            "<region> sample=3 group_label=A "
                            "<group> group_label=B <region> sample=2 group_label=B <region> sample=4"));

    for (const auto* unchanged : { "<group> <region> sample=1 group_label=A <region> sample=2 group_label=B",
                                   "<region> sample=1 <region> sample=2 group_label=x" })
    {
        auto other = documentOf (unchanged);

        if (other.sections.size() == 2)
            other.sections[1].setOpcode ("group_label", "  ");

        const auto before = flatten (other);
        ensureGroupSections (other);
        EXPECT_EQ (flatten (other), before);
    }
}

TEST (GroupTransforms, GlobalSectionAndRegionLookup)
{
    struct Case
    {
        const char* text;
        int globalAt;
    };

    for (const auto& c : std::initializer_list<Case>{ { "<control> a=1 <control> b=2 <region> sample=x", 2 },
                                                      { "<region> sample=x <control> a=1", 0 },
                                                      { "<group> <region> sample=x", 0 } })
    {
        auto document = documentOf (c.text);
        ensureGlobalSection (document);
        SCOPED_TRACE (c.text);
        ASSERT_GT ((int)document.sections.size(), c.globalAt);
        EXPECT_EQ (document.sections[(size_t)c.globalAt].type, SfzSectionType::Global);
        const auto count = document.sections.size();
        ensureGlobalSection (document);
        EXPECT_EQ (document.sections.size(), count);
    }

    auto document = documentOf ("<region> sample=a <group> <region> sample=b");
    ASSERT_NE (regionSectionAt (document, 1), nullptr);
    EXPECT_EQ (regionSectionAt (document, 1)->getOpcode ("sample"), "b");
    EXPECT_EQ (regionSectionAt (document, 2), nullptr);
    EXPECT_EQ (regionSectionAt (document, -1), nullptr);
}

TEST (GroupTransforms, RenamesByKeyOrLabel)
{
    const juce::String text = "<group> group_label=Pads <region> sample=1 <group> group_label=Pads "
                              "<region> sample=2 group_label=Pads <region> sample=3 group_label=Keys";

    auto byKey = documentOf (text);
    EXPECT_TRUE (renameGroupInDocument (byKey, "__orvella_group_2", "Strings"));
    EXPECT_EQ (flatten (byKey), flattenText ("<group> group_label=Pads <region> sample=1 <group> group_label=Strings "
                                             "<region> sample=2 group_label=Pads <region> sample=3 group_label=Keys"));
    EXPECT_FALSE (renameGroupInDocument (byKey, "__orvella_group_3", "X"));

    auto byLabel = documentOf (text);
    EXPECT_TRUE (renameGroupInDocument (byLabel, " Pads", "Strings"));
    EXPECT_EQ (flatten (byLabel),
               flattenText ("<group> group_label=Strings <region> sample=1 <group> group_label=Strings "
                            "<region> sample=2 group_label=Strings <region> sample=3 group_label=Keys"));
    EXPECT_FALSE (renameGroupInDocument (byLabel, "pads", "X")); // labels are case-sensitive

    auto same = documentOf (text);
    EXPECT_TRUE (renameGroupInDocument (same, "Pads", "  Pads  "));
    EXPECT_EQ (flatten (same), flattenText (text));
    EXPECT_FALSE (renameGroupInDocument (same, "Pads", " "));
    SfzDocument empty;
    EXPECT_FALSE (renameGroupInDocument (empty, "a", "b"));
}

TEST (GroupTransforms, MergesGroupsAtTheEnd)
{
    const juce::String text = "<global> v=1 <group> group_label=A x=1 <region> sample=a1 seq_position=2 region_label=r "
                              "<region> sample=a2 lorand=0.5 <group> group_label=B <region> sample=b1 "
                              "<group> group_label=C <region> sample=c1 group_label=B <region> sample=c2";

    auto asRoundRobin = documentOf (text);
    EXPECT_TRUE (mergeGroupsInDocument (asRoundRobin, { "A", " B " }, "AB", true));
    EXPECT_EQ (flatten (asRoundRobin),
               flattenText ("<global> v=1 <group> group_label=C <region> sample=c2 <group> group_label=AB "
                            "<region> sample=a1 kelvane_rr_label=A seq_length=2 seq_position=1 "
                            "<region> sample=a2 kelvane_rr_label=A seq_length=2 seq_position=1 "
                            "<region> sample=b1 kelvane_rr_label=B seq_length=2 seq_position=2 "
                            "<region> sample=c1 kelvane_rr_label=B seq_length=2 seq_position=2"));

    auto plain = documentOf (text);
    EXPECT_TRUE (mergeGroupsInDocument (plain, { "A", "B" }, "AB", false));
    EXPECT_EQ (flatten (plain),
               flattenText ("<global> v=1 <group> group_label=C <region> sample=c2 <group> group_label=AB "
                            "<region> sample=a1 <region> sample=a2 <region> sample=b1 <region> sample=c1"));

    // Labels materialised from regions first.
    auto labelled = documentOf ("<region> sample=1 group_label=A <region> sample=2 group_label=B");
    EXPECT_TRUE (mergeGroupsInDocument (labelled, { "A", "B" }, "AB", false));
    EXPECT_EQ (flatten (labelled), flattenText ("<group> group_label=AB <region> sample=1 <region> sample=2"));

    struct Refused
    {
        juce::StringArray names;
        const char* target;
    };

    for (const auto& r :
         std::initializer_list<Refused>{ { { "A", " ", "" }, "AB" }, { { "A", "B" }, " " }, { { "X", "Y" }, "XY" } })
    {
        auto document = documentOf (text);
        EXPECT_FALSE (mergeGroupsInDocument (document, r.names, r.target, false));
        EXPECT_EQ (flatten (document), flattenText (text));
    }
}

// Most files label no group: the editor names those by their hidden key, which selects the group section
// of that number, alone or beside labelled groups.
TEST (GroupTransforms, HiddenKeysMergeUnlabelledGroups)
{
    const juce::String text = "<group> v=1 <region> sample=u1 <group> group_label=B <region> sample=b1 "
                              "<group> <region> sample=u3 <region> sample=u3b group_label=B";
    struct Case
    {
        const char* what;
        juce::StringArray names;
        const char* expected; // empty: refused, unchanged
    };
    const Case cases[] = {
        { "two unlabelled groups",
          { "__orvella_group_1", "__orvella_group_3" },
          "<group> group_label=B <region> sample=b1 <region> sample=u3b group_label=B <group> group_label=M "
          "<region> sample=u1 <region> sample=u3" },
        { "an unlabelled and a labelled group",
          { "__orvella_group_1", "B" },
          "<group> <region> sample=u3 <group> group_label=M <region> sample=u1 <region> sample=b1 "
          "<region> sample=u3b" },
        { "a labelled group by its key",
          { "__orvella_group_2", "__orvella_group_3" },
          "<group> v=1 <region> sample=u1 <group> group_label=M <region> sample=b1 <region> sample=u3b "
          "<region> sample=u3" },
        { "a key past the last group", { "__orvella_group_7", "__orvella_group_8" }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto document = documentOf (text);
        const auto merged = mergeGroupsInDocument (document, c.names, "M", false);
        EXPECT_EQ (merged, juce::String (c.expected).isNotEmpty());
        EXPECT_EQ (flatten (document), flattenText (juce::String (c.expected).isNotEmpty() ? c.expected : text));
    }
}
