#pragma once

#include "Model/ControllerCrossfade.h"
#include "Model/SettingsEnums.h"

#include <array>
#include <type_traits>

namespace juce
{
class String;
class XmlElement;
} // namespace juce

namespace orvella
{
/** Everything the engine needs to play one group, one drum note or the whole instrument.
    A fixed-size value without pointers: copies are byte copies, so the audio thread can read
    it inside an immutable settings snapshot. The defaults are the built-in ones. */
struct GroupRuntimeSettings
{
    /** Times in seconds, sustain levels as fractions of full level, shapes -9..9. */
    struct Envelope
    {
        double delay = 0.0;
        double attack = 0.0;
        double attackShape = 0.0;
        double hold = 0.0;
        double decay1 = 0.0;
        double decay1Shape = -5.0;
        double sustain1 = 1.0;
        double decay2 = 0.0;
        double decay2Shape = -5.0;
        double sustain2 = 1.0;
        double release = 0.0;
        double releaseShape = -5.0;
    };

    struct Lfo
    {
        LfoWaveform waveform = LfoWaveform::Sine;
        bool bipolar = true;
        bool freeRunning = false;
        float frequency = 5.0f; // Hz, 0.01..20
        float delay = 0.0f;     // s, 0..10
        float attack = 0.0f;    // fade-in, s, 0..10
    };

    struct Filter
    {
        FilterType type = FilterType::Off;
        double cutoff = 20000.0; // Hz, 20..20000
        double resonance = 0.0;  // dB, 0..40
        double depth = 0.0;      // cents of envelope modulation, -12000..12000
    };

    /** Source None or destination None marks an empty route. */
    struct ModulationRoute
    {
        ModulationSource source = ModulationSource::None;
        ModulationDestination destination = ModulationDestination::None;
        double depth = 0.0; // -1..1
    };

    using Matrix = std::array<ModulationRoute, 6>;

    TriggerMode trigger = TriggerMode::Attack;
    int keyLow = 0;
    int keyHigh = 127;
    int velocityLow = 1;
    int velocityHigh = 127;
    int ccNumber = -1; // -1 none
    int ccLow = 0;
    int ccHigh = 127;
    ControllerCrossfade crossfade;
    int transpose = 0;
    RepeatMode repeat = RepeatMode::Overlap;
    int polyphony = 32;
    int exclusiveGroup = 0;
    double volumeDb = 0.0;
    double pan = 0.0;
    double tuneCents = 0.0;
    int pitchKeytrackCentsPerKey = 100;
    bool sustainPedalEnabled = true;
    double bendUp = 2.0;
    double bendDown = 2.0;
    double portamentoMs = 0.0;
    PortamentoType portamentoType = PortamentoType::Retrigger;
    PortamentoVelocityMode portamentoVelocityMode = PortamentoVelocityMode::Latest;
    bool portamentoReferenceManual = false;
    double portamentoReferenceMs = 0.0;
    PortamentoMode portamentoMode = PortamentoMode::Fixed;
    float portamentoCurve = 0.0f;
    int portamentoLimit = 127; // 1..23, or 127 for no limit
    double portamentoVelocityTimeDepth = 0.0;
    std::array<float, 4> sends{ 0.0f, 0.0f, 0.0f, 0.0f };
    Matrix pitchMatrix{};
    Envelope pitchEnvelope;
    double pitchEnvelopeDepthCents = 0.0;
    std::array<Lfo, 5> lfos{};
    std::array<int, 3> keytrackRoots{ 64, 64, 64 }; // amplitude, filter, pitch
    Envelope ampEnvelope;
    Matrix ampMatrix{};
    int selectedFilter = 0;
    std::array<Envelope, 2> filterEnvelopes{};
    std::array<Filter, 2> filters{};
    Matrix filter1Matrix{};
    Matrix filter2Matrix{};
    bool ampEnvelopeOverride = false;
    bool filterEnvelopeOverride = false;
    bool ampEnvelopeMixed = false;    // editor state only
    bool filterEnvelopeMixed = false; // editor state only

    /** Empties every route of the two filter matrices. */
    void resetModulationRoutes() noexcept;

    /** The settings with the element's stored values applied over `start`; `start` when there is
        no element. Values that are not finite numbers count as absent. */
    static GroupRuntimeSettings readXml (const juce::XmlElement* element, const GroupRuntimeSettings& start);

    /** Appends one child with the given tag holding the stored fields. */
    static void writeXml (juce::XmlElement& parent, const juce::String& tagName, const GroupRuntimeSettings& settings);
};

static_assert (std::is_trivially_copyable_v<GroupRuntimeSettings>, "settings snapshots are copied as bytes");
} // namespace orvella
