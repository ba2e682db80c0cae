#include "Import/KmpConversion.h"

#include "Document/SfzSamplePaths.h"

#include "ImportTestFolder.h"
#include "KorgTestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using W = test::KorgTestWriter;

W::Region region (const std::string& ksf, std::uint8_t topKey)
{
    W::Region r;
    r.ksfName = ksf;
    r.topKey = topKey;
    return r;
}

W::Sample sample (std::vector<int> values = { 0, 1000, -1000, 0 })
{
    W::Sample s;
    s.values = std::move (values);
    return s;
}

juce::String regionText (const sfz::SfzSection& section)
{
    juce::StringArray parts;
    for (const auto& o : section.opcodes)
        if (o.name != "sample")
            parts.add (o.name + "=" + o.value);
    return parts.joinIntoString (" ");
}

std::vector<const sfz::SfzSection*> regionsOf (const sfz::SfzDocument& document)
{
    std::vector<const sfz::SfzSection*> regions;
    for (const auto& s : document.sections)
        if (s.type == sfz::SfzSectionType::Region)
            regions.push_back (&s);
    return regions;
}
} // namespace

TEST (KorgReader, KeySpansRunUpFromZeroAndLeftOutSamplesKeepTheirSpan)
{
    test::ImportTestFolder folder;
    const auto kmp =
        W::write (folder.file ("Keys.kmp"),
                  W::kmp ("Keys", { region ("A.KSF", 47), region ("SKIPPEDSAMPL", 59), region ("internal03", 70),
                                    region ("B.KSF", 65), region ("C.KSF", 200) }));
    const auto r = readKmpMultisample (kmp);
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    EXPECT_EQ (r.name, "Keys");
    ASSERT_EQ (r.regions.size(), 3u);

    const std::vector<std::pair<int, int>> spans{ { 0, 47 }, { 71, 71 }, { 72, 127 } };
    for (size_t i = 0; i < spans.size(); ++i)
    {
        EXPECT_EQ (r.regions[i].lowKey, spans[i].first) << i;
        EXPECT_EQ (r.regions[i].highKey, spans[i].second) << i;
    }
}

TEST (KorgReader, BrokenFilesGiveTheirTexts)
{
    test::ImportTestFolder folder;
    const auto write = [&] (const juce::String& name, const std::string& bytes)
    { return W::write (folder.file (name), bytes); };

    auto truncated = W::chunk ("MSP1", std::string (100, 'a'));
    truncated.resize (8 + 50);

    struct Case
    {
        juce::File file;
        juce::String error;
        bool ksf;
    };
    const Case cases[] = {
        { folder.file ("Absent.kmp"), "Could not read Absent.kmp", false },
        { write ("Seven.kmp", "1234567"), "Seven.kmp contains no Korg chunks.", false },
        { write ("Cut.kmp", truncated), "Cut.kmp contains a truncated Korg chunk.", false },
        { write ("NoRlp.kmp", W::chunk ("MSP1", std::string (18, '\0'))),
          "NoRlp.kmp is not a supported KMP multisample.", false },
        { write ("Short.kmp", W::chunk ("MSP1", std::string (17, '\0')) + W::chunk ("RLP1", "")),
          "Short.kmp is not a supported KMP multisample.", false },
        { write ("Zero.kmp", W::kmp ("Z", {}, 0, 0)), "Zero.kmp has an invalid KMP region list.", false },
        { write ("Few.kmp", W::kmp ("F", { region ("A.KSF", 127) }, 0, 2)), "Few.kmp has an invalid KMP region list.",
          false },
        { write ("Skip.kmp", W::kmp ("S", { region ("SkippedSampl", 127) })),
          "Skip.kmp does not reference importable KSF samples.", false },
        { write ("NoSmd.ksf", W::chunk ("SMP1", std::string (32, '\0'))),
          "NoSmd.ksf is not an uncompressed KSF sample.", true },
    };

    for (const auto& c : cases)
    {
        const auto error = c.ksf ? readKsfSample (c.file).error : readKmpMultisample (c.file).error;
        EXPECT_EQ (error, c.error);
    }
}

