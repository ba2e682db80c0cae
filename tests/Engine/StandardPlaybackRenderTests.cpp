// Files Orvella did not write play the regions the SFZ format says, when it says, from the data it
// says: each case is a small instrument with samples made here, played by MIDI made here, and checked
// against what the format's definition gives: which sample sounds (by its pitch), when it starts and
// stops, which frames it reads (a ramp sample shows them) and at what pitch. Each is then saved by
// Orvella and opened again, and must play the same regions the same way and render the same.

#include "StandardSoundRig.h"
#include "../TestFixtures.h"

#include "Document/SfzWriter.h"

#include <functional>
#include <map>

using namespace orvella;
using test::MidiAt;
using test::largestDifference;
using test::Rendered;
using test::StandardRig;

namespace
{
using M = juce::MidiMessage;

// Three tones that tell the samples apart when played at their key centre, and a ramp whose every
// frame has its own value.
constexpr double toneA = 300.0, toneB = 500.0, toneC = 700.0;
constexpr int rampFrames = 4800;

double semitonesUp (double frequency, double semitones)
{
    return frequency * std::exp2 (semitones / 12.0);
}

/** Frequency of what sounds between two times; 0 when nothing does. */
double pitchBetween (const Rendered& r, double from, double to)
{
    return r.levelDb (from, to, 2) < -70.0 ? 0.0 : r.frequency (from, to);
}

/** The first and last times anything sounds; -1 when nothing does. */
double firstSound (const Rendered& r)
{
    for (int i = 0; i < r.frames(); ++i)
        if (std::abs (r.left[(size_t)i]) + std::abs (r.right[(size_t)i]) > 1.0e-5f)
            return i / test::standardRate;
    return -1.0;
}

double lastSound (const Rendered& r)
{
    for (int i = r.frames(); i-- > 0;)
        if (std::abs (r.left[(size_t)i]) + std::abs (r.right[(size_t)i]) > 1.0e-5f)
            return (i + 1) / test::standardRate;
    return -1.0;
}

/** The frames of the ramp sample the left channel read, one per output sample from the first sound
    on: the ramp holds (frame + 1) / rampFrames / 2, scaled by a level that stays the same. */
std::vector<int> rampFramesRead (const Rendered& r)
{
    std::vector<int> frames;
    const auto start = (int)std::lround (firstSound (r) * test::standardRate);
    if (start < 0 || start + 2 >= r.frames())
        return frames;
    auto end = start;
    while (end < r.frames() && std::abs (r.left[(size_t)end]) >= 1.0e-7f)
        ++end;
    // The level, from the two neighbouring frames nearest the ramp's start, where floats are exact
    // enough: the first two read forwards, the last two read backwards.
    auto nearest = start;
    for (int i = start; i + 1 < end; ++i)
        if (std::abs (r.left[(size_t)i]) + std::abs (r.left[(size_t)i + 1]) <
            std::abs (r.left[(size_t)nearest]) + std::abs (r.left[(size_t)nearest + 1]))
            nearest = i;
    const auto step = std::abs ((double)r.left[(size_t)nearest + 1] - r.left[(size_t)nearest]);
    if (!(step > 0.0))
        return frames;
    for (int i = start; i < end; ++i)
        frames.push_back ((int)std::lround (r.left[(size_t)i] / step) - 1);
    return frames;
}

/** The ramp frames read: the first, then where each run of frames read forwards (">") or backwards
    ("<") ends, and where the reading jumps to ("-"), as "first>runEnd-jumpTo<runEnd...". */
juce::String rampJourney (const Rendered& r, int maxJumps = 3)
{
    const auto frames = rampFramesRead (r);
    if (frames.empty())
        return "silent";
    juce::String out (frames.front());
    int jumps = 0, direction = 0;
    const auto runEnd = [&] (size_t i) { out << (direction < 0 ? "<" : ">") << frames[i]; };
    for (size_t i = 1; i < frames.size() && jumps < maxJumps; ++i)
    {
        const auto step = frames[i] - frames[i - 1];
        if (std::abs (step) == 1 && (direction == 0 || step == direction))
        {
            direction = step;
            continue;
        }
        runEnd (i - 1);
        if (std::abs (step) != 1)
            out << "-" << frames[i];
        direction = std::abs (step) == 1 ? step : 0;
        ++jumps;
    }
    if (jumps < maxJumps)
    {
        runEnd (frames.size() - 1);
        out << " end";
    }
    return out;
}

struct PlaybackCase
{
    const char* what;
    const char* sfz; // a file Orvella did not write; samples a.wav, b.wav, c.wav, ramp.wav, looped.wav
    std::vector<MidiAt> midi;
    double seconds;
    std::function<double (const Rendered&)> measure;
    double expected;
    double tolerance;
    std::map<juce::String, juce::String> otherFiles = {}; // more files beside the instrument
};

MidiAt on (double t, int note, int velocity = 100, int channel = 1)
{
    return { t, M::noteOn (channel, note, (juce::uint8)velocity) };
}

MidiAt off (double t, int note, int channel = 1)
{
    return { t, M::noteOff (channel, note) };
}

MidiAt cc (double t, int controller, int value)
{
    return { t, M::controllerEvent (1, controller, value) };
}

MidiAt bend (double t, int value)
{
    return { t, M::pitchWheel (1, value) };
}

MidiAt programChange (double t, int program)
{
    return { t, M::programChange (1, program) };
}

std::function<double (const Rendered&)> pitchAt (double from, double to)
{
    return [from, to] (const Rendered& r) { return pitchBetween (r, from, to); };
}

std::function<double (const Rendered&)> levelAt (double from, double to, int channel = 2)
{
    return [from, to, channel] (const Rendered& r) { return r.levelDb (from, to, channel); };
}

/** The level of one window against another of the same render, in dB. */
std::function<double (const Rendered&)> levelChange (double from, double to, double laterFrom, double laterTo)
{
    return [=] (const Rendered& r) { return r.levelDb (laterFrom, laterTo, 2) - r.levelDb (from, to, 2); };
}

void writeSamples (StandardRig& rig)
{
    rig.writeSine ("a.wav", toneA, 1.0);
    rig.writeSine ("b.wav", toneB, 1.0);
    rig.writeSine ("c.wav", toneC, 1.0);
    rig.folder.getChildFile ("tones").createDirectory();
    rig.writeSine ("tones/d.wav", toneC, 1.0);

    // 480 Hz for its loop (0.2 s, whole periods), then a tail at 720 Hz.
    juce::AudioBuffer<float> tail (1, (int)(0.8 * test::standardRate));
    for (int i = 0; i < tail.getNumSamples(); ++i)
        tail.setSample (0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * (i < 9600 ? 480.0 : 720.0) * i /
                                                     test::standardRate));
    rig.writeWav ("tail.wav", tail);

    juce::AudioBuffer<float> ramp (1, rampFrames);
    for (int i = 0; i < rampFrames; ++i)
        ramp.setSample (0, i, 0.5f * (float)(i + 1) / (float)rampFrames);
    rig.writeWav ("ramp.wav", ramp);

