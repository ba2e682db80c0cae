#include "Import/ImportSampleMapRegion.h"

#include "Import/ImportBytes.h"
#include "Import/ImportOpcodeSetters.h"

namespace orvella::engine
{
void writeSampleMapRegionHead (sfz::SfzSection& region, const SampleMapRegion& values)
{
    region.setOpcode ("sample", values.sample.getFullPathName());
    region.setOpcode ("region_label", fileBaseName (values.sample));
    setIntegerUnlessDefault (region, "lokey", values.lowKey, 0);
    setIntegerUnlessDefault (region, "hikey", values.highKey, 127);
    setIntegerUnlessDefault (region, "lovel", values.lowVelocity, 0);
    setIntegerUnlessDefault (region, "hivel", values.highVelocity, 127);
    setIntegerUnlessDefault (region, "pitch_keycenter", values.rootKey, 60);
    setNumberUnlessDefault (region, "tune", values.tune, 0.0);
    setNumberUnlessDefault (region, "volume", values.volume, 0.0);
    setNumberUnlessDefault (region, "pan", values.pan, 0.0);
}

void writeSampleMapRegionPositions (sfz::SfzSection& region, const SampleMapRegion& values)
{
    setIntegerUnlessDefault (region, "offset", values.start, 0);

    if (values.end && *values.end > values.start)
        region.setOpcode ("end", juce::String (*values.end));

    if (values.loopEnabled && values.loopEnd > values.loopStart)
    {
        region.setOpcode ("loop_mode", "loop_continuous");
        region.setOpcode ("loop_start", juce::String (values.loopStart));
        region.setOpcode ("loop_end", juce::String (values.loopEnd));
    }
}
} // namespace orvella::engine
