#pragma once

#include "Document/SfzDocument.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvella::sfz
{
/** What the global and group sections in force say about round robin. */
struct RoundRobinContext
{
    int seqLength = 0;
    int seqPosition = 0;
    bool hasSeqPosition = false; // the position read was above 0
    bool hasRandom = false;      // a "lorand" or "hirand" value was present
    double loRand = 0.0;
    double hiRand = 1.0;
    juce::String label;                  // the group label in force
    bool groupDefinesRoundRobin = false; // the group section itself holds a position or a random range

    /** Overlays one global (isGroup false) or group section. */
    void read (const SfzSection& section, bool isGroup);
};

/** How one region section takes part in round robin. */
struct RegionRoundRobinRecord
{
    int regionIndex = 0; // position among all region sections of the document
    bool hasRoundRobin = false;
    bool definedByGroup = false; // the round robin comes from the group section, not the region
    juce::String familyName;     // empty unless hasRoundRobin
    juce::String copyLabel;      // the region's lane within the family, e.g. "RR2"
    juce::String groupLabel;
    int mode = 0; // 0 off, 1 sequential, 2 random
    int position = 0;
    int count = 0;
    double loRand = 0.0;
    double hiRand = 1.0;
};

/** One record per region section, in document order. */
struct RegionRoundRobinList
{
    std::vector<RegionRoundRobinRecord> records;
    bool mixedModes = false; // some region qualified both as sequential and as random
};

/** Walks the document once; never fails. */
RegionRoundRobinList collectRoundRobinGroups (const SfzDocument& document);

/** The record of region section i under the group context. */
RegionRoundRobinRecord buildRegionRecord (int regionIndex, const RoundRobinContext& context, const SfzSection& region,
                                          RegionRoundRobinList& list);

/** "RR 2", "rr_3", "Round Robin 4": a round-robin word followed by a number of at least 1. */
bool isRoundRobinName (const juce::String& text);

/** "Snare RR 2" at position 2 gives "Snare"; a label whose number is not the position stays. */
juce::String stripRoundRobinSuffix (const juce::String& label, int position);

/** Trailing white space, " ", "-" and "_" removed. */
juce::String trimTrailingSeparators (const juce::String& text);

/** "Group " + n (at least 1). */
juce::String defaultGroupLabel (int groupNumber);

juce::String familyNameFor (const RoundRobinContext& context, const RegionRoundRobinRecord& record);
juce::String copyLabelFor (const juce::String& label, const RegionRoundRobinRecord& record);

/** The value's leading number clamped to 0..1, or the fallback for an empty value. */
double parseRandomBound (const juce::String& value, double fallback);
} // namespace orvella::sfz