    // The same ramp with a loop of its own in a "smpl" chunk: frames 1000 to 1999.
    juce::StringPairArray loop;
    loop.set ("NumSampleLoops", "1");
    loop.set ("Loop0Type", "0");
    loop.set ("Loop0Start", "1000");
    loop.set ("Loop0End", "1999");
    const auto file = rig.folder.getChildFile ("looped.wav");
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), test::standardRate, 1, 32, loop, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (ramp, 0, rampFrames);
}

/** Which regions of an instrument sound, when, and from which data, as one text to compare. */
juce::String playbackOf (const engine::PlaybackInstrument& instrument)
{
    juce::String out;
    const auto& c = instrument.control;
    out << "control " << (int)c.used << " " << c.noteOffset << " " << c.defaultSwitch;
    for (const auto& [controller, value] : c.setControllers)
        out << " set_cc" << controller << "=" << value;
    for (const auto& [controller, value] : c.setHighResolution)
        out << " set_hdcc" << controller << "=" << value;
    for (const auto& [controller, label] : c.controllerLabels)
        out << " label_cc" << controller << "=" << label;
    out << "\n";
    for (const auto& r : instrument.regions)
    {
        const auto& p = r.playback;
        out << juce::File (r.filePath).getFileName() << " " << r.sampleText.fromLastOccurrenceOf ("/", false, false)
            << " keys " << r.keyLow << "-" << r.keyHigh << " vel " << r.velocityLow << "-" << r.velocityHigh
            << " centre " << r.keyCenter << " pitch " << r.transpose << "/" << r.tune << " offset " << r.offset
            << " trigger " << (int)r.trigger << " seq " << r.seqPosition << "/" << r.seqLength << " rand "
            << r.randomLow << "-" << r.randomHigh << " loop " << (int)r.loopEnabled << " " << (int)r.loopStart << "-"
            << (int)r.loopEnd << " | " << (int)p.used << " sw " << (int)p.switchRangeSet << " " << p.switchLowKey
            << "-" << p.switchHighKey << " " << p.lastLow << "-" << p.lastHigh << " " << p.down << " " << p.up << " "
            << p.previous << " chan " << p.channelLow << "-" << p.channelHigh << " bend " << p.bendLow << "-"
            << p.bendHigh << " hdcc " << (int)p.hdccRanges.size() << " cc " << (int)r.ccRanges.size() << " key "
            << (int)p.releaseKey << (int)p.offKeyboard << " choke " << (int)p.polyphonyGroup << "/" << (int)p.offBy
            << "/" << (int)p.offMode << "/" << p.offTime << "/" << p.polyphony << " delay " << p.delay << " end "
            << (int)p.endSet << (int)p.end << " count " << (int)p.count << " mode " << (int)p.loopMode << " gen "
            << (int)p.generator << " prog " << p.programLow << "-" << p.programHigh << " pedals "
            << p.sustainController << (int)p.sustainSwitch << p.sustainLow << "/" << p.sostenutoController
            << (int)p.sostenutoSwitch << p.sostenutoLow
            << " xf " << p.crossfadeController << " " << (int)p.crossfade.curve << " " << (int)p.crossfade.fadeIn.enabled
            << p.crossfade.fadeIn.low << "-" << p.crossfade.fadeIn.high << " " << (int)p.crossfade.fadeOut.enabled
            << p.crossfade.fadeOut.low << "-" << p.crossfade.fadeOut.high << " on";
        for (const auto& trigger : p.controllerTriggers)
            out << " " << trigger.cc << ":" << trigger.low << "-" << trigger.high;
        out << "\n";
    }
    return out;
}

/** The headers Orvella does not play, as text. */
juce::String unplayedHeadersOf (const sfz::SfzDocument& document)
{
    sfz::SfzDocument unplayed;
    for (const auto& section : document.sections)
        if (section.type == sfz::SfzSectionType::Unknown)
            unplayed.sections.push_back (section);
    return sfz::serialiseSfz (unplayed, {});
}

/** Saves what the rig has loaded and opens the saved file: a file Orvella did not write must keep
    its regions, triggers and sample data (unless an edit of its group moved them into the regions)
    and the headers it does not play, in the format's reading, and render as it did; so must the
    state text a host keeps. */
void expectSavedPlaysTheSame (StandardRig& rig, const std::vector<MidiAt>& midi, double seconds,
                              const Rendered& original, bool sameRegions = true)
{
    // The save replaces what the engine holds with what it wrote: take the original's first.
    const auto playback = playbackOf (*rig.engine.getPlaybackInstrument());
    const auto unplayed = unplayedHeadersOf (rig.engine.getDocument());
    fx::FxState racks;
    racks.reset();
    const auto state = rig.engine.getStateDocumentText (racks, {});
    const auto saved = rig.folder.getChildFile ("Saved" + juce::String (rig.loads) + ".sfz");
    juce::String error;
    ASSERT_TRUE (rig.engine.saveSfzTo (saved, racks, &error, {})) << error;
    const auto text = saved.loadFileAsString();
    // The marker line first, ended as the file ends its lines.
    EXPECT_TRUE (text.upToFirstOccurrenceOf ("\n", false, false).trimEnd() == sfz::dialect_lines::standardTone) << text;
    // A fresh engine, as when the user opens the saved file.
    StandardRig reopened;
    reopened.volumeFaderUp = rig.volumeFaderUp;
    ASSERT_TRUE (reopened.engine.loadSfzFile (saved, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {})) << error;
    ASSERT_EQ (reopened.engine.getDocument().dialect, sfz::SfzDialect::Standard);
    if (sameRegions)
    {
        EXPECT_EQ (playbackOf (*reopened.engine.getPlaybackInstrument()), playback) << "saved as:\n" << text;
    }
    EXPECT_EQ (unplayedHeadersOf (reopened.engine.getDocument()), unplayed);
    EXPECT_LT (largestDifference (reopened.render (midi, seconds), original), 1.0e-4) << "saved as:\n" << text;

    // A host restores the state text the engine gives it: the same reading again.
    StandardRig restored;
    restored.volumeFaderUp = rig.volumeFaderUp;
    ASSERT_TRUE (restored.engine.loadSfzText (state, saved, InstrumentPlaybackMode::Tone, &error)) << error;
    ASSERT_EQ (restored.engine.getDocument().dialect, sfz::SfzDialect::Standard);
    if (sameRegions)
    {
        EXPECT_EQ (playbackOf (*restored.engine.getPlaybackInstrument()), playback) << "state:\n" << state;
    }
    EXPECT_LT (largestDifference (restored.render (midi, seconds), original), 1.0e-4) << "state:\n" << state;
}

void runCases (const std::vector<PlaybackCase>& cases, bool volumeFaderUp = true)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StandardRig rig;
        rig.volumeFaderUp = volumeFaderUp;
        writeSamples (rig);
        for (const auto& [name, text] : c.otherFiles)
        {
            const auto file = rig.folder.getChildFile (name);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }
        if (!rig.load (c.sfz))
            continue;
        const auto rendered = rig.render (c.midi, c.seconds);
        EXPECT_NEAR (c.measure (rendered), c.expected, c.tolerance) << c.sfz;
        expectSavedPlaysTheSame (rig, c.midi, c.seconds, rendered);
    }
}
} // namespace

