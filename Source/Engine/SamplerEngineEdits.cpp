// The instrument edits of the engine: group structure, copy and paste, regions, layers and scale.
#include "Engine/SamplerEngine.h"

#include "Document/SfzSamplePaths.h"
#include "Document/SfzValueParsers.h"
#include "Document/UpperCaseNames.h"
#include "Editing/SfzDocumentBuilder.h"
#include "Editing/SfzGroupTransforms.h"
#include "Editing/SfzRegionEdits.h"
#include "Editing/SfzSampleExport.h"
#include "Engine/GroupStateCopies.h"
#include "Engine/InstrumentCompiler.h"
#include "Library/FreedesktopTrash.h"
#include "Model/GroupSectionMerge.h"
#include "Model/RoundRobinFamilies.h"
#include "Model/RoundRobinLanes.h"
#include "Model/RuntimeSettingsFromDocument.h"
#include "Model/ScaleOpcodes.h"
#include "Model/StructureToDocument.h"
#include "Samples/SampleData.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace orvella::engine
{
namespace
{
// Marks each group section with its number while an edit runs, so that settings kept under hidden
// group keys can follow the sections wherever the edit moved them. Never left in a document.
constexpr const char* trackedGroupOpcode = "orvella_tracked_group";

using GroupNumberMap = std::map<int, int>; // old group number -> new group number

/** Group names compared as the group-name rule compares them, ignoring case, one hash lookup each. */
class NameSet
{
public:
    /** False when the name was there already. */
    bool add (const juce::String& name) { return names.insert (sfz::upperCaseName (name)).second; }
    bool contains (const juce::String& name) const { return names.count (sfz::upperCaseName (name)) != 0; }

private:
    std::unordered_set<juce::String> names;
};

/** Runs the edit on a document whose group sections carry their numbers; fills where each old
    group ended up (the first copy of a section counts) and removes the marks again. */
bool runTrackedEdit (sfz::SfzDocument& document, const std::function<bool (sfz::SfzDocument&)>& edit,
                     GroupNumberMap& moved)
{
    int number = 0;
    for (auto& section : document.sections)
        if (section.type == sfz::SfzSectionType::Group)
            section.setOpcode (trackedGroupOpcode, juce::String (++number));

    const auto ok = edit (document);

    moved.clear();
    number = 0;
    for (auto& section : document.sections)
    {
        if (section.type == sfz::SfzSectionType::Group)
        {
            ++number;
            const auto old = section.getOpcode (trackedGroupOpcode).getIntValue();
            if (old > 0)
                moved.emplace (old, number);
        }
        section.removeOpcode (trackedGroupOpcode);
    }
    return ok;
}

/** The state with every hidden-key entry and disabled mark renamed to its group's new number; those
    of groups that are gone are dropped. Labelled entries stay as they are. */
std::shared_ptr<GroupPlaybackState> followGroupNumbers (const SamplerEngine::StatePtr& state,
                                                        const GroupNumberMap& moved)
{
    auto next = group_state::copy (state);
    const auto rename = [&] (const juce::String& name, juce::String& renamed)
    {
        const auto number = parseGroupKey (name);
        if (number < 1)
        {
            renamed = name;
            return true;
        }
        const auto it = moved.find (number);
        if (it == moved.end())
            return false;
        renamed = makeGroupKey (it->second);
        return true;
    };

    std::vector<GroupSettingsEntry> groups;
    for (const auto& entry : next->groups)
    {
        auto copy = entry;
        if (rename (entry.name, copy.name))
            groups.push_back (std::move (copy));
    }
    next->groups = std::move (groups);

    juce::StringArray disabled;
    for (const auto& name : next->disabledGroups)
    {
        juce::String renamed;
        if (rename (name, renamed))
            disabled.addIfNotAlreadyThere (renamed);
    }
    next->disabledGroups = disabled;
    return next;
}

bool namesChanged (const GroupNumberMap& moved)
{
    for (const auto& [old, now] : moved)
        if (old != now)
            return true;
    return false;
}

juce::StringArray entryNames (const InstrumentStructure::GroupEntry& entry)
{
    if (!entry.memberNames.isEmpty())
        return entry.memberNames;
    if (entry.groupId >= 1)
        return { makeGroupKey (entry.groupId) };
    return {};
}

/** A previous instrument that also carries the clipboard's samples, so that the rebuild reuses them. */
SamplerEngine::InstrumentPtr widenWithSamples (const SamplerEngine::InstrumentPtr& previous,
                                               const std::vector<std::shared_ptr<const SampleData>>& samples)
{
    if (samples.empty())
        return previous;

    auto widened = std::make_shared<PlaybackInstrument>();
    for (const auto& sample : samples)
    {
        PlaybackRegion region;
        region.sample = sample;
        if (sample != nullptr)
            region.filePath = sample->path;
        widened->regions.push_back (std::move (region));
    }
    if (previous != nullptr)
        widened->regions.insert (widened->regions.end(), previous->regions.begin(), previous->regions.end());
    return widened;
}
} // namespace

//==================================================================================================
bool SamplerEngine::setRoundRobinStructure (const InstrumentStructure& structure, juce::String* error)
{
    const DocumentScope scope (*this);
    GroupNumberMap moved;
    const auto sections = sfz::sampledRegionSections (document);

    const auto ok = runDocumentEdit (error, EditMessages::roundRobinFailed, true, false,
                                     [&] (sfz::SfzDocument& d)
                                     {
                                         return runTrackedEdit (
                                             d,
                                             [&] (sfz::SfzDocument& doc)
                                             { return sfz::applyInstrumentStructure (doc, structure, true, sections); },
                                             moved);
                                     });
    if (!ok)
        return false;

    const auto current = instrument.load();
    const auto state = groupState.load();
    if (current == nullptr || state == nullptr || state->mode != InstrumentPlaybackMode::Tone)
        return true;

    // Groups the edit made get their settings from the document, all read in one pass.
    auto next = followGroupNumbers (state, moved);
    NameSet known;
    for (const auto& entry : next->groups)
        known.add (entry.name);
    juce::StringArray added;
    for (const auto& nameIn : current->groupNames)
        if (const auto name = nameIn.trim(); name.isNotEmpty() && known.add (name))
            added.add (name);

    const auto settings =
        sfz::readEachGroupSettings (document, *current, added, InstrumentPlaybackMode::Tone, useModeDefaults);
    for (int i = 0; i < added.size() && i < (int)settings.size(); ++i)
        next->groups.push_back ({ added[i], settings[(size_t)i], false });
    publishGroupState (std::move (next));
    return true;
}

bool SamplerEngine::mergeGroups (const juce::StringArray& names, const juce::String& targetName, bool asRoundRobin,
                                 juce::String* error)
{
    const DocumentScope scope (*this);
    GroupNumberMap moved;

    // The editor names groups as the structure does, a group without a label too ("Group 2"); the document
    // knows such a group only by its hidden key, so a name no section carries as its label goes to the
    // document as its group's keys.
    std::unordered_set<juce::String> labels;
    for (const auto& section : document.sections)
        if (section.type == sfz::SfzSectionType::Group || section.type == sfz::SfzSectionType::Region)
            labels.insert (section.getOpcode ("group_label").trim());
    const auto current = instrument.load();
    std::unordered_map<juce::String, const InstrumentStructure::GroupEntry*> entries; // the first of each name
    if (current != nullptr)
        for (const auto& entry : current->structure.groups)
            entries.emplace (sfz::upperCaseName (entry.name.trim()), &entry);

    juce::StringArray documentNames;
    for (const auto& nameIn : names)
    {
        const auto name = nameIn.trim();
        juce::StringArray keys;
        if (parseGroupKey (name) < 1 && labels.count (name) == 0)
            if (const auto found = entries.find (sfz::upperCaseName (name)); found != entries.end())
                keys = entryNames (*found->second);
        documentNames.addArray (keys.isEmpty() ? juce::StringArray (name) : keys);
    }

    const auto ok =
        runDocumentEdit (error, EditMessages::mergeFailed, true, false,
                         [&] (sfz::SfzDocument& d)
                         {
                             return runTrackedEdit (
                                 d,
                                 [&] (sfz::SfzDocument& doc)
                                 { return sfz::mergeGroupsInDocument (doc, documentNames, targetName, asRoundRobin); },
                                 moved);
                         });

    // The merged groups are gone and the groups after them move up.
    if (ok && groupState.load() != nullptr)
        publishGroupState (followGroupNumbers (groupState.load(), moved));
    return ok;
}

bool SamplerEngine::removeGroups (const juce::StringArray& namesIn, juce::String* error)
{
    juce::StringArray names;
    for (const auto& name : namesIn)
        if (name.trim().isNotEmpty() && !names.contains (name.trim(), true))
            names.add (name.trim());
    if (names.isEmpty())
        return false;

    const DocumentScope scope (*this);
    const auto previousInstrument = instrument.load();
    const auto previousState = groupState.load();
    std::vector<int> kept;

    const auto ok = runDocumentEdit (
        error, EditMessages::removeGroupFailed, true, true,
        [&] (sfz::SfzDocument& d)
        {
            kept.clear();
            int counter = 0;
            juce::String currentLabel;
            std::vector<sfz::SfzSection> remaining;
            bool removedAny = false;

            for (auto& section : d.sections)
            {
                const bool isGroup = section.type == sfz::SfzSectionType::Group;
                if (!isGroup && section.type != sfz::SfzSectionType::Region)
                {
                    remaining.push_back (std::move (section));
                    continue;
                }

                if (isGroup)
                {
                    ++counter;
                    currentLabel = section.getOpcode ("group_label").trim();
                    if (!names.contains (makeGroupKey (counter), true) && !names.contains (currentLabel, true))
                        kept.push_back (counter);
                }

                const auto label =
                    section.hasOpcode ("group_label") ? section.getOpcode ("group_label").trim() : currentLabel;
                const bool remove =
                    (counter > 0 && names.contains (makeGroupKey (counter), true)) || names.contains (label, true);
                if (remove)
                    removedAny = true;
                else
                    remaining.push_back (std::move (section));
            }

            d.setSections (std::move (remaining));
            return removedAny;
        });

    if (!ok || previousInstrument == nullptr || previousState == nullptr)
        return ok;

    const auto current = instrument.load();
    auto next = group_state::copy (previousState);
    next->groups.clear();
    next->disabledGroups.clear();

    std::unordered_map<juce::String, std::vector<const GroupSettingsEntry*>> entriesByName;
    for (const auto& old : previousState->groups)
        entriesByName[old.name].push_back (&old);
    NameSet wasDisabled;
    for (const auto& name : previousState->disabledGroups)
        wasDisabled.add (name);
    std::unordered_set<juce::String> disabled;

    for (const auto& entry : current->structure.groups)
    {
        for (const auto& memberIn : entry.memberNames)
        {
            const auto member = memberIn.trim();
            const auto n = parseGroupKey (member);
            if (n < 1 || n > (int)kept.size())
                continue;

            const auto oldKey = makeGroupKey (kept[(size_t)n - 1]);
            if (const auto found = entriesByName.find (oldKey); found != entriesByName.end())
                for (const auto* old : found->second)
                    next->groups.push_back ({ member, old->settings, old->setByEditor });

            if (wasDisabled.contains (oldKey) && disabled.insert (member).second)
                next->disabledGroups.add (member);
        }
    }
    publishGroupState (std::move (next));
    return true;
}

bool SamplerEngine::renameGroup (const juce::String& oldNameIn, const juce::String& newNameIn, juce::String* error)
{
    if (error != nullptr)
        error->clear();

    const auto oldName = oldNameIn.trim();
    const auto newName = newNameIn.trim();
    if (oldName.isEmpty() || newName.isEmpty())
    {
        if (error != nullptr)
            *error = EditMessages::renameFailed;
        return false;
    }
    // Case counts, as in the document's labels: "Pad" to "pad" is a rename.
    if (oldName == newName)
        return true;

    const DocumentScope scope (*this);
    const auto number = parseGroupKey (oldName);

    if (number < 1)
    {
        // The label goes into the document first, or the next rebuild or save would bring the old one back;
        // a name no section carries renames nothing anywhere.
        if (!sfz::renameGroupInDocument (document, oldName, newName))
        {
            if (error != nullptr)
                *error = EditMessages::renameFailed;
            return false;
        }
        publishGroupState (group_state::renameGroup (groupState.load(), oldName, newName));

        if (const auto current = instrument.load())
        {
            auto next = std::make_shared<PlaybackInstrument> (*current);
            bool changed = false;
            const auto rename = [&] (juce::String& name)
            {
                if (name == oldName)
                {
                    name = newName;
                    changed = true;
                }
            };

            for (auto& region : next->regions)
            {
                rename (region.groupKey);
                rename (region.groupLabel);
                rename (region.roundRobinKey);
            }
            for (auto& name : next->groupNames)
                rename (name);
            for (auto& entry : next->structure.groups)
            {
                rename (entry.name);
                rename (entry.label);
                for (auto& copy : entry.roundRobinCopies)
                {
                    rename (copy.name);
                    rename (copy.label);
                }
            }
            if (changed)
                publishInstrument (std::move (next));
        }
        return true;
    }

    if (!sfz::renameGroupInDocument (document, oldName, newName))
        return false;

    if (const auto current = instrument.load())
    {
        auto next = std::make_shared<PlaybackInstrument> (*current);
        for (auto& entry : next->structure.groups)
        {
            if (entry.groupId == number || entry.memberNames.contains (oldName, true))
            {
                entry.name = entry.label = newName;
                publishInstrument (std::move (next));
                break;
            }
        }
    }
    return true;
}

//==================================================================================================
bool ToneGroupOrder::preservesMembership (const PlaybackInstrument& current, const CompiledInstrument& compiled,
                                          const GroupKeyRemap& remap)
{
    const auto& before = current.structure.groups;
    const auto& after = compiled.structure.groups;
    if (before.size() != after.size())
        return false;

    const auto mapped = [&] (int n)
    {
        const auto it = remap.find (n);
        return it != remap.end() ? it->second : n;
    };

    for (const auto& entry : before)
    {
        const auto id = mapped (entry.groupId);
        const auto match = std::find_if (after.begin(), after.end(), [&] (const auto& e) { return e.groupId == id; });
        if (match == after.end())
            return false;

        auto ids = collectGroupEntryIds (entry, current.regions);
        for (auto& n : ids)
            n = mapped (n);

        if (ids != collectGroupEntryIds (*match, compiled.regions))
            return false;
    }
    return true;
}

bool SamplerEngine::setToneGroupOrder (const std::vector<int>& order, juce::String* error)
{
    PreparedToneGroupOrder prepared;
    if (!prepareToneGroupOrder (order, prepared, error))
        return false;
    return applyToneGroupOrder (std::move (prepared), error);
}

bool SamplerEngine::prepareToneGroupOrder (const std::vector<int>& order, PreparedToneGroupOrder& prepared,
                                           juce::String* error)
{
    if (error != nullptr)
        error->clear();

    prepared = {};
    const DocumentScope scope (*this);
    const auto remap = makeGroupKeyRemap (order);
    const auto state = groupState.load();
    const auto current = instrument.load();

    const auto fail = [&] (const juce::String& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    if (!remap || state == nullptr || current == nullptr || state->mode != InstrumentPlaybackMode::Tone ||
        document.sections.empty())
        return fail (EditMessages::toneOrderRefused);

    if (order.empty())
        return true;

    std::vector<DrumLayerGroupOrder> records;
    for (size_t i = 0; i < order.size(); ++i)
        records.push_back ({ order[i], 60, (int)i });

    auto reordered = document;
    if (!sfz::applyDrumLayerOrders (reordered, records))
        return fail (EditMessages::toneOrderScopes);

    const auto compiled = sfz::compileInstrument (reordered, state->mode, {}, false);
    if (!ToneGroupOrder::preservesMembership (*current, compiled, *remap))
        return fail (EditMessages::toneOrderMembership);

    auto loaded = sampleStore.loadInstrument (compiled, {}, current, true, {});
    if (loaded.error.isNotEmpty() || loaded.instrument == nullptr)
        return fail (loaded.error.isNotEmpty() ? loaded.error : juce::String (SampleStore::samplesNotFound));

    auto next = group_state::copy (state);
    for (auto& entry : next->groups)
        entry.name = remapGroupKey (entry.name, *remap);
    for (auto& name : next->disabledGroups)
        name = remapGroupKey (name, *remap);

    prepared.document = std::move (reordered);
    prepared.groupState = std::move (next);
    prepared.instrument = std::move (loaded.instrument);
    prepared.preparedFrom = current;
    prepared.remap = *remap;
    return true;
}

bool SamplerEngine::applyToneGroupOrder (PreparedToneGroupOrder prepared, juce::String* error)
{
    if (prepared.instrument == nullptr)
        return true;

    const DocumentScope scope (*this);
    if (prepared.preparedFrom != instrument.load())
    {
        if (error != nullptr)
            *error = EditMessages::toneOrderRefused;
        return false;
    }

    voicePool.resetVoices();
    document = std::move (prepared.document);
    publishGroupState (std::move (prepared.groupState));
    publishInstrument (std::move (prepared.instrument));
    return true;
}

//==================================================================================================
bool SamplerEngine::duplicateGroupRegions (const juce::String& sourceName, const juce::String& newName,
                                           juce::String* error)
{
    const DocumentScope scope (*this);
    const auto state = groupState.load();
    const auto current = instrument.load();
    const auto before = current != nullptr ? current->structure : InstrumentStructure();

    std::vector<GroupSettingsEntry> keptSettings;
    if (state != nullptr)
    {
        const auto keep = [&] (const juce::String& name)
        {
            for (const auto& entry : state->groups)
                if (entry.name.equalsIgnoreCase (name))
                {
                    keptSettings.push_back (entry);
                    return;
                }
        };

        for (const auto& entry : before.groups)
            if (entry.name.equalsIgnoreCase (sourceName) || entry.label.equalsIgnoreCase (sourceName))
            {
                for (const auto& name : entryNames (entry))
                    keep (name);
                break;
            }
        if (keptSettings.empty())
            keep (sourceName);
    }

    GroupNumberMap moved;
    const auto ok = runDocumentEdit (
        error, EditMessages::duplicateFailed, true, true,
        [&] (sfz::SfzDocument& d)
        {
            return runTrackedEdit (
                d, [&] (sfz::SfzDocument& doc) { return sfz::duplicateGroupWithRoundRobin (doc, sourceName, newName); },
                moved);
        });
    if (!ok)
        return false;

    const auto after = instrument.load();
    if (after == nullptr)
        return true;

    NameSet knownNames;
    for (const auto& entry : before.groups)
        for (const auto& name : entryNames (entry))
            knownNames.add (name);

    const InstrumentStructure::GroupEntry* added = nullptr;
    for (const auto& entry : after->structure.groups)
    {
        for (const auto& name : entryNames (entry))
            if (!knownNames.contains (name))
                added = &entry;
        if (added != nullptr)
            break;
    }
    if (added == nullptr)
        return true;

    const auto names = entryNames (*added);
    const auto settings = !keptSettings.empty()
                              ? keptSettings.front().settings
                              : sfz::readGroupSettings (document, *after, names.isEmpty() ? newName : names[0],
                                                        InstrumentPlaybackMode::Tone, useModeDefaults);

    StatePtr next = groupState.load();
    for (const auto& name : names)
        next = group_state::withGroupSettings (next, name, settings);
    publishGroupState (std::move (next));
    return true;
}

bool SamplerEngine::pasteGroupFromClipboard (const sfz::SfzGroupClipboardSnapshot& snapshot,
                                             const juce::String& groupName, const juce::String& targetGroup,
                                             bool asRoundRobinCopy, juce::String* error)
{
    const DocumentScope scope (*this);
    const auto currentInstrument = instrument.load();
    const auto currentState = groupState.load();
    GroupNumberMap moved;

    const auto ok = runInstrumentEdit (
        document, currentState, currentInstrument, error, EditMessages::pasteGroupFailed, true,
        [&]
        {
            return runTrackedEdit (
                document,
                [&] (sfz::SfzDocument& doc)
                { return sfz::insertSnapshotRegions (doc, snapshot, groupName, targetGroup, false, asRoundRobinCopy); },
                moved);
        },
        [&] (InstrumentPlaybackMode mode, juce::String* rebuildError, bool, InstrumentPtr previous) {
            return rebuildPlaybackInstrument (mode, rebuildError, true, widenWithSamples (previous, snapshot.samples));
        });

    // A copy inserted between groups renumbers the groups after it.
    if (ok && namesChanged (moved))
        publishGroupState (followGroupNumbers (groupState.load(), moved));
    return ok;
}

std::optional<sfz::SfzGroupClipboardSnapshot> SamplerEngine::copyGroupToClipboard (const juce::String& groupKeyIn,
                                                                                   const juce::File& targetFolder)
{
    const DocumentScope scope (*this);
    const auto key = groupKeyIn.trim();
    const auto number = parseGroupKey (key);

    auto snapshot = sfz::makeGroupClipboardSnapshot (document, number > 0 ? juce::String (number) : key);
    if (!snapshot || snapshot->regions.empty())
        return std::nullopt;
    snapshot->name = key;

    const auto current = instrument.load();
    if (current == nullptr)
        return snapshot;

    std::map<juce::String, std::shared_ptr<const SampleData>> written;
    juce::File folder;

    for (const auto& region : current->regions)
    {
        if (region.sample == nullptr)
            continue;

        const bool inGroup = key == region.groupKey || (number == 0 && key == region.groupLabel);
        if (!inGroup)
            continue;

        const auto* imported = region.sample.get();
        juce::AudioBuffer<float> scratch;
        if (!isHeldOnlyInMemory (*imported))
            continue;
        const auto& audio = wholeAudioOf (*imported, scratch);
        if (audio.getNumChannels() < 1 || audio.getNumSamples() < imported->frames)
            continue;
        if (written.count (imported->path) != 0)
            continue;

        if (folder == juce::File())
        {
            const auto base = targetFolder.getFullPathName().isEmpty() ? temporarySamples->folder : targetFolder;
            folder = base.getChildFile (juce::Uuid().toString().toLowerCase());
        }

        const auto file = folder.getChildFile (juce::String ((int)written.size()) + "_" +
                                               juce::File (imported->path).getFileNameWithoutExtension() + ".wav");
        auto copy = makeImportedSampleData (file.getFullPathName(), audio, imported->sampleRate);
        if (!folder.createDirectory() || !sfz::exportWav (*copy, file))
        {
            folder.deleteRecursively();
            return std::nullopt;
        }

        written.emplace (imported->path, copy);
        snapshot->samples.push_back (copy);
    }

    for (auto& entry : snapshot->regions)
    {
        const auto resolved = sfz::resolveSampleFile (juce::File (snapshot->sourcePath), entry.defaultPath,
                                                      entry.section.getOpcode ("sample"));
        const auto it = written.find (resolved.getFullPathName());
        if (it != written.end())
            entry.section.setOpcode ("sample", it->second->path);
    }
    return snapshot;
}

//==================================================================================================
namespace
{
/** The note of each layer, counting the layers of all notes in order: the k-th group section of a
    document built for saving stands for the k-th layer. */
std::vector<int> layerNotes (const InstrumentStructure& structure)
{
    std::vector<int> notes;
    for (const auto& note : structure.notes)
        for (size_t i = 0; i < note.layers.size(); ++i)
            notes.push_back (note.note);
    return notes;
}
} // namespace

std::vector<sfz::SfzDrumNoteClipboardSnapshot>
SamplerEngine::copyDrumNotesToClipboard (std::vector<int> notes, const GroupFxStates* groupFxStates)
{
    const DocumentScope scope (*this);
    const auto current = instrument.load();
    const auto state = groupState.load();
    if (current == nullptr || current->structure.kind != InstrumentPlaybackMode::Drums)
        return {};

    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    if (notes.empty() || notes.front() < 0 || notes.back() > 127)
        return {};

    const auto chosen = [&] (int note) { return std::binary_search (notes.begin(), notes.end(), note); };

    sfz::SfzDocument built;
    juce::String title;
    std::vector<int> regionOrder;
    if (!sfz::buildDocumentForSave (document, current.get(), state.get(), fxState, built, title, regionOrder,
                                    groupFxStates, sfz::writeStructureForSave))
        return {};
    built.sourcePath = document.sourcePath;
    sfz::applyRegionSamplePaths (built, current.get(), regionOrder);

    std::map<const SampleData*, std::shared_ptr<const SampleData>> exported;
    std::vector<std::shared_ptr<const SampleData>> exportedInOrder;
    juce::File folder;
    size_t regionCount = 0;

    for (auto& section : built.sections)
    {
        if (section.type != sfz::SfzSectionType::Region)
            continue;
        if (regionCount >= regionOrder.size())
            break;

        const auto playbackIndex = regionOrder[regionCount++];
        const auto note = sfz::parseNoteNumber (section.getOpcode ("lokey"));
        if (!note || !chosen (*note) || playbackIndex < 0 || playbackIndex >= (int)current->regions.size())
            continue;

        const auto& sample = current->regions[(size_t)playbackIndex].sample;
        const auto* imported = sample.get();
        if (imported == nullptr || !isHeldOnlyInMemory (*imported))
            continue;

        auto& copy = exported[imported];
        if (copy == nullptr)
        {
            if (folder == juce::File())
                folder = temporarySamples->folder.getChildFile (juce::Uuid().toString().toLowerCase());

            const auto file = folder.getChildFile (juce::String ((int)exported.size()) + "_drum.wav");
            juce::AudioBuffer<float> scratch;
            copy = makeImportedSampleData (file.getFullPathName(), wholeAudioOf (*imported, scratch),
                                           imported->sampleRate);
            if (!folder.createDirectory() || !sfz::exportWav (*copy, file))
            {
                folder.deleteRecursively();
                return {};
            }
            exportedInOrder.push_back (copy);
        }
        section.setOpcode ("sample", copy->path);
    }

    std::vector<sfz::SfzDrumNoteClipboardSnapshot> result;
    int layerCount = 0;
    for (const auto& noteEntry : current->structure.notes)
    {
        std::vector<sfz::SfzGroupClipboardSnapshot> layers;
        for (size_t i = 0; i < noteEntry.layers.size(); ++i)
        {
            ++layerCount;
            if (!chosen (noteEntry.note))
                continue;

            auto snapshot = sfz::makeGroupClipboardSnapshot (built, juce::String (layerCount));
            if (!snapshot || snapshot->regions.empty())
                continue;
            if (snapshot->groupSection)
                snapshot->name = snapshot->groupSection->getOpcode ("group_label").trim();

            for (const auto& copy : exportedInOrder)
                for (const auto& region : snapshot->regions)
                    if (region.section.getOpcode ("sample") == copy->path)
                    {
                        snapshot->samples.push_back (copy);
                        break;
                    }
            layers.push_back (std::move (*snapshot));
        }
        if (!layers.empty())
            result.push_back ({ noteEntry.note, std::move (layers) });
    }

    for (const auto note : notes)
        if (std::none_of (result.begin(), result.end(), [&] (const auto& r) { return r.note == note; }))
            result.push_back ({ note, {} });

    std::sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.note < b.note; });
    return result;
}

