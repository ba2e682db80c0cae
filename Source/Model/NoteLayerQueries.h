#pragma once

#include "Model/InstrumentStructure.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvella
{
// Questions the main view asks of the current structure, and the round-robin moves of edited regions.
// Message thread; queries take the structure const, edits change the caller's copy. Region indices
// outside the structure's rows are ignored wherever a row would be read.

/** Where a region was found. */
struct RegionLocation
{
    bool found = false;
    bool inDrumNote = false;
    int note = -1;
    int layer = -1;
    juce::String groupName; // Tone: the entry's name
};

/** The lane a drum layer plays. */
struct RoundRobinSlot
{
    int mode = 1; // 1 sequential, 2 random
    int position = 1;
};

/** Controller value to pan: 0 -> -100, 64 -> 0, 127 -> +100. */
double ccValueToPanPercent (int value);

/** Controller value to volume: 0 -> -96 dB, 127 -> +6 dB. */
double ccValueToVolumeDb (int value);

const InstrumentStructure::NoteEntry* findNoteEntry (const InstrumentStructure& structure, int note);

/** One name per layer of the note; unnamed layers are "Layer " + their 1-based number. */
juce::StringArray layerNamesForNote (const InstrumentStructure& structure, int note);

std::optional<RoundRobinSlot> roundRobinInfoForLayer (const InstrumentStructure& structure, int note, int layer);

/** The note's layers holding a region whose controller condition and lane match the given region's. */
std::vector<int> layersWithMatchingRegion (const InstrumentStructure& structure, int note, int regionIndex);

RegionLocation locateRegion (const InstrumentStructure& structure, bool drums, int regionIndex);

/** The edit rows shown for a selection of notes and layers (Drums) or of a group slot (Tone). */
std::vector<RegionEditState> collectRegionEditStates (const InstrumentStructure& structure, bool drums,
                                                      const std::vector<int>& notes, const std::vector<int>& layers,
                                                      const RegionRemovalScope& groupScope);

/** The first entry whose name or label is the name (exact). */
const InstrumentStructure::GroupEntry* findGroupEntryByName (const InstrumentStructure& structure,
                                                             const juce::String& name);

/** The entry a list group stands for: the one of the id unless the trimmed name contradicts it (names and
    labels compared ignoring case), then the first entry of that name; an id that names nothing (or one below
    1) falls back to the name. Null when neither finds one. */
const InstrumentStructure::GroupEntry* findGroupEntry (const InstrumentStructure& structure, int groupId,
                                                       const juce::String& groupName);

/** The first entry whose own regions or lanes hold the region. */
const InstrumentStructure::GroupEntry* findGroupEntryHoldingRegion (const InstrumentStructure& structure,
                                                                    int regionIndex);

/** The layer's own and lane regions: non-negative, ascending, each once. */
std::vector<int> layerRegionIndices (const InstrumentStructure::LayerEntry& layer);

/** Removes the index from every entry's own and lane lists; no lane is dropped. */
void removeRegionFromGroups (InstrumentStructure& structure, int regionIndex);

void dropEmptyRoundRobinCopies (InstrumentStructure::GroupEntry& entry);

/** A lone first sequential lane without own regions becomes the own list again. */
void collapseSingleFirstCopy (InstrumentStructure::GroupEntry& entry);

/** Own regions move into the sequential lane at position 1. */
void moveOwnRegionsToFirstCopy (InstrumentStructure::GroupEntry& entry);

/** Every sequential lane takes the largest sequential position as its count. */
void syncSequentialCopyCounts (InstrumentStructure::GroupEntry& entry);

/** The sequential lane at the position (at least 1), inserted in position order when missing. */
InstrumentStructure::RoundRobinCopy& findOrAddSequentialCopy (InstrumentStructure::GroupEntry& entry, int position);

/** Tone: moves the state's region to its round-robin position, within its family or its group's lanes. */
bool setRegionRoundRobinPosition (InstrumentStructure& structure, const RegionEditState& state,
                                  const juce::String& groupName);

/** Drums: moves the state's region to its position among its layer's lanes. */
bool setLayerRegionRoundRobinPosition (InstrumentStructure& structure, const RegionEditState& state);

/** Replaces the rows by the edits and moves regions whose position changed; true when a move happened. */
bool applyRegionEditStates (InstrumentStructure& structure, const std::vector<RegionEditState>& edits, bool drums,
                            const juce::String& groupName);
} // namespace orvella
