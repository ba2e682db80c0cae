#include "Import/DecentSamplerPreset.h"

#include "DecentSamplerTestFiles.h"
#include "ImportTestFolder.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
/** A preset in Presets/ of a test folder, with sample files made on request. */
struct PresetFolder
{
    juce::File write (const juce::String& groups, const juce::StringArray& samples = { "Presets/a.wav" })
    {
        for (const auto& s : samples)
        {
            folder.file (s).getParentDirectory().createDirectory();
            folder.file (s).replaceWithText ("RIFF");
        }
        const auto preset = folder.file ("Presets/Piano.dspreset");
        preset.getParentDirectory().createDirectory();
        preset.replaceWithText (test::decentSamplerPreset (groups));
        return preset;
    }

    test::ImportTestFolder folder;
};

juce::String opcodesOf (const sfz::SfzSection& section)
{
    juce::StringArray parts;
    for (const auto& opcode : section.opcodes)
        if (opcode.name != "sample" && opcode.name != "region_label")
            parts.add (opcode.name + "=" + opcode.value);
    return parts.joinIntoString (" ");
}

juce::String firstRegion (const ConvertedDocument& converted)
{
    for (const auto& section : converted.document.sections)
        if (section.type == sfz::SfzSectionType::Region)
            return opcodesOf (section);
    return "<no region: " + converted.error + ">";
}

TEST (DecentSamplerPreset, LevelTexts)
{
    const std::vector<std::pair<juce::String, double>> rows = {
        { "-6dB", -6.0 }, { "-6 DB", -6.0 }, { " 3.5db ", 3.5 }, { "0.5", 20.0 * std::log10 (0.5) },
        { "1", 0.0 },     { "0", -96.0 },    { "-2", -96.0 },    { "junk", -96.0 },
    };
    for (const auto& [text, decibels] : rows)
        EXPECT_NEAR (decentSamplerLevelToDecibels (text), decibels, 1e-9) << text;
}

TEST (DecentSamplerPreset, SampleAttributesBecomeRegionOpcodes)
{
    struct Row
    {
        const char* what;
        juce::String group;  // attributes of the group
        juce::String sample; // attributes of the sample besides its path
        juce::String expected;
    };
    const std::vector<Row> rows = {
        { "defaults write nothing", "", "", "" },
        { "ranges and root", "", "loNote=\"36\" hiNote=\"48\" loVel=\"5\" hiVel=\"100\" rootNote=\"40\"",
          "lokey=36 hikey=48 lovel=5 hivel=100 pitch_keycenter=40" },
        { "volume in dB", "", "volume=\"-6dB\"", "volume=-6.000" },
        { "volume in DB after a blank", "", "volume=\"-6 DB\"", "volume=-6.000" },
        { "linear volume", "", "volume=\"0.5\"", "volume=-6.021" },
        { "volume 0", "", "volume=\"0\"", "volume=-96.000" },
        { "tune and pan with three decimals", "", "tuning=\"0.1234\" pan=\"-25\"", "tune=12.340 pan=-25.000" },
        { "key tracking off", "", "pitchKeyTrack=\"0\"", "pitch_keytrack=0" },
        { "key tracking off from the group", "pitchKeyTrack=\"0\"", "", "pitch_keytrack=0" },
        { "the sample's own key tracking wins", "pitchKeyTrack=\"0\"", "pitchKeyTrack=\"1\"", "" },
        { "start and end", "", "start=\"10.5\" end=\"500\"", "offset=11 end=500" },
        { "end equal to start", "", "start=\"100\" end=\"100\"", "offset=100" },
        { "positions beyond the int range", "",
          "start=\"1e12\" end=\"-1e12\" loopEnabled=\"true\" loopStart=\"-1e300\" loopEnd=\"1e300\"",
          "offset=2147483647 loop_mode=loop_continuous loop_start=-2147483648 loop_end=2147483647" },
        { "a loop", "", "loopEnabled=\"yes\" loopStart=\"100\" loopEnd=\"2000\"",
          "loop_mode=loop_continuous loop_start=100 loop_end=2000" },
        { "a loop of no length", "", "loopEnabled=\"1\" loopStart=\"100\" loopEnd=\"100\"", "" },
        { "a loop not enabled", "", "loopEnabled=\"false\" loopStart=\"100\" loopEnd=\"200\"", "" },
        { "trigger Release", "", "trigger=\"Release\"", "trigger=release" },
        { "trigger attack", "", "trigger=\"attack\"", "" },
        { "trigger legato", "", "trigger=\" LEGATO \"", "trigger=legato" },
        { "round robin", "", "seqMode=\"Round_Robin\" seqLength=\"4\" seqPosition=\"2\"",
          "seq_length=4 seq_position=2" },
        { "random inherits the group's", "seqMode=\"roundRobin\" seqLength=\"3\" seqPosition=\"1\"",
          "seqMode=\"random\" seqLength=\"4\" seqPosition=\"2\"", "seq_length=3 seq_position=1" },
        { "negative sequence values", "", "seqMode=\"round_robin\" seqLength=\"-4\" seqPosition=\"2\"",
          "seq_position=2" },
    };

    for (const auto& row : rows)
    {
        PresetFolder preset;
        const auto converted = convertDecentSamplerPreset (
            preset.write ("<group " + row.group + "><sample path=\"a.wav\" " + row.sample + "/></group>"));
        EXPECT_EQ (firstRegion (converted), row.expected) << row.what;
    }
}