bool SamplerEngine::pasteDrumNotesFromClipboard (const std::vector<sfz::SfzDrumNoteClipboardSnapshot>& records,
                                                 int targetKey, juce::String* error)
{
    const DocumentScope scope (*this);
    const auto current = instrument.load();
    const auto state = groupState.load();

    const auto base = records.empty() ? 0 : records.front().note;
    std::vector<int> targets;
    bool fits = !records.empty() && targetKey >= 0 && targetKey <= 127;
    for (const auto& record : records)
    {
        const auto target = record.note - base + targetKey;
        fits = fits && record.note >= 0 && record.note <= 127 && record.note >= base && target >= 0 && target <= 127 &&
               std::find (targets.begin(), targets.end(), target) == targets.end();
        targets.push_back (target);
    }

    if (!fits || current == nullptr || current->structure.kind != InstrumentPlaybackMode::Drums)
    {
        if (error != nullptr)
            *error = EditMessages::drumNotesDoNotFit;
        return false;
    }

    std::vector<std::shared_ptr<const SampleData>> carried;
    for (const auto& record : records)
        for (const auto& layer : record.layers)
            carried.insert (carried.end(), layer.samples.begin(), layer.samples.end());

    const auto ok = runInstrumentEdit (
        document, state, current, error, EditMessages::pasteDrumNotesFailed, true,
        [&]
        {
            sfz::SfzDocument built;
            juce::String title;
            std::vector<int> regionOrder;
            if (!sfz::buildDocumentForSave (document, current.get(), state.get(), fxState, built, title, regionOrder,
                                            nullptr, sfz::writeStructureForSave))
                return false;
            built.sourcePath = document.sourcePath;
            sfz::applyRegionSamplePaths (built, current.get(), regionOrder);

            const auto notesOfLayers = layerNotes (current->structure);
            std::vector<sfz::SfzSection> kept;
            size_t groupCount = 0;
            bool dropping = false;
            for (auto& section : built.sections)
            {
                if (section.type == sfz::SfzSectionType::Group)
                {
                    const auto k = groupCount++;
                    dropping = k < notesOfLayers.size() &&
                               std::find (targets.begin(), targets.end(), notesOfLayers[k]) != targets.end();
                }
                if (!dropping)
                    kept.push_back (std::move (section));
            }
            built.setSections (std::move (kept));

            for (size_t i = 0; i < records.size(); ++i)
            {
                const auto target = targets[i];
                const auto shift = target - records[i].note;

                for (const auto& layer : records[i].layers)
                {
                    auto copy = layer;
                    const auto moveToKey = [&] (sfz::SfzSection& section)
                    {
                        section.setOpcode ("lokey", juce::String (target));
                        section.setOpcode ("hikey", juce::String (target));
                        if (const auto centre = sfz::parseNoteNumber (section.getOpcode ("pitch_keycenter")))
                        {
                            const auto wanted = *centre + shift;
                            const auto clamped = std::clamp (wanted, 0, 127);
                            section.setOpcode ("pitch_keycenter", juce::String (clamped));
                            if (clamped != wanted)
                            {
                                const auto tune = sfz::parseDouble (section.getOpcode ("tune")).value_or (0.0);
                                const auto keytrack =
                                    section.hasOpcode ("pitch_keytrack")
                                        ? sfz::parseDouble (section.getOpcode ("pitch_keytrack")).value_or (100.0)
                                        : 100.0;
                                section.setOpcode ("tune", juce::String (tune + (clamped - wanted) * keytrack, 6));
                            }
                        }
                    };

                    if (copy.groupSection)
                        moveToKey (*copy.groupSection);
                    for (auto& region : copy.regions)
                        moveToKey (region.section);

                    // A layer without a name pastes as "Layer" rather than failing the whole paste.
                    const auto name = copy.name.trim().isNotEmpty() ? copy.name.trim() : juce::String ("Layer");
                    copy.name = name;
                    if (!sfz::insertSnapshotRegions (built, copy, name, {}, false))
                        return false;
                }
            }

            document = std::move (built);
            return true;
        },
        [&] (InstrumentPlaybackMode mode, juce::String* rebuildError, bool, InstrumentPtr previous)
        { return rebuildPlaybackInstrument (mode, rebuildError, true, widenWithSamples (previous, carried)); });

    if (ok)
    {
        useModeDefaults = false;
        rebuildGroupPlaybackState (InstrumentPlaybackMode::Drums, state, current);
    }
    return ok;
}

