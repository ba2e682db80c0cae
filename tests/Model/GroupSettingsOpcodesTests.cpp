#include "Model/GroupSettingsOpcodes.h"
#include "Model/ModulationOpcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using orvella::GroupRuntimeSettings;
using orvella::sfz::SfzDocument;
using orvella::sfz::SfzSection;
using orvella::sfz::SfzSectionType;
using Route = GroupRuntimeSettings::ModulationRoute;
namespace mod = orvella::sfz::mod;

namespace
{
// Written values keep three decimals (six for envelopes), so a read-back is equal to about 1e-3.
void expectNear (double actual, double expected, const std::string& what, double tolerance = 1.0e-3)
{
    EXPECT_NEAR (actual, expected, tolerance * std::max (1.0, std::abs (expected))) << what;
}

void expectEnvelopeNear (const GroupRuntimeSettings::Envelope& a, const GroupRuntimeSettings::Envelope& e,
                         const std::string& what)
{
    const double actual[] = { a.delay,    a.attack, a.attackShape, a.hold,     a.decay1,  a.decay1Shape,
                              a.sustain1, a.decay2, a.decay2Shape, a.sustain2, a.release, a.releaseShape };
    const double expected[] = { e.delay,    e.attack, e.attackShape, e.hold,     e.decay1,  e.decay1Shape,
                                e.sustain1, e.decay2, e.decay2Shape, e.sustain2, e.release, e.releaseShape };

    for (size_t i = 0; i < std::size (actual); ++i)
        expectNear (actual[i], expected[i], what + " value " + std::to_string (i));
}

void expectMatrixNear (const GroupRuntimeSettings::Matrix& a, const GroupRuntimeSettings::Matrix& e,
                       const std::string& what)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto slot = what + " slot " + std::to_string (i);
        EXPECT_EQ (a[i].source, e[i].source) << slot;
        EXPECT_EQ (a[i].destination, e[i].destination) << slot;
        expectNear (a[i].depth, e[i].depth, slot, 2.0e-3);
    }
}

