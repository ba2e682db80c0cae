#include "Document/SfzReader.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/CrossfadeZones.h"
#include "Model/GroupSettingsOpcodes.h"
#include "Model/RuntimeSettingsFromDocument.h"

#include "SectionTestText.h"

#include <gtest/gtest.h>

using orvella::GroupRuntimeSettings;
using orvella::engine::GroupSettingsEntry;
using orvella::sfz::SfzDocument;
using orvella::sfz::SfzSection;

namespace
{
using orvella::sfz::testing::sectionOf;

using orvella::sfz::testing::opcodesOf;

TEST (CrossfadeOpcodes, ReadingZones)
{
    struct Case
    {
        const char* opcodes;
        int startController;
        int controller, ccLow, ccHigh;
        bool in, out;
        int inLow, inHigh;
    };

    const Case cases[] = {
        { "xfin_locc5=0 xfin_hicc5=20 xfout_locc5=100 xfout_hicc5=127", -1, 5, 10, 114, true, true, 0, 20 },
        { "xfin_locc5=0 xfin_hicc5=20 xfout_locc5=100 xfout_hicc5=127", 7, 7, 0, 127, false, false, 0, 0 },
        { "xfin_locc5=0", -1, -1, 0, 127, false, false, 0, 0 },
        { "xfin_locc200=0 xfin_hicc200=20 xfin_locc05x=1", -1, -1, 0, 127, false, false, 0, 0 },
        { "xfin_locc1=90 xfin_hicc1=10", -1, 1, 50, 127, true, false, 10, 90 },
        { "xfout_locc3=60 xfout_hicc3=70 xfin_locc3=10 xfin_hicc3=20", -1, 3, 15, 65, true, true, 10, 20 },
        { "xfout_locc3=60 xfout_hicc3=70", 3, 3, 0, 127, false, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        GroupRuntimeSettings settings;
        settings.ccNumber = c.startController;
        orvella::sfz::readCrossfade (sectionOf (c.opcodes), settings);
        EXPECT_EQ (settings.ccNumber, c.controller);
        EXPECT_EQ (settings.ccLow, c.ccLow);
        EXPECT_EQ (settings.ccHigh, c.ccHigh);
        EXPECT_EQ (settings.crossfade.fadeIn.enabled, c.in);
        EXPECT_EQ (settings.crossfade.fadeOut.enabled, c.out);
        EXPECT_EQ (settings.crossfade.fadeIn.low, c.inLow);
        EXPECT_EQ (settings.crossfade.fadeIn.high, c.inHigh);
    }
}

TEST (CrossfadeOpcodes, CurveWordsAreExact)
{
    GroupRuntimeSettings settings;
    orvella::sfz::readCrossfade (sectionOf ("xf_cccurve=gain"), settings);
    EXPECT_EQ (settings.crossfade.curve, orvella::CrossfadeCurve::Gain);
    orvella::sfz::readCrossfade (sectionOf ("xf_cccurve=Power"), settings);
    EXPECT_EQ (settings.crossfade.curve, orvella::CrossfadeCurve::Gain);
}

TEST (CrossfadeOpcodes, RemovingKeepsAThirdController)
{
    auto section = sectionOf ("xfin_locc1=0 xfin_hicc1=10 xfout_locc2=5 xfout_hicc2=9 xfin_locc3=1 xfin_hicc3=2 "
                              "xf_cccurve=gain xfout_locc2=6");
    orvella::sfz::removeCrossfadeOpcodes (section, 3);
    EXPECT_EQ (opcodesOf (section), "xfin_locc1=0 xfin_hicc1=10");

    orvella::sfz::writeCrossfadeIn (section, 128, 0, 1);
    orvella::sfz::writeCrossfadeIn (section, -1, 0, 1);
    orvella::sfz::writeCrossfadeOut (section, 4, 200, 90);
    EXPECT_EQ (opcodesOf (section), "xfin_locc1=0 xfin_hicc1=10 xfout_locc4=90 xfout_hicc4=127");
}

TEST (CrossfadeOpcodes, ZoneArithmetic)
{
    EXPECT_EQ (orvella::sfz::crossfadeZone (63.5f, 19.2f, 19.2f), std::make_pair (44, 83));
    EXPECT_EQ (orvella::sfz::crossfadeZone (60.5f, 0.0f, 0.3f), std::make_pair (61, 62));
    EXPECT_EQ (orvella::sfz::crossfadeZone (127.0f, 0.0f, 0.0f), std::make_pair (127, 127));

    GroupRuntimeSettings settings;
    settings.ccLow = 200;
    settings.ccHigh = -4;
    EXPECT_EQ (orvella::sfz::clampedRange (settings), std::make_pair (0, 127));
    EXPECT_FLOAT_EQ (orvella::sfz::crossfadeWidth (settings), 128.0f * 0.3f);
}

TEST (CcRangeOpcodes, TriggerRange)
{
    struct Case
    {
        const char* opcodes;
        int controller, low, high; // controller -1: no trigger
    };

    const Case cases[] = {
        { "locc64=100 hicc64=20", 64, 20, 100 }, { "locc1=10 hicc7=90", 7, 0, 90 }, { "LoCC7=5", 7, 5, 127 },
        { "hicc7=300 locc7=-5", 7, 0, 127 },     { "locc128=5 locc=3", -1, 0, 0 },  { "locc1=10 locc7=abc", -1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        const auto range = orvella::sfz::readCcRange (sectionOf (c.opcodes));
        ASSERT_EQ (range.has_value(), c.controller >= 0);

        if (range)
        {
            EXPECT_EQ (range->cc, c.controller);
            EXPECT_EQ (range->lo, c.low);
            EXPECT_EQ (range->hi, c.high);
        }
    }

    auto section = sectionOf ("locc7=1 hicc7=2 locc3=4");
    orvella::sfz::writeCcRange (section, 11, 90, 10);
    EXPECT_EQ (opcodesOf (section), "locc7=1 hicc7=2 locc11=10 hicc11=90");
    orvella::sfz::writeCcRange (section, -1, 0, 127);
    EXPECT_EQ (opcodesOf (section), "locc7=1 hicc7=2");
}

TEST (CcRangeOpcodes, RegionConditionsAreInherited)
{
    const auto document = orvella::sfz::parseSfzText ("<global> locc1=64\n<region> sample=a.wav\n"
                                                      "<group> hicc1=100\n<region> sample=b.wav\n"
                                                      "<region> locc1=0 hicc1=127\n"
                                                      "<group>\n<region> locc2=0\n<region> locc3=5 hicc4=9\n",
                                                      {})
                              .document;
    const auto table = orvella::sfz::collectRegionCcRanges (document);
    ASSERT_EQ (table.regions.size(), 5u);

    const auto& first = table.regions[0].ranges;
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].cc, 1);
    EXPECT_EQ (first[0].lo, 64);
    EXPECT_FALSE (first[0].fromGroup);

    const auto& second = table.regions[1].ranges;
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0].hi, 100);
    EXPECT_TRUE (second[0].fromGroup);

    EXPECT_TRUE (table.regions[2].ranges.empty()); // lifts the inherited condition

    const auto& fourth = table.regions[3].ranges; // controller 1 from the global, controller 2 its own full range
    ASSERT_EQ (fourth.size(), 1u);
    EXPECT_EQ (fourth[0].cc, 1);

    EXPECT_EQ (table.regions[4].ranges.size(), 3u);
    EXPECT_EQ (table.regions[4].lastController, 4);
    EXPECT_TRUE (table.anyCondition);
    EXPECT_TRUE (table.multipleConditions);
}