TEST (StandardPlayback, HeadersInheritanceAndPreprocessingDecideWhatPlays)
{
    const auto tone = pitchAt (0.1, 0.3);
    runCases ({
        { "a region's tune=0 undoes a global tune=100", "<global> tune=100 <group> <region> sample=a.wav tune=0",
          { on (0, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "the global tune reaches a region that sets none", "<global> tune=100 <group> <region> sample=a.wav",
          { on (0, 60), off (0.4, 60) }, 0.4, tone, semitonesUp (toneA, 1), 1.0 },
        { "a master's transpose over the global one",
          "<global> transpose=12 <master> transpose=-12 <group> <region> sample=a.wav", { on (0, 60), off (0.4, 60) },
          0.4, tone, semitonesUp (toneA, -12), 1.0 },
        { "a one-key region keeps the key centre 60",
          "<group> <region> sample=a.wav lokey=62 hikey=62", { on (0, 62), off (0.4, 62) }, 0.4, tone,
          semitonesUp (toneA, 2), 1.0 },
        { "note_offset moves the file's keys", "<control> note_offset=12 <group> <region> sample=a.wav key=60",
          { on (0, 72), off (0.4, 72) }, 0.4, tone, toneA, 1.0 },
        { "octave_offset=-1 makes the file's C4 MIDI note 48, with a comment after the key",
          "<control>\noctave_offset=-1\n<group>\n<region> sample=a.wav key=c4 // middle C\n",
          { on (0, 48), off (0.4, 48) }, 0.4, tone, toneA, 1.0 },
        { "octave_offset moves a key range and its centre alike",
          "<control> octave_offset=1 <group> <region> sample=a.wav lokey=c4 hikey=c5 pitch_keycenter=c4",
          { on (0, 74), off (0.4, 74) }, 0.4, tone, semitonesUp (toneA, 2), 1.0 },
        { "default_path before the sample's own path",
          "<control> default_path=tones/ <group> <region> sample=d.wav key=60", { on (0, 60), off (0.4, 60) }, 0.4,
          tone, toneC, 1.0 },
        { "directives where they stand: two defines on a line, an include after a header",
          "#define $KEY 64  #define $SAMPLE b\n<group> #include \"map/keys.sfz\"", { on (0, 64), off (0.4, 64) },
          0.4, tone, toneB, 1.0, { { "map/keys.sfz", "<region> sample=$SAMPLE.wav key=$KEY" } } },
        { "two includes on one line", "<group>\n#include \"low.sfz\" #include \"high.sfz\"",
          { on (0, 62), off (0.4, 62) }, 0.4, tone, toneB, 1.0,
          { { "low.sfz", "<region> sample=a.wav key=60" }, { "high.sfz", "<region> sample=b.wav key=62" } } },
        { "regions in included files with defines",
          "#define $KEY 64\n#define $SAMPLE b\n<group>\n#include \"map/keys.sfz\"", { on (0, 64), off (0.4, 64) },
          0.4, tone, toneB, 1.0, { { "map/keys.sfz", "<region> sample=$SAMPLE.wav key=$KEY" } } },
        { "a master's sample reaches the regions of its groups",
          "<master> sample=a.wav <group> <region> key=60 <master> <group> <region> key=62",
          { on (0, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "set_cc gives a controller its value from the start",
          "<control> set_cc20=100 label_cc20=Air <group> <region> sample=a.wav key=60 locc20=90",
          { on (0, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "curve and effect headers change nothing",
          "<group> <region> sample=a.wav key=60 <curve> curve_index=7 v000=0 v127=1 <effect> type=lofi",
          { on (0, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "a new master does not keep the one before",
          "<master> sample=a.wav <group> <region> key=60 <master> <group> <region> key=62",
          { on (0, 62), off (0.4, 62) }, 0.4, tone, 0.0, 0.5 },
    });
}

TEST (StandardPlayback, KeyswitchesChokesAndConditionsChooseTheRegion)
{
    const auto tone = pitchAt (0.25, 0.35);
    const auto db = [] (double gain) { return 20.0 * std::log10 (gain); };
    const char* perKeyRoundRobin = "<group> seq_length=2 "
                                   "<region> sample=a.wav key=60 seq_position=1 <region> sample=b.wav key=60 seq_position=2 "
                                   "<region> sample=a.wav key=62 seq_position=1 <region> sample=b.wav key=62 seq_position=2";
    const std::vector<MidiAt> alternatingKeys = { on (0.0, 60), off (0.1, 60), on (0.1, 62), off (0.2, 62),
                                                  on (0.2, 60), off (0.3, 60), on (0.3, 62), off (0.4, 62) };
    const char* articulations = "<global> sw_lokey=36 sw_hikey=38 sw_default=36 "
                                "<group> sw_last=36 <region> sample=a.wav key=60 "
                                "<group> sw_last=37 <region> sample=b.wav key=60 "
                                "<group> sw_last=38 <region> sample=c.wav key=60";
    runCases ({
        { "sw_default selects the articulation before any keyswitch", articulations,
          { on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "the last keyswitch pressed selects it", articulations,
          { on (0.0, 37), off (0.05, 37), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneB, 1.0 },
        { "it stays after its key is let go, until another", articulations,
          { on (0.0, 38), off (0.05, 38), on (0.1, 37), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneB, 1.0 },
        { "a key outside sw_lokey..sw_hikey is no keyswitch", articulations,
          { on (0.0, 37), off (0.05, 37), on (0.1, 40), off (0.15, 40), on (0.2, 60), off (0.4, 60) }, 0.4, tone,
          toneB, 1.0 },
        { "without sw_default nothing sounds before a keyswitch",
          "<group> sw_last=36 <region> sample=a.wav key=60", { on (0.2, 60), off (0.4, 60) }, 0.4, tone, 0.0, 0.5 },
        { "sw_down plays while its key is held",
          "<group> <region> sample=b.wav key=60 sw_down=36 <region> sample=a.wav key=60 sw_up=36",
          { on (0.0, 36), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneB, 1.0 },
        { "sw_up plays while its key is not held",
          "<group> <region> sample=b.wav key=60 sw_down=36 <region> sample=a.wav key=60 sw_up=36",
          { on (0.0, 36), off (0.1, 36), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "sw_previous plays after that note",
          "<group> <region> sample=b.wav key=60 sw_previous=62 <region> sample=c.wav key=62",
          { on (0.0, 62), off (0.1, 62), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneB, 1.0 },
        { "sw_previous stays silent after another note",
          "<group> <region> sample=b.wav key=60 sw_previous=62 <region> sample=c.wav key=61",
          { on (0.0, 61), off (0.1, 61), on (0.2, 60), off (0.4, 60) }, 0.4, tone, 0.0, 0.5 },
        { "a note played again on its key lets the first ring on",
          "<group> <region> sample=a.wav key=60", { on (0.0, 60), on (0.1, 60), off (0.4, 60) }, 0.4,
          levelChange (0.05, 0.1, 0.15, 0.2), 6.02, 0.1 },
        { "group and off_by choke a monophonic line",
          "<group> group=1 off_by=1 <region> sample=a.wav key=60 <region> sample=b.wav key=62",
          { on (0.0, 60), on (0.2, 62), off (0.4, 60), off (0.4, 62) }, 0.4, tone, toneB, 1.0 },
        { "a choke stops the first sound within a few milliseconds",
          "<group> <region> sample=a.wav key=60 off_by=2 <region> sample=b.wav key=62 group=2 end=-1",
          { on (0.0, 60), on (0.2, 62), off (0.4, 60), off (0.4, 62) }, 0.4, levelAt (0.21, 0.4), -200.0, 1.0 },
        { "off_mode=normal lets the choked region release",
          "<group> ampeg_release=1 <region> sample=a.wav key=60 off_by=2 off_mode=normal "
          "<region> sample=b.wav key=62 group=2 end=-1",
          { on (0.0, 60), on (0.2, 62), off (0.5, 60), off (0.5, 62) }, 0.5, tone, toneA, 1.0 },
        { "regions of one note-on never choke each other: both sound",
          "<group> group=1 off_by=1 <region> sample=a.wav key=60 <region> sample=a.wav key=60",
          { cc (0.0, 7, 127), on (0.0, 60, 127), off (0.4, 60) }, 0.4, levelAt (0.1, 0.3), -9.03 + 6.02, 0.1 },
        { "lochan and hichan: channel 1 is outside 2..3",
          "<group> lochan=2 hichan=3 <region> sample=a.wav key=60", { on (0.2, 60), off (0.4, 60) }, 0.4, tone, 0.0,
          0.5 },
        { "lochan and hichan: channel 3 plays", "<group> lochan=2 hichan=3 <region> sample=a.wav key=60",
          { on (0.2, 60, 100, 3), off (0.4, 60, 3) }, 0.4, tone, toneA, 1.0 },
        { "lobend: the wheel at rest is below 4096", "<group> <region> sample=a.wav key=60 lobend=4096",
          { on (0.2, 60), off (0.4, 60) }, 0.4, tone, 0.0, 0.5 },
        { "lobend: the wheel up plays", "<global> bend_up=0 <group> <region> sample=a.wav key=60 lobend=4096",
          { bend (0.0, 8192 + 6000), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "lohdcc in fractions of full scale", "<group> <region> sample=a.wav key=60 lohdcc1=0.5",
          { cc (0.0, 1, 70), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneA, 1.0 },
        { "hihdcc below the controller", "<group> <region> sample=a.wav key=60 hihdcc1=0.5",
          { cc (0.0, 1, 70), on (0.2, 60), off (0.4, 60) }, 0.4, tone, 0.0, 0.5 },
        { "trigger=first: not while another key is held",
          "<group> <region> sample=a.wav key=60 trigger=first <region> sample=c.wav key=62",
          { on (0.0, 62), on (0.2, 60), off (0.4, 60), off (0.4, 62) }, 0.4,
          [] (const Rendered& r) { return r.levelDb (0.25, 0.35, 2) - r.levelDb (0.1, 0.2, 2); }, 0.0, 0.1 },
        { "trigger=legato: only while another key is held",
          "<group> <region> sample=a.wav key=60 trigger=legato <region> sample=c.wav key=62",
          { on (0.0, 62), on (0.2, 60), off (0.4, 60), off (0.4, 62) }, 0.4,
          [] (const Rendered& r) { return r.levelDb (0.25, 0.35, 2) - r.levelDb (0.1, 0.2, 2) > 2.0 ? 1.0 : 0.0; }, 1.0,
          0.0 },
        { "trigger=release plays at note-off", "<group> <region> sample=a.wav key=60 trigger=release",
          { on (0.0, 60), off (0.1, 60) }, 0.4, firstSound, 0.1, 0.001 },
        { "trigger=release waits for the pedal", "<group> <region> sample=a.wav key=60 trigger=release",
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.2, 64, 0) }, 0.4, firstSound, 0.2, 0.001 },
        { "trigger=release_key does not", "<group> <region> sample=a.wav key=60 trigger=release_key",
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.2, 64, 0) }, 0.4, firstSound, 0.1, 0.001 },
        { "controller 132 is the note-off velocity of a release region",
          "<group> <region> sample=a.wav key=60 trigger=release volume_oncc132=-12",
          { on (0.0, 60, 127), { 0.1, M::noteOff (1, 60, (juce::uint8)127) } }, 0.4, levelAt (0.15, 0.3), -9.03 - 12.0,
          0.1 },
        { "a note-on at velocity 0 ends the note at note-off velocity 64",
          "<group> <region> sample=a.wav key=60 trigger=release volume_oncc132=-12.7",
          { on (0.0, 60, 127), { 0.1, M::noteOn (1, 60, (juce::uint8)0) } }, 0.4, levelAt (0.15, 0.3),
          -9.03 - 6.4, 0.1 },
        { "loprog..hiprog: silent before a program change in the range",
          "<group> <region> sample=a.wav key=60 loprog=5 hiprog=6", { on (0.2, 60), off (0.4, 60) }, 0.4, firstSound,
          -1.0, 0.0 },
        { "loprog..hiprog: plays after one", "<group> <region> sample=a.wav key=60 loprog=5 hiprog=6",
          { programChange (0.0, 5), on (0.2, 60), off (0.4, 60) }, 0.4, firstSound, 0.2, 0.001 },
        { "on_locc..on_hicc: CC21 moving to 100 starts the region",
          "<group> <region> sample=a.wav on_locc21=64 on_hicc21=127", { cc (0.1, 21, 100) }, 0.4, firstSound, 0.1,
          0.001 },
        { "on_locc..on_hicc: no note starts it", "<group> <region> sample=a.wav on_locc21=64 on_hicc21=127",
          { on (0.0, 60), off (0.3, 60) }, 0.4, firstSound, -1.0, 0.0 },
        { "on_locc..on_hicc: a value below the range does not", "<group> <region> sample=a.wav on_locc21=64 on_hicc21=127",
          { cc (0.1, 21, 30) }, 0.4, firstSound, -1.0, 0.0 },
        { "on_locc..on_hicc: moving within the range starts nothing more",
          "<group> <region> sample=a.wav on_locc21=64 on_hicc21=127", { cc (0.1, 21, 100), cc (0.2, 21, 120) }, 0.4,
          levelChange (0.12, 0.18, 0.25, 0.35), 0.0, 0.1 },
        { "start_locc..start_hicc are the same", "<group> <region> sample=a.wav start_locc21=64 start_hicc21=127",
          { cc (0.1, 21, 100) }, 0.4, firstSound, 0.1, 0.001 },
        { "seq_position alternates as today",
          "<group> seq_length=2 <region> sample=a.wav key=60 seq_position=1 "
          "<region> sample=b.wav key=60 seq_position=2",
          { on (0.0, 60), off (0.1, 60), on (0.2, 60), off (0.4, 60) }, 0.4, tone, toneB, 1.0 },
        // Each region counts the note-ons of its own keys: 60, 62, 60, 62 play A, A, B, B.
        { "round robins count per region: the second key starts at its first", perKeyRoundRobin, alternatingKeys,
          0.4, pitchAt (0.12, 0.18), toneA, 1.0 },
        { "round robins count per region: the first key's second note", perKeyRoundRobin, alternatingKeys, 0.4,
          pitchAt (0.22, 0.28), toneB, 1.0 },
        { "note_polyphony=1: a new note of the key ends the sounding one",
          "<group> note_polyphony=1 <region> sample=a.wav key=60", { on (0.0, 60), on (0.1, 60), off (0.4, 60) },
          0.4, levelChange (0.05, 0.1, 0.15, 0.2), 0.0, 0.1 },
        { "note_polyphony=2 lets two sound", "<group> note_polyphony=2 <region> sample=a.wav key=60",
          { on (0.0, 60), on (0.1, 60), on (0.2, 60), off (0.4, 60) }, 0.4, levelChange (0.05, 0.1, 0.25, 0.3), 6.02,
          0.1 },
        { "note_selfmask: a softer note leaves a louder one sounding",
          "<group> note_polyphony=1 <region> sample=a.wav key=60", { on (0.0, 60, 100), on (0.1, 60, 50), off (0.4, 60) },
          0.4, levelChange (0.05, 0.1, 0.15, 0.2), db (1.0 + 0.25), 0.1 },
        { "note_selfmask=off: the softer note ends it",
          "<group> note_polyphony=1 note_selfmask=off <region> sample=a.wav key=60",
          { on (0.0, 60, 100), on (0.1, 60, 50), off (0.4, 60) }, 0.4, levelChange (0.05, 0.1, 0.15, 0.2), db (0.25),
          0.1 },
        { "note_polyphony counts in each polyphony group",
          "<group> note_polyphony=1 <region> sample=a.wav key=60 group=1 <region> sample=a.wav key=60 group=2",
          { cc (0.0, 7, 127), on (0.0, 60, 127), on (0.1, 60, 127), off (0.4, 60) }, 0.4, levelAt (0.15, 0.2),
          -9.03 + 6.02, 0.1 },
    });
}

TEST (StandardPlayback, TimingAndSampleDataFollowTheFormat)
{
    runCases ({
        { "delay postpones the start", "<group> <region> sample=a.wav key=60 delay=0.1",
          { on (0.0, 60), off (0.4, 60) }, 0.4, firstSound, 0.1, 0.0005 },
        { "a note-off within the delay keeps the region silent", "<group> <region> sample=a.wav key=60 delay=0.2",
          { on (0.0, 60), off (0.1, 60) }, 0.4, firstSound, -1.0, 0.0 },
        { "offset starts at its frame", "<group> <region> sample=ramp.wav key=60 offset=1200",
          { on (0.0, 60), off (0.02, 60) }, 0.01,
          [] (const Rendered& r) { return rampFramesRead (r).empty() ? -1.0 : (double)rampFramesRead (r).front(); },
          1200.0, 0.0 },
        { "delay_onccN: longer as the controller rises", "<group> <region> sample=a.wav key=60 delay_oncc21=0.1",
          { cc (0.0, 21, 127), on (0.0, 60), off (0.4, 60) }, 0.4, firstSound, 0.1, 0.0005 },
        { "delay_oncc131: by the note-on velocity", "<group> <region> sample=a.wav key=60 delay_oncc131=0.127",
          { on (0.0, 60, 100), off (0.4, 60) }, 0.4, firstSound, 0.1, 0.0005 },
        { "offset_onccN starts further into the sample", "<group> <region> sample=ramp.wav key=60 offset_oncc21=1200",
          { cc (0.0, 21, 127), on (0.0, 60), off (0.02, 60) }, 0.01,
          [] (const Rendered& r) { return rampFramesRead (r).empty() ? -1.0 : (double)rampFramesRead (r).front(); },
          1200.0, 0.0 },
        { "offset_ccN is the same", "<group> <region> sample=ramp.wav key=60 offset=100 offset_cc21=1200",
          { cc (0.0, 21, 64), on (0.0, 60), off (0.02, 60) }, 0.01,
          [] (const Rendered& r) { return rampFramesRead (r).empty() ? -1.0 : (double)rampFramesRead (r).front(); },
          100.0 + std::floor (1200.0 * 64.0 / 127.0), 0.0 },
        { "loop_sustain plays past its loop in the release: its 720 Hz tail",
          "<group> ampeg_release=1 <region> sample=tail.wav key=60 loop_mode=loop_sustain loop_start=4800 "
          "loop_end=9599",
          { on (0.0, 60), off (0.25, 60) }, 0.6, pitchAt (0.35, 0.5), 720.0, 2.0 },
        { "end is the last frame played", "<group> <region> sample=ramp.wav key=60 end=2399",
          { on (0.0, 60), off (0.2, 60) }, 0.2, lastSound, 2400.0 / test::standardRate, 1.0 / test::standardRate },
        { "end=-1 plays nothing", "<group> <region> sample=a.wav key=60 end=-1", { on (0.0, 60), off (0.2, 60) },
          0.2, firstSound, -1.0, 0.0 },
        { "count plays the sample that many times, whatever the note-off",
          "<group> <region> sample=ramp.wav key=60 count=2", { on (0.0, 60), off (0.01, 60) }, 0.4, lastSound,
          2.0 * rampFrames / test::standardRate, 1.0 / test::standardRate },
        { "one_shot plays to the end", "<group> <region> sample=ramp.wav key=60 loop_mode=one_shot",
          { on (0.0, 60), off (0.01, 60) }, 0.4, lastSound, rampFrames / test::standardRate,
          1.0 / test::standardRate },
        { "a sample without loop plays once: no_loop", "<group> <region> sample=ramp.wav key=60",
          { on (0.0, 60), off (0.4, 60) }, 0.4, lastSound, rampFrames / test::standardRate,
          1.0 / test::standardRate },
        { "*sine plays the key centre's pitch at its own key", "<group> <region> sample=*sine key=69",
          { on (0.0, 69), off (0.4, 69) }, 0.4, pitchAt (0.1, 0.3), 440.0, 0.5 },
        { "*sine an octave up", "<group> <region> sample=*sine key=69 hikey=81",
          { on (0.0, 81), off (0.4, 81) }, 0.4, pitchAt (0.1, 0.3), 880.0, 1.0 },
        { "*silence is silent", "<group> <region> sample=*silence key=60", { on (0.0, 60), off (0.4, 60) }, 0.4,
          firstSound, -1.0, 0.0 },
        { "*noise sounds", "<group> <region> sample=*noise key=60 amp_veltrack=0",
          { cc (0.0, 7, 127), on (0.0, 60), off (0.4, 60) }, 0.4, levelAt (0.1, 0.3, 0), -4.77, 0.5 },
        // The other waves at their pitch, and at the level of the unit-peak wave (a square's is 0 dB,
        // a saw's and a triangle's -4.77 dB).
        { "*saw plays the key centre's pitch", "<group> <region> sample=*saw key=69", { on (0.0, 69), off (0.4, 69) },
          0.4, pitchAt (0.1, 0.3), 440.0, 0.5 },
        { "*square an octave up", "<group> <region> sample=*square key=69 hikey=81", { on (0.0, 81), off (0.4, 81) },
          0.4, pitchAt (0.1, 0.3), 880.0, 1.0 },
        { "*triangle a fifth down", "<group> <region> sample=*triangle lokey=50 hikey=69 pitch_keycenter=69",
          { on (0.0, 62), off (0.4, 62) }, 0.4, pitchAt (0.1, 0.3), semitonesUp (440.0, -7), 0.5 },
        { "*saw's level", "<group> <region> sample=*saw key=60 amp_veltrack=0",
          { cc (0.0, 7, 127), on (0.0, 60), off (0.4, 60) }, 0.4, levelAt (0.1, 0.3, 0), -4.77, 0.1 },
        { "*square's level", "<group> <region> sample=*square key=60 amp_veltrack=0",
          { cc (0.0, 7, 127), on (0.0, 60), off (0.4, 60) }, 0.4, levelAt (0.1, 0.3, 0), 0.0, 0.1 },
        { "*tri, the triangle's other name, and its level", "<group> <region> sample=*tri key=60 amp_veltrack=0",
          { cc (0.0, 7, 127), on (0.0, 60), off (0.4, 60) }, 0.4, levelAt (0.1, 0.3, 0), -4.77, 0.1 },
        { "pitch_keytrack=-100 falls an octave for each octave up", "<group> <region> sample=a.wav pitch_keytrack=-100",
          { on (0.0, 72), off (0.4, 72) }, 0.4, pitchAt (0.1, 0.3), toneA / 2.0, 0.5 },
        { "pitch_keytrack beyond two semitones a key", "<group> <region> sample=a.wav pitch_keytrack=1200",
          { on (0.0, 61), off (0.4, 61) }, 0.4, pitchAt (0.1, 0.3), toneA * 2.0, 1.0 },
    });
}

TEST (StandardPlayback, LoopsComeFromTheFileWhereTheInstrumentSetsNone)
{
    const auto journey = [] (const char* sfz, std::vector<MidiAt> midi, double seconds)
    {
        StandardRig rig;
        writeSamples (rig);
        if (!rig.load (sfz))
            return juce::String ("not loaded");
        const auto rendered = rig.render (midi, seconds);
        expectSavedPlaysTheSame (rig, midi, seconds, rendered);
        return rampJourney (rendered);
    };
    const std::vector<MidiAt> held = { on (0.0, 60), off (1.0, 60) };

    // Frames are read one per output sample; after the loop end the reading goes back to its start.
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60", held, 0.1), "0>1999-1000>1999-1000>1999-1000");
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60 loop_mode=no_loop", held, 0.2), "0>4799 end");
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60 loop_start=100 loop_end=199", held, 0.01),
               "0>199-100>199-100>199-100");
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60 loop_end=1499", held, 0.1),
               "0>1499-1000>1499-1000>1499-1000");
    EXPECT_EQ (journey ("<group> <region> sample=ramp.wav key=60 loop_mode=loop_continuous", held, 0.3),
               "0>4799-0>4799-0>4799 end");

    // loop_type: a backward loop turns at its last frame and runs back from there to its start over and
    // over; an alternate one runs back and forth. direction=reverse plays the whole sample from its end
    // (the offset counted from there) to its start, once, whatever its loop.
    const auto backward = "<group> <region> sample=looped.wav key=60 loop_type=backward";
    EXPECT_EQ (journey (backward, held, 0.1), "0>1999<1000-1999<1000-1999");
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60 looptype=alternate", held, 0.1),
               "0>1999<1000>1999");
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60 loop_direction=reverse", held, 0.1),
               "0>1999<1000-1999<1000-1999");
    EXPECT_EQ (journey ("<group> <region> sample=looped.wav key=60 direction=reverse", held, 0.2), "4799<0 end");
    EXPECT_EQ (journey ("<group> <region> sample=ramp.wav key=60 direction=reverse offset=1000", held, 0.2),
               "3799<0 end");

    // loop_sustain leaves the loop at the note-off (frame 1400 of its second pass, 0.05 s in) and plays
    // on to the sample's end; loop_continuous keeps looping through the release.
    const auto stops = [] (const char* sfz)
    {
        StandardRig rig;
        writeSamples (rig);
        if (!rig.load (sfz))
            return -1.0;
        const std::vector<MidiAt> midi = { on (0.0, 60), off (0.05, 60) };
        const auto rendered = rig.render (midi, 0.3);
        expectSavedPlaysTheSame (rig, midi, 0.3, rendered);
        return lastSound (rendered);
    };
    EXPECT_NEAR (stops ("<group> ampeg_release=100 <region> sample=looped.wav key=60 loop_mode=loop_sustain"),
                 (2000 + 400 + 3400) / test::standardRate, 1.0 / test::standardRate);
    // Running backwards at the note-off (frame 1598 of its first way back), it plays on forwards from there.
    EXPECT_NEAR (stops ("<group> ampeg_release=100 <region> sample=looped.wav key=60 loop_mode=loop_sustain "
                        "loop_type=backward"),
                 (2000 + 400 + 3202) / test::standardRate, 1.0 / test::standardRate);
    EXPECT_NEAR (stops ("<group> ampeg_release=100 <region> sample=looped.wav key=60 loop_mode=loop_continuous"), 0.3,
                 1.0 / test::standardRate);
    EXPECT_NEAR (stops ("<group> ampeg_release=100 <region> sample=looped.wav key=60"), 0.3, 1.0 / test::standardRate);
}


TEST (StandardPlayback, MidiControllersActAsTheFormatSaysWithoutAnOpcode)
{
    // Volume and expression follow the concave curve (the square of the value), pan the bipolar one;
    // the volume starts at 100, the expression at 127.
    const auto concaveDb = [] (double from, double to) { return 40.0 * std::log10 (to / from); };
    const auto rightSilent = [] (const Rendered& r) { return r.levelDb (0.25, 0.35, 1) < -90.0 ? 1.0 : 0.0; };
    const auto leftSounds = [] (const Rendered& r) { return r.levelDb (0.25, 0.35, 0) > -30.0 ? 1.0 : 0.0; };
    const char* plain = "<group> <region> sample=a.wav key=60";
    const auto change = levelChange (0.1, 0.18, 0.25, 0.35);
    runCases ({
        { "the volume starts at 100: CC7 to 127 raises it", plain, { on (0.0, 60), cc (0.2, 7, 127), off (0.4, 60) },
          0.4, change, concaveDb (100, 127), 0.1 },
        { "CC7 volume", plain, { on (0.0, 60), cc (0.2, 7, 50), off (0.4, 60) }, 0.4, change, concaveDb (100, 50), 0.1 },
        { "CC11 expression", plain, { on (0.0, 60), cc (0.2, 11, 64), off (0.4, 60) }, 0.4, change,
          concaveDb (127, 64), 0.1 },
        { "CC10 at 0 pans hard left: nothing on the right", plain,
          { on (0.0, 60), cc (0.2, 10, 0), off (0.4, 60) }, 0.4, rightSilent, 1.0, 0.0 },
        { "and the left still sounds", plain, { on (0.0, 60), cc (0.2, 10, 0), off (0.4, 60) }, 0.4, leftSounds, 1.0,
          0.0 },
        { "CC64 holds a released note until the pedal goes up", plain,
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.3, 64, 0) }, 0.5, lastSound, 0.301, 0.002 },
        { "sustain_sw=off: the pedal does not hold the region", "<group> <region> sample=a.wav key=60 sustain_sw=off",
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.3, 64, 0) }, 0.5, lastSound, 0.101, 0.002 },
        { "sustain_cc: another controller is the region's pedal", "<group> <region> sample=a.wav key=60 sustain_cc=4",
          { cc (0.0, 4, 127), on (0.0, 60), off (0.1, 60), cc (0.3, 4, 0) }, 0.5, lastSound, 0.301, 0.002 },
        { "sustain_cc: and CC64 holds it no more", "<group> <region> sample=a.wav key=60 sustain_cc=4",
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.3, 64, 0) }, 0.5, lastSound, 0.101, 0.002 },
        { "the sostenuto pedal holds the keys down as it goes down", plain,
          { on (0.0, 60), cc (0.05, 66, 127), off (0.1, 60), cc (0.3, 66, 0) }, 0.5, lastSound, 0.301, 0.002 },
        { "but not a key pressed after it", plain,
          { cc (0.0, 66, 127), on (0.05, 60), off (0.1, 60), cc (0.3, 66, 0) }, 0.5, lastSound, 0.101, 0.002 },
        { "sostenuto_sw=off: the region ignores it", "<group> <region> sample=a.wav key=60 sostenuto_sw=off",
          { on (0.0, 60), cc (0.05, 66, 127), off (0.1, 60), cc (0.3, 66, 0) }, 0.5, lastSound, 0.101, 0.002 },
        { "a pedal is down from any value above 0", plain,
          { cc (0.0, 64, 30), on (0.0, 60), off (0.1, 60), cc (0.3, 64, 0) }, 0.5, lastSound, 0.301, 0.002 },
        { "sustain_lo=64: a pedal at 30 holds nothing", "<group> <region> sample=a.wav key=60 sustain_lo=64",
          { cc (0.0, 64, 30), on (0.0, 60), off (0.1, 60), cc (0.3, 64, 0) }, 0.5, lastSound, 0.101, 0.002 },
        { "sustain_lo=64: the note ends as the pedal passes below it",
          "<group> <region> sample=a.wav key=60 sustain_lo=64",
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.3, 64, 40), cc (0.4, 64, 0) }, 0.5, lastSound, 0.301,
          0.002 },
        { "the sostenuto pedal at 30 is down", plain,
          { on (0.0, 60), cc (0.05, 66, 30), off (0.1, 60), cc (0.3, 66, 0) }, 0.5, lastSound, 0.301, 0.002 },
        { "sostenuto_lo=64: at 30 it is not", "<group> <region> sample=a.wav key=60 sostenuto_lo=64",
          { on (0.0, 60), cc (0.05, 66, 30), off (0.1, 60), cc (0.3, 66, 0) }, 0.5, lastSound, 0.101, 0.002 },
        { "a release region waits for a pedal half down", "<group> <region> sample=a.wav key=60 trigger=release",
          { cc (0.0, 64, 30), on (0.0, 60), off (0.1, 60), cc (0.2, 64, 0) }, 0.4, firstSound, 0.2, 0.001 },
        { "and with sustain_lo=64 starts as the pedal passes below it",
          "<group> <region> sample=a.wav key=60 trigger=release sustain_lo=64",
          { cc (0.0, 64, 127), on (0.0, 60), off (0.1, 60), cc (0.2, 64, 40), cc (0.3, 64, 0) }, 0.4, firstSound, 0.2,
          0.001 },
        { "CC123 stops the notes", plain, { on (0.0, 60), cc (0.2, 123, 0), off (0.45, 60) }, 0.5, lastSound, 0.201,
          0.002 },
        { "CC121 resets the expression to 127", plain,
          { cc (0.0, 11, 64), on (0.0, 60), cc (0.2, 121, 0), off (0.4, 60) }, 0.4, change, concaveDb (64, 127), 0.1 },
        { "a file's own route of CC7 replaces the default one",
          "<group> <region> sample=a.wav key=60 amplitude_oncc7=0", { on (0.0, 60), cc (0.2, 7, 20), off (0.4, 60) },
          0.4, change, 0.0, 0.1 },
    },
              false);
}

