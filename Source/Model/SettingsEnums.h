#pragma once

#include <cstdint>
#include <type_traits>

namespace orvella
{
// The named values of the stored settings. Each enumerator equals the number written to files, settings and
// plug-in states, so these convert to and from those numbers without a table. A stored number outside the
// named ones is kept as it is and behaves as it always did wherever it is compared.

/** How a group or region is triggered ("trigger"). */
enum class TriggerMode : std::int32_t
{
    Attack = 0,
    Release = 1,
    First = 2,
    Legato = 3,
    OneShot = 4
};

/** What a new note does to a sounding note of the same key ("repeat"): both sound, the sounding one
    stops quickly, or it fades out through its release. */
enum class RepeatMode : std::int32_t
{
    Overlap = 0,
    StopQuickly = 1,
    StopWithRelease = 2
};

/** A glide re-triggers the note ("rtr") or re-pitches the sounding one ("rpi"). */
enum class PortamentoType : std::int32_t
{
    Retrigger = 0,
    Repitch = 1
};

/** The velocity a glided note plays with ("latest", "first", "note"). */
enum class PortamentoVelocityMode : std::int32_t
{
    Latest = 0,
    First = 1,
    EachNote = 2
};

/** A fixed glide time, or one scaled by the interval. */
enum class PortamentoMode : std::int32_t
{
    Fixed = 0,
    Scaled = 1
};

enum class FilterType : std::int32_t
{
    Off = 0,
    LowPass2 = 1,
    LowPass4 = 2,
    HighPass2 = 3,
    HighPass4 = 4,
    BandPass2 = 5,
    BandPass4 = 6
};

/** Id 3 is produced by nothing and plays as a sine. */
enum class LfoWaveform : std::int32_t
{
    Sine = 0,
    Saw = 1,
    Square = 2,
    Triangle = 4,
    Pulse75 = 5,
    Pulse25 = 6,
    Pulse12 = 7,
    SampleAndHold = 8
};

/** The curve of a controller crossfade ("xf_cccurve"). */
enum class CrossfadeCurve : std::int32_t
{
    Gain = 0,
    Power = 1
};

/** Where a modulation route takes its value from; Controller0 + N is MIDI controller N (0..127). */
enum class ModulationSource : std::int32_t
{
    None = 1,
    Lfo1 = 2,
    Lfo2 = 3,
    Lfo3 = 4,
    Velocity = 5,
    ModWheel = 6,
    Lfo4 = 7,
    Lfo5 = 8,
    KeyAmp = 9,
    KeyFilter = 10,
    KeyPitch = 11,
    ChannelAftertouch = 12,
    PitchBend = 13,
    Sustain = 14,
    PolyAftertouch = 15,
    Controller0 = 100
};

/** What a modulation route changes; 8 is not used. */
enum class ModulationDestination : std::int32_t
{
    None = 0,
    Volume = 1,
    Pan = 2,
    AmpAttack = 3,
    AmpHold = 4,
    AmpDecay1 = 5,
    AmpSustain1 = 6,
    AmpRelease = 7,
    Lfo1Depth = 9,
    Lfo1Rate = 10,
    Cutoff1 = 11,
    Resonance1 = 12,
    Filter1EnvelopeDepth = 13,
    Cutoff2 = 14,
    Resonance2 = 15,
    Filter2EnvelopeDepth = 16,
    FilterAttack = 17,
    FilterHold = 18,
    FilterDecay1 = 19,
    FilterSustain1 = 20,
    FilterRelease = 21,
    Lfo2Depth = 22,
    Lfo2Rate = 23,
    Pitch = 24,
    Lfo3Depth = 25,
    Lfo3Rate = 26,
    PitchEnvelopeDepth = 27,
    PitchAttack = 28,
    PitchHold = 29,
    PitchDecay1 = 30,
    PitchSustain1 = 31,
    PitchRelease = 32,
    AmpDecay2 = 33,
    AmpSustain2 = 34,
    FilterDecay2 = 35,
    FilterSustain2 = 36,
    PitchDecay2 = 37,
    PitchSustain2 = 38,
    Lfo4Depth = 39,
    Lfo4Rate = 40,
    Lfo5Depth = 41,
    Lfo5Rate = 42,
    PortamentoTime = 43
};

/** The sample quality of the voices' readers: High reads four-point Catmull-Rom, anything else linear. */
enum class SampleInterpolationMode : std::int32_t
{
    Normal = 0,
    High = 1
};

namespace engine
{
using orvella::SampleInterpolationMode;
}

/** The number a named value is stored as. */
template <typename Enum> constexpr std::underlying_type_t<Enum> toStored (Enum value) noexcept
{
    return static_cast<std::underlying_type_t<Enum>> (value);
}

/** The value a stored number stands for; numbers outside the named ones are kept. */
template <typename Enum> constexpr Enum fromStored (std::underlying_type_t<Enum> number) noexcept
{
    return static_cast<Enum> (number);
}
} // namespace orvella
