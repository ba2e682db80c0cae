#include "Engine/Voices/VoicePool.h"
#include "Samples/SampleData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace orvella::engine
{
namespace
{
constexpr double outputRate = 48000.0;
constexpr int block = 256;

std::shared_ptr<const SampleData> makeWave (double hz, double rate, int frames, bool square = false, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto s = std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        audio.setSample (0, i, level * (float)(square ? (s >= 0.0 ? 1.0 : -1.0) : s));
    }
    return makeImportedSampleData ("wave", audio, rate);
}

std::shared_ptr<const SampleData> makeConstant (float value, int frames, double rate = outputRate)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, value);
    return makeImportedSampleData ("dc", audio, rate);
}

PlaybackRegion makeRegion (std::shared_ptr<const SampleData> sample, const juce::String& group = "__orvella_group_1")
{
    PlaybackRegion r;
    r.sample = std::move (sample);
    r.groupKey = group;
    return r;
}

struct Rig
{
    explicit Rig (std::vector<PlaybackRegion> regions, std::vector<GroupSettingsEntry> groups = {})
    {
        auto inst = std::make_shared<PlaybackInstrument>();
        inst->regions = std::move (regions);
        instrument = inst;
        auto st = std::make_shared<GroupPlaybackState>();
        st->groups = std::move (groups);
        state = st;
        pool.prepare (outputRate, block);
        pool.setPlayedRegionQueue (&played);
    }

    /** Renders n samples (mono view: channel 0) with MIDI events at block-relative times. */
    std::vector<float> render (int n, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        std::vector<float> out;
        for (int done = 0; done < n; done += block)
        {
            const auto count = std::min (block, n - done);
            juce::AudioBuffer<float> buffer (2, count);
            buffer.clear();
            juce::MidiBuffer midi;
            for (const auto& [time, message] : events)
                if (time >= done && time < done + count)
                    midi.addEvent (message, time - done);
            pool.renderNextBlock (buffer, nullptr, midi, playback(), {});
            for (int i = 0; i < count; ++i)
                out.push_back (buffer.getSample (0, i));
        }
        return out;
    }

    /** The snapshot of the instrument and state, built again (as the engine publishes it) when
        either was replaced. */
    const PlaybackSnapshotPtr& playback()
    {
        if (snapshot == nullptr || snapshot->instrument != instrument || snapshot->state != state)
            snapshot = makePlaybackSnapshot (instrument, state, snapshot.get());
        return snapshot;
    }

    std::vector<int> takePlayed()
    {
        std::vector<int> values;
        int v = 0;
        while (played.pop (v))
            values.push_back (v);
        return values;
    }

    VoicePool pool;
    PlayedRegionQueue played;
    std::shared_ptr<const PlaybackInstrument> instrument;
    std::shared_ptr<const GroupPlaybackState> state;
    PlaybackSnapshotPtr snapshot;
};

juce::MidiMessage on (int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity);
}
juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

/** Frequency from upward zero crossings, interpolated, over the given range. */
double measureFrequency (const std::vector<float>& x, int from, int to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if (x[(size_t)i - 1] < 0.0f && x[(size_t)i] >= 0.0f)
        {
            const auto t = (i - 1) + x[(size_t)i - 1] / (x[(size_t)i - 1] - x[(size_t)i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * outputRate / (last - first) : 0.0;
}

double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double)x[(size_t)i] * x[(size_t)i];
    return std::sqrt (sum / std::max (1, to - from));
}

float maxStep (const std::vector<float>& x, int from, int to)
{
    float m = 0.0f;
    for (int i = std::max (1, from); i < to; ++i)
        m = std::max (m, std::abs (x[(size_t)i] - x[(size_t)i - 1]));
    return m;
}
} // namespace

TEST (VoicePoolPitch, KeyCentreTuningAndBendShiftThePitch)
{
    struct Case
    {
        const char* name;
        double regionTranspose, regionTune;
        int groupTranspose;
        double groupTune;
        bool microtuning;
        int bend; // 14-bit wheel value
        double expectedCents;
    };
    const Case cases[] = {
        { "plain", 0, 0, 0, 0, false, 8192, 0.0 },
        { "region transpose", 2, 0, 0, 0, false, 8192, 200.0 },
        { "region tune", 0, 25, 0, 0, false, 8192, 25.0 },
        { "group transpose and tune", 0, 0, -1, 30, false, 8192, -70.0 },
        { "microtuning", 0, 0, 0, 0, true, 8192, 35.0 },
        { "bend up full", 0, 0, 0, 0, false, 16383, 200.0 * 8191.0 / 8192.0 },
        { "bend down full", 0, 0, 0, 0, false, 0, -200.0 },
    };
    // A sine at middle C recorded at 44.1 kHz and played at 48 kHz.
    const auto sample = makeWave (261.6255653, 44100.0, 44100 * 2);
    for (const auto& c : cases)
    {
        auto region = makeRegion (sample);
        region.transpose = c.regionTranspose;
        region.tune = c.regionTune;
        GroupSettingsEntry group{ region.groupKey, {}, false };
        group.settings.transpose = c.groupTranspose;
        group.settings.tuneCents = c.groupTune;
        Rig rig ({ region }, { group });
        auto tuned = std::make_shared<PlaybackInstrument> (*rig.instrument);
        tuned->structure.scale.enabled = c.microtuning;
        tuned->structure.scale.pitchClassCents[9] = 35.0; // A, counted from the key C
        rig.instrument = tuned;
        const auto out = rig.render (48000, { { 0, juce::MidiMessage::pitchWheel (1, c.bend) }, { 0, on (69) } });
        const auto expected = 440.0 * std::exp2 (c.expectedCents / 1200.0);
        EXPECT_NEAR (measureFrequency (out, 2000, 46000), expected, expected * 0.001) << c.name;
    }
}

