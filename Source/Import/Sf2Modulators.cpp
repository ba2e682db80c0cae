#include "Import/Sf2Modulators.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvella::engine
{
namespace
{
constexpr std::uint16_t controllerFlag = 0x80, negativeFlag = 0x100, bipolarFlag = 0x200;
constexpr std::uint16_t linkedDestination = 0x8000;

namespace input
{
constexpr int none = 0, velocity = 2, key = 3, keyPressure = 10, channelPressure = 13, pitchWheel = 14,
              pitchWheelRange = 16;
}

constexpr int attenuation = 48, pan = 17;

int indexOf (std::uint16_t word) noexcept
{
    return word & 0x7f;
}

bool isController (std::uint16_t word) noexcept
{
    return (word & controllerFlag) != 0;
}

int curveOf (std::uint16_t word) noexcept
{
    return word >> 10;
}

/** The controllers FluidSynth refuses as sources: bank select, data entry, the low halves of the
    first 32, the parameter numbers and the channel mode messages. */
bool isUsableController (int cc) noexcept
{
    return cc != 0 && cc != 6 && !(cc >= 32 && cc <= 63) && !(cc >= 98 && cc <= 101) && cc < 120;
}

bool isUsableSource (std::uint16_t word, bool first) noexcept
{
    const auto index = indexOf (word);
    if (isController (word))
        return isUsableController (index);
    switch (index)
    {
        case input::none:
            return !first;
        case input::velocity:
        case input::key:
        case input::keyPressure:
        case input::channelPressure:
        case input::pitchWheel:
        case input::pitchWheelRange:
            return true;
        default:
            return false;
    }
}

/** A controller's value when a channel starts, as FluidSynth sets it, over its range. */
double initialControllerValue (std::uint16_t word) noexcept
{
    if (!isController (word))
        return indexOf (word) == input::pitchWheel ? 0.5 : 0.0;
    switch (indexOf (word))
    {
        case 7:
            return 100.0 / 128.0;
        case 11:
            return 127.0 / 128.0;
        case 8:
        case 10:
            return 64.0 / 128.0;
        default:
            return indexOf (word) >= 70 && indexOf (word) <= 79 ? 64.0 / 128.0 : 0.0;
    }
}

constexpr int absoluteTransform = 2;
constexpr double defaultBendSemitones = 2.0; // the pitch wheel range a channel starts with

// The format's curves as FluidSynth tabulates them over 128 steps: the convex one mirrors the concave.
// Worked out once: a conversion reads it for every key and velocity of every zone.
double concaveStep (int i) noexcept
{
    static const auto table = []
    {
        std::array<double, 128> steps{};
        for (int n = 1; n < 127; ++n)
            steps[(size_t)n] = -(400.0 / 960.0) * std::log10 ((127.0 - n) / 127.0);
        steps[127] = 1.0;
        return steps;
    }();
    return table[(size_t)std::clamp (i, 0, 127)];
}

double concave (double x) noexcept
{
    return x < 0.0 ? 0.0 : concaveStep ((int)x);
}

double convex (double x) noexcept
{
    return x < 0.0 ? 0.0 : 1.0 - concaveStep (127 - (int)std::min (x, 127.0));
}

/** The controllers the standard reading follows on its own, where FluidSynth's defaults send them. */
bool followedByTheStandardReading (int cc, int destination) noexcept
{
    return ((cc == 7 || cc == 11) && destination == attenuation) || (cc == 10 && destination == pan);
}
} // namespace

bool isUsableSf2Modulator (const Sf2Modulator& m) noexcept
{
    return (m.destination & linkedDestination) == 0 && isUsableSource (m.source, true) &&
           isUsableSource (m.amountSource, false);
}

double sf2SourceCurve (std::uint16_t word, double x) noexcept
{
    const auto negative = (word & negativeFlag) != 0;
    const auto bipolar = (word & bipolarFlag) != 0;
    const auto shaped = [&] (double (*curve) (double))
    {
        if (!bipolar)
            return curve (127.0 * (negative ? 1.0 - x : x));
        const auto magnitude = x > 0.5 ? curve (127.0 * 2.0 * (x - 0.5)) : curve (127.0 * 2.0 * (0.5 - x));
        return (x > 0.5) != negative ? magnitude : -magnitude;
    };

    switch (curveOf (word))
    {
        case 0:
            if (bipolar)
                return negative ? 1.0 - 2.0 * x : 2.0 * x - 1.0;
            return negative ? 1.0 - x : x;
        case 1:
            return shaped (concave);
        case 2:
            return shaped (convex);
        case 3:
        {
            const auto high = x >= 0.5;
            if (bipolar)
                return high != negative ? 1.0 : -1.0;
            return high != negative ? 1.0 : 0.0;
        }
        default:
            return 0.0; // FluidSynth reads an unknown curve as nothing
    }
}

std::optional<double> sf2NoteSourceValue (std::uint16_t word, const Sf2Note& note) noexcept
{
    if (isController (word))
        return std::nullopt;
    switch (indexOf (word))
    {
        case input::none:
            return 1.0;
        case input::velocity:
            return sf2SourceCurve (word, juce::jlimit (0, 127, note.velocity) / 128.0);
        case input::key:
            return sf2SourceCurve (word, juce::jlimit (0, 127, note.key) / 128.0);
        case input::pitchWheelRange:
            return sf2SourceCurve (word, defaultBendSemitones / 128.0);
        case input::keyPressure:
        case input::channelPressure:
        case input::pitchWheel:
            return std::nullopt;
        default:
            return 0.0;
    }
}

double sf2ModulatorAmount (const Sf2Modulator& m) noexcept
{
    return m.transform == 0 || m.transform == absoluteTransform ? (double)m.amount : 0.0;
}

bool sf2RoutedDestination (int destination) noexcept
{
    switch (destination)
    {
        case 5:  // modulation LFO to pitch
        case 6:  // vibrato depth
        case 7:  // modulation envelope to pitch
        case 8:  // cutoff
        case 9:  // Q
        case 10: // modulation LFO to cutoff
        case 11: // modulation envelope to cutoff
        case 13: // modulation LFO to volume
        case pan:
        case attenuation:
        case 51: // coarse tune
        case 52: // fine tune
            return true;
        default:
            return false;
    }
}

double sf2NoteModulation (const std::vector<Sf2Modulator>& modulators, int destination, const Sf2Note& note)
{
    auto sum = 0.0;
    for (const auto& m : modulators)
    {
        if (m.destination != destination || !isUsableSf2Modulator (m))
            continue;
        if (isController (m.source) && followedByTheStandardReading (indexOf (m.source), destination))
            continue;
        const auto a = sf2NoteSourceValue (m.source, note);
        const auto b = sf2NoteSourceValue (m.amountSource, note);
        if (!a || !b)
        {
            if (sf2RoutedDestination (destination))
                if (const auto route = sf2ControllerRoute (m, note))
                {
                    sum += route->offset;
                    continue;
                }
            const auto still = [] (std::uint16_t word, const std::optional<double>& value)
            { return value ? *value : sf2SourceCurve (word, initialControllerValue (word)); };
            const auto value = sf2ModulatorAmount (m) * still (m.source, a) * still (m.amountSource, b);
            sum += m.transform == absoluteTransform ? std::abs (value) : value;
            continue;
        }
        const auto value = sf2ModulatorAmount (m) * *a * *b;
        sum += m.transform == absoluteTransform ? std::abs (value) : value;
    }
    return sum;
}

bool sf2ReadsTheKey (std::uint16_t word) noexcept
{
    return !isController (word) && indexOf (word) == input::key;
}

bool sf2NoteModulates (const std::vector<Sf2Modulator>& modulators, int destination)
{
    const auto readsTheNote = [] (std::uint16_t word)
    { return !isController (word) && (indexOf (word) == input::velocity || indexOf (word) == input::key); };
    for (const auto& m : modulators)
        if (m.destination == destination && isUsableSf2Modulator (m) && sf2ModulatorAmount (m) != 0.0 &&
            (readsTheNote (m.source) || readsTheNote (m.amountSource)))
            return true;
    return false;
}

std::optional<Sf2ControllerRoute> sf2ControllerRoute (const Sf2Modulator& m, const Sf2Note& note)
{
    if (!isUsableSf2Modulator (m) || curveOf (m.source) != 0 || !sf2RoutedDestination (m.destination))
        return std::nullopt;

    Sf2ControllerRoute route;
    const auto index = indexOf (m.source);
    if (isController (m.source))
    {
        if (followedByTheStandardReading (index, m.destination))
            return std::nullopt;
        route.controller = "cc" + juce::String (index);
    }
    else if (index == input::channelPressure)
        route.controller = "chanaft";
    else
        return std::nullopt;

    const auto scale = sf2NoteSourceValue (m.amountSource, note);
    if (!scale)
        return std::nullopt;
    auto amount = sf2ModulatorAmount (m) * *scale;

    const auto negative = (m.source & negativeFlag) != 0, bipolar = (m.source & bipolarFlag) != 0;
    if (m.transform == absoluteTransform)
    {
        // |a x| stays a line only while the source keeps one sign.
        if (bipolar)
            return std::nullopt;
        amount = std::abs (amount);
    }

    if (bipolar)
    {
        route.amount = negative ? -2.0 * amount : 2.0 * amount;
        route.offset = negative ? amount : -amount;
    }
    else
    {
        route.amount = negative ? -amount : amount;
        route.offset = negative ? amount : 0.0;
    }
    return route;
}
} // namespace orvella::engine
