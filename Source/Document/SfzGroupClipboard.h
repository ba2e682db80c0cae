#pragma once

#include "Document/SfzDocument.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvella::engine
{
class SampleData;
}

namespace orvella::sfz
{
/** What the import command shows when a file gives no import snapshot. */
namespace SfzGroupClipboardMessages
{
inline constexpr const char* noRegionsToImport = "This SFZ has no regions to import.";
}

/** One group taken out of a document, to be pasted or imported into another: its group section, its
    regions with the default_path in force where they stood, and the in-memory samples they need (filled
    by the editor's copy command, so that those samples stay alive on the clipboard). A plain value. */
struct SfzGroupClipboardSnapshot
{
    struct RegionEntry
    {
        SfzSection section;
        juce::String defaultPath;
    };

    juce::String name;       // the group's label or number, or the name an imported group is to get
    juce::String sourcePath; // of the document it came from
    std::optional<SfzSection> groupSection;
    std::vector<RegionEntry> regions;
    std::vector<std::shared_ptr<const engine::SampleData>> samples;
};

/** The trimmed group_label of a section. */
juce::String groupLabelOf (const SfzSection& section);
void setGroupLabel (SfzSection& section, const juce::String& label);

/** A group section labelled so (ignoring case), or a region labelled so itself or, without a label of its
    own, standing under a group labelled so. */
bool sectionBelongsToGroup (const SfzSection& section, const juce::String& currentGroupLabel,
                            const juce::String& label);

/** The group chosen by number (a positive integer text) or label, with its regions; a region without a
    sample takes its group's or the global one. Nothing for an empty selector; a snapshot without
    regions means the group was not found. */
std::optional<SfzGroupClipboardSnapshot> makeGroupClipboardSnapshot (const SfzDocument& document,
                                                                     const juce::String& groupSelector);

/** Every region of a file as one new group named so, its group section made of the file's global opcodes.
    Nothing for an empty name or a file without regions. */
std::optional<SfzGroupClipboardSnapshot> makeGroupImportSnapshot (const SfzDocument& document,
                                                                  const juce::String& groupName);

/** Adds the snapshot as a group named newGroupName: in place of the target group (and taking over its
    round-robin identity) when replaceTarget is set and the target exists, else at the end. Samples of a
    snapshot from another file are made absolute. With asRoundRobinCopy the target stays and the new group
    follows its block as another copy of its round-robin family (at the end when there is no target).
    A selector may also be a hidden group key. False for an empty name. */
bool insertSnapshotRegions (SfzDocument& document, const SfzGroupClipboardSnapshot& snapshot,
                            const juce::String& newGroupName, const juce::String& targetSelector,
                            bool replaceTarget, bool asRoundRobinCopy = false);
} // namespace orvella::sfz
