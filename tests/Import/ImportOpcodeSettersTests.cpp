#include "Import/ImportOpcodeSetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvella::engine
{
TEST (ImportOpcodeSetters, NumbersAreWrittenWithThreeDecimalsUnlessDefault)
{
    struct Case
    {
        double value, defaultValue;
        const char* written; // nullptr: nothing written
    };

    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 12.5, 0.0, "12.500" },
        { 0.0, 0.0, nullptr },
        { -95.25, 0.0, "-95.250" },
        { 0.5, 0.0, "0.500" },
        { -6.0206, 0.0, "-6.021" },
        { 1e-20, 0.0, "0.000" },
        { 1e-320, 0.0, nullptr },          // within the smallest
                                           // normal double
        { 100.0, 100.0 + 1e-14, nullptr }, // within the relative precision
        { 100.0, 100.001, "100.000" },
        { inf, inf, nullptr },
        { inf, 0.0, "inf" },
    };

    for (const auto& c : cases)
    {
        sfz::SfzSection section (sfz::SfzSectionType::Region, 3);
        setNumberUnlessDefault (section, "volume", c.value, c.defaultValue);

        if (c.written == nullptr)
            EXPECT_FALSE (section.hasOpcode ("volume")) << c.value;
        else
            EXPECT_EQ (section.getOpcode ("volume"), c.written) << c.value;
    }
}

TEST (ImportOpcodeSetters, ExistingOpcodesKeepTheirPlaceAndBothNameFormsAgree)
{
    sfz::SfzSection section (sfz::SfzSectionType::Region, 7);
    section.appendOpcode ("volume", "1", 7);
    section.appendOpcode ("sample", "a.wav", 7);
    section.appendOpcode ("volume", "2", 8);

    setNumberUnlessDefault (section, juce::String ("Volume"), -3.0, 0.0);
    setIntegerUnlessDefault (section, "pitch_keycenter", 60, 60);
    setIntegerUnlessDefault (section, juce::String ("pitch_keycenter"), 61, 60);
    setIntegerUnlessDefault (section, "tune", -5, 0);

    ASSERT_EQ (section.opcodes.size(), 5u);
    EXPECT_EQ (section.opcodes[0].value, "1");
    EXPECT_EQ (section.opcodes[2].name, "volume");
    EXPECT_EQ (section.opcodes[2].value, "-3.000");
    EXPECT_EQ (section.opcodes[3].name, "pitch_keycenter");
    EXPECT_EQ (section.opcodes[3].value, "61");
    EXPECT_EQ (section.opcodes[3].line, 7);
    EXPECT_EQ (section.opcodes[4].value, "-5");
}
} // namespace orvella::engine
