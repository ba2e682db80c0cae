#include "Document/SfzDocument.h"
#include "SfzDocumentDump.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace orvella::sfz;
using orvella::sfz::testing::indexIsConsistent;

namespace
{
juce::StringArray namesOf (const SfzSection& section)
{
    juce::StringArray names;
    for (const auto& opcode : section.opcodes)
        names.add (opcode.name + "=" + opcode.value);
    return names;
}
} // namespace

TEST (SfzSection, RepeatedNameLookupSetAndRemove)
{
    SfzSection section (SfzSectionType::Region, 3);
    section.appendOpcode ("lokey", "1", 4);
    section.appendOpcode ("lokey", "2", 5);

    EXPECT_EQ (section.getOpcode ("LOKEY "), "2");
    EXPECT_TRUE (section.hasOpcode (" LoKey"));

    section.setOpcode (" lokey ", " 60 ");
    EXPECT_EQ (namesOf (section), juce::StringArray ({ "lokey=1", "lokey=60" }));
    EXPECT_EQ (section.opcodes[1].line, 5);

    section.removeOpcode ("lokey");
    EXPECT_TRUE (section.opcodes.empty());
    EXPECT_FALSE (section.hasOpcode ("lokey"));
    EXPECT_EQ (section.getOpcode ("lokey"), "");
    EXPECT_TRUE (indexIsConsistent (section));
}

TEST (SfzSection, AppendKeepsEveryOccurrenceUnderTheNormalisedName)
{
    SfzSection section (SfzSectionType::Region, 1);
    section.appendOpcode ("sample", "a.wav", 12);
    section.appendOpcode (" Sample", "b.wav ", 13);

    ASSERT_EQ (section.opcodes.size(), 2u);
    EXPECT_EQ (section.opcodes[0].name, "sample");
    EXPECT_EQ (section.opcodes[1].name, "sample");
    EXPECT_EQ (section.opcodes[0].line, 12);
    EXPECT_EQ (section.opcodes[1].line, 13);
    EXPECT_EQ (section.getOpcode ("sample"), "b.wav");
}

TEST (SfzSection, EmptyNamesChangeNothingAndNewNamesTakeTheSectionLine)
{
    SfzSection section (SfzSectionType::Group, 7);

    for (const auto* name : { "", "   ", "\t\n" })
    {
        section.setOpcode (name, "1");
        section.appendOpcode (name, "1", 9);
        EXPECT_FALSE (section.hasOpcode (name));
    }

    EXPECT_TRUE (section.opcodes.empty());
    EXPECT_TRUE (section.index.empty());

    section.setOpcode ("Group_Label", "Strings");
    ASSERT_EQ (section.opcodes.size(), 1u);
    EXPECT_EQ (section.opcodes[0].name, "group_label");
    EXPECT_EQ (section.opcodes[0].line, 7);
}

TEST (SfzSection, RemoveOpcodesKeepsOrderAndIndex)
{
    SfzSection section (SfzSectionType::Region, 1);
    section.appendOpcode ("a", "1", 1);
    section.appendOpcode ("b", "2", 1);
    section.appendOpcode ("c", "3", 1);
    section.appendOpcode ("a", "4", 1);

    section.removeOpcodes ({ " B", "missing", "", "b" });
    EXPECT_EQ (namesOf (section), juce::StringArray ({ "a=1", "c=3", "a=4" }));
    EXPECT_EQ (section.getOpcode ("a"), "4");
    EXPECT_TRUE (indexIsConsistent (section));

    // The moved index entries must still point at the right opcodes.
    section.setOpcode ("a", "5");
    section.setOpcode ("c", "6");
    EXPECT_EQ (namesOf (section), juce::StringArray ({ "a=1", "c=6", "a=5" }));

    section.removeOpcodes ({ "absent" });
    EXPECT_EQ (section.opcodes.size(), 3u);
}

TEST (SfzSection, RandomEditsMatchASimpleModel)
{
    // The model: a plain list; the last occurrence of a name is found by scanning it.
    std::mt19937 random (1234);

    // Enough names to make the index grow and to collide; spelled in different cases and with blanks.
    juce::StringArray names;
    for (int i = 0; i < 40; ++i)
        names.add ((i % 3 == 0 ? " N" : "n") + juce::String (i) + (i % 4 == 0 ? "\t" : ""));

    for (int round = 0; round < 20; ++round)
    {
        SfzSection section;
        std::vector<std::pair<juce::String, juce::String>> model;

        for (int step = 0; step < 400; ++step)
        {
            const auto name = names[(int)(random() % (unsigned)names.size())];
            const auto key = name.trim().toLowerCase();
            const juce::String value (step);

            switch (random() % 4)
            {
                case 0:
                    section.appendOpcode (name, value, step);
                    model.push_back ({ key, value });
                    break;
                case 1:
                {
                    section.setOpcode (name, value);
                    auto it = std::find_if (model.rbegin(), model.rend(), [&] (auto& p) { return p.first == key; });
                    if (it != model.rend())
                        it->second = value;
                    else
                        model.push_back ({ key, value });
                    break;
                }
                case 2:
                    section.removeOpcode (name);
                    model.erase (std::remove_if (model.begin(), model.end(), [&] (auto& p) { return p.first == key; }),
                                 model.end());
                    break;
                default:
                {
                    const auto other = names[(int)(random() % (unsigned)names.size())];
                    const auto otherKey = other.trim().toLowerCase();
                    section.removeOpcodes ({ name, other });
                    model.erase (std::remove_if (model.begin(), model.end(),
                                                 [&] (auto& p) { return p.first == key || p.first == otherKey; }),
                                 model.end());
                    break;
                }
            }

            ASSERT_EQ (section.opcodes.size(), model.size());
            for (size_t i = 0; i < model.size(); ++i)
            {
                ASSERT_EQ (section.opcodes[i].name, model[i].first);
                ASSERT_EQ (section.opcodes[i].value, model[i].second);
            }
            ASSERT_TRUE (indexIsConsistent (section)) << "round " << round << " step " << step;
        }
    }
}