TEST (StandardPlayback, ControllerCrossfadesStartEveryRegionAndFadeItAsTheControllerMoves)
{
    const auto full = -9.030899869919436; // the sine at full level, both channels
    const auto held = levelAt (0.25, 0.35);
    const auto half = 64.0 / 127.0;
    runCases ({
        { "a fade-in on CC1: played with CC1 at 0, it is heard once CC1 rises",
          "<group> <region> sample=a.wav key=60 xfin_locc1=0 xfin_hicc1=127",
          { on (0.0, 60, 127), cc (0.2, 1, 127), off (0.4, 60) }, 0.4, held, full, 0.05 },
        { "and silent until then", "<group> <region> sample=a.wav key=60 xfin_locc1=0 xfin_hicc1=127",
          { on (0.0, 60, 127), cc (0.2, 1, 127), off (0.4, 60) }, 0.4, firstSound, 0.2, 0.002 },
        { "a fade-in above the controller's value still starts the region",
          "<group> <region> sample=a.wav key=60 xfin_locc1=64 xfin_hicc1=100",
          { on (0.0, 60, 127), cc (0.2, 1, 127), off (0.4, 60) }, 0.4, held, full, 0.05 },
        { "half way along the power curve: half the power",
          "<group> <region> sample=a.wav key=60 xfin_locc1=0 xfin_hicc1=127",
          { cc (0.0, 1, 64), on (0.0, 60, 127), off (0.4, 60) }, 0.4, held, full + 10.0 * std::log10 (half), 0.05 },
        { "xf_cccurve=gain: half the amplitude",
          "<group> xf_cccurve=gain <region> sample=a.wav key=60 xfin_locc1=0 xfin_hicc1=127",
          { cc (0.0, 1, 64), on (0.0, 60, 127), off (0.4, 60) }, 0.4, held, full + 20.0 * std::log10 (half), 0.05 },
        { "a fade-out on CC1: full at 0", "<group> <region> sample=a.wav key=60 xfout_locc1=0 xfout_hicc1=127",
          { on (0.0, 60, 127), off (0.4, 60) }, 0.4, held, full, 0.05 },
        { "and silent at the top", "<group> <region> sample=a.wav key=60 xfout_locc1=0 xfout_hicc1=127",
          { on (0.0, 60, 127), cc (0.2, 1, 127), off (0.4, 60) }, 0.4,
          [] (const Rendered& r) { return std::max (-120.0, r.levelDb (0.25, 0.35, 2)); }, -120.0, 0.01 },
        { "a zone of one value is a step: full above it",
          "<group> <region> sample=a.wav key=60 xfin_locc1=64 xfin_hicc1=64",
          { on (0.0, 60, 127), cc (0.2, 1, 100), off (0.4, 60) }, 0.4, held, full, 0.05 },
    });
}