TEST (DecentSamplerPreset, GroupsPathsAndWarnings)
{
    PresetFolder preset;
    const auto file = preset.write ("<group volume=\"0.5\" groupTuning=\"-1.5\" pan=\"10\">"
                                    "  <sample path=\"Samples\\Piano C4.wav\"/>"
                                    "  <sample path=\"SAMPLES/piano d4.WAV\"/>"
                                    "  <sample path=\"  \"/>"
                                    "  <sample path=\"gone.wav\"/>"
                                    "</group>"
                                    "<GROUP name=\" Pad \"><Sample path=\"../Elsewhere/e.wav\"/><other/></GROUP>"
                                    "<group name=\"\"/>",
                                    { "Presets/Deep/Er/Piano C4.wav", "Presets/deep/Piano D4.wav", "Elsewhere/e.wav" });

    const auto converted = convertDecentSamplerPreset (file);
    ASSERT_TRUE (converted.error.isEmpty()) << converted.error;
    EXPECT_EQ (converted.name, "Piano");
    EXPECT_EQ (converted.document.sourcePath, file.getFullPathName());
    EXPECT_EQ (converted.warnings,
               "Group 1: sample without a path was skipped.\nGroup 1: sample not found: gone.wav\n");

    juce::StringArray shape;
    for (const auto& section : converted.document.sections)
        shape.add (
            section.type == sfz::SfzSectionType::Group
                ? "group " + section.getOpcode ("group_label") + " " + opcodesOf (section).replace ("group_label=", "")
                : "region " + juce::File (section.getOpcode ("sample")).getRelativePathFrom (preset.folder.folder) +
                      " " + section.getOpcode ("region_label"));
    EXPECT_EQ (
        shape.joinIntoString ("|"),
        "group Group 1 Group 1 volume=-6.021 pan=10.000 tune=-150.000|region Presets/Deep/Er/Piano C4.wav Piano "
        "C4|region Presets/deep/Piano D4.wav Piano D4|group Pad Pad|region Elsewhere/e.wav e|group Group 3 Group 3");
}

TEST (DecentSamplerPreset, Errors)
{
    test::ImportTestFolder folder;
    const auto write = [&] (const juce::String& name, const juce::String& text)
    {
        folder.file (name).replaceWithText (text);
        return folder.file (name);
    };

    struct Row
    {
        const char* what;
        juce::File file;
        juce::String error;
        juce::String warnings;
    };
    const std::vector<Row> rows = {
        { "missing file", folder.file ("none.dspreset"), decent_sampler_texts::presetNotFound, "" },
        { "a folder", folder.folder, decent_sampler_texts::presetNotFound, "" },
        { "not XML", write ("a.dspreset", "not xml"), decent_sampler_texts::notAPreset, "" },
        { "another root", write ("b.dspreset", "<Other><groups/></Other>"), decent_sampler_texts::notAPreset, "" },
        { "a document type",
          write ("c.dspreset", "<!DOCTYPE d [<!ENTITY e \"x\">]><DecentSampler><groups/></DecentSampler>"),
          decent_sampler_texts::notAPreset, "" },
        { "no groups element", write ("d.dspreset", "<decentsampler/>"), decent_sampler_texts::noSampleGroups, "" },
        { "no group", write ("e.dspreset", test::decentSamplerPreset ("<sample path=\"a.wav\"/>")),
          decent_sampler_texts::noGroups, "" },
        { "every sample missing",
          write ("f.dspreset", test::decentSamplerPreset (
                                   "<group name=\"G\"><sample path=\"x.wav\"/><sample path=\"y.wav\"/></group>")),
          decent_sampler_texts::noRegions, "G: sample not found: x.wav\nG: sample not found: y.wav\n" },
    };

    for (const auto& row : rows)
    {
        const auto converted = convertDecentSamplerPreset (row.file);
        EXPECT_EQ (converted.error, row.error) << row.what;
        EXPECT_EQ (converted.warnings, row.warnings) << row.what;
        EXPECT_TRUE (converted.name.isEmpty()) << row.what;
    }
}
} // namespace
} // namespace orvella::engine
