#pragma once

#include "Model/CompiledInstrument.h"
#include "Samples/SampleData.h"

#include <memory>

namespace orvella::engine
{
/** The name under which the sound a region's generator makes is shared: regions that would make the
    same sound share one. */
juce::String generatorKey (const CompiledRegion& region);

/** The sound of a region whose sample names a generator ("*sine", "*saw", ...), looped over its whole
    length: one cycle of the waveform, tuned so that the region's key centre plays that note's pitch
    and holding no partial above the audible band at the highest pitch the region plays; or a stretch
    of noise or of silence. Message thread or a load job. */
std::shared_ptr<const SampleData> makeGeneratedSample (const CompiledRegion& region, const juce::String& key);
} // namespace orvella::engine
