#include "../Model/GroupSectionTestText.h"

#include "Document/SfzGroupClipboard.h"

using namespace orvella::sfz;
using orvella::sfz::testing::documentOf;
using orvella::sfz::testing::shapeOf;

namespace
{
SfzGroupClipboardSnapshot snapshotOf (const char* groupOpcodes)
{
    SfzGroupClipboardSnapshot snapshot;
    snapshot.name = "Copied";
    auto group = documentOf (juce::String ("<group> ") + groupOpcodes + "\n").sections.front();
    snapshot.groupSection = group;
    SfzSection region (SfzSectionType::Region, 0);
    region.setOpcode ("sample", "x.wav");
    region.setOpcode ("seq_position", "3");
    snapshot.regions.push_back ({ region, {} });
    return snapshot;
}
} // namespace

TEST (SfzSnapshotRoundRobinCopy, InsertedAfterTheTargetBlock)
{
    struct Case
    {
        const char* name;
        const char* target;
        const char* snapshotGroup;
        const char* expected;
    };

    const char* const text = "<group> group_label=A kelvane_rr_family=f kelvane_rr_copy=c1\n<region> sample=a.wav\n"
                             "<group> group_label=B kelvane_rr_group=fam seq_length=2 seq_position=2\n"
                             "<region> sample=b.wav\n<global>\n";

    const Case cases[] = {
        { "by label, family taken over", "a", "kelvane_rr_family=old volume=2",
          "group(group_label=A kelvane_rr_family=f kelvane_rr_copy=c1)\nregion(sample=a.wav)\n"
          "group(volume=2 group_label=New kelvane_rr_family=f kelvane_rr_copy=c1)\n"
          "region(sample=x.wav seq_position=3)\n"
          "group(group_label=B kelvane_rr_group=fam seq_length=2 seq_position=2)\nregion(sample=b.wav)\n"
          "global()\n" },
        { "by hidden key, lane selection taken over", "__orvella_group_2", "group_label=Old",
          "group(group_label=A kelvane_rr_family=f kelvane_rr_copy=c1)\nregion(sample=a.wav)\n"
          "group(group_label=B kelvane_rr_group=fam seq_length=2 seq_position=2)\nregion(sample=b.wav)\n"
          "group(group_label=New kelvane_rr_group=fam seq_position=2 seq_length=2)\nregion(sample=x.wav)\n"
          "global()\n" },
        { "no such group: appended", "Nope", "group_label=Old",
          "group(group_label=A kelvane_rr_family=f kelvane_rr_copy=c1)\nregion(sample=a.wav)\n"
          "group(group_label=B kelvane_rr_group=fam seq_length=2 seq_position=2)\nregion(sample=b.wav)\n"
          "global()\ngroup(group_label=New)\nregion(sample=x.wav seq_position=3)\n" },
    };

    for (const auto& c : cases)
    {
        auto document = documentOf (text);
        ASSERT_TRUE (insertSnapshotRegions (document, snapshotOf (c.snapshotGroup), " New ", c.target, false, true))
            << c.name;
        EXPECT_EQ (shapeOf (document).toStdString(), std::string (c.expected)) << c.name;
    }
}
