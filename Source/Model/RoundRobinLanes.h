#pragma once

#include "Document/SfzDocument.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/InstrumentStructure.h"
#include "Model/RoundRobinRecords.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <unordered_map>
#include <optional>

namespace orvella
{
/** The Tone structure read from a document's groups and round-robin opcodes. */
struct StructureResult
{
    InstrumentStructure structure;
    bool hasGroupSections = false;
    bool hasRoundRobin = false; // some region was placed in a round-robin copy
    juce::String warnings;      // lines ending in "\n"

    void normaliseRoundRobinFamilies();
};

/** The first entry with the group id, appended (named, with its hidden key as member) when missing. The
    index holds the position of each group id's entry; entries are added only through it. */
InstrumentStructure::GroupEntry& findOrAddGroupEntry (InstrumentStructure& structure, const juce::String& name,
                                                      int groupId, std::unordered_map<int, size_t>& entryOfGroupId);

/** The entry's lane for a scan record, inserted in position order when new. */
InstrumentStructure::RoundRobinCopy& findOrAddRoundRobinCopy (InstrumentStructure::GroupEntry& entry,
                                                              const sfz::RegionRoundRobinRecord& record,
                                                              int groupNumber);
} // namespace orvella

namespace orvella::sfz
{
constexpr const char* mixedRoundRobinWarning =
    "Imported mixed seq_position and lorand/hirand RR; Orvella uses sequential lanes as the primary RR identity.\n";
constexpr const char* multipleCcConditionsWarning =
    "Some regions use multiple simultaneous CC conditions; the SFZ data is preserved, while Drum Mode currently "
    "edits one visible CC condition per region.\n";
// The same, for an instrument opened in Tone mode.
constexpr const char* multipleCcConditionsToneWarning =
    "Some regions use multiple simultaneous CC conditions; the SFZ data is preserved, while Tone Mode currently "
    "edits one visible CC condition per region.\n";

/** Reads the document into Tone group entries and their round-robin lanes. Region indices count the
    region sections that compile (a non-empty "sample" in force), as the region compiler does. */
StructureResult buildToneStructure (const SfzDocument& document);

/** The same from the document's round-robin records and CC table, when the caller already holds them. */
StructureResult buildToneStructure (const SfzDocument& document, const RegionRoundRobinList& scan,
                                    const RegionCcRangeTable& ccTable);

/** The region section (position among all region sections) of each region that compiles. */
std::vector<int> sampledRegionSections (const SfzDocument& document);

/** The Tone structure with the groups that share "kelvane_rr_family" and differ in "kelvane_rr_copy"
    (positions exactly 1..n) made one sequential family; its region indices are translated to count
    every region section, ready to be written into the document. Empty when no family was formed. */
std::optional<InstrumentStructure> formRoundRobinFamilies (const SfzDocument& document);

/** Writes an instrument structure into a document (document, structure, force). */
using StructureWriter = std::function<bool (SfzDocument&, const InstrumentStructure&, bool)>;

/** Forms the families and, when one was formed, writes the structure with force off. */
void applyRoundRobinFamilies (SfzDocument& document, const StructureWriter& writeStructure);

/** Moves a group among the groups sharing its "kelvane_rr_group" and renumbers their lanes. */
bool setGroupRoundRobinPosition (SfzDocument& document, const SfzSection* group, int position);

/** The region's "group_label", else the group's, else "Group 1". */
juce::String regionGroupName (const SfzSection* group, const SfzSection& region);

/** True when the first of region, group and global that has "sample" gives it a non-empty value. */
bool hasSampleInScope (const SfzSection* global, const SfzSection* group, const SfzSection& region);

/** Labels that name a later lane: "RR2", "rr_3", "Round Robin 4"; not "RR1" or "Group 2". */
bool isLaterRoundRobinName (const juce::String& text);

/** "RR" + position or "roundrobin" + position after normalising; false for positions up to 1. */
bool isRoundRobinNameForPosition (const juce::String& text, int position);
} // namespace orvella::sfz
