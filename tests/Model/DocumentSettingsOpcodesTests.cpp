#include "Document/SfzReader.h"
#include "Model/GroupKeys.h"
#include "Model/ModeDefaults.h"
#include "Model/RuntimeSettingsFromDocument.h"

#include <gtest/gtest.h>

using orvella::GroupRuntimeSettings;
using orvella::InstrumentPlaybackMode;
using orvella::InstrumentStructure;
using orvella::ModeDefaults;
using orvella::engine::PlaybackInstrument;
using orvella::sfz::SfzDocument;

namespace
{
/** The texts are Orvella's own files: these cases are its reading of group sections. */
SfzDocument documentOf (const juce::String& text)
{
    return orvella::sfz::parseSfzText ("// Orvella: Tone\n" + text, {}).document;
}

/** A Drums instrument whose notes' regions come from the given hidden group numbers (0: no group name). */
PlaybackInstrument drumInstrument (const std::vector<std::pair<int, int>>& notesAndGroups)
{
    PlaybackInstrument instrument;
    instrument.structure.kind = orvella::InstrumentPlaybackMode::Drums;

    for (const auto& [note, group] : notesAndGroups)
    {
        orvella::engine::PlaybackRegion region;
        region.groupKey = group > 0 ? orvella::makeGroupKey (group) : juce::String();
        instrument.regions.push_back (region);

        InstrumentStructure::NoteEntry entry (note);
        entry.keyLow = note - 1;
        entry.keyHigh = note + 1;
        entry.velocityLow = 10;
        entry.velocityHigh = 100;
        entry.regions.push_back ((int)instrument.regions.size() - 1);
        instrument.structure.notes.push_back (entry);
    }

    return instrument;
}

TEST (DocumentSettingsOpcodes, WithoutModeDefaultsOnlyTheModeEnvelopesFormTheBase)
{
    const auto document = documentOf ("<group> group_label=Pad volume=-3");
    const PlaybackInstrument instrument;
    const ModeDefaults tone (0);

    for (const auto* name : { "Pad", "Nowhere" })
    {
        SCOPED_TRACE (name);
        const auto settings =
            orvella::sfz::readGroupSettings (document, instrument, name, orvella::InstrumentPlaybackMode::Tone, false);
        EXPECT_DOUBLE_EQ (settings.ampEnvelope.decay1, tone.groupSettings.ampEnvelope.decay1);
        EXPECT_DOUBLE_EQ (settings.filterEnvelopes[1].decay1, tone.groupSettings.filterEnvelopes[1].decay1);
        EXPECT_TRUE (settings.ampEnvelopeOverride);
        EXPECT_EQ (settings.filters[0].type, orvella::FilterType::Off);
        EXPECT_EQ (settings.pitchMatrix[0].source, orvella::ModulationSource::None);
        EXPECT_DOUBLE_EQ (settings.volumeDb, juce::String (name) == "Pad" ? -3.0 : 0.0);
    }

    const auto withDefaults =
        orvella::sfz::readGroupSettings (document, instrument, "Nowhere", orvella::InstrumentPlaybackMode::Tone, true);
    EXPECT_DOUBLE_EQ (withDefaults.volumeDb, -6.0);
    EXPECT_DOUBLE_EQ (withDefaults.filters[0].cutoff, 350.0);
}

TEST (DocumentSettingsOpcodes, GlobalBendRange)
{
    struct Case
    {
        const char* text;
        double up, down;
    };

    const Case cases[] = {
        { "<global> bend_up=-250 bend_down=2000", 2.5, 12.0 },
        { "<global> bend_up=200.5", 2.0, 2.0 },
        { "<global> bend_up=100\n<global> bend_down=-900", 1.0, 2.0 },
        { "<group> bend_up=1200", 2.0, 2.0 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.text);
        const auto settings =
            orvella::sfz::readGlobalSettings (documentOf (testCase.text), orvella::InstrumentPlaybackMode::Tone, false);
        EXPECT_DOUBLE_EQ (settings.bendUp, testCase.up);
        EXPECT_DOUBLE_EQ (settings.bendDown, testCase.down);
    }
}

TEST (DocumentSettingsOpcodes, ListAndSingleReadersFindSectionsTheirOwnWay)
{
    const auto document = documentOf ("<group> group_label=Kick volume=-1\n<group> volume=-2\n"
                                      "<group> group_label=Kick volume=-3\n<group> group_label=Group 4 volume=-4\n"
                                      "<group> group_label=GROUP 2 volume=-5");
    PlaybackInstrument instrument;
    InstrumentStructure::GroupEntry entry;
    entry.name = "Bass";
    entry.label = "Kick";
    instrument.structure.groups.push_back (entry);

    struct Case
    {
        const char* name;
        double list, single;
    };

    const Case cases[] = {
        { "Kick", -1.0, -1.0 },
        { "kick", 0.0, -1.0 },
        { " group 2 ", -2.0, -2.0 },
        { "Group 4", -4.0, -4.0 },
        { "Group 3", 0.0, 0.0 },
        { "BASS", -1.0, -1.0 },
        { "__orvella_group_3", -3.0, -3.0 },
        { "__orvella_group_9", 0.0, 0.0 },
        { "GROUP 2", -5.0, -2.0 }, // the unlabelled second section passes before the label is reached
        { "", 0.0, 0.0 },
    };

    juce::StringArray names;
    for (const auto& testCase : cases)
        names.add (testCase.name);

    const auto list =
        orvella::sfz::readGroupSettingsList (document, instrument, names, orvella::InstrumentPlaybackMode::Tone, false);
    ASSERT_EQ (list.size(), std::size (cases));
    // The single reader's answers for many names at once, from an index.
    const auto each =
        orvella::sfz::readEachGroupSettings (document, instrument, names, orvella::InstrumentPlaybackMode::Tone, false);
    ASSERT_EQ (each.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_DOUBLE_EQ (list[i].volumeDb, cases[i].list);
        EXPECT_DOUBLE_EQ (orvella::sfz::readGroupSettings (document, instrument, cases[i].name,
                                                           orvella::InstrumentPlaybackMode::Tone, false)
                              .volumeDb,
                          cases[i].single);
        EXPECT_DOUBLE_EQ (each[i].volumeDb, cases[i].single);
    }

    // A file of the standard format reads its groups another way; the indexed reader still answers as the
    // single one does.
    const auto standard = orvella::sfz::parseSfzText ("<group> group_label=Kick volume=-1 cutoff=500\n<region> "
                                                      "sample=a.wav\n<group> ampeg_attack=0.2 pan=30\n",
                                                      {})
                              .document;
    ASSERT_EQ (standard.dialect, orvella::sfz::SfzDialect::Standard);
    const auto standardEach =
        orvella::sfz::readEachGroupSettings (standard, instrument, names, orvella::InstrumentPlaybackMode::Tone, false);
    ASSERT_EQ (standardEach.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        const auto single = orvella::sfz::readGroupSettings (standard, instrument, cases[i].name,
                                                             orvella::InstrumentPlaybackMode::Tone, false);
        EXPECT_DOUBLE_EQ (standardEach[i].volumeDb, single.volumeDb);
        EXPECT_DOUBLE_EQ (standardEach[i].pan, single.pan);
        EXPECT_DOUBLE_EQ (standardEach[i].filters[0].cutoff, single.filters[0].cutoff);
        EXPECT_DOUBLE_EQ (standardEach[i].ampEnvelope.attack, single.ampEnvelope.attack);
    }
}

TEST (DocumentSettingsOpcodes, DrumNotesTakeSendsSectionsAndRanges)
{
    const auto document =
        documentOf ("<group> effect1=70 lokey=0 hikey=127 lovel=1 volume=-1\n<group> group_label=Note 38 volume=-2");
    // Note 36 plays group 1; note 38 has regions without a group name, so "Note 38" names its section.
    const auto instrument = drumInstrument ({ { 36, 1 }, { 38, 0 } });
    const ModeDefaults drums (1);

    const auto list =
        orvella::sfz::readNoteSettingsList (document, instrument, orvella::InstrumentPlaybackMode::Drums, true);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_DOUBLE_EQ (list[0].volumeDb, -1.0);
    EXPECT_FLOAT_EQ (list[0].sends[0], 0.7f); // the section's own send wins over the note's
    EXPECT_EQ (list[0].keyLow, 35);
    EXPECT_EQ (list[0].keyHigh, 37);
    EXPECT_EQ (list[0].velocityLow, 10);
    EXPECT_EQ (list[0].velocityHigh, 100);
    EXPECT_DOUBLE_EQ (list[1].volumeDb, -2.0);
    EXPECT_FLOAT_EQ (list[1].sends[0], drums.drumNoteSends.at (38)[0]);

    const auto note36 =
        orvella::sfz::readNoteSettings (document, instrument, 36, orvella::InstrumentPlaybackMode::Drums, true);
    EXPECT_FLOAT_EQ (note36.sends[0], 0.7f);
    EXPECT_EQ (note36.keyLow, 35);

    const auto note38 =
        orvella::sfz::readNoteSettings (document, instrument, 38, orvella::InstrumentPlaybackMode::Drums, true);
    EXPECT_DOUBLE_EQ (note38.volumeDb, -2.0);
    EXPECT_FLOAT_EQ (note38.sends[0], drums.drumNoteSends.at (38)[0]);

    const auto withoutDefaults =
        orvella::sfz::readNoteSettingsList (document, instrument, orvella::InstrumentPlaybackMode::Drums, false);
    EXPECT_FLOAT_EQ (withoutDefaults[1].sends[0], 0.0f);

    const auto unknown =
        orvella::sfz::readNoteSettings (document, instrument, 200, orvella::InstrumentPlaybackMode::Drums, false);
    EXPECT_DOUBLE_EQ (unknown.volumeDb, 0.0);
}

TEST (DocumentSettingsOpcodes, FirstRegionLabelFallsBackToRoundRobinCopies)
{
    auto instrument = drumInstrument ({ { 40, 0 } });
    auto& entry = instrument.structure.notes[0];
    InstrumentStructure::RoundRobinCopy copy;
    copy.label = "Snare RR";
    entry.regions.clear();
    entry.roundRobinCopies.push_back (copy);
    EXPECT_EQ (orvella::sfz::firstRegionLabel (instrument, entry), "Snare RR");

    entry.regions = { 5 };
    EXPECT_EQ (orvella::sfz::firstRegionLabel (instrument, entry), "Snare RR");
}
} // namespace
