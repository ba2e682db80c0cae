#include "Model/RuntimeSettingsFromDocument.h"
#include "Document/UpperCaseNames.h"

#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/GroupSettingsOpcodes.h"
#include "Model/ModeDefaults.h"
#include "Model/StandardGroupSettings.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace orvella::sfz
{
namespace
{
ModeDefaults modeDefaultsFor (InstrumentPlaybackMode mode)
{
    return ModeDefaults ((int)mode);
}

GroupRuntimeSettings baseGroupSettings (const ModeDefaults& defaults, bool applyModeDefaults)
{
    if (applyModeDefaults)
        return defaults.groupSettings;

    const auto& from = defaults.groupSettings;
    GroupRuntimeSettings base;
    base.pitchEnvelope = from.pitchEnvelope;
    base.ampEnvelope = from.ampEnvelope;
    base.filterEnvelopes = from.filterEnvelopes;
    base.ampEnvelopeOverride = from.ampEnvelopeOverride;
    base.filterEnvelopeOverride = from.filterEnvelopeOverride;
    return base;
}

void applyDrumNoteSends (GroupRuntimeSettings& settings, const ModeDefaults& defaults, bool applyModeDefaults, int note)
{
    if (!applyModeDefaults)
        return;

    const auto found = defaults.drumNoteSends.find (juce::jlimit (0, 127, note));

    if (found != defaults.drumNoteSends.end())
        settings.sends = found->second;
}

void readGroupSettingsWithEnvelopeFlags (const SfzSection* section, GroupRuntimeSettings& settings)
{
    if (section == nullptr)
        return;

    const auto ampOverride = settings.ampEnvelopeOverride;
    const auto filterOverride = settings.filterEnvelopeOverride;
    readGroupRuntimeSettings (*section, settings);
    settings.ampEnvelopeOverride = ampOverride || hasEnvelope (*section, envelope_numbers::amp);
    settings.filterEnvelopeOverride = filterOverride || hasFilterEnvelopePoints (*section);
}

juce::String groupKeyForName (const engine::PlaybackInstrument& instrument, const juce::String& name)
{
    const auto trimmed = name.trim();

    for (const auto& entry : instrument.structure.groups)
        if (entry.name.equalsIgnoreCase (trimmed) && entry.label.isNotEmpty())
            return entry.label;

    return trimmed;
}

/** groupKeyForName for many names: the same keys, one hash lookup each. */
class GroupKeyIndex
{
public:
    explicit GroupKeyIndex (const engine::PlaybackInstrument& instrument)
    {
        // Upper-cased names are equal exactly when equalsIgnoreCase says so; the first labelled entry wins.
        for (const auto& entry : instrument.structure.groups)
            if (entry.label.isNotEmpty())
                labelByName.emplace (upperCaseName (entry.name), entry.label);
    }

    juce::String keyFor (const juce::String& name) const
    {
        const auto trimmed = name.trim();
        const auto found = labelByName.find (upperCaseName (trimmed));
        return found != labelByName.end() ? found->second : trimmed;
    }

private:
    std::unordered_map<juce::String, juce::String> labelByName;
};

void copyNoteRanges (GroupRuntimeSettings& settings, const InstrumentStructure::NoteEntry& entry)
{
    settings.keyLow = entry.keyLow;
    settings.keyHigh = entry.keyHigh;
    settings.velocityLow = entry.velocityLow;
    settings.velocityHigh = entry.velocityHigh;
}

const InstrumentStructure::NoteEntry* findNoteEntry (const InstrumentStructure& structure, int note)
{
    for (const auto& entry : structure.notes)
        if (entry.note == note)
            return &entry;

    return nullptr;
}

juce::String noteName (int note)
{
    return "Note " + juce::String (note);
}

/** The number after "Group " read like atoi, or 0 when the name is not of that form. */
int groupFormNumber (const juce::String& trimmedName)
{
    if (!trimmedName.startsWithIgnoreCase ("Group "))
        return 0;

    return std::atoi (trimmedName.fromFirstOccurrenceOf (" ", false, false).toRawUTF8());
}

const SfzSection* findLinear (const SfzDocument& document, const juce::String& name)
{
    return findGroupSection (document, name);
}

bool isStandard (const SfzDocument& document)
{
    return document.dialect == SfzDialect::Standard;
}

using RegionList = std::vector<const engine::PlaybackRegion*>;

/** The regions a Tone group's record governs, found by their group key or label as the voices find
    their record; built once for all groups of an instrument. */
class GroupRegionIndex
{
public:
    explicit GroupRegionIndex (const engine::PlaybackInstrument& instrument)
    {
        for (const auto& region : instrument.regions)
        {
            byKey[upperCaseName (region.groupKey)].push_back (&region);
            if (region.groupLabel.isNotEmpty())
                byLabel[upperCaseName (region.groupLabel)].push_back (&region);
        }
    }

    RegionList find (const juce::String& name) const
    {
        const auto folded = upperCaseName (name.trim());
        if (const auto found = byKey.find (folded); found != byKey.end())
            return found->second;
        if (const auto found = byLabel.find (folded); found != byLabel.end())
            return found->second;
        return {};
    }

private:
    std::unordered_map<juce::String, RegionList> byKey, byLabel;
};

/** Every region a drum note plays: its own, its layers' and their round-robin lanes'. */
RegionList regionsOfNote (const engine::PlaybackInstrument& instrument, const InstrumentStructure::NoteEntry& entry)
{
    RegionList regions;
    for (auto index : drumNoteRegions (entry))
        if (index >= 0 && index < (int)instrument.regions.size())
            regions.push_back (&instrument.regions[(size_t)index]);
    return regions;
}
} // namespace

juce::String firstRegionLabel (const engine::PlaybackInstrument& instrument,
                               const InstrumentStructure::NoteEntry& noteEntry)
{
    const auto groupNameOf = [&] (int regionIndex) -> juce::String
    {
        if (regionIndex < 0 || regionIndex >= (int)instrument.regions.size())
            return {};

        return instrument.regions[(size_t)regionIndex].groupKey.trim();
    };

    for (auto index : noteEntry.regions)
        if (const auto name = groupNameOf (index); name.isNotEmpty())
            return name;

    for (const auto& copy : noteEntry.roundRobinCopies)
    {
        if (copy.label.isNotEmpty())
            return copy.label;

        for (auto index : copy.regions)
            if (const auto name = groupNameOf (index); name.isNotEmpty())
                return name;
    }

    return {};
}

GroupSectionIndex::GroupSectionIndex (const SfzDocument& document)
{
    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        groups.push_back (&section);
        const auto label = section.getOpcode ("group_label").trim();

        if (label.isNotEmpty())
            byLabel.emplace (label.toStdString(), &section);
    }
}