void expectSettingsNear (const GroupRuntimeSettings& a, const GroupRuntimeSettings& e)
{
#define EXPECT_FIELD(f) EXPECT_EQ (a.f, e.f) << #f
#define EXPECT_FIELD_NEAR(f) expectNear (a.f, e.f, #f)
    EXPECT_FIELD (trigger);
    EXPECT_FIELD (keyLow);
    EXPECT_FIELD (keyHigh);
    EXPECT_FIELD (velocityLow);
    EXPECT_FIELD (velocityHigh);
    EXPECT_FIELD (ccNumber);
    EXPECT_FIELD (ccLow);
    EXPECT_FIELD (ccHigh);
    EXPECT_FIELD_NEAR (crossfade.percent);
    EXPECT_FIELD (crossfade.curve);
    EXPECT_FIELD (crossfade.fadeIn.enabled);
    EXPECT_FIELD (crossfade.fadeIn.low);
    EXPECT_FIELD (crossfade.fadeIn.high);
    EXPECT_FIELD (crossfade.fadeOut.enabled);
    EXPECT_FIELD (crossfade.fadeOut.low);
    EXPECT_FIELD (crossfade.fadeOut.high);
    EXPECT_FIELD (transpose);
    EXPECT_FIELD (repeat);
    EXPECT_FIELD (polyphony);
    EXPECT_FIELD (exclusiveGroup);
    EXPECT_FIELD_NEAR (volumeDb);
    EXPECT_FIELD_NEAR (pan);
    EXPECT_FIELD_NEAR (tuneCents);
    EXPECT_FIELD (pitchKeytrackCentsPerKey);
    EXPECT_FIELD (sustainPedalEnabled);
    EXPECT_FIELD_NEAR (bendUp);
    EXPECT_FIELD_NEAR (bendDown);
    EXPECT_FIELD_NEAR (portamentoMs);
    EXPECT_FIELD (portamentoType);
    EXPECT_FIELD (portamentoVelocityMode);
    EXPECT_FIELD (portamentoReferenceManual);
    EXPECT_FIELD_NEAR (portamentoReferenceMs);
    EXPECT_FIELD (portamentoMode);
    EXPECT_FIELD_NEAR (portamentoCurve);
    EXPECT_FIELD (portamentoLimit);
    EXPECT_FIELD_NEAR (portamentoVelocityTimeDepth);

    for (size_t i = 0; i < 4; ++i)
        expectNear (a.sends[i], e.sends[i], "sends " + std::to_string (i));

    expectMatrixNear (a.pitchMatrix, e.pitchMatrix, "pitchMatrix");
    expectEnvelopeNear (a.pitchEnvelope, e.pitchEnvelope, "pitchEnvelope");
    EXPECT_FIELD_NEAR (pitchEnvelopeDepthCents);

    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE ("lfo " + std::to_string (i + 1));
        EXPECT_FIELD (lfos[i].waveform);
        EXPECT_FIELD (lfos[i].bipolar);
        EXPECT_FIELD (lfos[i].freeRunning);
        EXPECT_FIELD_NEAR (lfos[i].frequency);
        EXPECT_FIELD_NEAR (lfos[i].delay);
        EXPECT_FIELD_NEAR (lfos[i].attack);
    }

    for (size_t i = 0; i < 3; ++i)
        EXPECT_FIELD (keytrackRoots[i]);

    expectEnvelopeNear (a.ampEnvelope, e.ampEnvelope, "ampEnvelope");
    expectMatrixNear (a.ampMatrix, e.ampMatrix, "ampMatrix");
    EXPECT_FIELD (selectedFilter);
    expectEnvelopeNear (a.filterEnvelopes[0], e.filterEnvelopes[0], "filterEnvelopes 0");
    expectEnvelopeNear (a.filterEnvelopes[1], e.filterEnvelopes[1], "filterEnvelopes 1");

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE ("filter " + std::to_string (i + 1));
        EXPECT_FIELD (filters[i].type);
        EXPECT_FIELD_NEAR (filters[i].cutoff);
        EXPECT_FIELD_NEAR (filters[i].resonance);
        EXPECT_FIELD_NEAR (filters[i].depth);
    }

    expectMatrixNear (a.filter1Matrix, e.filter1Matrix, "filter1Matrix");
    expectMatrixNear (a.filter2Matrix, e.filter2Matrix, "filter2Matrix");
    EXPECT_FIELD (ampEnvelopeOverride);
    EXPECT_FIELD (filterEnvelopeOverride);
    EXPECT_FIELD (ampEnvelopeMixed);
    EXPECT_FIELD (filterEnvelopeMixed);
#undef EXPECT_FIELD
#undef EXPECT_FIELD_NEAR
}

GroupRuntimeSettings roundTrip (const GroupRuntimeSettings& settings)
{
    SfzSection group (SfzSectionType::Group, 1);
    orvella::sfz::writeGroupRuntimeSettings (group, settings);
    GroupRuntimeSettings read;
    orvella::sfz::readGroupRuntimeSettings (group, read);
    return read;
}

Route route (orvella::ModulationSource source, orvella::ModulationDestination destination, double depth)
{
    Route r;
    r.source = source;
    r.destination = destination;
    r.depth = depth;
    return r;
}

GroupRuntimeSettings::Envelope envelope (double base)
{
    GroupRuntimeSettings::Envelope e;
    e.delay = base;
    e.attack = base + 0.01;
    e.attackShape = 2.5;
    e.hold = base + 0.02;
    e.decay1 = base + 0.5;
    e.decay1Shape = -3.0;
    e.sustain1 = 0.6;
    e.decay2 = base + 1.25;
    e.decay2Shape = 4.0;
    e.sustain2 = 0.3;
    e.release = base + 0.75;
    e.releaseShape = -7.5;
    return e;
}

struct FieldCase
{
    const char* name;
    std::function<void (GroupRuntimeSettings&)> change;
    // What the read-back differs in: fields the group section does not store read back as the
    // reader's starting value.
    std::function<void (GroupRuntimeSettings&)> notStored;
};

const auto nothing = [] (GroupRuntimeSettings&) {};

