#include "Model/ModulationMatrixOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Model/EnvelopeModulationOpcodes.h"
#include "Model/LfoDepthOpcodes.h"
#include "Model/TrackingOpcodes.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
constexpr double volumeLow = -96.0, volumeHigh = 6.0;
constexpr double panLow = -100.0, panHigh = 100.0;
constexpr double resonanceLow = 0.0, resonanceHigh = 40.0;
constexpr double pitchLow = -1200.0, pitchHigh = 1200.0;

void setAmount (SfzSection& section, const juce::String& name, double amount)
{
    section.setOpcode (name, formatNumber (amount, 3));
}

double rateAmount (double depth, const GroupRuntimeSettings& s, int lfoIndex)
{
    return depthToRange (depth, s.lfos[(size_t)lfoIndex].frequency, lfoRateLow, lfoRateHigh);
}

double rateDepth (double value, const GroupRuntimeSettings& s, int lfoIndex)
{
    return rangeToDepth (value, s.lfos[(size_t)lfoIndex].frequency, lfoRateLow, lfoRateHigh);
}

bool matrixHasControllerRouteTo (const ModulationMatrix& matrix, ModulationDestination destination, bool activeOnly)
{
    for (const auto& slot : matrix)
        if (slot.destination == destination && mod::isControllerSource (slot.source) &&
            (!activeOnly || isRouteActive (slot)))
            return true;

    return false;
}

bool anyMatrixHasActiveControllerRouteTo (const GroupRuntimeSettings& s, ModulationDestination destination)
{
    return matrixHasControllerRouteTo (s.ampMatrix, destination, true) ||
           matrixHasControllerRouteTo (s.filter1Matrix, destination, true) ||
           matrixHasControllerRouteTo (s.filter2Matrix, destination, true) ||
           matrixHasControllerRouteTo (s.pitchMatrix, destination, true);
}

/** 0-based LFO of a rate or depth destination, or -1. */
int lfoOfDestination (ModulationDestination destination, bool rate)
{
    for (int i = 0; i < 5; ++i)
        if ((rate ? mod::lfoRateDestination (i) : mod::lfoDepthDestination (i)) == destination)
            return i;

    return -1;
}
} // namespace

void writeLfoSourceRoute (SfzSection& section, const ModulationRoute& route, const ModulationMatrix& matrix,
                          const GroupRuntimeSettings& s)
{
    const auto lfo = mod::lfoIndexOfSource (route.source);
    const auto prefix = lfoPrefix (lfo);
    const auto controlledLater =
        (lfo == 3 || lfo == 4) && anyMatrixHasActiveControllerRouteTo (s, mod::lfoDepthDestination (lfo));

    const auto set = [&] (const juce::String& suffix, double amount)
    { setAmount (section, prefix + suffix, controlledLater ? 0.0 : amount); };

    if (const auto depthLfo = lfoOfDestination (route.destination, false); depthLfo >= 0)
    {
        setAmount (section, prefix + "_depth_lfo" + twoDigits (depthLfo + 1), clampDepth (route.depth) * 100.0);
        return;
    }

    if (const auto rateLfo = lfoOfDestination (route.destination, true); rateLfo >= 0)
    {
        set ("_freq_lfo" + twoDigits (rateLfo + 1), rateAmount (route.depth, s, rateLfo));
        return;
    }

    switch (toStored (route.destination))
    {
        case toStored (ModulationDestination::Volume):
            if (lfo == 0)
                set ("_volume", matrixHasControllerRouteTo (matrix, ModulationDestination::Lfo1Depth, false)
                                    ? 0.0
                                    : lfo1VolumeAmount (matrix, s));
            else
                set ("_volume", depthToRange (route.depth, s.volumeDb, volumeLow, volumeHigh));
            break;
        case toStored (ModulationDestination::Pan):
            set ("_pan", depthToRange (route.depth, s.pan, panLow, panHigh));
            break;
        case toStored (ModulationDestination::Cutoff1):
        case toStored (ModulationDestination::Cutoff2):
        {
            const auto f = route.destination == ModulationDestination::Cutoff1 ? 0 : 1;
            const auto suffix = f == 0 ? "_cutoff" : "_cutoff2";

            if (lfo == 1)
                set (suffix, matrixHasControllerRouteTo (matrix, ModulationDestination::Lfo2Depth, false)
                                 ? 0.0
                                 : lfo2CutoffAmount (matrix, s, f));
            else
                set (suffix, depthToCents (route.depth, s.filters[(size_t)f].cutoff));
            break;
        }
        case toStored (ModulationDestination::Resonance1):
            set ("_resonance", depthToRange (route.depth, s.filters[0].resonance, resonanceLow, resonanceHigh));
            break;
        case toStored (ModulationDestination::Resonance2):
            set ("_resonance2", depthToRange (route.depth, s.filters[1].resonance, resonanceLow, resonanceHigh));
            break;
        case toStored (ModulationDestination::Pitch):
            set ("_pitch", clampDepth (route.depth) * 1200.0);
            break;
        default:
            break;
    }
}

