#include "Document/SfzReader.h"
#include "Engine/InstrumentCompiler.h"
#include "Model/RuntimeSettingsFromDocument.h"
#include "Model/StandardGroupSettings.h"

#include <gtest/gtest.h>

using namespace orvella;

namespace
{
struct Read
{
    sfz::SfzDocument document;
    engine::PlaybackInstrument instrument;
    std::vector<GroupRuntimeSettings> groups;
};

/** A file written elsewhere, compiled and read as the engine reads it. */
Read readFile (const juce::String& text, InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone)
{
    Read read;
    read.document = sfz::parseSfzText (text.replace (" <", "\n<"), "/nowhere/standard/kit.sfz").document;
    read.document.ensureGroupBeforeRegions();
    const auto compiled = sfz::compileInstrument (read.document, mode, {}, false);
    for (const auto& region : compiled.regions)
    {
        engine::PlaybackRegion playback;
        static_cast<engine::CompiledRegion&> (playback) = region;
        read.instrument.regions.push_back (playback);
        if (!read.instrument.groupNames.contains (region.groupKey))
            read.instrument.groupNames.add (region.groupKey);
    }
    read.instrument.structure = compiled.structure;
    read.groups = mode == InstrumentPlaybackMode::Tone
                      ? sfz::readGroupSettingsList (read.document, read.instrument, read.instrument.groupNames, mode, true)
                      : sfz::readNoteSettingsList (read.document, read.instrument, mode, true);
    return read;
}
} // namespace

TEST (StandardGroupSettings, TheBaseIsTheFormatsDefaultsNotAModes)
{
    const auto base = sfz::standardBaseSettings();
    EXPECT_EQ (base.filters[0].type, FilterType::Off);
    EXPECT_EQ (base.filters[1].type, FilterType::Off);
    EXPECT_DOUBLE_EQ (base.volumeDb, 0.0);
    EXPECT_DOUBLE_EQ (base.ampEnvelope.attack, 0.0);
    EXPECT_DOUBLE_EQ (base.ampEnvelope.sustain1, 1.0);
    EXPECT_DOUBLE_EQ (base.ampEnvelope.release, 0.001);
    EXPECT_TRUE (base.ampEnvelopeOverride);
    EXPECT_DOUBLE_EQ (base.bendUp, 2.0);
    EXPECT_DOUBLE_EQ (base.bendDown, 2.0);
    // The format's amp_veltrack=100 is the only route.
    EXPECT_EQ (base.ampMatrix[0].source, ModulationSource::Velocity);
    EXPECT_EQ (base.ampMatrix[0].destination, ModulationDestination::Volume);
    EXPECT_DOUBLE_EQ (base.ampMatrix[0].depth, 1.0);
    for (const auto* matrix : { &base.pitchMatrix, &base.filter1Matrix, &base.filter2Matrix })
        for (const auto& route : *matrix)
            EXPECT_EQ (route.source, ModulationSource::None);
    for (size_t i = 1; i < base.ampMatrix.size(); ++i)
        EXPECT_EQ (base.ampMatrix[i].source, ModulationSource::None);

    // Whatever the mode and whether its defaults were asked for.
    for (const auto mode : { InstrumentPlaybackMode::Tone, InstrumentPlaybackMode::Drums })
    {
        const auto read = readFile ("<group> key=36 <region> sample=a.wav", mode);
        ASSERT_EQ (read.groups.size(), 1u);
        EXPECT_EQ (read.groups[0].filters[0].type, FilterType::Off);
        EXPECT_DOUBLE_EQ (read.groups[0].ampEnvelope.release, 0.001);
        EXPECT_FLOAT_EQ (read.groups[0].sends[0], 0.0f);
        EXPECT_EQ (read.groups[0].pitchMatrix[0].source, ModulationSource::None);
    }
}

