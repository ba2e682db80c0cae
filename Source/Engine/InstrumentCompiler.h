#pragma once

#include "Document/SfzDocument.h"
#include "Model/CompiledInstrument.h"
#include "Model/InstrumentPlaybackMode.h"

namespace orvella::sfz
{
/** Everything the engine needs to play a document in a mode: the compiled regions and the structure
    the editor shows (Tone groups with their lanes, or Drums notes with layers). Round robin, however
    the file spelled it, ends up in each region's round-robin fields. Leading warnings come first;
    the structure's own warnings only when asked for. Pure; never fails. */
engine::CompiledInstrument compileInstrument (const SfzDocument& document, InstrumentPlaybackMode mode,
                                              juce::String leadingWarnings, bool withStructureWarnings);
} // namespace orvella::sfz