const FieldCase fieldCases[] = {
    { "defaults", nothing, nothing },
    { "key, velocity and CC trigger ranges",
      [] (GroupRuntimeSettings& s)
      {
          s.trigger = orvella::TriggerMode::First;
          s.keyLow = 24;
          s.keyHigh = 96;
          s.velocityLow = 20;
          s.velocityHigh = 110;
          s.ccNumber = 11;
          s.ccLow = 10;
          s.ccHigh = 90;
      },
      nothing },
    { "legato trigger, overlap, polyphony and exclusive group",
      [] (GroupRuntimeSettings& s)
      {
          s.trigger = orvella::TriggerMode::Legato;
          s.repeat = orvella::RepeatMode::StopWithRelease;
          s.polyphony = 64;
          s.exclusiveGroup = 5;
      },
      nothing },
    { "release trigger with fast self-mask",
      [] (GroupRuntimeSettings& s)
      { s.trigger = orvella::TriggerMode::Release, s.repeat = orvella::RepeatMode::StopQuickly; },
      nothing },
    { "one-shot", [] (GroupRuntimeSettings& s) { s.trigger = orvella::TriggerMode::OneShot; }, nothing },
    { "volume, pan and tuning",
      [] (GroupRuntimeSettings& s)
      {
          s.volumeDb = -3.5;
          s.pan = 25.25;
          s.tuneCents = -150.0;
          s.pitchKeytrackCentsPerKey = 50;
          s.sustainPedalEnabled = false;
      },
      nothing },
    { "tuning beyond the transpose range", [] (GroupRuntimeSettings& s) { s.tuneCents = 13000.0; }, nothing },
    { "transpose and bend range live outside the group section",
      [] (GroupRuntimeSettings& s)
      {
          s.transpose = 5;
          s.bendUp = 7.0;
          s.bendDown = 1.5;
      },
      [] (GroupRuntimeSettings& s)
      {
          s.transpose = 0;
          s.bendUp = 2.0;
          s.bendDown = 2.0;
      } },
    { "portamento in use",
      [] (GroupRuntimeSettings& s)
      {
          s.portamentoMs = 120.5;
          s.portamentoType = orvella::PortamentoType::Repitch;
          s.portamentoVelocityMode = orvella::PortamentoVelocityMode::EachNote;
          s.portamentoReferenceManual = true;
          s.portamentoReferenceMs = 250.5;
          s.portamentoMode = orvella::PortamentoMode::Scaled;
          s.portamentoCurve = -33.25f;
          s.portamentoLimit = 12;
          s.portamentoVelocityTimeDepth = 0.3;
      },
      nothing },
    { "portamento off keeps only its reference and velocity",
      [] (GroupRuntimeSettings& s)
      {
          s.portamentoVelocityMode = orvella::PortamentoVelocityMode::First;
          s.portamentoType = orvella::PortamentoType::Repitch;
          s.portamentoMode = orvella::PortamentoMode::Scaled;
          s.portamentoCurve = 50.0f;
          s.portamentoLimit = 5;
      },
      [] (GroupRuntimeSettings& s)
      {
          s.portamentoType = orvella::PortamentoType::Retrigger;
          s.portamentoMode = orvella::PortamentoMode::Fixed;
          s.portamentoCurve = 0.0f;
          s.portamentoLimit = 127;
      } },
    { "sends",
      [] (GroupRuntimeSettings& s) {
          s.sends = { 0.5f, 0.0f, 0.25f, 1.0f };
      },
      nothing },
    { "all four envelopes",
      [] (GroupRuntimeSettings& s)
      {
          s.ampEnvelopeOverride = true;
          s.filterEnvelopeOverride = true;
          s.ampEnvelope = envelope (0.0);
          s.filterEnvelopes[0] = envelope (0.1);
          s.filterEnvelopes[1] = envelope (0.2);
          s.pitchEnvelope = envelope (0.3);
          s.pitchEnvelopeDepthCents = 1200.0;
      },
      // The override flags come from the section's envelopes when a document is read, not here;
      // an envelope written without a filter reads back a filter that follows it.
      [] (GroupRuntimeSettings& s)
      {
          s.ampEnvelopeOverride = false;
          s.filterEnvelopeOverride = false;
      } },
    { "both filters, filter 2 shown first",
      [] (GroupRuntimeSettings& s)
      {
          s.selectedFilter = 1;
          s.filters[0] = { orvella::FilterType::BandPass4, 1000.0, 6.0, 2400.0 };
          s.filters[1] = { orvella::FilterType::HighPass2, 5000.0, 3.0, -1200.0 };
          s.filterEnvelopes[0] = envelope (0.05);
      },
      nothing },
    { "low-pass 4 poles, high-pass 4 poles and band-pass 2 poles",
      [] (GroupRuntimeSettings& s)
      {
          s.filters[0] = { orvella::FilterType::LowPass4, 800.0, 0.0, 0.0 };
          s.filters[1] = { orvella::FilterType::HighPass4, 300.0, 12.0, 0.0 };
      },
      nothing },
    { "band-pass 2 poles as the only filter",
      [] (GroupRuntimeSettings& s) {
          s.filters[1] = { orvella::FilterType::BandPass2, 2500.0, 1.0, 0.0 };
      },
      // The filter that comes first in the section is the one shown.
      [] (GroupRuntimeSettings& s) { s.selectedFilter = 1; } },
    { "five LFOs",
      [] (GroupRuntimeSettings& s)
      {
          const int waveforms[] = { 1, 4, 8, 5, 7 };

          for (int i = 0; i < 5; ++i)
          {
              auto& lfo = s.lfos[(size_t)i];
              lfo.waveform = orvella::fromStored<orvella::LfoWaveform> (waveforms[i]);
              lfo.bipolar = i % 2 == 0;
              lfo.freeRunning = i % 2 == 1;
              lfo.frequency = 0.5f + (float)i;
              lfo.delay = 0.25f * (float)i;
              lfo.attack = 0.125f * (float)(i + 1);
          }

          s.ampMatrix[0] = route (orvella::ModulationSource::Lfo1, orvella::ModulationDestination::Volume, 0.5);
          s.filter1Matrix[0] = route (orvella::ModulationSource::Lfo2, orvella::ModulationDestination::Cutoff1, 0.25);
          s.pitchMatrix[0] = route (orvella::ModulationSource::Lfo3, orvella::ModulationDestination::Pitch, 0.1);
          s.ampMatrix[1] = route (orvella::ModulationSource::Lfo4, orvella::ModulationDestination::Pan, 0.3);
          s.filter2Matrix[0] = route (orvella::ModulationSource::Lfo5, orvella::ModulationDestination::Resonance2, 0.4);
          s.filters[0].cutoff = 2000.0;
          s.filters[1].resonance = 10.0;
          s.filters[0].type = orvella::FilterType::LowPass2;
          s.filters[1].type = orvella::FilterType::HighPass2;
      },
      nothing },
    { "a free-running LFO that nothing uses keeps only its trigger",
      [] (GroupRuntimeSettings& s)
      {
          s.lfos[2].freeRunning = true;
          s.lfos[2].frequency = 9.0f;
          s.lfos[2].waveform = orvella::LfoWaveform::Square;
      },
      [] (GroupRuntimeSettings& s)
      {
          s.lfos[2].frequency = 5.0f;
          s.lfos[2].waveform = orvella::LfoWaveform::Sine;
      } },
    { "key-tracking centres travel with their key routes",
      [] (GroupRuntimeSettings& s)
      {
          s.keytrackRoots = { 60, 48, 72 };
          s.filters[0] = { orvella::FilterType::LowPass2, 1000.0, 0.0, 0.0 };
          s.ampMatrix[0] = route (orvella::ModulationSource::KeyAmp, orvella::ModulationDestination::Volume, 0.5);
          s.filter1Matrix[0] =
              route (orvella::ModulationSource::KeyFilter, orvella::ModulationDestination::Cutoff1, 0.5);
      },
      [] (GroupRuntimeSettings& s)
      {
          s.keytrackRoots[2] = 64;
          // 6 dB over 67 keys is written as 0.045 per key.
          s.ampMatrix[0].depth = 0.5025;
      } },
};

