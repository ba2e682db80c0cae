#pragma once

#include "Model/CompiledInstrument.h"
#include "Model/InstrumentStructure.h"
#include "Model/RoundRobinRecords.h"

#include <vector>

namespace orvella
{
/** The note a compiled region is filed under in Drums mode: its single key, else its key centre
    when inside its range, else the nearer end (the low end on a tie). */
int drumNoteOf (const engine::CompiledRegion& region);

/** True when the label only names the note: "Note 36", "note_36", "NOTE-36". */
bool isDefaultNoteLabel (const juce::String& label, int note);

/** The entry of the note, appended (keys note..note, velocities 1..127) when missing. */
InstrumentStructure::NoteEntry& findOrAddNote (InstrumentStructure& structure, int note);

/** The note's layer with that key, appended when missing; an existing layer only gains the group number. */
InstrumentStructure::LayerEntry& findOrAddLayer (InstrumentStructure::NoteEntry& note, const juce::String& key,
                                                 const juce::String& groupKey, const juce::String& label,
                                                 int groupNumber);

/** groupKey + "::rr::" + the record's lane label. */
juce::String roundRobinLayerKey (const juce::String& groupKey, const sfz::RegionRoundRobinRecord& record);

/** The Drums structure of compiled regions: one note entry per note, a layer per group or per
    round-robin lane, lanes after a sequential first position gathered in the note's copies.
    records[i] is the round-robin record of region i's own section; a shorter list means none. */
InstrumentStructure buildDrumStructure (const std::vector<engine::CompiledRegion>& regions,
                                        const std::vector<sfz::RegionRoundRobinRecord>& records);

/** The Drums build for mode 1, else the given Tone structure. */
InstrumentStructure structureForMode (int mode, const std::vector<engine::CompiledRegion>& regions,
                                      const std::vector<sfz::RegionRoundRobinRecord>& records,
                                      InstrumentStructure&& toneStructure);
} // namespace orvella
