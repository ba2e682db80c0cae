#include "Editing/SfzDocumentBuilder.h"
#include "Editing/SfzDocumentRebuild.h"
#include "Editing/SfzPlaybackRegionOpcodes.h"

#include "../Document/SfzEditTestText.h"
#include "Engine/InstrumentCompiler.h"
#include "Model/GroupKeys.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::sfz;
using namespace orvella::sfz::testing;

namespace
{
juce::String opcodesOf (const SfzSection& section)
{
    juce::StringArray parts;

    for (const auto& opcode : section.opcodes)
        parts.add (opcode.name + "=" + opcode.value);

    return parts.joinIntoString (" ");
}

engine::PlaybackInstrument playbackOf (const SfzDocument& document, InstrumentPlaybackMode mode)
{
    const auto compiled = compileInstrument (document, mode, {}, false);
    engine::PlaybackInstrument instrument;
    instrument.sourcePath = compiled.sourcePath;
    instrument.structure = compiled.structure;

    for (const auto& region : compiled.regions)
    {
        engine::PlaybackRegion playback;
        static_cast<engine::CompiledRegion&> (playback) = region;
        instrument.regions.push_back (playback);
    }

    return instrument;
}

/** What a region plays, as text, so two compiles can be compared region by region. */
juce::String meaningOf (const engine::CompiledRegion& r)
{
    juce::String text;
    text << r.sampleText << " k" << r.keyLow << "-" << r.keyHigh << " c" << r.keyCenter << " v" << r.velocityLow << "-"
         << r.velocityHigh << " t" << r.transpose << "/" << r.tune << " vol" << r.volume << " pan" << r.pan << " off"
         << r.offset << " rr" << (int)r.roundRobinEnabled << ":" << r.seqPosition << "/" << r.seqLength << " rand"
         << (int)r.randomEnabled << ":" << r.randomLow << "-" << r.randomHigh << " loop" << (int)r.loopEnabled << ":"
         << (int)r.loopStart << "-" << (int)r.loopEnd;

    for (const auto& cc : r.ccRanges)
        text << " cc" << cc.cc << ":" << cc.lo << "-" << cc.hi;

    return text;
}
} // namespace