TEST (KorgReader, SamplesDecodeAtTheirExtremesAndUnsupportedEncodingsAreRefused)
{
    test::ImportTestFolder folder;
    const auto file = folder.file ("S.KSF");

    auto s16 = sample ({ -32768, 32767, 0, 1 });
    auto r = readKsfSample (W::write (file, W::ksf (s16)));
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    ASSERT_EQ (r.audio.getNumSamples(), 4);
    EXPECT_EQ (r.audio.getSample (0, 0), -1.0f);
    EXPECT_EQ (r.audio.getSample (0, 1), 32767.0f / 32768.0f);
    EXPECT_EQ (r.audio.getSample (0, 3), 1.0f / 32768.0f);

    auto s8 = sample ({ -128, 127, 0 });
    s8.bits = 8;
    r = readKsfSample (W::write (file, W::ksf (s8)));
    ASSERT_TRUE (r.error.isEmpty()) << r.error;
    ASSERT_EQ (r.audio.getNumSamples(), 3);
    EXPECT_EQ (r.audio.getSample (0, 0), -1.0f);
    EXPECT_EQ (r.audio.getSample (0, 1), 127.0f / 128.0f);

    const auto refused = [] (auto change)
    {
        auto s = sample();
        change (s);
        return W::ksf (s);
    };
    const std::pair<const char*, std::string> encodings[] = {
        { "compressed", refused ([] (W::Sample& s) { s.attributes = 0x10; }) },
        { "stereo", refused ([] (W::Sample& s) { s.channels = 2; }) },
        { "24-bit", refused ([] (W::Sample& s) { s.bits = 24; }) },
        { "one frame", refused ([] (W::Sample& s) { s.values = { 5 }; }) },
        { "rate 0", refused ([] (W::Sample& s) { s.rate = 0; }) },
        { "more frames than data", refused ([] (W::Sample& s) { s.statedFrames = 5; }) },
        { "2^31 frames", refused ([] (W::Sample& s) { s.statedFrames = 0x80000000ll; }) },
        { "4294967295 frames", refused ([] (W::Sample& s) { s.statedFrames = 0xffffffffll; }) },
    };
    for (const auto& [label, bytes] : encodings)
        EXPECT_EQ (readKsfSample (W::write (file, bytes)).error, "S.KSF uses an unsupported KSF audio encoding.")
            << label;
}

TEST (KmpConversion, RegionsCarryTheKmpAndKsfValues)
{
    struct Case
    {
        const char* label;
        W::Region region;
        W::Sample sample;
        std::uint8_t kmpAttributes;
        const char* opcodes;
    };
    const auto r = [] (auto change)
    {
        auto x = region ("S.KSF", 127);
        change (x);
        return x;
    };
    const auto s = [] (auto change)
    {
        auto x = sample();
        change (x);
        return x;
    };
    const auto none = [] (auto&) {};
    const Case cases[] = {
        { "defaults", r (none), s (none), 0, "region_label=Sample" },
        { "fixed pitch root 60", r ([] (W::Region& x) { x.rootKey = 0xBC; }), s (none), 0,
          "region_label=Sample pitch_keytrack=0" },
        { "root, tune, pan 0", r ([] (W::Region& x) { x.rootKey = 48, x.tune = -7, x.pan = 0; }), s (none), 0,
          "region_label=Sample pitch_keycenter=48 tune=-7 pan=-64" },
        { "pan 200", r ([] (W::Region& x) { x.pan = 200; }), s (none), 0, "region_label=Sample pan=100" },
        { "level -50", r ([] (W::Region& x) { x.level = -50; }), s (none), 0, "region_label=Sample volume=-6.108782" },
        { "level 99", r ([] (W::Region& x) { x.level = 99; }), s (none), 0, "region_label=Sample volume=6.020600" },
        { "level -99", r ([] (W::Region& x) { x.level = -99; }), s (none), 0, "region_label=Sample volume=-96.000000" },
        { "level -128", r ([] (W::Region& x) { x.level = -128; }), s (none), 0,
          "region_label=Sample volume=-96.000000" },
        { "loop", r (none), s ([] (W::Sample& x) { x.attributes = 0, x.loopStart = 1, x.loopEnd = 3; }), 0,
          "region_label=Sample loop_mode=loop_continuous loop_start=1 loop_end=3" },
        { "loop off bit", r (none), s ([] (W::Sample& x) { x.attributes = 0x80, x.loopStart = 1, x.loopEnd = 3; }), 0,
          "region_label=Sample" },
        { "second start used", r (none), s ([] (W::Sample& x) { x.start = 2, x.secondStart = 3; }), 0,
          "region_label=Sample offset=3" },
        { "second start refused by the KMP", r (none), s ([] (W::Sample& x) { x.start = 2, x.secondStart = 3; }), 1,
          "region_label=Sample offset=2" },
        { "second start refused by the KSF", r (none),
          s ([] (W::Sample& x) { x.start = 2, x.secondStart = 3, x.attributes = 0xA0; }), 0,
          "region_label=Sample offset=2" },
        { "start with its top bit", r (none), s ([] (W::Sample& x) { x.start = 0x800002; }), 1, "region_label=Sample" },
        { "unnamed sample", r (none), s ([] (W::Sample& x) { x.name = ""; }), 0, "region_label=S.KSF" },
    };

    test::ImportTestFolder folder;
    for (const auto& c : cases)
    {
        const auto kmp = W::write (folder.file ("One.kmp"), W::kmp ("", { c.region }, c.kmpAttributes));
        W::write (folder.file ("S.KSF"), W::ksf (c.sample));
        const auto result = convertKmpFiles ({ kmp });
        ASSERT_TRUE (result.error.isEmpty()) << c.label << ": " << result.error;
        EXPECT_EQ (result.name, "One");
        ASSERT_EQ (regionsOf (result.document).size(), 1u) << c.label;
        EXPECT_EQ (regionText (*regionsOf (result.document)[0]), c.opcodes) << c.label;
        EXPECT_EQ (result.document.sections[0].getOpcode ("group_label"), "One") << c.label;
    }
}

