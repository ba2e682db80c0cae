#include "Editing/SfzNewDocument.h"

#include "Samples/SampleData.h"

namespace orvella::sfz
{
SfzDocument makeDocumentFromRegions (const engine::PlaybackInstrument& instrument, InstrumentPlaybackMode mode)
{
    SfzDocument document;

    const juce::File source (instrument.sourcePath);
    const auto suffix = mode == InstrumentPlaybackMode::Drums ? " Drums" : " Tone";
    const auto target = source.getParentDirectory().getNonexistentChildFile (
        source.getFileNameWithoutExtension() + suffix, ".sfz", false);
    document.sourcePath = target.getFullPathName();

    document.addSection (SfzSectionType::Group, 0).setOpcode ("group_label", "Group 1");

    for (const auto& region : instrument.regions)
    {
        auto& section = document.addSection (SfzSectionType::Region, 0);
        section.setOpcode ("sample", region.sample != nullptr ? region.sample->path : region.filePath);
        section.setOpcode ("lokey", juce::String (region.keyLow));
        section.setOpcode ("hikey", juce::String (region.keyHigh));
        section.setOpcode ("lovel", juce::String (region.velocityLow));
        section.setOpcode ("hivel", juce::String (region.velocityHigh));
        section.setOpcode ("pitch_keycenter", juce::String (region.keyCenter));
        section.setOpcode ("offset", juce::String (region.offset));
        section.setOpcode ("loop_mode", region.loopEnabled ? "loop_continuous" : "no_loop");

        if (region.loopEnabled)
        {
            section.setOpcode ("loop_start", juce::String (region.loopStart));
            section.setOpcode ("loop_end", juce::String (std::max<std::int64_t> (0, region.loopEnd - 1)));
        }
    }

    return document;
}
} // namespace orvella::sfz
