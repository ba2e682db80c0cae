#include "Model/GroupSettingsOpcodes.h"
#include "Model/ModulationMatrixOpcodes.h"
#include "Model/LfoDepthOpcodes.h"
#include "Model/ModulationOpcodes.h"
#include "Model/TrackingOpcodes.h"
#include "Model/PortamentoOpcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using orvella::GroupRuntimeSettings;
using orvella::sfz::SfzSection;
using orvella::sfz::SfzSectionType;
using Route = GroupRuntimeSettings::ModulationRoute;
namespace mod = orvella::sfz::mod;

namespace
{
enum MatrixKind
{
    amp,
    filter1,
    filter2,
    pitch
};

struct PlacedRoute
{
    MatrixKind matrix;
    orvella::ModulationSource source;
    orvella::ModulationDestination destination;
    double depth;
};

GroupRuntimeSettings::Matrix& matrixOf (GroupRuntimeSettings& s, MatrixKind kind)
{
    switch (kind)
    {
        case filter1:
            return s.filter1Matrix;
        case filter2:
            return s.filter2Matrix;
        case pitch:
            return s.pitchMatrix;
        case amp:
        default:
            return s.ampMatrix;
    }
}

/** The values the amounts are converted against. */
GroupRuntimeSettings baseSettings()
{
    GroupRuntimeSettings s;
    s.volumeDb = -6.0;
    s.filters[0] = { orvella::FilterType::LowPass2, 1000.0, 10.0, 0.0 };
    s.filters[1] = { orvella::FilterType::LowPass2, 1000.0, 10.0, 0.0 };
    s.ampEnvelope.attack = 0.01;
    return s;
}

struct RouteCase
{
    const char* name;
    std::vector<PlacedRoute> written;
    std::vector<PlacedRoute> readBack;
    const char* opcode = nullptr; // one opcode the routes must produce, with its value
    const char* value = nullptr;
};

const RouteCase routeCases[] = {
    { "velocity to volume",
      { { amp, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Volume, 0.7 } },
      { { amp, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Volume, 0.7 } },
      "amp_veltrack",
      "70" },
    { "velocity to pan is not stored",
      { { amp, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Pan, 0.5 } },
      {} },
    { "mod wheel to volume",
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Volume, 0.5 } },
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Volume, 0.5 } },
      "gain_cc1",
      "6" },
    { "mod wheel to volume, downwards",
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Volume, -0.5 } },
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Volume, -0.5 } },
      "gain_cc1",
      "-45" },
    { "pitch bend to volume",
      { { amp, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::Volume, 0.5 } },
      { { amp, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::Volume, 0.5 } },
      "volume_oncc128",
      "6" },
    { "controller 1 reads back as the mod wheel",
      { { amp, orvella::fromStored<orvella::ModulationSource> (101), orvella::ModulationDestination::Volume, 0.5 } },
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Volume, 0.5 } },
      "gain_cc1",
      "6" },
    { "controller 64 reads back as the sustain pedal",
      { { amp, orvella::fromStored<orvella::ModulationSource> (164), orvella::ModulationDestination::Pan, 0.25 } },
      { { amp, orvella::ModulationSource::Sustain, orvella::ModulationDestination::Pan, 0.25 } },
      "pan_cc64",
      "25" },
    { "poly aftertouch to pan",
      { { amp, orvella::ModulationSource::PolyAftertouch, orvella::ModulationDestination::Pan, 0.5 } },
      { { amp, orvella::ModulationSource::PolyAftertouch, orvella::ModulationDestination::Pan, 0.5 } },
      "pan_oncc130",
      "50" },
    { "channel aftertouch to volume",
      { { amp, orvella::ModulationSource::ChannelAftertouch, orvella::ModulationDestination::Volume, 0.5 } },
      { { amp, orvella::ModulationSource::ChannelAftertouch, orvella::ModulationDestination::Volume, 0.5 } },
      "volume_oncc129",
      "6" },
    { "mod wheel to amp attack",
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::AmpAttack, 0.5 } },
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::AmpAttack, 0.5 } },
      "eg01_time1_oncc1",
      "14.995" },
    { "velocity to amp sustain",
      { { amp, orvella::ModulationSource::Velocity, orvella::ModulationDestination::AmpSustain1, -0.5 } },
      { { amp, orvella::ModulationSource::Velocity, orvella::ModulationDestination::AmpSustain1, -0.5 } },
      "eg01_level3_oncc131",
      "-0.25" },
    { "sustain pedal to LFO 1 rate",
      { { amp, orvella::ModulationSource::Sustain, orvella::ModulationDestination::Lfo1Rate, 0.5 } },
      { { amp, orvella::ModulationSource::Sustain, orvella::ModulationDestination::Lfo1Rate, 0.5 } },
      "lfo01_freq_oncc64",
      "7.5" },
    { "LFO 1 to volume under the mod wheel",
      { { amp, orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo1Depth, 1.0 } },
      { { amp, orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo1Depth, 1.0 } },
      "lfo01_volume_oncc1",
      "6" },
    { "controller 0 to LFO 1 depth",
      { { amp, orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::Controller0, orvella::ModulationDestination::Lfo1Depth, 1.0 } },
      { { amp, orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::Controller0, orvella::ModulationDestination::Lfo1Depth, 1.0 } },
      "lfo01_volume",
      "0" },
    { "LFO 1 to pan",
      { { amp, orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Pan, 0.5 } },
      { { amp, orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Pan, 0.5 } },
      "lfo01_pan",
      "50" },
    { "LFO 4 to volume under the mod wheel",
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo4Depth, 1.0 } },
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo4Depth, 1.0 } },
      "lfo04_volume_oncc1",
      "6" },
    { "LFO 5 to cutoff 2 under the mod wheel reads its depth route into the amp matrix",
      { { filter2, orvella::ModulationSource::Lfo5, orvella::ModulationDestination::Cutoff2, 0.5 },
        { filter2, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo5Depth, 1.0 } },
      { { filter2, orvella::ModulationSource::Lfo5, orvella::ModulationDestination::Cutoff2, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo5Depth, 1.0 } },
      "lfo05_cutoff2",
      "0" },
    { "LFO 4 to LFO 1 rate",
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Lfo1Rate, 0.5 } },
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Lfo1Rate, 0.5 } },
      "lfo04_freq_lfo01",
      "7.5" },
    { "LFO 4 to LFO 5 depth",
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Lfo5Depth, 0.4 } },
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Lfo5Depth, 0.4 } },
      "lfo04_depth_lfo05",
      "40" },
    { "LFO 5 to volume",
      { { amp, orvella::ModulationSource::Lfo5, orvella::ModulationDestination::Volume, 0.5 } },
      { { amp, orvella::ModulationSource::Lfo5, orvella::ModulationDestination::Volume, 0.5 } },
      "lfo05_volume",
      "6" },
    { "mod wheel to LFO 4 and LFO 5 rates",
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo4Rate, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo5Rate, -0.5 } },
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo4Rate, 0.5 },
        { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo5Rate, -0.5 } },
      "lfo05_freq_oncc1",
      "-2.495" },
    { "key to pan",
      { { amp, orvella::ModulationSource::KeyAmp, orvella::ModulationDestination::Pan, 0.5 } },
      { { amp, orvella::ModulationSource::KeyAmp, orvella::ModulationDestination::Pan, 0.5 } },
      "pan_keycenter",
      "64" },
    { "velocity to cutoff 1",
      { { filter1, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Cutoff1, 0.5 } },
      { { filter1, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Cutoff1, 0.5 } },
      "fil_veltrack",
      "1296.578" },
    { "channel aftertouch to cutoff 1",
      { { filter1, orvella::ModulationSource::ChannelAftertouch, orvella::ModulationDestination::Cutoff1, 0.5 } },
      { { filter1, orvella::ModulationSource::ChannelAftertouch, orvella::ModulationDestination::Cutoff1, 0.5 } },
      "cutoff_chanaft",
      "2593.157" },
    { "channel aftertouch to resonance 1",
      { { filter1, orvella::ModulationSource::ChannelAftertouch, orvella::ModulationDestination::Resonance1, 0.5 } },
      { { filter1, orvella::ModulationSource::ChannelAftertouch, orvella::ModulationDestination::Resonance1, 0.5 } },
      "resonance_oncc129",
      "15" },
    { "mod wheel to resonance 1",
      { { filter1, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Resonance1, 0.5 } },
      { { filter1, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Resonance1, 0.5 } },
      "resonance_cc1",
      "15" },
    { "LFO 2 to cutoff 1 under the mod wheel",
      { { filter1, orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff1, 0.5 },
        { filter1, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo2Depth, 1.0 } },
      { { filter1, orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff1, 0.5 },
        { filter1, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo2Depth, 1.0 } },
      "lfo02_cutoff_oncc1",
      "2593.157" },
    { "mod wheel to LFO 2 depth without an LFO 2 route",
      { { filter1, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo2Depth, 0.5 } },
      { { filter1, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo2Depth, 0.5 } },
      "kelvane_lfo02_cutoff_depth_oncc1",
      "50" },
    { "controller to filter 1 envelope depth at zero depth",
      { { filter1, orvella::fromStored<orvella::ModulationSource> (120),
          orvella::ModulationDestination::Filter1EnvelopeDepth, 0.0 } },
      { { filter1, orvella::fromStored<orvella::ModulationSource> (120),
          orvella::ModulationDestination::Filter1EnvelopeDepth, 0.0 } },
      "eg02_cutoff_oncc20",
      "0" },
    { "LFO 2 to resonance 1",
      { { filter1, orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Resonance1, 0.5 } },
      { { filter1, orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Resonance1, 0.5 } },
      "lfo02_resonance",
      "15" },
    { "controller to LFO 2 rate",
      { { filter1, orvella::fromStored<orvella::ModulationSource> (111), orvella::ModulationDestination::Lfo2Rate,
          0.5 } },
      { { filter1, orvella::fromStored<orvella::ModulationSource> (111), orvella::ModulationDestination::Lfo2Rate,
          0.5 } },
      "lfo02_freq_oncc11",
      "7.5" },
    { "velocity to filter attack",
      { { filter1, orvella::ModulationSource::Velocity, orvella::ModulationDestination::FilterAttack, 0.5 } },
      { { filter1, orvella::ModulationSource::Velocity, orvella::ModulationDestination::FilterAttack, 0.5 } },
      "eg02_time1_oncc131",
      "7.5" },
    { "LFO 4 to resonance 1",
      { { filter1, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Resonance1, 0.5 } },
      { { filter1, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Resonance1, 0.5 } },
      "lfo04_resonance",
      "15" },
    { "velocity to cutoff 2",
      { { filter2, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Cutoff2, 0.5 } },
      { { filter2, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Cutoff2, 0.5 } },
      "fil2_veltrack",
      "1296.578" },
    { "LFO 2 to cutoff 2",
      { { filter2, orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff2, 0.5 } },
      { { filter2, orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff2, 0.5 } },
      "lfo02_cutoff2",
      "2593.157" },
    { "pitch bend to cutoff 2",
      { { filter2, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::Cutoff2, 0.5 } },
      { { filter2, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::Cutoff2, 0.5 } },
      "cutoff2_oncc128",
      "2593.157" },
    { "sustain pedal to the filter 2 envelope's sustain",
      { { filter2, orvella::ModulationSource::Sustain, orvella::ModulationDestination::FilterSustain1, -0.5 } },
      { { filter2, orvella::ModulationSource::Sustain, orvella::ModulationDestination::FilterSustain1, -0.5 } },
      "eg03_level3_oncc64",
      "-0.5" },
    { "filter envelope stage in the amp matrix belongs to filter 1",
      { { amp, orvella::ModulationSource::Sustain, orvella::ModulationDestination::FilterSustain1, -0.5 } },
      { { filter1, orvella::ModulationSource::Sustain, orvella::ModulationDestination::FilterSustain1, -0.5 } },
      "eg02_level3_oncc64",
      "-0.5" },
    { "key to cutoff 2",
      { { filter2, orvella::ModulationSource::KeyFilter, orvella::ModulationDestination::Cutoff2, 0.5 } },
      { { filter2, orvella::ModulationSource::KeyFilter, orvella::ModulationDestination::Cutoff2, 0.5 } },
      "fil2_keycenter",
      "64" },
    { "velocity to pitch",
      { { pitch, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Pitch, 1.0 } },
      { { pitch, orvella::ModulationSource::Velocity, orvella::ModulationDestination::Pitch, 1.0 } },
      "pitch_veltrack",
      "1200" },
    { "mod wheel to pitch",
      { { pitch, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Pitch, 0.5 } },
      { { pitch, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Pitch, 0.5 } },
      "pitch_oncc1",
      "600" },
    { "LFO 3 to pitch",
      { { pitch, orvella::ModulationSource::Lfo3, orvella::ModulationDestination::Pitch, 0.1 } },
      { { pitch, orvella::ModulationSource::Lfo3, orvella::ModulationDestination::Pitch, 0.1 } },
      "lfo03_pitch",
      "120" },
    { "LFO 4 to pitch",
      { { pitch, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Pitch, 0.25 } },
      { { pitch, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Pitch, 0.25 } },
      "lfo04_pitch",
      "300" },
    { "mod wheel to LFO 3 depth without an LFO 3 route",
      { { pitch, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo3Depth, 0.5 } },
      { { pitch, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo3Depth, 0.5 } },
      "lfo03_pitch",
      "0" },
    { "controller to LFO 3 rate",
      { { pitch, orvella::fromStored<orvella::ModulationSource> (105), orvella::ModulationDestination::Lfo3Rate,
          0.5 } },
      { { pitch, orvella::fromStored<orvella::ModulationSource> (105), orvella::ModulationDestination::Lfo3Rate,
          0.5 } },
      "lfo03_freq_oncc5",
      "7.5" },
    { "pitch bend to pitch envelope depth",
      { { pitch, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::PitchEnvelopeDepth, 0.5 } },
      { { pitch, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::PitchEnvelopeDepth, 0.5 } },
      "eg04_pitch_oncc128",
      "6000" },
    { "LFO 3 to portamento time",
      { { pitch, orvella::ModulationSource::Lfo3, orvella::ModulationDestination::PortamentoTime, 0.25 } },
      { { pitch, orvella::ModulationSource::Lfo3, orvella::ModulationDestination::PortamentoTime, 0.25 } },
      "kelvane_portamento_time_lfo03",
      "25" },
    { "controller to portamento time",
      { { pitch, orvella::fromStored<orvella::ModulationSource> (107), orvella::ModulationDestination::PortamentoTime,
          -0.5 } },
      { { pitch, orvella::fromStored<orvella::ModulationSource> (107), orvella::ModulationDestination::PortamentoTime,
          -0.5 } },
      "kelvane_portamento_time_oncc7",
      "-50" },
    { "pitch bend to portamento time",
      { { pitch, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::PortamentoTime, 0.5 } },
      { { pitch, orvella::ModulationSource::PitchBend, orvella::ModulationDestination::PortamentoTime, 0.5 } },
      "kelvane_portamento_time_oncc128",
      "50" },
    { "mod wheel to LFO 1 depth without an LFO 1 route",
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo1Depth, 1.0 } },
      {},
      "lfo01_volume_oncc1",
      "0" },
    { "mod wheel to LFO 5 depth without an LFO 5 route",
      { { amp, orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo5Depth, 1.0 } },
      {} },
    { "controller 0 to LFO 4 depth is passed over when read",
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Volume, 0.5 },
        { amp, orvella::ModulationSource::Controller0, orvella::ModulationDestination::Lfo4Depth, 1.0 } },
      {},
      "lfo04_volume_oncc0",
      "6" },
    { "key to volume around the filter root",
      { { amp, orvella::ModulationSource::KeyFilter, orvella::ModulationDestination::Volume, 0.5 } },
      { { amp, orvella::ModulationSource::KeyAmp, orvella::ModulationDestination::Volume, 0.5 } },
      "amp_keycenter",
      "64" },
    { "key to pitch is not stored",
      { { pitch, orvella::ModulationSource::KeyPitch, orvella::ModulationDestination::Pitch, 0.5 } },
      {} },
    { "an LFO to an envelope stage is not stored",
      { { amp, orvella::ModulationSource::Lfo4, orvella::ModulationDestination::AmpRelease, 0.5 } },
      {} },
};