TEST (SfzSection, UnknownSectionsAnswerLookups)
{
    SfzSection section (SfzSectionType::Unknown, 2);
    section.appendOpcode ("v000", "0", 3);
    EXPECT_EQ (section.getOpcode ("V000"), "0");
}

TEST (SfzSectionType, NamesBothWays)
{
    const std::pair<const char*, int> fromName[] = { { "control", 1 }, { " Global ", 2 }, { "GROUP", 3 },
                                                     { "region", 4 },  { "master", 5 },   { "", 0 },
                                                     { "regions", 0 } };
    for (const auto& [name, type] : fromName)
        EXPECT_EQ (sectionTypeFromName (name), type) << name;

    const std::pair<int, const char*> toName[] = { { 0, "unknown" }, { 1, "control" }, { 2, "global" },  { 3, "group" },
                                                   { 4, "region" },  { 5, "master" }, { 9, "unknown" }, { -1, "unknown" } };
    for (const auto& [type, name] : toName)
        EXPECT_EQ (sectionTypeName (type), name) << type;
}

TEST (SfzDocument, InsertClampsToTheEnd)
{
    SfzDocument document;
    document.addSection (SfzSectionType::Control, 1);
    document.addSection (SfzSectionType::Group, 2);
    document.addSection (SfzSectionType::Region, 3);

    auto& inserted = document.insertSection (100, SfzSectionType::Group, 9);
    EXPECT_EQ (&inserted, &document.sections[3]);
    EXPECT_EQ (document.sections[3].type, SfzSectionType::Group);
    EXPECT_EQ (document.sections[3].line, 9);

    document.insertSection (-4, SfzSectionType::Global, 0);
    EXPECT_EQ (document.sections[0].type, SfzSectionType::Global);
    EXPECT_EQ (document.sections.size(), 5u);
}

TEST (SfzDocument, EnsureGroupBeforeRegions)
{
    struct Case
    {
        std::vector<int> types;
        std::vector<int> expected;
        int insertedAt; // -1 when nothing is inserted
    } cases[] = {
        { { 1, 4, 3, 4 }, { 1, 3, 4, 3, 4 }, 1 },
        { { 1, 3, 4 }, { 1, 3, 4 }, -1 },
        { { 1, 2 }, { 1, 2 }, -1 },
        { {}, {}, -1 },
        { { 4 }, { 3, 4 }, 0 },
    };

    for (const auto& c : cases)
    {
        SfzDocument document;
        for (size_t i = 0; i < c.types.size(); ++i)
            document.addSection (c.types[i], (int)i * 2 + 2);

        document.ensureGroupBeforeRegions();

        std::vector<int> types;
        for (const auto& s : document.sections)
            types.push_back (s.type);
        EXPECT_EQ (types, c.expected);

        if (c.insertedAt >= 0)
        {
            EXPECT_EQ (document.sections[(size_t)c.insertedAt].line, document.sections[(size_t)c.insertedAt + 1].line);
            EXPECT_TRUE (document.sections[(size_t)c.insertedAt].opcodes.empty());
        }
    }
}

TEST (SfzDocument, CopiesAreIndependentAndMovesEmptyTheSource)
{
    SfzDocument original;
    original.setSourcePath ("/a/b.sfz");
    original.addSection (SfzSectionType::Region, 1).appendOpcode ("lokey", "1", 2);

    auto copy = original;
    copy.sections[0].setOpcode ("lokey", "2");
    copy.sections[0].setOpcode ("hikey", "3");
    copy.addSection (SfzSectionType::Group, 4);
    copy.setSourcePath ("/c.sfz");

    EXPECT_EQ (original.sourcePath, "/a/b.sfz");
    ASSERT_EQ (original.sections.size(), 1u);
    EXPECT_EQ (original.sections[0].getOpcode ("lokey"), "1");
    EXPECT_FALSE (original.sections[0].hasOpcode ("hikey"));

    auto sectionCopy = original.sections[0];
    sectionCopy.removeOpcode ("lokey");
    EXPECT_EQ (original.sections[0].getOpcode ("lokey"), "1");

    auto moved = std::move (copy);
    EXPECT_EQ (moved.sections.size(), 2u);
    EXPECT_TRUE (copy.sections.empty());
    EXPECT_TRUE (copy.sourcePath.isEmpty());

    auto movedSection = std::move (moved.sections[0]);
    EXPECT_EQ (movedSection.getOpcode ("hikey"), "3");
    EXPECT_TRUE (moved.sections[0].opcodes.empty());
    EXPECT_TRUE (moved.sections[0].index.empty());

    std::vector<SfzSection> replacement (1, SfzSection (SfzSectionType::Control, 0));
    moved.setSections (std::move (replacement));
    ASSERT_EQ (moved.sections.size(), 1u);
    EXPECT_EQ (moved.sections[0].type, SfzSectionType::Control);

    moved.clear();
    EXPECT_TRUE (moved.sections.empty());
    EXPECT_TRUE (moved.sourcePath.isEmpty());
}
