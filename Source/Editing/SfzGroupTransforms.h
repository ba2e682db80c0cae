#pragma once

#include "Document/SfzDocument.h"

namespace orvella::sfz
{
// Transforms of a document's group sections. Labels are compared trimmed and case-sensitive; a hidden
// group key selects the group section with its number.

/** Gives a document without group sections one group per distinct region label (first appearance order),
    each followed by its regions; unlabelled regions follow the last new group. Otherwise unchanged. */
void ensureGroupSections (SfzDocument& document);

/** Inserts an empty global section after the leading control sections when the document has none. */
void ensureGlobalSection (SfzDocument& document);

/** The region section with that index among all region sections, or nullptr. */
SfzSection* regionSectionAt (SfzDocument& document, int index);
const SfzSection* regionSectionAt (const SfzDocument& document, int index);

/** Renames a group by hidden key (its section only) or by label (every group and region carrying it).
    False for empty names, a missing numbered group or a label nobody carries. */
bool renameGroupInDocument (SfzDocument& document, const juce::String& oldName, const juce::String& newName);

/** Moves the regions of the named groups under one new group at the end of the document, dropping the
    named groups' sections; as round robin, each region keeps its former group as its lane. A name that is a
    hidden group key selects the group section of that number (the way unlabelled groups are named), any
    other name selects by label. True when some region moved. */
bool mergeGroupSections (SfzDocument& document, const juce::StringArray& names, const juce::String& target,
                         bool asRoundRobin);

/** mergeGroupSections after materialising group sections; refuses fewer than two names or no target. */
bool mergeGroupsInDocument (SfzDocument& document, const juce::StringArray& names, const juce::String& target,
                            bool asRoundRobin);
} // namespace orvella::sfz
