#include "Editing/SfzRegionEdits.h"

#include "../Document/SfzEditTestText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvella;
using namespace orvella::sfz;
using namespace orvella::sfz::testing;

namespace
{
RegionEditState currentState (SfzDocument& document, int index)
{
    auto state = readRegionEditState (buildRegionOpcodeContext (document.sections, index));
    state.regionIndex = index;
    return state;
}

juce::String regionText (const SfzDocument& document, int index)
{
    int count = 0;

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Region || count++ != index)
            continue;

        juce::StringArray parts;

        for (const auto& opcode : section.opcodes)
            parts.add (opcode.name + "=" + opcode.value);

        return parts.joinIntoString (" ");
    }

    return "<none>";
}
} // namespace

TEST (RegionOpcodeContext, ResolvesTheThreeLevels)
{
    auto document = documentOf (
        "<global> volume=-6 <global> volume=-3 <region> sample=a.wav "
        "<group> key=60 <region> sample=b.wav lokey=55 <region> sample=c.wav <group> <region> sample=d.wav");

    const auto first = buildRegionOpcodeContext (document.sections, 0);
    EXPECT_EQ (first.groupSection, nullptr);
    EXPECT_TRUE (first.groupOpcodes.empty());
    ASSERT_EQ (first.groupRegions.size(), 1u);
    EXPECT_EQ (first.groupRegions[0], first.regionSection);
    EXPECT_EQ (contextOpcode (first.globalOpcodes, "volume"), "-3");

    const auto second = buildRegionOpcodeContext (document.sections, 1);
    ASSERT_NE (second.groupSection, nullptr);
    EXPECT_EQ (second.groupRegions.size(), 2u);
    const auto& [g, gr, r] = std::tie (second.globalOpcodes, second.groupOpcodes, second.regionOpcodes);
    EXPECT_EQ (effectiveNote (g, gr, r, "lokey", -1), 55);
    EXPECT_EQ (effectiveNote (g, gr, r, "hikey", -1), 60);
    EXPECT_EQ (effectiveNote (g, gr, r, "pitch_keycenter", -1), 60);
    EXPECT_EQ (effectiveOpcode (g, gr, r, "volume"), "-3");
    EXPECT_DOUBLE_EQ (summedOpcodeValue (g, gr, r, "volume"), -3.0);

    const RegionOpcodeContextIndex contexts (document.sections);

    for (int index = 0; index < 4; ++index)
    {
        const auto walked = buildRegionOpcodeContext (document.sections, index);
        const auto indexed = contexts.build (index);
        EXPECT_EQ (indexed.regionSection, walked.regionSection);
        EXPECT_EQ (indexed.groupSection, walked.groupSection);
        EXPECT_EQ (indexed.groupRegions, walked.groupRegions);
        EXPECT_EQ (indexed.globalOpcodes, walked.globalOpcodes);
        EXPECT_EQ (indexed.groupOpcodes, walked.groupOpcodes);
        EXPECT_EQ (indexed.regionOpcodes, walked.regionOpcodes);
    }

    EXPECT_EQ (contexts.build (4).regionSection, nullptr);

    for (const auto index : { -1, 4, 99 })
    {
        auto beyond = buildRegionOpcodeContext (document.sections, index);
        EXPECT_EQ (beyond.regionSection, nullptr);
        EXPECT_EQ (beyond.groupSection, nullptr);
        const auto before = flatten (document);
        beyond.replaceClampedRegionOpcode (RegionTrimRanges::tune(), 10.0);
        EXPECT_EQ (flatten (document), before);
    }
}

TEST (RegionOpcodeContext, ClampedWritesAndComparisons)
{
    struct Case
    {
        double value;
        const char* expected; // nullptr: removed
    };

    for (const auto& c : std::initializer_list<Case>{ { -120.0, "-96" },
                                                      { 0.00005, nullptr },
                                                      { 1.25, "1.25" },
                                                      { 2.0, "2" },
                                                      { 30.0, "24" },
                                                      { std::nan (""), nullptr } })
    {
        SfzSection section (SfzSectionType::Region, 1);
        section.setOpcode ("volume", "5");
        setClampedOpcode (section, RegionTrimRanges::volume(), c.value);
        SCOPED_TRACE (c.value);
        EXPECT_EQ (section.hasOpcode ("volume"), c.expected != nullptr);

        if (c.expected != nullptr)
        {
            EXPECT_EQ (section.getOpcode ("volume"), c.expected);
        }
    }

    auto document = documentOf ("<region> tune=5 lokey=60 tune=7");
    auto context = buildRegionOpcodeContext (document.sections, 0);
    context.replaceClampedRegionOpcode (RegionTrimRanges::tune(), 10.0);
    EXPECT_EQ (regionText (document, 0), "lokey=60 tune=10");

    EXPECT_FALSE (numbersDiffer (1.00005, 1.0));
    EXPECT_TRUE (numbersDiffer (1.0002, 1.0));
    EXPECT_TRUE (std::isnan (clampToRange (std::nan (""), RegionTrimRanges::pan())));
}

