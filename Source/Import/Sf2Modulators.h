#pragma once

#include "Import/Sf2Reader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvella::engine
{
/** The key and velocity a zone's modulators read when its note starts. */
struct Sf2Note
{
    int key = 60;
    int velocity = 127;
};

/** Whether FluidSynth keeps a modulator: both sources are inputs it reads, the first one names an
    input, and it drives a generator rather than another modulator. */
bool isUsableSf2Modulator (const Sf2Modulator& m) noexcept;

/** A source word's curve, polarity and direction applied to an input normalised as FluidSynth
    normalises it (a 7-bit value over 128). */
double sf2SourceCurve (std::uint16_t word, double normalised) noexcept;

/** A source word's value when the note starts, or nothing for a controller the player moves while it
    sounds (a CC, channel or key pressure, the pitch wheel). "No controller" reads 1. */
std::optional<double> sf2NoteSourceValue (std::uint16_t word, const Sf2Note& note) noexcept;

/** A modulator's amount as FluidSynth uses it: 0 for a transform it does not know. */
double sf2ModulatorAmount (const Sf2Modulator& m) noexcept;

/** Whether the standard reading has a controller route for the generator (level, pan, pitch, cutoff,
    Q, the envelopes' and LFOs' depths). */
bool sf2RoutedDestination (int destination) noexcept;

/** What the zone's modulators add to a generator when the note starts, beyond its controller routes:
    those of the note in full, those of a routed controller with the controller at 0, and any other
    controller at the value a channel starts with. The controllers the standard reading follows on its
    own (volume, expression and pan) add nothing. */
double sf2NoteModulation (const std::vector<Sf2Modulator>& modulators, int destination, const Sf2Note& note);

/** Whether a source word reads the note's key. */
bool sf2ReadsTheKey (std::uint16_t word) noexcept;

/** Whether some modulator of the generator reads the note's velocity or key. */
bool sf2NoteModulates (const std::vector<Sf2Modulator>& modulators, int destination);

/** A modulator of a controller as a route of the standard reading: the route's controller ("ccN" or
    "chanaft"), the amount it adds at the controller's full value, and the constant the modulator adds
    with the controller at 0 (a falling or bipolar source has one). An amount source the note gives is
    read at the note. */
struct Sf2ControllerRoute
{
    juce::String controller;
    double amount = 0.0;
    double offset = 0.0;
};

/** The route of a modulator of a routed generator whose first source is a controller on a straight
    line; nothing for a curve, for two controllers, or for a controller the standard reading follows on
    its own. */
std::optional<Sf2ControllerRoute> sf2ControllerRoute (const Sf2Modulator& m, const Sf2Note& note);
} // namespace orvella::engine
