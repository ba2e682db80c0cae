#include "Document/SfzReader.h"
#include "Engine/RegionCompiler.h"
#include "Model/RoundRobinLanes.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::sfz;

namespace
{
SfzDocument parse (const juce::String& text)
{
    return parseSfzText (text.replace (" <", "\n<"), "/nowhere/lanes.sfz").document;
}

juce::String describe (const InstrumentStructure& s)
{
    juce::String out;
    for (const auto& g : s.groups)
    {
        out << g.name << "#" << g.groupId << "[";
        for (auto r : g.regions)
            out << r << " ";
        for (const auto& c : g.roundRobinCopies)
        {
            out << c.name << "(" << c.mode << "/" << c.position << "/" << c.count << ":";
            for (auto r : c.regions)
                out << " " << r;
            out << ")";
        }
        out << "]";
    }
    return out;
}
} // namespace

TEST (RoundRobinLanes, GroupsBecomeEntriesAndLanes)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "no groups", "<region> sample=a group_label=Pad <region> sample=b", "Pad#0[0 1 ]" },
        { "unlabelled groups are numbered among all groups",
          "<group> group_label=Kick <region> sample=a <group> <region> sample=b", "Kick#1[0 ]Group 2#2[1 ]" },
        { "a region without a sample takes no index", "<group> <region> lokey=1 <region> sample= <region> sample=b",
          "Group 1#1[0 ]" },
        { "three lane groups join the first",
          "<group> group_label=Snare seq_position=1 seq_length=3 <region> sample=a "
          "<group> group_label=RR2 seq_position=2 seq_length=3 <region> sample=b "
          "<group> group_label=RR3 seq_position=3 seq_length=3 <region> sample=c",
          "Snare#1[RR1(1/1/3: 0)RR2(1/2/3: 1)RR3(1/3/3: 2)]" },
        { "a lane of another length stays apart",
          "<group> group_label=Snare seq_position=1 seq_length=3 <region> sample=a "
          "<group> group_label=RR2 seq_position=2 seq_length=4 <region> sample=b "
          "<group> group_label=RR3 seq_position=3 seq_length=3 <region> sample=c",
          "Snare#1[RR1(1/1/3: 0)]RR2#2[RR2(1/2/4: 1)]RR3#3[RR3(1/3/3: 2)]" },
        { "random lanes join until a plain name",
          "<group> group_label=Hat lorand=0 hirand=0.5 <region> sample=a "
          "<group> group_label=RR2 lorand=0.5 hirand=1 <region> sample=b "
          "<group> group_label=Ride lorand=0 hirand=1 <region> sample=c",
          "Hat#1[RR1(2/1/0: 0)RR2(2/2/0: 1)]Ride#3[RR1(2/1/0: 2)]" },
        { "family and copy opcodes share an entry",
          "<group> group_label=A kelvane_rr_family=f kelvane_rr_copy=1 <region> sample=a "
          "<group> group_label=B kelvane_rr_family=f kelvane_rr_copy=1 <region> sample=b",
          "A#1[0 1 ]" },
    };

    for (const auto& [what, sfz, expected] : cases)
        EXPECT_EQ (describe (buildToneStructure (parse (sfz)).structure), expected) << what;

    const auto noGroups = buildToneStructure (parse ("<region> sample=a"));
    EXPECT_FALSE (noGroups.hasGroupSections);
    EXPECT_TRUE (noGroups.structure.groups[0].memberNames.isEmpty());
    const auto grouped = buildToneStructure (parse ("<group> <region> sample=a"));
    EXPECT_TRUE (grouped.hasGroupSections);
    EXPECT_EQ (grouped.structure.groups[0].memberNames, juce::StringArray ("__orvella_group_1"));
    EXPECT_EQ (grouped.structure.groups[0].label, "Group 1");
}

TEST (RoundRobinLanes, IndicesAgreeWithTheCompiledRegions)
{
    // Empty samples, samples inherited from an earlier global section and regions without any.
    const auto document = parse ("<global> sample=g.wav <global> volume=1 <group> <region> lokey=1 "
                                 "<region> sample= <group> sample=x.wav <region> <region> sample=\"  \" "
                                 "<region> sample=y.wav");
    const auto compiled = compileRegions (document);
    EXPECT_EQ (sampledRegionSections (document), compiled.regionSections);

    const auto structure = buildToneStructure (document).structure;
    std::vector<int> indices;
    for (const auto& g : structure.groups)
        indices.insert (indices.end(), g.regions.begin(), g.regions.end());
    EXPECT_EQ ((int)indices.size(), (int)compiled.regions.size());
}