TEST (ModulationMatrixOpcodes, EveryRouteKindSurvivesAWriteAndARead)
{
    for (const auto& testCase : routeCases)
    {
        SCOPED_TRACE (testCase.name);
        auto settings = baseSettings();
        std::vector<int> used (4, 0);

        for (const auto& r : testCase.written)
            matrixOf (settings, r.matrix)[(size_t)used[(size_t)r.matrix]++] = { r.source, r.destination, r.depth };

        SfzSection group (SfzSectionType::Group, 1);
        orvella::sfz::writeGroupRuntimeSettings (group, settings);

        if (testCase.opcode != nullptr)
        {
            EXPECT_EQ (group.getOpcode (testCase.opcode), juce::String (testCase.value)) << testCase.opcode;
        }

        auto read = baseSettings();
        orvella::sfz::readGroupRuntimeSettings (group, read);

        auto expected = baseSettings();
        std::fill (used.begin(), used.end(), 0);

        for (const auto& r : testCase.readBack)
            matrixOf (expected, r.matrix)[(size_t)used[(size_t)r.matrix]++] = { r.source, r.destination, r.depth };

        for (auto kind : { amp, filter1, filter2, pitch })
        {
            for (size_t i = 0; i < 6; ++i)
            {
                SCOPED_TRACE ("matrix " + std::to_string (kind) + " slot " + std::to_string (i));
                const auto& a = matrixOf (read, kind)[i];
                const auto& e = matrixOf (expected, kind)[i];
                EXPECT_EQ (a.source, e.source);
                EXPECT_EQ (a.destination, e.destination);
                EXPECT_NEAR (a.depth, e.depth, 2.0e-3);
            }
        }
    }
}

