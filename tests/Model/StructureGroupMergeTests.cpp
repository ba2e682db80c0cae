#include "Model/StructureGroupMerge.h"

#include <gtest/gtest.h>

using orvella::InstrumentStructure;
using Copy = InstrumentStructure::RoundRobinCopy;
using Entry = InstrumentStructure::GroupEntry;

namespace
{
Entry entry (const juce::String& name, std::vector<int> regions, std::vector<Copy> copies = {})
{
    Entry e;
    e.name = e.label = name;
    e.regions = std::move (regions);
    e.roundRobinCopies = std::move (copies);
    return e;
}

Copy copyOf (std::vector<int> regions, int mode = 1)
{
    Copy c;
    c.mode = mode;
    c.regions = std::move (regions);
    return c;
}

InstrumentStructure structureOf (std::vector<Entry> groups, int regionCount = 8)
{
    InstrumentStructure s;
    s.groups = std::move (groups);
    s.regions.resize ((size_t)regionCount);
    for (int i = 0; i < regionCount; ++i)
        s.regions[(size_t)i].regionIndex = i;
    return s;
}

/** "name[regions] RR1(position/count)[regions] ..." per entry, one per line. */
juce::String describe (const InstrumentStructure& s)
{
    const auto list = [] (const std::vector<int>& v)
    {
        juce::StringArray parts;
        for (auto i : v)
            parts.add (juce::String (i));
        return "[" + parts.joinIntoString (",") + "]";
    };

    juce::String out;
    for (const auto& g : s.groups)
    {
        out << g.name << "/" << g.label << list (g.regions);
        for (const auto& c : g.roundRobinCopies)
            out << " " << c.name << "(" << c.label << " " << c.mode << " " << c.position << "/" << c.count << ")"
                << list (c.regions);
        out << "\n";
    }
    return out;
}
} // namespace

TEST (StructureGroupMerge, MergeCases)
{
    struct Case
    {
        const char* name;
        std::vector<Entry> groups;
        juce::StringArray names;
        juce::String newName;
        bool asRoundRobin;
        const char* expected;
    };

    const Case cases[] = {
        { "plain merge at the survivor's place",
          { entry ("Pad", { 5 }), entry ("Kick", { 0, 1 }), entry ("Snare", { 2 }, { copyOf ({ 3 }) }) },
          { "Kick", "Snare" },
          "Drums",
          false,
          "Pad/Pad[5]\nDrums/Drums[0,1,2] ( 1 0/0)[3]\n" },
        { "three groups as round robin",
          { entry ("A", { 0 }), entry ("B", { 1, 2 }), entry ("C", { 3 }) },
          { "A", "B", "C" },
          "ABC",
          true,
          "ABC/ABC[] RR1(ABC 1 1/3)[0] RR2( 1 2/3)[1,2] RR3( 1 3/3)[3]\n" },
        { "a name that matches nothing lowers the count",
          { entry ("A", { 0 }), entry ("B", { 1 }), entry ("C", { 2 }) },
          { "A", "Nope", "B", "C" },
          "M",
          true,
          "M/M[] RR1(M 1 1/3)[0] RR2( 1 2/3)[1] RR3( 1 3/3)[2]\n" },
        { "former copies fold into the lanes",
          { entry ("A", { 0 }, { copyOf ({ 1 }), copyOf ({ 2 }) }), entry ("B", { 3 }, { copyOf ({ 4 }) }) },
          { "A", "B" },
          "M",
          true,
          "M/M[] RR1(M 1 1/2)[0,1,2] RR2( 1 2/2)[3,4]\n" },
        { "blank first name still finds, later names are untrimmed",
          { entry ("A", { 0 }), entry ("B", { 1 }) },
          { " A ", " B" },
          "A",
          false,
          "A/A[0]\nB/B[1]\n" },
        { "only the first of two equal names merges",
          { entry ("A", { 0 }), entry ("B", { 1 }), entry ("B", { 2 }) },
          { "A", "B" },
          "A",
          false,
          "A/A[0,1]\nB/B[2]\n" },
        { "empty list", { entry ("A", { 0 }) }, {}, "M", true, "A/A[0]\n" },
        { "first name matches nothing",
          { entry ("A", { 0 }), entry ("B", { 1 }) },
          { "X", "A", "B" },
          "M",
          true,
          "A/A[0]\nB/B[1]\n" },
        { "index outside the regions is kept",
          { entry ("A", { 0, 99, -1 }), entry ("B", { 1 }) },
          { "A", "B" },
          "M",
          true,
          "M/M[] RR1(M 1 1/2)[0,99,-1] RR2( 1 2/2)[1]\n" },
    };

    for (const auto& c : cases)
    {
        auto s = structureOf (c.groups);
        orvella::mergeGroups (s, c.names, c.newName, c.asRoundRobin);
        EXPECT_EQ (describe (s).toStdString(), std::string (c.expected)) << c.name;
    }
}

TEST (StructureGroupMerge, RoundRobinPositionsOfRegions)
{
    auto s = structureOf ({ entry ("A", { 0 }), entry ("B", { 1, 2 }), entry ("C", { 3 }) }, 5);
    s.regions[4].roundRobinPosition = 7;
    orvella::mergeGroups (s, { "A", "B", "C" }, "M", true);

    const int expected[] = { 1, 2, 2, 3, 7 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (s.regions[i].roundRobinPosition, expected[i]) << i;

    // Without the option the region states stay as they were.
    auto plain = structureOf ({ entry ("A", { 0 }), entry ("B", { 1 }) }, 2);
    orvella::mergeGroups (plain, { "A", "B" }, "M", false);
    EXPECT_EQ (plain.regions[1].roundRobinPosition, 0);
}
