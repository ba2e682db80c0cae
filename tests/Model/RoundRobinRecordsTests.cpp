#include "Document/SfzReader.h"
#include "Model/RoundRobinFamilies.h"
#include "Model/RoundRobinRecords.h"

#include <gtest/gtest.h>

using namespace orvella::sfz;

namespace
{
RegionRoundRobinList scan (const juce::String& text)
{
    return collectRoundRobinGroups (parseSfzText (text.replace (" <", "\n<"), "/nowhere/rr.sfz").document);
}
} // namespace

TEST (RoundRobinRecords, NamesAndLabels)
{
    for (const auto* name : { "RR 2", "rr_3", "Round Robin 4", "round-robin1", "RoundRobin 12" })
        EXPECT_TRUE (isRoundRobinName (name)) << name;
    for (const auto* name : { "RR", "RR0", "Snare 2", "", "2" })
        EXPECT_FALSE (isRoundRobinName (name)) << name;

    const std::tuple<const char*, int, const char*> strips[] = {
        { "Snare RR 2", 2, "Snare" },
        { "Snare_RoundRobin3", 0, "Snare" },
        { "Snare RR 2", 3, "Snare RR 2" },
        { "RR 2", 2, "" },
        { "Burr 2", 2, "Bu" },
        { "Kick Round Robin 1", 1, "Kick" },
        { "Snare 2", 2, "Snare 2" },
        { "Snare", 1, "Snare" },
    };
    for (const auto& [label, position, expected] : strips)
        EXPECT_EQ (stripRoundRobinSuffix (label, position), expected) << label << " @" << position;

    EXPECT_EQ (trimTrailingSeparators ("Kick -_ "), "Kick");
    EXPECT_EQ (defaultGroupLabel (0), "Group 1");

    const std::tuple<double, const char*> bounds[] = { { 1.0, "1" }, { 0.125, "0.125" }, { 0.3333, "0.333" },
                                                       { 0.0, "0" }, { 1.5, "1" },       { -2.0, "0" } };
    for (const auto& [value, expected] : bounds)
        EXPECT_EQ (formatLabelBound (value), expected) << value;

    EXPECT_EQ (roundRobinLabel (2, 0, 0.25, 0.5), "RR 0.25-0.5");
    EXPECT_EQ (roundRobinLabel (1, 0, 0.25, 0.5), "RR1");
    EXPECT_EQ (roundRobinLabel (1, 3, 0, 1), "RR3");

    EXPECT_DOUBLE_EQ (parseRandomBound ("abc", 0.5), 0.0);
    EXPECT_DOUBLE_EQ (parseRandomBound ("'1.5'", 0.0), 1.0);
    EXPECT_DOUBLE_EQ (parseRandomBound (" ", 0.7), 0.7);
}

TEST (RoundRobinRecords, RecordsOfRegionsAndGroups)
{
    struct Case
    {
        const char* what;
        const char* sfz;
        int record;
        int mode, position, count;
        const char* family;
        const char* copy;
        bool definedByGroup;
    };

    const Case cases[] = {
        { "no group: region lane", "<region> sample=a.wav seq_position=2 seq_length=4", 0, 1, 2, 4, "Round Robin x4",
          "RR2", false },
        { "no group: random", "<region> sample=a.wav lorand=0 hirand=0.5", 0, 2, 0, 0, "Random Round Robin", "RR 0-0.5",
          false },
        { "group lane named like a copy",
          "<group> group_label=\"Kick RR 2\" seq_length=3 seq_position=2\n<region> sample=a.wav", 0, 1, 2, 3, "Kick",
          "RR2", true },
        { "group lane, third region",
          "<group> seq_length=3 seq_position=2\n<region> sample=a\n<region> sample=b\n<region> sample=c", 2, 1, 2, 3,
          "Group 1", "RR2", true },
        { "seq_position 0 is no lane", "<group> group_label=G\n<region> sample=a seq_position=0", 0, 0, 0, 0, "", "",
          false },
        { "group random, plain label", "<group> group_label=Hat lorand=0.5 hirand=1\n<region> sample=a", 0, 2, 0, 0,
          "Hat", "RR1", true },
        { "group random, lane label", "<group> group_label=\"RR 3\" lorand=0.5 hirand=1\n<region> sample=a", 0, 2, 0, 0,
          "RR 3", "RR 3", true },
        { "global random alone does not count", "<global> lorand=0.5\n<group> group_label=G\n<region> sample=a", 0, 0,
          0, 0, "", "", false },
        { "unparsable bounds", "<group> group_label=G\n<region> sample=a lorand=abc hirand=1.5", 0, 2, 0, 0, "G",
          "RR 0-1", false },
        { "region hirand without value counts", "<group> group_label=G\n<region> sample=a hirand=", 0, 2, 0, 0, "G",
          "RR 0-1", false },
        { "group hirand without value does not", "<group> group_label=G hirand=\n<region> sample=a", 0, 0, 0, 0, "", "",
          false },
        { "Burr stripped at its end", "<group> group_label=\"Burr 2\" seq_position=2 seq_length=2\n<region> sample=a",
          0, 1, 2, 2, "Bu", "RR2", true },
    };

    for (const auto& c : cases)
    {
        const auto list = scan (c.sfz);
        ASSERT_GT ((int)list.records.size(), c.record) << c.what;
        const auto& r = list.records[(size_t)c.record];
        EXPECT_EQ (r.regionIndex, c.record) << c.what;
        EXPECT_EQ (r.mode, c.mode) << c.what;
        EXPECT_EQ (r.hasRoundRobin, c.mode != 0) << c.what;
        EXPECT_EQ (r.position, c.position) << c.what;
        EXPECT_EQ (r.count, c.count) << c.what;
        EXPECT_EQ (r.familyName, c.family) << c.what;
        EXPECT_EQ (r.copyLabel, c.copy) << c.what;
        EXPECT_EQ (r.definedByGroup, c.definedByGroup) << c.what;
    }

    const auto bounds = scan ("<group> lorand=0.5 hirand=1\n<region> sample=a").records.at (0);
    EXPECT_DOUBLE_EQ (bounds.loRand, 0.5);
    EXPECT_DOUBLE_EQ (bounds.hiRand, 1.0);
}

TEST (RoundRobinRecords, LabelsAndMixedModes)
{
    const auto labels =
        scan ("<region> sample=a\n<group> group_label=Kick\n<region> sample=b\n<group>\n<region> sample=c");
    ASSERT_EQ (labels.records.size(), 3u);
    EXPECT_EQ (labels.records[0].groupLabel, "");
    EXPECT_EQ (labels.records[1].groupLabel, "Kick");
    EXPECT_EQ (labels.records[2].groupLabel, "Group 2");
    EXPECT_FALSE (labels.mixedModes);

    const auto mixed = scan ("<group> group_label=G\n<region> sample=a seq_position=1 lorand=0");
    EXPECT_EQ (mixed.records.at (0).mode, 1);
    EXPECT_TRUE (mixed.mixedModes);

    EXPECT_TRUE (collectRoundRobinGroups ({}).records.empty());
}
