// The reading of files Orvella did not write: each level overrides the one above it, and what no
// level sets takes the format's default.

#include "Document/SfzReader.h"
#include "Engine/RegionCompiler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvella;
using namespace orvella::sfz;
using engine::CompiledRegion;

namespace
{
SfzDocument parseStandard (const juce::String& text)
{
    auto result = parseSfzText (text.replace (" <", "\n<"), "/nowhere/orvella-test/foreign.sfz");
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.document.dialect, SfzDialect::Standard);
    return result.document;
}

struct StandardCase
{
    const char* what;
    const char* sfz;
    std::function<double (const CompiledRegion&)> field;
    double expected;
    int region = 0;
};
} // namespace

TEST (StandardRegionCompiler, EachLevelOverridesTheOneAbove)
{
    const auto tune = [] (const CompiledRegion& r) { return r.tune; };
    const auto transpose = [] (const CompiledRegion& r) { return r.transpose; };
    const auto offset = [] (const CompiledRegion& r) { return (double)r.offset; };
    const auto center = [] (const CompiledRegion& r) { return (double)r.keyCenter; };

    const StandardCase cases[] = {
        { "a region's tune=0 undoes a global tune=100", "<global> tune=100 <group> <region> sample=a.wav tune=0", tune,
          0 },
        { "the global tune reaches a region that sets none", "<global> tune=100 <group> <region> sample=a.wav", tune,
          100 },
        { "master over global", "<global> tune=100 <master> tune=50 <group> <region> sample=a.wav", tune, 50 },
        { "group over master", "<master> tune=50 <group> tune=-20 <region> sample=a.wav", tune, -20 },
        { "transpose is not summed either", "<global> transpose=12 <group> transpose=-3 <region> sample=a.wav",
          transpose, -3 },
        { "a new master clears the group", "<master> offset=5 <group> offset=9 <master> <region> sample=a.wav", offset,
          0 },
        { "a new master keeps the global", "<global> offset=7 <master> offset=5 <master> <group> <region> sample=a.wav",
          offset, 7 },
        { "a new global clears master and group",
          "<global> offset=1 <master> offset=5 <group> offset=9 <global> <region> sample=a.wav", offset, 0 },
        { "regions of a master's second group take the master", "<master> offset=5 <group> <region> sample=a.wav "
          "<group> <region> sample=b.wav", offset, 5, 1 },
        { "a one-key region keeps the format's key centre", "<group> <region> sample=a.wav lokey=40 hikey=40", center,
          60 },
        { "key sets the key centre", "<group> <region> sample=a.wav key=40", center, 40 },
        { "hikey=-1 keeps the region off the keyboard", "<group> <region> sample=a.wav hikey=-1",
          [] (auto& r) { return (double)r.playback.offKeyboard; }, 1 },
        { "keyswitch inherited", "<global> sw_lokey=24 sw_hikey=30 <group> sw_last=26 <region> sample=a.wav",
          [] (auto& r) { return (double)r.playback.lastLow + r.playback.switchLowKey * 1000; }, 24026 },
        { "sw_lolast and sw_hilast", "<group> <region> sample=a.wav sw_lolast=30 sw_hilast=28",
          [] (auto& r) { return (double)r.playback.lastLow * 1000 + r.playback.lastHigh; }, 28030 },
        { "note names for keyswitches", "<group> <region> sample=a.wav sw_down=c2 sw_up=D2 sw_previous=c#4",
          [] (auto& r) { return (double)r.playback.down * 1000000 + r.playback.up * 1000 + r.playback.previous; },
          36038061 },
        { "channel range clamped", "<group> lochan=0 hichan=20 <region> sample=a.wav",
          [] (auto& r) { return (double)r.playback.channelLow * 100 + r.playback.channelHigh; }, 116 },
        { "bend range", "<group> <region> sample=a.wav lobend=-100 hibend=9000",
          [] (auto& r) { return (double)r.playback.bendLow * 10000 + r.playback.bendHigh; }, -100 * 10000 + 8192 },
        { "choke from the group, off_by from the region",
          "<group> group=2 off_mode=normal <region> sample=a.wav off_by=3",
          [] (auto& r)
          { return r.playback.polyphonyGroup * 100.0 + r.playback.offBy * 10.0 + (int)r.playback.offMode; },
          231 },
        { "end=-1 plays nothing", "<group> <region> sample=a.wav end=-1",
          [] (auto& r) { return (double)r.playback.playsNothing(); }, 1 },
        { "count makes a one-shot", "<group> <region> sample=a.wav count=3",
          [] (auto& r) { return (double)r.playback.isOneShot() * 10 + (double)r.playback.count; }, 13 },
        { "trigger=release_key plays on release", "<group> <region> sample=a.wav trigger=release_key",
          [] (auto& r) { return (double)toStored (r.trigger) * 10 + r.playback.releaseKey; }, 11 },
        { "loop_mode without points keeps them for the sample", "<group> <region> sample=a.wav loop_mode=loop_sustain",
          [] (auto& r) { return (double)r.playback.loopMode * 10 + r.playback.loopStartSet; },
          (double)StandardLoopMode::Sustain * 10 },
        { "loop_end names the last frame", "<global> loop_start=10 loop_end=99 <group> <region> sample=a.wav",
          [] (auto& r) { return (double)r.loopStart * 1000 + (double)r.loopEnd; }, 10100 },
        { "a generator needs no file", "<group> <region> sample=*sine",
          [] (auto& r) { return (double)r.playback.generator; }, (double)StandardGenerator::Sine },
        { "the nearest level decides each end of a controller range",
          "<global> locc1=10 hicc1=90 <group> hicc1=50 <region> sample=a.wav",
          [] (auto& r) { return r.ccRanges.size() == 1 ? r.ccRanges[0].lo * 1000.0 + r.ccRanges[0].hi : -1.0; },
          10050 },
        { "hdcc ranges in fractions", "<group> lohdcc70=0.25 <region> sample=a.wav hihdcc70=0.5",
          [] (auto& r)
          { return r.playback.hdccRanges.size() == 1 ? r.playback.hdccRanges[0].low * 10 + r.playback.hdccRanges[0].high : -1.0; },
          3.0 },
        { "a file's own level route replaces CC7's", "<global> amplitude_oncc7=50 <group> <region> sample=a.wav",
          [] (auto& r) { return (double)r.playback.volumeFollowsCc7 * 10 + r.playback.panFollowsCc10; }, 1 },
    };

    for (const auto& c : cases)
    {
        const auto compiled = compileRegions (parseStandard (c.sfz));
        ASSERT_GT ((int)compiled.regions.size(), c.region) << c.what;
        EXPECT_DOUBLE_EQ (c.field (compiled.regions[(size_t)c.region]), c.expected) << c.what;
        EXPECT_TRUE (compiled.regions[(size_t)c.region].playback.used) << c.what;
    }
}