TEST (VoicePoolPitch, UnsetSampleRatePlaysAt44100)
{
    Rig rig ({ makeRegion (makeWave (261.6255653, 44100.0, 44100)) });
    rig.pool.prepare (0.0, block);
    const auto out = rig.render (44100, { { 0, on (72) } });
    // Measured against 48 kHz output, a 44.1 kHz rendering of 523.25 Hz reads as 523.25 * 48 / 44.1.
    EXPECT_NEAR (measureFrequency (out, 1000, 20000), 523.2511 * outputRate / 44100.0, 0.5);
}

TEST (VoicePoolTiming, NoteStartsAtItsEventSample)
{
    Rig rig ({ makeRegion (makeConstant (0.5f, 48000)) });
    const auto out = rig.render (block, { { 100, on (60) } });
    EXPECT_EQ (out[99], 0.0f);
    EXPECT_GT (out[100], 0.1f);
}

TEST (VoicePoolTiming, EnvelopeStagesReachTheirLevelsOnTime)
{
    auto region = makeRegion (makeConstant (1.0f, 48000 * 4));
    region.ampEnvelope.attack = 0.1;
    region.ampEnvelope.attackShape = 0.0;
    region.ampEnvelope.decay1 = 0.2;
    region.ampEnvelope.decay1Shape = 0.0;
    region.ampEnvelope.sustain1 = 0.5;
    region.ampEnvelope.release = 0.3;
    region.ampEnvelope.releaseShape = 0.0;
    Rig rig ({ region });
    const auto out = rig.render (48000 * 2, { { 0, on (60) }, { 48000, off (60) } });
    const auto tolerance = 32; // one control period each side
    EXPECT_LT (out[4800 - tolerance], 0.999f);
    EXPECT_NEAR (out[4800 + tolerance], 1.0f, 0.02f);  // attack peak
    EXPECT_NEAR (out[14400 + tolerance], 0.5f, 0.01f); // decay reached sustain
    EXPECT_NEAR (out[30000], 0.5f, 0.001f);            // sustain holds
    EXPECT_NEAR (out[48000 + 7200], 0.25f, 0.01f);     // half way through the release
    EXPECT_GT (out[48000 + 14400 - tolerance], 0.0f);
    EXPECT_EQ (out[48000 + 14400 + tolerance], 0.0f); // release over
}

TEST (VoicePoolTiming, StopQuicklyIsSilentAfterTenMilliseconds)
{
    auto region = makeRegion (makeConstant (0.8f, 48000 * 2));
    region.ampEnvelope.release = 2.0;
    Rig rig ({ region });
    rig.render (1024, { { 0, on (60) } });
    rig.pool.stopAllQuickly();
    const auto out = rig.render (4096);
    EXPECT_GT (out[10], 0.3f);
    for (int i = 480 + 16; i < 4096; ++i)
        ASSERT_EQ (out[(size_t)i], 0.0f) << i;
    EXPECT_LT (maxStep (out, 0, 4096), 0.01f);
}

TEST (VoicePoolSelection, RoundRobinCyclesPerGroup)
{
    std::vector<PlaybackRegion> regions;
    for (int k = 1; k <= 3; ++k)
    {
        auto r = makeRegion (makeConstant (0.1f * k, 4800));
        r.seqPosition = k;
        r.seqLength = 3;
        r.roundRobinEnabled = true;
        regions.push_back (r);
    }
    auto other = makeRegion (makeConstant (0.5f, 4800), "__orvella_group_2");
    other.seqPosition = 1;
    other.seqLength = 2;
    other.roundRobinEnabled = true;
    regions.push_back (other);
    Rig rig (regions);
    std::vector<int> played;
    for (int i = 0; i < 4; ++i)
    {
        rig.render (block, { { 0, on (60) }, { 10, off (60) } });
        const auto p = rig.takePlayed();
        played.insert (played.end(), p.begin(), p.end());
    }
    EXPECT_EQ (played, (std::vector<int>{ 0, 3, 1, 2, 3, 0 }));
}

