#include "FX/EffectParameters.h"
#include "Library/SettingsFolders.h"
#include "Model/DefaultSettingsFile.h"
#include "SettingsExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvella;
using orvella::test::expectSettingsEq;
using Mode = InstrumentPlaybackMode;

namespace
{
/** Points the data folder at a fresh temporary folder, so no test sees the user's files. */
class DefaultSettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("defaults-test");
        ASSERT_TRUE (folder.createDirectory());
        library_settings::setApplicationDataFolderOverride (folder);
    }

    void TearDown() override
    {
        library_settings::setApplicationDataFolderOverride ({});
        folder.deleteRecursively();
    }

    void writeFile (const juce::String& xml) { ASSERT_TRUE (DefaultSettingsFile::getFile().replaceWithText (xml)); }

    juce::StringArray modeNamesInFile() const
    {
        juce::StringArray names;
        if (auto root = juce::parseXML (DefaultSettingsFile::getFile()))
            for (auto* child : root->getChildWithTagNameIterator ("Mode"))
                names.add (child->getStringAttribute ("name"));
        return names;
    }

    juce::File folder;
};

void expectModeDefaultsEq (const ModeDefaults& a, const ModeDefaults& e)
{
    {
        SCOPED_TRACE ("global");
        expectSettingsEq (a.globalSettings, e.globalSettings);
    }
    {
        SCOPED_TRACE ("group");
        expectSettingsEq (a.groupSettings, e.groupSettings);
    }
    EXPECT_EQ (a.fxState, e.fxState);
    EXPECT_EQ (a.drumNoteSends, e.drumNoteSends);
}

/** Every field the file stores, away from its default, with values that survive the file's
    clamps and number format. */
GroupRuntimeSettings unusualSettings (int seed)
{
    GroupRuntimeSettings s;
    s.trigger = TriggerMode::Legato;
    s.keyLow = 10 + seed;
    s.keyHigh = 90;
    s.velocityLow = 20;
    s.velocityHigh = 100 + seed;
    s.crossfade.percent = 12.5f;
    s.crossfade.curve = CrossfadeCurve::Gain;
    s.transpose = -7;
    s.portamentoMs = 123.25;
    s.portamentoType = PortamentoType::Repitch;
    s.portamentoVelocityMode = PortamentoVelocityMode::EachNote;
    s.portamentoReferenceManual = true;
    s.portamentoReferenceMs = 4321.5;
    s.portamentoMode = PortamentoMode::Scaled;
    s.portamentoCurve = -33.3f;
    s.portamentoVelocityTimeDepth = -0.45;
    s.portamentoLimit = 7;
    s.repeat = RepeatMode::StopWithRelease;
    s.polyphony = 5;
    s.exclusiveGroup = 17;
    s.volumeDb = -12.345678901234;
    s.pan = 33.0;
    s.tuneCents = -1234.5;
    s.pitchKeytrackCentsPerKey = 150;
    s.sustainPedalEnabled = false;
    s.pitchEnvelopeDepthCents = 2400.0;
    s.bendUp = 7.0;
    s.bendDown = 0.5;
    s.sends = { 0.1f, 0.2f, 0.3f, 1.0f };
    s.ampEnvelopeOverride = true;
    s.filterEnvelopeOverride = true;
    s.ampEnvelope = { 0.5, 0.01, 2.0, 0.1, 1.5, -3.0, 0.7, 2.5, 4.0, 0.2, 0.3, -1.0 };
    s.pitchEnvelope.attack = 0.25;
    s.filterEnvelopes[0].decay1 = 7.293570995330811;
    s.filterEnvelopes[1].release = 0.0767168253660202;
    s.filters[0] = { FilterType::HighPass2, 1234.0, 6.5, -4800.0 };
    s.filters[1] = { FilterType::BandPass4, 80.0, 39.0, 12000.0 };
    s.lfos[0] = { LfoWaveform::SampleAndHold, false, true, 0.5f, 1.5f, 2.5f };
    s.lfos[4] = { LfoWaveform::Pulse12, true, true, 19.0f, 10.0f, 0.0f };
    s.keytrackRoots = { 0, 127, 36 };
    s.ampMatrix[0] = { ModulationSource::Velocity, ModulationDestination::Volume, 0.4950000047683716 };
    s.filter1Matrix[3] = { fromStored<ModulationSource> (104), ModulationDestination::Cutoff1, -0.5 };
    s.filter2Matrix[5] = { ModulationSource::Lfo1, ModulationDestination::Cutoff2, 0.125 };
    s.pitchMatrix[1] = { ModulationSource::ChannelAftertouch, ModulationDestination::Lfo3Depth, 0.04666674137115479 };
    return s;
}

