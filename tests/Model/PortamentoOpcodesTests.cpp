#include "Document/OpcodesFormatting.h"
#include "Document/SfzReader.h"
#include "Model/ModulationOpcodes.h"
#include "Model/PortamentoOpcodes.h"

#include "SectionTestText.h"

#include <gtest/gtest.h>

#include <cmath>

using orvella::GroupRuntimeSettings;
using orvella::sfz::SfzSection;
using orvella::sfz::SfzSectionType;
namespace mod = orvella::sfz::mod;

namespace
{
using orvella::sfz::testing::sectionOf;

TEST (PortamentoOpcodes, NumberTexts)
{
    EXPECT_EQ (orvella::sfz::formatModulationPercent (0.5), "50");
    EXPECT_EQ (orvella::sfz::formatModulationPercent (0.12345), "12.345");
    EXPECT_EQ (orvella::sfz::formatModulationPercent (-1.5), "-100");

    EXPECT_EQ (orvella::sfz::formatNumber (2.5, 3), "2.5");
    EXPECT_EQ (orvella::sfz::formatNumber (100.0, 3), "100");
    EXPECT_EQ (orvella::sfz::formatNumber (1.23456, 3), "1.235");
    EXPECT_EQ (orvella::sfz::formatNumber (-0.0004, 3), "0");
    EXPECT_EQ (orvella::sfz::formatNumber (-96.0, 3), "-96");
    EXPECT_EQ (orvella::sfz::formatNumber (-0.0000001, 6), "0");
    EXPECT_EQ (orvella::sfz::formatNumber (1.0e20, 3), "100000000000000000000");
    EXPECT_EQ (orvella::sfz::formatNumber (std::nan (""), 3), "0");
    EXPECT_EQ (orvella::sfz::formatFixed (-3.5, 3), "-3.500");
}

TEST (PortamentoOpcodes, RoutesToPortamentoTime)
{
    GroupRuntimeSettings::Matrix matrix{};
    matrix[0] = { orvella::ModulationSource::Lfo2, orvella::ModulationDestination::PortamentoTime, 0.25 };
    matrix[1] = { orvella::ModulationSource::ModWheel, orvella::ModulationDestination::PortamentoTime, 0.00005 };
    matrix[2] = { orvella::ModulationSource::Controller0, orvella::ModulationDestination::PortamentoTime, 0.5 };
    matrix[3] = { orvella::ModulationSource::KeyPitch, orvella::ModulationDestination::PortamentoTime, 0.5 };

    SfzSection section (SfzSectionType::Group, 0);
    orvella::sfz::writePortamentoTimeRoutes (section, matrix);
    EXPECT_EQ (section.getOpcode ("kelvane_portamento_time_lfo02"), "25");
    EXPECT_EQ (section.getOpcode ("kelvane_portamento_time_oncc0"), "50");
    EXPECT_EQ (section.opcodes.size(), 2u);

    GroupRuntimeSettings::Matrix read{};
    orvella::sfz::readPortamentoTimeRoutes (section, read);
    EXPECT_EQ (read[0].source, orvella::ModulationSource::Lfo2);
    EXPECT_DOUBLE_EQ (read[0].depth, 0.25);
    EXPECT_EQ (read[1].source, orvella::ModulationSource::None); // controller 0 is never read back
}

TEST (PortamentoOpcodes, ReadingSkipsTinyAndUnknownControllers)
{
    GroupRuntimeSettings::Matrix read{};
    orvella::sfz::readPortamentoTimeRoutes (sectionOf ("kelvane_portamento_time_oncc200=50 "
                                                       "kelvane_portamento_time_oncc7=0.005 "
                                                       "kelvane_portamento_time_oncc128=-30"),
                                            read);
    EXPECT_EQ (read[0].source, orvella::ModulationSource::PitchBend);
    EXPECT_DOUBLE_EQ (read[0].depth, -0.3);
    EXPECT_EQ (read[1].source, orvella::ModulationSource::None);

    auto section = sectionOf ("Kelvane_Portamento_Time_lfo03=10 volume=1");
    orvella::sfz::removePortamentoTimeModulationOpcodes (section);
    ASSERT_EQ (section.opcodes.size(), 1u);
    EXPECT_EQ (section.opcodes[0].name, "volume");
}
} // namespace