TEST (StandardPlayback, AGroupsTriggerSideEditedInTheEditorPlaysTheSameAfterASave)
{
    // The edit narrows what the regions play; saved and opened again, the regions must carry it.
    const struct
    {
        const char* what;
        std::function<void (GroupRuntimeSettings&)> edit;
    } edits[]{
        { "keys narrowed", [] (GroupRuntimeSettings& s) { s.keyLow = 58, s.keyHigh = 62; } },
        { "keys moved off every region", [] (GroupRuntimeSettings& s) { s.keyLow = 70, s.keyHigh = 80; } },
        { "velocities narrowed", [] (GroupRuntimeSettings& s) { s.velocityLow = 64, s.velocityHigh = 100; } },
        { "played at the release", [] (GroupRuntimeSettings& s) { s.trigger = TriggerMode::Release; } },
        { "only while no other key is held", [] (GroupRuntimeSettings& s) { s.trigger = TriggerMode::First; } },
    };
    // Notes inside and outside the ranges, soft and loud, one while another key is held.
    const std::vector<MidiAt> midi{ on (0.0, 56, 100), off (0.1, 56), on (0.2, 60, 40),  off (0.3, 60),
                                    on (0.4, 60, 90),  off (0.5, 60), on (0.6, 64, 120), on (0.7, 61),
                                    off (0.8, 61),     off (0.8, 64) };
    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        StandardRig rig;
        writeSamples (rig);
        ASSERT_TRUE (rig.load ("<group> <region> sample=a.wav lokey=55 hikey=65 <region> sample=b.wav lokey=63 "
                               "hikey=66 trigger=release"));
        const auto name = rig.engine.getGroupNames()[0];
        auto settings = rig.engine.getGroupRuntimeSettings (name);
        e.edit (settings);
        rig.engine.setGroupRuntimeSettings (name, settings);
        const auto edited = rig.render (midi, 1.0);
        // The regions themselves now carry the group's edit, so only the sound is compared.
        expectSavedPlaysTheSame (rig, midi, 1.0, edited, false);
    }
}

