#pragma once

#include "Document/SfzDocument.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Model/PlaybackInstrument.h"

namespace orvella::sfz
{
/** A minimal document for the instrument's regions, one group holding them all, named after the instrument
    with " Tone" or " Drums" beside it (a file that does not exist yet). Used when an instrument changes
    playback mode. */
SfzDocument makeDocumentFromRegions (const engine::PlaybackInstrument& instrument, InstrumentPlaybackMode mode);
} // namespace orvella::sfz
