#include "Model/ModeDefaults.h"

namespace orvella
{
namespace
{
// Single-precision numbers just below 0.2 and 0.5, as the stored defaults carry them.
constexpr float sendJustBelowFifth = 0.19999998807907104f;
constexpr float sendJustBelowHalf = 0.4999999701976776f;

void setChangedEnvelope (GroupRuntimeSettings::Envelope& envelope, double decay1, double release)
{
    envelope.decay1 = decay1;
    envelope.release = release;
    envelope.decay2 = 0.0;
    envelope.sustain2 = envelope.sustain1;
}

float drumFirstSend (int note)
{
    switch (note)
    {
        case 35:
        case 36:
            return 0.0f;
        case 37:
        case 38:
        case 40:
        case 41:
        case 43:
        case 45:
        case 47:
        case 48:
        case 50:
            return 1.0f;
        case 39:
        case 56:
            return sendJustBelowHalf;
        default:
            break;
    }

    return note >= 60 ? sendJustBelowHalf : sendJustBelowFifth;
}

void applyDrumGroupDefaults (GroupRuntimeSettings& s)
{
    s.trigger = TriggerMode::OneShot;
    s.sends = { sendJustBelowFifth, 0.0f, 0.0f, 0.0f };
    s.ampEnvelopeOverride = true;
    s.filterEnvelopeOverride = true;
    setChangedEnvelope (s.ampEnvelope, 1.0, 0.05000000074505806);
    setChangedEnvelope (s.filterEnvelopes[0], 1.031670570373535, 0.04997594282031059);
    s.filters[0].type = FilterType::LowPass2;
    s.filters[0].cutoff = 500.0;
    s.filters[0].depth = 3600.0;
    s.ampMatrix[0] = { ModulationSource::Velocity, ModulationDestination::Volume, 1.0 };
    s.filter1Matrix[0] = { ModulationSource::Velocity, ModulationDestination::Filter1EnvelopeDepth, 1.0 };
}

void applyToneGroupDefaults (GroupRuntimeSettings& s)
{
    s.volumeDb = -6.0;
    s.ampEnvelopeOverride = true;
    s.filterEnvelopeOverride = true;
    setChangedEnvelope (s.ampEnvelope, 12.53598594665527, 0.0767168253660202);
    setChangedEnvelope (s.filterEnvelopes[0], 7.293570995330811, 0.0767168253660202);
    setChangedEnvelope (s.filterEnvelopes[1], 7.293572902679443, 0.0767168253660202);
    s.filters[0].type = FilterType::LowPass2;
    s.filters[0].cutoff = 350.0;
    s.filters[0].depth = 3600.0;
    s.ampMatrix[0] = { ModulationSource::Velocity, ModulationDestination::Volume, 0.4950000047683716 };
    s.filter1Matrix[0] = { ModulationSource::Velocity, ModulationDestination::Filter1EnvelopeDepth, 1.0 };
    s.pitchMatrix[0] = { ModulationSource::ModWheel, ModulationDestination::Lfo3Depth, 0.04666674137115479 };
    s.pitchMatrix[1] = { ModulationSource::ChannelAftertouch, ModulationDestination::Lfo3Depth, 0.04666674137115479 };
}
} // namespace

ModeDefaults::ModeDefaults (int mode)
{
    if (mode == 1)
    {
        applyDrumGroupDefaults (groupSettings);
        fxState.setDefaultReverb (1.5f, 0.25f, 0.0f);

        for (int note = 0; note < 128; ++note)
            drumNoteSends[note] = { drumFirstSend (note), 0.0f, 0.0f, 0.0f };
    }
    else
    {
        applyToneGroupDefaults (groupSettings);
        fxState.setDefaultReverb (3.3000004291534424f, 0.3499999940395355f, 0.20000000298023224f);
    }
}
} // namespace orvella