TEST (GroupSettingsOpcodes, EveryFieldSurvivesAWriteAndARead)
{
    for (const auto& testCase : fieldCases)
    {
        SCOPED_TRACE (testCase.name);
        GroupRuntimeSettings settings;
        testCase.change (settings);
        auto expected = settings;
        testCase.notStored (expected);
        expectSettingsNear (roundTrip (settings), expected);
    }
}
} // namespace

#include "Document/SfzReader.h"

namespace
{
SfzSection sectionOf (const juce::String& opcodes)
{
    auto result = orvella::sfz::parseSfzText ("<group> " + opcodes, {});
    return result.document.sections.at (0);
}

GroupRuntimeSettings readText (const juce::String& opcodes, GroupRuntimeSettings start = {})
{
    orvella::sfz::readGroupRuntimeSettings (sectionOf (opcodes), start);
    return start;
}

struct ReadCase
{
    const char* opcodes;
    std::function<void (const GroupRuntimeSettings&)> check;
};

const ReadCase readCases[] = {
    { "trigger=attack", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.trigger, orvella::TriggerMode::Attack); } },
    { "trigger=RELEASE", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.trigger, orvella::TriggerMode::Release); } },
    { "trigger=release loop_mode=one_shot",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.trigger, orvella::TriggerMode::OneShot); } },
    { "key=c4 lokey=50",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_EQ (s.keyLow, 50);
          EXPECT_EQ (s.keyHigh, 60);
      } },
    { "lovel=0 hivel=200",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_EQ (s.velocityLow, 1);
          EXPECT_EQ (s.velocityHigh, 127);
      } },
    { "transpose=2 tune=-10", [] (const GroupRuntimeSettings& s) { EXPECT_DOUBLE_EQ (s.tuneCents, 190.0); } },
    { "tune=x", [] (const GroupRuntimeSettings& s) { EXPECT_DOUBLE_EQ (s.tuneCents, 0.0); } },
    { "pitch_keytrack=150.5", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.pitchKeytrackCentsPerKey, 151); } },
    { "pitch_keytrack=-20", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.pitchKeytrackCentsPerKey, 0); } },
    { "effect2=50 effect3=150 effect4=abc",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_FLOAT_EQ (s.sends[1], 0.5f);
          EXPECT_FLOAT_EQ (s.sends[2], 1.0f);
          EXPECT_FLOAT_EQ (s.sends[3], 0.0f);
      } },
    { "bend_up=-1200 bend_down=200.5",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_DOUBLE_EQ (s.bendUp, 12.0);
          EXPECT_DOUBLE_EQ (s.bendDown, 2.0);
      } },
    { "kelvane_portamento_limit=24", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.portamentoLimit, 127); } },
    { "kelvane_portamento_limit=0", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.portamentoLimit, 1); } },
    { "kelvane_portamento_mode=scaled",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.portamentoMode, orvella::PortamentoMode::Scaled); } },
    { "kelvane_portamento_mode=rpi",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.portamentoType, orvella::PortamentoType::Repitch); } },
    { "kelvane_portamento_type=rtr kelvane_portamento_mode=rpi",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.portamentoType, orvella::PortamentoType::Retrigger); } },
    { "note_selfmask=on off_mode=normal",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.repeat, orvella::RepeatMode::StopWithRelease); } },
    { "note_selfmask=on",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.repeat, orvella::RepeatMode::StopQuickly); } },
    { "group=3 off_by=5", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.exclusiveGroup, 5); } },
    { "group=2000", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.exclusiveGroup, 1024); } },
    { "fil_type=brf_2p cutoff=800",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_EQ (s.filters[0].type, orvella::FilterType::LowPass2);
          EXPECT_DOUBLE_EQ (s.filters[0].cutoff, 800.0);
      } },
    { "fil_type=hpf_2p",
      [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.filters[0].type, orvella::FilterType::HighPass2); } },
    { "fil2_type=bp_4p cutoff2=0.5",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_EQ (s.filters[1].type, orvella::FilterType::BandPass4);
          EXPECT_DOUBLE_EQ (s.filters[1].cutoff, 10010.0);
      } },
    { "cutoff2=5 fil_type=lpf_2p", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.selectedFilter, 1); } },
    { "fil_type=lpf_2p cutoff2=5", [] (const GroupRuntimeSettings& s) { EXPECT_EQ (s.selectedFilter, 0); } },
    { "eg02_points=6", [] (const GroupRuntimeSettings& s) { EXPECT_DOUBLE_EQ (s.filters[0].depth, 0.0); } },
    { "eg02_cutoff=1200", [] (const GroupRuntimeSettings& s) { EXPECT_DOUBLE_EQ (s.filters[0].depth, 500.0); } },
    { "volume=nan pan=inf lfo01_freq=nan",
      [] (const GroupRuntimeSettings& s)
      {
          EXPECT_DOUBLE_EQ (s.volumeDb, -2.0);
          EXPECT_DOUBLE_EQ (s.pan, 0.0);
          EXPECT_FLOAT_EQ (s.lfos[0].frequency, 5.0f);
      } },
};

