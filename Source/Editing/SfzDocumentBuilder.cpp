#include "Editing/SfzDocumentBuilder.h"

#include "Document/SfzText.h"
#include "Document/SfzValueParsers.h"
#include "Editing/SfzDocumentRebuild.h"
#include "Editing/SfzGroupSettingsWriter.h"
#include "Model/CrossfadeZones.h"
#include "Model/FxRackOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/SettingsOpcodeWords.h"
#include "Model/StandardPlaybackOpcodes.h"
#include "Model/StructureToDocument.h"

#include <map>
#include <unordered_map>

namespace orvella::sfz
{
namespace
{
constexpr const char* toneTitle = "Orvella: Tone";
constexpr const char* drumsTitle = "Orvella: Drums";

bool isNamed (const InstrumentStructure::GroupEntry& entry)
{
    return text::trimmed (entry.name).isNotEmpty() || text::trimmed (entry.label).isNotEmpty();
}

void writeNoteRecords (SfzDocument& target, const engine::GroupPlaybackState& state,
                       const InstrumentStructure& structure, const engine::PlaybackInstrument* instrument)
{
    const bool drums = state.mode == InstrumentPlaybackMode::Drums;

    for (const auto& record : state.notes)
    {
        if (!drums && !record.setByEditor)
            continue;

        int k = 0;

        for (const auto& note : structure.notes)
        {
            if (note.note != record.note)
            {
                k += (int)note.layers.size();
                continue;
            }

            for (const auto& layer : note.layers)
            {
                ++k;
                auto settings = record.settings;
                settings.ccNumber = -1;
                settings.ccLow = 0;
                settings.ccHigh = 127;

                if (instrument != nullptr)
                {
                    const auto shared = commonLayerControllerConditions (*instrument, layer);

                    if (!shared.empty())
                    {
                        const auto& [controller, range] = *shared.rbegin();
                        settings.ccNumber = controller;
                        settings.ccLow = range.first;
                        settings.ccHigh = range.second;
                    }
                }

                writeGroupSettings (target, makeGroupKey (k), settings);
                shiftGroupKeysForTranspose (target, makeGroupKey (k), settings.transpose);
            }

            break;
        }
    }
}

void writeStructureOf (SfzDocument& target, const InstrumentStructure& structure, const std::vector<int>& regionOrder,
                       const InstrumentStructureWriter& writeStructure)
{
    if (!writeStructure)
        return;

    auto copy = structure;
    std::unordered_map<int, int> positions;

    for (size_t k = 0; k < regionOrder.size(); ++k)
        positions.emplace (regionOrder[k], (int)k);

    const auto mapRegions = [&positions] (std::vector<int>& regions)
    {
        for (auto& index : regions)
        {
            const auto found = positions.find (index);
            index = found != positions.end() ? found->second : -1;
        }
    };

    int p = 0;

    for (auto& entry : copy.groups)
    {
        if (!isNamed (entry))
            continue;

        entry.groupId = ++p;
        mapRegions (entry.regions);

        for (auto& lane : entry.roundRobinCopies)
        {
            lane.groupNumber = p;
            mapRegions (lane.regions);
        }
    }

    writeStructure (target, copy, false);
}

void writeGroupRacks (SfzDocument& target, const InstrumentStructure& structure,
                      const std::map<juce::String, fx::FxState>& states)
{
    std::vector<SfzSection*> groups;

    for (auto& section : target.sections)
        if (section.type == SfzSectionType::Group)
            groups.push_back (&section);

    size_t next = 0;

    if (structure.kind == InstrumentPlaybackMode::Drums)
    {
        for (const auto& note : structure.notes)
        {
            const auto found = states.find (makeNoteKey (note.note));

            for (size_t i = 0; i < note.layers.size(); ++i, ++next)
                if (found != states.end() && next < groups.size())
                    writeGroupFxOpcodes (*groups[next], found->second);
        }

        return;
    }

    for (const auto& entry : structure.groups)
    {
        if (!isNamed (entry))
            continue;

        juce::StringArray keys{ makeGroupKey (std::max (entry.groupId, 1)) };
        keys.addArray (entry.memberNames);
        keys.add (entry.label.isNotEmpty() ? entry.label : entry.name);

        for (const auto& key : keys)
        {
            if (const auto found = states.find (key); found != states.end())
            {
                if (next < groups.size())
                    writeGroupFxOpcodes (*groups[next], found->second);

                break;
            }
        }

        ++next;
    }
}

void carryReleaseEnvelopeVersion (SfzDocument& target, const SfzDocument& source,
                                  const engine::PlaybackInstrument& instrument, const std::vector<int>& regionOrder)
{
    std::vector<bool> versionTwo;

    for (const auto& section : source.sections)
        if (section.type == SfzSectionType::Group)
            versionTwo.push_back (section.getOpcode ("kelvane_release_envelope_version") == "2");

    const auto cameFromVersionTwo = [&] (int k)
    {
        if (k >= (int)regionOrder.size())
            return false;

        const auto index = regionOrder[(size_t)k];

        if (index < 0 || index >= (int)instrument.regions.size())
            return false;

        const auto& key = instrument.regions[(size_t)index].groupKey;

        const auto number = parseGroupKey (key);
        return number >= 1 && number <= (int)versionTwo.size() && versionTwo[(size_t)number - 1];
    };

    SfzSection* group = nullptr;
    bool good = true, hasRegion = false;
    int k = 0;

    const auto close = [&]
    {
        if (group != nullptr && hasRegion && good)
            group->setOpcode ("kelvane_release_envelope_version", "2");
    };

    for (auto& section : target.sections)
    {
        if (section.type == SfzSectionType::Group)
        {
            close();
            group = &section;
            good = true;
            hasRegion = false;
        }
        else if (section.type == SfzSectionType::Region)
        {
            if (group != nullptr)
            {
                hasRegion = true;
                good = good && cameFromVersionTwo (k);
            }

            ++k;
        }
    }

    close();
}

// A file Orvella did not write keeps, on each region, which regions sound and when, whatever the group
// records wrote over them, its control header and the headers Orvella does not play (<curve>, <effect>,
// ...); Orvella's own one-shot trigger word is not the format's.
// The editor's record of a standard group, once the user set it, narrows what its regions play (keys, velocities, a trigger
// where a region has none of its own); read back, each region's own opcodes decide, so they carry it.
void narrowByGroupRecord (SfzSection& section, const engine::PlaybackRegion& region, const GroupRuntimeSettings& s)
{
    // The written range holds the region table's edits; the compiled one may not.
    const auto written = [&section] (const char* name, int fallback)
    {
        if (!section.hasOpcode (name))
            return fallback;
        return parseNoteNumber (section.getOpcode (name)).value_or (fallback);
    };
    const auto key = written ("key", -2);
    const auto ownKeyLow = written ("lokey", key > -2 ? key : region.keyLow);
    const auto ownKeyHigh = written ("hikey", key > -2 ? key : region.keyHigh);
    const auto keyLow = std::max (ownKeyLow, s.keyLow), keyHigh = std::min (ownKeyHigh, s.keyHigh);
    if (ownKeyHigh >= 0 && (keyLow != ownKeyLow || keyHigh != ownKeyHigh))
    {
        section.setOpcode ("lokey", juce::String (keyLow));
        section.setOpcode ("hikey", juce::String (keyLow <= keyHigh ? keyHigh : -1));
    }
    // A velocity of 0 is a note-off: the record's lowest, 1, narrows nothing.
    const auto ownVelocityLow = written ("lovel", region.velocityLow);
    const auto ownVelocityHigh = written ("hivel", region.velocityHigh);
    const auto velocityLow = s.velocityLow > 1 ? std::max (ownVelocityLow, s.velocityLow) : ownVelocityLow;
    const auto velocityHigh = std::min (ownVelocityHigh, s.velocityHigh);
    if (velocityLow != ownVelocityLow || velocityHigh != ownVelocityHigh)
    {
        section.setOpcode ("lovel", juce::String (velocityLow));
        section.setOpcode ("hivel", juce::String (velocityHigh));
    }
    const auto trigger = s.trigger;
    if (region.trigger == TriggerMode::Attack && !region.playback.releaseKey &&
        (trigger == TriggerMode::Release || trigger == TriggerMode::First || trigger == TriggerMode::Legato))
        section.setOpcode ("trigger", triggerWord (trigger));
}

void settleStandardPlayback (SfzDocument& target, const SfzDocument& source,
                             const engine::PlaybackInstrument& instrument, const engine::GroupPlaybackState* state,
                             const std::vector<int>& regionOrder)
{
    std::map<juce::String, const GroupRuntimeSettings*> records;
    if (state != nullptr && state->mode == InstrumentPlaybackMode::Tone)
        for (const auto& record : state->groups)
            if (record.setByEditor)
                records.emplace (record.name, &record.settings);

    // Drums: the record the user set for the note each region plays.
    std::map<int, const GroupRuntimeSettings*> noteRecords;
    if (state != nullptr && state->mode == InstrumentPlaybackMode::Drums)
        for (const auto& record : state->notes)
            if (record.setByEditor)
                for (const auto& note : instrument.structure.notes)
                    if (note.note == record.note)
                    {
                        const auto add = [&] (const std::vector<int>& regions)
                        {
                            for (const auto index : regions)
                                noteRecords.emplace (index, &record.settings);
                        };
                        add (note.regions);
                        for (const auto& layer : note.layers)
                        {
                            add (layer.regions);
                            for (const auto& copy : layer.roundRobinCopies)
                                add (copy.regions);
                        }
                    }

    const auto& control = instrument.control;
    if (control.used && (control.noteOffset != 0 || !control.setControllers.empty() ||
                         !control.setHighResolution.empty() || !control.controllerLabels.empty()))
    {
        SfzSection* header = nullptr;
        for (auto& section : target.sections)
            if (section.type == SfzSectionType::Control)
                header = header != nullptr ? header : &section;
        if (header == nullptr)
            header = &target.insertSection (0, SfzSectionType::Control, 0);
        writeStandardControl (*header, control);
    }

    size_t k = 0;
    for (auto& section : target.sections)
    {
        if (section.type == SfzSectionType::Global && control.used && control.defaultSwitch >= 0)
            section.setOpcode ("sw_default", juce::String (control.defaultSwitch));

        if (section.type != SfzSectionType::Region)
        {
            if (section.getOpcode ("trigger") == "one_shot")
                section.setOpcode ("trigger", "attack");
            // A group record's "no voice limit"; read back it would limit every region of the group.
            if (section.getOpcode ("polyphony") == "128")
                section.removeOpcode ("polyphony");
        }

        if (section.type != SfzSectionType::Region || k >= regionOrder.size())
            continue;

        const auto index = regionOrder[k++];
        if (index < 0 || index >= (int)instrument.regions.size() || !instrument.regions[(size_t)index].playback.used)
            continue;

        const auto& region = instrument.regions[(size_t)index];
        if (section.getOpcode ("trigger") == "one_shot")
        {
            if (region.trigger == TriggerMode::Release)
                section.setOpcode ("trigger", "release");
            else
                section.removeOpcode ("trigger");
        }
        writeStandardPlayback (section, region.playback);
        const GroupRuntimeSettings* record = nullptr;
        if (const auto found = records.find (region.groupKey); found != records.end())
        {
            record = found->second;
            narrowByGroupRecord (section, region, *record);
        }
        else if (const auto note = noteRecords.find (index); note != noteRecords.end())
            record = note->second;
        // A choke group the user gave the record is the group section's: the region's own would override it.
        if (record != nullptr && record->exclusiveGroup != (int)region.playback.polyphonyGroup)
            section.removeOpcodes ({ "group", "off_by" });
    }

    for (const auto& section : source.sections)
        if (section.type == SfzSectionType::Unknown)
            target.sections.push_back (section);
}
} // namespace

juce::String groupKeyForSave (const InstrumentStructure& structure, const juce::String& name)
{
    const auto trimmed = text::trimmed (name);

    if (trimmed.isEmpty() || structure.kind != InstrumentPlaybackMode::Tone)
        return name;

    const auto n = parseGroupKey (trimmed);
    int p = 0;

    for (const auto& entry : structure.groups)
    {
        if (!isNamed (entry))
            continue;

        ++p;
        const bool matches = n > 0 ? (entry.groupId == n || entry.memberNames.contains (trimmed))
                                   : (entry.name == trimmed || entry.label == trimmed);

        if (matches)
            return makeGroupKey (p);
    }

    return trimmed;
}

bool writeStructureForSave (SfzDocument& document, const InstrumentStructure& structure, bool force)
{
    return applyInstrumentStructure (document, structure, force);
}

bool buildDocumentForSave (const SfzDocument& source, const engine::PlaybackInstrument* instrument,
                           const engine::GroupPlaybackState* state, const fx::FxState& fxState, SfzDocument& target,
                           juce::String& title, std::vector<int>& regionOrder,
                           const std::map<juce::String, fx::FxState>* groupFxStates,
                           const InstrumentStructureWriter& writeStructure)
{
    title = toneTitle;
    regionOrder.clear();
    // The writers keep the reading the document came in.
    target.dialect = source.dialect;

    const auto structure = instrument != nullptr ? instrument->structure : InstrumentStructure{};

    if (instrument != nullptr && !instrument->regions.empty())
    {
        rebuildDocumentFromInstrument (target, source, *instrument, state, regionOrder);
    }
    else
    {
        target.clear();
        target.dialect = source.dialect;
        target.addSection (SfzSectionType::Global, 0);

        if (state != nullptr)
        {
            writeGlobalBendOpcodes (target, state->global);

            if (state->mode == InstrumentPlaybackMode::Drums && !state->notes.empty())
            {
                for (const auto& record : state->notes)
                    writeGroupSettings (target, "Note " + juce::String (juce::jlimit (0, 127, (int)record.note)),
                                        record.settings);
            }
            else
            {
                for (const auto& record : state->groups)
                    if (text::trimmed (record.name).isNotEmpty())
                        writeGroupSettings (target, text::trimmed (record.name), record.settings);
            }
        }
        else
        {
            writeGlobalBendOpcodes (target, GroupRuntimeSettings{});
        }
    }

    if (state != nullptr)
    {
        if (state->mode == InstrumentPlaybackMode::Drums)
        {
            title = drumsTitle;
        }
        else
        {
            std::vector<engine::GroupSettingsEntry> keyed;

            for (const auto& record : state->groups)
            {
                const auto key = groupKeyForSave (structure, record.name);
                writeGroupSettings (target, key, record.settings);
                shiftGroupKeysForTranspose (target, key, record.settings.transpose);
                keyed.push_back (record);
                keyed.back().name = key;
            }

            writeGroupCrossfades (target, keyed);
        }

        writeNoteRecords (target, *state, structure, instrument);
    }

    if (structure.kind == InstrumentPlaybackMode::Tone)
        writeStructureOf (target, structure, regionOrder, writeStructure);

    writeGlobalFxOpcodes (target, fxState);
    writeGroupRacks (target, structure,
                     groupFxStates != nullptr ? *groupFxStates : readGroupFxStates (source, structure));

    // Saved, a file Orvella did not write keeps being read as the format defines.
    if (source.dialect == SfzDialect::Standard)
        title = juce::String (title == drumsTitle ? dialect_lines::standardDrums : dialect_lines::standardTone)
                    .fromFirstOccurrenceOf ("// ", false, false);
    normaliseOneShotTrigger (target);

    if (instrument != nullptr)
        carryReleaseEnvelopeVersion (target, source, *instrument, regionOrder);

    if (instrument != nullptr && source.dialect == SfzDialect::Standard)
        settleStandardPlayback (target, source, *instrument, state, regionOrder);

    return true;
}
} // namespace orvella::sfz