ModeDefaults unusualDefaults (Mode mode)
{
    ModeDefaults d ((int)mode);
    d.globalSettings = unusualSettings (1);
    d.groupSettings = unusualSettings (2);
    d.fxState.reset();
    auto& eq = d.fxState.getSlot (fx::RackType::group, 2);
    eq.effectType = fx::EffectType::equaliser;
    eq.enabled = false;
    eq.amount = 0.2f;
    eq.parameters = fx::getDefaultEffectParameters (fx::EffectType::equaliser);
    eq.parameters[2] = -3.5f;
    auto& amp = d.fxState.getSlot (fx::RackType::master, 3);
    amp.effectType = fx::EffectType::amplifier;
    amp.amount = 1.0f;
    amp.parameters[1] = 0.75f;
    if (mode == Mode::Drums)
        d.drumNoteSends = { { 0, { 0.25f, 0.0f, 0.0f, 0.5f } }, { 127, { 1.0f, 0.2f, 0.3f, 0.4f } } };
    return d;
}

const char* const groupAttributesTemplate =
    "<DefaultSettings><Mode name=\"tone\"><Group %ATTRS%>%CHILDREN%</Group></Mode></DefaultSettings>";

juce::String groupXml (const juce::String& attributes, const juce::String& children = {})
{
    return juce::String (groupAttributesTemplate).replace ("%ATTRS%", attributes).replace ("%CHILDREN%", children);
}
} // namespace

TEST_F (DefaultSettingsFileTest, WithoutAFileEachModeGetsItsBuiltInDefaults)
{
    for (auto mode : { Mode::Tone, Mode::Drums })
    {
        SCOPED_TRACE ((int)mode);
        expectModeDefaultsEq (DefaultSettingsFile::load (mode), ModeDefaults ((int)mode));
    }

    // Not a file, not XML, another root: the same.
    for (const char* content : { "not xml at all", "<OtherRoot><Mode name=\"tone\"/></OtherRoot>", "" })
    {
        SCOPED_TRACE (content);
        DefaultSettingsFile::getFile().deleteRecursively();
        writeFile (content);
        expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Tone), ModeDefaults (0));
    }

    DefaultSettingsFile::getFile().deleteFile();
    ASSERT_TRUE (DefaultSettingsFile::getFile().createDirectory());
    expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Drums), ModeDefaults (1));
    DefaultSettingsFile::getFile().deleteRecursively();
}

TEST_F (DefaultSettingsFileTest, TellsStoredDefaultsFromBuiltInOnes)
{
    struct Case
    {
        const char* content; // nullptr: no file
        bool tone, drums;
    };
    const Case cases[] = {
        { nullptr, false, false },
        { "not xml at all", false, false },
        { "<OtherRoot><Mode name=\"tone\"/></OtherRoot>", false, false },
        { "<DefaultSettings version=\"2\"/>", false, false },
        { "<DefaultSettings><Mode name=\"drums\"/></DefaultSettings>", false, true },
        { "<DefaultSettings><Mode name=\"TONE\"><Group transpose=\"4\"/></Mode></DefaultSettings>", true, false },
        { "<DefaultSettings><Group transpose=\"4\"/></DefaultSettings>", true, false }, // older layout: Tone only
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content == nullptr ? "no file" : c.content);
        DefaultSettingsFile::getFile().deleteFile();
        if (c.content != nullptr)
            writeFile (c.content);

        const auto tone = DefaultSettingsFile::loadStored (Mode::Tone);
        EXPECT_EQ (tone.has_value(), c.tone);
        EXPECT_EQ (DefaultSettingsFile::loadStored (Mode::Drums).has_value(), c.drums);
        if (tone)
        {
            EXPECT_EQ (tone->groupSettings.transpose, 4);
            expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Tone), *tone);
        }
    }

    ASSERT_TRUE (DefaultSettingsFile::save (Mode::Drums, ModeDefaults (1)));
    EXPECT_TRUE (DefaultSettingsFile::loadStored (Mode::Drums).has_value());
}