TEST (GroupSettingsOpcodes, ReaderEdgeCases)
{
    GroupRuntimeSettings start;
    start.volumeDb = -2.0;
    start.filters[0].depth = 500.0;

    for (const auto& testCase : readCases)
    {
        SCOPED_TRACE (testCase.opcodes);
        testCase.check (readText (testCase.opcodes, start));
    }
}

// A standard file's group record takes only these from the group's header: they must read as the
// whole reader reads them, and leave the rest (which the regions give) untouched.
TEST (GroupSettingsOpcodes, PlayingSettingsReadAsTheWholeReaderReadsThem)
{
    const auto section = sectionOf (
        "pitch_keytrack=50 sustain_sw=off effect1=20 effect4=100 bend_up=700 bend_down=-300 "
        "kelvane_portamento_time=80 kelvane_portamento_reference=manual kelvane_portamento_reference_ms=250 "
        "kelvane_portamento_velocity=first kelvane_portamento_type=rpi kelvane_portamento_mode=scaled "
        "kelvane_portamento_curve=-40 kelvane_portamento_limit=12 kelvane_portamento_time_veltrack=-30 "
        "volume=-6 cutoff=900 trigger=release lfo01_freq=3 lfo01_pitch=50");
    GroupRuntimeSettings whole, playing;
    orvella::sfz::readGroupRuntimeSettings (section, whole);
    orvella::sfz::readGroupPlayingSettings (section, playing);

    EXPECT_EQ (playing.pitchKeytrackCentsPerKey, 50);
    EXPECT_FALSE (playing.sustainPedalEnabled);
    EXPECT_FLOAT_EQ (playing.sends[3], 1.0f);
    EXPECT_DOUBLE_EQ (playing.bendUp, 7.0);
    EXPECT_DOUBLE_EQ (playing.portamentoVelocityTimeDepth, -0.3);

    EXPECT_EQ (playing.pitchKeytrackCentsPerKey, whole.pitchKeytrackCentsPerKey);
    EXPECT_EQ (playing.sustainPedalEnabled, whole.sustainPedalEnabled);
    EXPECT_EQ (playing.sends, whole.sends);
    EXPECT_DOUBLE_EQ (playing.bendUp, whole.bendUp);
    EXPECT_DOUBLE_EQ (playing.bendDown, whole.bendDown);
    EXPECT_DOUBLE_EQ (playing.portamentoMs, whole.portamentoMs);
    EXPECT_EQ (playing.portamentoReferenceManual, whole.portamentoReferenceManual);
    EXPECT_DOUBLE_EQ (playing.portamentoReferenceMs, whole.portamentoReferenceMs);
    EXPECT_EQ (playing.portamentoVelocityMode, whole.portamentoVelocityMode);
    EXPECT_EQ (playing.portamentoType, whole.portamentoType);
    EXPECT_EQ (playing.portamentoMode, whole.portamentoMode);
    EXPECT_FLOAT_EQ (playing.portamentoCurve, whole.portamentoCurve);
    EXPECT_EQ (playing.portamentoLimit, whole.portamentoLimit);
    EXPECT_DOUBLE_EQ (playing.portamentoVelocityTimeDepth, whole.portamentoVelocityTimeDepth);

    const GroupRuntimeSettings untouched;
    EXPECT_DOUBLE_EQ (playing.volumeDb, untouched.volumeDb);
    EXPECT_DOUBLE_EQ (playing.filters[0].cutoff, untouched.filters[0].cutoff);
    EXPECT_EQ (playing.trigger, untouched.trigger);
    EXPECT_FLOAT_EQ (playing.lfos[0].frequency, untouched.lfos[0].frequency);
    expectMatrixNear (playing.pitchMatrix, untouched.pitchMatrix, "pitch matrix");
}

