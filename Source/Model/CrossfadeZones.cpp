#include "Model/CrossfadeZones.h"

#include "Model/CcRangeOpcodes.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/GroupKeys.h"

namespace orvella::sfz
{
namespace
{
bool isController (int number)
{
    return number >= 0 && number <= 127;
}

std::pair<int, int> zoneBetween (const GroupRuntimeSettings& lower, const GroupRuntimeSettings& upper)
{
    const auto centre = (float)(clampedRange (upper).first + clampedRange (lower).second) * 0.5f;
    return crossfadeZone (centre, crossfadeWidth (lower), crossfadeWidth (upper));
}
} // namespace

int findLowerNeighbour (const std::vector<engine::GroupSettingsEntry>& groups, size_t index)
{
    const auto& group = groups[index].settings;

    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto& other = groups[i].settings;

        if (i != index && groups[i].name.trim().isNotEmpty() && other.ccNumber == group.ccNumber &&
            clampedRange (other).second + 1 == clampedRange (group).first)
            return (int)i;
    }

    return -1;
}

int findUpperNeighbour (const std::vector<engine::GroupSettingsEntry>& groups, size_t index)
{
    const auto& group = groups[index].settings;

    for (size_t i = 0; i < groups.size(); ++i)
    {
        const auto& other = groups[i].settings;

        if (i != index && groups[i].name.trim().isNotEmpty() && other.ccNumber == group.ccNumber &&
            clampedRange (other).first == clampedRange (group).second + 1)
            return (int)i;
    }

    return -1;
}

SfzSection* findCrossfadeGroupSection (SfzDocument& document, const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto number = parseGroupKey (trimmed);
    int counter = 0;

    for (auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        ++counter;

        if (number >= 1 ? counter == number : section.getOpcode ("group_label").trim().equalsIgnoreCase (trimmed))
            return &section;
    }

    return nullptr;
}

void writeGroupCrossfades (SfzDocument& document, const std::vector<engine::GroupSettingsEntry>& groups)
{
    for (size_t index = 0; index < groups.size(); ++index)
    {
        const auto& g = groups[index].settings;

        if (!isController (g.ccNumber) || groups[index].name.trim().isEmpty())
            continue;

        auto* section = findCrossfadeGroupSection (document, groups[index].name);

        if (section == nullptr)
            continue;

        const auto lower = findLowerNeighbour (groups, index);
        const auto upper = findUpperNeighbour (groups, index);

        if (!(g.crossfade.percent > 0.0001f) ||
            (!g.crossfade.fadeIn.enabled && lower < 0 && !g.crossfade.fadeOut.enabled && upper < 0))
            continue;

        writeCcRange (*section, -1, 0, 127);
        removeCrossfadeOpcodes (*section, g.ccNumber);
        writeCrossfadeCurve (*section, g.crossfade.curve);

        if (g.crossfade.fadeIn.enabled)
            writeCrossfadeIn (*section, g.ccNumber, g.crossfade.fadeIn.low, g.crossfade.fadeIn.high);
        else if (lower >= 0)
        {
            const auto [low, high] = zoneBetween (groups[(size_t)lower].settings, g);
            writeCrossfadeIn (*section, g.ccNumber, low, high);
        }

        if (g.crossfade.fadeOut.enabled)
            writeCrossfadeOut (*section, g.ccNumber, g.crossfade.fadeOut.low, g.crossfade.fadeOut.high);
        else if (upper >= 0)
        {
            const auto [low, high] = zoneBetween (g, groups[(size_t)upper].settings);
            writeCrossfadeOut (*section, g.ccNumber, low, high);
        }
    }
}

void writeGroupCrossfades (SfzDocument& document, const engine::GroupPlaybackState& state)
{
    if (state.mode == InstrumentPlaybackMode::Tone)
        writeGroupCrossfades (document, state.groups);
}
} // namespace orvella::sfz