const SfzSection* GroupSectionIndex::sectionAt (int number) const
{
    if (number < 1 || number > (int)groups.size())
        return nullptr;

    return groups[(size_t)number - 1];
}

const SfzSection* GroupSectionIndex::find (const juce::String& name) const
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return nullptr;

    if (const auto number = parseGroupKey (trimmed); number > 0)
        return sectionAt (number);

    if (const auto found = byLabel.find (trimmed.toStdString()); found != byLabel.end())
        return found->second;

    if (const auto* section = sectionAt (groupFormNumber (trimmed)))
        if (section->getOpcode ("group_label").trim().isEmpty())
            return section;

    return nullptr;
}

GroupRuntimeSettings readGlobalSettings (const SfzDocument& document, InstrumentPlaybackMode mode,
                                         bool applyModeDefaults)
{
    const auto defaults = modeDefaultsFor (mode);
    auto settings = applyModeDefaults && !isStandard (document) ? defaults.globalSettings : GroupRuntimeSettings();

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Global)
            continue;

        if (const auto value = parseInteger (section.getOpcode ("bend_up")); value && section.hasOpcode ("bend_up"))
            settings.bendUp = juce::jlimit (0.0, 12.0, std::abs ((double)*value) / 100.0);

        if (const auto value = parseInteger (section.getOpcode ("bend_down")); value && section.hasOpcode ("bend_down"))
            settings.bendDown = juce::jlimit (0.0, 12.0, std::abs ((double)*value) / 100.0);

        break;
    }

    return settings;
}

GroupRuntimeSettings readGroupSettings (const SfzDocument& document, const engine::PlaybackInstrument& instrument,
                                        const juce::String& groupName, InstrumentPlaybackMode mode,
                                        bool applyModeDefaults)
{
    if (isStandard (document))
        return readStandardGroupSettings (groupName.trim().isNotEmpty()
                                              ? findLinear (document, groupKeyForName (instrument, groupName))
                                              : nullptr,
                                          GroupRegionIndex (instrument).find (groupName), true);

    const auto defaults = modeDefaultsFor (mode);
    auto settings = baseGroupSettings (defaults, applyModeDefaults);

    if (groupName.trim().isNotEmpty())
        readGroupSettingsWithEnvelopeFlags (findLinear (document, groupKeyForName (instrument, groupName)), settings);

    return settings;
}