TEST (GroupSettingsOpcodes, DefaultSettingsWriteTheirOpcodesInOrder)
{
    SfzSection group (SfzSectionType::Group, 1);
    orvella::sfz::writeGroupRuntimeSettings (group, GroupRuntimeSettings());

    juce::StringArray written;
    for (const auto& opcode : group.opcodes)
        written.add (opcode.name + "=" + opcode.value);

    EXPECT_EQ (written.joinIntoString (" "),
               "trigger=attack lokey=0 hikey=127 lovel=1 hivel=127 volume=0 pan=0 transpose=0 tune=0 "
               "kelvane_portamento_reference=auto kelvane_portamento_reference_ms=0 "
               "kelvane_portamento_velocity=latest kelvane_portamento_time=0 note_selfmask=off polyphony=32 "
               "sustain_sw=on");
}

TEST (GroupSettingsOpcodes, WriterKeepsForeignOpcodesAndRemovesWhatIsOff)
{
    auto group = sectionOf ("sample=a.wav loop_mode=oneshot volume=3 amp_veltrack=50 effect2=40 fil_type=lpf_2p "
                            "cutoff=300 group=4 off_by=4 bend_up=200");
    GroupRuntimeSettings settings;
    settings.volumeDb = -1.5;
    settings.sends = { 0.5f, 0.00005f, -1.0f, 2.0f };
    settings.exclusiveGroup = 0;
    settings.pitchKeytrackCentsPerKey = 250;
    orvella::sfz::writeGroupRuntimeSettings (group, settings);

    EXPECT_EQ (group.opcodes[0].name, "sample");
    EXPECT_EQ (group.opcodes[1].name, "volume");
    EXPECT_EQ (group.opcodes[1].value, "-1.5");

    for (auto* gone : { "loop_mode", "amp_veltrack", "effect2", "effect3", "fil_type", "cutoff", "group", "off_by",
                        "bend_up", "kelvane_portamento_mode" })
        EXPECT_FALSE (group.hasOpcode (gone)) << gone;

    EXPECT_EQ (group.getOpcode ("effect1"), "50");
    EXPECT_EQ (group.getOpcode ("effect4"), "100");
    EXPECT_EQ (group.getOpcode ("pitch_keytrack"), "200");
    EXPECT_EQ (group.getOpcode ("kelvane_portamento_time"), "0");
    EXPECT_EQ (group.getOpcode ("sustain_sw"), "on");
    EXPECT_EQ (group.opcodes.back().name, "effect4");
}

