#pragma once

#include "Model/ControllerCrossfade.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvella
{
/** How a region of a file Orvella did not write loops ("loop_mode"). Unset takes the sample file's
    own loop when it has one (continuous), else no loop; the sample store resolves it. */
enum class StandardLoopMode : std::uint8_t
{
    Unset,
    NoLoop,
    OneShot,
    Continuous,
    Sustain
};

/** Which way a loop runs ("loop_type"): forward, backward, or forward and back. */
enum class StandardLoopType : std::uint8_t
{
    Forward,
    Backward,
    Alternate
};

/** How a region is stopped when another region chokes it ("off_mode"). */
enum class StandardOffMode : std::uint8_t
{
    Fast,
    Normal,
    Time
};

/** A sound made by the player instead of read from a file ("sample=*sine" ...). */
enum class StandardGenerator : std::uint8_t
{
    None,
    Sine,
    Silence,
    Noise,
    Triangle,
    Saw,
    Square
};

/** A controller condition in fractions of full scale ("lohdccN"/"hihdccN"), both ends included. */
struct StandardHdccRange
{
    int cc = 0;
    float low = 0.0f;
    float high = 1.0f;
};

/** A controller range that starts a region ("on_loccN"/"on_hiccN"), both ends included. */
struct StandardControllerTrigger
{
    int cc = 0;
    int low = 0;
    int high = 127;
};

/** Which regions of a file Orvella did not write sound, when, and from which data: everything of a
    region's playback that Orvella's own records do not hold, with the format's defaults. Read by
    readStandardPlayback; `used` is false on every region of Orvella's own files, which pay nothing
    for the rest. Key numbers are the file's, before the instrument's note offset. */
struct StandardPlayback
{
    bool used = false;

    // Keyswitches; -1 where the region sets none.
    int switchLowKey = 0; // sw_lokey..sw_hikey: the notes that select sw_last articulations
    int switchHighKey = 127;
    bool switchRangeSet = false;
    int lastLow = -1; // sw_last, or sw_lolast..sw_hilast
    int lastHigh = -1;
    int down = -1;     // sw_down: plays while that key is held
    int up = -1;       // sw_up: plays while that key is not held
    int previous = -1; // sw_previous: plays when the note-on before was that key

    // Conditions.
    int channelLow = 1; // 1..16
    int channelHigh = 16;
    int bendLow = -8192;
    int bendHigh = 8192;
    std::vector<StandardHdccRange> hdccRanges;
    int programLow = 0; // loprog..hiprog: the last program change
    int programHigh = 127;
    // on_loccN/on_hiccN: a controller moving into one of these ranges starts the region, which then
    // plays on no note (unless it is a release region, which ignores them).
    std::vector<StandardControllerTrigger> controllerTriggers;
    // xfin_loccN, xfout_loccN, xf_cccurve: a fade on a controller, followed while the region plays. It
    // never keeps the region from starting: a region faded out starts silent.
    int crossfadeController = -1;
    ControllerCrossfade crossfade;
    bool releaseKey = false;  // trigger=release_key: on note-off, whatever the pedal does
    bool offKeyboard = false; // a key range no note reaches (hikey=-1): no note plays the region

    // Chokes: a region starting in polyphony group G stops sounding regions whose offBy is G.
    std::int64_t polyphonyGroup = 0;
    std::int64_t offBy = 0;
    StandardOffMode offMode = StandardOffMode::Fast;
    double offTime = 0.006; // seconds, for StandardOffMode::Time
    int polyphony = 0;      // 0: no limit
    // note_polyphony: voices of one key in the polyphony group (0: no limit); with note_selfmask a note
    // only ends those no louder than itself.
    int notePolyphony = 0;
    bool noteSelfmask = true;

    // Pedals: which controllers hold the region's notes, and whether they do.
    int sustainController = 64; // sustain_cc
    int sostenutoController = 66; // sostenuto_cc
    bool sustainSwitch = true;   // sustain_sw
    bool sostenutoSwitch = true; // sostenuto_sw
    // sustain_lo, sostenuto_lo: a pedal is down from this value (0..127) up; by default from any value
    // above 0.
    double sustainLow = 0.5, sostenutoLow = 0.5;

    // Timing and sample data.
    double delay = 0.0; // seconds before the region starts
    double delayRandom = 0.0;
    std::int64_t offsetRandom = 0;
    bool endSet = false;
    std::int64_t end = 0;  // last frame played; below 0 the region plays nothing (it still chokes)
    std::int64_t count = 0; // times the sample plays, as a one-shot; 0: not set
    StandardLoopMode loopMode = StandardLoopMode::Unset;
    StandardLoopType loopType = StandardLoopType::Forward;
    bool reverse = false; // direction=reverse: the whole sample from its end to its start, once
    bool loopStartSet = false;
    bool loopEndSet = false;
    StandardGenerator generator = StandardGenerator::None;

    // The controllers every region follows when the file does not route them itself: CC7 volume and
    // CC11 expression on the concave curve, CC10 pan on the bipolar one.
    bool volumeFollowsCc7 = true;
    bool expressionFollowsCc11 = true;
    bool panFollowsCc10 = true;

    bool hasKeyswitch() const noexcept { return lastLow >= 0 || down >= 0 || up >= 0 || previous >= 0; }
    bool playsNothing() const noexcept { return endSet && end < 0; }
    bool isOneShot() const noexcept { return loopMode == StandardLoopMode::OneShot || count > 0; }
};

/** The instrument-wide settings of a file Orvella did not write: its `<control>` header and the
    keyswitch it starts with. `used` is false for Orvella's own files. */
struct StandardControl
{
    bool used = false;
    int noteOffset = 0;     // note_offset plus 12 per octave_offset: how far the file's keys move
    int defaultSwitch = -1; // sw_default: the sw_last key in force before any keyswitch is played
    // The value each controller takes when the instrument loads and on "reset all controllers": the
    // format's (volume 100, pan 64, expression 127, the rest 0) with set_ccN over them.
    std::array<std::uint8_t, 128> initialControllers{};
    // The same values as fractions of full scale, where set_hdccN may fall between two steps.
    std::array<float, 128> initialFractions{};
    std::vector<std::pair<int, juce::String>> controllerLabels; // label_ccN, by controller
    // The set_ccN and set_hdccN values as the file gave them, for writing them back.
    std::vector<std::pair<int, int>> setControllers;
    std::vector<std::pair<int, double>> setHighResolution;

    /** The format's initial controller values with nothing set. */
    static std::array<std::uint8_t, 128> formatInitialControllers() noexcept;
    static std::array<float, 128> formatInitialFractions() noexcept;
};
} // namespace orvella
