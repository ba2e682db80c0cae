#pragma once

#include "Document/SfzDocument.h"
#include "Import/Sf2Modulators.h"
#include "Import/Sf2Reader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvella::engine
{
/** The SoundFont 2 generators by their operator numbers. */
namespace sf2_op
{
enum : std::uint16_t
{
    startOffset = 0,
    endOffset = 1,
    startLoopOffset = 2,
    endLoopOffset = 3,
    startCoarseOffset = 4,
    modLfoToPitch = 5,
    vibLfoToPitch = 6,
    modEnvToPitch = 7,
    initialFilterFc = 8,
    initialFilterQ = 9,
    modLfoToFilterFc = 10,
    modEnvToFilterFc = 11,
    endCoarseOffset = 12,
    modLfoToVolume = 13,
    pan = 17,
    delayModLfo = 21,
    freqModLfo = 22,
    delayVibLfo = 23,
    freqVibLfo = 24,
    delayModEnv = 25,
    attackModEnv = 26,
    holdModEnv = 27,
    decayModEnv = 28,
    sustainModEnv = 29,
    releaseModEnv = 30,
    keynumToModEnvHold = 31,
    keynumToModEnvDecay = 32,
    delayVolEnv = 33,
    attackVolEnv = 34,
    holdVolEnv = 35,
    decayVolEnv = 36,
    sustainVolEnv = 37,
    releaseVolEnv = 38,
    keynumToVolEnvHold = 39,
    keynumToVolEnvDecay = 40,
    instrument = 41,
    keyRange = 43,
    velRange = 44,
    startLoopCoarseOffset = 45,
    keynum = 46,
    velocity = 47,
    initialAttenuation = 48,
    endLoopCoarseOffset = 50,
    coarseTune = 51,
    fineTune = 52,
    sampleId = 53,
    sampleModes = 54,
    scaleTuning = 56,
    exclusiveClass = 57,
    overridingRootKey = 58,
    count = 61
};
} // namespace sf2_op

/** What one zone says about its sound, as FluidSynth reads the format: each sound generator is the
    instrument's value (its zone's, else its global zone's, else the format's default) plus the
    preset's (its zone's, else its global zone's); the modulators are the format's defaults, replaced
    by the instrument's identical ones and added to by the preset's. */
struct Sf2ZoneSound
{
    std::array<int, sf2_op::count> generators{};
    std::vector<Sf2Modulator> modulators;
};

/** The keys and velocities of a zone that one region plays. */
struct Sf2Band
{
    int keyLow = 0, keyHigh = 127, velocityLow = 1, velocityHigh = 127;

    Sf2Note centre() const noexcept { return { (keyLow + keyHigh) / 2, (velocityLow + velocityHigh) / 2 }; }
    bool operator== (const Sf2Band& other) const noexcept
    {
        return keyLow == other.keyLow && keyHigh == other.keyHigh && velocityLow == other.velocityLow &&
               velocityHigh == other.velocityHigh;
    }
};

/** A two-channel region made of a linked pair: the pans (-500..500) its left and right zones play at. */
struct Sf2StereoPans
{
    int left = -500, right = 500;
};

/** The format's value of a generator where no level sets it. */
int sf2GeneratorDefault (int op) noexcept;

/** Whether a preset zone's value of the generator adds to the instrument's (the sound generators);
    the sample, range and index generators are the instrument's alone. */
bool sf2PresetGeneratorAdds (int op) noexcept;

/** The format's default modulators that Orvella carries over, as FluidSynth applies them:
    velocity to attenuation on the concave curve, the mod wheel and channel pressure to vibrato
    depth. (FluidSynth applies no velocity-to-cutoff default; the controllers the standard reading
    follows on its own, CC7, CC10, CC11 and the pitch wheel, are not listed.) */
const std::vector<Sf2Modulator>& sf2DefaultModulators();

/** Whether two modulators are the same one for the format's override rules. */
bool sameSf2Modulator (const Sf2Modulator& a, const Sf2Modulator& b) noexcept;

/** The opcodes every converted region shares, set once on the document's <global>: FluidSynth's
    shortest release, and the default vibrato that the mod wheel and channel pressure deepen. */
void writeSf2GlobalSound (sfz::SfzSection& global);

/** Writes the zone's level, pan, velocity curve, key tracking, choke group, envelopes, filter, LFOs and
    controller routes on a region that plays one band of it, leaving out what equals the global's or the
    format's default. `stereo` is given for a region that plays a linked pair. */
void writeSf2ZoneSound (sfz::SfzSection& region, const Sf2ZoneSound& sound, const Sf2Band& band,
                        const Sf2StereoPans* stereo);

/** The region's tuning in cents over the band, at its centre (the sample's correction not included). */
double sf2ZoneTune (const Sf2ZoneSound& sound, const Sf2Band& band);
} // namespace orvella::engine