TEST_F (DefaultSettingsFileTest, SavedModesRoundTripAndKeepTheirOrder)
{
    const auto tone = unusualDefaults (Mode::Tone);
    const auto drums = unusualDefaults (Mode::Drums);

    ASSERT_TRUE (DefaultSettingsFile::save (Mode::Tone, tone));
    ASSERT_TRUE (DefaultSettingsFile::save (Mode::Drums, drums));
    EXPECT_EQ (modeNamesInFile(), juce::StringArray ({ "tone", "drums" }));

    {
        SCOPED_TRACE ("drums after tone");
        expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Drums), drums);
    }
    {
        SCOPED_TRACE ("tone kept");
        expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Tone), tone);
    }

    // Saving Tone again moves it behind Drums, and elements the file holds beside them stay.
    auto root = juce::parseXML (DefaultSettingsFile::getFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getIntAttribute ("version"), 2);
    root->createNewChildElement ("Unrelated")->setAttribute ("keep", "yes");
    ASSERT_TRUE (root->writeTo (DefaultSettingsFile::getFile()));

    auto newTone = tone;
    newTone.groupSettings.transpose = 11;
    ASSERT_TRUE (DefaultSettingsFile::save (Mode::Tone, newTone));
    EXPECT_EQ (modeNamesInFile(), juce::StringArray ({ "drums", "tone" }));
    expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Tone), newTone);
    expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Drums), drums);
    root = juce::parseXML (DefaultSettingsFile::getFile());
    ASSERT_NE (root->getChildByName ("Unrelated"), nullptr);

    // Amounts are written as the double of the single-precision value.
    auto slots = root->getChildByName ("Mode")->getChildByName ("Fx");
    ASSERT_NE (slots, nullptr);
    const auto* groupSlot2 = slots->getChildElement (4 + 2);
    EXPECT_EQ (groupSlot2->getStringAttribute ("effect"), juce::String ("eq"));
    EXPECT_EQ (groupSlot2->getStringAttribute ("enabled"), juce::String ("0"));
    EXPECT_EQ ((float)groupSlot2->getDoubleAttribute ("amount"), 0.2f);
    EXPECT_TRUE (groupSlot2->hasAttribute ("param_eq6_q"));
    EXPECT_FALSE (slots->getChildElement (0)->hasAttribute ("param_time")) << "an empty slot has no parameters";
}

TEST_F (DefaultSettingsFileTest, UnreadableOldFileIsReplacedOnSave)
{
    writeFile ("<<<broken");
    ASSERT_TRUE (DefaultSettingsFile::save (Mode::Drums, ModeDefaults (1)));
    EXPECT_EQ (modeNamesInFile(), juce::StringArray ({ "drums" }));
    expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Drums), ModeDefaults (1));
}