TEST (VoicePoolSelection, RoundRobinFamiliesWhoseNamesHashAlikeCountApart)
{
    ASSERT_EQ (juce::String ("Aa").hashCode(), juce::String ("BB").hashCode());
    std::vector<PlaybackRegion> regions;
    for (const auto* family : { "Aa", "BB" })
        for (int position = 1; position <= 2; ++position)
        {
            auto r = makeRegion (makeConstant (0.1f, 4800));
            r.roundRobinKey = family;
            r.roundRobinEnabled = true;
            r.seqPosition = position;
            r.seqLength = 2;
            r.keyLow = r.keyHigh = juce::String (family) == "Aa" ? 60 : 62;
            regions.push_back (r);
        }
    Rig rig (regions);
    std::vector<int> played;
    for (int note : { 60, 62, 60, 62 })
    {
        rig.render (block, { { 0, on (note) }, { 10, off (note) } });
        const auto p = rig.takePlayed();
        played.insert (played.end(), p.begin(), p.end());
    }
    EXPECT_EQ (played, (std::vector<int>{ 0, 2, 1, 3 }));
}

TEST (VoicePoolSelection, RandomLayersSplitNotes)
{
    auto low = makeRegion (makeConstant (0.1f, 480));
    low.randomEnabled = true;
    low.randomLow = 0.0;
    low.randomHigh = 0.3;
    auto high = makeRegion (makeConstant (0.1f, 480));
    high.randomEnabled = true;
    high.randomLow = 0.3;
    high.randomHigh = 1.0;
    Rig rig ({ low, high });
    int counts[2] = { 0, 0 };
    for (int i = 0; i < 400; ++i)
    {
        rig.render (block, { { 0, on (60) }, { 5, off (60) } });
        const auto p = rig.takePlayed();
        ASSERT_EQ (p.size(), 1u);
        ++counts[p[0]];
    }
    EXPECT_NEAR (counts[0], 120, 40);
    EXPECT_NEAR (counts[1], 280, 40);
}

TEST (VoicePoolSelection, TriggerModes)
{
    auto release = makeRegion (makeConstant (0.5f, 48000));
    release.trigger = TriggerMode::Release;
    auto oneShot = makeRegion (makeConstant (0.5f, 48000), "__orvella_group_2");
    oneShot.trigger = TriggerMode::OneShot;
    oneShot.keyLow = oneShot.keyHigh = 62;

    Rig rig ({ release, oneShot });
    rig.render (block, { { 0, on (60, 90) } });
    EXPECT_TRUE (rig.takePlayed().empty());
    rig.render (block, { { 0, off (60) } });
    EXPECT_EQ (rig.takePlayed(), std::vector<int>{ 0 });

    rig.render (block, { { 0, on (62) }, { 10, off (62) } });
    const auto out = rig.render (4800);
    EXPECT_GT (out[4000], 0.4f); // the one-shot plays on after its note-off
}

TEST (VoicePoolSelection, DisabledGroupsAndControllerRanges)
{
    auto a = makeRegion (makeConstant (0.5f, 4800), "__orvella_group_1");
    a.groupLabel = "Strings";
    auto b = makeRegion (makeConstant (0.5f, 4800), "__orvella_group_2");
    b.ccRanges.push_back ({ 1, 64, 127, false });
    Rig rig ({ a, b });
    auto state = std::make_shared<GroupPlaybackState>();
    state->disabledGroups.add ("STRINGS");
    rig.state = state;
    rig.render (block, { { 0, on (60) }, { 2, off (60) } });
    EXPECT_TRUE (rig.takePlayed().empty());
    rig.render (block, { { 0, juce::MidiMessage::controllerEvent (1, 1, 100) }, { 1, on (60) } });
    EXPECT_EQ (rig.takePlayed(), std::vector<int>{ 1 });
}

TEST (VoicePoolVoices, ExclusiveGroupPolyphonyAndStealing)
{
    {
        GroupSettingsEntry g1{ "__orvella_group_1", {}, false }, g2{ "__orvella_group_2", {}, false };
        g1.settings.exclusiveGroup = g2.settings.exclusiveGroup = 3;
        auto a = makeRegion (makeConstant (0.5f, 48000), g1.name);
        a.keyHigh = 60;
        auto b = makeRegion (makeConstant (0.5f, 48000), g2.name);
        b.keyLow = 61;
        Rig rig ({ a, b }, { g1, g2 });
        rig.render (block, { { 0, on (60) } });
        rig.render (4800, { { 0, on (62) } });
        EXPECT_EQ (rig.pool.getActiveVoiceCount(), 1);
        EXPECT_EQ (rig.pool.getVoice (0).isActive() ? rig.pool.getVoice (0).note : rig.pool.getVoice (1).note, 62);
    }
    {
        GroupSettingsEntry g{ "__orvella_group_1", {}, false };
        g.settings.polyphony = 2;
        Rig rig ({ makeRegion (makeConstant (0.5f, 48000), g.name) }, { g });
        rig.render (4800, { { 0, on (60) }, { 10, on (62) }, { 20, on (64) } });
        EXPECT_EQ (rig.pool.getActiveVoiceCount(), 2);
    }
    {
        // 161 notes of a looped sine: the last one steals without a step in the output.
        auto r = makeRegion (makeWave (100.0, outputRate, 4800));
        r.loopEnabled = true;
        r.loopStart = 0;
        r.loopEnd = 4800;
        r.volume = -48.0;
        GroupSettingsEntry g{ r.groupKey, {}, false };
        g.settings.polyphony = 128;
        auto r2 = r;
        r2.groupKey = "__orvella_group_2";
        GroupSettingsEntry g2{ r2.groupKey, {}, false };
        g2.settings.polyphony = 128;
        r.keyHigh = 63;
        r2.keyLow = 64;
        Rig rig ({ r, r2 }, { g, g2 });
        std::vector<std::pair<int, juce::MidiMessage>> events;
        for (int i = 0; i < 160; ++i)
            events.push_back ({ i * 16, on (i < 80 ? 20 + (i % 40) : 64 + (i % 40)) });
        rig.render (4096, events);
        EXPECT_EQ (rig.pool.getActiveVoiceCount(), 160);
        const auto steady = rig.render (2048);
        const auto out = rig.render (2048, { { 1000, on (120) } });
        EXPECT_EQ (rig.pool.getActiveVoiceCount(), 160);
        EXPECT_LT (maxStep (out, 990, 1400), maxStep (steady, 0, 2048) * 1.5f + 0.002f);
    }
}

