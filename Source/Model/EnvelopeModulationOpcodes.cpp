#include "Model/EnvelopeModulationOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Model/EnvelopeOpcodes.h"

namespace orvella::sfz
{
namespace
{
using Kind = EnvelopeModulationTarget::Kind;
constexpr double maximumTime = 30.0;
constexpr double depthLimit = 12000.0;

EnvelopeModulationTarget stage (int number, Kind kind, int point, double base)
{
    EnvelopeModulationTarget target;
    target.envelopeNumber = number;
    target.point = point;
    target.kind = kind;
    target.baseValue = base;
    target.minimum = 0.0;
    target.maximum = kind == Kind::time ? maximumTime : 1.0;
    target.valid = true;
    return target;
}

EnvelopeModulationTarget depthWord (int number, const char* word, double base)
{
    EnvelopeModulationTarget target;
    target.envelopeNumber = number;
    target.kind = Kind::targetWord;
    target.targetWord = word;
    target.baseValue = base;
    target.minimum = -depthLimit;
    target.maximum = depthLimit;
    target.valid = true;
    return target;
}
} // namespace

EnvelopeModulationTarget envelopeModulationTarget (ModulationDestination destination, const GroupRuntimeSettings& s,
                                                   int filterIndex)
{
    const auto f = juce::jlimit (0, 1, filterIndex);
    const auto& amp = s.ampEnvelope;
    const auto& filter = s.filterEnvelopes[(size_t)f];
    const auto& pitch = s.pitchEnvelope;
    const auto filterNumber = f == 0 ? envelope_numbers::filter1 : envelope_numbers::filter2;
    using namespace mod;

    switch (toStored (destination))
    {
        case toStored (ModulationDestination::AmpAttack):
            return stage (1, Kind::time, 1, amp.attack);
        case toStored (ModulationDestination::AmpHold):
            return stage (1, Kind::time, 2, amp.hold);
        case toStored (ModulationDestination::AmpDecay1):
            return stage (1, Kind::time, 3, amp.decay1);
        case toStored (ModulationDestination::AmpSustain1):
            return stage (1, Kind::level, 3, amp.sustain1);
        case toStored (ModulationDestination::AmpRelease):
            return stage (1, Kind::time, 5, amp.release);
        case toStored (ModulationDestination::AmpDecay2):
            return stage (1, Kind::time, 4, amp.decay2);
        case toStored (ModulationDestination::AmpSustain2):
            return stage (1, Kind::level, 4, amp.sustain2);
        case toStored (ModulationDestination::Filter1EnvelopeDepth):
            return depthWord (2, "cutoff", s.filters[0].depth);
        case toStored (ModulationDestination::Filter2EnvelopeDepth):
            return depthWord (3, "cutoff2", s.filters[1].depth);
        case toStored (ModulationDestination::FilterAttack):
            return stage (filterNumber, Kind::time, 1, filter.attack);
        case toStored (ModulationDestination::FilterHold):
            return stage (filterNumber, Kind::time, 2, filter.hold);
        case toStored (ModulationDestination::FilterDecay1):
            return stage (filterNumber, Kind::time, 3, filter.decay1);
        case toStored (ModulationDestination::FilterSustain1):
            return stage (filterNumber, Kind::level, 3, filter.sustain1);
        case toStored (ModulationDestination::FilterRelease):
            return stage (filterNumber, Kind::time, 5, filter.release);
        case toStored (ModulationDestination::FilterDecay2):
            return stage (filterNumber, Kind::time, 4, filter.decay2);
        case toStored (ModulationDestination::FilterSustain2):
            return stage (filterNumber, Kind::level, 4, filter.sustain2);
        case toStored (ModulationDestination::PitchEnvelopeDepth):
            return depthWord (4, "pitch", s.pitchEnvelopeDepthCents);
        case toStored (ModulationDestination::PitchAttack):
            return stage (4, Kind::time, 1, pitch.attack);
        case toStored (ModulationDestination::PitchHold):
            return stage (4, Kind::time, 2, pitch.hold);
        case toStored (ModulationDestination::PitchDecay1):
            return stage (4, Kind::time, 3, pitch.decay1);
        case toStored (ModulationDestination::PitchSustain1):
            return stage (4, Kind::level, 3, pitch.sustain1);
        case toStored (ModulationDestination::PitchRelease):
            return stage (4, Kind::time, 5, pitch.release);
        case toStored (ModulationDestination::PitchDecay2):
            return stage (4, Kind::time, 4, pitch.decay2);
        case toStored (ModulationDestination::PitchSustain2):
            return stage (4, Kind::level, 4, pitch.sustain2);
        default:
            return {};
    }
}

juce::String envelopeModulationOpcodeName (const EnvelopeModulationTarget& target, int controllerNumber)
{
    auto name = envelopePrefix (target.envelopeNumber);

    switch (target.kind)
    {
        case Kind::time:
            name << "time" << target.point;
            break;
        case Kind::level:
            name << "level" << target.point;
            break;
        case Kind::targetWord:
            name << target.targetWord;
            break;
    }

    return name + "_oncc" + juce::String (controllerNumber);
}

bool writeEnvelopeRoute (SfzSection& section, const ModulationRoute& route, int controllerNumber,
                         const GroupRuntimeSettings& settings, int filterIndex)
{
    const auto target = envelopeModulationTarget (route.destination, settings, filterIndex);

    if (!target.valid)
        return false;

    const auto squared = controllerNumber == mod::velocityControllerNumber;
    const auto amount = depthToRange (route.depth, target.baseValue, target.minimum, target.maximum, squared);
    section.setOpcode (envelopeModulationOpcodeName (target, controllerNumber), formatNumber (amount, 3));
    return true;
}

void readEnvelopeRoutes (const SfzSection& section, GroupRuntimeSettings& settings, ModulationSource source,
                         int controllerNumber)
{
    // Every name read below starts with an envelope prefix ("eg01_"); a section without one adds no route.
    if (!hasOpcodeNameStartingWith (section, "eg"))
        return;

    const auto rooted = controllerNumber == mod::velocityControllerNumber;

    const auto read = [&] (ModulationMatrix& matrix, ModulationDestination destination, int filterIndex)
    {
        const auto target = envelopeModulationTarget (destination, settings, filterIndex);
        const auto value = readOpcodeNumber (section, envelopeModulationOpcodeName (target, controllerNumber));

        if (value)
            addRoute (matrix, source, destination,
                      rangeToDepth (*value, target.baseValue, target.minimum, target.maximum, rooted));
    };

    using namespace mod;

    for (auto destination :
         { ModulationDestination::AmpAttack, ModulationDestination::AmpHold, ModulationDestination::AmpDecay1,
           ModulationDestination::AmpSustain1, ModulationDestination::AmpDecay2, ModulationDestination::AmpSustain2,
           ModulationDestination::AmpRelease })
        read (settings.ampMatrix, destination, 0);

    for (int f = 0; f < 2; ++f)
    {
        auto& matrix = f == 0 ? settings.filter1Matrix : settings.filter2Matrix;
        read (matrix,
              f == 0 ? ModulationDestination::Filter1EnvelopeDepth : ModulationDestination::Filter2EnvelopeDepth, f);

        for (auto destination : { ModulationDestination::FilterAttack, ModulationDestination::FilterHold,
                                  ModulationDestination::FilterDecay1, ModulationDestination::FilterSustain1,
                                  ModulationDestination::FilterDecay2, ModulationDestination::FilterSustain2,
                                  ModulationDestination::FilterRelease })
            read (matrix, destination, f);
    }

    for (auto destination : { ModulationDestination::PitchEnvelopeDepth, ModulationDestination::PitchAttack,
                              ModulationDestination::PitchHold, ModulationDestination::PitchDecay1,
                              ModulationDestination::PitchSustain1, ModulationDestination::PitchDecay2,
                              ModulationDestination::PitchSustain2, ModulationDestination::PitchRelease })
        read (settings.pitchMatrix, destination, -1);
}
} // namespace orvella::sfz