void writeControllerRoute (SfzSection& section, const ModulationRoute& route, int n, const ModulationMatrix& matrix,
                           const GroupRuntimeSettings& s, int filterIndex)
{
    if (writeEnvelopeRoute (section, route, n, s, filterIndex))
        return;

    const auto number = juce::String (n);
    const auto low = n <= 127;
    const auto depth = route.depth;

    switch (toStored (route.destination))
    {
        case toStored (ModulationDestination::Volume):
            setAmount (section, (low ? "gain_cc" : "volume_oncc") + number,
                       depthToRange (depth, s.volumeDb, volumeLow, volumeHigh));
            break;
        case toStored (ModulationDestination::Pan):
            setAmount (section, (low ? "pan_cc" : "pan_oncc") + number, depthToRange (depth, s.pan, panLow, panHigh));
            break;
        case toStored (ModulationDestination::Lfo1Depth):
            setAmount (section, "lfo01_volume_oncc" + number, lfo1VolumeAmount (matrix, s) * depth);
            break;
        case toStored (ModulationDestination::Lfo1Rate):
            setAmount (section, "lfo01_freq_oncc" + number, rateAmount (depth, s, 0));
            break;
        case toStored (ModulationDestination::Cutoff1):
            setAmount (section, (low ? "cutoff_cc" : "cutoff_oncc") + number,
                       depthToCents (depth, s.filters[0].cutoff));
            break;
        case toStored (ModulationDestination::Resonance1):
            setAmount (section, (low ? "resonance_cc" : "resonance_oncc") + number,
                       depthToRange (depth, s.filters[0].resonance, resonanceLow, resonanceHigh));
            break;
        case toStored (ModulationDestination::Cutoff2):
            setAmount (section, (low ? "cutoff2_cc" : "cutoff2_oncc") + number,
                       depthToCents (depth, s.filters[1].cutoff));
            break;
        case toStored (ModulationDestination::Resonance2):
            setAmount (section, (low ? "resonance2_cc" : "resonance2_oncc") + number,
                       depthToRange (depth, s.filters[1].resonance, resonanceLow, resonanceHigh));
            break;
        case toStored (ModulationDestination::Lfo2Depth):
            writeLfo2CutoffDepthControl (section, matrix, s, filterIndex, n, depth);
            break;
        case toStored (ModulationDestination::Lfo2Rate):
            setAmount (section, "lfo02_freq_oncc" + number, rateAmount (depth, s, 1));
            break;
        case toStored (ModulationDestination::Pitch):
            setAmount (section, "pitch_oncc" + number, depthToRange (depth, s.tuneCents, pitchLow, pitchHigh));
            break;
        case toStored (ModulationDestination::Lfo3Depth):
            setAmount (section, "lfo03_pitch_oncc" + number, clampDepth (depth) * 1200.0);
            break;
        case toStored (ModulationDestination::Lfo3Rate):
            setAmount (section, "lfo03_freq_oncc" + number, rateAmount (depth, s, 2));
            break;
        case toStored (ModulationDestination::Lfo4Depth):
            writeLfoDepthControl (section, 3, n, depth, s);
            break;
        case toStored (ModulationDestination::Lfo4Rate):
            setAmount (section, "lfo04_freq_oncc" + number, rateAmount (depth, s, 3));
            break;
        case toStored (ModulationDestination::Lfo5Depth):
            writeLfoDepthControl (section, 4, n, depth, s);
            break;
        case toStored (ModulationDestination::Lfo5Rate):
            setAmount (section, "lfo05_freq_oncc" + number, rateAmount (depth, s, 4));
            break;
        default:
            break;
    }
}