TEST (VoicePoolSound, LoopSeamIsContinuous)
{
    // 4.5 periods before the loop, the loop holds exactly 10 periods.
    auto r = makeRegion (makeWave (480.0, outputRate, 48000));
    r.loopEnabled = true;
    r.loopStart = 450;
    r.loopEnd = 1450;
    Rig rig ({ r });
    for (auto mode : { 0, 1 })
    {
        rig.pool.setInterpolationMode (mode);
        const auto out = rig.render (9600, { { 0, on (60) }, { 9000, off (60) } });
        const auto normal = maxStep (out, 100, 400);
        EXPECT_LT (maxStep (out, 400, 8000), normal * 1.05f) << mode;
        EXPECT_GT (rms (out, 7000, 8000), 0.3);
        rig.render (4800);
    }
}

TEST (VoicePoolSound, FourPoleLowPassAttenuates)
{
    const auto sample = makeWave (5000.0, outputRate, 48000);
    auto measure = [&] (int filterType, bool ladder)
    {
        auto r = makeRegion (sample);
        GroupSettingsEntry g{ r.groupKey, {}, false };
        auto& f = g.settings.filters[ladder ? 1 : 0];
        f.type = fromStored<FilterType> (filterType);
        f.cutoff = 1000.0;
        Rig rig ({ r }, { g });
        const auto out = rig.render (24000, { { 0, on (60) } });
        return rms (out, 4800, 24000);
    };
    const auto dry = measure (0, false);
    EXPECT_LT (20.0 * std::log10 (measure (2, false) / dry), -40.0);
    EXPECT_LT (20.0 * std::log10 (measure (2, true) / dry), -40.0);
    EXPECT_GT (20.0 * std::log10 (measure (4, false) / dry), -1.0); // high-pass lets it through
    EXPECT_GT (20.0 * std::log10 (measure (4, true) / dry), -1.0);
    EXPECT_LT (20.0 * std::log10 (measure (6, true) / dry), -12.0); // band-pass around 1 kHz
}

TEST (VoicePoolSound, LfoOnVolumeModulatesAtItsRate)
{
    auto r = makeRegion (makeConstant (0.5f, 48000 * 3));
    GroupSettingsEntry g{ r.groupKey, {}, false };
    g.settings.ampMatrix[0] = { ModulationSource::Lfo1, ModulationDestination::Volume, 0.3 };
    g.settings.lfos[0].frequency = 5.0f;
    Rig rig ({ r }, { g });
    const auto out = rig.render (48000 * 2, { { 0, on (60) } });
    double mean = 0.0;
    for (int i = 0; i < 96000; ++i)
        mean += out[(size_t)i];
    mean /= 96000.0;
    int crossings = 0;
    for (int i = 1; i < 96000; ++i)
        if ((out[(size_t)i - 1] - mean) < 0.0 && (out[(size_t)i] - mean) >= 0.0)
            ++crossings;
    EXPECT_NEAR (crossings, 10, 1);
    EXPECT_GT (*std::max_element (out.begin(), out.end()) - *std::min_element (out.begin(), out.end()), 0.2f);
}

TEST (VoicePoolSound, VelocityFollowsTheVelocityTrackRoute)
{
    auto r = makeRegion (makeConstant (1.0f, 48000));
    GroupSettingsEntry flat{ r.groupKey, {}, false };
    {
        Rig rig ({ r }, { flat });
        EXPECT_NEAR (rig.render (1024, { { 0, on (60, 64) } })[512], 1.0f, 1e-4f); // no built-in curve
    }
    GroupSettingsEntry tracked = flat;
    tracked.settings.ampMatrix[0] = { ModulationSource::Velocity, ModulationDestination::Volume, 1.0 };
    Rig rig ({ r }, { tracked });
    EXPECT_NEAR (rig.render (1024, { { 0, on (60, 64) } })[512], (64.0 / 127.0) * (64.0 / 127.0), 1e-3);
}

