#include "Document/SfzReader.h"
#include "Engine/InstrumentCompiler.h"
#include "Engine/RegionCompiler.h"
#include "Model/RoundRobinLanes.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::sfz;

namespace
{
SfzDocument parse (const juce::String& text)
{
    return parseSfzText (text.replace (" <", "\n<"), "/nowhere/compile/kit.sfz").document;
}

const char* const familyKit = "<group> group_label=A kelvane_rr_group=fam seq_position=1 seq_length=2 "
                              "<region> sample=a1 <region> sample=a2 "
                              "<group> group_label=B kelvane_rr_group=fam seq_position=2 seq_length=2 "
                              "<region> sample=b1 "
                              "<group> group_label=Plain <region> sample=p";
} // namespace

TEST (InstrumentCompiler, ToneFamiliesReachTheRegions)
{
    const auto compiled = compileInstrument (parse (familyKit), InstrumentPlaybackMode::Tone, {}, false);
    ASSERT_EQ (compiled.regions.size(), 4u);
    EXPECT_EQ (compiled.structure.kind, InstrumentPlaybackMode::Tone);
    ASSERT_EQ (compiled.structure.groups.size(), 3u);

    const std::tuple<int, const char*, int, int> expected[] = {
        { 0, "kelvane_rr_fam", 1, 2 }, { 1, "kelvane_rr_fam", 1, 2 }, { 2, "kelvane_rr_fam", 2, 2 }, { 3, "", 0, 0 }
    };
    for (const auto& [index, key, position, length] : expected)
    {
        const auto& r = compiled.regions[(size_t)index];
        EXPECT_EQ (r.roundRobinKey, key) << index;
        EXPECT_EQ (r.seqPosition, position) << index;
        EXPECT_EQ (r.seqLength, length) << index;
        EXPECT_EQ (r.roundRobinEnabled, position > 0) << index;
        EXPECT_EQ (compiled.structure.regions[(size_t)index].roundRobinPosition, position) << index;
    }
    EXPECT_DOUBLE_EQ (compiled.regions[2].randomLow, 0.5);
}

TEST (InstrumentCompiler, LanesWithoutFamilyKeepTheirCompiledValues)
{
    const auto document = parse ("<group> group_label=Snare seq_position=1 seq_length=2 <region> sample=a "
                                 "<group> group_label=RR2 seq_position=2 seq_length=2 <region> sample=b");
    const auto tone = compileInstrument (document, InstrumentPlaybackMode::Tone, {}, false);
    ASSERT_EQ (tone.structure.groups.size(), 1u);
    EXPECT_EQ (tone.regions[0].roundRobinKey, "__orvella_group_1");
    EXPECT_EQ (tone.regions[1].roundRobinKey, "__orvella_group_1");
    EXPECT_EQ (tone.regions[1].seqPosition, 2);

    // Drums leaves the round-robin key alone; both modes compile the same regions and rows.
    const auto drums = compileInstrument (document, InstrumentPlaybackMode::Drums, {}, false);
    EXPECT_EQ (drums.structure.kind, InstrumentPlaybackMode::Drums);
    ASSERT_EQ (drums.regions.size(), tone.regions.size());
    for (size_t i = 0; i < drums.regions.size(); ++i)
    {
        EXPECT_TRUE (drums.regions[i].roundRobinKey.isEmpty());
        EXPECT_EQ (drums.regions[i].seqPosition, tone.regions[i].seqPosition);
        EXPECT_EQ (drums.regions[i].filePath, tone.regions[i].filePath);
        EXPECT_EQ (drums.structure.regions[i].name, tone.structure.regions[i].name);
    }

    const auto plain = compileInstrument (parse ("<group> <region> sample=a"), InstrumentPlaybackMode::Tone, {}, false);
    EXPECT_TRUE (plain.regions.at (0).roundRobinKey.isEmpty());
}

TEST (InstrumentCompiler, WarningsInOrder)
{
    const auto document = parse ("<group> locc1=0 hicc1=9 locc2=0 hicc2=9 <region> lokey=1 <region> sample=a");
    const auto quiet = compileInstrument (document, InstrumentPlaybackMode::Tone, "Reader said so.\n", false);
    EXPECT_EQ (quiet.warnings, juce::String ("Reader said so.\n") + regionsWithoutSampleWarning);

    // The warning names the mode the instrument was opened in.
    const auto loud = compileInstrument (document, InstrumentPlaybackMode::Tone, "Reader said so.\n", true);
    EXPECT_EQ (loud.warnings,
               juce::String ("Reader said so.\n") + regionsWithoutSampleWarning + multipleCcConditionsToneWarning + "\n");
    const auto drums = compileInstrument (document, InstrumentPlaybackMode::Drums, {}, true);
    EXPECT_TRUE (drums.warnings.contains (multipleCcConditionsWarning)) << drums.warnings;
}

TEST (InstrumentCompiler, EmptyDocument)
{
    for (auto mode : { InstrumentPlaybackMode::Tone, InstrumentPlaybackMode::Drums })
    {
        const auto compiled = compileInstrument ({}, mode, {}, true);
        EXPECT_TRUE (compiled.regions.empty());
        EXPECT_EQ (compiled.structure.kind, mode);
        EXPECT_TRUE (compiled.structure.groups.empty());
        EXPECT_TRUE (compiled.structure.notes.empty());
        EXPECT_TRUE (compiled.warnings.isEmpty());
    }
}
