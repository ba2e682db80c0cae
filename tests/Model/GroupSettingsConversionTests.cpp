#include "Model/EditorSectionState.h"
#include "Model/GroupSettingsConversion.h"
#include "SettingsExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace orvella;
using Source = ModulationSource;
using Destination = ModulationDestination;

namespace
{
GroupRuntimeSettings publish (const GroupPanelState& panel, const GroupSoundSettings& sound = {})
{
    return fromEditorState (panel, sound, false, false);
}

GroupEditorState show (const GroupRuntimeSettings& settings, bool drum = false, int note = 0)
{
    return toEditorState (settings, GroupPanelState{}, GroupSoundSettings{}, drum, note);
}
} // namespace

TEST (GroupSettingsConversion, DefaultsPublishTheBuiltInGroup)
{
    const auto r = publish ({});
    EXPECT_EQ (r.trigger, TriggerMode::Attack);
    EXPECT_EQ (r.keyLow, 0);
    EXPECT_EQ (r.keyHigh, 127);
    EXPECT_EQ (r.velocityLow, 1);
    EXPECT_EQ (r.polyphony, 32);
    EXPECT_EQ (r.exclusiveGroup, 0);
    for (const auto& filter : r.filters)
    {
        EXPECT_EQ (filter.type, FilterType::Off);
        EXPECT_EQ (filter.cutoff, 20000.0);
    }
    EXPECT_EQ (r.ampMatrix[0].source, Source::Velocity);
    EXPECT_EQ (r.ampMatrix[0].destination, Destination::Volume);
    EXPECT_EQ (r.ampMatrix[0].depth, 1.0);
    EXPECT_EQ (r.ampMatrix[1].source, Source::None);
    EXPECT_EQ (r.lfos[0].waveform, LfoWaveform::Sine);
    EXPECT_EQ (r.lfos[4].frequency, 5.0f);
    EXPECT_EQ (r.keytrackRoots, (std::array<int, 3>{ 64, 64, 64 }));
    EXPECT_EQ (r.bendUp, 2.0);

    const EditorSectionState section;
    EXPECT_EQ (section.values, (std::array<double, 5>{}));
    EXPECT_EQ (section.envelope.decay1Shape, -5.0f);
    EXPECT_EQ (section.routes.destination[5], 1000);
    EXPECT_EQ (section.choice, 1);
}