TEST (VoicePoolSound, CrossfadesOfTheRegionAndItsGroupFollowTheirControllers)
{
    const auto cc = [] (int controller, int value)
    { return juce::MidiMessage::controllerEvent (1, controller, value); };
    auto r = makeRegion (makeConstant (1.0f, 48000 * 2));
    r.ccController = 1;
    r.crossfade.curve = CrossfadeCurve::Gain;
    r.crossfade.fadeIn = { true, 0, 64 };
    GroupSettingsEntry g{ r.groupKey, {}, false };
    g.settings.ccNumber = 2;
    g.settings.crossfade.fadeOut = { true, 63, 127 }; // power curve
    Rig rig ({ r }, { g });
    rig.render (block, { { 0, cc (1, 32) } });
    EXPECT_NEAR (rig.render (2048, { { 0, on (60, 64) } })[2000], 0.5f, 1e-3f); // the region's zone alone
    EXPECT_NEAR (rig.render (4096, { { 0, cc (1, 64) }, { 0, cc (2, 95) } })[4000], std::sqrt (0.5f), 1e-3f);
    EXPECT_NEAR (rig.render (4096, { { 0, cc (1, 16) } })[4000], 0.25f * std::sqrt (0.5f), 1e-3f);
}

TEST (VoicePoolSound, RoutesActAsTheirStoredOpcodes)
{
    // Mod wheel to volume at depth 0.5 from -6 dB is stored as gain_cc1 = 6: +6 dB at full wheel.
    // Key to volume at depth 0.5 around root 60 from -6 dB is amp_keytrack = 6 / 67 dB per key.
    struct Case
    {
        const char* name;
        GroupRuntimeSettings::ModulationRoute route;
        int wheel, note;
        double expectedDb;
    };
    const Case cases[] = {
        { "wheel at 0", { ModulationSource::ModWheel, ModulationDestination::Volume, 0.5 }, 0, 60, -6.0 },
        { "wheel at 127", { ModulationSource::ModWheel, ModulationDestination::Volume, 0.5 }, 127, 60, 0.0 },
        { "wheel down at 127", { ModulationSource::ModWheel, ModulationDestination::Volume, -0.5 }, 127, 60, -51.0 },
        { "controller 7 at 64",
          { fromStored<ModulationSource> (107), ModulationDestination::Volume, 0.5 },
          64,
          60,
          -6.0 + 6.0 * 64.0 / 127.0 },
        { "key at root", { ModulationSource::KeyAmp, ModulationDestination::Volume, 0.5 }, 0, 60, -6.0 },
        { "key 67 above root", { ModulationSource::KeyAmp, ModulationDestination::Volume, 0.5 }, 0, 127, 0.0 },
    };
    for (const auto& c : cases)
    {
        GroupSettingsEntry g{ "__orvella_group_1", {}, false };
        g.settings.volumeDb = -6.0;
        g.settings.keytrackRoots[0] = 60;
        g.settings.pitchKeytrackCentsPerKey = 0; // a constant sample at every key
        g.settings.ampMatrix[0] = c.route;
        auto r = makeRegion (makeConstant (0.25f, 48000), g.name);
        Rig rig ({ r }, { g });
        const auto controller = c.route.source == ModulationSource::ModWheel ? 1 : toStored (c.route.source) - 100;
        const auto out =
            rig.render (2048, { { 0, juce::MidiMessage::controllerEvent (1, juce::jmax (1, controller), c.wheel) },
                                { 0, on (c.note) } });
        EXPECT_NEAR (20.0 * std::log10 (out[1500] / 0.25), c.expectedDb, 0.01) << c.name;
    }
}

TEST (VoicePoolSound, HostileSettingsStayFinite)
{
    auto square = makeWave (200.0, outputRate, 48000, true, 1.0f);
    auto r = makeRegion (square);
    r.loopEnabled = true;
    r.loopEnd = 48000;
    GroupSettingsEntry g{ r.groupKey, {}, false };
    g.settings.filters[0] = { FilterType::LowPass4, 3000.0, 40.0, 12000.0 };
    g.settings.filters[1] = { FilterType::BandPass4, 300.0, 40.0, -12000.0 };
    g.settings.filterEnvelopes[0].decay1 = 0.05;
    g.settings.filterEnvelopes[0].sustain1 = 0.0;
    g.settings.filterEnvelopeOverride = true;
    g.settings.lfos[1].frequency = 20.0f;
    g.settings.filter1Matrix[0] = { ModulationSource::Lfo2, ModulationDestination::Cutoff1, 1.0 };
    g.settings.transpose = 48;
    auto nan = r;
    nan.volume = std::numeric_limits<double>::quiet_NaN();
    nan.tune = std::numeric_limits<double>::infinity();
    GroupSettingsEntry bad{ "bad", {}, false };
    nan.groupKey = bad.name;
    bad.settings.filters[0] = { FilterType::LowPass2, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::quiet_NaN(), 0.0 };
    bad.settings.lfos[0].frequency = std::numeric_limits<float>::quiet_NaN();
    bad.settings.ampMatrix[0] = { ModulationSource::Lfo1, ModulationDestination::Volume,
                                  std::numeric_limits<double>::quiet_NaN() };
    Rig rig ({ r, nan }, { g, bad });
    rig.pool.setInterpolationMode (1);
    const auto out =
        rig.render (48000, { { 0, on (72) }, { 100, on (30) }, { 200, juce::MidiMessage::pitchWheel (1, 16383) } });
    for (auto v : out)
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 100.0f);
}