TEST (RoundRobinLanes, FamilyMembersFromTheGroupKey)
{
    const auto result =
        buildToneStructure (parse ("<group> group_label=A kelvane_rr_group=fam seq_position=2 "
                                   "seq_length=2 <region> sample=a <group> group_label=B "
                                   "kelvane_rr_group=fam seq_position=1 seq_length=2 <region> sample=b"));
    EXPECT_TRUE (result.hasRoundRobin);
    EXPECT_EQ (describe (result.structure), "A#1[RR2(1/2/2: 0)]B#2[RR1(1/1/2: 1)]");
    EXPECT_EQ (result.structure.groups[0].familyName, "fam");
}

TEST (RoundRobinLanes, WarningsInFixedOrder)
{
    const auto result =
        buildToneStructure (parse ("<group> locc1=0 hicc1=10 locc2=0 hicc2=20 <region> sample=a "
                                   "seq_position=1 lorand=0 <region> sample=b seq_position=1 lorand=0"));
    EXPECT_EQ (result.warnings, juce::String (mixedRoundRobinWarning) + multipleCcConditionsWarning);
}

TEST (RoundRobinLanes, FamiliesFormedFromCopyOpcodes)
{
    const auto makeDocument = [] (int secondPosition)
    {
        return parse ("<group> group_label=A kelvane_rr_family=f kelvane_rr_copy=1 <region> lokey=1 "
                      "<region> sample=a <group> group_label=B kelvane_rr_family=f kelvane_rr_copy=2 seq_position=" +
                      juce::String (secondPosition) + " seq_length=2 <region> sample=b");
    };

    EXPECT_FALSE (formRoundRobinFamilies (makeDocument (3)).has_value());

    const auto formed = formRoundRobinFamilies (makeDocument (2));
    ASSERT_TRUE (formed.has_value());
    ASSERT_EQ (formed->groups.size(), 2u);
    EXPECT_EQ (formed->groups[0].familyName, formed->groups[1].familyName);
    EXPECT_FALSE (formed->groups[0].familyName.isEmpty());
    // Indices count every region section, ready for the document writer.
    EXPECT_EQ (describe (*formed), "A#1[RR1(1/1/2: 1)]B#2[RR2(1/2/2: 2)]");

    int writes = 0;
    auto document = makeDocument (2);
    applyRoundRobinFamilies (document,
                             [&] (SfzDocument&, const InstrumentStructure&, bool force)
                             {
                                 EXPECT_FALSE (force);
                                 return ++writes > 0;
                             });
    EXPECT_EQ (writes, 1);

    auto unchanged = makeDocument (3);
    applyRoundRobinFamilies (unchanged, [&] (SfzDocument&, const InstrumentStructure&, bool) { return ++writes > 0; });
    EXPECT_EQ (writes, 1);
}

TEST (RoundRobinLanes, GroupPositionWithinItsFamily)
{
    auto document = parse ("<group> kelvane_rr_group=f lorand=0 hirand=0.5 <region> sample=a lorand=0.2 "
                           "<group> kelvane_rr_group=f lorand=0.5 hirand=1 <region> sample=b "
                           "<group> kelvane_rr_group=f lorand=0.7 hirand=0.9 <region> sample=c "
                           "<group> kelvane_rr_group=f <group> kelvane_rr_group=g <region> sample=d");
    auto* first = &document.sections[0];
    ASSERT_TRUE (setGroupRoundRobinPosition (document, first, 7));

    EXPECT_EQ (document.sections[0].getOpcode ("lorand"), "0.666666667");
    EXPECT_EQ (document.sections[0].getOpcode ("hirand"), "1.000000000");
    // The first group and the last one swap places; the middle one stays.
    EXPECT_EQ (document.sections[4].getOpcode ("lorand"), "0.000000000");
    EXPECT_EQ (document.sections[2].getOpcode ("lorand"), "0.333333333");
    EXPECT_FALSE (document.sections[1].hasOpcode ("lorand"));
    EXPECT_FALSE (document.sections[7].hasOpcode ("lorand"));

    auto sequential = parse ("<group> kelvane_rr_group=f seq_position=1 <region> sample=a seq_position=1 "
                             "<group> kelvane_rr_group=f seq_position=2 <region> sample=b");
    ASSERT_TRUE (setGroupRoundRobinPosition (sequential, &sequential.sections[2], 0));
    EXPECT_EQ (sequential.sections[2].getOpcode ("seq_position"), "1");
    EXPECT_EQ (sequential.sections[0].getOpcode ("seq_position"), "2");
    EXPECT_EQ (sequential.sections[0].getOpcode ("seq_length"), "2");
    EXPECT_FALSE (sequential.sections[1].hasOpcode ("seq_position"));

    auto plain = parse ("<group> <region> sample=a");
    EXPECT_FALSE (setGroupRoundRobinPosition (plain, &plain.sections[0], 1));
    EXPECT_FALSE (setGroupRoundRobinPosition (plain, nullptr, 1));
}
