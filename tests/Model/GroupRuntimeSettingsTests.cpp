#include "Model/GroupRuntimeSettings.h"

#include <gtest/gtest.h>

#include <cstring>

using orvella::GroupRuntimeSettings;

namespace
{
void expectDefaultEnvelope (const GroupRuntimeSettings::Envelope& e, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_EQ (e.delay, 0.0);
    EXPECT_EQ (e.attack, 0.0);
    EXPECT_EQ (e.attackShape, 0.0);
    EXPECT_EQ (e.hold, 0.0);
    EXPECT_EQ (e.decay1, 0.0);
    EXPECT_EQ (e.decay1Shape, -5.0);
    EXPECT_EQ (e.sustain1, 1.0);
    EXPECT_EQ (e.decay2, 0.0);
    EXPECT_EQ (e.decay2Shape, -5.0);
    EXPECT_EQ (e.sustain2, 1.0);
    EXPECT_EQ (e.release, 0.0);
    EXPECT_EQ (e.releaseShape, -5.0);
}

void expectEmptyMatrix (const GroupRuntimeSettings::Matrix& m, const char* what)
{
    for (const auto& route : m)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (route.source, orvella::ModulationSource::None);
        EXPECT_EQ (route.destination, orvella::ModulationDestination::None);
        EXPECT_EQ (route.depth, 0.0);
    }
}
} // namespace

TEST (GroupRuntimeSettings, DefaultRecordHoldsEveryBuiltInValue)
{
    const GroupRuntimeSettings s;

    EXPECT_EQ (s.trigger, orvella::TriggerMode::Attack);
    EXPECT_EQ (s.keyLow, 0);
    EXPECT_EQ (s.keyHigh, 127);
    EXPECT_EQ (s.velocityLow, 1);
    EXPECT_EQ (s.velocityHigh, 127);
    EXPECT_EQ (s.ccNumber, -1);
    EXPECT_EQ (s.ccLow, 0);
    EXPECT_EQ (s.ccHigh, 127);
    EXPECT_EQ (s.crossfade.percent, 30.0f);
    EXPECT_EQ (s.crossfade.curve, orvella::CrossfadeCurve::Power);
    EXPECT_FALSE (s.crossfade.fadeIn.enabled);
    EXPECT_EQ (s.crossfade.fadeIn.low, 0);
    EXPECT_EQ (s.crossfade.fadeIn.high, 0);
    EXPECT_FALSE (s.crossfade.fadeOut.enabled);
    EXPECT_EQ (s.crossfade.fadeOut.low, 127);
    EXPECT_EQ (s.crossfade.fadeOut.high, 127);
    EXPECT_EQ (s.transpose, 0);
    EXPECT_EQ (s.repeat, orvella::RepeatMode::Overlap);
    EXPECT_EQ (s.polyphony, 32);
    EXPECT_EQ (s.exclusiveGroup, 0);
    EXPECT_EQ (s.volumeDb, 0.0);
    EXPECT_EQ (s.pan, 0.0);
    EXPECT_EQ (s.tuneCents, 0.0);
    EXPECT_EQ (s.pitchKeytrackCentsPerKey, 100);
    EXPECT_TRUE (s.sustainPedalEnabled);
    EXPECT_EQ (s.bendUp, 2.0);
    EXPECT_EQ (s.bendDown, 2.0);
    EXPECT_EQ (s.portamentoMs, 0.0);
    EXPECT_EQ (s.portamentoType, orvella::PortamentoType::Retrigger);
    EXPECT_EQ (s.portamentoVelocityMode, orvella::PortamentoVelocityMode::Latest);
    EXPECT_FALSE (s.portamentoReferenceManual);
    EXPECT_EQ (s.portamentoReferenceMs, 0.0);
    EXPECT_EQ (s.portamentoMode, orvella::PortamentoMode::Fixed);
    EXPECT_EQ (s.portamentoCurve, 0.0f);
    EXPECT_EQ (s.portamentoLimit, 127);
    EXPECT_EQ (s.portamentoVelocityTimeDepth, 0.0);
    for (float send : s.sends)
        EXPECT_EQ (send, 0.0f);
    expectEmptyMatrix (s.pitchMatrix, "pitchMatrix");
    expectDefaultEnvelope (s.pitchEnvelope, "pitchEnvelope");
    EXPECT_EQ (s.pitchEnvelopeDepthCents, 0.0);
    for (const auto& lfo : s.lfos)
    {
        EXPECT_EQ (lfo.waveform, orvella::LfoWaveform::Sine);
        EXPECT_TRUE (lfo.bipolar);
        EXPECT_FALSE (lfo.freeRunning);
        EXPECT_EQ (lfo.frequency, 5.0f);
        EXPECT_EQ (lfo.delay, 0.0f);
        EXPECT_EQ (lfo.attack, 0.0f);
    }
    for (int root : s.keytrackRoots)
        EXPECT_EQ (root, 64);
    expectDefaultEnvelope (s.ampEnvelope, "ampEnvelope");
    expectEmptyMatrix (s.ampMatrix, "ampMatrix");
    EXPECT_EQ (s.selectedFilter, 0);
    expectDefaultEnvelope (s.filterEnvelopes[0], "filterEnvelopes 0");
    expectDefaultEnvelope (s.filterEnvelopes[1], "filterEnvelopes 1");
    for (const auto& filter : s.filters)
    {
        EXPECT_EQ (filter.type, orvella::FilterType::Off);
        EXPECT_EQ (filter.cutoff, 20000.0);
        EXPECT_EQ (filter.resonance, 0.0);
        EXPECT_EQ (filter.depth, 0.0);
    }
    expectEmptyMatrix (s.filter1Matrix, "filter1Matrix");
    expectEmptyMatrix (s.filter2Matrix, "filter2Matrix");
    EXPECT_FALSE (s.ampEnvelopeOverride);
    EXPECT_FALSE (s.filterEnvelopeOverride);
    EXPECT_FALSE (s.ampEnvelopeMixed);
    EXPECT_FALSE (s.filterEnvelopeMixed);
}

TEST (GroupRuntimeSettings, CopyIsIndependentAndResetEmptiesOnlyFilterMatrices)
{
    GroupRuntimeSettings source;
    source.filter1Matrix[2] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::Cutoff1, 0.5 };
    source.filter2Matrix[5] = { orvella::fromStored<orvella::ModulationSource> (105),
                                orvella::ModulationDestination::Cutoff2, -0.25 };
    source.ampMatrix[0] = { orvella::ModulationSource::Velocity, orvella::ModulationDestination::Volume, 1.0 };

    GroupRuntimeSettings copy = source;
    EXPECT_EQ (std::memcmp (&copy, &source, sizeof (copy)), 0);

    copy.resetModulationRoutes();
    for (const auto& route : copy.filter1Matrix)
        EXPECT_EQ (route.source, orvella::ModulationSource::None);
    for (const auto& route : copy.filter2Matrix)
        EXPECT_EQ (route.destination, orvella::ModulationDestination::None);
    EXPECT_EQ (copy.ampMatrix[0].source, orvella::ModulationSource::Velocity);
    EXPECT_EQ (source.filter1Matrix[2].source, orvella::ModulationSource::ModWheel);
    EXPECT_EQ (source.filter2Matrix[5].depth, -0.25);
}