TEST (GroupSettingsOpcodes, WriterFormatsAndClamps)
{
    struct Case
    {
        std::function<void (GroupRuntimeSettings&)> change;
        const char* opcode;
        const char* value;
    };

    const Case cases[] = {
        { [] (GroupRuntimeSettings& s) { s.trigger = orvella::fromStored<orvella::TriggerMode> (9); }, "trigger",
          "attack" },
        { [] (GroupRuntimeSettings& s) { s.polyphony = 500; }, "polyphony", "128" },
        { [] (GroupRuntimeSettings& s) { s.polyphony = 0; }, "polyphony", "1" },
        { [] (GroupRuntimeSettings& s) { s.exclusiveGroup = 2000; }, "off_by", "1024" },
        { [] (GroupRuntimeSettings& s) { s.tuneCents = 0.0004; }, "tune", "0" },
        { [] (GroupRuntimeSettings& s) { s.tuneCents = -150.0; }, "transpose", "-1" },
        { [] (GroupRuntimeSettings& s) { s.tuneCents = 13000.0; }, "tune", "300" },
        { [] (GroupRuntimeSettings& s) { s.portamentoLimit = 24, s.portamentoMs = 10.0; }, "kelvane_portamento_limit",
          "127" },
        { [] (GroupRuntimeSettings& s) { s.portamentoLimit = 0, s.portamentoMs = 10.0; }, "kelvane_portamento_limit",
          "1" },
        { [] (GroupRuntimeSettings& s) {
             s.pitchMatrix[0] = { orvella::ModulationSource::Velocity, orvella::ModulationDestination::PortamentoTime,
                                  0.5 };
         },
          "kelvane_portamento_type", "rtr" },
        { [] (GroupRuntimeSettings& s) {
             s.filters[0] = { orvella::FilterType::BandPass4, 1000.0, 0.0, 0.0 };
         },
          "fil_type", "bpf_4p" },
        { [] (GroupRuntimeSettings& s) {
             s.filters[0] = { orvella::fromStored<orvella::FilterType> (99), 1000.0, 0.0, 0.0 };
         },
          "fil_type", "lpf_2p" },
        { [] (GroupRuntimeSettings& s) {
             s.filters[1] = { orvella::FilterType::LowPass2, 5.0, 50.0, 0.0 };
         },
          "cutoff2", "20" },
        { [] (GroupRuntimeSettings& s) { s.volumeDb = std::nan (""); }, "volume", "0" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.opcode);
        GroupRuntimeSettings settings;
        testCase.change (settings);
        SfzSection group (SfzSectionType::Group, 1);
        orvella::sfz::writeGroupRuntimeSettings (group, settings);
        EXPECT_EQ (group.getOpcode (testCase.opcode), juce::String (testCase.value));
    }
}

