#include "Model/CompiledInstrument.h"
#include "Model/GroupPlaybackState.h"
#include "Model/PlaybackInstrument.h"
#include "Model/PreparedSfzLoad.h"
#include "SettingsExpectations.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::engine;

TEST (EngineRecords, CompiledRegionDefaultsAreThoseOfAnUnsetRegion)
{
    const CompiledRegion r;
    EXPECT_TRUE (r.filePath.isEmpty());
    EXPECT_TRUE (r.groupKey.isEmpty());
    EXPECT_EQ (r.keyLow, 0);
    EXPECT_EQ (r.keyHigh, 127);
    EXPECT_EQ (r.velocityLow, 0);
    EXPECT_EQ (r.velocityHigh, 127);
    EXPECT_EQ (r.keyCenter, 60);
    EXPECT_EQ (r.pitchKeytrack, CompiledRegion::noPitchKeytrack);
    EXPECT_EQ (r.transpose, 0.0);
    EXPECT_EQ (r.tune, 0.0);
    EXPECT_EQ (r.volume, 0.0);
    EXPECT_EQ (r.pan, 0.0);
    EXPECT_EQ (r.offset, 0);
    EXPECT_EQ (r.trigger, TriggerMode::Attack);
    EXPECT_EQ (r.seqPosition, 0);
    EXPECT_EQ (r.seqLength, 0);
    EXPECT_FALSE (r.roundRobinEnabled);
    EXPECT_EQ (r.randomLow, 0.0);
    EXPECT_EQ (r.randomHigh, 1.0);
    EXPECT_FALSE (r.randomEnabled);
    EXPECT_EQ (r.ccController, -1);
    EXPECT_EQ (r.ccLow, 0);
    EXPECT_EQ (r.ccHigh, 127);
    EXPECT_EQ (r.crossfade.percent, 30.0f);
    EXPECT_EQ (r.crossfade.curve, CrossfadeCurve::Power);
    EXPECT_FALSE (r.crossfade.fadeIn.enabled);
    EXPECT_EQ (r.crossfade.fadeIn.low, 0);
    EXPECT_EQ (r.crossfade.fadeIn.high, 0);
    EXPECT_FALSE (r.crossfade.fadeOut.enabled);
    EXPECT_EQ (r.crossfade.fadeOut.low, 127);
    EXPECT_EQ (r.crossfade.fadeOut.high, 127);
    EXPECT_TRUE (r.ccRanges.empty());
    const GroupRuntimeSettings::Envelope defaultEnvelope;
    test::expectEnvelopeEq (r.ampEnvelope, defaultEnvelope, "amp");
    test::expectEnvelopeEq (r.filterEnvelopes[0], defaultEnvelope, "filter 1");
    test::expectEnvelopeEq (r.filterEnvelopes[1], defaultEnvelope, "filter 2");
    for (const auto& f : r.filters)
    {
        EXPECT_EQ (f.type, FilterType::Off);
        EXPECT_EQ (f.cutoff, 20000.0);
        EXPECT_EQ (f.resonance, 0.0);
        EXPECT_EQ (f.depth, 0.0);
    }
    EXPECT_FALSE (r.loopEnabled);
    EXPECT_EQ (r.loopStart, 0);
    EXPECT_EQ (r.loopEnd, 0);

    const CcRange range;
    EXPECT_EQ (range.lo, 0);
    EXPECT_EQ (range.hi, 127);
    EXPECT_FALSE (range.fromGroup);
}

TEST (EngineRecords, CompiledInstrumentCopiesShareNothing)
{
    CompiledInstrument original;
    original.sourcePath = "/tmp/a.sfz";
    original.regions.resize (2);
    original.regions[0].ccRanges.push_back ({ 64, 10, 20, true });
    original.structure.groups.resize (1);
    original.structure.groups[0].regions = { 0, 1 };

    CompiledInstrument copy = original;
    copy.regions[0].ccRanges[0].hi = 99;
    copy.regions.pop_back();
    copy.structure.groups[0].regions.clear();

    EXPECT_EQ (original.regions.size(), 2u);
    EXPECT_EQ (original.regions[0].ccRanges[0].hi, 20);
    EXPECT_EQ (original.structure.groups[0].regions.size(), 2u);
}