TEST (CcRangeOpcodes, RegionWithOnlyAFullRangeKeepsThatCondition)
{
    const auto document = orvella::sfz::parseSfzText ("<group>\n<region> locc2=0\n<region>\n", {}).document;
    const auto table = orvella::sfz::collectRegionCcRanges (document);
    ASSERT_EQ (table.regions.size(), 2u);
    ASSERT_EQ (table.regions[0].ranges.size(), 1u);
    EXPECT_EQ (table.regions[0].ranges[0].cc, 2);
    EXPECT_TRUE (table.regions[1].ranges.empty());
    EXPECT_FALSE (table.multipleConditions);
}

GroupSettingsEntry entry (const char* name, int controller, int low, int high, float percent = 30.0f)
{
    GroupSettingsEntry e;
    e.name = name;
    e.settings.ccNumber = controller;
    e.settings.ccLow = low;
    e.settings.ccHigh = high;
    e.settings.crossfade.percent = percent;
    return e;
}

SfzDocument twoGroupDocument()
{
    return orvella::sfz::parseSfzText ("<group> group_label=Soft locc1=0 hicc1=63\n<group> locc1=64 hicc1=127\n", {})
        .document;
}

TEST (CrossfadeZones, NeighboursFadeIntoEachOther)
{
    auto document = twoGroupDocument();
    // The second group is known by its hidden key, the first by its label in another case.
    orvella::sfz::writeGroupCrossfades (document,
                                        { entry ("SOFT", 1, 0, 63), entry ("__orvella_group_2", 1, 64, 127) });

    EXPECT_EQ (opcodesOf (document.sections[0]), "group_label=Soft xf_cccurve=power xfout_locc1=44 xfout_hicc1=83");
    EXPECT_EQ (opcodesOf (document.sections[1]), "xf_cccurve=power xfin_locc1=44 xfin_hicc1=83");
}