TEST (StandardPlayback, AMultiMicrophoneDrumKitMixesPansAndAlternatesAsWritten)
{
    // tests/fixtures/drum-kit: three microphones mixed by amplitude_onccN from set_hdccN values on defined
    // controller names (close 1, overheads 0.5, room 0.5 on the concave curve), pans through pan_curveccN,
    // two round robins for each drum, counted by each region over its own key where two toms share a
    // group, a hi-hat that opens and closes with CC4 and a pedal chick that CC4 starts and that chokes
    // the open hi-hat. Every sample is a tone of its own, so each one's level in each channel can be read
    // apart: piece p (kick 1, kick 2, snare 1, snare 2, closed hat, open hat, low tom 1, low tom 2, high
    // tom 1, high tom 2) at 200 + 100 p Hz, plus 30 Hz for the overhead and 60 Hz for the room; the chick
    // at 1250 Hz.
    StandardRig rig;
    ASSERT_TRUE (test::testFixturesFolder().getChildFile ("drum-kit").copyDirectoryTo (rig.folder));
    const char* pieces[] = { "kick_1",   "kick_2",     "snare_1",    "snare_2",    "hat_closed",
                             "hat_open", "tom_low_1",  "tom_low_2",  "tom_high_1", "tom_high_2" };
    constexpr int pieceCount = 10;
    const char* microphones[] = { "close", "overhead", "room" };
    rig.folder.getChildFile ("Samples").createDirectory();
    for (int p = 0; p < pieceCount; ++p)
        for (int m = 0; m < 3; ++m)
            rig.writeSine ("Samples/" + juce::String (pieces[p]) + "_" + microphones[m] + ".wav", 200.0 + 100.0 * p + 30.0 * m,
                           0.25);
    rig.writeSine ("Samples/pedal_close.wav", 1250.0, 0.25);

    juce::String error, warnings;
    ASSERT_TRUE (rig.engine.loadSfzFile (rig.folder.getChildFile ("Drum Kit.sfz"), InstrumentPlaybackMode::Tone, &error,
                                         &warnings, {}, {}))
        << error;
    EXPECT_TRUE (warnings.isEmpty()) << warnings;

    const std::vector<MidiAt> midi{ on (0.0, 36, 127), off (0.2, 36),   on (0.3, 38, 127), off (0.5, 38),
                                    on (0.6, 36, 127), off (0.8, 36),   on (0.9, 38, 127), off (1.1, 38),
                                    cc (1.2, 4, 127),  on (1.5, 42, 127), off (1.7, 42),   cc (1.8, 4, 0),
                                    on (1.9, 42, 127), off (2.0, 42),   on (2.1, 46, 127), cc (2.25, 4, 127),
                                    off (2.3, 46),     on (2.6, 45, 127), off (2.8, 45),   on (2.9, 47, 127),
                                    off (3.1, 47),     on (3.2, 45, 127), off (3.4, 45),   on (3.5, 47, 127),
                                    off (3.7, 47) };
    const auto rendered = rig.render (midi, 3.8);

    // The amplitude of one tone in one channel between two times.
    const auto toneAmplitude = [&rendered] (double frequency, int channel, double from, double to)
    {
        const auto& data = channel == 0 ? rendered.left : rendered.right;
        double re = 0.0, im = 0.0;
        const auto first = rendered.at (from), last = rendered.at (to);
        for (int i = first; i < last; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / test::standardRate;
            re += data[(size_t)i] * std::cos (phase);
            im += data[(size_t)i] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (last - first);
    };
    const double micLevels[] = { 1.0, 0.5, 0.25 };
    const auto bipolar = 2.0 * 0.75 - 1.0;                      // the spread through curve 1
    const auto header = (0.75 * 127.0 - 63.0) / 64.0;           // and through the file's curve 7
    const double pans[] = { 0.0,           0.0,           40.0 * header, 40.0 * header, -60.0 * bipolar,
                            -60.0 * bipolar, 20.0 * bipolar, 20.0 * bipolar, 20.0 * bipolar, 20.0 * bipolar };
    const struct
    {
        double at;
        int piece;     // -1: none of the pieces
        bool chick;    // the pedal sample sounds
    } hits[] = { { 0.0, 0, false }, { 0.3, 2, false }, { 0.6, 1, false }, { 0.9, 3, false }, { 1.2, -1, true },
                 { 1.5, 4, false }, { 1.9, -1, false }, { 2.1, 5, false },
                 { 2.25, -1, true }, // the chick has choked the open hi-hat
                 { 2.6, 6, false },  { 2.9, 8, false }, { 3.2, 7, false }, { 3.5, 9, false } };
    for (const auto& hit : hits)
    {
        SCOPED_TRACE ("the hit at " + juce::String (hit.at) + " s");
        // A tenth of a second holds whole cycles of every tone: they do not leak into each other.
        const auto from = hit.at + 0.01, to = hit.at + 0.11;
        for (int p = 0; p < pieceCount; ++p)
            for (int m = 0; m < 3; ++m)
            {
                const auto angle = (pans[p] + 100.0) / 200.0 * juce::MathConstants<double>::halfPi;
                const auto sounds = p == hit.piece;
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto expected = sounds ? 0.5 * micLevels[m] * std::sqrt (2.0) * (channel == 0 ? std::cos (angle)
                                                                                                        : std::sin (angle))
                                                 : 0.0;
                    EXPECT_NEAR (toneAmplitude (200.0 + 100.0 * p + 30.0 * m, channel, from, to), expected,
                                 sounds ? expected * 0.006 : 1.0e-4)
                        << pieces[p] << " " << microphones[m] << (channel == 0 ? " left" : " right");
                }
            }
        const auto chick = hit.chick ? 0.5 : 0.0;
        EXPECT_NEAR (toneAmplitude (1250.0, 0, from, to), chick, 0.003) << "the pedal chick";
    }

    expectSavedPlaysTheSame (rig, midi, 3.8, rendered);
}
