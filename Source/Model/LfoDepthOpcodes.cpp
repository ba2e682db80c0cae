#include "Model/LfoDepthOpcodes.h"

#include "Document/OpcodesFormatting.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
constexpr double volumeLow = -96.0, volumeHigh = 6.0;
constexpr double panLow = -100.0, panHigh = 100.0;
constexpr double resonanceLow = 0.0, resonanceHigh = 40.0;

juce::String controllerOpcode (const juce::String& prefix, int controllerNumber)
{
    return prefix + juce::String (controllerNumber);
}

/** One target an LFO 4 or LFO 5 can drive: its opcode word, matrix and destination. */
struct LfoTarget
{
    const char* word;
    int matrix; // 0 amp, 1 filter 1, 2 filter 2, 3 pitch
    ModulationDestination destination;
};

constexpr LfoTarget lfoTargets[] = {
    { "volume", 0, ModulationDestination::Volume },        { "pan", 0, ModulationDestination::Pan },
    { "cutoff", 1, ModulationDestination::Cutoff1 },       { "cutoff2", 2, ModulationDestination::Cutoff2 },
    { "resonance", 1, ModulationDestination::Resonance1 }, { "resonance2", 2, ModulationDestination::Resonance2 },
    { "pitch", 3, ModulationDestination::Pitch },          { "freq_lfo01", 0, ModulationDestination::Lfo1Rate },
    { "freq_lfo02", 1, ModulationDestination::Lfo2Rate },  { "freq_lfo03", 3, ModulationDestination::Lfo3Rate },
    { "freq_lfo04", 0, ModulationDestination::Lfo4Rate },  { "freq_lfo05", 0, ModulationDestination::Lfo5Rate },
};

ModulationMatrix& matrixByNumber (GroupRuntimeSettings& s, int number)
{
    switch (number)
    {
        case 1:
            return s.filter1Matrix;
        case 2:
            return s.filter2Matrix;
        case 3:
            return s.pitchMatrix;
        default:
            return s.ampMatrix;
    }
}

int lfoIndexOfRateDestination (ModulationDestination destination)
{
    for (int i = 0; i < 5; ++i)
        if (mod::lfoRateDestination (i) == destination)
            return i;

    return -1;
}

/** The word and the amount of an LFO 4/5 slot's destination; empty word for no opcode. */
const char* lfoSlotWord (ModulationDestination destination)
{
    for (const auto& target : lfoTargets)
        if (target.destination == destination)
            return target.word;

    return nullptr;
}

double lfoSlotAmount (const ModulationRoute& slot, const GroupRuntimeSettings& s)
{
    const auto rateLfo = lfoIndexOfRateDestination (slot.destination);

    if (rateLfo >= 0)
        return depthToRange (slot.depth, s.lfos[(size_t)rateLfo].frequency, lfoRateLow, lfoRateHigh);

    switch (slot.destination)
    {
        case ModulationDestination::Volume:
            return depthToRange (slot.depth, s.volumeDb, volumeLow, volumeHigh);
        case ModulationDestination::Pan:
            return depthToRange (slot.depth, s.pan, panLow, panHigh);
        case ModulationDestination::Cutoff1:
            return depthToCents (slot.depth, s.filters[0].cutoff);
        case ModulationDestination::Resonance1:
            return depthToRange (slot.depth, s.filters[0].resonance, resonanceLow, resonanceHigh);
        case ModulationDestination::Cutoff2:
            return depthToCents (slot.depth, s.filters[1].cutoff);
        case ModulationDestination::Resonance2:
            return depthToRange (slot.depth, s.filters[1].resonance, resonanceLow, resonanceHigh);
        case ModulationDestination::Pitch:
            return clampDepth (slot.depth) * 1200.0;
        default:
            return 0.0;
    }
}

double lfoTargetDepth (double value, ModulationDestination destination, const GroupRuntimeSettings& s)
{
    const auto rateLfo = lfoIndexOfRateDestination (destination);

    if (rateLfo >= 0)
        return rangeToDepth (value, s.lfos[(size_t)rateLfo].frequency, lfoRateLow, lfoRateHigh);

    switch (destination)
    {
        case ModulationDestination::Volume:
            return rangeToDepth (value, s.volumeDb, volumeLow, volumeHigh);
        case ModulationDestination::Pan:
            return rangeToDepth (value, s.pan, panLow, panHigh);
        case ModulationDestination::Cutoff1:
            return centsToDepth (value, s.filters[0].cutoff);
        case ModulationDestination::Cutoff2:
            return centsToDepth (value, s.filters[1].cutoff);
        case ModulationDestination::Resonance1:
            return rangeToDepth (value, s.filters[0].resonance, resonanceLow, resonanceHigh);
        case ModulationDestination::Resonance2:
            return rangeToDepth (value, s.filters[1].resonance, resonanceLow, resonanceHigh);
        case ModulationDestination::Pitch:
            return clampDepth (value / 1200.0);
        default:
            return 0.0;
    }
}

