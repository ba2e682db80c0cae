#include "Model/TrackingOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Model/EnvelopeModulationOpcodes.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
constexpr double volumeLow = -96.0, volumeHigh = 6.0;
constexpr double panLow = -100.0, panHigh = 100.0;
constexpr double pitchLow = -1200.0, pitchHigh = 1200.0;

double keySpan (int root)
{
    return (double)juce::jmax (127 - juce::jlimit (0, 127, root), 1);
}
} // namespace

void writeVelocityRoute (SfzSection& section, const ModulationRoute& route, const GroupRuntimeSettings& s,
                         int filterIndex)
{
    if (writeEnvelopeRoute (section, route, mod::velocityControllerNumber, s, filterIndex))
        return;

    const auto set = [&] (const char* name, double amount) { section.setOpcode (name, formatNumber (amount, 3)); };

    switch (route.destination)
    {
        case ModulationDestination::Volume:
            set ("amp_veltrack", clampDepth (route.depth) * 100.0);
            break;
        case ModulationDestination::Cutoff1:
            set ("fil_veltrack", depthToCents (route.depth, s.filters[0].cutoff, true));
            break;
        case ModulationDestination::Cutoff2:
            set ("fil2_veltrack", depthToCents (route.depth, s.filters[1].cutoff, true));
            break;
        case ModulationDestination::Pitch:
            set ("pitch_veltrack", depthToRange (route.depth, s.tuneCents, pitchLow, pitchHigh, true));
            break;
        default:
            break;
    }
}

void writeKeyRoute (SfzSection& section, const ModulationRoute& route, const GroupRuntimeSettings& s)
{
    if (std::abs (route.depth) <= 0.0001)
        return;

    int rootIndex = 0;

    if (route.source == ModulationSource::KeyFilter)
        rootIndex = 1;
    else if (route.source == ModulationSource::KeyPitch)
        rootIndex = 2;

    const auto root = juce::jlimit (0, 127, s.keytrackRoots[(size_t)rootIndex]);
    const auto write = [&] (const char* track, const char* centre, double amount)
    {
        section.setOpcode (track, formatNumber (amount / keySpan (root), 3));
        section.setOpcode (centre, juce::String (root));
    };

    switch (route.destination)
    {
        case ModulationDestination::Volume:
            write ("amp_keytrack", "amp_keycenter", depthToRange (route.depth, s.volumeDb, volumeLow, volumeHigh));
            break;
        case ModulationDestination::Pan:
            write ("pan_keytrack", "pan_keycenter", depthToRange (route.depth, s.pan, panLow, panHigh));
            break;
        case ModulationDestination::Cutoff1:
            write ("fil_keytrack", "fil_keycenter", depthToCents (route.depth, s.filters[0].cutoff));
            break;
        case ModulationDestination::Cutoff2:
            write ("fil2_keytrack", "fil2_keycenter", depthToCents (route.depth, s.filters[1].cutoff));
            break;
        default:
            break;
    }
}

void readKeyCentre (const SfzSection& section, const juce::String& name, int& root)
{
    if (!section.hasOpcode (name))
        return;

    const auto text = section.getOpcode (name);

    if (const auto note = parseNoteNumber (text))
    {
        root = juce::jlimit (0, 127, *note);
        return;
    }

    if (const auto number = parseInteger (text))
        root = juce::jlimit (0, 127, *number);
}

void readKeyCentres (const SfzSection& section, GroupRuntimeSettings& s)
{
    if (section.hasOpcode ("amp_keycenter"))
        readKeyCentre (section, "amp_keycenter", s.keytrackRoots[0]);
    else
        readKeyCentre (section, "pan_keycenter", s.keytrackRoots[0]);

    if (section.hasOpcode ("fil_keycenter"))
        readKeyCentre (section, "fil_keycenter", s.keytrackRoots[1]);
    else
        readKeyCentre (section, "fil2_keycenter", s.keytrackRoots[1]);

    readKeyCentre (section, "pitch_keycenter", s.keytrackRoots[2]);
}

void readAmpTracking (const SfzSection& section, GroupRuntimeSettings& s)
{
    if (const auto value = readOpcodeNumber (section, "amp_veltrack"))
        addRoute (s.ampMatrix, ModulationSource::Velocity, ModulationDestination::Volume, clampDepth (*value / 100.0));

    const auto span = keySpan (s.keytrackRoots[0]);

    if (const auto value = readOpcodeNumber (section, "amp_keytrack"))
        addRoute (s.ampMatrix, ModulationSource::KeyAmp, ModulationDestination::Volume,
                  rangeToDepth (*value * span, s.volumeDb, volumeLow, volumeHigh));

    if (const auto value = readOpcodeNumber (section, "pan_keytrack"))
        addRoute (s.ampMatrix, ModulationSource::KeyAmp, ModulationDestination::Pan,
                  rangeToDepth (*value * span, s.pan, panLow, panHigh));
}

void readFilterTracking (const SfzSection& section, GroupRuntimeSettings& s)
{
    if (const auto value = readOpcodeNumber (section, "fil_veltrack"))
        addRoute (s.filter1Matrix, ModulationSource::Velocity, ModulationDestination::Cutoff1,
                  centsToDepth (*value, s.filters[0].cutoff, true));

    if (const auto value = readOpcodeNumber (section, "fil2_veltrack"))
        addRoute (s.filter2Matrix, ModulationSource::Velocity, ModulationDestination::Cutoff2,
                  centsToDepth (*value, s.filters[1].cutoff, true));

    const auto span = keySpan (s.keytrackRoots[1]);

    if (const auto value = readOpcodeNumber (section, "fil_keytrack"))
        addRoute (s.filter1Matrix, ModulationSource::KeyFilter, ModulationDestination::Cutoff1,
                  centsToDepth (*value * span, s.filters[0].cutoff));

    if (const auto value = readOpcodeNumber (section, "fil2_keytrack"))
        addRoute (s.filter2Matrix, ModulationSource::KeyFilter, ModulationDestination::Cutoff2,
                  centsToDepth (*value * span, s.filters[1].cutoff));
}

void readPitchVelocityTracking (const SfzSection& section, GroupRuntimeSettings& s)
{
    if (const auto value = readOpcodeNumber (section, "pitch_veltrack"))
        addRoute (s.pitchMatrix, ModulationSource::Velocity, ModulationDestination::Pitch,
                  rangeToDepth (*value, s.tuneCents, pitchLow, pitchHigh, true));
}
} // namespace orvella::sfz