bool writeModulationMatrix (SfzSection& section, const ModulationMatrix& matrix, const GroupRuntimeSettings& s,
                            bool isPitchMatrix, int filterIndex)
{
    if (isPitchMatrix)
    {
        for (const auto& slot : matrix)
        {
            if (slot.destination == ModulationDestination::Lfo3Depth && mod::isControllerSource (slot.source))
            {
                double sum = 0.0;

                for (const auto& other : matrix)
                    if (other.source == ModulationSource::Lfo3 && other.destination == ModulationDestination::Pitch)
                        sum += other.depth;

                if (std::abs (clampDepth (sum)) <= 0.0001)
                    section.setOpcode ("lfo03_pitch", "0");

                break;
            }
        }
    }

    for (const auto& route : matrix)
    {
        if (!isRouteActive (route))
            continue;

        switch (toStored (route.source))
        {
            case toStored (ModulationSource::Lfo1):
            case toStored (ModulationSource::Lfo2):
            case toStored (ModulationSource::Lfo3):
            case toStored (ModulationSource::Lfo4):
            case toStored (ModulationSource::Lfo5):
                writeLfoSourceRoute (section, route, matrix, s);
                break;
            case toStored (ModulationSource::Velocity):
                writeVelocityRoute (section, route, s, filterIndex);
                break;
            case toStored (ModulationSource::KeyAmp):
            case toStored (ModulationSource::KeyFilter):
            case toStored (ModulationSource::KeyPitch):
                writeKeyRoute (section, route, s);
                break;
            case toStored (ModulationSource::ChannelAftertouch):
                if (writeEnvelopeRoute (section, route, 129, s, filterIndex))
                    break;

                if (route.destination == ModulationDestination::Cutoff1)
                    setAmount (section, "cutoff_chanaft", depthToCents (route.depth, s.filters[0].cutoff));
                else if (route.destination == ModulationDestination::Cutoff2)
                    setAmount (section, "cutoff2_chanaft", depthToCents (route.depth, s.filters[1].cutoff));
                else
                    writeControllerRoute (section, route, 129, matrix, s, filterIndex);
                break;
            default:
                if (const auto n = mod::controllerNumberOfSource (route.source); n >= 0)
                    writeControllerRoute (section, route, n, matrix, s, filterIndex);
                break;
        }
    }

    return true;
}

