#include "Document/SfzReader.h"
#include "Engine/InstrumentCompiler.h"
#include "Engine/RegionCompiler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvella;
using namespace orvella::sfz;
using engine::CompiledRegion;

namespace
{
/** Headers count only at the start of a line, so each one written inline starts a new line here. The
    texts are Orvella's own files: these cases are its reading. */
SfzDocument parse (const juce::String& text, const juce::String& path = "/nowhere/orvella-test/kit.sfz")
{
    auto result = parseSfzText ("// Orvella: Tone\n" + text.replace (" <", "\n<"), path);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    return result.document;
}

engine::CompiledInstrument compile (const juce::String& text)
{
    return compileRegions (parse (text));
}

struct FieldCase
{
    const char* what;
    const char* sfz;
    std::function<double (const CompiledRegion&)> field;
    double expected;
};
} // namespace

TEST (RegionCompiler, InheritsParsesAndClampsEachOpcode)
{
    const auto keyLow = [] (const CompiledRegion& r) { return r.keyLow; };
    const auto keyHigh = [] (const CompiledRegion& r) { return r.keyHigh; };
    const auto keyCenter = [] (const CompiledRegion& r) { return r.keyCenter; };

    const FieldCase cases[] = {
        { "key after lokey sets all three", "<region> sample=a.wav lokey=10 key=20", keyLow, 20 },
        { "key after lokey: high", "<region> sample=a.wav lokey=10 key=20", keyHigh, 20 },
        { "key after lokey: centre", "<region> sample=a.wav lokey=10 key=20", keyCenter, 20 },
        { "lokey after key overrides it", "<region> sample=a.wav key=20 lokey=10", keyLow, 10 },
        { "lokey after key: high stays", "<region> sample=a.wav key=20 lokey=10", keyHigh, 20 },
        { "lokey after key: centre stays", "<region> sample=a.wav key=20 lokey=10", keyCenter, 20 },
        { "key range swapped: low", "<region> sample=a.wav lokey=60 hikey=48", keyLow, 48 },
        { "key range swapped: high", "<region> sample=a.wav lokey=60 hikey=48", keyHigh, 60 },
        { "velocity swapped: low", "<region> sample=a.wav lovel=100 hivel=20", [] (auto& r) { return r.velocityLow; },
          20 },
        { "velocity swapped: high", "<region> sample=a.wav lovel=100 hivel=20", [] (auto& r) { return r.velocityHigh; },
          100 },
        { "one-key region centres on its key", "<region> sample=a.wav lokey=40 hikey=40", keyCenter, 40 },
        { "group keycenter wins over one key", "<group> pitch_keycenter=60 <region> sample=a.wav lokey=40 hikey=40",
          keyCenter, 60 },
        { "unparsable region text hides the group's", "<group> lokey=30 <region> sample=a.wav lokey=low", keyLow, 0 },
        { "note names", "<region> sample=a.wav lokey=c4 hikey=C#4", keyHigh, 61 },
        { "transpose: global plus region", "<global> transpose=2 <group> transpose=5 <region> sample=a.wav transpose=1",
          [] (auto& r) { return r.transpose; }, 3 },
        { "tune: global plus region", "<global> tune=10 <region> sample=a.wav tune=-4", [] (auto& r) { return r.tune; },
          6 },
        { "group volume is not the region's", "<group> volume=-6 <region> sample=a.wav",
          [] (auto& r) { return r.volume; }, 0 },
        { "region volume is not clamped", "<region> sample=a.wav volume=40", [] (auto& r) { return r.volume; }, 40 },
        { "pan clamped", "<region> sample=a.wav pan=150", [] (auto& r) { return r.pan; }, 100 },
        { "pan nan ignored", "<region> sample=a.wav pan=nan", [] (auto& r) { return r.pan; }, 0 },
        { "keytrack clamped", "<region> sample=a.wav pitch_keytrack=1200", [] (auto& r) { return r.pitchKeytrack; },
          200 },
        { "keytrack of a group is not read", "<group> pitch_keytrack=50 <region> sample=a.wav",
          [] (auto& r) { return r.pitchKeytrack; }, CompiledRegion::noPitchKeytrack },
        { "offset below 1", "<region> sample=a.wav offset=-5", [] (auto& r) { return (double)r.offset; }, 0 },
        { "offset inherited", "<global> offset=300 <region> sample=a.wav", [] (auto& r) { return (double)r.offset; },
          300 },
        { "seq_length alone enables", "<region> sample=a.wav seq_length=4",
          [] (auto& r) { return r.roundRobinEnabled; }, 1 },
        { "seq_length alone: position", "<region> sample=a.wav seq_length=4", [] (auto& r) { return r.seqPosition; },
          0 },
        { "empty lorand counts as absent", "<region> sample=a.wav lorand=", [] (auto& r) { return r.randomEnabled; },
          0 },
        { "hirand alone enables", "<region> sample=a.wav hirand=0.5", [] (auto& r) { return r.randomEnabled; }, 1 },
        { "hirand alone: high", "<region> sample=a.wav hirand=0.5", [] (auto& r) { return r.randomHigh; }, 0.5 },
        { "hirand alone: low", "<region> sample=a.wav hirand=0.5", [] (auto& r) { return r.randomLow; }, 0 },
        { "trigger release", "<group> trigger=release <region> sample=a.wav",
          [] (auto& r) { return toStored (r.trigger); }, 1 },
        { "one_shot loop mode beats release", "<region> sample=a.wav trigger=release loop_mode=one_shot",
          [] (auto& r) { return toStored (r.trigger); }, 4 },
    };

    for (const auto& c : cases)
    {
        const auto compiled = compile (c.sfz);
        ASSERT_EQ (compiled.regions.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ (c.field (compiled.regions[0]), c.expected) << c.what << ": " << c.sfz;
    }
}

TEST (RegionCompiler, FiltersComeFromTheGroupOnly)
{
    const std::tuple<const char*, int, double> cases[] = {
        { "<region> sample=a.wav fil_type=hpf_2p", 0, 20000.0 },
        { "<group> fil_type=hpf_2p <region> sample=a.wav", 3, 20000.0 },
        { "<group> cutoff=500 <region> sample=a.wav", 1, 500.0 },
        { "<group> cutoff=0.5 <region> sample=a.wav", 1, 10010.0 },
        { "<group> fil_type=bpf_4p cutoff=90000 <region> sample=a.wav", 6, 20000.0 },
        { "<group> resonance=3 <region> sample=a.wav", 1, 20000.0 },
        { "<group> eg02_points=6 eg02_cutoff=1200 <region> sample=a.wav", 1, 20000.0 },
    };

    for (const auto& [sfz, type, cutoff] : cases)
    {
        const auto r = compile (sfz).regions.at (0);
        EXPECT_EQ (toStored (r.filters[0].type), type) << sfz;
        EXPECT_DOUBLE_EQ (r.filters[0].cutoff, cutoff) << sfz;
        EXPECT_EQ (r.filters[1].type, FilterType::Off) << sfz;
    }

    const auto depth = compile ("<group> eg02_points=6 eg02_cutoff=1200 <region> sample=a.wav").regions.at (0);
    EXPECT_DOUBLE_EQ (depth.filters[0].depth, 1200.0);
}

TEST (RegionCompiler, CrossfadesFromEveryScopeAndControllerRanges)
{
    const auto r = compile ("<global> xf_cccurve=gain xfin_locc1=0 xfin_hicc1=10\n"
                            "<group> xfin_locc1=0 xfin_hicc1=40\n"
                            "<region> sample=a.wav xfout_locc1=90 xfout_hicc1=127")
                       .regions.at (0);
    EXPECT_EQ (r.ccController, 1);
    EXPECT_EQ (r.crossfade.curve, CrossfadeCurve::Gain);
    EXPECT_TRUE (r.crossfade.fadeIn.enabled);
    EXPECT_EQ (r.crossfade.fadeIn.high, 40); // the group's value replaces the global one
    EXPECT_TRUE (r.crossfade.fadeOut.enabled);
    EXPECT_EQ (r.crossfade.fadeOut.low, 90);
    EXPECT_EQ (r.ccLow, 20); // no trigger range of its own: the middles of the fades
    EXPECT_EQ (r.ccHigh, 109);

    // Each group reads its own crossfades; the next group's regions do not keep the earlier ones.
    const auto two = compile ("<group> xfin_locc7=0 xfin_hicc7=64\n<region> sample=a.wav\n"
                              "<group> locc2=5 hicc2=50\n<region> sample=b.wav\n");
    ASSERT_EQ (two.regions.size(), 2u);
    EXPECT_EQ (two.regions[0].ccController, 7);
    EXPECT_FALSE (two.regions[1].crossfade.fadeIn.enabled);
    EXPECT_EQ (two.regions[1].ccController, 2);
    EXPECT_EQ (two.regions[1].ccLow, 5);
    EXPECT_EQ (two.regions[1].ccHigh, 50);
    EXPECT_TRUE (two.regions[1].ccRanges.at (0).fromGroup);
}

TEST (RegionCompiler, LoopPointsAreOrderedAndEndExclusive)
{
    const std::tuple<const char*, bool, std::int64_t, std::int64_t> cases[] = {
        { "loop_mode=loop_continuous loop_start=100 loop_end=99", true, 100, 101 },
        { "loop_mode=loop_sustain loop_start=10 loop_end=2000", true, 10, 2001 },
        { "loop_mode=loop_continuous loop_start=-5 loop_end=9", true, 0, 10 },
        { "loop_mode=loop_continuous loop_start=100", false, 0, 0 },
        { "loop_mode=no_loop loop_start=1 loop_end=9", false, 0, 0 },
        { "loop_mode=loop_continuous loop_start=1.5 loop_end=9", false, 0, 0 },
    };

    for (const auto& [opcodes, enabled, start, end] : cases)
    {
        const auto r = compile (juce::String ("<region> sample=a.wav ") + opcodes).regions.at (0);
        EXPECT_EQ (r.loopEnabled, enabled) << opcodes;
        EXPECT_EQ (r.loopStart, start) << opcodes;
        EXPECT_EQ (r.loopEnd, end) << opcodes;
    }
}

TEST (RegionCompiler, RegionWithoutSampleIsSkippedOnceAndKeepsTheNextRegionsOwnRecords)
{
    const auto document = parse ("<region> lokey=1 locc1=0 hicc1=10\n"
                                 "<region> lokey=2\n"
                                 "<region> sample=b.wav locc7=20 hicc7=90 seq_position=2 seq_length=3\n");
    const auto compiled = compileRegions (document);

    ASSERT_EQ (compiled.regions.size(), 1u);
    EXPECT_EQ (compiled.warnings, regionsWithoutSampleWarning);
    EXPECT_EQ (compiled.structure.regions.at (0).regionIndex, 0);
    EXPECT_EQ (compiled.regionSections, std::vector<int> ({ 2 }));

    const auto& r = compiled.regions[0];
    EXPECT_EQ (r.ccController, 7);
    EXPECT_EQ (r.ccLow, 20);
    EXPECT_EQ (r.ccHigh, 90);
    ASSERT_EQ (r.ccRanges.size(), 1u);
    EXPECT_EQ (r.ccRanges[0].cc, 7);

    // In Drums mode the lane comes from the region's own section, not from the skipped ones.
    const auto drums = compileInstrument (document, InstrumentPlaybackMode::Drums, {}, false);
    ASSERT_EQ (drums.structure.notes.size(), 1u);
    ASSERT_EQ (drums.structure.notes[0].layers.size(), 1u);
    EXPECT_TRUE (drums.structure.notes[0].layers[0].label.endsWith ("::rr::RR2"));
}

TEST (RegionCompiler, GroupKeysHeadersAndPaths)
{
    const auto compiled = compile ("<region> sample=a.wav\n"
                                   "<group> group_label=One <group> <curve> x=1 <group> group_label=\" Three \"\n"
                                   "<region> sample=b.wav\n<effect> y=2\n<master>\n");
    ASSERT_EQ (compiled.regions.size(), 2u);
    EXPECT_EQ (compiled.regions[0].groupKey, "Group 1");
    EXPECT_EQ (compiled.regions[1].groupKey, "__orvella_group_3");
    EXPECT_EQ (compiled.regions[1].groupLabel, "Three");
    EXPECT_EQ (compiled.warnings, unsupportedHeadersWarning);

    const auto paths = compile ("<control> default_path=first/\n<region> sample=a.wav\n"
                                "<control> default_path=second/\n<region> sample=b\\\\c.wav\n");
    ASSERT_EQ (paths.regions.size(), 2u);
    EXPECT_EQ (paths.regions[0].filePath, "/nowhere/orvella-test/first/a.wav");
    EXPECT_EQ (paths.regions[1].filePath, "/nowhere/orvella-test/second/b/c.wav");
    EXPECT_EQ (paths.regions[1].sampleText, "b/c.wav");
}

TEST (RegionCompiler, EditRows)
{
    const auto compiled =
        compile ("<global> volume=-10 tune=50\n"
                 "<region> sample=Kicks/Deep.wav region_label=\" Boom \" volume=30 pan=-120 tune=5000 "
                 "lovel=0 offset=-1 seq_position=3\n"
                 "<region> sample=Kicks/Soft.wav region_label=\"  \"\n"
                 "<region> sample=Kicks/Hard.wav\n");
    ASSERT_EQ (compiled.structure.regions.size(), 3u);

    const auto& row = compiled.structure.regions[0];
    EXPECT_EQ (row.name, "Boom");
    EXPECT_DOUBLE_EQ (row.volume, 24.0);
    EXPECT_DOUBLE_EQ (row.pan, -100.0);
    EXPECT_DOUBLE_EQ (row.tune, 1200.0);
    EXPECT_EQ (row.velocityLow, 1);
    EXPECT_EQ (row.offset, 0);
    EXPECT_EQ (row.roundRobinPosition, 3);
    EXPECT_EQ (row.samplePath, compiled.regions[0].filePath);
    EXPECT_EQ (compiled.regions[0].velocityLow, 0);

    EXPECT_EQ (compiled.structure.regions[1].name, "Kicks/Soft.wav");
    EXPECT_EQ (compiled.structure.regions[2].name, "Hard");
    EXPECT_EQ (compiled.structure.regions[2].regionIndex, 2);
}

TEST (RegionCompiler, ScaleFromTheFirstGlobalSection)
{
    const auto compiled = compile ("<global> kelvane_scale_cents=10,,-250 kelvane_scale_key=D4\n"
                                   "<global> kelvane_scale_cents=50\n<region> sample=a.wav\n");
    const auto& scale = compiled.structure.scale;
    EXPECT_TRUE (scale.enabled);
    EXPECT_EQ (scale.key, 62);
    EXPECT_DOUBLE_EQ (scale.pitchClassCents[0], 10.0);
    EXPECT_DOUBLE_EQ (scale.pitchClassCents[1], 0.0);
    EXPECT_DOUBLE_EQ (scale.pitchClassCents[2], -100.0);

    EXPECT_FALSE (compile ("<global> kelvane_scale_key=62\n<region> sample=a.wav").structure.scale.enabled);
    EXPECT_EQ (compile ("<global> kelvane_scale_key=62\n<region> sample=a.wav").structure.scale.key, 60);
}

TEST (RegionCompiler, EmptyDocument)
{
    const auto compiled = compileRegions ({});
    EXPECT_TRUE (compiled.regions.empty());
    EXPECT_TRUE (compiled.warnings.isEmpty());
    EXPECT_EQ (compiled.structure.kind, InstrumentPlaybackMode::Tone);
}