std::optional<double> readNonEmpty (const SfzSection& section, const juce::String& name)
{
    return readOpcodeNumber (section, name);
}
} // namespace

double lfo1VolumeAmount (const ModulationMatrix& matrix, const GroupRuntimeSettings& s)
{
    double sum = 0.0;

    for (const auto& slot : matrix)
        if (slot.source == ModulationSource::Lfo1 && slot.destination == ModulationDestination::Volume)
            sum += slot.depth;

    return depthToRange (clampDepth (sum), s.volumeDb, volumeLow, volumeHigh);
}

bool matrixHasLfo2Route (const ModulationMatrix& matrix)
{
    for (const auto& slot : matrix)
        if (slot.source == ModulationSource::Lfo2 && slot.destination != ModulationDestination::None &&
            std::abs (slot.depth) > 0.000001)
            return true;

    return false;
}

double lfo2CutoffAmount (const ModulationMatrix& matrix, const GroupRuntimeSettings& s, int filterIndex)
{
    const auto f = juce::jlimit (0, 1, filterIndex);
    double sum = 1.0;

    if (matrixHasLfo2Route (matrix))
    {
        sum = 0.0;
        const auto destination = f == 0 ? ModulationDestination::Cutoff1 : ModulationDestination::Cutoff2;

        for (const auto& slot : matrix)
            if (slot.source == ModulationSource::Lfo2 && slot.destination == destination)
                sum += slot.depth;

        sum = clampDepth (sum);
    }

    return depthToCents (sum, s.filters[(size_t)f].cutoff);
}

void writeLfo2CutoffDepthControl (SfzSection& section, const ModulationMatrix& matrix, const GroupRuntimeSettings& s,
                                  int filterIndex, int controllerNumber, double depth)
{
    const auto f = juce::jlimit (0, 1, filterIndex);
    const auto cutoffPrefix = f == 0 ? "lfo02_cutoff_oncc" : "lfo02_cutoff2_oncc";
    section.setOpcode (controllerOpcode (cutoffPrefix, controllerNumber),
                       formatNumber (lfo2CutoffAmount (matrix, s, f) * depth, 3));

    if (!matrixHasLfo2Route (matrix))
    {
        const auto ownPrefix = f == 0 ? "kelvane_lfo02_cutoff_depth_oncc" : "kelvane_lfo02_cutoff2_depth_oncc";
        section.setOpcode (controllerOpcode (ownPrefix, controllerNumber),
                           formatNumber (clampDepth (depth) * 100.0, 3));
    }
}

void writeLfoDepthControl (SfzSection& section, int lfoIndex, int controllerNumber, double depth,
                           const GroupRuntimeSettings& s)
{
    const auto source = mod::lfoSource (lfoIndex);
    const ModulationMatrix* matrices[] = { &s.ampMatrix, &s.filter1Matrix, &s.filter2Matrix, &s.pitchMatrix };

    for (const auto* matrix : matrices)
    {
        for (const auto& slot : *matrix)
        {
            if (slot.source != source || !isRouteActive (slot))
                continue;

            const auto* word = lfoSlotWord (slot.destination);

            if (word == nullptr)
                continue;

            const auto name = lfoPrefix (lfoIndex) + "_" + word + "_oncc" + juce::String (controllerNumber);
            section.setOpcode (name, formatNumber (lfoSlotAmount (slot, s) * depth, 3));
        }
    }
}