void readModulation (const SfzSection& section, GroupRuntimeSettings& s)
{
    const CcModulationIndex controllers (section);
    const auto read = [&] (const juce::String& name) { return readOpcodeNumber (section, name); };

    readKeyCentres (section, s);
    readEnvelopeRoutes (section, s, ModulationSource::Velocity, mod::velocityControllerNumber);
    readAmpTracking (section, s);

    if (const auto value = read ("lfo01_volume"))
        addRoute (s.ampMatrix, ModulationSource::Lfo1, ModulationDestination::Volume,
                  rangeToDepth (*value, s.volumeDb, volumeLow, volumeHigh));

    if (const auto value = read ("lfo01_pan"))
        addRoute (s.ampMatrix, ModulationSource::Lfo1, ModulationDestination::Pan,
                  rangeToDepth (*value, s.pan, panLow, panHigh));

    readFilterTracking (section, s);

    if (const auto value = read ("lfo02_cutoff"))
        addRoute (s.filter1Matrix, ModulationSource::Lfo2, ModulationDestination::Cutoff1,
                  centsToDepth (*value, s.filters[0].cutoff));

    if (const auto value = read ("lfo02_cutoff2"))
        addRoute (s.filter2Matrix, ModulationSource::Lfo2, ModulationDestination::Cutoff2,
                  centsToDepth (*value, s.filters[1].cutoff));

    if (const auto value = read ("lfo02_resonance"))
        addRoute (s.filter1Matrix, ModulationSource::Lfo2, ModulationDestination::Resonance1,
                  rangeToDepth (*value, s.filters[0].resonance, resonanceLow, resonanceHigh));

    if (const auto value = read ("lfo02_resonance2"))
        addRoute (s.filter2Matrix, ModulationSource::Lfo2, ModulationDestination::Resonance2,
                  rangeToDepth (*value, s.filters[1].resonance, resonanceLow, resonanceHigh));

    if (const auto value = read ("cutoff_chanaft"))
        addRoute (s.filter1Matrix, ModulationSource::ChannelAftertouch, ModulationDestination::Cutoff1,
                  centsToDepth (*value, s.filters[0].cutoff));

    if (const auto value = read ("cutoff2_chanaft"))
        addRoute (s.filter2Matrix, ModulationSource::ChannelAftertouch, ModulationDestination::Cutoff2,
                  centsToDepth (*value, s.filters[1].cutoff));

    readPitchVelocityTracking (section, s);

    if (const auto value = read ("lfo03_pitch"))
        addRoute (s.pitchMatrix, ModulationSource::Lfo3, ModulationDestination::Pitch, clampDepth (*value / 1200.0));

    // The names of the two loops below all hold an LFO prefix: a section without one passes them over.
    const auto anyLfo = hasOpcodeNameContaining (section, "lfo");

    for (int lfo = 3; anyLfo && lfo <= 4; ++lfo)
    {
        const auto prefix = lfoPrefix (lfo);
        const auto source = mod::lfoSource (lfo);

        if (const auto value = read (prefix + "_volume"))
            addRoute (s.ampMatrix, source, ModulationDestination::Volume,
                      rangeToDepth (*value, s.volumeDb, volumeLow, volumeHigh));

        if (const auto value = read (prefix + "_pan"))
            addRoute (s.ampMatrix, source, ModulationDestination::Pan, rangeToDepth (*value, s.pan, panLow, panHigh));

        if (const auto value = read (prefix + "_cutoff"))
            addRoute (s.filter1Matrix, source, ModulationDestination::Cutoff1,
                      centsToDepth (*value, s.filters[0].cutoff));

        if (const auto value = read (prefix + "_cutoff2"))
            addRoute (s.filter2Matrix, source, ModulationDestination::Cutoff2,
                      centsToDepth (*value, s.filters[1].cutoff));

        if (const auto value = read (prefix + "_resonance"))
            addRoute (s.filter1Matrix, source, ModulationDestination::Resonance1,
                      rangeToDepth (*value, s.filters[0].resonance, resonanceLow, resonanceHigh));

        if (const auto value = read (prefix + "_resonance2"))
            addRoute (s.filter2Matrix, source, ModulationDestination::Resonance2,
                      rangeToDepth (*value, s.filters[1].resonance, resonanceLow, resonanceHigh));

        if (const auto value = read (prefix + "_pitch"))
            addRoute (s.pitchMatrix, source, ModulationDestination::Pitch, clampDepth (*value / 1200.0));
    }

    for (int a = 0; anyLfo && a < 5; ++a)
    {
        for (int b = 0; b < 5; ++b)
        {
            auto& matrix = b == 1 ? s.filter1Matrix : (b == 2 ? s.pitchMatrix : s.ampMatrix);
            const auto target = "_lfo" + twoDigits (b + 1);

            if (const auto value = read (lfoPrefix (a) + "_freq" + target))
                addRoute (matrix, mod::lfoSource (a), mod::lfoRateDestination (b), rateDepth (*value, s, b));

            if (const auto value = read (lfoPrefix (a) + "_depth" + target))
                addRoute (matrix, mod::lfoSource (a), mod::lfoDepthDestination (b), clampDepth (*value / 100.0));
        }
    }

    auto& selectedFilterMatrix = juce::jlimit (0, 1, s.selectedFilter) == 0 ? s.filter1Matrix : s.filter2Matrix;

    for (auto n : controllers)
    {
        const auto source = mod::sourceOfControllerNumber (n);
        const auto number = juce::String (n);
        const auto low = n <= 127;

        readEnvelopeRoutes (section, s, source, n);

        if (const auto value = read ((low ? "gain_cc" : "volume_oncc") + number))
            addRoute (s.ampMatrix, source, ModulationDestination::Volume,
                      rangeToDepth (*value, s.volumeDb, volumeLow, volumeHigh));

        if (const auto value = read ((low ? "pan_cc" : "pan_oncc") + number))
            addRoute (s.ampMatrix, source, ModulationDestination::Pan, rangeToDepth (*value, s.pan, panLow, panHigh));

        if (const auto value = read ("lfo01_freq_oncc" + number))
            addRoute (s.ampMatrix, source, ModulationDestination::Lfo1Rate, rateDepth (*value, s, 0));

        if (const auto value = read ((low ? "cutoff_cc" : "cutoff_oncc") + number))
            addRoute (s.filter1Matrix, source, ModulationDestination::Cutoff1,
                      centsToDepth (*value, s.filters[0].cutoff));

        if (const auto value = read ((low ? "resonance_cc" : "resonance_oncc") + number))
            addRoute (s.filter1Matrix, source, ModulationDestination::Resonance1,
                      rangeToDepth (*value, s.filters[0].resonance, resonanceLow, resonanceHigh));

        if (const auto value = read ((low ? "cutoff2_cc" : "cutoff2_oncc") + number))
            addRoute (s.filter2Matrix, source, ModulationDestination::Cutoff2,
                      centsToDepth (*value, s.filters[1].cutoff));

        if (const auto value = read ((low ? "resonance2_cc" : "resonance2_oncc") + number))
            addRoute (s.filter2Matrix, source, ModulationDestination::Resonance2,
                      rangeToDepth (*value, s.filters[1].resonance, resonanceLow, resonanceHigh));

        if (const auto value = read ("lfo02_freq_oncc" + number))
            addRoute (selectedFilterMatrix, source, ModulationDestination::Lfo2Rate, rateDepth (*value, s, 1));

        if (const auto value = read ("pitch_oncc" + number))
            addRoute (s.pitchMatrix, source, ModulationDestination::Pitch,
                      rangeToDepth (*value, s.tuneCents, pitchLow, pitchHigh));

        if (const auto value = read ("lfo03_pitch_oncc" + number))
            addRoute (s.pitchMatrix, source, ModulationDestination::Lfo3Depth, clampDepth (*value / 1200.0));

        if (const auto value = read ("lfo03_freq_oncc" + number))
            addRoute (s.pitchMatrix, source, ModulationDestination::Lfo3Rate, rateDepth (*value, s, 2));

        if (const auto value = read ("lfo04_freq_oncc" + number))
            addRoute (s.ampMatrix, source, ModulationDestination::Lfo4Rate, rateDepth (*value, s, 3));

        if (const auto value = read ("lfo05_freq_oncc" + number))
            addRoute (s.ampMatrix, source, ModulationDestination::Lfo5Rate, rateDepth (*value, s, 4));
    }

    readLfo1VolumeControl (section, s, controllers);
    readLfo2CutoffDepthControl (section, s, controllers, 0);
    readLfo2CutoffDepthControl (section, s, controllers, 1);
    readLfoDepthControl (section, s, controllers, 3);
    readLfoDepthControl (section, s, controllers, 4);
}
} // namespace orvella::sfz
