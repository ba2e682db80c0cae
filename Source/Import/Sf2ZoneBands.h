#pragma once

#include "Import/Sf2ZoneSound.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvella::engine
{
/** What a zone sounds like at one note: each value FluidSynth works out when the note starts, from the
    zone's generators and the modulators that read the note, limited where FluidSynth limits it. Levels
    and Q in cB, times in timecents (the hold and decay scaled by key), frequencies in absolute cents,
    depths and tuning in cents, pan in -500..500. */
enum class Sf2Value : int
{
    attenuation,
    filterCutoff,
    filterQ,
    pan,
    tune,
    scaleTuning,
    volumeDelay,
    volumeAttack,
    volumeHold,
    volumeDecay,
    volumeSustain,
    volumeRelease,
    modulationDelay,
    modulationAttack,
    modulationHold,
    modulationDecay,
    modulationSustain,
    modulationRelease,
    modulationEnvelopeToPitch,
    modulationEnvelopeToCutoff,
    modulationLfoDelay,
    modulationLfoFrequency,
    modulationLfoToPitch,
    modulationLfoToCutoff,
    modulationLfoToVolume,
    vibratoDelay,
    vibratoFrequency,
    vibratoToPitch,
    count
};

double sf2ValueAt (const Sf2ZoneSound& sound, Sf2Value value, const Sf2Note& note);

/** A value over a band as the standard reading follows it: its value at the band's centre, and its
    change per velocity step and per key where it follows them exactly (0 where it does not). */
struct Sf2BandValue
{
    double centre = 0.0;
    double perVelocity = 0.0;
    double perKey = 0.0;

    double at (const Sf2Note& note, const Sf2Note& from) const noexcept
    {
        return centre + perVelocity * (note.velocity - from.velocity) + perKey * (note.key - from.key);
    }
};

Sf2BandValue sf2BandValue (const Sf2ZoneSound& sound, Sf2Value value, const Sf2Band& band);

/** The regions a zone becomes. One, unless something the note changes has no exact form in the standard
    reading (a curve other than the velocity's level, a product of key and velocity, a time or a Q that
    follows the note): then the zone is split into bands of keys, and of velocities within them, each
    played with the values at its centre, small enough that no note is more than 0.5 dB or 5 % (84 cents,
    84 timecents) from FluidSynth's. Keys are split first, at the worst velocity, then each key band's
    velocities. `allow` is asked before each step of the work (in values compared); once it refuses,
    the search stops and gives nothing. */
std::optional<std::vector<Sf2Band>> sf2ZoneBands (const Sf2ZoneSound& sound, const Sf2Band& whole,
                                                   const std::function<bool (size_t)>& allow);
} // namespace orvella::engine
