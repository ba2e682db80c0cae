#include "Editing/SfzDocumentRebuild.h"

#include "Document/SfzText.h"
#include "Editing/SfzGroupSettingsWriter.h"
#include "Model/ScaleOpcodes.h"

#include <map>
#include <unordered_set>

namespace orvella::sfz
{
namespace
{
using engine::PlaybackInstrument;
using Layer = InstrumentStructure::LayerEntry;

bool validIndex (const PlaybackInstrument& instrument, int index)
{
    return index >= 0 && index < (int)instrument.regions.size();
}

/** The layer's regions, then those of its round-robin copies, without negative indices or repeats. */
std::vector<int> collectLayerRegions (const Layer& layer)
{
    std::vector<int> out;
    std::unordered_set<int> seen;

    const auto add = [&out, &seen] (const std::vector<int>& list)
    {
        for (const auto index : list)
            if (index >= 0 && seen.insert (index).second)
                out.push_back (index);
    };

    add (layer.regions);

    for (const auto& copy : layer.roundRobinCopies)
        add (copy.regions);

    return out;
}

ControllerConditionMap commonConditions (const PlaybackInstrument& instrument, const Layer& layer,
                                         const RegionEditStateIndex& edits)
{
    ControllerConditionMap shared;
    bool first = true;

    for (const auto index : collectLayerRegions (layer))
    {
        if (!validIndex (instrument, index))
            continue;

        const auto conditions = regionControllerConditions (instrument.regions[(size_t)index], edits.find (index));

        if (first)
        {
            shared = conditions;
            first = false;
            continue;
        }

        for (auto it = shared.begin(); it != shared.end();)
        {
            const auto found = conditions.find (it->first);
            it = (found == conditions.end() || found->second != it->second) ? shared.erase (it) : std::next (it);
        }
    }

    return shared;
}

juce::String controllerConditionKey (const ControllerConditionMap& conditions)
{
    if (conditions.empty())
        return "none";

    juce::String key;

    for (const auto& [controller, range] : conditions)
        key << controller << ":" << range.first << "-" << range.second << ";";

    return key;
}

int roundRobinPosition (const engine::PlaybackRegion& region, const RegionEditState* edit)
{
    return std::max (0, edit != nullptr ? edit->roundRobinPosition : region.seqPosition);
}

/** Appends and fills region sections, recording their order and which regions were written. */
class RegionWriter
{
public:
    RegionWriter (SfzDocument& targetIn, const PlaybackInstrument& instrumentIn, const RegionEditStateIndex& editsIn,
                  std::vector<int>& orderIn)
        : target (targetIn)
        , instrument (instrumentIn)
        , edits (editsIn)
        , order (orderIn)
        , emitted (instrumentIn.regions.size(), false)
    {
    }

    bool canWrite (int index) const { return validIndex (instrument, index) && !emitted[(size_t)index]; }

    SfzSection& write (int index, bool allConditions, const ControllerConditionMap* shared, int position, int length,
                       bool crossfade)
    {
        emitted[(size_t)index] = true;
        order.push_back (index);
        auto& section = target.addSection (SfzSectionType::Region, 0);
        writePlaybackRegionOpcodes (section, instrument.regions[(size_t)index], edits.find (index), allConditions,
                                    shared, position, length, crossfade);
        return section;
    }