void readLfo1VolumeControl (const SfzSection& section, GroupRuntimeSettings& s, const ControllerNumbers& controllers)
{
    std::vector<std::pair<int, double>> values;
    double best = 0.0;

    for (auto n : controllers)
    {
        if (const auto value = readNonEmpty (section, controllerOpcode ("lfo01_volume_oncc", n)))
        {
            values.emplace_back (n, *value);

            if (std::abs (*value) > std::abs (best))
                best = *value;
        }
    }

    if (std::abs (best) <= 0.0001)
        return;

    addRoute (s.ampMatrix, ModulationSource::Lfo1, ModulationDestination::Volume,
              rangeToDepth (best, s.volumeDb, volumeLow, volumeHigh));

    for (const auto& [n, value] : values)
    {
        const auto m = value / best;

        if (std::abs (m) > 0.0001)
            addRoute (s.ampMatrix, mod::sourceOfControllerNumber (n), ModulationDestination::Lfo1Depth, m);
    }
}

void readLfo2CutoffDepthControl (const SfzSection& section, GroupRuntimeSettings& s,
                                 const ControllerNumbers& controllers, int filterIndex)
{
    const auto f = juce::jlimit (0, 1, filterIndex);
    auto& matrix = f == 0 ? s.filter1Matrix : s.filter2Matrix;
    const auto ownPrefix = f == 0 ? "kelvane_lfo02_cutoff_depth_oncc" : "kelvane_lfo02_cutoff2_depth_oncc";
    bool foundOwn = false;

    for (auto n : controllers)
    {
        if (const auto value = readNonEmpty (section, controllerOpcode (ownPrefix, n)))
        {
            foundOwn = true;
            const auto d = clampDepth (*value / 100.0);

            if (std::abs (d) > 0.0001)
                addRoute (matrix, mod::sourceOfControllerNumber (n), ModulationDestination::Lfo2Depth, d);
        }
    }

    if (foundOwn)
        return;

    const auto cutoffPrefix = f == 0 ? "lfo02_cutoff_oncc" : "lfo02_cutoff2_oncc";
    std::vector<std::pair<int, double>> values;
    double best = 0.0;

    for (auto n : controllers)
    {
        if (const auto value = readNonEmpty (section, controllerOpcode (cutoffPrefix, n)))
        {
            values.emplace_back (n, *value);

            if (std::abs (*value) > std::abs (best))
                best = *value;
        }
    }

    if (std::abs (best) <= 0.0001)
        return;

    const auto depth = centsToDepth (best, s.filters[(size_t)f].cutoff);

    if (std::abs (depth) > 0.0001)
        addRoute (matrix, ModulationSource::Lfo2,
                  f == 0 ? ModulationDestination::Cutoff1 : ModulationDestination::Cutoff2, depth);

    for (const auto& [n, value] : values)
    {
        const auto m = value / best;

        if (std::abs (m) > 0.0001)
            addRoute (matrix, mod::sourceOfControllerNumber (n), ModulationDestination::Lfo2Depth, m);
    }
}

void readLfoDepthControl (const SfzSection& section, GroupRuntimeSettings& s, const ControllerNumbers& controllers,
                          int lfoIndex)
{
    if (controllers.count == 0)
        return;

    const auto prefix = lfoPrefix (lfoIndex);
    const auto source = mod::lfoSource (lfoIndex);
    const LfoTarget* bestTarget = nullptr;
    int bestController = -1;
    double best = 0.0;

    const auto controllerName = [&] (const LfoTarget& target, int n)
    { return prefix + "_" + target.word + "_oncc" + juce::String (n); };

    for (const auto& target : lfoTargets)
    {
        const auto base = readNonEmpty (section, prefix + "_" + target.word);

        if (base && std::abs (*base) > 0.0001)
            continue;

        for (auto n : controllers)
        {
            if (n == 0)
                continue;

            const auto value = readNonEmpty (section, controllerName (target, n));

            if (value && std::abs (*value) > std::abs (best))
            {
                best = *value;
                bestTarget = &target;
                bestController = n;
            }
        }
    }

    if (bestTarget == nullptr || std::abs (best) <= 0.0001)
        return;

    for (const auto& target : lfoTargets)
    {
        const auto w = readNonEmpty (section, controllerName (target, bestController));

        if (w && std::abs (*w) > 0.0001)
            addRoute (matrixByNumber (s, target.matrix), source, target.destination,
                      lfoTargetDepth (*w, target.destination, s));
    }

    for (auto n : controllers)
    {
        if (n == 0)
            continue;

        if (const auto value = readNonEmpty (section, controllerName (*bestTarget, n)))
            addRoute (s.ampMatrix, mod::sourceOfControllerNumber (n), mod::lfoDepthDestination (lfoIndex),
                      *value / best);
    }
}
} // namespace orvella::sfz
