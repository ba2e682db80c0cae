#include "Model/LfoOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Model/ModulationOpcodes.h"

#include <cmath>

namespace orvella::sfz
{
juce::String lfoTriggerOpcode (int lfoIndex)
{
    return "kelvane_" + lfoPrefix (lfoIndex) + "_trigger";
}

static bool matrixUsesLfo (const ModulationMatrix& matrix, int lfoIndex)
{
    for (const auto& slot : matrix)
        if (slot.source == mod::lfoSource (lfoIndex) || slot.destination == mod::lfoRateDestination (lfoIndex) ||
            slot.destination == mod::lfoDepthDestination (lfoIndex))
            return true;

    return false;
}

bool isLfoInUse (const GroupRuntimeSettings& settings, int lfoIndex)
{
    switch (lfoIndex)
    {
        case 0:
            return matrixUsesLfo (settings.ampMatrix, 0);
        case 1:
            return matrixUsesLfo (settings.filter1Matrix, 1) || matrixUsesLfo (settings.filter2Matrix, 1);
        case 2:
            return matrixUsesLfo (settings.pitchMatrix, 2);
        case 3:
        case 4:
            return matrixUsesLfo (settings.ampMatrix, lfoIndex) || matrixUsesLfo (settings.pitchMatrix, lfoIndex) ||
                   matrixUsesLfo (settings.filter1Matrix, lfoIndex) || matrixUsesLfo (settings.filter2Matrix, lfoIndex);
        default:
            return false;
    }
}

int lfoWaveNumberForWaveform (LfoWaveform waveform)
{
    switch (waveform)
    {
        case LfoWaveform::Sine:
            return 1;
        case LfoWaveform::Saw:
            return 6;
        case LfoWaveform::Square:
            return 3;
        case LfoWaveform::Triangle:
            return 0;
        case LfoWaveform::Pulse75:
            return 2;
        case LfoWaveform::Pulse25:
            return 4;
        case LfoWaveform::Pulse12:
            return 5;
        case LfoWaveform::SampleAndHold:
            return 12;
        default:
            return 1;
    }
}

LfoWaveform lfoWaveformForWaveNumber (double waveNumber)
{
    const auto rounded =
        (int)roundHalfAway (juce::jlimit (-1.0e6, 1.0e6, std::isfinite (waveNumber) ? waveNumber : 1.0));

    if (rounded == -1)
        return LfoWaveform::SampleAndHold;

    switch (juce::jlimit (0, 13, rounded))
    {
        case 0:
            return LfoWaveform::Triangle;
        case 2:
            return LfoWaveform::Pulse75;
        case 3:
            return LfoWaveform::Square;
        case 4:
            return LfoWaveform::Pulse25;
        case 5:
            return LfoWaveform::Pulse12;
        case 6:
        case 7:
            return LfoWaveform::Saw;
        case 12:
            return LfoWaveform::SampleAndHold;
        default:
            return LfoWaveform::Sine;
    }
}

void writeLfoWave (SfzSection& section, int lfoIndex, const GroupRuntimeSettings::Lfo& lfo)
{
    section.setOpcode (lfoPrefix (lfoIndex) + "_wave", juce::String (lfoWaveNumberForWaveform (lfo.waveform)));
}

void readLfoWave (const SfzSection& section, int lfoIndex, GroupRuntimeSettings::Lfo& lfo)
{
    if (const auto value = readOpcodeNumber (section, lfoPrefix (lfoIndex) + "_wave"))
        lfo.waveform = lfoWaveformForWaveNumber (*value);
}

void writeLfoPolarity (SfzSection& section, int lfoIndex, const GroupRuntimeSettings::Lfo& lfo)
{
    const auto prefix = lfoPrefix (lfoIndex);
    section.setOpcode (prefix + "_scale", lfo.bipolar ? "1" : "0.5");
    section.setOpcode (prefix + "_offset", lfo.bipolar ? "0" : "0.5");
}

void readLfoPolarity (const SfzSection& section, int lfoIndex, GroupRuntimeSettings::Lfo& lfo)
{
    const auto prefix = lfoPrefix (lfoIndex);
    const auto scale = readOpcodeNumber (section, prefix + "_scale").value_or (lfo.bipolar ? 1.0 : 0.5);
    const auto offset = readOpcodeNumber (section, prefix + "_offset").value_or (lfo.bipolar ? 0.0 : 0.5);
    lfo.bipolar = std::abs (scale - 0.5) > 0.000001 || std::abs (offset - 0.5) > 0.000001;
}

void writeLfos (SfzSection& section, const GroupRuntimeSettings& settings)
{
    for (int i = 0; i < 5; ++i)
    {
        if (settings.lfos[(size_t)i].freeRunning)
            section.setOpcode (lfoTriggerOpcode (i), "free");
        else
            section.removeOpcode (lfoTriggerOpcode (i));
    }

    for (int i = 0; i < 5; ++i)
    {
        if (!isLfoInUse (settings, i))
            continue;

        const auto& lfo = settings.lfos[(size_t)i];
        const auto prefix = lfoPrefix (i);
        section.setOpcode (prefix + "_freq", formatNumber (lfo.frequency, 3));
        section.setOpcode (prefix + "_delay", formatNumber (lfo.delay, 6));
        section.setOpcode (prefix + "_fade", formatNumber (lfo.attack, 6));
        writeLfoWave (section, i, lfo);
        writeLfoPolarity (section, i, lfo);
    }
}

void readLfos (const SfzSection& section, GroupRuntimeSettings& settings)
{
    // Every name read below holds an LFO prefix; without one the settings stay as they are.
    if (!hasOpcodeNameContaining (section, "lfo"))
        return;

    for (int i = 0; i < 5; ++i)
    {
        auto& lfo = settings.lfos[(size_t)i];
        const auto prefix = lfoPrefix (i);

        if (const auto value = readOpcodeNumber (section, prefix + "_freq"); value && std::isfinite (*value))
            lfo.frequency = (float)juce::jlimit (lfoRateLow, lfoRateHigh, *value);

        if (const auto value = readOpcodeNumber (section, prefix + "_delay"); value && std::isfinite (*value))
            lfo.delay = toFloat (juce::jmax (0.0, *value));

        if (const auto value = readOpcodeNumber (section, prefix + "_fade"); value && std::isfinite (*value))
            lfo.attack = toFloat (juce::jmax (0.0, *value));

        readLfoWave (section, i, lfo);
        readLfoPolarity (section, i, lfo);

        if (section.hasOpcode (lfoTriggerOpcode (i)))
            lfo.freeRunning = section.getOpcode (lfoTriggerOpcode (i)).trim().toLowerCase() == "free";
    }
}
} // namespace orvella::sfz
