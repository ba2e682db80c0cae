#include "GroupSectionTestText.h"

#include "Editing/SfzGroupTransforms.h"
#include "Model/GroupSectionMerge.h"

using namespace orvella::sfz;
using orvella::sfz::testing::documentOf;
using orvella::sfz::testing::shapeOf;

namespace
{
const char* const twoGroups = "<control> default_path=x/\n"
                              "<group> group_label=A volume=-3\n"
                              "<region> sample=a1 seq_position=2 region_label=first\n"
                              "<region> sample=a2 lorand=0.5\n"
                              "<global> pan=1\n"
                              "<group> group_label=B\n"
                              "<region> sample=b1\n"
                              "<group> group_label=C\n"
                              "<region> sample=c1\n";

bool isIdentifier (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}
} // namespace

TEST (GroupSectionMerge, MergesLabelledGroupsAtTheEnd)
{
    struct Case
    {
        bool asRoundRobin;
        const char* expected;
    };

    const Case cases[] = {
        { true, "control(default_path=x/)\n"
                "global(pan=1)\n"
                "group(group_label=C)\n"
                "region(sample=c1)\n"
                "group(group_label=AB)\n"
                "region(sample=a1 kelvane_rr_label=A seq_length=2 seq_position=1)\n"
                "region(sample=a2 kelvane_rr_label=A seq_length=2 seq_position=1)\n"
                "region(sample=b1 kelvane_rr_label=B seq_length=2 seq_position=2)\n" },
        { false, "control(default_path=x/)\n"
                 "global(pan=1)\n"
                 "group(group_label=C)\n"
                 "region(sample=c1)\n"
                 "group(group_label=AB)\n"
                 "region(sample=a1)\n"
                 "region(sample=a2)\n"
                 "region(sample=b1)\n" },
    };

    for (const auto& c : cases)
    {
        auto document = documentOf (twoGroups);
        EXPECT_TRUE (mergeGroupSections (document, { " A", "", "B " }, " AB ", c.asRoundRobin));
        EXPECT_EQ (shapeOf (document), c.expected) << "round robin " << (int)c.asRoundRobin;
    }
}

TEST (GroupSectionMerge, RegionLabelsDecideTheBucketAndNothingMatchingChangesNothing)
{
    auto document = documentOf ("<group> group_label=A\n<region> sample=a1\n<region> sample=b0 group_label=B\n"
                                "<group> group_label=B\n<region> sample=b1\n");
    EXPECT_TRUE (mergeGroupSections (document, { "B", "A" }, "M", true));
    EXPECT_EQ (shapeOf (document), "group(group_label=M)\n"
                                   "region(sample=b0 kelvane_rr_label=B seq_length=2 seq_position=1)\n"
                                   "region(sample=b1 kelvane_rr_label=B seq_length=2 seq_position=1)\n"
                                   "region(sample=a1 kelvane_rr_label=A seq_length=2 seq_position=2)\n");

    const struct
    {
        juce::StringArray labels;
        juce::String newLabel;
    } refusals[] = { { { "A", "  " }, "M" }, { { "A", "B" }, " " }, { { "X", "Y" }, "M" } };

    for (const auto& refusal : refusals)
    {
        auto untouched = documentOf ("<group> group_label=X\n<group> group_label=A\n<region> sample=a\n"
                                     "<group> group_label=B\n<region> sample=b\n");
        const auto before = shapeOf (untouched);
        EXPECT_FALSE (mergeGroupSections (untouched, refusal.labels, refusal.newLabel, false));
        EXPECT_EQ (shapeOf (untouched), before);
    }

    SfzDocument empty;
    EXPECT_FALSE (mergeGroupSections (empty, { "A", "B" }, "M", false));
}