TEST (KmpConversion, SamplesStayInMemoryUnderTheKeysTheirRegionsResolveTo)
{
    test::ImportTestFolder folder;
    const auto first =
        W::write (folder.file ("Piano.kmp"), W::kmp ("Grand", { region ("C2.KSF", 47), region ("MISSING.KSF", 59),
                                                                region ("C4.KSF", 71), region ("C2.KSF", 127) }));
    const auto second = W::write (folder.file ("other/Pad.kmp"), W::kmp ("", { region ("DEEP.KSF", 127) }));
    W::write (folder.file ("c2.ksf"), W::ksf (sample()));                      // other case, beside
    W::write (folder.file ("Piano/C4.KSF"), W::ksf (sample ({ 1, 2, 3 })));    // folder named after the file
    W::write (folder.file ("other/x/y/deep.KSF"), W::ksf (sample ({ 4, 5 }))); // found by the search
    W::write (folder.file ("other/Broken.KSF"), "not korg");

    const auto result = convertKmpFiles ({ first, second });
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.name, "Imported KMP Sample Maps");
    EXPECT_EQ (result.document.sourcePath, first.getFullPathName());
    EXPECT_EQ (result.warnings, "Grand: sample not found: MISSING.KSF\n");

    const auto regions = regionsOf (result.document);
    ASSERT_EQ (regions.size(), 4u);
    // One KSF named by two regions is held once.
    ASSERT_EQ (result.samples.size(), 3u);
    EXPECT_EQ (result.samples[0].audio.getNumSamples(), 4);
    EXPECT_EQ (result.samples[1].audio.getNumSamples(), 3);
    EXPECT_EQ (result.samples[2].audio.getNumSamples(), 2);

    const auto imported = folder.file ("Imported Korg Samples");
    EXPECT_EQ (result.samples[0].path, imported.getChildFile ("Piano/C2.KSF").getFullPathName());
    EXPECT_EQ (result.samples[2].path, folder.file ("other/Imported Korg Samples/Pad/DEEP.KSF").getFullPathName());
    const size_t sampleOfRegion[] = { 0, 1, 0, 2 };
    for (size_t i = 0; i < regions.size(); ++i)
        EXPECT_EQ (sfz::resolveSampleFile (first, {}, regions[i]->getOpcode ("sample")).getFullPathName(),
                   result.samples[sampleOfRegion[i]].path)
            << i;

    // Nothing is written.
    EXPECT_FALSE (imported.exists());
    EXPECT_FALSE (folder.file ("other/Imported Korg Samples").exists());
}

TEST (KmpConversion, NothingToImportIsAnError)
{
    test::ImportTestFolder folder;
    EXPECT_EQ (convertKmpFiles ({}).error, "No KMP files were selected.");

    const auto a = W::write (folder.file ("A.kmp"), W::kmp ("A", { region ("X.KSF", 127) }));
    const auto b = W::write (folder.file ("B.kmp"), W::kmp ("B", { region ("Y.KSF", 127) }));
    auto stereo = sample();
    stereo.channels = 2;
    W::write (folder.file ("Y.KSF"), W::ksf (stereo));
    const auto broken = W::write (folder.file ("C.kmp"), "1234");

    const auto result = convertKmpFiles ({ a, b, broken });
    EXPECT_EQ (result.error, "No KMP sample-map regions could be imported.");
    EXPECT_EQ (result.warnings, "A: sample not found: X.KSF\n"
                                "B: Y.KSF uses an unsupported KSF audio encoding.\n"
                                "C.kmp contains no Korg chunks.\n");
}
} // namespace orvella::engine