TEST_F (DefaultSettingsFileTest, LegacyLayoutLoadsForToneOnly)
{
    // An older writer: no Mode elements, the filter envelope without index and Shape, the type kept in
    // portamentoMode, the glide velocity depth as a pitch route, the first filter matrix named "filter".
    writeFile (R"(<defaultsettings>
  <Global bendUp="5.0"/>
  <Group portamentoMode="1" volumeDb="-3.0">
    <FilterEnvelope decay1="2.0" release="0.5"/>
    <Lfos><Lfo index="1" waveform="3"/><Lfo index="2" waveform="9"/><Lfo index="7" waveform="1"/></Lfos>
    <Matrix name="filter"><Route index="0" source="6" destination="11" depth="0.3"/></Matrix>
    <Matrix name="pitch"><Route index="2" source="5" destination="43" depth="0.4"/>
      <Route index="4" source="5" destination="43" depth="-7"/></Matrix>
  </Group>
  <Fx><Slot rack="SEND" index="1" effect="Delay" param_time="250"/></Fx>
</defaultsettings>)");

    const auto tone = DefaultSettingsFile::load (Mode::Tone);
    const ModeDefaults builtIn (0);

    auto expectedGlobal = builtIn.globalSettings;
    expectedGlobal.bendUp = 5.0;
    expectSettingsEq (tone.globalSettings, expectedGlobal);

    auto expected = builtIn.groupSettings;
    expected.volumeDb = -3.0;
    expected.portamentoType = PortamentoType::Repitch; // from portamentoMode ...
    expected.portamentoMode = PortamentoMode::Fixed;   // ... which keeps its starting value
    expected.filterEnvelopes[0].decay1 = 2.0;
    expected.filterEnvelopes[0].release = 0.5;
    expected.filterEnvelopes[1] = expected.filterEnvelopes[0];
    expected.lfos[1].waveform = LfoWaveform::Square;
    expected.ampMatrix = {}; // matrices are read whole: a missing one is empty
    expected.filter1Matrix = {};
    expected.filter1Matrix[0] = { ModulationSource::ModWheel, ModulationDestination::Cutoff1, 0.3 };
    expected.pitchMatrix = {};
    expected.portamentoVelocityTimeDepth = -1.0; // the last folded route wins, clamped
    expectSettingsEq (tone.groupSettings, expected);

    const auto& delay = tone.fxState.getSlot (fx::RackType::send, 1);
    EXPECT_EQ (delay.effectType, fx::EffectType::delay);
    EXPECT_TRUE (delay.enabled);
    EXPECT_EQ (delay.amount, 0.0f);
    auto delayParameters = fx::getDefaultEffectParameters (fx::EffectType::delay);
    delayParameters[0] = 250.0f;
    EXPECT_EQ (delay.parameters, delayParameters);
    EXPECT_EQ (tone.fxState.getSlot (fx::RackType::send, 0), fx::FxSlotState{}); // no built-in reverb
    EXPECT_TRUE (tone.drumNoteSends.empty());

    expectModeDefaultsEq (DefaultSettingsFile::load (Mode::Drums), ModeDefaults (1));
}

TEST_F (DefaultSettingsFileTest, ModeElementsAreFoundIgnoringCase)
{
    writeFile (R"(<DEFAULTSETTINGS><mode name="Tone"><GROUP transpose="3"/></mode><MODE>nameless</MODE>
                  <Mode name="DRUMS"><global transpose="-2"/></Mode></DEFAULTSETTINGS>)");

    EXPECT_EQ (DefaultSettingsFile::load (Mode::Tone).groupSettings.transpose, 3);

    const auto drums = DefaultSettingsFile::load (Mode::Drums);
    EXPECT_EQ (drums.globalSettings.transpose, -2);
    EXPECT_EQ (drums.groupSettings.trigger, TriggerMode::OneShot); // built-in group record under the stored one
    EXPECT_TRUE (drums.drumNoteSends.empty());                     // a missing table replaces the built-in one
    fx::FxState empty;
    empty.reset();
    EXPECT_EQ (drums.fxState, empty); // a missing "Fx" gives empty racks, not the built-in reverb
}

