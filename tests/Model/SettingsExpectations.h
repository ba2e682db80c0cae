#pragma once

#include "Model/GroupRuntimeSettings.h"

#include <gtest/gtest.h>

// Field-by-field comparison of two settings records, so that a failure names the field.
namespace orvella::test
{
inline void expectEnvelopeEq (const GroupRuntimeSettings::Envelope& a, const GroupRuntimeSettings::Envelope& e,
                              const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_EQ (a.delay, e.delay);
    EXPECT_EQ (a.attack, e.attack);
    EXPECT_EQ (a.attackShape, e.attackShape);
    EXPECT_EQ (a.hold, e.hold);
    EXPECT_EQ (a.decay1, e.decay1);
    EXPECT_EQ (a.decay1Shape, e.decay1Shape);
    EXPECT_EQ (a.sustain1, e.sustain1);
    EXPECT_EQ (a.decay2, e.decay2);
    EXPECT_EQ (a.decay2Shape, e.decay2Shape);
    EXPECT_EQ (a.sustain2, e.sustain2);
    EXPECT_EQ (a.release, e.release);
    EXPECT_EQ (a.releaseShape, e.releaseShape);
}

inline void expectMatrixEq (const GroupRuntimeSettings::Matrix& a, const GroupRuntimeSettings::Matrix& e,
                            const char* what)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE (std::string (what) + " route " + std::to_string (i));
        EXPECT_EQ (a[i].source, e[i].source);
        EXPECT_EQ (a[i].destination, e[i].destination);
        EXPECT_EQ (a[i].depth, e[i].depth);
    }
}

/** Every field except the two editor-only "mixed" flags when `withEditorFlags` is false. */
inline void expectSettingsEq (const GroupRuntimeSettings& a, const GroupRuntimeSettings& e, bool withEditorFlags = true)
{
#define ORVELLA_EXPECT_FIELD(f) EXPECT_EQ (a.f, e.f) << #f
    ORVELLA_EXPECT_FIELD (trigger);
    ORVELLA_EXPECT_FIELD (keyLow);
    ORVELLA_EXPECT_FIELD (keyHigh);
    ORVELLA_EXPECT_FIELD (velocityLow);
    ORVELLA_EXPECT_FIELD (velocityHigh);
    ORVELLA_EXPECT_FIELD (ccNumber);
    ORVELLA_EXPECT_FIELD (ccLow);
    ORVELLA_EXPECT_FIELD (ccHigh);
    ORVELLA_EXPECT_FIELD (crossfade.percent);
    ORVELLA_EXPECT_FIELD (crossfade.curve);
    ORVELLA_EXPECT_FIELD (crossfade.fadeIn.enabled);
    ORVELLA_EXPECT_FIELD (crossfade.fadeIn.low);
    ORVELLA_EXPECT_FIELD (crossfade.fadeIn.high);
    ORVELLA_EXPECT_FIELD (crossfade.fadeOut.enabled);
    ORVELLA_EXPECT_FIELD (crossfade.fadeOut.low);
    ORVELLA_EXPECT_FIELD (crossfade.fadeOut.high);
    ORVELLA_EXPECT_FIELD (transpose);
    ORVELLA_EXPECT_FIELD (repeat);
    ORVELLA_EXPECT_FIELD (polyphony);
    ORVELLA_EXPECT_FIELD (exclusiveGroup);
    ORVELLA_EXPECT_FIELD (volumeDb);
    ORVELLA_EXPECT_FIELD (pan);
    ORVELLA_EXPECT_FIELD (tuneCents);
    ORVELLA_EXPECT_FIELD (pitchKeytrackCentsPerKey);
    ORVELLA_EXPECT_FIELD (sustainPedalEnabled);
    ORVELLA_EXPECT_FIELD (bendUp);
    ORVELLA_EXPECT_FIELD (bendDown);
    ORVELLA_EXPECT_FIELD (portamentoMs);
    ORVELLA_EXPECT_FIELD (portamentoType);
    ORVELLA_EXPECT_FIELD (portamentoVelocityMode);
    ORVELLA_EXPECT_FIELD (portamentoReferenceManual);
    ORVELLA_EXPECT_FIELD (portamentoReferenceMs);
    ORVELLA_EXPECT_FIELD (portamentoMode);
    ORVELLA_EXPECT_FIELD (portamentoCurve);
    ORVELLA_EXPECT_FIELD (portamentoLimit);
    ORVELLA_EXPECT_FIELD (portamentoVelocityTimeDepth);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (a.sends[i], e.sends[i]) << "sends " << i;
    expectMatrixEq (a.pitchMatrix, e.pitchMatrix, "pitchMatrix");
    expectEnvelopeEq (a.pitchEnvelope, e.pitchEnvelope, "pitchEnvelope");
    ORVELLA_EXPECT_FIELD (pitchEnvelopeDepthCents);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE ("lfo " + std::to_string (i));
        ORVELLA_EXPECT_FIELD (lfos[i].waveform);
        ORVELLA_EXPECT_FIELD (lfos[i].bipolar);
        ORVELLA_EXPECT_FIELD (lfos[i].freeRunning);
        ORVELLA_EXPECT_FIELD (lfos[i].frequency);
        ORVELLA_EXPECT_FIELD (lfos[i].delay);
        ORVELLA_EXPECT_FIELD (lfos[i].attack);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (a.keytrackRoots[i], e.keytrackRoots[i]) << "keytrackRoots " << i;
    expectEnvelopeEq (a.ampEnvelope, e.ampEnvelope, "ampEnvelope");
    expectMatrixEq (a.ampMatrix, e.ampMatrix, "ampMatrix");
    ORVELLA_EXPECT_FIELD (selectedFilter);
    expectEnvelopeEq (a.filterEnvelopes[0], e.filterEnvelopes[0], "filterEnvelopes 0");
    expectEnvelopeEq (a.filterEnvelopes[1], e.filterEnvelopes[1], "filterEnvelopes 1");
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE ("filter " + std::to_string (i));
        ORVELLA_EXPECT_FIELD (filters[i].type);
        ORVELLA_EXPECT_FIELD (filters[i].cutoff);
        ORVELLA_EXPECT_FIELD (filters[i].resonance);
        ORVELLA_EXPECT_FIELD (filters[i].depth);
    }
    expectMatrixEq (a.filter1Matrix, e.filter1Matrix, "filter1Matrix");
    expectMatrixEq (a.filter2Matrix, e.filter2Matrix, "filter2Matrix");
    ORVELLA_EXPECT_FIELD (ampEnvelopeOverride);
    ORVELLA_EXPECT_FIELD (filterEnvelopeOverride);
    if (withEditorFlags)
    {
        ORVELLA_EXPECT_FIELD (ampEnvelopeMixed);
        ORVELLA_EXPECT_FIELD (filterEnvelopeMixed);
    }
#undef ORVELLA_EXPECT_FIELD
}
} // namespace orvella::test