TEST (ModulationMatrixOpcodes, VelocityRouteToPortamentoTimeReadsBackAsTheVelocityDepth)
{
    auto settings = baseSettings();
    settings.pitchMatrix[0] = { orvella::ModulationSource::Velocity, orvella::ModulationDestination::PortamentoTime,
                                0.8 };
    SfzSection group (SfzSectionType::Group, 1);
    orvella::sfz::writeGroupRuntimeSettings (group, settings);
    EXPECT_EQ (group.getOpcode ("kelvane_portamento_time_veltrack"), "80");

    settings.portamentoVelocityTimeDepth = 0.3;
    orvella::sfz::writeGroupRuntimeSettings (group, settings);
    EXPECT_EQ (group.getOpcode ("kelvane_portamento_time_veltrack"), "30");

    GroupRuntimeSettings read;
    orvella::sfz::readGroupRuntimeSettings (group, read);
    EXPECT_DOUBLE_EQ (read.portamentoVelocityTimeDepth, 0.3);
    EXPECT_EQ (read.pitchMatrix[0].source, orvella::ModulationSource::None);
}

TEST (ModulationMatrixOpcodes, RewritingRemovesRoutesThatWereDeleted)
{
    auto settings = baseSettings();
    settings.ampMatrix[0] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Volume, 0.5 };
    settings.pitchMatrix[0] = { orvella::ModulationSource::Lfo3, orvella::ModulationDestination::PortamentoTime, 0.5 };
    settings.filter1Matrix[0] = { orvella::fromStored<orvella::ModulationSource> (107),
                                  orvella::ModulationDestination::FilterAttack, 0.5 };
    SfzSection group (SfzSectionType::Group, 1);
    group.setOpcode ("gain_cc07", "3"); // not a controller opcode of ours: a leading zero
    orvella::sfz::writeGroupRuntimeSettings (group, settings);
    ASSERT_TRUE (group.hasOpcode ("gain_cc1"));
    ASSERT_TRUE (group.hasOpcode ("kelvane_portamento_time_lfo03"));
    ASSERT_TRUE (group.hasOpcode ("eg02_time1_oncc7"));

    orvella::sfz::writeGroupRuntimeSettings (group, baseSettings());
    EXPECT_FALSE (group.hasOpcode ("gain_cc1"));
    EXPECT_FALSE (group.hasOpcode ("kelvane_portamento_time_lfo03"));
    EXPECT_FALSE (group.hasOpcode ("eg02_time1_oncc7"));
    EXPECT_EQ (group.getOpcode ("gain_cc07"), "3");
}