TEST (StandardRegionCompiler, ControlHeadersAndUnknownHeaders)
{
    const auto compiled = compileRegions (
        parseStandard ("<control> default_path=one/ note_offset=-2 octave_offset=1 set_cc7=90 set_hdcc20=0.5 "
                       "label_cc20=Air <global> sw_default=40 <group> <region> sample=a.wav sw_last=40 "
                       "<control> set_cc7=80 <region> sample=b.wav <curve> curve_index=7 v000=0 <effect> type=lofi"));

    ASSERT_EQ (compiled.regions.size(), 2u);
    const auto& control = compiled.control;
    EXPECT_TRUE (control.used);
    EXPECT_EQ (control.noteOffset, 10);
    EXPECT_EQ (control.defaultSwitch, 40);
    EXPECT_EQ (control.initialControllers[7], 80);
    EXPECT_EQ (control.initialControllers[10], 64);
    EXPECT_EQ (control.initialControllers[11], 127);
    EXPECT_EQ (control.initialControllers[20], 64);
    ASSERT_EQ (control.controllerLabels.size(), 1u);
    EXPECT_EQ (control.controllerLabels[0].second, "Air");

    // A new control header starts a new default path.
    EXPECT_TRUE (compiled.regions[0].filePath.endsWith ("one/a.wav")) << compiled.regions[0].filePath;
    EXPECT_TRUE (compiled.regions[1].filePath.endsWith ("orvella-test/b.wav")) << compiled.regions[1].filePath;
    EXPECT_EQ (compiled.warnings, unsupportedHeadersWarning);
}

TEST (StandardRegionCompiler, OrvellasOwnFilesKeepTheirReading)
{
    const auto text = juce::String ("<global> tune=100\n<group>\n<region> sample=a.wav tune=-4 lokey=40 hikey=40\n");
    const auto own = parseSfzText ("// Orvella: Tone\n" + text, "/nowhere/orvella-test/own.sfz").document;
    const auto compiled = compileRegions (own);
    ASSERT_EQ (compiled.regions.size(), 1u);
    EXPECT_FALSE (compiled.regions[0].playback.used);
    EXPECT_FALSE (compiled.control.used);
    EXPECT_DOUBLE_EQ (compiled.regions[0].tune, 96.0);
    EXPECT_EQ (compiled.regions[0].keyCenter, 40);
}