TEST (GroupSettingsOpcodes, SelectedFilterIsWrittenFirst)
{
    GroupRuntimeSettings settings;
    settings.selectedFilter = 1;
    settings.filters[0] = { orvella::FilterType::LowPass2, 500.0, 0.0, 0.0 };
    settings.filters[1] = { orvella::FilterType::HighPass2, 900.0, 0.0, 0.0 };
    auto group = sectionOf ("fil_type=lpf_2p cutoff=100 resonance=1");
    orvella::sfz::writeGroupRuntimeSettings (group, settings);

    juce::StringArray filterNames;
    for (const auto& opcode : group.opcodes)
        if (opcode.name.startsWith ("fil") || opcode.name.startsWith ("cutoff") || opcode.name.startsWith ("resonance"))
            filterNames.add (opcode.name);

    EXPECT_EQ (filterNames.joinIntoString (" "), "fil2_type cutoff2 resonance2 fil_type cutoff resonance");
}

TEST (GroupSettingsOpcodes, GlobalSettingsCarryTheBendRange)
{
    auto global = sectionOf ("volume=-6 pan=10");
    GroupRuntimeSettings settings;
    settings.bendUp = 14.0;
    settings.bendDown = 0.5;
    orvella::sfz::writeGlobalSettings (global, settings);
    EXPECT_FALSE (global.hasOpcode ("volume"));
    EXPECT_FALSE (global.hasOpcode ("pan"));
    EXPECT_EQ (global.getOpcode ("bend_up"), "1200");
    EXPECT_EQ (global.getOpcode ("bend_down"), "-50");
}

TEST (GroupSettingsOpcodes, FindGroupSectionAndItsIndexAgree)
{
    const auto document = orvella::sfz::parseSfzText ("<group> group_label=Kick\n<group>\n<group> group_label=Snare\n"
                                                      "<group> group_label=Group 2\n<group> group_label=kick",
                                                      {})
                              .document;
    const orvella::sfz::GroupSectionFinder finder (document);

    struct Case
    {
        const char* name;
        int section; // -1: none
    };
    const Case cases[] = {
        { "KICK", 0 },              // the first of two labels that differ in case
        { " group 2 ", 1 },         // the unlabelled second section comes before the label "Group 2"
        { "Group 3", -1 },          // the third section has a label
        { "__orvella_group_3", 2 }, // a hidden key whatever the label
        { "__orvella_group_5", 4 },
        { "__orvella_group_9", -1 },
        { "Group 0", -1 },
        { "", -1 },
    };

    for (const auto& c : cases)
    {
        const auto* expected = c.section >= 0 ? &document.sections[(size_t)c.section] : nullptr;
        EXPECT_EQ (orvella::sfz::findGroupSection (document, c.name), expected) << c.name;
        EXPECT_EQ (finder.find (c.name), expected) << c.name;
    }
}
} // namespace