TEST (ModulationMatrixOpcodes, KeyTrackingIsWrittenPerKeyFromItsRoot)
{
    auto settings = baseSettings();
    settings.keytrackRoots = { 60, 30, 64 };
    settings.ampMatrix[0] = { orvella::ModulationSource::KeyAmp, orvella::ModulationDestination::Volume, 0.5 };
    settings.ampMatrix[1] = { orvella::ModulationSource::KeyFilter, orvella::ModulationDestination::Pan, 0.5 };
    SfzSection group (SfzSectionType::Group, 1);
    orvella::sfz::writeGroupRuntimeSettings (group, settings);
    EXPECT_EQ (group.getOpcode ("amp_keytrack"), "0.09");
    EXPECT_EQ (group.getOpcode ("amp_keycenter"), "60");
    EXPECT_EQ (group.getOpcode ("pan_keycenter"), "30");

    GroupRuntimeSettings read = baseSettings();
    orvella::sfz::readGroupRuntimeSettings (group, read);
    EXPECT_EQ (read.keytrackRoots[0], 60); // amp_keycenter wins over pan_keycenter
    EXPECT_NEAR (read.ampMatrix[0].depth, 0.5025, 1.0e-9);

    for (const auto& [text, root] :
         { std::pair<const char*, int>{ "C4", 60 }, { "+62", 62 }, { "xyz", 64 }, { "300", 127 } })
    {
        SfzSection section (SfzSectionType::Group, 1);
        section.setOpcode ("amp_keycenter", text);
        int value = 64;
        orvella::sfz::readKeyCentre (section, "amp_keycenter", value);
        EXPECT_EQ (value, root) << text;
    }
}