TEST (GroupSectionMerge, DuplicatePlainGroupMakesTwoCopiesOfOneFamily)
{
    auto document = documentOf ("<group> group_label=Kick volume=2\n<region> sample=k1 group_label=Kick\n"
                                "<region> sample=k2\n<group> group_label=Snare\n<region> sample=s1\n");
    ASSERT_TRUE (duplicateGroupWithRoundRobin (document, " Kick ", " Kick 2 "));
    ASSERT_EQ (document.sections.size(), 8u);

    const auto& source = document.sections[0];
    const auto& copy = document.sections[5];
    const auto family = source.getOpcode ("kelvane_rr_family");
    EXPECT_TRUE (isIdentifier (family));
    EXPECT_TRUE (isIdentifier (source.getOpcode ("kelvane_rr_copy")));
    EXPECT_EQ (copy.getOpcode ("kelvane_rr_family"), family);
    EXPECT_TRUE (isIdentifier (copy.getOpcode ("kelvane_rr_copy")));
    EXPECT_NE (copy.getOpcode ("kelvane_rr_copy"), source.getOpcode ("kelvane_rr_copy"));
    EXPECT_EQ (copy.getOpcode ("group_label"), "Kick 2");
    EXPECT_EQ (copy.getOpcode ("volume"), "2");

    SfzDocument tail;
    tail.sections.assign (document.sections.begin() + 6, document.sections.end());
    EXPECT_EQ (shapeOf (tail), "region(sample=k1)\nregion(sample=k2)\n");

    // A family that exists is kept; only the new copy gets a new copy identifier.
    const auto sourceCopy = source.getOpcode ("kelvane_rr_copy");
    ASSERT_TRUE (duplicateGroupWithRoundRobin (document, "Kick", "Kick 3"));
    EXPECT_EQ (document.sections[0].getOpcode ("kelvane_rr_family"), family);
    EXPECT_EQ (document.sections[0].getOpcode ("kelvane_rr_copy"), sourceCopy);
    EXPECT_EQ (document.sections.back().type, SfzSectionType::Region);
}

TEST (GroupSectionMerge, DuplicateByKeyLaneAndRegionLabel)
{
    // By number: the second group section, even though the first one has the same label.
    auto byKey = documentOf ("<group> group_label=Pad\n<region> sample=p1\n<group> group_label=Pad\n"
                             "<region> sample=p2\n");
    ASSERT_TRUE (duplicateGroupWithRoundRobin (byKey, "__orvella_group_2", "Pad copy"));
    EXPECT_EQ (byKey.sections.back().getOpcode ("sample"), "p2");
    EXPECT_EQ (byKey.sections.size(), 6u);
    EXPECT_FALSE (byKey.sections[0].hasOpcode ("kelvane_rr_family"));
    EXPECT_TRUE (byKey.sections[2].hasOpcode ("kelvane_rr_family"));

    // A lane duplicates into a plain group.
    auto lane = documentOf ("<group> group_label=L kelvane_rr_group=fam kelvane_rr_family=f kelvane_rr_copy=c "
                            "seq_length=2 seq_position=2 cutoff=300\n<region> sample=l1 seq_position=1 lorand=0.2\n");
    ASSERT_TRUE (duplicateGroupWithRoundRobin (lane, "L", "L2"));
    EXPECT_EQ (shapeOf (lane), "group(group_label=L kelvane_rr_group=fam kelvane_rr_family=f kelvane_rr_copy=c "
                               "seq_length=2 seq_position=2 cutoff=300)\n"
                               "region(sample=l1 seq_position=1 lorand=0.2)\n"
                               "group(group_label=L2 cutoff=300)\n"
                               "region(sample=l1)\n");

    // Only regions carry the label: a new empty group, no family anywhere.
    auto labelled = documentOf ("<region> sample=h1 group_label=Hat\n<region> sample=x\n");
    ASSERT_TRUE (duplicateGroupWithRoundRobin (labelled, "Hat", "Hat 2"));
    EXPECT_EQ (shapeOf (labelled), "region(sample=h1 group_label=Hat)\nregion(sample=x)\n"
                                   "group(group_label=Hat 2)\nregion(sample=h1)\n");

    for (const auto* source : { "Missing", "", "__orvella_group_9" })
    {
        auto untouched = documentOf ("<group> group_label=A\n<region> sample=a\n");
        EXPECT_FALSE (duplicateGroupWithRoundRobin (untouched, source, "New")) << source;
        EXPECT_EQ (untouched.sections.size(), 2u);
    }
}