bool SamplerEngine::setMicrotuningScale (const MicrotuningScale& scale, juce::String* error)
{
    const DocumentScope scope (*this);
    if (document.sections.empty())
    {
        if (error != nullptr)
            *error = EditMessages::scaleNothingLoaded;
        return false;
    }

    return runDocumentEdit (error, EditMessages::scaleFailed, true, false,
                            [&] (sfz::SfzDocument& d) { return sfz::writeScaleOpcodes (d, scale); });
}

bool SamplerEngine::setRegionEditStates (const std::vector<RegionEditState>& states, juce::String* error)
{
    if (states.empty())
        return true;

    const DocumentScope scope (*this);
    const auto current = instrument.load();

    bool positionsChange = false;
    if (current != nullptr && current->structure.kind == InstrumentPlaybackMode::Tone)
        for (const auto& state : states)
            if (state.regionIndex >= 0 && state.regionIndex < (int)current->structure.regions.size())
                positionsChange =
                    positionsChange ||
                    std::max (1, state.roundRobinPosition) !=
                        std::max (1, current->structure.regions[(size_t)state.regionIndex].roundRobinPosition);

    const auto message = states.size() == 1 ? EditMessages::regionUpdateFailed : EditMessages::regionsUpdateFailed;
    GroupNumberMap moved;

    // In a file Orvella did not write a region's own volume and pan replace its group's: the table's
    // trims move the region's values by the change made.
    auto written = states;
    if (document.dialect == sfz::SfzDialect::Standard && current != nullptr)
        for (auto& state : written)
        {
            const auto index = state.regionIndex;
            if (index < 0 || index >= (int)current->regions.size() || index >= (int)current->structure.regions.size())
                continue;
            const auto& sound = current->regions[(size_t)index].sound;
            const auto& shown = current->structure.regions[(size_t)index];
            if (!sound.used)
                continue;
            state.volume = sound.volumeOpcodeDb + (state.volume - shown.volume);
            state.pan = juce::jlimit (-100.0, 100.0, sound.pan + (state.pan - shown.pan));
        }

    const auto ok = runDocumentEdit (error, message, true, false,
                                     [&] (sfz::SfzDocument& d)
                                     {
                                         // Indices count compiled regions; regions without a sample are not among them.
                                         if (!sfz::applyRegionEditStates (d, written, sfz::sampledRegionSections (d)))
                                             return false;
                                         if (!positionsChange)
                                             return true;

                                         return runTrackedEdit (
                                             d,
                                             [&] (sfz::SfzDocument& doc)
                                             {
                                                 if (const auto families = sfz::formRoundRobinFamilies (doc))
                                                     sfz::applyInstrumentStructure (doc, *families, false);
                                                 return true;
                                             },
                                             moved);
                                     });

    if (ok && namesChanged (moved))
        publishGroupState (followGroupNumbers (groupState.load(), moved));
    if (ok && document.dialect == sfz::SfzDialect::Standard)
        rereadGroupRecordsFromRegions();
    return ok;
}

