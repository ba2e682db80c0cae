#include "Document/SfzReader.h"
#include "Model/EnvelopeOpcodes.h"

#include "SectionTestText.h"

#include <gtest/gtest.h>

using orvella::GroupRuntimeSettings;
using orvella::sfz::EnvelopeTarget;
using orvella::sfz::SfzSection;
using orvella::sfz::SfzSectionType;

namespace
{
using orvella::sfz::testing::sectionOf;

using orvella::sfz::testing::opcodesOf;

TEST (EnvelopeOpcodes, WritesSixPointsInAFixedOrder)
{
    auto section = sectionOf ("eg01_time6=3 sample=a.wav eg01_ampeg=1");
    orvella::sfz::writeEnvelope (section, { 1, 0, 100.0 }, {});
    orvella::sfz::writeEnvelope (section, { 1, 0, 100.0 }, {});

    EXPECT_EQ (opcodesOf (section),
               "sample=a.wav eg01_amplitude=100 eg01_points=6 eg01_sustain=4 eg01_time0=0 eg01_level0=0 eg01_time1=0 "
               "eg01_level1=1 eg01_time2=0 eg01_level2=1 eg01_time3=0 eg01_level3=1 eg01_time4=0 eg01_level4=1 "
               "eg01_time5=0 eg01_level5=0 eg01_shape1=0 eg01_shape3=-5 eg01_shape4=-5 eg01_shape5=-5");
}

TEST (EnvelopeOpcodes, NumbersTargetsAndClamps)
{
    GroupRuntimeSettings::Envelope e;
    e.attack = -1.0;
    e.sustain1 = 1.5;
    e.attackShape = 12.0;
    e.release = 0.0000004;

    SfzSection section (SfzSectionType::Group, 0);
    orvella::sfz::writeEnvelope (section, { 0, 3, -2400.5 }, e);
    orvella::sfz::writeEnvelope (section, { 150, 2, 0.25 }, e);

    EXPECT_EQ (section.getOpcode ("eg01_pitch"), "-2400.5");
    EXPECT_EQ (section.getOpcode ("eg01_time1"), "0");
    EXPECT_EQ (section.getOpcode ("eg01_level3"), "1");
    EXPECT_EQ (section.getOpcode ("eg01_shape1"), "9");
    EXPECT_EQ (section.getOpcode ("eg01_time5"), "0");
    EXPECT_EQ (section.getOpcode ("eg99_cutoff2"), "0.25");
    EXPECT_FALSE (section.hasOpcode ("eg1_time1"));

    orvella::sfz::removeEnvelope (section, 99);
    EXPECT_FALSE (orvella::sfz::hasEnvelope (section, 99));
    EXPECT_TRUE (orvella::sfz::hasEnvelope (section, 1));
}

TEST (EnvelopeOpcodes, Reading)
{
    GroupRuntimeSettings::Envelope start;
    start.decay1 = 0.7;
    start.decay1Shape = 3.0;
    start.sustain2 = 0.4;

    struct Case
    {
        const char* opcodes;
        double attack, decay1, decay1Shape, sustain1, sustain2;
    };

    const Case cases[] = {
        { "eg02_time1=0.5", 0.0, 0.7, 3.0, 1.0, 0.4 },              // no points: nothing is read
        { "eg02_points=6 eg02_time1=-1", 0.0, 0.7, 0.0, 1.0, 0.4 }, // a missing shape is 0, a missing time kept
        { "eg02_points=6 eg02_level3=2 eg02_level4=-1 eg02_time3=1.25 eg02_shape3=-12", 0.0, 1.25, -9.0, 1.0, 0.0 },
        { "eg02_points=6 eg02_time1=abc eg02_time3=", 0.0, 0.7, 0.0, 1.0, 0.4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        auto e = start;
        double depth = 99.0;
        orvella::sfz::readEnvelope (sectionOf (c.opcodes), { 2, 1, 12.0 }, e, &depth);
        EXPECT_DOUBLE_EQ (e.attack, c.attack);
        EXPECT_DOUBLE_EQ (e.decay1, c.decay1);
        EXPECT_DOUBLE_EQ (e.decay1Shape, c.decay1Shape);
        EXPECT_DOUBLE_EQ (e.sustain1, c.sustain1);
        EXPECT_DOUBLE_EQ (e.sustain2, c.sustain2);
        EXPECT_DOUBLE_EQ (depth, juce::String (c.opcodes).contains ("points") ? 12.0 : 99.0);
    }

    GroupRuntimeSettings::Envelope e;
    double depth = 0.0;
    orvella::sfz::readEnvelope (sectionOf ("eg04_points=6 eg04_pitch=-300"), { 4, 3, 0.0 }, e, &depth);
    EXPECT_DOUBLE_EQ (depth, -300.0);
}
} // namespace
