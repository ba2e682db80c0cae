#include "Import/YamahaConversion.h"

#include "Import/ImportDocumentCleanup.h"
#include "Import/ImportOpcodeSetters.h"
#include "Import/YamahaSampleExtraction.h"

namespace orvella::engine
{
namespace
{
void writeRegion (sfz::SfzSection& region, const YamahaKeyBank& bank, const juce::String& samplePath)
{
    region.setOpcode ("sample", samplePath);
    region.setOpcode ("region_label", juce::File (samplePath).getFileNameWithoutExtension());
    setIntegerUnlessDefault (region, "lokey", bank.lowKey, 0);
    setIntegerUnlessDefault (region, "hikey", bank.highKey, 127);
    setIntegerUnlessDefault (region, "lovel", bank.lowVelocity, 0);
    setIntegerUnlessDefault (region, "hivel", bank.highVelocity, 127);
    setIntegerUnlessDefault (region, "pitch_keycenter", bank.rootKey, 60);
    if (bank.keyTrackMode == 1)
        region.setOpcode ("pitch_keytrack", "0");

    const auto tune = (bank.fineTune - 64) * 1.5625 + (bank.coarseTune - 64) * 100.0;
    const auto volume = bank.level >= 1 ? (bank.level - 1) * 0.375 - 95.25 : -95.25;
    setNumberUnlessDefault (region, "tune", tune, 0.0);
    setNumberUnlessDefault (region, "volume", volume, 0.0);
    setIntegerUnlessDefault (region, "pan", bank.pan - 64, 0);

    if (bank.sampleStart != 0)
        region.setOpcode ("offset", juce::String (bank.sampleStart));
    if (bank.sampleEnd > bank.sampleStart)
        region.setOpcode ("end", juce::String (bank.sampleEnd));

    if (bank.loopMode != 1 && bank.loopStart < bank.loopEnd)
    {
        region.setOpcode ("loop_mode", bank.loopMode == 2 ? "loop_sustain" : "loop_continuous");
        region.setOpcode ("loop_start", juce::String (bank.loopStart));
        region.setOpcode ("loop_end", juce::String (bank.loopEnd));
    }
}
} // namespace

ConvertedDocument convertYamahaInstrumentToSfz (const juce::File& libraryFile)
{
    ConvertedDocument result;
    const auto map = readYamahaWaveformMap (libraryFile);
    result.warnings = map.warnings;

    if (map.error.isNotEmpty())
    {
        result.error = map.error;
        return result;
    }

    result.document.sourcePath = libraryFile.getFullPathName();
    bool anyRegion = false;

    // What this import writes, so that a failure leaves the library's folder as it found it.
    const auto folder = yamahaSampleFolder (libraryFile);
    const auto folderExisted = folder.exists();
    juce::StringArray written;
    const auto fail = [&] (const juce::String& error)
    {
        if (!folderExisted)
            written.add (folder.getFullPathName());
        removeWrittenFiles (written);
        result.error = error;
        result.document = {};
        return result;
    };

    for (size_t i = 0; i < map.waveforms.size(); ++i)
    {
        const auto& waveform = map.waveforms[i];
        const auto extracted = extractYamahaSamples (libraryFile, waveform, (int)i);
        written.addArray (extracted.samplePaths);

        if (extracted.error.isNotEmpty())
            return fail (extracted.error);

        result.document.addSection (sfz::SfzSectionType::Group, 0).setOpcode ("group_label", waveform.name);

        for (int k = 0; k < extracted.samplePaths.size(); ++k)
        {
            writeRegion (result.document.addSection (sfz::SfzSectionType::Region, 0), waveform.keyBanks[(size_t)k],
                         extracted.samplePaths[k]);
            anyRegion = true;
        }
    }

    if (!anyRegion)
        return fail (yamaha_texts::noRegions);

    result.name = libraryFile.getFileNameWithoutExtension();
    if (!folderExisted)
        written.add (folder.getFullPathName());
    result.writtenFiles = written;
    return result;
}
} // namespace orvella::engine