TEST (RegionEdits, ReadsTheRecordTheDocumentImplies)
{
    auto document = documentOf ("<global> locc1=10 <group> volume=-3 hicc64=63 locc64=0 "
                                "<region> sample=a.wav volume=-6 key=c4 lovel=100 hivel=20 offset=-5 "
                                "<region> sample=b.wav lokey=72 hikey=60 locc64=0 hicc64=127 seq_position=3 "
                                "<region> sample=c.wav hicc7=200 locc7=90");

    const auto a = currentState (document, 0);
    EXPECT_EQ (a.keyLow, 60);
    EXPECT_EQ (a.keyHigh, 60);
    EXPECT_EQ (a.centerKey, 60);
    EXPECT_EQ (a.velocityLow, 20);
    EXPECT_EQ (a.velocityHigh, 100);
    EXPECT_DOUBLE_EQ (a.volume, -6.0); // the group's -3 does not add in
    EXPECT_EQ (a.offset, 0);
    EXPECT_EQ (a.ccNumber, 1); // the global condition, found loosely
    EXPECT_EQ (a.ccLow, 10);
    EXPECT_EQ (a.ccHigh, 127);

    const auto b = currentState (document, 1);
    EXPECT_EQ (b.keyLow, 60);
    EXPECT_EQ (b.keyHigh, 72);
    EXPECT_EQ (b.centerKey, 60);
    EXPECT_EQ (b.roundRobinPosition, 3);
    EXPECT_EQ (b.ccNumber, 1); // opening up controller 64 is no condition of its own

    const auto c = currentState (document, 2);
    EXPECT_EQ (c.ccNumber, 7); // the region's last condition wins
    EXPECT_EQ (c.ccLow, 90);
    EXPECT_EQ (c.ccHigh, 127);
}

