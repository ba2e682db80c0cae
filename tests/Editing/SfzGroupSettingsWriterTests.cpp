#include "Editing/SfzGroupSettingsWriter.h"

#include "../Document/SfzEditTestText.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::sfz;
using namespace orvella::sfz::testing;

namespace
{
juce::StringArray regionOpcodes (const SfzDocument& document, const juce::StringArray& names)
{
    juce::StringArray out;

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Region)
            continue;

        juce::StringArray parts;

        for (const auto& opcode : section.opcodes)
            if (names.contains (opcode.name))
                parts.add (opcode.name + "=" + opcode.value);

        out.add (parts.joinIntoString (" "));
    }

    return out;
}
} // namespace

TEST (GroupSettingsWriter, TransposeMovesKeysButKeepsLayerEdges)
{
    struct Case
    {
        const char* name;
        const char* text;
        int transpose;
        juce::StringArray expected;
    };

    const juce::StringArray keys{ "key", "lokey", "hikey", "pitch_keycenter" };
    const std::vector<Case> cases{
        { "one layer",
          "<group> group_label=G <region> lokey=36 hikey=59 pitch_keycenter=48 "
          "<region> lokey=60 hikey=96 pitch_keycenter=c4",
          2,
          { "lokey=36 hikey=57 pitch_keycenter=46", "lokey=58 hikey=96 pitch_keycenter=58" } },
        { "limited to 24",
          "<group> group_label=G <region> lokey=40 hikey=50 key=45",
          30,
          { "lokey=16 hikey=26 key=21" } },
        { "a region mapped by key moves as a whole",
          "<group> group_label=G <region> lokey=36 hikey=40 <region> key=41 pitch_keycenter=41",
          2,
          { "lokey=36 hikey=38", "key=39 pitch_keycenter=39" } },
        { "a lone key region moves as a whole", "<group> group_label=G <region> key=41", -2, { "key=43" } },
        { "nothing for 0", "<group> group_label=G <region> lokey=c4 hikey=f#3", 0, { "lokey=c4 hikey=f#3" } },
        { "names become numbers",
          "<group> group_label=G <region> lokey=48 hikey=60 <region> key=c4 <region> key=f#3 "
          "<region> lokey=0 hikey=70",
          2,
          { "lokey=46 hikey=58", "key=58", "key=52", "lokey=0 hikey=70" } },
        { "inherited keys stay inherited",
          "<group> group_label=G lokey=30 hikey=90 <region> pitch_keycenter=60",
          2,
          { "pitch_keycenter=58 lokey=30 hikey=90" } },
        { "other groups untouched",
          "<group> group_label=H <region> lokey=10 hikey=20 <group> group_label=G",
          2,
          { "lokey=10 hikey=20" } },
        { "velocity layers kept apart",
          "<group> group_label=G <region> lokey=36 hikey=47 hivel=64 "
          "<region> lokey=48 hikey=60 hivel=64 <region> lokey=40 hikey=70 lovel=65",
          -3,
          { "lokey=36 hikey=50", "lokey=51 hikey=60", "lokey=40 hikey=70" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto document = documentOf (c.text);
        shiftGroupKeysForTranspose (document, " G ", c.transpose);
        EXPECT_EQ (regionOpcodes (document, keys).joinIntoString ("|"), c.expected.joinIntoString ("|"));
    }

    auto byKey = documentOf ("<group> group_label=A <group> <region> lokey=50 hikey=60 <region> lokey=61 hikey=70");
    shiftGroupKeysForTranspose (byKey, "__orvella_group_2", 1);
    EXPECT_EQ (regionOpcodes (byKey, keys).joinIntoString ("|"), "lokey=50 hikey=59|lokey=60 hikey=70");
}

TEST (GroupSettingsWriter, WritesSettingsAndCleansRegions)
{
    GroupRuntimeSettings settings;
    settings.velocityLow = 20;
    settings.filterEnvelopeOverride = true;

    auto document = orvellaDocumentOf ("<group> group_label=G <region> sample=a lovel=1 hivel=127 polyphony=3 amp_veltrack=50 "
                                "cutoff=500 eg01_points=2 eg02_points=2 eg03_time1=1 fil_type=lpf_2p "
                                "<region> sample=b lovel=1 hivel=100 off_mode=fast note_selfmask=on "
                                "<group> group_label=H <region> sample=c polyphony=2");
    ASSERT_TRUE (writeGroupSettings (document, "G", settings));
    EXPECT_EQ (
        regionOpcodes (document, { "sample", "lovel", "hivel", "polyphony", "amp_veltrack", "cutoff", "eg01_points",
                                   "eg02_points", "eg03_time1", "fil_type", "off_mode", "note_selfmask" })
            .joinIntoString ("|"),
        "sample=a eg01_points=2|sample=b lovel=1 hivel=100|sample=c polyphony=2");
    EXPECT_TRUE (document.sections[0].hasOpcode ("trigger"));
    EXPECT_FALSE (document.sections[3].hasOpcode ("trigger"));

    settings.ampEnvelopeOverride = true;
    ASSERT_TRUE (writeGroupSettings (document, "G", settings));
    EXPECT_FALSE (document.sections[1].hasOpcode ("eg01_points"));
}

TEST (GroupSettingsWriter, FindsOrCreatesTheGroup)
{
    const GroupRuntimeSettings settings;

    auto labelledRegions = documentOf ("<group> group_label=A <region> sample=1 <region> sample=2 group_label=B "
                                       "<region> sample=3");
    ASSERT_TRUE (writeGroupSettings (labelledRegions, "B", settings));
    ASSERT_EQ (labelledRegions.sections.size(), 5u);
    EXPECT_EQ (labelledRegions.sections[2].type, SfzSectionType::Group);
    EXPECT_EQ (labelledRegions.sections[2].getOpcode ("group_label"), "B");
    EXPECT_EQ (labelledRegions.sections[2].line, labelledRegions.sections[3].line);

    auto nobody = documentOf ("<group> group_label=A <region> sample=1");
    ASSERT_TRUE (writeGroupSettings (nobody, "Later", settings));
    EXPECT_EQ (nobody.sections.back().getOpcode ("group_label"), "Later");
    EXPECT_EQ (nobody.sections.back().line, 0);

    auto onlyLabels = documentOf ("<region> sample=1 group_label=X <region> sample=2 group_label=Y");
    ASSERT_TRUE (writeGroupSettings (onlyLabels, "Y", settings));
    EXPECT_EQ (onlyLabels.sections.size(), 4u); // groups materialised first, no extra group

    auto numbered = documentOf ("<group> <region> sample=1");
    EXPECT_FALSE (writeGroupSettings (numbered, "__orvella_group_2", settings));
    EXPECT_TRUE (writeGroupSettings (numbered, "__orvella_group_1", settings));
    EXPECT_FALSE (writeGroupSettings (numbered, "  ", settings));
    SfzDocument empty;
    EXPECT_FALSE (writeGroupSettings (empty, "A", settings));
}

TEST (GroupSettingsWriter, OneShotAndBendRange)
{
    auto document = documentOf ("<group> loop_mode=OneShot <region> trigger=OneShot loop_mode=loop_continuous "
                                "<region> trigger=release");
    normaliseOneShotTrigger (document);
    EXPECT_EQ (flatten (document), flattenText ("<group> trigger=one_shot <region> trigger=one_shot "
                                                "loop_mode=loop_continuous <region> trigger=release"));

    struct Case
    {
        double up, down;
        const char* bendUp;
        const char* bendDown;
    };

    for (const auto& c : std::initializer_list<Case>{
             { 2.0, 2.0, "200", "-200" }, { 0.125, 0.125, "13", "-13" }, { 20.0, 0.0, "1200", "0" } })
    {
        auto withGlobal = documentOf ("<global> volume=-6 pan=3 x=1 <global> volume=2 <region> sample=a");
        GroupRuntimeSettings settings;
        settings.bendUp = c.up;
        settings.bendDown = c.down;
        ASSERT_TRUE (writeGlobalBendOpcodes (withGlobal, settings));
        EXPECT_EQ (flatten (withGlobal),
                   flattenText (juce::String ("<global> x=1 bend_up=") + c.bendUp + " bend_down=" + c.bendDown +
                                " <global> volume=2 <region> sample=a"));
    }

    auto controls = documentOf ("<control> a=1 <control> b=2 <region> sample=a");
    ASSERT_TRUE (writeGlobalBendOpcodes (controls, {}));
    EXPECT_EQ (controls.sections[2].type, SfzSectionType::Global);
    SfzDocument empty;
    EXPECT_FALSE (writeGlobalBendOpcodes (empty, {}));
}
