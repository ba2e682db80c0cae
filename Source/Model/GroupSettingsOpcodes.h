#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupRuntimeSettings.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace orvella::sfz
{
/** Writes a group's settings into its section, replacing the values there and removing the
    opcodes of features that are off; opcodes it does not own stay where they are. The group's
    transpose and the bend range are not written here. */
void writeGroupRuntimeSettings (SfzSection& group, const GroupRuntimeSettings& settings);

/** Reads a section's opcodes over the settings passed in; absent opcodes leave their fields. */
void readGroupRuntimeSettings (const SfzSection& section, GroupRuntimeSettings& settings);

/** The part of readGroupRuntimeSettings that plays the same for every region of the group: pitch
    keytrack, the sustain pedal, the effect sends, the bend range and portamento. */
void readGroupPlayingSettings (const SfzSection& section, GroupRuntimeSettings& settings);

/** "fil_type", "cutoff", "resonance" (index 0) or the "2" names (index 1); type 0 removes them. */
void writeFilter (SfzSection& section, const GroupRuntimeSettings::Filter& filter, int index);
void removeFilter (SfzSection& section, int index);

/** Removes flex envelopes 2 and 3 and both filters' opcodes. */
void removeFilterOpcodes (SfzSection& section);

/** "effect1".."effect4" in percent; levels at or below 0.0001 remove their opcode. */
void writeEffectSends (SfzSection& section, const std::array<float, 4>& sends);

/** The instrument-wide opcodes of a global section: the bend range; no volume or pan. */
void writeGlobalSettings (SfzSection& global, const GroupRuntimeSettings& settings);

bool pitchEnvelopeInUse (const GroupRuntimeSettings& settings);
bool routesTargetAmpEnvelope (const GroupRuntimeSettings::Matrix& matrix);
bool routesTargetFilterEnvelope (const GroupRuntimeSettings::Matrix& matrix);
bool routesTargetPortamentoTime (const GroupRuntimeSettings::Matrix& matrix);

/** True when the section defines a filter envelope (eg02_points or eg03_points). */
bool hasFilterEnvelopePoints (const SfzSection& section);

/** The group section for a name: a hidden group key by number, a label ignoring case, or
    "Group n" for an unlabelled n-th group section; the first section that passes. */
const SfzSection* findGroupSection (const SfzDocument& document, const juce::String& name);

/** findGroupSection for many names: the same answers, each from a few hash lookups instead of a scan
    of the sections. Holds pointers into the document: use it only while the document is unchanged. */
class GroupSectionFinder
{
public:
    explicit GroupSectionFinder (const SfzDocument& document);

    const SfzSection* find (const juce::String& name) const;

private:
    std::vector<const SfzSection*> groups;
    std::vector<bool> unlabelled;
    std::unordered_map<juce::String, size_t> firstByLabel; // upper-cased label: equal when equalsIgnoreCase is
};
} // namespace orvella::sfz
