#include "Model/GroupSettingsConversion.h"

#include <algorithm>
#include <cmath>

namespace orvella
{
namespace
{
using Destination = ModulationDestination;
using Runtime = GroupRuntimeSettings;
using Editor = GroupSoundSettings;

constexpr int noEditorRoute = 1000;

// Index i holds the runtime destination of editor id i + 1.
constexpr Destination amplitudeColumn[] = {
    Destination::Volume,    Destination::Pan,         Destination::AmpAttack,  Destination::AmpHold,
    Destination::AmpDecay1, Destination::AmpSustain1, Destination::AmpRelease, Destination::None,
    Destination::Lfo1Depth, Destination::Lfo1Rate,    Destination::AmpDecay2,  Destination::AmpSustain2,
    Destination::Lfo4Depth, Destination::Lfo4Rate,    Destination::Lfo5Depth,  Destination::Lfo5Rate,
    Destination::None,      Destination::None,        Destination::None,
};

constexpr Destination filterColumn[] = {
    Destination::Cutoff1,        Destination::Resonance1,    Destination::Filter1EnvelopeDepth,
    Destination::Cutoff2,        Destination::Resonance2,    Destination::Filter2EnvelopeDepth,
    Destination::FilterAttack,   Destination::FilterHold,    Destination::FilterDecay1,
    Destination::FilterSustain1, Destination::FilterRelease, Destination::Lfo2Depth,
    Destination::Lfo2Rate,       Destination::FilterDecay2,  Destination::FilterSustain2,
    Destination::Lfo4Depth,      Destination::Lfo4Rate,      Destination::Lfo5Depth,
    Destination::Lfo5Rate,
};

constexpr Destination pitchColumn[] = {
    Destination::Pitch,        Destination::Lfo3Depth,   Destination::Lfo3Rate,      Destination::PitchEnvelopeDepth,
    Destination::PitchAttack,  Destination::PitchHold,   Destination::PitchDecay1,   Destination::PitchSustain1,
    Destination::PitchRelease, Destination::PitchDecay2, Destination::PitchSustain2, Destination::Lfo4Depth,
    Destination::Lfo4Rate,     Destination::Lfo5Depth,   Destination::Lfo5Rate,      Destination::PortamentoTime,
    Destination::None,         Destination::None,        Destination::None,
};

constexpr int columnSize = 19;
static_assert (std::size (amplitudeColumn) == columnSize && std::size (filterColumn) == columnSize &&
               std::size (pitchColumn) == columnSize);

const Destination* columnOf (EditorMatrixKind kind) noexcept
{
    switch (kind)
    {
        case EditorMatrixKind::amplitude:
            return amplitudeColumn;
        case EditorMatrixKind::filter:
            return filterColumn;
        case EditorMatrixKind::pitch:
            return pitchColumn;
    }
    return amplitudeColumn;
}

/** A value that is not a finite number keeps the fallback, so a NaN never reaches the engine. */
template <typename T> T finiteOr (T value, T fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

template <typename T> T clampFinite (T value, T low, T high, T fallback) noexcept
{
    return std::clamp (finiteOr (value, fallback), low, high);
}

int roundHalfAway (double value) noexcept
{
    return (int)std::round (value);
}

bool isEmptySource (int source) noexcept
{
    return source == toStored (ModulationSource::None);
}

Runtime::Matrix toRuntimeMatrix (const Editor::EditorMatrix& matrix, EditorMatrixKind kind)
{
    Runtime::Matrix routes{};
    for (std::size_t i = 0; i < routes.size(); ++i)
    {
        const auto destination = runtimeDestinationOf (kind, matrix.destination[i]);
        if (isEmptySource (matrix.source[i]) || destination == Destination::None)
            continue;

        const auto depth = clampFinite (matrix.depth[i], 0.0f, 1.0f, 0.5f);
        routes[i] = { fromStored<ModulationSource> (matrix.source[i]), destination, (double)(depth * 2.0f - 1.0f) };
    }
    return routes;
}

Editor::EditorMatrix toEditorMatrix (const Runtime::Matrix& routes, EditorMatrixKind kind)
{
    Editor::EditorMatrix matrix;
    for (std::size_t i = 0; i < routes.size(); ++i)
    {
        const auto source = toStored (routes[i].source);
        const auto destination = editorDestinationOf (kind, routes[i].destination);
        if (isEmptySource (source) || destination == noEditorRoute)
            continue;

        matrix.source[i] = source;
        matrix.destination[i] = destination;
        matrix.depth[i] = (float)((std::clamp (finiteOr (routes[i].depth, 0.0), -1.0, 1.0) + 1.0) * 0.5);
    }
    return matrix;
}

Runtime::Envelope toRuntimeEnvelope (const Editor::EditorEnvelope& e)
{
    Runtime::Envelope r;
    r.attack = e.attack;
    r.attackShape = e.attackShape;
    r.hold = e.hold;
    r.decay1 = e.decay1;
    r.decay1Shape = e.decay1Shape;
    r.sustain1 = e.sustain1;
    r.decay2 = e.decay2;
    r.decay2Shape = e.decay2Shape;
    r.sustain2 = e.sustain2;
    r.release = e.release;
    r.releaseShape = e.releaseShape;
    return r;
}

Editor::EditorEnvelope toEditorEnvelope (const Runtime::Envelope& r)
{
    Editor::EditorEnvelope e;
    e.attack = (float)r.attack;
    e.attackShape = (float)r.attackShape;
    e.hold = (float)r.hold;
    e.decay1 = (float)r.decay1;
    e.decay1Shape = (float)r.decay1Shape;
    e.sustain1 = (float)r.sustain1;
    e.decay2 = (float)r.decay2;
    e.decay2Shape = (float)r.decay2Shape;
    e.sustain2 = (float)r.sustain2;
    e.release = (float)r.release;
    e.releaseShape = (float)r.releaseShape;
    return e;
}

Runtime::Filter toRuntimeFilter (const Editor::EditorFilter& f)
{
    Runtime::Filter r;
    r.cutoff = clampFinite (f.cutoff, 20.0, 20000.0, 20000.0);
    r.resonance = std::clamp (2.0 * finiteOr (f.resonance, 0.0), 0.0, 40.0);
    r.depth = clampFinite (f.depth, -100.0, 100.0, 0.0) * 120.0;

    if (!(r.cutoff < 19999.0 || r.resonance > 0.0 || std::abs (r.depth) > 0.0001))
        return r; // off

    const auto fourPole = finiteOr (f.slope, 12.0) >= 18.0;
    switch (roundHalfAway (finiteOr (f.mode, 0.0)))
    {
        case 1:
            r.type = fourPole ? FilterType::HighPass4 : FilterType::HighPass2;
            break;
        case 2:
            r.type = FilterType::BandPass2;
            break;
        default:
            r.type = fourPole ? FilterType::LowPass4 : FilterType::LowPass2;
            break;
    }
    return r;
}

Editor::EditorFilter toEditorFilter (const Runtime::Filter& r)
{
    Editor::EditorFilter f;
    f.cutoff = r.cutoff;
    f.resonance = r.resonance * 0.5;
    f.depth = std::clamp (r.depth / 120.0, -100.0, 100.0);
    f.slope = (r.type == FilterType::LowPass4 || r.type == FilterType::HighPass4) ? 24.0 : 12.0;
    const auto highPass = r.type == FilterType::HighPass2 || r.type == FilterType::HighPass4;
    const auto bandPass = r.type == FilterType::BandPass2 || r.type == FilterType::BandPass4;
    f.mode = highPass ? 1.0 : (bandPass ? 2.0 : 0.0);
    return f;
}

int portamentoLimitOf (int limit) noexcept
{
    if (limit > 23)
        return 127; // no limit
    return std::max (limit, 1);
}

constexpr int powerOfTwoVoices[] = { 1, 2, 4, 8, 16, 32, 64, 128 };
} // namespace

ModulationDestination runtimeDestinationOf (EditorMatrixKind kind, int editorId) noexcept
{
    if (editorId < 1 || editorId > columnSize)
        return Destination::None;
    return columnOf (kind)[editorId - 1];
}

int editorDestinationOf (EditorMatrixKind kind, ModulationDestination destination) noexcept
{
    if (destination == Destination::None)
        return noEditorRoute;

    const auto* column = columnOf (kind);
    for (int i = 0; i < columnSize; ++i)
        if (column[i] == destination)
            return i + 1;
    return noEditorRoute;
}

LfoWaveform lfoWaveformOfChoice (int choice) noexcept
{
    switch (choice)
    {
        case 2:
            return LfoWaveform::Saw;
        case 3:
            return LfoWaveform::Square;
        case 4:
            return LfoWaveform::SampleAndHold;
        case 5:
            return LfoWaveform::Triangle;
        case 6:
            return LfoWaveform::Pulse75;
        case 7:
            return LfoWaveform::Pulse25;
        case 8:
            return LfoWaveform::Pulse12;
        default:
            return LfoWaveform::Sine;
    }
}

int lfoChoiceOfWaveform (LfoWaveform waveform) noexcept
{
    for (int choice = 1; choice <= 8; ++choice)
        if (lfoWaveformOfChoice (choice) == waveform)
            return choice;
    return 1; // id 3 and unknown ids play as a sine
}

int polyphonyOfChoice (int choice) noexcept
{
    if (choice >= 1000)
        return std::clamp (choice - 1000, 1, 128);
    if (choice >= 1 && choice <= 8)
        return powerOfTwoVoices[choice - 1];
    return 32;
}

int polyphonyChoiceOf (int voices) noexcept
{
    if (voices <= 1)
        return 1;
    for (int i = 1; i < 8; ++i)
        if (powerOfTwoVoices[i] == voices)
            return i + 1;
    return 1000 + std::min (voices, 128);
}

GroupRuntimeSettings fromEditorState (const GroupPanelState& panel, const GroupSoundSettings& sound,
                                      bool ampEnvelopeOverride, bool filterEnvelopeOverride)
{
    Runtime r;

    r.trigger = (panel.triggerChoice >= 1 && panel.triggerChoice <= 5)
                    ? fromStored<TriggerMode> (panel.triggerChoice - 1)
                    : TriggerMode::Attack;
    r.keyLow = std::clamp (panel.keyLow, 0, 127);
    r.keyHigh = std::clamp (panel.keyHigh, r.keyLow, 127);
    r.velocityLow = std::clamp (panel.velocityLow, 1, 127);
    r.velocityHigh = std::clamp (panel.velocityHigh, r.velocityLow, 127);
    r.ccNumber = std::clamp (panel.ccNumber, -1, 127);
    r.ccLow = std::clamp (std::min (panel.ccLow, panel.ccHigh), 0, 127);
    r.ccHigh = std::clamp (std::max (panel.ccLow, panel.ccHigh), 0, 127);
    r.crossfade.percent = clampFinite (panel.ccCrossfadePercent, 0.0f, 100.0f, r.crossfade.percent);
    r.crossfade.curve = fromStored<CrossfadeCurve> (panel.ccCrossfadeCurve);
    r.crossfade.fadeIn.enabled = panel.xfinSet;
    r.crossfade.fadeIn.low = panel.xfinLow;
    r.crossfade.fadeIn.high = panel.xfinHigh;
    r.crossfade.fadeOut.enabled = panel.xfoutSet;
    r.crossfade.fadeOut.low = panel.xfoutLow;
    r.crossfade.fadeOut.high = panel.xfoutHigh;
    r.transpose = std::clamp (panel.transpose, -24, 24);

    r.portamentoMs = clampFinite (panel.portamentoMs, 0.0f, 500.0f, 0.0f);
    r.portamentoType = panel.portamentoTypeChoice == 2 ? PortamentoType::Repitch : PortamentoType::Retrigger;
    r.portamentoVelocityMode = panel.portamentoVelocityChoice == 2   ? PortamentoVelocityMode::First
                               : panel.portamentoVelocityChoice == 3 ? PortamentoVelocityMode::EachNote
                                                                     : PortamentoVelocityMode::Latest;
    r.portamentoReferenceManual = panel.portamentoReferenceManual;
    r.portamentoReferenceMs = clampFinite (panel.portamentoReferenceMs, 0.0f, 60000.0f, 0.0f);
    r.portamentoMode = panel.portamentoModeChoice == 2 ? PortamentoMode::Scaled : PortamentoMode::Fixed;
    r.portamentoCurve = clampFinite (panel.portamentoCurve, -100.0f, 100.0f, 0.0f);
    r.portamentoVelocityTimeDepth = clampFinite (panel.portamentoVelocityTimeDepth, -100.0f, 100.0f, 0.0f) / 100.0;
    r.portamentoLimit = portamentoLimitOf (panel.portamentoLimit);

    r.repeat = (panel.overlapChoice >= 1 && panel.overlapChoice <= 3) ? fromStored<RepeatMode> (panel.overlapChoice - 1)
                                                                      : RepeatMode::Overlap;
    r.polyphony = polyphonyOfChoice (panel.polyphonyChoice);
    r.exclusiveGroup = panel.exclusiveGroupChoice <= 1 ? 0 : panel.exclusiveGroupChoice - 1;
    for (std::size_t i = 0; i < r.sends.size(); ++i)
        r.sends[i] = clampFinite (panel.sends[i], 0.0f, 1.0f, 0.0f);

    r.volumeDb = finiteOr (sound.volumeDb, 0.0);
    r.pan = finiteOr (sound.pan, 0.0);
    r.tuneCents = finiteOr (sound.coarseTune, 0.0) * 100.0 + finiteOr (sound.fineTune, 0.0);
    r.pitchKeytrackCentsPerKey = std::clamp (sound.pitchKeytrack, 0, 200);
    r.sustainPedalEnabled = sound.sustainPedalEnabled;
    r.pitchEnvelopeDepthCents = clampFinite (sound.pitchEnvelopeDepth, -120.0, 120.0, 0.0) * 100.0;
    r.pitchEnvelope = toRuntimeEnvelope (sound.pitchEnvelope);
    r.pitchMatrix = toRuntimeMatrix (sound.pitchMatrix, EditorMatrixKind::pitch);

    for (std::size_t i = 0; i < r.lfos.size(); ++i)
    {
        const auto& lfo = sound.lfos[i];
        r.lfos[i].waveform = lfoWaveformOfChoice (lfo.waveformChoice);
        r.lfos[i].bipolar = lfo.bipolar;
        r.lfos[i].freeRunning = lfo.freeRunning;
        r.lfos[i].frequency = clampFinite (lfo.rate, 0.01f, 20.0f, 5.0f);
        r.lfos[i].delay = clampFinite (lfo.delay, 0.0f, 10.0f, 0.0f);
        r.lfos[i].attack = clampFinite (lfo.attack, 0.0f, 10.0f, 0.0f);
    }

    for (std::size_t i = 0; i < r.keytrackRoots.size(); ++i)
    {
        const float centre = clampFinite (sound.keytrackCentres[i], 0.0f, 1.0f, 64.0f / 127.0f);
        r.keytrackRoots[i] = std::clamp ((int)std::round (centre * 127.0f), 0, 127);
    }

    r.ampEnvelope = toRuntimeEnvelope (sound.ampEnvelope);
    r.ampEnvelope.delay = clampFinite (sound.ampEnvelopeDelay, 0.0, 10.0, 0.0);
    r.ampMatrix = toRuntimeMatrix (sound.ampMatrix, EditorMatrixKind::amplitude);
    r.selectedFilter = std::clamp (sound.selectedFilter, 0, 1);
    for (std::size_t i = 0; i < r.filterEnvelopes.size(); ++i)
        r.filterEnvelopes[i] = toRuntimeEnvelope (sound.filterEnvelopes[i]);
    r.filter1Matrix = toRuntimeMatrix (sound.filter1Matrix, EditorMatrixKind::filter);
    r.filter2Matrix = toRuntimeMatrix (sound.filter2Matrix, EditorMatrixKind::filter);
    r.ampEnvelopeOverride = ampEnvelopeOverride;
    r.filterEnvelopeOverride = filterEnvelopeOverride;
    r.ampEnvelopeMixed = sound.ampEnvelopeMixed;
    r.filterEnvelopeMixed = sound.filterEnvelopeMixed;
    for (std::size_t i = 0; i < r.filters.size(); ++i)
        r.filters[i] = toRuntimeFilter (sound.filters[i]);

    return r;
}

GroupEditorState toEditorState (const GroupRuntimeSettings& r, const GroupPanelState& templatePanel,
                                const GroupSoundSettings& templateSound, bool isDrumNote, int note)
{
    GroupEditorState state{ templatePanel, templateSound, false, r.ampEnvelopeOverride, r.filterEnvelopeOverride };
    auto& p = state.panel;
    auto& s = state.sound;

    const auto trigger = toStored (r.trigger);
    p.triggerChoice = (trigger >= 0 && trigger <= 4) ? trigger + 1 : (isDrumNote ? 5 : 1);
    p.keyLow = r.keyLow;
    p.keyHigh = r.keyHigh;
    if (isDrumNote && (templatePanel.centerKey < r.keyLow || templatePanel.centerKey > r.keyHigh))
        p.centerKey = std::clamp (note, 0, 127);

    p.velocityLow = r.velocityLow;
    p.velocityHigh = r.velocityHigh;
    p.ccNumber = r.ccNumber;
    p.ccLow = r.ccLow;
    p.ccHigh = r.ccHigh;
    p.ccCrossfadePercent = r.crossfade.percent;
    p.ccCrossfadeCurve = toStored (r.crossfade.curve);
    p.xfinSet = r.crossfade.fadeIn.enabled;
    p.xfinLow = r.crossfade.fadeIn.low;
    p.xfinHigh = r.crossfade.fadeIn.high;
    p.xfoutSet = r.crossfade.fadeOut.enabled;
    p.xfoutLow = r.crossfade.fadeOut.low;
    p.xfoutHigh = r.crossfade.fadeOut.high;
    p.transpose = r.transpose;

    p.portamentoTypeChoice = r.portamentoType == PortamentoType::Repitch ? 2 : 1;
    p.portamentoVelocityChoice = toStored (r.portamentoVelocityMode) + 1;
    p.portamentoReferenceManual = r.portamentoReferenceManual;
    p.portamentoReferenceMs = (float)std::clamp (r.portamentoReferenceMs, 0.0, 60000.0);
    p.portamentoMs = std::clamp ((float)r.portamentoMs, 0.0f, 500.0f);
    p.portamentoModeChoice = r.portamentoMode == PortamentoMode::Scaled ? 2 : 1;
    p.portamentoCurve = std::clamp (r.portamentoCurve, -100.0f, 100.0f);
    p.portamentoVelocityTimeDepth = (float)(std::clamp (r.portamentoVelocityTimeDepth, -1.0, 1.0) * 100.0);
    p.portamentoLimit = portamentoLimitOf (r.portamentoLimit);

    const auto repeat = toStored (r.repeat);
    p.overlapChoice = (repeat >= 0 && repeat <= 2) ? repeat + 1 : 1;
    p.polyphonyChoice = polyphonyChoiceOf (r.polyphony);
    p.polyphony = std::clamp (r.polyphony, 1, 128);
    p.exclusiveGroupChoice = r.exclusiveGroup > 0 ? std::clamp (r.exclusiveGroup + 1, 2, 11) : 1;
    for (std::size_t i = 0; i < p.sends.size(); ++i)
        p.sends[i] = std::clamp (r.sends[i], 0.0f, 1.0f);

    s.selectedFilter = std::clamp (r.selectedFilter, 0, 1);
    s.volumeDb = r.volumeDb;
    s.pan = r.pan;
    s.coarseTune = std::trunc (r.tuneCents / 100.0);
    s.fineTune = r.tuneCents - s.coarseTune * 100.0;
    s.pitchEnvelopeDepth = std::clamp (r.pitchEnvelopeDepthCents / 100.0, -120.0, 120.0);
    s.pitchKeytrack = std::clamp (r.pitchKeytrackCentsPerKey, 0, 200);
    s.sustainPedalEnabled = r.sustainPedalEnabled;
    s.pitchEnvelope = toEditorEnvelope (r.pitchEnvelope);
    s.ampEnvelope = toEditorEnvelope (r.ampEnvelope);
    for (std::size_t i = 0; i < s.filterEnvelopes.size(); ++i)
        s.filterEnvelopes[i] = toEditorEnvelope (r.filterEnvelopes[i]);
    s.ampEnvelopeDelay = std::clamp (r.ampEnvelope.delay, 0.0, 10.0);

    for (std::size_t i = 0; i < s.filters.size(); ++i)
        s.filters[i] = toEditorFilter (r.filters[i]);
    const auto& shown = s.filters[(std::size_t)s.selectedFilter];
    s.shownFilter = { shown.cutoff, shown.resonance, shown.depth, shown.slope };

    s.ampMatrix = toEditorMatrix (r.ampMatrix, EditorMatrixKind::amplitude);
    s.filter1Matrix = toEditorMatrix (r.filter1Matrix, EditorMatrixKind::filter);
    s.filter2Matrix = toEditorMatrix (r.filter2Matrix, EditorMatrixKind::filter);

    // The panel shows the glide velocity depth; an older store kept it as a pitch route.
    auto pitchRoutes = r.pitchMatrix;
    for (auto& route : pitchRoutes)
    {
        if (route.source != ModulationSource::Velocity || route.destination != Destination::PortamentoTime)
            continue;
        if (std::abs (r.portamentoVelocityTimeDepth) <= 0.0001)
            p.portamentoVelocityTimeDepth = (float)(std::clamp (finiteOr (route.depth, 0.0), -1.0, 1.0) * 100.0);
        route = {};
    }
    s.pitchMatrix = toEditorMatrix (pitchRoutes, EditorMatrixKind::pitch);

    s.ampEnvelopeMixed = r.ampEnvelopeMixed;
    s.filterEnvelopeMixed = r.filterEnvelopeMixed;

    for (std::size_t i = 0; i < s.lfos.size(); ++i)
    {
        const auto& lfo = r.lfos[i];
        s.lfos[i].waveformChoice = lfoChoiceOfWaveform (lfo.waveform);
        s.lfos[i].bipolar = lfo.bipolar;
        s.lfos[i].freeRunning = lfo.freeRunning;
        s.lfos[i].rate = lfo.frequency;
        s.lfos[i].delay = lfo.delay;
        s.lfos[i].attack = lfo.attack;
    }

    for (std::size_t i = 0; i < s.keytrackCentres.size(); ++i)
        s.keytrackCentres[i] = (float)std::clamp (r.keytrackRoots[i], 0, 127) / 127.0f;

    return state;
}

GroupSoundSettings sanitiseModulationRoutes (const GroupSoundSettings& sound)
{
    auto result = sound;

    const auto clean = [] (Editor::EditorMatrix& matrix, int blockedLow, int blockedHigh)
    {
        const Editor::EditorMatrix empty;
        for (std::size_t i = 0; i < matrix.source.size(); ++i)
        {
            const auto source = fromStored<ModulationSource> (matrix.source[i]);
            const bool fromLfo = source == ModulationSource::Lfo1 || source == ModulationSource::Lfo2 ||
                                 source == ModulationSource::Lfo3 || source == ModulationSource::Lfo4 ||
                                 source == ModulationSource::Lfo5;
            const bool fromKey = source == ModulationSource::KeyAmp || source == ModulationSource::KeyFilter ||
                                 source == ModulationSource::KeyPitch;
            const bool toLfo = matrix.destination[i] >= blockedLow && matrix.destination[i] <= blockedHigh;
            if (fromLfo || fromKey || toLfo)
            {
                matrix.source[i] = empty.source[i];
                matrix.destination[i] = empty.destination[i];
                matrix.depth[i] = empty.depth[i];
            }
        }
    };

    clean (result.ampMatrix, 9, 10);
    clean (result.filter1Matrix, 12, 13);
    clean (result.filter2Matrix, 12, 13);
    clean (result.pitchMatrix, 2, 3);
    return result;
}
} // namespace orvella