GroupRuntimeSettings readNoteSettings (const SfzDocument& document, const engine::PlaybackInstrument& instrument,
                                       int note, InstrumentPlaybackMode mode, bool applyModeDefaults)
{
    note = juce::jlimit (0, 127, note);
    const auto defaults = modeDefaultsFor (mode);
    const auto* entry = findNoteEntry (instrument.structure, note);
    const auto name = entry != nullptr ? firstRegionLabel (instrument, *entry) : juce::String();

    if (isStandard (document))
    {
        auto settings = readStandardGroupSettings (findLinear (document, name.isNotEmpty() ? name : noteName (note)),
                                                   entry != nullptr ? regionsOfNote (instrument, *entry) : RegionList(),
                                                   false);
        if (entry != nullptr)
            copyNoteRanges (settings, *entry);
        return settings;
    }

    if (name.isNotEmpty())
    {
        auto settings = baseGroupSettings (defaults, applyModeDefaults);
        applyDrumNoteSends (settings, defaults, applyModeDefaults, note);
        readGroupSettingsWithEnvelopeFlags (findLinear (document, name), settings);
        copyNoteRanges (settings, *entry);
        return settings;
    }

    auto settings = readGroupSettings (document, instrument, noteName (note), mode, applyModeDefaults);
    applyDrumNoteSends (settings, defaults, applyModeDefaults, note);

    if (entry != nullptr)
        copyNoteRanges (settings, *entry);

    return settings;
}

namespace
{
/** The records of the named groups, each group's section found by `findSection`. */
template <typename FindSection>
std::vector<GroupRuntimeSettings> readGroupsWith (const SfzDocument& document,
                                                  const engine::PlaybackInstrument& instrument,
                                                  const juce::StringArray& groupNames, InstrumentPlaybackMode mode,
                                                  bool applyModeDefaults, const FindSection& findSection)
{
    const auto base = baseGroupSettings (modeDefaultsFor (mode), applyModeDefaults);
    const GroupKeyIndex keys (instrument);
    std::vector<GroupRuntimeSettings> result;
    result.reserve ((size_t)groupNames.size());

    if (isStandard (document))
    {
        const GroupRegionIndex regions (instrument);
        for (const auto& name : groupNames)
            result.push_back (readStandardGroupSettings (findSection (keys.keyFor (name)), regions.find (name), true));
        return result;
    }

    for (const auto& name : groupNames)
    {
        auto settings = base;
        readGroupSettingsWithEnvelopeFlags (findSection (keys.keyFor (name)), settings);
        result.push_back (settings);
    }

    return result;
}
} // namespace

std::vector<GroupRuntimeSettings> readGroupSettingsList (const SfzDocument& document,
                                                         const engine::PlaybackInstrument& instrument,
                                                         const juce::StringArray& groupNames,
                                                         InstrumentPlaybackMode mode, bool applyModeDefaults)
{
    const GroupSectionIndex index (document);
    return readGroupsWith (document, instrument, groupNames, mode, applyModeDefaults,
                           [&index] (const juce::String& key) { return index.find (key); });
}

std::vector<GroupRuntimeSettings> readEachGroupSettings (const SfzDocument& document,
                                                         const engine::PlaybackInstrument& instrument,
                                                         const juce::StringArray& groupNames,
                                                         InstrumentPlaybackMode mode, bool applyModeDefaults)
{
    // Both lookups find nothing for a blank name, as the single reader reads no section for one.
    const GroupSectionFinder finder (document);
    return readGroupsWith (document, instrument, groupNames, mode, applyModeDefaults,
                           [&finder] (const juce::String& key) { return finder.find (key); });
}

std::vector<GroupRuntimeSettings> readNoteSettingsList (const SfzDocument& document,
                                                        const engine::PlaybackInstrument& instrument,
                                                        InstrumentPlaybackMode mode, bool applyModeDefaults)
{
    const auto defaults = modeDefaultsFor (mode);
    const auto base = baseGroupSettings (defaults, applyModeDefaults);
    const GroupSectionIndex index (document);
    std::vector<GroupRuntimeSettings> result;
    result.reserve (instrument.structure.notes.size());

    for (const auto& entry : instrument.structure.notes)
    {
        const auto note = juce::jlimit (0, 127, entry.note);

        if (isStandard (document))
        {
            auto name = firstRegionLabel (instrument, entry);
            auto settings =
                readStandardGroupSettings (index.find (name.isNotEmpty() ? name : noteName (note)),
                                           regionsOfNote (instrument, entry), false);
            copyNoteRanges (settings, entry);
            result.push_back (settings);
            continue;
        }

        auto settings = base;
        applyDrumNoteSends (settings, defaults, applyModeDefaults, note);
        auto name = firstRegionLabel (instrument, entry);

        if (name.isEmpty())
            name = noteName (note);

        readGroupSettingsWithEnvelopeFlags (index.find (name), settings);
        copyNoteRanges (settings, entry);
        result.push_back (settings);
    }

    return result;
}
} // namespace orvella::sfz