TEST (GroupSettingsConversion, PanelValuesPublishWithinTheirRanges)
{
    struct Case
    {
        const char* what;
        void (*edit) (GroupPanelState&);
        bool (*check) (const GroupRuntimeSettings&);
    };
    const Case cases[] = {
        { "custom polyphony", [] (GroupPanelState& p) { p.polyphonyChoice = 1005; },
          [] (const GroupRuntimeSettings& r) { return r.polyphony == 5; } },
        { "custom polyphony clamped", [] (GroupPanelState& p) { p.polyphonyChoice = 1300; },
          [] (const GroupRuntimeSettings& r) { return r.polyphony == 128; } },
        { "mono", [] (GroupPanelState& p) { p.polyphonyChoice = 1; },
          [] (const GroupRuntimeSettings& r) { return r.polyphony == 1; } },
        { "unknown polyphony choice", [] (GroupPanelState& p) { p.polyphonyChoice = 9; },
          [] (const GroupRuntimeSettings& r) { return r.polyphony == 32; } },
        { "exclusive group", [] (GroupPanelState& p) { p.exclusiveGroupChoice = 11; },
          [] (const GroupRuntimeSettings& r) { return r.exclusiveGroup == 10; } },
        { "inverted keys", [] (GroupPanelState& p) { p.keyLow = 20, p.keyHigh = 10; },
          [] (const GroupRuntimeSettings& r) { return r.keyLow == 20 && r.keyHigh == 20; } },
        { "velocities", [] (GroupPanelState& p) { p.velocityLow = 0, p.velocityHigh = 200; },
          [] (const GroupRuntimeSettings& r) { return r.velocityLow == 1 && r.velocityHigh == 127; } },
        { "controller range ordered", [] (GroupPanelState& p) { p.ccLow = 100, p.ccHigh = 20; },
          [] (const GroupRuntimeSettings& r) { return r.ccLow == 20 && r.ccHigh == 100; } },
        { "trigger", [] (GroupPanelState& p) { p.triggerChoice = 5; },
          [] (const GroupRuntimeSettings& r) { return r.trigger == TriggerMode::OneShot; } },
        { "unknown trigger", [] (GroupPanelState& p) { p.triggerChoice = 9; },
          [] (const GroupRuntimeSettings& r) { return r.trigger == TriggerMode::Attack; } },
        { "repeat", [] (GroupPanelState& p) { p.overlapChoice = 3; },
          [] (const GroupRuntimeSettings& r) { return r.repeat == RepeatMode::StopWithRelease; } },
        { "glide limit above 23", [] (GroupPanelState& p) { p.portamentoLimit = 24; },
          [] (const GroupRuntimeSettings& r) { return r.portamentoLimit == 127; } },
        { "glide limit below 1", [] (GroupPanelState& p) { p.portamentoLimit = -4; },
          [] (const GroupRuntimeSettings& r) { return r.portamentoLimit == 1; } },
        { "glide time", [] (GroupPanelState& p) { p.portamentoMs = 900.0f; },
          [] (const GroupRuntimeSettings& r) { return r.portamentoMs == 500.0; } },
        { "glide velocity depth", [] (GroupPanelState& p) { p.portamentoVelocityTimeDepth = -250.0f; },
          [] (const GroupRuntimeSettings& r) { return r.portamentoVelocityTimeDepth == -1.0; } },
        { "glide choices",
          [] (GroupPanelState& p)
          { p.portamentoTypeChoice = 2, p.portamentoModeChoice = 2, p.portamentoVelocityChoice = 3; },
          [] (const GroupRuntimeSettings& r)
          {
              return r.portamentoType == PortamentoType::Repitch && r.portamentoMode == PortamentoMode::Scaled &&
                     r.portamentoVelocityMode == PortamentoVelocityMode::EachNote;
          } },
        { "sends",
          [] (GroupPanelState& p) {
              p.sends = { -1.0f, 0.5f, 2.0f, 0.0f };
          },
          [] (const GroupRuntimeSettings& r) {
              return r.sends == std::array<float, 4>{ 0.0f, 0.5f, 1.0f, 0.0f };
          } },
        { "not a number keeps the built-in value",
          [] (GroupPanelState& p)
          {
              p.ccCrossfadePercent = std::numeric_limits<float>::quiet_NaN();
              p.portamentoMs = std::numeric_limits<float>::infinity();
          },
          [] (const GroupRuntimeSettings& r) { return r.crossfade.percent == 30.0f && r.portamentoMs == 0.0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GroupPanelState panel;
        c.edit (panel);
        EXPECT_TRUE (c.check (publish (panel)));
    }
}

TEST (GroupSettingsConversion, FilterTypeFollowsCutoffSlopeAndMode)
{
    struct Case
    {
        double cutoff, resonance, depth, slope, mode;
        FilterType expected;
    };
    const Case cases[] = {
        { 19999.5, 0.0, 0.0, 12.0, 0.0, FilterType::Off },
        { 19998.0, 0.0, 0.0, 12.0, 0.0, FilterType::LowPass2 },
        { 19998.0, 0.0, 0.0, 24.0, 0.0, FilterType::LowPass4 },
        { 19998.0, 0.0, 0.0, 12.0, 1.4, FilterType::HighPass2 },
        { 19998.0, 0.0, 0.0, 18.0, 0.6, FilterType::HighPass4 },
        { 19998.0, 0.0, 0.0, 24.0, 2.0, FilterType::BandPass2 },
        { 20000.0, 0.5, 0.0, 12.0, 0.0, FilterType::LowPass2 }, // resonance alone turns it on
        { 20000.0, 0.0, -0.01, 12.0, 0.0, FilterType::LowPass2 },
        { 20000.0, 0.0, 0.0000001, 12.0, 0.0, FilterType::Off },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.cutoff << " " << c.resonance << " " << c.depth << " " << c.mode);
        GroupSoundSettings sound;
        sound.filters[1] = { c.cutoff, c.resonance, c.depth, c.slope, c.mode };
        EXPECT_EQ (publish ({}, sound).filters[1].type, c.expected);
    }

    GroupSoundSettings sound;
    sound.filters[0] = { 5.0, 30.0, 150.0, 12.0, 0.0 };
    const auto filter = publish ({}, sound).filters[0];
    EXPECT_EQ (filter.cutoff, 20.0);
    EXPECT_EQ (filter.resonance, 40.0);
    EXPECT_EQ (filter.depth, 12000.0);

    GroupRuntimeSettings runtime;
    runtime.selectedFilter = 1;
    runtime.filters[1] = { FilterType::HighPass4, 800.0, 6.0, -240.0 };
    const auto shown = show (runtime).sound;
    EXPECT_EQ (shown.filters[1].slope, 24.0);
    EXPECT_EQ (shown.filters[1].mode, 1.0);
    EXPECT_EQ (shown.filters[1].resonance, 3.0);
    EXPECT_EQ (shown.filters[1].depth, -2.0);
    EXPECT_EQ (shown.shownFilter.cutoff, 800.0);
    EXPECT_EQ (shown.shownFilter.slope, 24.0);
}

TEST (GroupSettingsConversion, RuntimeValuesShowAsEditorChoices)
{
    GroupRuntimeSettings r;

    r.polyphony = 5;
    auto panel = show (r).panel;
    EXPECT_EQ (panel.polyphonyChoice, 1005);
    EXPECT_EQ (panel.polyphony, 5);
    r.polyphony = 300;
    panel = show (r).panel;
    EXPECT_EQ (panel.polyphonyChoice, 1128);
    EXPECT_EQ (panel.polyphony, 128);
    r.polyphony = 64;
    EXPECT_EQ (show (r).panel.polyphonyChoice, 7);

    r.exclusiveGroup = 20;
    panel = show (r).panel;
    EXPECT_EQ (panel.exclusiveGroupChoice, 11);
    EXPECT_EQ (publish (panel).exclusiveGroup, 10);

    for (const auto& [tune, coarse, fine] : { std::tuple{ 250.0, 2.0, 50.0 }, std::tuple{ -150.0, -1.0, -50.0 } })
    {
        r.tuneCents = tune;
        const auto sound = show (r).sound;
        EXPECT_EQ (sound.coarseTune, coarse);
        EXPECT_EQ (sound.fineTune, fine);
        EXPECT_EQ (publish ({}, sound).tuneCents, tune);
    }

    r.trigger = fromStored<TriggerMode> (9);
    EXPECT_EQ (show (r).panel.triggerChoice, 1);
    EXPECT_EQ (show (r, true, 36).panel.triggerChoice, 5);

    // A drum note's centre key follows the note only when the template's is outside the key range.
    r.keyLow = r.keyHigh = 36;
    EXPECT_EQ (show (r, true, 36).panel.centerKey, 36);
    EXPECT_EQ (show (r, false, 36).panel.centerKey, 60);
    r.keyLow = 0;
    r.keyHigh = 127;
    EXPECT_EQ (show (r, true, 36).panel.centerKey, 60);

    r.ampEnvelopeOverride = true;
    EXPECT_TRUE (show (r).ampEnvelopeOverride);
    EXPECT_FALSE (show (r).found);
}

TEST (GroupSettingsConversion, RoutesMapBetweenTheMatrixNumberings)
{
    GroupRuntimeSettings r;
    r.ampMatrix[0] = { Source::Velocity, fromStored<Destination> (8), 0.7 }; // no editor id
    r.ampMatrix[1] = { Source::ModWheel, Destination::Lfo4Rate, -0.5 };
    r.filter2Matrix[5] = { Source::Controller0, Destination::Lfo2Rate, 1.0 };
    r.pitchMatrix[2] = { Source::Velocity, Destination::PortamentoTime, -0.5 }; // the panel's velocity depth
    r.pitchMatrix[3] = { Source::PitchBend, Destination::Lfo3Depth, 0.0 };

    const auto shown = show (r);
    EXPECT_EQ (shown.sound.ampMatrix.source[0], 1);
    EXPECT_EQ (shown.sound.ampMatrix.destination[0], 1000);
    EXPECT_EQ (shown.sound.ampMatrix.destination[1], 14);
    EXPECT_EQ (shown.sound.ampMatrix.depth[1], 0.25f);
    EXPECT_EQ (shown.sound.filter2Matrix.destination[5], 13);
    EXPECT_EQ (shown.sound.filter2Matrix.source[5], 100);
    EXPECT_EQ (shown.sound.pitchMatrix.destination[2], 1000); // folded into the panel
    EXPECT_EQ (shown.panel.portamentoVelocityTimeDepth, -50.0f);
    EXPECT_EQ (shown.sound.pitchMatrix.destination[3], 2);

    // A stored depth wins over the route.
    r.portamentoVelocityTimeDepth = 0.25;
    EXPECT_EQ (show (r).panel.portamentoVelocityTimeDepth, 25.0f);

    const auto back = publish (shown.panel, shown.sound);
    EXPECT_EQ (back.ampMatrix[0].source, Source::None);
    EXPECT_EQ (back.ampMatrix[1].destination, Destination::Lfo4Rate);
    EXPECT_EQ (back.ampMatrix[1].depth, -0.5);
    EXPECT_EQ (back.pitchMatrix[2].source, Source::None);
    EXPECT_EQ (back.portamentoVelocityTimeDepth, -0.5);

    for (auto kind : { EditorMatrixKind::amplitude, EditorMatrixKind::filter, EditorMatrixKind::pitch })
        for (int id = 0; id <= 20; ++id)
        {
            const auto destination = runtimeDestinationOf (kind, id);
            EXPECT_EQ (editorDestinationOf (kind, destination), destination == Destination::None ? 1000 : id);
        }

    for (int choice = 1; choice <= 8; ++choice)
        EXPECT_EQ (lfoChoiceOfWaveform (lfoWaveformOfChoice (choice)), choice);
    EXPECT_EQ (lfoChoiceOfWaveform (fromStored<LfoWaveform> (3)), 1);
    EXPECT_EQ (lfoWaveformOfChoice (4), LfoWaveform::SampleAndHold);
}

TEST (GroupSettingsConversion, SanitisingDropsRoutesADrumNoteCannotRun)
{
    GroupSoundSettings sound;
    const auto route = [] (GroupSoundSettings::EditorMatrix& m, std::size_t i, int source, int destination)
    {
        m.source[i] = source;
        m.destination[i] = destination;
        m.depth[i] = 0.9f;
    };
    route (sound.ampMatrix, 1, 2, 1);        // from LFO 1
    route (sound.ampMatrix, 2, 6, 9);        // to LFO 1 depth
    route (sound.ampMatrix, 3, 6, 2);        // kept
    route (sound.filter1Matrix, 0, 10, 1);   // from a key centre
    route (sound.filter2Matrix, 4, 100, 13); // to LFO 2 rate
    route (sound.filter2Matrix, 5, 100, 14); // kept
    route (sound.pitchMatrix, 0, 8, 1);      // from LFO 5
    route (sound.pitchMatrix, 1, 13, 3);     // to LFO 3 rate
    route (sound.pitchMatrix, 2, 13, 4);     // kept

    const auto clean = sanitiseModulationRoutes (sound);
    const GroupSoundSettings::EditorMatrix empty;
    const auto isEmpty = [&] (const GroupSoundSettings::EditorMatrix& m, std::size_t i)
    { return m.source[i] == empty.source[i] && m.destination[i] == empty.destination[i] && m.depth[i] == 0.5f; };

    EXPECT_EQ (clean.ampMatrix.source[0], 5); // velocity to volume stays
    EXPECT_TRUE (isEmpty (clean.ampMatrix, 1));
    EXPECT_TRUE (isEmpty (clean.ampMatrix, 2));
    EXPECT_FALSE (isEmpty (clean.ampMatrix, 3));
    EXPECT_TRUE (isEmpty (clean.filter1Matrix, 0));
    EXPECT_TRUE (isEmpty (clean.filter2Matrix, 4));
    EXPECT_FALSE (isEmpty (clean.filter2Matrix, 5));
    EXPECT_TRUE (isEmpty (clean.pitchMatrix, 0));
    EXPECT_TRUE (isEmpty (clean.pitchMatrix, 1));
    EXPECT_FALSE (isEmpty (clean.pitchMatrix, 2));
}

TEST (GroupSettingsConversion, RandomEditorStatesSurviveARoundTrip)
{
    std::mt19937 random (22);
    const auto pick = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    // Dyadic fractions, so that no conversion rounds.
    const auto eighths = [&] (int low, int high) { return (float)pick (low * 8, high * 8) / 8.0f; };

    const auto randomMatrix =
        [&] (GroupSoundSettings::EditorMatrix& m, EditorMatrixKind kind, int sourceToAvoid, int destinationToAvoid)
    {
        m = {};
        for (std::size_t i = 0; i < 6; ++i)
        {
            if (pick (0, 2) == 0)
                continue; // stays empty
            const int sources[] = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 100, 164, 227 };
            const auto source = sources[pick (0, 16)];
            int destination = pick (1, 19);
            while (runtimeDestinationOf (kind, destination) == Destination::None ||
                   (source == sourceToAvoid && destination == destinationToAvoid))
                destination = pick (1, 19);
            m.source[i] = source;
            m.destination[i] = destination;
            m.depth[i] = (float)pick (0, 64) / 64.0f;
        }
    };

    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        GroupPanelState p;
        p.triggerChoice = pick (1, 5);
        p.overlapChoice = pick (1, 3);
        p.polyphonyChoice = pick (0, 1) == 0 ? pick (1, 8) : 1000 + (pick (1, 63) * 2 + 1);
        p.exclusiveGroupChoice = pick (1, 11);
        p.keyLow = pick (0, 127);
        p.keyHigh = pick (p.keyLow, 127);
        p.velocityLow = pick (1, 127);
        p.velocityHigh = pick (p.velocityLow, 127);
        p.ccNumber = pick (-1, 127);
        p.ccLow = pick (0, 127);
        p.ccHigh = pick (p.ccLow, 127);
        p.ccCrossfadePercent = eighths (0, 100);
        p.ccCrossfadeCurve = pick (0, 1);
        p.xfinSet = pick (0, 1) == 1;
        p.xfinLow = pick (0, 127);
        p.xfinHigh = pick (0, 127);
        p.xfoutSet = pick (0, 1) == 1;
        p.xfoutLow = pick (0, 127);
        p.xfoutHigh = pick (0, 127);
        p.transpose = pick (-24, 24);
        p.portamentoTypeChoice = pick (1, 2);
        p.portamentoVelocityChoice = pick (1, 3);
        p.portamentoReferenceManual = pick (0, 1) == 1;
        p.portamentoReferenceMs = eighths (0, 60000);
        p.portamentoMs = eighths (0, 500);
        p.portamentoModeChoice = pick (1, 2);
        p.portamentoCurve = eighths (-100, 100);
        p.portamentoLimit = pick (0, 3) == 0 ? 127 : pick (1, 23);
        p.portamentoVelocityTimeDepth = (float)pick (-100, 100);
        for (auto& send : p.sends)
            send = (float)pick (0, 16) / 16.0f;

        GroupSoundSettings s;
        s.volumeDb = eighths (-60, 12);
        s.pan = eighths (-100, 100);
        const auto cents = pick (-4800, 4800);
        s.coarseTune = std::trunc (cents / 100.0);
        s.fineTune = cents - s.coarseTune * 100.0;
        s.pitchEnvelopeDepth = eighths (-120, 120);
        s.ampEnvelopeDelay = eighths (0, 10);
        for (auto& filter : s.filters)
        {
            filter.mode = pick (0, 2);
            filter.slope = filter.mode == 2 ? 12.0 : (pick (0, 1) == 0 ? 12.0 : 24.0);
            filter.cutoff = pick (20, 19998);
            filter.resonance = eighths (0, 20);
            filter.depth = eighths (-100, 100);
        }
        for (auto* envelope : { &s.ampEnvelope, &s.filterEnvelopes[0], &s.filterEnvelopes[1], &s.pitchEnvelope })
        {
            envelope->attack = eighths (0, 10);
            envelope->decay1Shape = eighths (-9, 9);
            envelope->sustain2 = (float)pick (0, 16) / 16.0f;
            envelope->release = eighths (0, 10);
        }
        randomMatrix (s.ampMatrix, EditorMatrixKind::amplitude, 0, 0);
        randomMatrix (s.filter1Matrix, EditorMatrixKind::filter, 0, 0);
        randomMatrix (s.filter2Matrix, EditorMatrixKind::filter, 0, 0);
        randomMatrix (s.pitchMatrix, EditorMatrixKind::pitch, 5, 16); // the panel holds velocity to glide time
        s.pitchKeytrack = pick (0, 200);
        s.sustainPedalEnabled = pick (0, 1) == 1;
        for (auto& lfo : s.lfos)
        {
            lfo.waveformChoice = pick (1, 8);
            lfo.bipolar = pick (0, 1) == 1;
            lfo.freeRunning = pick (0, 1) == 1;
            lfo.rate = (float)pick (1, 160) / 8.0f;
            lfo.delay = eighths (0, 10);
            lfo.attack = eighths (0, 10);
        }
        for (auto& centre : s.keytrackCentres)
            centre = (float)pick (0, 127) / 127.0f;
        s.selectedFilter = pick (0, 1);
        s.ampEnvelopeMixed = pick (0, 1) == 1;
        s.filterEnvelopeMixed = pick (0, 1) == 1;
        const bool ampOverride = pick (0, 1) == 1, filterOverride = pick (0, 1) == 1;

        const auto published = fromEditorState (p, s, ampOverride, filterOverride);
        const auto shown = toEditorState (published, GroupPanelState{}, GroupSoundSettings{}, false, 0);
        orvella::test::expectSettingsEq (
            fromEditorState (shown.panel, shown.sound, shown.ampEnvelopeOverride, shown.filterEnvelopeOverride),
            published);

        // The editor values come back as they were.
        EXPECT_EQ (shown.panel.polyphonyChoice, p.polyphonyChoice);
        EXPECT_EQ (shown.panel.exclusiveGroupChoice, p.exclusiveGroupChoice);
        EXPECT_EQ (shown.panel.portamentoVelocityTimeDepth, p.portamentoVelocityTimeDepth);
        EXPECT_EQ (shown.panel.portamentoMs, p.portamentoMs);
        EXPECT_EQ (shown.sound.coarseTune, s.coarseTune);
        EXPECT_EQ (shown.sound.fineTune, s.fineTune);
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ (shown.sound.filters[i].slope, s.filters[i].slope);
            EXPECT_EQ (shown.sound.filters[i].mode, s.filters[i].mode);
            EXPECT_EQ (shown.sound.filters[i].depth, s.filters[i].depth);
        }
        EXPECT_EQ (shown.sound.pitchMatrix.destination, s.pitchMatrix.destination);
        EXPECT_EQ (shown.sound.ampMatrix.depth, s.ampMatrix.depth);
        EXPECT_EQ (shown.sound.keytrackCentres, s.keytrackCentres);
        EXPECT_EQ (shown.sound.lfos[3].waveformChoice, s.lfos[3].waveformChoice);
    }
}