int countActive (const VoicePool& pool, bool releasedOnly = false)
{
    int n = 0;
    for (int i = 0; i < VoicePool::numVoices; ++i)
        n += pool.getVoice (i).isActive() && (!releasedOnly || pool.getVoice (i).isReleased()) ? 1 : 0;
    return n;
}

TEST (VoicePoolPerformance, SustainPedalHoldsOnlyGroupsThatFollowIt)
{
    GroupSettingsEntry follows{ "__orvella_group_1", {}, false }, ignores{ "__orvella_group_2", {}, false };
    ignores.settings.sustainPedalEnabled = false;
    auto a = makeRegion (makeConstant (0.5f, 48000 * 4), follows.name);
    a.keyHigh = 64;
    auto b = makeRegion (makeConstant (0.5f, 48000 * 4), ignores.name);
    b.keyLow = 65;
    a.ampEnvelope.release = b.ampEnvelope.release = 0.02;
    Rig rig ({ a, b }, { follows, ignores });
    rig.render (block, { { 0, on (60) }, { 0, on (72) }, { 10, juce::MidiMessage::controllerEvent (1, 64, 127) } });
    rig.render (4800, { { 0, off (60) }, { 0, off (72) } });
    EXPECT_EQ (countActive (rig.pool), 1);
    EXPECT_TRUE (rig.pool.isSustainHoldingNotes());
    EXPECT_EQ (rig.pool.getHeldKeyCount(), 0);
    rig.render (4800, { { 0, juce::MidiMessage::controllerEvent (1, 64, 0) } });
    EXPECT_EQ (countActive (rig.pool), 0);
    EXPECT_FALSE (rig.pool.isSustainHoldingNotes());
}

TEST (VoicePoolPerformance, NoteOffsAllNotesOffAndResets)
{
    auto r = makeRegion (makeConstant (0.5f, 48000 * 4));
    r.ampEnvelope.release = 1.0;
    Rig rig ({ r });
    const juce::uint8 sysex[20]{};
    rig.render (
        block,
        { { 0, on (60) }, { 0, on (62) }, { 0, juce::MidiMessage::createSysExMessage (sysex, 20) }, { 0, on (64) } });
    EXPECT_EQ (rig.pool.getHeldKeyCount(), 3);
    rig.render (block, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)0) },
                         { 1, off (61) } }); // velocity 0 is a note-off
    EXPECT_EQ (rig.pool.getHeldKeyCount(), 2);
    EXPECT_EQ (countActive (rig.pool, true), 1);
    rig.render (block, { { 0, juce::MidiMessage::allNotesOff (1) } });
    EXPECT_EQ (rig.pool.getHeldKeyCount(), 0);
    EXPECT_EQ (countActive (rig.pool, true), countActive (rig.pool));

    rig.render (block, { { 0, on (60) } });
    rig.render (4800, { { 0, juce::MidiMessage::allSoundOff (1) } });
    EXPECT_EQ (countActive (rig.pool), 0);

    rig.render (block, { { 0, on (60) } });
    EXPECT_FALSE (rig.takePlayed().empty());
    rig.render (block, { { 0, on (62) } });
    rig.pool.resetVoices(); // the value of the second note-on is discarded at once
    EXPECT_TRUE (rig.takePlayed().empty());
    rig.render (block);
    EXPECT_EQ (countActive (rig.pool), 0);
    EXPECT_EQ (rig.pool.getHeldKeyCount(), 0);
}

TEST (VoicePoolVoices, RepeatedKeyOverlapModes)
{
    struct Case
    {
        int repeat, active, released;
    };
    for (const auto& c : { Case{ 0, 2, 0 }, Case{ 1, 1, 0 }, Case{ 2, 2, 1 } })
    {
        GroupSettingsEntry g{ "__orvella_group_1", {}, false };
        g.settings.repeat = fromStored<RepeatMode> (c.repeat);
        auto r = makeRegion (makeConstant (0.5f, 48000 * 4), g.name);
        r.ampEnvelope.release = 1.0;
        Rig rig ({ r }, { g });
        rig.render (block, { { 0, on (60) } });
        rig.render (1024, { { 0, on (60) } });
        EXPECT_EQ (countActive (rig.pool), c.active) << c.repeat;
        EXPECT_EQ (countActive (rig.pool, true), c.released) << c.repeat;
    }
}

TEST (VoicePoolSelection, FirstLegatoAndCrossfadeGate)
{
    auto first = makeRegion (makeConstant (0.2f, 4800));
    first.trigger = TriggerMode::First;
    auto legato = makeRegion (makeConstant (0.2f, 4800));
    legato.trigger = TriggerMode::Legato;
    auto faded = makeRegion (makeConstant (0.2f, 4800), "__orvella_group_2");
    faded.ccController = 1;
    faded.crossfade.fadeIn.enabled = true;
    faded.crossfade.fadeIn.low = 0;
    faded.crossfade.fadeIn.high = 64;
    Rig rig ({ first, legato, faded });
    rig.render (block, { { 0, on (60) } });
    EXPECT_EQ (rig.takePlayed(), std::vector<int>{ 0 }); // the faded region is at zero gain
    rig.render (block, { { 0, juce::MidiMessage::controllerEvent (1, 1, 32) }, { 1, on (62) } });
    EXPECT_EQ (rig.takePlayed(), (std::vector<int>{ 1, 2 }));
}