TEST (EngineRecords, PlaybackRegionIsACompiledRegionWithItsSample)
{
    CompiledRegion compiled;
    compiled.groupKey = "__orvella_group_2";
    compiled.keyCenter = 48;

    PlaybackRegion region{ compiled, nullptr };
    EXPECT_EQ (region.groupKey, juce::String ("__orvella_group_2"));
    EXPECT_EQ (region.keyCenter, 48);
    EXPECT_EQ (region.sample, nullptr);

    const PlaybackInstrument instrument;
    EXPECT_TRUE (instrument.regions.empty());
    EXPECT_TRUE (instrument.groupNames.isEmpty());
    EXPECT_FALSE (instrument.fromPackage);
    EXPECT_EQ (instrument.structure.kind, InstrumentPlaybackMode::Tone);
}

TEST (EngineRecords, GroupPlaybackStateLookups)
{
    GroupPlaybackState state;
    EXPECT_EQ (state.mode, InstrumentPlaybackMode::Tone);
    test::expectSettingsEq (state.global, GroupRuntimeSettings{});
    EXPECT_TRUE (state.disabledGroups.isEmpty());

    GroupRuntimeSettings pads;
    pads.transpose = 5;
    GroupRuntimeSettings later;
    later.transpose = 9;
    state.global.transpose = -3;
    state.groups.push_back ({ "Pads", pads, false });
    state.groups.push_back ({ "Pads", later, true });
    state.groups.push_back ({ "", later, false });

    GroupRuntimeSettings snare;
    snare.polyphony = 4;
    state.notes.push_back ({ 38, snare, false });
    state.notes.push_back ({ 200, later, false });

    struct GroupCase
    {
        const char* name;
        int transpose;
    };
    for (const auto& c : { GroupCase{ "Pads", 5 },    // first entry wins
                           GroupCase{ "pads", 0 },    // exact comparison
                           GroupCase{ "Strings", 0 }, // unknown name
                           GroupCase{ "", 0 } })      // empty name never matches, not even an unnamed entry
        EXPECT_EQ (state.getGroupSettings (c.name).transpose, c.transpose) << c.name;

    EXPECT_EQ (state.getNoteSettings (38).polyphony, 4);
    EXPECT_EQ (state.getNoteSettings (36).polyphony, 32);
    EXPECT_EQ (state.getNoteSettings (200).transpose, 9); // not clamped

    const GroupPlaybackState copy = state;
    EXPECT_EQ (copy.groups.size(), 3u);
    EXPECT_TRUE (copy.groups[1].setByEditor);
    EXPECT_EQ (copy.notes[0].note, 38);
}

TEST (EngineRecords, PreparedSfzLoadStartsEmptyAndCopiesItsDocument)
{
    PreparedSfzLoad load;
    EXPECT_TRUE (load.document.sections.empty());
    EXPECT_EQ (load.instrument, nullptr);
    EXPECT_EQ (load.groupState, nullptr);
    fx::FxState empty;
    empty.reset();
    EXPECT_EQ (load.fxState, empty);
    EXPECT_TRUE (load.groupFxStates.empty());
    EXPECT_TRUE (load.useModeDefaults);

    load.document.addSection (sfz::SfzSectionType::Group, 3).setOpcode ("group_label", "Pads");
    load.instrument = std::make_shared<PlaybackInstrument>();
    load.groupFxStates["note:36"] = empty;

    // The prepared-program cache hands out copies: the document is copied, the snapshots shared.
    PreparedSfzLoad copy = load;
    copy.document.sections[0].setOpcode ("group_label", "Keys");
    EXPECT_EQ (load.document.sections[0].getOpcode ("group_label"), juce::String ("Pads"));
    EXPECT_EQ (copy.instrument, load.instrument);
    EXPECT_EQ (copy.groupFxStates.count ("note:36"), 1u);

    LoadProgress progress;
    EXPECT_EQ (progress.fraction, 0.0);
    EXPECT_TRUE (progress.stage.isEmpty());
}
