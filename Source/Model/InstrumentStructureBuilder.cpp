#include "Model/InstrumentStructureBuilder.h"

#include "Model/GroupKeys.h"
#include "Model/RoundRobinFamilies.h"

#include <algorithm>
#include <cstdlib>

namespace orvella
{
int drumNoteOf (const engine::CompiledRegion& region)
{
    if (region.keyLow == region.keyHigh)
        return juce::jlimit (0, 127, region.keyLow);

    const auto lo = juce::jlimit (0, 127, std::min (region.keyLow, region.keyHigh));
    const auto hi = juce::jlimit (0, 127, std::max (region.keyLow, region.keyHigh));
    const auto centre = juce::jlimit (0, 127, region.keyCenter);

    if (lo <= centre && centre <= hi)
        return centre;

    return std::abs (hi - centre) < std::abs (lo - centre) ? hi : lo;
}

bool isDefaultNoteLabel (const juce::String& label, int note)
{
    return label.trim().toLowerCase().removeCharacters (" _-") == "note" + juce::String (juce::jlimit (0, 127, note));
}

InstrumentStructure::NoteEntry& findOrAddNote (InstrumentStructure& structure, int note)
{
    for (auto& entry : structure.notes)
        if (entry.note == note)
            return entry;

    structure.notes.emplace_back (note);
    return structure.notes.back();
}

InstrumentStructure::LayerEntry& findOrAddLayer (InstrumentStructure::NoteEntry& note, const juce::String& key,
                                                 const juce::String& groupKey, const juce::String& label,
                                                 int groupNumber)
{
    for (auto& layer : note.layers)
    {
        if (layer.label != key)
            continue;

        if (groupNumber > 0 &&
            std::find (layer.groupIds.begin(), layer.groupIds.end(), groupNumber) == layer.groupIds.end())
            layer.groupIds.push_back (groupNumber);

        return layer;
    }

    InstrumentStructure::LayerEntry layer;
    const auto trimmed = label.trim();
    layer.name = trimmed.isNotEmpty() ? trimmed : "Layer " + juce::String ((int)note.layers.size() + 1);
    layer.label = key;
    layer.groupName = groupKey;
    layer.groupId = groupNumber > 0 ? groupNumber : parseGroupKey (groupKey);

    if (groupNumber > 0)
        layer.groupIds.push_back (groupNumber);

    note.layers.push_back (std::move (layer));
    return note.layers.back();
}

juce::String roundRobinLayerKey (const juce::String& groupKey, const sfz::RegionRoundRobinRecord& record)
{
    return groupKey + "::rr::" + sfz::roundRobinLabel (record.mode, record.position, record.loRand, record.hiRand);
}

InstrumentStructure buildDrumStructure (const std::vector<engine::CompiledRegion>& regions,
                                        const std::vector<sfz::RegionRoundRobinRecord>& records)
{
    InstrumentStructure structure;
    structure.kind = InstrumentPlaybackMode::Drums;

    for (size_t r = 0; r < regions.size(); ++r)
    {
        const auto& region = regions[r];
        const auto i = (int)r;
        const auto n = drumNoteOf (region);
        auto& entry = findOrAddNote (structure, n);
        entry.centerNote = n;

        // The union keeps the regions' own values; only the note choice is clamped.
        entry.keyLow = std::min (entry.keyLow, (int)region.keyLow);
        entry.keyHigh = std::max (entry.keyHigh, (int)region.keyHigh);
        entry.velocityLow = std::min (entry.velocityLow, (int)region.velocityLow);
        entry.velocityHigh = std::max (entry.velocityHigh, (int)region.velocityHigh);

        const auto label = isDefaultNoteLabel (region.groupLabel, n) ? juce::String() : region.groupLabel.trim();
        const auto groupNumber = parseGroupKey (region.groupKey.trim());
        const auto* record = r < records.size() ? &records[r] : nullptr;

        if (record != nullptr && record->hasRoundRobin)
        {
            auto& layer = findOrAddLayer (entry, roundRobinLayerKey (region.groupKey, *record), region.groupKey, label,
                                          groupNumber);
            layer.regions.push_back (i);

            if (record->mode != RoundRobinMode::Sequential || record->position > 1)
            {
                auto copy = std::find_if (entry.roundRobinCopies.begin(), entry.roundRobinCopies.end(),
                                          [record] (const auto& c) { return c.name == record->copyLabel; });

                if (copy == entry.roundRobinCopies.end())
                {
                    InstrumentStructure::RoundRobinCopy added;
                    added.name = record->copyLabel;
                    added.label = record->groupLabel;
                    added.mode = record->mode;
                    added.position = record->position;
                    added.count = record->count;
                    added.lorand = record->loRand;
                    added.hirand = record->hiRand;
                    entry.roundRobinCopies.push_back (std::move (added));
                    copy = entry.roundRobinCopies.end() - 1;
                }

                copy->regions.push_back (i);
            }
            else
            {
                entry.regions.push_back (i);
            }
        }
        else
        {
            auto& layer = findOrAddLayer (entry, region.groupKey, region.groupKey, label, groupNumber);
            layer.regions.push_back (i);
            entry.regions.push_back (i);
        }
    }

    return structure;
}

InstrumentStructure structureForMode (int mode, const std::vector<engine::CompiledRegion>& regions,
                                      const std::vector<sfz::RegionRoundRobinRecord>& records,
                                      InstrumentStructure&& toneStructure)
{
    if (mode == 1)
        return buildDrumStructure (regions, records);

    return std::move (toneStructure);
}
} // namespace orvella