// A file Orvella did not write keeps no group ranges of its own: the records the user has not set
// were read from the regions (a group's in Tone, a note's in Drums), and a region moved outside them
// must still play.
void SamplerEngine::rereadGroupRecordsFromRegions()
{
    const auto current = instrument.load();
    const auto state = groupState.load();
    if (current == nullptr || state == nullptr)
        return;

    auto next = group_state::copy (state);
    if (state->mode == InstrumentPlaybackMode::Drums)
    {
        // One record per note the kit plays now; a note the edit emptied keeps only a record the user set.
        const auto read = sfz::readNoteSettingsList (document, *current, state->mode, false);
        const auto& notes = current->structure.notes;
        std::vector<NoteSettingsEntry> records;
        for (size_t i = 0; i < notes.size() && i < read.size(); ++i)
        {
            const auto set =
                std::find_if (state->notes.begin(), state->notes.end(),
                              [&] (const NoteSettingsEntry& e) { return e.note == notes[i].note && e.setByEditor; });
            records.push_back (set != state->notes.end() ? *set : NoteSettingsEntry{ notes[i].note, read[i], false });
        }
        for (const auto& record : state->notes)
            if (record.setByEditor && std::none_of (records.begin(), records.end(),
                                                    [&] (const NoteSettingsEntry& e) { return e.note == record.note; }))
                records.push_back (record);
        next->notes = std::move (records);
        publishGroupState (std::move (next));
        return;
    }

    juce::StringArray names;
    for (const auto& record : state->groups)
        if (!record.setByEditor)
            names.add (record.name);
    if (names.isEmpty())
        return;

    const auto read = sfz::readGroupSettingsList (document, *current, names, state->mode, false);
    size_t i = 0;
    for (auto& record : next->groups)
        if (!record.setByEditor && i < read.size())
            record.settings = read[i++];
    publishGroupState (std::move (next));
}

