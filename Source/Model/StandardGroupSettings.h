#pragma once

#include "Document/SfzDocument.h"
#include "Model/CompiledInstrument.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/PlaybackInstrument.h"

#include <vector>

namespace orvella::sfz
{
/** The settings a group of a file Orvella did not write starts from: the SFZ format's defaults (no
    filter, no modulation but the format's velocity tracking, the format's amplitude envelope with its
    1 ms release, a bend of two semitones), none of a playback mode's. */
GroupRuntimeSettings standardBaseSettings();

/** The record of a group or drum note of such a file: the base with what its section says about
    triggering, then the sound its regions agree on. Where they differ the record holds the first
    region's values, says so (the envelope override flags are off, the mixed flags on) and each region
    keeps playing its own. `regions` are the regions the record governs; with levelInRecord (Tone groups)
    the headers' volume and pan are the record's, as shareStandardLevelsWithGroups left them. */
GroupRuntimeSettings readStandardGroupSettings (const SfzSection* groupSection,
                                                const std::vector<const engine::PlaybackRegion*>& regions,
                                                bool levelInRecord);

/** Tone: a group's record carries the volume and pan its headers give (readStandardGroupSettings with
    levelInRecord), its regions what theirs add to it. Drum notes leave the whole level in their regions,
    which several notes may share. */
void shareStandardLevelsWithGroups (engine::CompiledInstrument& instrument);

/** Marks in each region of such a file which parts its record holds for it (StandardSound::SharedPart):
    those on which every region of every record it plays under agrees. */
void markStandardSharedParts (engine::CompiledInstrument& instrument);

/** Every region index a drum note plays: its own, its layers' and their round-robin lanes'. */
std::vector<int> drumNoteRegions (const InstrumentStructure::NoteEntry& entry);
} // namespace orvella::sfz