TEST (CrossfadeZones, GroupsThatDoNotCrossfadeKeepTheirTriggerRange)
{
    struct Case
    {
        const char* name;
        std::vector<GroupSettingsEntry> groups;
        const char* first;
        const char* second;
    };

    const Case cases[] = {
        { "no crossfade width",
          { entry ("Soft", 1, 0, 63, 0.0f), entry ("__orvella_group_2", 1, 64, 127, 0.0f) },
          "group_label=Soft locc1=0 hicc1=63",
          "locc1=64 hicc1=127" },
        { "different controllers",
          { entry ("Soft", 1, 0, 63), entry ("__orvella_group_2", 2, 64, 127) },
          "group_label=Soft locc1=0 hicc1=63",
          "locc1=64 hicc1=127" },
        { "a gap between the ranges",
          { entry ("Soft", 1, 0, 62), entry ("__orvella_group_2", 1, 64, 127) },
          "group_label=Soft locc1=0 hicc1=63",
          "locc1=64 hicc1=127" },
        { "an unnamed entry is neither written nor a neighbour",
          { entry ("", 1, 64, 127), entry ("Soft", 1, 0, 63) },
          "group_label=Soft locc1=0 hicc1=63",
          "locc1=64 hicc1=127" },
        { "a narrow lower group at 0 percent",
          { entry ("Soft", 1, 60, 60, 0.0f), entry ("__orvella_group_2", 1, 61, 61) },
          "group_label=Soft locc1=0 hicc1=63",
          "xf_cccurve=power xfin_locc1=61 xfin_hicc1=62" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto document = twoGroupDocument();
        orvella::sfz::writeGroupCrossfades (document, c.groups);
        EXPECT_EQ (opcodesOf (document.sections[0]), c.first);
        EXPECT_EQ (opcodesOf (document.sections[1]), c.second);
    }
}

TEST (CrossfadeZones, DrumsStatesWriteNothing)
{
    auto document = twoGroupDocument();
    orvella::engine::GroupPlaybackState state;
    state.mode = orvella::InstrumentPlaybackMode::Drums;
    state.groups = { entry ("Soft", 1, 0, 63), entry ("__orvella_group_2", 1, 64, 127) };
    orvella::sfz::writeGroupCrossfades (document, state);
    EXPECT_EQ (opcodesOf (document.sections[0]), "group_label=Soft locc1=0 hicc1=63");

    state.mode = orvella::InstrumentPlaybackMode::Tone;
    orvella::sfz::writeGroupCrossfades (document, state);
    EXPECT_EQ (opcodesOf (document.sections[1]), "xf_cccurve=power xfin_locc1=44 xfin_hicc1=83");
}

TEST (CrossfadeZones, ExplicitZonesSurviveASaveAndALoad)
{
    auto group = entry ("__orvella_group_1", 5, 10, 114);
    group.settings.crossfade.curve = orvella::CrossfadeCurve::Gain;
    group.settings.crossfade.fadeIn.enabled = true;
    group.settings.crossfade.fadeIn.high = 20;
    group.settings.crossfade.fadeOut.enabled = true;
    group.settings.crossfade.fadeOut.low = 100;

    auto document = orvella::sfz::parseSfzText ("// Orvella: Tone\n<group>\n<region> sample=a.wav\n", {}).document;
    orvella::sfz::writeGroupRuntimeSettings (document.sections[0], group.settings);
    orvella::sfz::writeGroupCrossfades (document, { group });
    EXPECT_FALSE (document.sections[0].hasOpcode ("locc5"));

    const orvella::engine::PlaybackInstrument instrument;
    const auto read = orvella::sfz::readGroupSettingsList (document, instrument, { "__orvella_group_1" },
                                                           orvella::InstrumentPlaybackMode::Tone, false);
    ASSERT_EQ (read.size(), 1u);
    const auto& s = read[0];
    EXPECT_EQ (s.ccNumber, 5);
    EXPECT_EQ (s.crossfade.curve, orvella::CrossfadeCurve::Gain);
    EXPECT_TRUE (s.crossfade.fadeIn.enabled);
    EXPECT_EQ (s.crossfade.fadeIn.low, 0);
    EXPECT_EQ (s.crossfade.fadeIn.high, 20);
    EXPECT_TRUE (s.crossfade.fadeOut.enabled);
    EXPECT_EQ (s.crossfade.fadeOut.low, 100);
    EXPECT_EQ (s.crossfade.fadeOut.high, 127);
    // Without a trigger range the group's range is read from the middles of its zones.
    EXPECT_EQ (s.ccLow, 10);
    EXPECT_EQ (s.ccHigh, 114);
}
} // namespace
