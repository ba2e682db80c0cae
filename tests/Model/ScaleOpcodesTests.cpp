#include "Document/SfzReader.h"
#include "Model/ScaleOpcodes.h"

#include "Engine/InstrumentCompiler.h"

#include <gtest/gtest.h>

using orvella::MicrotuningScale;
using orvella::sfz::SfzDocument;
using orvella::sfz::SfzSectionType;

namespace
{
SfzDocument documentOf (const juce::String& text)
{
    return orvella::sfz::parseSfzText (text, {}).document;
}

MicrotuningScale activeScale()
{
    MicrotuningScale scale;
    scale.pitchClassCents[1] = -12.5;
    scale.pitchClassCents[11] = 250.0;
    scale.key = 62;
    scale.enabled = true;
    return scale;
}

TEST (ScaleOpcodes, AnActiveScaleWithoutAGlobalSectionGetsOneAtTheStart)
{
    auto document = documentOf ("<control> default_path=Samples/\n<control>\n<group>\n<region> sample=a.wav");
    ASSERT_TRUE (orvella::sfz::writeScaleOpcodes (document, activeScale()));

    ASSERT_EQ (document.sections.size(), 5u);
    const auto& global = document.sections[0];
    EXPECT_EQ (global.type, SfzSectionType::Global);
    EXPECT_EQ (global.getOpcode ("kelvane_scale_cents"),
               "0.000,-12.500,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,100.000");
    EXPECT_EQ (global.getOpcode ("kelvane_scale_key"), "62");
    EXPECT_FALSE (global.hasOpcode ("kelvane_scale_note_cents"));

    const auto read = orvella::sfz::readMicrotuningScale (document);
    EXPECT_TRUE (read.enabled);
    EXPECT_FALSE (read.perNote);
    EXPECT_EQ (read.key, 62);
    EXPECT_DOUBLE_EQ (read.pitchClassCents[1], -12.5);
    EXPECT_DOUBLE_EQ (read.pitchClassCents[11], 100.0);
}

TEST (ScaleOpcodes, TurningTheScaleOffAndReloadingGivesTheDefaultScale)
{
    auto document = documentOf ("<global> volume=-3\n<region> sample=a.wav");
    ASSERT_TRUE (orvella::sfz::writeScaleOpcodes (document, activeScale()));
    ASSERT_TRUE (orvella::sfz::readMicrotuningScale (document).enabled);

    MicrotuningScale off;
    off.key = 62;
    off.pitchClassCents[3] = 0.00005;
    ASSERT_TRUE (orvella::sfz::writeScaleOpcodes (document, off));

    const auto& global = document.sections[0];
    EXPECT_EQ (global.opcodes.size(), 1u);
    EXPECT_EQ (global.getOpcode ("volume"), "-3");

    const auto read = orvella::sfz::readMicrotuningScale (document);
    EXPECT_FALSE (read.enabled);
    EXPECT_FALSE (read.perNote);
    EXPECT_EQ (read.key, 60);
    for (auto cents : read.pitchClassCents)
        EXPECT_EQ (cents, 0.0);
}

TEST (ScaleOpcodes, AnInactiveScaleCreatesNothing)
{
    auto document = documentOf ("<region> sample=a.wav");
    ASSERT_TRUE (orvella::sfz::writeScaleOpcodes (document, MicrotuningScale()));
    EXPECT_EQ (document.sections.size(), 1u);

    SfzDocument empty;
    EXPECT_FALSE (orvella::sfz::writeScaleOpcodes (empty, activeScale()));
    EXPECT_TRUE (empty.sections.empty());
}

TEST (ScaleOpcodes, PerNoteOffsetsAreNotClamped)
{
    auto scale = activeScale();
    scale.perNote = true;
    scale.noteCents[69] = 250.0;
    auto document = documentOf ("<global>");
    orvella::sfz::writeScaleOpcodes (document, scale);

    const auto text = document.sections[0].getOpcode ("kelvane_scale_note_cents");
    EXPECT_EQ (juce::StringArray::fromTokens (text, ",", "").size(), 128);
    EXPECT_EQ (juce::StringArray::fromTokens (text, ",", "")[69], "250.000");

    const auto read = orvella::sfz::readMicrotuningScale (document);
    EXPECT_TRUE (read.perNote);
    EXPECT_DOUBLE_EQ (read.noteCents[69], 250.0);
}

TEST (ScaleOpcodes, Reading)
{
    struct Case
    {
        const char* text;
        bool enabled, perNote;
        int key;
        double cents0, cents2;
    };

    const Case cases[] = {
        { "<global> kelvane_scale_cents=10,,-250", true, false, 60, 10.0, -100.0 },
        { "<global> kelvane_scale_cents=0,0,0,0,0,0,0,0,0,0,0,0 kelvane_scale_key=62", false, false, 62, 0.0, 0.0 },
        { "<global> kelvane_scale_key=62", false, false, 60, 0.0, 0.0 },
        { "<global> kelvane_scale_note_cents=", false, true, 60, 0.0, 0.0 },
        { "<global>\n<global> kelvane_scale_cents=10", false, false, 60, 0.0, 0.0 },
        { "<global> kelvane_scale_cents='5,5',abc,7 kelvane_scale_key=d4", true, false, 62, 5.0, 7.0 },
        { "<global> kelvane_scale_cents=nan,inf,3", true, false, 60, 0.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The reader, and the instrument that the compiler builds (what plays), in both readings of a file.
        const auto read = orvella::sfz::readMicrotuningScale (documentOf (c.text));
        for (const auto& first : { "", "// Orvella: Tone\n" })
        {
            const auto compiled = orvella::sfz::compileInstrument (documentOf (juce::String (first) + c.text),
                                                                   orvella::InstrumentPlaybackMode::Tone, {}, false);
            for (const auto& scale : { read, compiled.structure.scale })
            {
                EXPECT_EQ (scale.enabled, c.enabled);
                EXPECT_EQ (scale.perNote, c.perNote);
                EXPECT_EQ (scale.key, c.key);
                EXPECT_DOUBLE_EQ (scale.pitchClassCents[0], c.cents0);
                EXPECT_DOUBLE_EQ (scale.pitchClassCents[2], c.cents2);
                EXPECT_TRUE (scale.degreeCents.empty());
            }
        }
    }
}
} // namespace
