#pragma once

#include "Document/SfzDocument.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/PlaybackInstrument.h"

namespace orvella::sfz
{
// How a file Orvella did not write sounds, written back as the SFZ format's own opcodes, so that the
// saved file reads back (in the same reading) to the same sound. The region writes what only it
// holds; its group's record writes what the regions share; settling a region under its group's
// record removes what the record now decides.

/** Appends a region's own sound: its level details and velocity curve, its amplitude envelope and
    filters, its filter and pitch tracking, the bend, the controller routes, envelope changes, LFOs and
    envelopes, and what its group's record does not hold for it. */
void writeStandardRegionSound (SfzSection& region, const engine::PlaybackRegion& source);

/** Replaces Orvella's sound opcodes in a group section with the format's: velocity tracking, and where
    the record holds them for all its regions the amplitude envelope, the filters with the filter
    envelope, the pitch envelope and the SFZ 1 LFOs. */
void writeStandardGroupSound (SfzSection& group, const GroupRuntimeSettings& settings);

/** A region under a group whose record is `settings`: what the record decides (an envelope or the
    filters it overrides) leaves the region, which keeps a filter type of its own the record plays;
    its volume and pan become whole levels, as the format reads a region's own values. */
void settleStandardRegionSound (SfzSection& region, const GroupRuntimeSettings& settings);
} // namespace orvella::sfz