TEST (ModulationMatrixOpcodes, RoutesSharingAnOpcode)
{
    auto settings = baseSettings();
    settings.filters[0].cutoff = 20000.0;
    settings.ampMatrix[0] = { orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Volume, 0.5 };
    settings.ampMatrix[1] = { orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Volume, -0.5 };
    settings.ampMatrix[2] = { orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.25 };
    settings.ampMatrix[3] = { orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.25 };
    settings.filter1Matrix[0] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Cutoff1, 0.5 };
    settings.pitchMatrix[0] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Pitch, 0.5 };
    settings.pitchMatrix[1] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Lfo3Depth, 0.5 };

    SfzSection group (SfzSectionType::Group, 1);
    orvella::sfz::removeModulationOpcodes (group);
    orvella::sfz::writeModulationMatrix (group, settings.ampMatrix, settings, false, -1);
    orvella::sfz::writeModulationMatrix (group, settings.filter1Matrix, settings, false, 0);
    orvella::sfz::writeModulationMatrix (group, settings.pitchMatrix, settings, true, -1);

    EXPECT_EQ (group.getOpcode ("lfo04_volume"), "-45");
    EXPECT_EQ (group.getOpcode ("lfo01_volume"), "6");
    EXPECT_EQ (group.getOpcode ("cutoff_cc1"), "0");

    auto pitchOpcodes = std::find_if (group.opcodes.begin(), group.opcodes.end(),
                                      [] (const auto& opcode) { return opcode.name == "lfo03_pitch"; });
    ASSERT_NE (pitchOpcodes, group.opcodes.end());
    EXPECT_EQ (pitchOpcodes->value, "0");
    EXPECT_EQ ((pitchOpcodes + 1)->name, "pitch_oncc1");
}