TEST_F (DefaultSettingsFileTest, StoredValuesAreClamped)
{
    struct Case
    {
        const char* attributes;
        const char* children;
        std::function<void (const GroupRuntimeSettings&)> check;
    };

    const Case cases[] = {
        { "keyLow=\"80\" keyHigh=\"40\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.keyLow, 80);
              EXPECT_EQ (s.keyHigh, 80);
          } },
        { "keyLow=\"-5\" keyHigh=\"300\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.keyLow, 0);
              EXPECT_EQ (s.keyHigh, 127);
          } },
        { "velocityLow=\"10\" velocityHigh=\"0\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.velocityLow, 10);
              EXPECT_EQ (s.velocityHigh, 10);
          } },
        { "velocityLow=\"abc\"", "", [] (auto& s) { EXPECT_EQ (s.velocityLow, 1); } },
        { "portamentoLimit=\"30\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoLimit, 127); } },
        { "portamentoLimit=\"24\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoLimit, 127); } },
        { "portamentoLimit=\"-4\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoLimit, 1); } },
        { "portamentoLimit=\"99999999999999\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoLimit, 127); } },
        { "transpose=\"99\"", "", [] (auto& s) { EXPECT_EQ (s.transpose, 24); } },
        { "transpose=\" -30xyz\"", "", [] (auto& s) { EXPECT_EQ (s.transpose, -24); } },
        { "polyphony=\"0\"", "", [] (auto& s) { EXPECT_EQ (s.polyphony, 1); } },
        { "polyphony=\"-99999999999999\"", "", [] (auto& s) { EXPECT_EQ (s.polyphony, 1); } },
        { "exclusiveGroup=\"5000\"", "", [] (auto& s) { EXPECT_EQ (s.exclusiveGroup, 1024); } },
        { "pan=\"-500\"", "", [] (auto& s) { EXPECT_EQ (s.pan, -100.0); } },
        { "bendUp=\"20\" bendDown=\"-1\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.bendUp, 12.0);
              EXPECT_EQ (s.bendDown, 0.0);
          } },
        { "pitchKeytrackCentsPerKey=\"300\"", "", [] (auto& s) { EXPECT_EQ (s.pitchKeytrackCentsPerKey, 200); } },
        { "pitchEnvelopeDepthCents=\"-20000\"", "", [] (auto& s) { EXPECT_EQ (s.pitchEnvelopeDepthCents, -12000.0); } },
        { "ccCrossfadePercent=\"150\" ccCrossfadeCurve=\"7\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.crossfade.percent, 100.0f);
              EXPECT_EQ (s.crossfade.curve, CrossfadeCurve::Power);
          } },
        { "send1=\"1.5\" send4=\"-1\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.sends[0], 1.0f);
              EXPECT_EQ (s.sends[3], 0.0f);
          } },
        { "portamentoMs=\"900\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoMs, 500.0); } },
        { "portamentoMs=\"0.1\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoMs, (double)0.1f); } },
        { "portamentoCurve=\"-300\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoCurve, -100.0f); } },
        { "portamentoReferenceMs=\"1000000\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoReferenceMs, 60000.0); } },
        { "portamentoVelocityMode=\"7\"", "",
          [] (auto& s) { EXPECT_EQ (s.portamentoVelocityMode, PortamentoVelocityMode::EachNote); } },
        { "portamentoVelocityTimeDepth=\"3\"", "", [] (auto& s) { EXPECT_EQ (s.portamentoVelocityTimeDepth, 1.0); } },
        { "portamentoType=\"2\" portamentoMode=\"1\"", "",
          [] (auto& s)
          {
              EXPECT_EQ (s.portamentoType, PortamentoType::Retrigger);
              EXPECT_EQ (s.portamentoMode, PortamentoMode::Scaled);
          } },
        { "sustainPedalEnabled=\" no\"", "", [] (auto& s) { EXPECT_FALSE (s.sustainPedalEnabled); } },
        { "", "<AmpEnvelope delay=\"20\" attackShape=\"-20\" releaseShape=\"30\" attack=\"-2\"/>",
          [] (auto& s)
          {
              EXPECT_EQ (s.ampEnvelope.delay, 10.0);
              EXPECT_EQ (s.ampEnvelope.attackShape, -9.0);
              EXPECT_EQ (s.ampEnvelope.releaseShape, 9.0);
              EXPECT_EQ (s.ampEnvelope.attack, -2.0); // times other than the delay are not clamped
          } },
        { "",
          "<Filters><Filter index=\"1\" cutoff=\"5\" resonance=\"50\" depth=\"99999\"/><Filter index=\"2\" "
          "cutoff=\"5\"/></Filters>",
          [] (auto& s)
          {
              EXPECT_EQ (s.filters[1].cutoff, 20.0);
              EXPECT_EQ (s.filters[1].resonance, 40.0);
              EXPECT_EQ (s.filters[1].depth, 12000.0);
              EXPECT_EQ (s.filters[0].cutoff, 350.0);
          } },
        { "", "<Lfos><Lfo index=\"0\" frequency=\"0\" delay=\"11\" attack=\"-1\"/></Lfos>",
          [] (auto& s)
          {
              EXPECT_EQ (s.lfos[0].frequency, 0.01f);
              EXPECT_EQ (s.lfos[0].delay, 10.0f);
              EXPECT_EQ (s.lfos[0].attack, 0.0f);
          } },
        { "", "<Keytracks><Keytrack index=\"2\" root=\"200\"/><Keytrack index=\"0\" root=\"-3\"/></Keytracks>",
          [] (auto& s)
          {
              EXPECT_EQ (s.keytrackRoots[2], 127);
              EXPECT_EQ (s.keytrackRoots[0], 0);
          } },
        { "",
          "<Matrix name=\"filter1\"><Route index=\"3\" source=\"6\" destination=\"11\" depth=\"0.5\"/></Matrix>"
          "<Matrix name=\"filter\"><Route index=\"0\" source=\"7\" destination=\"11\" depth=\"0.5\"/></Matrix>",
          [] (auto& s)
          {
              EXPECT_EQ (s.filter1Matrix[3].source,
                         ModulationSource::ModWheel); // the older name is read only when both are empty
              EXPECT_EQ (s.filter1Matrix[0].source, ModulationSource::None);
          } },
        { "", "<Matrix name=\"AMP\"><Route index=\"0\" source=\"6\" destination=\"1\" depth=\"0.5\"/></Matrix>",
          [] (auto& s) { EXPECT_EQ (s.ampMatrix[0].source, ModulationSource::None); } }, // matrix names are exact
        { "portamentoVelocityTimeDepth=\"0.1\"",
          "<Matrix name=\"pitch\"><Route index=\"0\" source=\"5\" destination=\"43\" depth=\"0.4\"/></Matrix>",
          [] (auto& s)
          {
              EXPECT_EQ (s.pitchMatrix[0].source, ModulationSource::None);
              EXPECT_EQ (s.portamentoVelocityTimeDepth, 0.1); // the stored depth beats the older route
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attributes) + " " + c.children);
        writeFile (groupXml (c.attributes, c.children));
        c.check (DefaultSettingsFile::load (Mode::Tone).groupSettings);
    }
}

TEST_F (DefaultSettingsFileTest, StoredNumbersOutsideTheNamedValuesAreKept)
{
    // A file from a newer or damaged writer: numbers that name no value are read, played and written as they are.
    writeFile (groupXml ("trigger=\"9\" repeat=\"7\"",
                         "<Filters><Filter index=\"0\" type=\"99\"/></Filters>"
                         "<Matrix name=\"amp\"><Route index=\"0\" source=\"300\" destination=\"77\" depth=\"0.5\"/>"
                         "</Matrix>"));
    const auto read = DefaultSettingsFile::load (Mode::Tone).groupSettings;

    juce::XmlElement parent ("Parent");
    GroupRuntimeSettings::writeXml (parent, "Group", read);
    const auto* written = parent.getChildByName ("Group");
    ASSERT_NE (written, nullptr);

    const struct
    {
        const juce::XmlElement* element;
        const char* attribute;
        int stored;
    } rows[] = {
        { written, "trigger", 9 },
        { written, "repeat", 7 },
        { written->getChildByName ("Filters")->getChildByName ("Filter"), "type", 99 },
        { written->getChildByName ("Matrix")->getChildByName ("Route"), "source", 300 },
        { written->getChildByName ("Matrix")->getChildByName ("Route"), "destination", 77 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.element->getIntAttribute (row.attribute, -1), row.stored) << row.attribute;
}

TEST_F (DefaultSettingsFileTest, SlotsAndDrumSendsAreCheckedAndClamped)
{
    writeFile (R"(<DefaultSettings><Mode name="drums">
      <DrumNoteSends>
        <Note midi="36" send1="2" send2="-1" send3="0.5"/>
        <Note midi="36" send1="0.25"/>
        <Note midi="128" send1="1"/><Note send1="1"/><Note midi="-1" send1="1"/>
      </DrumNoteSends>
      <Fx>
        <Slot rack="Group" index="2" effect="EQ" amount="3" enabled="no" param_eq1_freq="120" param_output="-2"/>
        <Slot rack="group" index="4" effect="reverb"/>
        <Slot rack="send" effect="reverb"/>
        <Slot rack="elsewhere" index="0" effect="flanger" amount="-1" param_time="5"/>
      </Fx></Mode></DefaultSettings>)");

    const auto drums = DefaultSettingsFile::load (Mode::Drums);
    ASSERT_EQ (drums.drumNoteSends.size(), 1u);
    EXPECT_EQ (drums.drumNoteSends.at (36), (ModeDefaults::SendLevels{ 0.25f, 0.0f, 0.0f, 0.0f }));

    const auto& eq = drums.fxState.getSlot (fx::RackType::group, 2);
    EXPECT_EQ (eq.effectType, fx::EffectType::equaliser);
    EXPECT_FALSE (eq.enabled);
    EXPECT_EQ (eq.amount, 1.0f);
    auto eqParameters = fx::getDefaultEffectParameters (fx::EffectType::equaliser);
    eqParameters[1] = 120.0f;
    eqParameters[24] = -2.0f;
    EXPECT_EQ (eq.parameters, eqParameters);

    const auto& unknown = drums.fxState.getSlot (fx::RackType::master, 0);
    EXPECT_EQ (unknown, fx::FxSlotState{});

    for (int rack = 0; rack < fx::numRackTypes; ++rack)
        for (int i = 0; i < fx::numSlotsPerRack; ++i)
            if (!(rack == 1 && i == 2))
            {
                EXPECT_EQ (drums.fxState.getSlot ((fx::RackType)rack, i), fx::FxSlotState{}) << rack << "/" << i;
            }
}

TEST_F (DefaultSettingsFileTest, NonFiniteNumbersNeverReachTheRecords)
{
    const ModeDefaults builtIn (0);

    // Every double the writer produced for the two records, replaced by a non-finite text.
    for (const char* text : { "nan", "inf", "-inf", "1e999", "-NaN" })
    {
        SCOPED_TRACE (text);

        juce::XmlElement root ("DefaultSettings");
        auto* mode = root.createNewChildElement ("Mode");
        mode->setAttribute ("name", "tone");
        GroupRuntimeSettings::writeXml (*mode, "Global", builtIn.globalSettings);
        GroupRuntimeSettings::writeXml (*mode, "Group", builtIn.groupSettings);
        DefaultSettingsFile::writeFxSlots (*mode, builtIn.fxState);

        int replaced = 0;
        std::function<void (juce::XmlElement&)> poison = [&] (juce::XmlElement& e)
        {
            for (int i = 0; i < e.getNumAttributes(); ++i)
                if (const auto value = e.getAttributeValue (i);
                    value.containsOnly ("0123456789.-+e") && value.containsAnyOf (".e"))
                {
                    e.setAttribute (e.getAttributeName (i), text);
                    ++replaced;
                }
            for (auto* child : e.getChildIterator())
                poison (*child);
        };
        poison (*mode);
        ASSERT_GT (replaced, 150);
        ASSERT_TRUE (root.writeTo (DefaultSettingsFile::getFile()));

        // Matrices are read from empty routes, so a route whose depth is absent has depth 0.
        auto expectedGroup = builtIn.groupSettings;
        for (auto* matrix : { &expectedGroup.ampMatrix, &expectedGroup.filter1Matrix, &expectedGroup.filter2Matrix,
                              &expectedGroup.pitchMatrix })
            for (auto& route : *matrix)
                route.depth = 0.0;

        const auto loaded = DefaultSettingsFile::load (Mode::Tone);
        expectSettingsEq (loaded.globalSettings, builtIn.globalSettings);
        expectSettingsEq (loaded.groupSettings, expectedGroup);

        // The slot's amount counts as missing (0); its parameters keep the effect's defaults.
        const auto& reverb = loaded.fxState.getSlot (fx::RackType::send, 0);
        EXPECT_EQ (reverb.amount, 0.0f);
        EXPECT_EQ (reverb.parameters, fx::getDefaultEffectParameters (fx::EffectType::reverb));
    }

    // Beyond single precision: the parameter would become infinite.
    writeFile (
        R"(<DefaultSettings><Mode name="drums"><Fx><Slot rack="send" index="0" effect="reverb" param_time="1e300"/></Fx>
                  <DrumNoteSends><Note midi="40" send1="nan" send2="inf"/></DrumNoteSends></Mode></DefaultSettings>)");
    const auto drums = DefaultSettingsFile::load (Mode::Drums);
    EXPECT_EQ (drums.fxState.getSlot (fx::RackType::send, 0).parameters,
               fx::getDefaultEffectParameters (fx::EffectType::reverb));
    EXPECT_EQ (drums.drumNoteSends.at (40), (ModeDefaults::SendLevels{ 0.0f, 0.0f, 0.0f, 0.0f }));

    // A non-finite stored depth counts as missing, so the older route's depth is taken.
    writeFile (groupXml (
        "portamentoVelocityTimeDepth=\"nan\"",
        "<Matrix name=\"pitch\"><Route index=\"0\" source=\"5\" destination=\"43\" depth=\"0.4\"/></Matrix>"));
    EXPECT_EQ (DefaultSettingsFile::load (Mode::Tone).groupSettings.portamentoVelocityTimeDepth, 0.4);
}