TEST (PlaybackRegionOpcodes, WritesWhatTheRegionPlays)
{
    struct Case
    {
        const char* name;
        std::function<void (engine::PlaybackRegion&, RegionEditState&)> setUp;
        bool useEdit;
        int position, length;
        const char* expected;
    };

    const std::vector<Case> cases{
        { "defaults", [] (auto&, auto&) {}, false, -1, -1,
          "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127" },
        { "sample from the resolved file, then from the sample data",
          [] (auto& r, auto&)
          {
              r.sampleText = " ";
              r.filePath = "/s/a.wav";
          },
          false, -1, -1, "sample=/s/a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127" },
        { "no sample at all", [] (auto& r, auto&) { r.sampleText = ""; }, false, -1, -1,
          "pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127" },
        { "trims, keytrack and offset",
          [] (auto& r, auto&)
          {
              r.pitchKeytrack = 300;
              r.transpose = 2;
              r.tune = -0.00001;
              r.volume = -3.25;
              r.offset = 9;
              r.trigger = TriggerMode::Release;
          },
          false, -1, -1,
          "sample=a.wav pitch_keycenter=60 pitch_keytrack=200 lokey=0 hikey=127 lovel=0 hivel=127 transpose=2 "
          "volume=-3.25 offset=9 trigger=release" },
        { "loop",
          [] (auto& r, auto&)
          {
              r.loopEnabled = true;
              r.loopStart = 0;
              r.loopEnd = 44100;
          },
          false, -1, -1,
          "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127 loop_mode=loop_continuous "
          "loop_start=0 loop_end=44099" },
        { "loop too short",
          [] (auto& r, auto&)
          {
              r.loopEnabled = true;
              r.loopStart = 10;
              r.loopEnd = 11;
          },
          false, -1, -1, "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127" },
        { "random range",
          [] (auto& r, auto&)
          {
              r.randomEnabled = true;
              r.randomLow = 0.25;
              r.randomHigh = 0.5;
          },
          false, 0, -1, "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127 lorand=0.25 hirand=0.5" },
        { "given position", [] (auto&, auto&) {}, false, 2, 1,
          "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127 seq_length=2 seq_position=2" },
        { "fade-out only",
          [] (auto&, auto& e)
          {
              e.ccNumber = 1;
              e.ccLow = 0;
              e.ccHigh = 63;
              e.name = " Soft ";
          },
          true, -1, -1,
          "sample=a.wav region_label=Soft pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127 xf_cccurve=power "
          "xfout_locc1=44 xfout_hicc1=82" },
        { "fade-in only",
          [] (auto&, auto& e)
          {
              e.ccNumber = 1;
              e.ccLow = 64;
              e.ccHigh = 127;
          },
          true, -1, -1,
          "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127 xf_cccurve=power "
          "xfin_locc1=45 xfin_hicc1=83" },
        { "group conditions left to the group",
          [] (auto& r, auto&) {
              r.ccRanges = { { 7, 90, 10, true }, { 64, 0, 63, false } };
          },
          false, -1, -1, "sample=a.wav pitch_keycenter=60 lokey=0 hikey=127 lovel=0 hivel=127 locc64=0 hicc64=63" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine::PlaybackRegion region;
        region.sampleText = "a.wav";
        region.velocityLow = 0;
        RegionEditState edit;
        c.setUp (region, edit);
        SfzSection section (SfzSectionType::Region, 0);
        writePlaybackRegionOpcodes (section, region, c.useEdit ? &edit : nullptr, false, nullptr, c.position, c.length,
                                    true);
        EXPECT_EQ (opcodesOf (section), c.expected);
    }
}

TEST (DocumentRebuild, ToneInstrumentMeansWhatItMeantBefore)
{
    const auto source = documentOf (
        "// Orvella: Tone\n"
        "<control> default_path=s/ <global> volume=-2 "
        "<group> group_label=Low locc1=0 hicc1=63 lokey=30 "
        "<region> sample=b.wav hikey=50 seq_position=2 seq_length=2 <region> sample=a.wav hikey=40 tune=-20 "
        "<group> group_label=High "
        "<region> sample=c.wav key=60 loop_mode=loop_continuous loop_start=5 loop_end=99 offset=12 lorand=0 hirand=0.5 "
        "<region> lokey=1 "
        "<region> sample=d.wav locc64=64 hicc64=127 lovel=10 hivel=90",
        "/i/Tone.sfz");

    const auto instrument = playbackOf (source, InstrumentPlaybackMode::Tone);
    ASSERT_EQ (instrument.regions.size(), 4u);

    SfzDocument rebuilt;
    std::vector<int> regionOrder;
    rebuildDocumentFromInstrument (rebuilt, source, instrument, nullptr, regionOrder);
    rebuilt.sourcePath = source.sourcePath;

    ASSERT_EQ (regionOrder.size(), instrument.regions.size());
    const auto recompiled = compileInstrument (rebuilt, InstrumentPlaybackMode::Tone, {}, false);
    ASSERT_EQ (recompiled.regions.size(), instrument.regions.size());

    for (size_t k = 0; k < regionOrder.size(); ++k)
    {
        auto expected = meaningOf (instrument.regions[(size_t)regionOrder[k]]);
        EXPECT_EQ (meaningOf (recompiled.regions[k]), expected) << k;
    }

    EXPECT_EQ (rebuilt.sections[0].type, SfzSectionType::Global);
    EXPECT_EQ (rebuilt.sections[1].getOpcode ("group_label"), "Low");
    EXPECT_EQ (rebuilt.sections[1].getOpcode ("locc1"), "0");
    EXPECT_EQ (rebuilt.sections[1].getOpcode ("hicc1"), "63");
}

TEST (DocumentRebuild, OrderAndGroupsFollowTheStructure)
{
    engine::PlaybackInstrument instrument;

    for (int i = 0; i < 5; ++i)
    {
        engine::PlaybackRegion region;
        region.sampleText = "r" + juce::String (i) + ".wav";
        instrument.regions.push_back (region);
    }

    InstrumentStructure::GroupEntry unnamed;
    unnamed.regions = { 4 };
    InstrumentStructure::GroupEntry second;
    second.name = "B";
    second.regions = { 3, 1 };
    InstrumentStructure::GroupEntry first;
    first.label = "A";
    first.regions = { 1, 0, 9 };
    instrument.structure.groups = { unnamed, first, second };

    SfzDocument rebuilt;
    std::vector<int> regionOrder;
    rebuildDocumentFromInstrument (rebuilt, {}, instrument, nullptr, regionOrder);

    EXPECT_EQ (regionOrder, (std::vector<int>{ 0, 1, 3, 2, 4 }));
    juce::StringArray layout;

    for (const auto& section : rebuilt.sections)
        layout.add (section.type == SfzSectionType::Group ? "g:" + section.getOpcode ("group_label")
                                                          : section.getOpcode ("sample"));

    EXPECT_EQ (layout.joinIntoString (" "), " g:A r0.wav r1.wav g:B r3.wav r2.wav r4.wav");
}

TEST (DocumentRebuild, DrumLayersShareConditionsAndRoundRobinLengths)
{
    engine::PlaybackInstrument instrument;
    instrument.structure.kind = InstrumentPlaybackMode::Drums;

    for (int i = 0; i < 3; ++i)
    {
        engine::PlaybackRegion region;
        region.sampleText = "d" + juce::String (i) + ".wav";
        region.ccRanges = { { 1, 0, 63, false } };
        instrument.regions.push_back (region);

        RegionEditState edit;
        edit.regionIndex = i;
        edit.roundRobinPosition = i == 0 ? 1 : 3;
        instrument.structure.regions.push_back (edit);
    }

    instrument.regions[2].ccRanges.push_back ({ 7, 5, 6, false });
    instrument.structure.regions[2].roundRobinPosition = 2;

    InstrumentStructure::NoteEntry note (36);
    InstrumentStructure::LayerEntry layer;
    layer.regions = { 1, 0, 2 };
    note.layers = { layer };
    instrument.structure.notes = { note };

    SfzDocument rebuilt;
    std::vector<int> regionOrder;
    rebuildDocumentFromInstrument (rebuilt, {}, instrument, nullptr, regionOrder);

    EXPECT_EQ (regionOrder, (std::vector<int>{ 1, 0, 2 }));
    ASSERT_EQ (rebuilt.sections.size(), 5u);
    EXPECT_EQ (opcodesOf (rebuilt.sections[1]), "group_label=Layer 1 locc1=0 hicc1=63");
    EXPECT_EQ (rebuilt.sections[2].getOpcode ("seq_length"), "3");
    EXPECT_EQ (rebuilt.sections[3].getOpcode ("seq_length"), "3");
    EXPECT_EQ (rebuilt.sections[4].getOpcode ("seq_length"), "2");
    EXPECT_FALSE (rebuilt.sections[2].hasOpcode ("locc1"));
    EXPECT_EQ (rebuilt.sections[4].getOpcode ("locc7"), "5");

    // A crossfade on controller 1 shared by every region takes controller 1 off the group section.
    for (auto& edit : instrument.structure.regions)
        edit.ccNumber = 1, edit.ccLow = 0, edit.ccHigh = 63;

    rebuildDocumentFromInstrument (rebuilt, {}, instrument, nullptr, regionOrder);
    EXPECT_FALSE (rebuilt.sections[1].hasOpcode ("locc1"));
}

TEST (DocumentRebuild, LargeInstrumentWritesEveryRegionOnce)
{
    engine::PlaybackInstrument instrument;
    InstrumentStructure::GroupEntry group;
    group.name = "All";

    for (int i = 0; i < 5000; ++i)
    {
        engine::PlaybackRegion region;
        region.sampleText = "s" + juce::String (i) + ".wav";
        instrument.regions.push_back (region);
        group.regions.push_back (4999 - i);

        RegionEditState edit;
        edit.regionIndex = 4999 - i;
        edit.name = "n" + juce::String (4999 - i);
        instrument.structure.regions.push_back (edit);
    }

    instrument.structure.groups = { group };
    SfzDocument rebuilt;
    std::vector<int> regionOrder;
    rebuildDocumentFromInstrument (rebuilt, {}, instrument, nullptr, regionOrder);
    ASSERT_EQ (regionOrder.size(), 5000u);

    for (int k = 0; k < 5000; k += 1249)
    {
        EXPECT_EQ (regionOrder[(size_t)k], k);
        EXPECT_EQ (rebuilt.sections[(size_t)k + 2].getOpcode ("region_label"), "n" + juce::String (k));
    }
}

TEST (DocumentBuilder, WithoutInstrumentOrState)
{
    SfzDocument target;
    juce::String title = "x";
    std::vector<int> regionOrder{ 3 };
    fx::FxState racks;
    ASSERT_TRUE (buildDocumentForSave (orvellaDocumentOf ("<region> sample=a.wav"), nullptr, nullptr, racks, target, title,
                                       regionOrder, nullptr, {}));
    EXPECT_EQ (title, "Orvella: Tone");
    EXPECT_TRUE (regionOrder.empty());
    ASSERT_EQ (target.sections.size(), 1u);
    EXPECT_EQ (target.sections[0].type, SfzSectionType::Global);
    EXPECT_EQ (target.sections[0].getOpcode ("bend_up"), "200");

    engine::GroupPlaybackState drums;
    drums.mode = InstrumentPlaybackMode::Drums;
    drums.groups = { { " Kick ", {}, false } };
    ASSERT_TRUE (buildDocumentForSave ({}, nullptr, &drums, racks, target, title, regionOrder, nullptr, {}));
    EXPECT_EQ (title, "Orvella: Drums");
    ASSERT_EQ (target.sections.size(), 2u);
    EXPECT_EQ (target.sections[1].getOpcode ("group_label"), "Kick");
}

TEST (DocumentBuilder, GroupKeysForSave)
{
    InstrumentStructure structure;
    InstrumentStructure::GroupEntry unnamed, pads, keys;
    unnamed.groupId = 1;
    pads.name = "Pads";
    pads.groupId = 2;
    keys.label = "Keys";
    keys.groupId = 5;
    keys.memberNames = { makeGroupKey (7) };
    structure.groups = { unnamed, pads, keys };

    struct Case
    {
        const char* name;
        juce::String expected;
    };

    for (const auto& c : std::initializer_list<Case>{ { "Pads", makeGroupKey (1) },
                                                      { " Keys ", makeGroupKey (2) },
                                                      { "__orvella_group_5", makeGroupKey (2) },
                                                      { "__orvella_group_7", makeGroupKey (2) },
                                                      { "Other ", "Other" },
                                                      { "", "" } })
        EXPECT_EQ (groupKeyForSave (structure, c.name), c.expected) << c.name;

    structure.kind = InstrumentPlaybackMode::Drums;
    EXPECT_EQ (groupKeyForSave (structure, "Pads"), "Pads");
}

TEST (DocumentBuilder, SettingsStructureAndReleaseVersionOnTop)
{
    const auto source = documentOf ("<group> group_label=A kelvane_release_envelope_version=2 <region> sample=a.wav "
                                    "<group> group_label=B <region> sample=b.wav trigger=release",
                                    "/i/T.sfz");
    auto instrument = playbackOf (source, InstrumentPlaybackMode::Tone);
    ASSERT_EQ (instrument.structure.groups.size(), 2u);
    instrument.structure.groups[0].regions.push_back (42); // no region section receives it

    engine::GroupPlaybackState state;
    GroupRuntimeSettings transposed;
    transposed.transpose = 2;
    state.groups = { { "A", transposed, true } };

    InstrumentStructure seen;
    const InstrumentStructureWriter spy = [&seen] (SfzDocument&, const InstrumentStructure& s, bool force)
    {
        EXPECT_FALSE (force);
        seen = s;
        return true;
    };

    SfzDocument target;
    juce::String title;
    std::vector<int> regionOrder;
    ASSERT_TRUE (buildDocumentForSave (source, &instrument, &state, {}, target, title, regionOrder, nullptr, spy));

    EXPECT_EQ (regionOrder, (std::vector<int>{ 0, 1 }));
    ASSERT_EQ (target.sections.size(), 5u);
    EXPECT_EQ (target.sections[1].getOpcode ("kelvane_release_envelope_version"), "2");
    EXPECT_FALSE (target.sections[3].hasOpcode ("kelvane_release_envelope_version"));
    EXPECT_TRUE (target.sections[1].hasOpcode ("trigger"));
    EXPECT_EQ (target.sections[2].getOpcode ("pitch_keycenter"), "58"); // shifted by the group's transpose
    EXPECT_EQ (target.sections[4].getOpcode ("trigger"), "release");

    ASSERT_EQ (seen.groups.size(), 2u);
    EXPECT_EQ (seen.groups[0].groupId, 1);
    EXPECT_EQ (seen.groups[0].regions, (std::vector<int>{ 0, -1 }));
    EXPECT_EQ (seen.groups[1].groupId, 2);
}

TEST (DocumentBuilder, CrossfadesBetweenNeighbouringTonalGroups)
{
    const auto source = documentOf ("<group> group_label=Soft locc1=0 hicc1=63 <region> sample=a.wav "
                                    "<group> group_label=Loud locc1=64 hicc1=127 <region> sample=b.wav",
                                    "/i/X.sfz");
    const auto instrument = playbackOf (source, InstrumentPlaybackMode::Tone);

    engine::GroupPlaybackState state;
    GroupRuntimeSettings soft, loud;
    soft.ccNumber = loud.ccNumber = 1;
    soft.ccLow = 0;
    soft.ccHigh = 63;
    loud.ccLow = 64;
    loud.ccHigh = 127;
    state.groups = { { "Soft", soft, true }, { "Loud", loud, true } };

    SfzDocument target;
    juce::String title;
    std::vector<int> regionOrder;
    ASSERT_TRUE (buildDocumentForSave (source, &instrument, &state, {}, target, title, regionOrder, nullptr, {}));

    ASSERT_EQ (target.sections.size(), 5u);
    const auto& lower = target.sections[1];
    const auto& upper = target.sections[3];
    EXPECT_EQ (lower.getOpcode ("xfout_locc1"), "44");
    EXPECT_EQ (lower.getOpcode ("xfout_hicc1"), "83");
    EXPECT_EQ (upper.getOpcode ("xfin_locc1"), "44");
    EXPECT_EQ (upper.getOpcode ("xfin_hicc1"), "83");
    EXPECT_FALSE (lower.hasOpcode ("locc1"));
    EXPECT_FALSE (upper.hasOpcode ("hicc1"));
}

TEST (DocumentBuilder, DrumNoteSettingsReachTheirLayerGroups)
{
    engine::PlaybackInstrument instrument;
    instrument.structure.kind = InstrumentPlaybackMode::Drums;

    for (int i = 0; i < 3; ++i)
    {
        engine::PlaybackRegion region;
        region.sampleText = "d" + juce::String (i) + ".wav";
        region.keyLow = region.keyHigh = region.keyCenter = i < 2 ? 36 : 38;
        instrument.regions.push_back (region);
    }

    instrument.regions[1].ccRanges = { { 4, 0, 40, false } };

    InstrumentStructure::NoteEntry kick (36), snare (38);
    InstrumentStructure::LayerEntry soft, hard, only;
    soft.regions = { 0 };
    hard.regions = { 1 };
    only.regions = { 2 };
    kick.layers = { soft, hard };
    snare.layers = { only };
    instrument.structure.notes = { kick, snare };

    engine::GroupPlaybackState state;
    state.mode = InstrumentPlaybackMode::Drums;
    GroupRuntimeSettings quiet;
    quiet.volumeDb = -12.0;
    state.notes = { { 38, quiet, false }, { 36, GroupRuntimeSettings{}, false } };

    std::map<juce::String, fx::FxState> racks;
    racks[makeNoteKey (38)] = {};

    SfzDocument target;
    juce::String title;
    std::vector<int> regionOrder;
    ASSERT_TRUE (buildDocumentForSave ({}, &instrument, &state, {}, target, title, regionOrder, &racks, {}));
    EXPECT_EQ (title, "Orvella: Drums");

    std::vector<const SfzSection*> groups;

    for (const auto& section : target.sections)
        if (section.type == SfzSectionType::Group)
            groups.push_back (&section);

    ASSERT_EQ (groups.size(), 3u);
    EXPECT_EQ (groups[2]->getOpcode ("volume"), "-12");
    EXPECT_NE (groups[0]->getOpcode ("volume"), "-12");
    EXPECT_NE (groups[1]->getOpcode ("volume"), "-12");
    EXPECT_EQ (groups[1]->getOpcode ("locc4"), "0"); // the layer's shared condition
    EXPECT_EQ (groups[1]->getOpcode ("hicc4"), "40");
    EXPECT_EQ (groups[2]->getOpcode ("kelvane_group_fx1"), "none");
    EXPECT_FALSE (groups[0]->hasOpcode ("kelvane_group_fx1"));
}