TEST (ModulationMatrixOpcodes, ASeventhRouteIsDropped)
{
    GroupRuntimeSettings::Matrix matrix{};

    for (int i = 0; i < 7; ++i)
        orvella::sfz::addRoute (matrix, orvella::sfz::mod::controllerSource (i), orvella::ModulationDestination::Volume,
                                0.5);

    EXPECT_EQ (matrix[5].source, orvella::fromStored<orvella::ModulationSource> (105));

    GroupRuntimeSettings settings;
    settings.pitchMatrix.fill ({ orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Pitch, 0.5 });
    SfzSection group (SfzSectionType::Group, 1);
    group.setOpcode ("kelvane_portamento_time_lfo01", "50");
    orvella::sfz::readPortamentoTimeRoutes (group, settings.pitchMatrix);
    for (const auto& r : settings.pitchMatrix)
        EXPECT_NE (r.destination, orvella::ModulationDestination::PortamentoTime);
}

TEST (ModulationMatrixOpcodes, DepthConversionsMatchTheirInverses)
{
    using namespace orvella::sfz;
    EXPECT_NEAR (depthToCents (0.5, 1000.0, true), 1296.578, 1.0e-3);
    EXPECT_NEAR (centsToDepth (1296.578, 1000.0, true), 0.5, 1.0e-6);
    EXPECT_DOUBLE_EQ (depthToRange (1.0, 0.0, -1200.0, 1200.0, true), 1200.0);
    EXPECT_DOUBLE_EQ (depthToRange (-0.5, 0.0, -1200.0, 1200.0, true), -300.0);
    EXPECT_DOUBLE_EQ (depthToCents (0.5, 20000.0), 0.0);
    EXPECT_DOUBLE_EQ (centsToDepth (100.0, 20000.0), 0.0);
    EXPECT_DOUBLE_EQ (rangeToDepth (-45.0, -6.0, -96.0, 6.0), -0.5);
}
} // namespace