TEST (StandardGroupSettings, AGroupsRegionsAgreeingBecomeItsRecord)
{
    const auto read = readFile ("<global> ampeg_attack=0.02 <group> ampeg_release=0.5 fil_type=hpf_2p cutoff=500 "
                                "resonance=3 amp_veltrack=40 volume=-6 pan=20 "
                                "<region> sample=a.wav key=60 <region> sample=b.wav key=62");
    ASSERT_EQ (read.groups.size(), 1u);
    const auto& g = read.groups[0];
    EXPECT_DOUBLE_EQ (g.ampEnvelope.attack, 0.02);
    EXPECT_DOUBLE_EQ (g.ampEnvelope.release, 0.5);
    EXPECT_TRUE (g.ampEnvelopeOverride);
    EXPECT_FALSE (g.ampEnvelopeMixed);
    EXPECT_EQ (g.filters[0].type, FilterType::HighPass2);
    EXPECT_DOUBLE_EQ (g.filters[0].cutoff, 500.0);
    EXPECT_DOUBLE_EQ (g.filters[0].resonance, 3.0);
    EXPECT_TRUE (g.filterEnvelopeOverride);
    EXPECT_DOUBLE_EQ (g.ampMatrix[0].depth, 0.4);
    EXPECT_DOUBLE_EQ (g.volumeDb, -6.0);
    EXPECT_DOUBLE_EQ (g.pan, 20.0);
    // The group carries its headers' level, the regions only what theirs add.
    for (const auto& region : read.instrument.regions)
    {
        EXPECT_DOUBLE_EQ (region.volume, 0.0);
        EXPECT_DOUBLE_EQ (region.pan, 0.0);
    }
    for (const auto& row : read.instrument.structure.regions)
        EXPECT_DOUBLE_EQ (row.volume, 0.0);
}

TEST (StandardGroupSettings, TheGroupHoldsItsHeadersLevelAndRegionsWhatTheyChange)
{
    const auto read = readFile ("<global> volume=-12 <group> volume=-6 pan=10 <region> sample=a.wav key=60 "
                                "<region> sample=b.wav key=62 volume=-2 pan=-30 <region> sample=c.wav key=64 amplitude=50");
    ASSERT_EQ (read.groups.size(), 1u);
    EXPECT_DOUBLE_EQ (read.groups[0].volumeDb, -6.0);
    EXPECT_DOUBLE_EQ (read.groups[0].pan, 10.0);
    const auto& regions = read.instrument.regions;
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_DOUBLE_EQ (regions[0].volume, 0.0);
    EXPECT_DOUBLE_EQ (regions[1].volume, 4.0); // the region's own -2 replaces the group's -6
    EXPECT_DOUBLE_EQ (regions[1].pan, -40.0);
    EXPECT_NEAR (regions[2].volume, 20.0 * std::log10 (0.5), 1.0e-9);
    EXPECT_DOUBLE_EQ (read.instrument.structure.regions[1].volume, 4.0);
}

TEST (StandardGroupSettings, RegionsThatDifferKeepTheirOwn)
{
    const auto read = readFile ("<group> volume=-6 <region> sample=a.wav key=60 ampeg_release=0.2 cutoff=800 "
                                "<region> sample=b.wav key=62 ampeg_release=0.4 volume=-3");
    ASSERT_EQ (read.groups.size(), 1u);
    const auto& g = read.groups[0];
    EXPECT_FALSE (g.ampEnvelopeOverride);
    EXPECT_TRUE (g.ampEnvelopeMixed);
    EXPECT_FALSE (g.filterEnvelopeOverride);
    EXPECT_TRUE (g.filterEnvelopeMixed);
    EXPECT_DOUBLE_EQ (g.volumeDb, -6.0);

    const auto& regions = read.instrument.regions;
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_DOUBLE_EQ (regions[0].ampEnvelope.release, 0.2);
    EXPECT_DOUBLE_EQ (regions[1].ampEnvelope.release, 0.4);
    EXPECT_EQ (regions[0].filters[0].type, FilterType::LowPass2);
    EXPECT_EQ (regions[1].filters[0].type, FilterType::Off);
    EXPECT_DOUBLE_EQ (regions[0].volume, 0.0);
    EXPECT_DOUBLE_EQ (regions[1].volume, 3.0);
    EXPECT_DOUBLE_EQ (read.instrument.structure.regions[1].volume, 3.0);
}

TEST (StandardGroupSettings, DrumNotesLeaveTheLevelInTheirRegions)
{
    const auto read = readFile ("<group> volume=-6 ampeg_release=0.3 <region> sample=a.wav key=36 "
                                "<region> sample=b.wav key=38",
                                InstrumentPlaybackMode::Drums);
    ASSERT_EQ (read.groups.size(), 2u);
    for (const auto& note : read.groups)
    {
        EXPECT_DOUBLE_EQ (note.volumeDb, 0.0);
        EXPECT_DOUBLE_EQ (note.ampEnvelope.release, 0.3);
    }
    for (const auto& region : read.instrument.regions)
        EXPECT_DOUBLE_EQ (region.volume, -6.0);
}