bool SamplerEngine::setRegionEditState (const RegionEditState& state, juce::String* error)
{
    return setRegionEditStates ({ state }, error);
}

bool SamplerEngine::removeRegions (const InstrumentStructure& structure, const std::vector<int>& regionIndices,
                                   bool moveSamplesToTrash, juce::String* error)
{
    if (regionIndices.empty())
        return true;

    const DocumentScope scope (*this);
    const auto current = instrument.load();

    juce::StringArray paths;
    if (moveSamplesToTrash && current != nullptr)
        for (const auto index : regionIndices)
            if (index >= 0 && index < (int)current->regions.size())
            {
                const auto& region = current->regions[(size_t)index];
                const auto path = region.sample != nullptr && region.sample->path.isNotEmpty() ? region.sample->path
                                                                                               : region.filePath;
                if (path.isNotEmpty())
                    paths.addIfNotAlreadyThere (path, false);
            }

    const auto message =
        regionIndices.size() == 1 ? EditMessages::regionRemoveFailed : EditMessages::regionsRemoveFailed;
    GroupNumberMap moved;

    const auto ok = runDocumentEdit (error, message, !moveSamplesToTrash, false,
                                     [&] (sfz::SfzDocument& d)
                                     {
                                         const auto sections = sfz::sampledRegionSections (d);
                                         return runTrackedEdit (
                                             d,
                                             [&] (sfz::SfzDocument& doc)
                                             { return sfz::applyInstrumentStructure (doc, structure, true, sections); },
                                             moved);
                                     });
    if (!ok)
        return false;

    // Groups left without regions are gone and the groups after them move up.
    if (groupState.load() != nullptr)
        publishGroupState (followGroupNumbers (groupState.load(), moved));

    if (!moveSamplesToTrash)
        return true;

    juce::Array<juce::File> files;
    for (const auto& path : paths)
    {
        const juce::File file (path);
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && file.existsAsFile())
            files.addIfNotAlreadyThere (file);
    }
    const auto trashed = desktop::moveToTrash (files);
    const auto movedFiles = trashed.moved.size();
    const auto failedFiles = trashed.failed.size();

    bool refreshed = true;
    juce::String refreshMessage;
    if (movedFiles > 0)
    {
        const auto state = groupState.load();
        const auto mode = state != nullptr ? state->mode : (structure.kind);
        refreshed = rebuildPlaybackInstrument (mode, &refreshMessage, true, nullptr);
    }

    if (error != nullptr)
    {
        juce::StringArray parts;
        // The user is told exactly which files went, so they can be found in the Trash again.
        if (movedFiles > 0)
        {
            juce::StringArray names;
            for (const auto& file : trashed.moved)
                names.add (file.getFullPathName());
            parts.add ("Moved to the Trash:\n" + names.joinIntoString ("\n"));
        }
        if (failedFiles > 0)
            parts.add (juce::String (failedFiles) + (failedFiles == 1
                                                         ? " sample file could not be moved to the Trash."
                                                         : " sample files could not be moved to the Trash."));
        if (!refreshed)
            parts.add (refreshMessage.isNotEmpty() ? refreshMessage
                                                   : juce::String (EditMessages::refreshAfterTrashFailed));
        *error = parts.joinIntoString ("\n");
    }
    return true;
}

bool SamplerEngine::setDrumLayerOrders (const std::vector<DrumLayerGroupOrder>& orders, juce::String* error)
{
    if (orders.empty())
        return true;

    const DocumentScope scope (*this);
    return runDocumentEdit (error, EditMessages::drumLayerOrderFailed, true, false,
                            [&] (sfz::SfzDocument& d) { return sfz::applyDrumLayerOrders (d, orders); });
}
} // namespace orvella::engine