TEST (VoicePoolPitch, PortamentoGlidesFromTheHeldKey)
{
    struct Case
    {
        int type; // 0 re-trigger, 1 re-pitch
        int limit;
        bool glides;
        int holdingVoices; // voices not released just after the second key
    };
    const auto sample = makeWave (261.6255653, outputRate, 48000 * 2);
    for (const auto& c : { Case{ 0, 127, true, 2 }, Case{ 1, 127, true, 1 }, Case{ 0, 5, false, 2 } })
    {
        GroupSettingsEntry g{ "__orvella_group_1", {}, false };
        g.settings.portamentoMs = 100.0;
        g.settings.portamentoType = fromStored<PortamentoType> (c.type);
        g.settings.portamentoLimit = c.limit;
        Rig rig ({ makeRegion (sample, g.name) }, { g });
        rig.render (4800, { { 0, on (60) } });
        auto out = rig.render (block, { { 0, on (72) } });
        EXPECT_EQ (countActive (rig.pool) - countActive (rig.pool, true), c.holdingVoices) << c.type;
        const auto rest = rig.render (48000, { { 0, off (60) } });
        out.insert (out.end(), rest.begin(), rest.end());
        const auto early = measureFrequency (out, 0, 1200);
        EXPECT_NEAR (measureFrequency (out, 12000, 40000), 523.2511, 523.2511 * 0.002) << c.type << " " << c.limit;
        if (c.glides)
            EXPECT_LT (early, 400.0) << c.type;
        else
            EXPECT_GT (early, 500.0) << c.limit;
    }
}

TEST (VoicePoolRouting, GroupsPassTheirEffectsAndFeedTheSends)
{
    GroupSettingsEntry g1{ "__orvella_group_1", {}, false }, g2{ "__orvella_group_2", {}, false };
    g1.settings.sends[1] = 0.5f;
    auto a = makeRegion (makeConstant (0.25f, 48000), g1.name);
    auto b = makeRegion (makeConstant (0.25f, 48000), g2.name);
    Rig rig ({ a, b }, { g1, g2 });
    std::array<juce::AudioBuffer<float>, 4> buses;
    juce::AudioBuffer<float>* busPointers[4];
    for (size_t i = 0; i < 4; ++i)
    {
        buses[i].setSize (2, block);
        buses[i].clear();
        busPointers[i] = &buses[i];
    }
    juce::StringArray keys;
    const VoicePool::GroupEffectsCallback muteSecond =
        [&] (const juce::String& key, int, juce::AudioBuffer<float>& audio)
    {
        keys.addIfNotAlreadyThere (key);
        if (key == "__orvella_group_2")
            audio.clear();
    };
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    rig.pool.renderNextBlock (buffer, busPointers, midi, rig.playback(), muteSecond);
    EXPECT_EQ (keys, (juce::StringArray{ "__orvella_group_1", "__orvella_group_2" }));
    EXPECT_NEAR (buffer.getSample (0, 100), 0.25f, 1e-5f);
    EXPECT_NEAR (buses[1].getSample (1, 100), 0.125f, 1e-5f);
    EXPECT_EQ (buses[0].getMagnitude (0, block), 0.0f);

    auto drums = std::make_shared<GroupPlaybackState>();
    drums->mode = InstrumentPlaybackMode::Drums;
    drums->notes.push_back ({ 38, {}, false });
    drums->notes.back().settings.volumeDb = -6.0;
    rig.state = drums;
    rig.pool.resetVoices();
    keys.clear();
    buffer.clear();
    midi.clear();
    midi.addEvent (on (38), 0);
    rig.pool.renderNextBlock (buffer, nullptr, midi, rig.playback(), muteSecond);
    EXPECT_EQ (keys, juce::StringArray{ "note:38" });
    EXPECT_NEAR (buffer.getSample (0, 100), 2 * 0.25f * std::pow (10.0f, -6.0f / 20.0f), 1e-4f);
}

TEST (VoicePoolRouting, GroupEffectsRingOutAfterTheLastVoice)
{
    auto r = makeRegion (makeConstant (0.5f, 4800));
    Rig rig ({ r });
    float echo = 0.0f; // a one-sample-memory "effect" that keeps sounding
    int calls = 0;
    const VoicePool::GroupEffectsCallback effect = [&] (const juce::String& key, int, juce::AudioBuffer<float>& audio)
    {
        EXPECT_EQ (key, "__orvella_group_1");
        ++calls;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            echo = 0.9999f * echo + 0.001f * audio.getSample (0, i);
            audio.setSample (0, i, echo);
        }
    };
    const auto renderWithEffect = [&] (int blocks, bool first)
    {
        juce::AudioBuffer<float> buffer (2, block);
        float last = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (first && b == 0)
                midi.addEvent (on (60), 0);
            rig.pool.renderNextBlock (buffer, nullptr, midi, rig.playback(), effect);
            last = buffer.getSample (0, block - 1);
        }
        return last;
    };
    renderWithEffect (40, true); // the 0.1 s sample has ended after 10240 samples
    EXPECT_EQ (rig.pool.getActiveVoiceCount(), 0);
    const auto callsBefore = calls;
    EXPECT_GT (renderWithEffect (10, false), 0.01f); // the tail still comes out
    EXPECT_EQ (calls, callsBefore + 10);
    renderWithEffect ((int)(10.5 * outputRate / block), false);
    const auto callsAfterHold = calls;
    renderWithEffect (10, false);
    EXPECT_EQ (calls, callsAfterHold); // not called once the hold is over
}

