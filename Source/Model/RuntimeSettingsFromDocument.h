#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Model/PlaybackInstrument.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orvella::sfz
{
// The runtime settings of an instrument, its groups (Tone) or its drum notes (Drums), read from a
// document over the playback mode's defaults. With applyModeDefaults the mode defaults are the
// whole base; without, only their envelopes and envelope-override flags are. Nothing is changed
// and nothing is reported: what the document lacks keeps its base value. A document Orvella did not
// write reads as the SFZ format defines (StandardGroupSettings), whatever applyModeDefaults says.

GroupRuntimeSettings readGlobalSettings (const SfzDocument& document, InstrumentPlaybackMode mode,
                                         bool applyModeDefaults);

GroupRuntimeSettings readGroupSettings (const SfzDocument& document, const engine::PlaybackInstrument& instrument,
                                        const juce::String& groupName, InstrumentPlaybackMode mode,
                                        bool applyModeDefaults);

GroupRuntimeSettings readNoteSettings (const SfzDocument& document, const engine::PlaybackInstrument& instrument,
                                       int note, InstrumentPlaybackMode mode, bool applyModeDefaults);

/** One record per name, in the order of the names. */
std::vector<GroupRuntimeSettings> readGroupSettingsList (const SfzDocument& document,
                                                         const engine::PlaybackInstrument& instrument,
                                                         const juce::StringArray& groupNames,
                                                         InstrumentPlaybackMode mode, bool applyModeDefaults);

/** readGroupSettings of each name, in the order of the names: the same records, each group's section
    found by a hash lookup instead of a scan, so that many groups read in linear time. */
std::vector<GroupRuntimeSettings> readEachGroupSettings (const SfzDocument& document,
                                                         const engine::PlaybackInstrument& instrument,
                                                         const juce::StringArray& groupNames,
                                                         InstrumentPlaybackMode mode, bool applyModeDefaults);

/** One record per note entry of the instrument's structure, in the order of the entries. */
std::vector<GroupRuntimeSettings> readNoteSettingsList (const SfzDocument& document,
                                                        const engine::PlaybackInstrument& instrument,
                                                        InstrumentPlaybackMode mode, bool applyModeDefaults);

/** The group name a drum note's settings are looked up under: the first non-empty group key of
    its regions, else of its round-robin copies (a copy's label first); empty when none. */
juce::String firstRegionLabel (const engine::PlaybackInstrument& instrument,
                               const InstrumentStructure::NoteEntry& noteEntry);

/** A lookup of a document's group sections by number and by exact label, for reading many groups
    at once. Holds references into the document: use it only while the document is unchanged. */
class GroupSectionIndex
{
public:
    explicit GroupSectionIndex (const SfzDocument& document);

    /** A hidden group key by number, a label (case counts), or "Group n" for an unlabelled n-th
        group section; null when nothing matches. */
    const SfzSection* find (const juce::String& name) const;

    /** Group section number 1..count, or null. */
    const SfzSection* sectionAt (int number) const;

private:
    std::vector<const SfzSection*> groups;
    std::unordered_map<std::string, const SfzSection*> byLabel;
};
} // namespace orvella::sfz
