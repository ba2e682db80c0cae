#include "Document/SfzReader.h"
#include "Engine/InstrumentCompiler.h"
#include "Model/InstrumentStructureBuilder.h"

#include <gtest/gtest.h>

using namespace orvella;

namespace
{
InstrumentStructure drums (const juce::String& text)
{
    const auto document = sfz::parseSfzText (text.replace (" <", "\n<"), "/nowhere/drums/kit.sfz").document;
    return sfz::compileInstrument (document, InstrumentPlaybackMode::Drums, {}, false).structure;
}

engine::CompiledRegion keys (int low, int high, int centre)
{
    engine::CompiledRegion r;
    r.keyLow = low;
    r.keyHigh = high;
    r.keyCenter = centre;
    return r;
}
} // namespace

TEST (StructureBuilder, DrumNoteOfARegion)
{
    const std::tuple<int, int, int, int> cases[] = {
        { 36, 36, 90, 36 },  { 40, 50, 60, 50 },   { 40, 50, 30, 40 },    { 40, 50, 45, 45 },
        { 40, 50, 200, 50 }, { -10, 300, 60, 60 }, { 200, 200, 60, 127 },
    };
    for (const auto& [low, high, centre, note] : cases)
        EXPECT_EQ (drumNoteOf (keys (low, high, centre)), note) << low << ".." << high << " @" << centre;

    for (const auto* label : { "Note 36", "note_36", "NOTE-36", " note36 " })
        EXPECT_TRUE (isDefaultNoteLabel (label, 36)) << label;
    EXPECT_FALSE (isDefaultNoteLabel ("Note 38", 36));
    EXPECT_FALSE (isDefaultNoteLabel ("Kick", 36));
}

TEST (StructureBuilder, LayersPerGroupInDocumentOrder)
{
    const auto s = drums ("<region> sample=x key=30 "
                          "<group> group_label=Kick <region> sample=a key=36 <region> sample=b key=36 "
                          "<region> sample=c lokey=40 hikey=50 pitch_keycenter=60 lovel=0 "
                          "<group> group_label=\"Note 36\" <region> sample=d key=36 "
                          "<group> group_label=Kick <region> sample=e key=38 <region> sample=f key=36");
    ASSERT_EQ (s.kind, InstrumentPlaybackMode::Drums);
    ASSERT_EQ (s.notes.size(), 4u);
    EXPECT_EQ (s.notes[0].note, 30);
    EXPECT_EQ (s.notes[1].note, 36);
    EXPECT_EQ (s.notes[2].note, 50);
    EXPECT_EQ (s.notes[3].note, 38);

    const auto& beforeGroups = s.notes[0].layers.at (0);
    EXPECT_EQ (beforeGroups.label, "Group 1");
    EXPECT_EQ (beforeGroups.groupId, 0);
    EXPECT_TRUE (beforeGroups.groupIds.empty());

    const auto& n36 = s.notes[1];
    ASSERT_EQ (n36.layers.size(), 3u);
    EXPECT_EQ (n36.layers[0].name, "Kick");
    EXPECT_EQ (n36.layers[0].regions, std::vector<int> ({ 1, 2 }));
    EXPECT_EQ (n36.layers[0].groupIds, std::vector<int> ({ 1 }));
    EXPECT_EQ (n36.layers[1].name, "Layer 2"); // labelled only with the note's name
    EXPECT_EQ (n36.layers[2].name, "Kick");
    EXPECT_EQ (n36.layers[2].groupName, "__orvella_group_3");
    EXPECT_EQ (n36.regions, std::vector<int> ({ 1, 2, 4, 6 }));

    const auto& n50 = s.notes[2];
    EXPECT_EQ (n50.keyLow, 40);
    EXPECT_EQ (n50.keyHigh, 50);
    EXPECT_EQ (n50.velocityLow, 0); // widened by the region, never narrowed below 1..127
    EXPECT_EQ (n50.velocityHigh, 127);
    EXPECT_EQ (n50.centerNote, 50);
    EXPECT_EQ (s.notes[3].layers.at (0).name, "Kick");
}

TEST (StructureBuilder, RoundRobinLanesBecomeLayers)
{
    const auto s = drums ("<group> group_label=Snare <region> sample=a key=38 seq_position=1 seq_length=3 "
                          "<region> sample=b key=38 seq_position=2 seq_length=3 "
                          "<region> sample=c key=38 seq_position=3 seq_length=3 "
                          "<group> group_label=Hat <region> sample=d key=42 lorand=0 hirand=0.5");
    ASSERT_EQ (s.notes.size(), 2u);

    const auto& snare = s.notes[0];
    ASSERT_EQ (snare.layers.size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (snare.layers[(size_t)k].label, "__orvella_group_1::rr::RR" + juce::String (k + 1));
        EXPECT_EQ (snare.layers[(size_t)k].regions, std::vector<int> ({ k }));
    }
    EXPECT_EQ (snare.regions, std::vector<int> ({ 0 }));
    ASSERT_EQ (snare.roundRobinCopies.size(), 2u);
    EXPECT_EQ (snare.roundRobinCopies[0].name, "RR2");
    EXPECT_EQ (snare.roundRobinCopies[1].regions, std::vector<int> ({ 2 }));
    EXPECT_EQ (snare.roundRobinCopies[1].count, 3);

    const auto& hat = s.notes[1];
    EXPECT_EQ (hat.layers.at (0).label, "__orvella_group_2::rr::RR 0-0.5");
    EXPECT_TRUE (hat.regions.empty());
    EXPECT_EQ (hat.roundRobinCopies.at (0).mode, 2);
}

TEST (StructureBuilder, StructureForMode)
{
    InstrumentStructure tone;
    tone.groups.emplace_back();
    tone.groups[0].name = "Keep";

    const std::vector<engine::CompiledRegion> regions{ keys (36, 36, 60) };
    const auto kept = structureForMode (0, regions, {}, InstrumentStructure (tone));
    EXPECT_EQ (kept.groups.at (0).name, "Keep");
    EXPECT_TRUE (kept.notes.empty());

    const auto built = structureForMode (1, regions, {}, InstrumentStructure (tone));
    EXPECT_EQ (built.kind, InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (built.groups.empty());
    EXPECT_EQ (built.notes.size(), 1u);
}
