#include "Document/SfzReader.h"
#include "Model/LfoOpcodes.h"
#include "Model/ModulationOpcodes.h"

#include "SectionTestText.h"

#include <gtest/gtest.h>

using orvella::GroupRuntimeSettings;
using orvella::sfz::SfzSection;
using orvella::sfz::SfzSectionType;
namespace mod = orvella::sfz::mod;

namespace
{
using orvella::sfz::testing::sectionOf;

TEST (LfoOpcodes, OnlyLfosInUseWriteTheirTiming)
{
    GroupRuntimeSettings settings;
    settings.lfos[2].freeRunning = true;
    SfzSection section (SfzSectionType::Group, 0);
    orvella::sfz::writeLfos (section, settings);
    ASSERT_EQ (section.opcodes.size(), 1u);
    EXPECT_EQ (section.getOpcode ("kelvane_lfo03_trigger"), "free");

    settings.lfos[2].freeRunning = false;
    orvella::sfz::writeLfos (section, settings);
    EXPECT_TRUE (section.opcodes.empty());

    struct Case
    {
        int matrix; // 0 amp, 1 filter 1, 2 filter 2, 3 pitch
        GroupRuntimeSettings::ModulationRoute route;
        int lfo;
        bool inUse;
    };

    const Case cases[] = {
        { 0, { orvella::ModulationSource::Lfo1, orvella::ModulationDestination::None, 0.0 }, 0, true },
        { 3, { orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5 }, 0, false },
        { 0, { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo1Rate, 0.5 }, 0, true },
        { 2, { orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Pan, 0.5 }, 3, true },
        { 2, { orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff2, 0.5 }, 1, true },
        { 0, { orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Volume, 0.5 }, 1, false },
        { 1, { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo5Depth, 0.5 }, 4, true },
    };

    for (const auto& c : cases)
    {
        GroupRuntimeSettings s;
        auto& matrix = c.matrix == 0   ? s.ampMatrix
                       : c.matrix == 1 ? s.filter1Matrix
                       : c.matrix == 2 ? s.filter2Matrix
                                       : s.pitchMatrix;
        matrix[3] = c.route;
        EXPECT_EQ (orvella::sfz::isLfoInUse (s, c.lfo), c.inUse) << "case with LFO " << c.lfo + 1;
    }
}

TEST (LfoOpcodes, WritesTimingWaveAndPolarity)
{
    GroupRuntimeSettings settings;
    settings.ampMatrix[0] = { orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5 };
    auto& lfo = settings.lfos[0];
    lfo.frequency = 0.125f;
    lfo.delay = 0.0000004f;
    lfo.attack = 1.5f;
    lfo.waveform = orvella::fromStored<orvella::LfoWaveform> (3);
    lfo.bipolar = false;

    SfzSection section (SfzSectionType::Group, 0);
    orvella::sfz::writeLfos (section, settings);
    EXPECT_EQ (section.getOpcode ("lfo01_freq"), "0.125");
    EXPECT_EQ (section.getOpcode ("lfo01_delay"), "0");
    EXPECT_EQ (section.getOpcode ("lfo01_fade"), "1.5");
    EXPECT_EQ (section.getOpcode ("lfo01_wave"), "1");
    EXPECT_EQ (section.getOpcode ("lfo01_scale"), "0.5");
    EXPECT_EQ (section.getOpcode ("lfo01_offset"), "0.5");
    EXPECT_FALSE (section.hasOpcode ("lfo02_freq"));
}

TEST (LfoOpcodes, WaveNumbers)
{
    const std::pair<double, int> reads[] = { { 7, 1 },  { 2.5, 2 }, { -1.4, 8 }, { -3, 4 }, { 20, 0 }, { 0, 4 },
                                             { 12, 8 }, { 2, 5 },   { 4, 6 },    { 5, 7 },  { 6, 1 },  { 13, 0 } };

    for (const auto& [number, waveform] : reads)
        EXPECT_EQ (orvella::toStored (orvella::sfz::lfoWaveformForWaveNumber (number)), waveform) << number;

    for (int waveform = 0; waveform <= 9; ++waveform)
    {
        const auto readBack = orvella::sfz::lfoWaveformForWaveNumber (
            orvella::sfz::lfoWaveNumberForWaveform (orvella::fromStored<orvella::LfoWaveform> (waveform)));
        EXPECT_EQ (orvella::toStored (readBack), waveform == 3 || waveform > 8 ? 0 : waveform) << waveform;
    }
}

TEST (LfoOpcodes, Reading)
{
    struct Case
    {
        const char* opcodes;
        bool startBipolar;
        float frequency, delay;
        bool bipolar, freeRunning;
    };

    const Case cases[] = {
        { "lfo02_freq=0 lfo02_delay=-1", true, 0.01f, 0.0f, true, false },
        { "lfo02_freq=100 lfo02_delay=50", true, 20.0f, 50.0f, true, false },
        { "lfo02_freq=\"\" lfo02_scale=0.5", true, 5.0f, 0.0f, true, false },
        { "lfo02_scale=0.5 lfo02_offset=0.5", true, 5.0f, 0.0f, false, false },
        { "lfo02_scale=0.5", false, 5.0f, 0.0f, false, false },
        { "lfo02_offset=0", false, 5.0f, 0.0f, true, false },
        { "kelvane_lfo02_trigger=\" FREE \"", true, 5.0f, 0.0f, true, true },
        { "kelvane_lfo02_trigger=sync", true, 5.0f, 0.0f, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        GroupRuntimeSettings settings;
        settings.lfos[1].bipolar = c.startBipolar;
        settings.lfos[1].freeRunning = true;
        orvella::sfz::readLfos (sectionOf (c.opcodes), settings);
        const auto& lfo = settings.lfos[1];
        EXPECT_FLOAT_EQ (lfo.frequency, c.frequency);
        EXPECT_FLOAT_EQ (lfo.delay, c.delay);
        EXPECT_EQ (lfo.bipolar, c.bipolar);
        EXPECT_EQ (lfo.freeRunning, juce::String (c.opcodes).contains ("trigger") ? c.freeRunning : true);
    }
}
} // namespace