TEST (VoicePoolVoices, PreviewAndGroupStops)
{
    auto a = makeRegion (makeConstant (0.5f, 48000 * 4), "__orvella_group_1");
    a.groupLabel = "Piano";
    auto b = makeRegion (makeConstant (0.5f, 48000 * 4), "__orvella_group_2");
    b.keyLow = b.keyHigh = 10;
    Rig rig ({ a, b });
    rig.pool.previewRegion (7, 60, 100); // out of range: nothing
    rig.pool.previewRegion (1, 60, 100);
    rig.render (block, { { 0, off (60) } });
    EXPECT_EQ (rig.takePlayed(), std::vector<int>{ 1 });
    EXPECT_EQ (countActive (rig.pool), 1);
    rig.render (block, { { 0, on (60) } });
    rig.pool.stopPreviewVoices();
    rig.render (2400);
    ASSERT_EQ (countActive (rig.pool), 1);
    rig.pool.stopGroupVoices ("piano"); // by label, ignoring case
    rig.render (2400);
    EXPECT_EQ (countActive (rig.pool), 0);
}

TEST (VoicePoolVoices, ReplacedInstrumentsAreReleasedOffTheAudioThread)
{
    auto r = makeRegion (makeConstant (0.5f, 48000));
    r.ampEnvelope.release = 0.01;
    Rig rig ({ r });
    std::weak_ptr<const PlaybackInstrument> old = rig.instrument;
    rig.render (block, { { 0, on (60) } });
    rig.instrument = std::make_shared<PlaybackInstrument> (*rig.instrument); // the engine publishes a copy
    const auto out = rig.render (block);
    EXPECT_FALSE (old.expired());
    EXPECT_GT (out[100], 0.4f); // the sounding note goes on
    rig.render (4800, { { 0, off (60) } });
    EXPECT_EQ (countActive (rig.pool), 0);
    rig.render ((int)(10.5 * outputRate)); // the group's effects ring out first
    EXPECT_FALSE (old.expired());          // waiting in the release queue, not freed while rendering
    rig.pool.releaseRetiredObjects();
    EXPECT_TRUE (old.expired());
}

TEST (VoicePoolVoices, AnInstrumentIsReleasedWhenItsEndedVoiceIsReusedInTheSameChunk)
{
    Rig rig ({ makeRegion (makeConstant (0.5f, 480)) });
    std::weak_ptr<const PlaybackInstrument> old = rig.instrument;
    rig.render (block, { { 0, on (60) } });
    rig.instrument = std::make_shared<PlaybackInstrument> (*rig.instrument);
    // The old voice ends at sample 480, and the next note takes its voice at 500, in one chunk.
    rig.render (block, { { 500 - block, on (62) } });
    EXPECT_EQ (rig.takePlayed(), (std::vector<int>{ 0, 0 }));
    rig.render ((int)(10.5 * outputRate), { { 0, off (60) }, { 0, off (62) } });
    EXPECT_EQ (countActive (rig.pool), 0);
    rig.pool.releaseRetiredObjects();
    EXPECT_TRUE (old.expired());
}

TEST (VoicePoolStress, CommandsFromAnotherThreadWhileRendering)
{
    auto r = makeRegion (makeWave (300.0, outputRate, 4800));
    r.loopEnabled = true;
    r.loopEnd = 4800;
    Rig rig ({ r });
    std::atomic<bool> running{ true };
    std::thread editor (
        [&]
        {
            for (int i = 0; running.load(); ++i)
            {
                rig.pool.previewRegion (0, 40 + i % 40, 100);
                rig.pool.noteOn (50 + i % 20, 90);
                if (i % 3 == 0)
                    rig.pool.stopPreviewVoices();
                if (i % 7 == 0)
                    rig.pool.noteOff (50 + i % 20);
                if (i % 11 == 0)
                    rig.pool.resetVoices();
                if (i % 13 == 0)
                    rig.pool.stopGroupVoices ("__ORVELLA_GROUP_1");
                (void)rig.pool.getHeldKeyCount();
                rig.takePlayed();
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    for (int b = 0; b < 1000; ++b)
    {
        if (b % 100 == 0) // a replaced instrument while voices still play
            rig.instrument = std::make_shared<PlaybackInstrument> (*rig.instrument);
        const auto out = rig.render (block);
        for (auto v : out)
            ASSERT_TRUE (std::isfinite (v));
    }
    running = false;
    editor.join();
    rig.pool.releaseRetiredObjects();
}
} // namespace orvella::engine
