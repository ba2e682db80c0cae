#include "Model/PortamentoOpcodes.h"

#include "Model/GroupKeys.h"
#include "Model/LfoDepthOpcodes.h"
#include "Model/LfoOpcodes.h"
#include "Model/ModulationMatrixOpcodes.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
const juce::String portamentoTimeModulationPrefix (portamentoTimeOpcodePrefix);
}

juce::String formatModulationPercent (double depth)
{
    auto text = juce::String (clampDepth (depth) * 100.0, 3);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

void addPortamentoTimeRoute (const SfzSection& section, const juce::String& name, ModulationMatrix& pitchMatrix,
                             ModulationSource source)
{
    if (source == ModulationSource::None)
        return;

    const auto value = readOpcodeNumber (section, name);

    if (!value)
        return;

    const auto depth = *value / 100.0;

    if (!(std::abs (depth) > 0.0001))
        return;

    for (auto& slot : pitchMatrix)
    {
        if (isRouteEmpty (slot))
        {
            slot.source = source;
            slot.destination = ModulationDestination::PortamentoTime;
            slot.depth = clampDepth (depth);
            return;
        }
    }
}

void readPortamentoTimeRoutes (const SfzSection& section, ModulationMatrix& pitchMatrix)
{
    for (int lfo = 0; lfo < 5; ++lfo)
        addPortamentoTimeRoute (section, portamentoTimeModulationPrefix + lfoPrefix (lfo), pitchMatrix,
                                mod::lfoSource (lfo));

    for (auto n : CcModulationIndex (section))
        if (n > 0)
            addPortamentoTimeRoute (section, portamentoTimeModulationPrefix + "oncc" + juce::String (n), pitchMatrix,
                                    mod::sourceOfControllerNumber (n));
}

void writePortamentoTimeRoutes (SfzSection& section, const ModulationMatrix& pitchMatrix)
{
    for (const auto& route : pitchMatrix)
    {
        if (route.destination != ModulationDestination::PortamentoTime || route.source == ModulationSource::None ||
            !(std::abs (route.depth) > 0.0001))
            continue;

        const auto value = formatModulationPercent (route.depth);

        if (const auto lfo = mod::lfoIndexOfSource (route.source); lfo >= 0)
            section.setOpcode (portamentoTimeModulationPrefix + lfoPrefix (lfo), value);
        else if (route.source == ModulationSource::Velocity)
            section.setOpcode (portamentoTimeModulationPrefix + "veltrack", value);
        else if (const auto n = mod::controllerNumberOfSource (route.source); n >= 0)
            section.setOpcode (portamentoTimeModulationPrefix + "oncc" + juce::String (n), value);
    }
}

void removePortamentoTimeModulationOpcodes (SfzSection& section)
{
    juce::StringArray names;

    for (const auto& opcode : section.opcodes)
        if (opcode.name.startsWithIgnoreCase (portamentoTimeModulationPrefix))
            names.addIfNotAlreadyThere (opcode.name);

    if (!names.isEmpty())
        section.removeOpcodes (names);
}

void readPortamentoTimeModulation (const SfzSection& section, GroupRuntimeSettings& settings)
{
    readLfos (section, settings);
    readModulation (section, settings);
    readPortamentoTimeRoutes (section, settings.pitchMatrix);
}

void writeModulationOpcodes (SfzSection& section, const GroupRuntimeSettings& settings)
{
    removeModulationOpcodes (section);
    removePortamentoTimeModulationOpcodes (section);
    writeLfos (section, settings);
    writeModulationMatrix (section, settings.ampMatrix, settings, false, -1);
    writeModulationMatrix (section, settings.filter1Matrix, settings, false, 0);
    writeModulationMatrix (section, settings.filter2Matrix, settings, false, 1);
    writeModulationMatrix (section, settings.pitchMatrix, settings, true, -1);
    writePortamentoTimeRoutes (section, settings.pitchMatrix);

    if (std::abs (settings.portamentoVelocityTimeDepth) > 0.0001)
        section.setOpcode (portamentoTimeModulationPrefix + "veltrack",
                           formatModulationPercent (settings.portamentoVelocityTimeDepth));
}
} // namespace orvella::sfz