    void writeRemaining (bool allConditions, bool crossfade)
    {
        for (int i = 0; i < (int)instrument.regions.size(); ++i)
            if (!emitted[(size_t)i])
                write (i, allConditions, nullptr, -1, -1, crossfade);
    }

private:
    SfzDocument& target;
    const PlaybackInstrument& instrument;
    const RegionEditStateIndex& edits;
    std::vector<int>& order;
    std::vector<bool> emitted;
};

void writeToneGroups (SfzDocument& target, const SfzDocument& source, const PlaybackInstrument& instrument,
                      RegionWriter& writer)
{
    std::vector<const SfzSection*> sourceGroups;

    for (const auto& section : source.sections)
        if (section.type == SfzSectionType::Group)
            sourceGroups.push_back (&section);

    for (const auto& entry : instrument.structure.groups)
    {
        auto label = text::trimmed (entry.name);

        if (label.isEmpty())
            label = text::trimmed (entry.label);

        if (label.isEmpty())
            continue;

        auto& group = target.addSection (SfzSectionType::Group, 0);
        group.setOpcode ("group_label", label);

        if (entry.groupId >= 1 && entry.groupId <= (int)sourceGroups.size())
            for (const auto* name : { "kelvane_rr_family", "kelvane_rr_copy" })
                if (const auto value = sourceGroups[(size_t)entry.groupId - 1]->getOpcode (name); value.isNotEmpty())
                    group.setOpcode (name, value);

        std::vector<int> regions = entry.regions;
        std::map<int, juce::String> copyLabels;

        for (const auto& copy : entry.roundRobinCopies)
        {
            regions.insert (regions.end(), copy.regions.begin(), copy.regions.end());

            if (text::trimmed (copy.label).isNotEmpty())
                for (const auto index : copy.regions)
                    copyLabels.emplace (index, copy.label);
        }

        // The group's own controller ranges: the first range met per controller.
        std::map<int, std::pair<int, int>> groupRanges;

        for (const auto index : regions)
        {
            if (!validIndex (instrument, index))
                continue;

            for (const auto& condition : instrument.regions[(size_t)index].ccRanges)
            {
                if (!condition.fromGroup || condition.cc < 0 || condition.cc >= 128)
                    continue;

                const auto a = juce::jlimit (0, 127, condition.lo), b = juce::jlimit (0, 127, condition.hi);
                groupRanges.emplace (condition.cc, std::pair<int, int>{ std::min (a, b), std::max (a, b) });
            }
        }

        for (const auto& [controller, range] : groupRanges)
        {
            group.setOpcode ("locc" + juce::String (controller), juce::String (range.first));
            group.setOpcode ("hicc" + juce::String (controller), juce::String (range.second));
        }

        std::sort (regions.begin(), regions.end());

        for (const auto index : regions)
        {
            if (!writer.canWrite (index))
                continue;

            auto& region = writer.write (index, false, nullptr, -1, -1, false);

            if (const auto found = copyLabels.find (index); found != copyLabels.end())
                region.setOpcode ("kelvane_rr_label", found->second);
        }
    }

    writer.writeRemaining (false, false);
}

void writeDrumNotes (SfzDocument& target, const PlaybackInstrument& instrument, const RegionEditStateIndex& edits,
                     RegionWriter& writer)
{
    for (const auto& note : instrument.structure.notes)
    {
        std::map<juce::String, int> lengths;

        for (const auto& layer : note.layers)
        {
            for (const auto index : collectLayerRegions (layer))
            {
                if (!validIndex (instrument, index))
                    continue;

                const auto& region = instrument.regions[(size_t)index];
                const auto* edit = edits.find (index);

                if (const auto position = roundRobinPosition (region, edit); position > 0)
                {
                    auto& length = lengths[controllerConditionKey (regionControllerConditions (region, edit))];
                    length = std::max (length, position);
                }
            }
        }

        int layerNumber = 0;

        for (const auto& layer : note.layers)
        {
            ++layerNumber;
            auto name = text::trimmed (layer.name);

            if (name.isEmpty())
                name = "Layer " + juce::String (layerNumber);

            auto& group = target.addSection (SfzSectionType::Group, 0);
            group.setOpcode ("group_label", name);

            auto shared = commonConditions (instrument, layer, edits);
            const auto layerRegions = collectLayerRegions (layer);

            // The crossfade controller every region of the layer shares, which the regions then carry.
            int crossfadeController = -1;

            for (size_t i = 0; i < layerRegions.size(); ++i)
            {
                const auto* edit = validIndex (instrument, layerRegions[i]) ? edits.find (layerRegions[i]) : nullptr;
                const bool crossfaded = edit != nullptr && edit->ccNumber >= 0 && edit->ccNumber <= 127 &&
                                        edit->crossfade.percent > 1.0e-4f;

                if (!crossfaded || (i > 0 && edit->ccNumber != crossfadeController))
                {
                    crossfadeController = -1;
                    break;
                }

                crossfadeController = edit->ccNumber;
            }

            if (crossfadeController >= 0)
                shared.erase (crossfadeController);

            for (const auto& [controller, range] : shared)
            {
                group.setOpcode ("locc" + juce::String (controller), juce::String (range.first));
                group.setOpcode ("hicc" + juce::String (controller), juce::String (range.second));
            }

            for (const auto index : layerRegions)
            {
                if (!writer.canWrite (index))
                    continue;

                const auto& region = instrument.regions[(size_t)index];
                const auto* edit = edits.find (index);
                const auto position = roundRobinPosition (region, edit);
                const auto key = controllerConditionKey (regionControllerConditions (region, edit));
                const auto found = lengths.find (key);
                writer.write (index, true, &shared, position, found != lengths.end() ? found->second : position, true);
            }
        }
    }

    writer.writeRemaining (true, true);
}
} // namespace

RegionEditStateIndex::RegionEditStateIndex (const InstrumentStructure& structure, size_t regionCount)
    : states (regionCount, nullptr)
{
    for (const auto& state : structure.regions)
        if (state.regionIndex >= 0 && (size_t)state.regionIndex < regionCount &&
            states[(size_t)state.regionIndex] == nullptr)
            states[(size_t)state.regionIndex] = &state;
}

const RegionEditState* RegionEditStateIndex::find (int regionIndex) const
{
    return regionIndex >= 0 && (size_t)regionIndex < states.size() ? states[(size_t)regionIndex] : nullptr;
}

ControllerConditionMap commonLayerControllerConditions (const PlaybackInstrument& instrument, const Layer& layer)
{
    return commonConditions (instrument, layer, RegionEditStateIndex (instrument.structure, instrument.regions.size()));
}

void rebuildDocumentFromInstrument (SfzDocument& target, const SfzDocument& source,
                                    const PlaybackInstrument& instrument, const engine::GroupPlaybackState* state,
                                    std::vector<int>& regionOrder)
{
    target.clear();
    target.dialect = source.dialect; // the writers below keep the reading the document came in
    regionOrder.clear();
    target.addSection (SfzSectionType::Global, 0);

    writeGlobalBendOpcodes (target, state != nullptr ? state->global : GroupRuntimeSettings{});
    writeScaleOpcodes (target, instrument.structure.scale);

    const auto& structure = instrument.structure;
    const RegionEditStateIndex edits (structure, instrument.regions.size());
    RegionWriter writer (target, instrument, edits, regionOrder);

    if (structure.kind == InstrumentPlaybackMode::Tone && !structure.groups.empty())
        writeToneGroups (target, source, instrument, writer);
    else if (structure.kind == InstrumentPlaybackMode::Drums && !structure.notes.empty())
        writeDrumNotes (target, instrument, edits, writer);
    else
        writer.writeRemaining (structure.kind == InstrumentPlaybackMode::Drums,
                               structure.kind == InstrumentPlaybackMode::Drums);
}
} // namespace orvella::sfz