TEST (RegionEdits, WritesOnlyWhatChanged)
{
    struct Case
    {
        const char* name;
        const char* region;
        std::function<void (RegionEditState&)> edit;
        const char* expected;
    };

    const std::vector<Case> cases{
        { "centre", "sample=a.wav pitch_keycenter=60", [] (auto& s) { s.centerKey = 61; },
          "sample=a.wav pitch_keycenter=C#4" },
        { "unchanged record keeps every opcode", "sample=a.wav lokey=c4 volume=-3 region_label=Old",
          [] (auto& s) { s.name = ""; }, "sample=a.wav lokey=c4 volume=-3" },
        { "label set", "sample=a.wav", [] (auto& s) { s.name = "  Kick  "; }, "sample=a.wav region_label=Kick" },
        { "keys swapped", "sample=a.wav", [] (auto& s) { s.keyLow = 72, s.keyHigh = 60; },
          "sample=a.wav lokey=C4 hikey=C5" },
        { "velocity 0 counts as 1", "sample=a.wav", [] (auto& s) { s.velocityLow = 0; }, "sample=a.wav" },
        { "velocity 0 over lovel 20", "sample=a.wav lovel=20", [] (auto& s) { s.velocityLow = 0; },
          "sample=a.wav lovel=1" },
        { "volume near zero removed", "sample=a.wav volume=-6 pan=3", [] (auto& s) { s.volume = 0.00005; },
          "sample=a.wav pan=3" },
        { "volume moved to the end", "sample=a.wav volume=-6 pan=3", [] (auto& s) { s.volume = -3.25; },
          "sample=a.wav pan=3 volume=-3.25" },
        { "volume clamped", "sample=a.wav", [] (auto& s) { s.volume = -500.0; }, "sample=a.wav volume=-96" },
        { "tune and pan clamped", "sample=a.wav", [] (auto& s) { s.tune = 5000.0, s.pan = -101.0; },
          "sample=a.wav pan=-100 tune=1200" },
        { "offset removed below 1", "sample=a.wav offset=100", [] (auto& s) { s.offset = 0; }, "sample=a.wav" },
        { "offset set", "sample=a.wav", [] (auto& s) { s.offset = 44; }, "sample=a.wav offset=44" },
        { "plain round robin", "sample=a.wav", [] (auto& s) { s.roundRobinPosition = 3; },
          "sample=a.wav seq_position=3 seq_length=3" },
        { "round robin removed", "sample=a.wav seq_position=2 seq_length=2", [] (auto& s) { s.roundRobinPosition = 0; },
          "sample=a.wav" },
        { "controller range", "sample=a.wav",
          [] (auto& s) { s.ccNumber = 1, s.ccLow = 90, s.ccHigh = 10, s.crossfade.percent = 0.0f; },
          "sample=a.wav locc1=10 hicc1=90" },
        { "controller removed", "sample=a.wav locc1=10 hicc1=90", [] (auto& s) { s.ccNumber = -1; }, "sample=a.wav" },
        { "a region without crossfade keeps a plain range", "sample=a.wav",
          [] (auto& s) { s.ccNumber = 1, s.ccLow = 40, s.ccHigh = 80; }, "sample=a.wav locc1=40 hicc1=80" },
        { "crossfade zones", "sample=a.wav",
          [] (auto& s) { s.ccNumber = 1, s.ccLow = 40, s.ccHigh = 80, s.crossfade.percent = 30.0f; },
          "sample=a.wav locc1=0 hicc1=127 xf_cccurve=power xfin_locc1=28 xfin_hicc1=52 xfout_locc1=68 xfout_hicc1=92" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto document = documentOf (juce::String ("<group> <region> ") + c.region);
        auto state = currentState (document, 0);
        c.edit (state);
        ASSERT_TRUE (applyRegionEditState (document, state));
        EXPECT_EQ (regionText (document, 0), c.expected);
    }
}

TEST (RegionEdits, MovingOffAnInheritedControllerOpensIt)
{
    auto document = documentOf ("<group> locc64=0 hicc64=63 <region> sample=a.wav");
    auto state = currentState (document, 0);
    ASSERT_EQ (state.ccNumber, 64);
    state.ccNumber = 1;
    state.ccLow = 20;
    state.ccHigh = 30;
    state.crossfade.percent = 0.0f;
    ASSERT_TRUE (applyRegionEditState (document, state));
    EXPECT_EQ (regionText (document, 0), "sample=a.wav locc64=0 hicc64=127 locc1=20 hicc1=30");
}

TEST (RegionEdits, RoundRobinFamilyMemberMovesItsGroup)
{
    auto document = documentOf ("<group> kelvane_rr_group=F seq_position=1 seq_length=2 <region> sample=a.wav "
                                "<group> kelvane_rr_group=F seq_position=2 seq_length=2 <region> sample=b.wav");
    auto state = currentState (document, 0);
    state.roundRobinPosition = 2;
    ASSERT_TRUE (applyRegionEditState (document, state));
    EXPECT_EQ (document.sections[0].getOpcode ("seq_position"), "2");
    EXPECT_EQ (document.sections[2].getOpcode ("seq_position"), "1");
    EXPECT_FALSE (document.sections[1].hasOpcode ("seq_position"));
}

TEST (RegionEdits, RefusalsAndCompiledIndices)
{
    auto document = documentOf ("<region> lokey=1 <region> sample=b.wav <region> sample=c.wav");
    RegionEditState state;
    EXPECT_FALSE (applyRegionEditState (document, state)); // index -1
    state.regionIndex = 3;
    EXPECT_FALSE (applyRegionEditState (document, state));
    SfzDocument empty;
    state.regionIndex = 0;
    EXPECT_FALSE (applyRegionEditState (empty, state));

    // Compiled region 0 is the second section: the first defines no sample.
    const std::vector<int> regionSections{ 1, 2 };
    auto edit = currentState (document, 1);
    edit.regionIndex = 0;
    edit.name = "Snare";
    ASSERT_TRUE (applyRegionEditState (document, edit, regionSections));
    EXPECT_EQ (regionText (document, 0), "lokey=1");
    EXPECT_EQ (regionText (document, 1), "sample=b.wav region_label=Snare");
    edit.regionIndex = 2;
    EXPECT_FALSE (applyRegionEditState (document, edit, regionSections));

    auto first = currentState (document, 1);
    auto second = currentState (document, 2);
    first.name = "x";
    second.regionIndex = 7;
    EXPECT_FALSE (applyRegionEditStates (document, { first, second }));
    EXPECT_EQ (regionText (document, 1), "sample=b.wav region_label=x");
    EXPECT_TRUE (applyRegionEditStates (document, {}));

    EXPECT_TRUE (setRegionSample (document, 0, "  new.wav "));
    EXPECT_EQ (regionText (document, 0), "lokey=1 sample=new.wav");
    EXPECT_FALSE (setRegionSample (document, 3, "x.wav"));
    EXPECT_FALSE (setRegionSample (document, -1, "x.wav"));
    EXPECT_FALSE (setRegionSample (document, 1, "   "));
    EXPECT_TRUE (setRegionSample (document, 1, "c2.wav", regionSections));
    EXPECT_EQ (regionText (document, 2), "sample=c2.wav");
    EXPECT_FALSE (setRegionSample (document, 2, "x.wav", regionSections));
}
