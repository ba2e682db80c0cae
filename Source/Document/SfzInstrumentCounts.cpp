#include "Document/SfzInstrumentCounts.h"

#include "Document/SfzReader.h"
#include "Document/SfzSamplePaths.h"
#include "Library/LibraryFileAccess.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace orvella::sfz
{
void countRegionsAndSamples (const SfzDocument& document, int& regions, int& samples, double& sizeMb,
                             const library_scan::CancelCheck& isCancelled)
{
    regions = 0;
    samples = 0;
    sizeMb = 0.0;

    juce::String defaultPath;
    std::optional<juce::String> globalSample, groupSample;
    std::unordered_set<std::string> distinct;
    struct Resolved
    {
        std::string path; // empty: no such file
        juce::int64 bytes = 0;
    };
    std::unordered_map<std::string, Resolved> resolvedSamples; // by lookup
    juce::int64 bytes = 0;
    const juce::File sfzFile (document.sourcePath);

    for (const auto& section : document.sections)
    {
        if (isCancelled != nullptr && isCancelled())
            return;

        switch (section.type)
        {
            case SfzSectionType::Control:
                if (section.hasOpcode ("default_path"))
                    defaultPath = section.getOpcode ("default_path");
                break;
            case SfzSectionType::Global:
                if (section.hasOpcode ("sample"))
                    globalSample = section.getOpcode ("sample");

                break;
            case SfzSectionType::Group:
                groupSample.reset();

                if (section.hasOpcode ("sample"))
                    groupSample = section.getOpcode ("sample");
                break;
            case SfzSectionType::Region:
            {
                const auto sample = section.hasOpcode ("sample")
                                        ? section.getOpcode ("sample")
                                        : groupSample.value_or (globalSample.value_or (juce::String()));

                if (sample.trim().isEmpty())
                    break;

                ++regions;

                // Regions share samples: each (default_path, sample) is resolved once.
                const auto lookup = (defaultPath + "\n" + sample).toStdString();
                auto known = resolvedSamples.find (lookup);

                if (known == resolvedSamples.end())
                {
                    const auto resolved = resolveSampleFile (sfzFile, defaultPath, sample);
                    Resolved entry;

                    if (resolved.getFullPathName().isNotEmpty())
                        if (const auto size = library::findLibraryFileSize (resolved))
                            entry = { resolved.getFullPathName().toStdString(), *size };

                    known = resolvedSamples.emplace (lookup, std::move (entry)).first;
                }

                if (!known->second.path.empty() && distinct.insert (known->second.path).second)
                    bytes += known->second.bytes;
                break;
            }
            default:
                break;
        }
    }

    samples = (int)distinct.size();
    sizeMb = (double)bytes / 1048576.0;
}

library_scan::InstrumentCounts countInstrumentFile (const juce::File& file,
                                                    const library_scan::CancelCheck& isCancelled)
{
    library_scan::InstrumentCounts counts;
    const auto layout = readFileMark (file).layout;
    counts.type = layout == SfzMarkedLayout::drums ? "Drums" : layout == SfzMarkedLayout::tone ? "Tone" : "";
    const auto result = readSfzFile (file.getFullPathName());

    if (result.error.isEmpty())
        countRegionsAndSamples (result.document, counts.regions, counts.samples, counts.sizeMb, isCancelled);

    return counts;
}
} // namespace orvella::sfz
