#include "Import/KmpConversion.h"

#include "Document/OpcodesFormatting.h"
#include "Import/ImportBytes.h"
#include "Import/ImportOpcodeSetters.h"
#include "Import/ImportSampleText.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace orvella::engine
{
namespace
{
int offsetOf (const KmpImportResult& kmp, const KsfSampleRecord& ksf)
{
    if (kmp.secondStartAllowed && ksf.secondStartAllowed)
        return juce::jmax (ksf.start, ksf.secondStart);

    return ksf.start;
}

void writeRegion (sfz::SfzSection& region, const KmpImportResult& kmp, const KmpRegion& r, const KsfSampleRecord& ksf,
                  const juce::String& sampleText)
{
    region.setOpcode ("sample", sampleText);
    region.setOpcode ("region_label", ksf.name.isNotEmpty() ? ksf.name : r.ksfFileName);
    setIntegerUnlessDefault (region, "lokey", r.lowKey, 0);
    setIntegerUnlessDefault (region, "hikey", r.highKey, 127);
    setIntegerUnlessDefault (region, "pitch_keycenter", r.rootKey, 60);
    setIntegerUnlessDefault (region, "tune", r.tune, 0);
    if (r.level != 0)
        region.setOpcode ("volume", kmpVolumeText (r.level));
    setIntegerUnlessDefault (region, "pan", r.pan, 0);
    if (!r.keyTracking)
        region.setOpcode ("pitch_keytrack", "0");
    if (const auto offset = offsetOf (kmp, ksf); offset >= 1)
        region.setOpcode ("offset", juce::String (offset));

    if (ksf.loops)
    {
        region.setOpcode ("loop_mode", "loop_continuous");
        region.setOpcode ("loop_start", juce::String (ksf.loopStart));
        region.setOpcode ("loop_end", juce::String (ksf.loopEnd));
    }
}
} // namespace

juce::String kmpVolumeText (int level)
{
    const auto g = 1.0 + juce::jlimit (-99, 99, level) / 99.0;
    const auto db = g <= 0.0 ? -96.0 : juce::jmax (-96.0, 20.0 * std::log10 (g));

    return sfz::fixedNotation (db, 6);
}

std::optional<juce::File> findKsfFile (const juce::File& kmpFile, const juce::String& ksfName, SampleNameSearch& search)
{
    const auto folder = kmpFile.getParentDirectory();

    if (auto beside = findChildIgnoringCase (folder, ksfName))
        return beside;

    if (const auto named = findChildIgnoringCase (folder, kmpFile.getFileNameWithoutExtension(), true))
        if (auto inside = findChildIgnoringCase (*named, ksfName))
            return inside;

    return search.find (foreignFileName (ksfName));
}

KmpConversionResult convertKmpFiles (const juce::Array<juce::File>& kmpFiles)
{
    KmpConversionResult result;

    if (kmpFiles.isEmpty())
    {
        result.error = korg_texts::noFiles;
        return result;
    }

    result.name = kmpFiles.size() == 1 ? fileBaseName (kmpFiles[0]) : juce::String ("Imported KMP Sample Maps");
    const juce::File documentFile (kmpFiles[0].getFullPathName());
    result.document.sourcePath = documentFile.getFullPathName();

    // Each folder is walked at most once, however many files and samples it is searched for.
    std::map<juce::String, std::unique_ptr<SampleNameSearch>> searches;

    struct DecodedKsf
    {
        KsfSampleRecord info; // its audio moves to the first record made from it
        int record = -1;
    };
    std::map<juce::String, DecodedKsf> decoded;
    std::set<juce::String> keys;
    // A key is resolved on disk once per name: the names are of samples held in memory, so each
    // resolution fails through every extension and a scan of the folder.
    std::map<juce::String, juce::String> keyOfText;

    for (const auto& kmpFile : kmpFiles)
    {
        const auto kmp = readKmpMultisample (kmpFile);

        if (kmp.error.isNotEmpty())
        {
            result.warnings += kmp.error + "\n";
            continue;
        }

        const auto groupName = kmp.name.isNotEmpty() ? kmp.name : fileBaseName (kmpFile);
        result.document.addSection (sfz::SfzSectionType::Group, 0).setOpcode ("group_label", groupName);

        auto& search = searches[kmpFile.getParentDirectory().getFullPathName()];
        if (search == nullptr)
            search = std::make_unique<SampleNameSearch> (kmpFile.getParentDirectory());

        const auto sampleFolder = kmpFile.getParentDirectory()
                                      .getChildFile ("Imported Korg Samples")
                                      .getChildFile ("./" + kmpFile.getFileNameWithoutExtension());

        for (const auto& region : kmp.regions)
        {
            const auto ksfFile = findKsfFile (kmpFile, region.ksfFileName, *search);

            if (!ksfFile || ksfFile->isDirectory())
            {
                result.warnings += groupName + korg_texts::sampleNotFound + region.ksfFileName + "\n";
                continue;
            }

            // Each file is decoded once, and each key holds its audio once, however many regions name it:
            // a small sample map naming one large sample many times must not multiply it in memory.
            auto [cached, firstUse] = decoded.try_emplace (ksfFile->getFullPathName());
            if (firstUse)
                cached->second.info = readKsfSample (*ksfFile);
            auto& ksf = cached->second;

            if (ksf.info.error.isNotEmpty())
            {
                result.warnings += groupName + ": " + ksf.info.error + "\n";
                continue;
            }

            // Never created on disk: the name only keys the sample held in memory.
            const auto samplePath = sampleFolder.getChildFile ("./" + foreignFileName (region.ksfFileName));
            const auto sampleText = importSampleText (documentFile, samplePath);
            writeRegion (result.document.addSection (sfz::SfzSectionType::Region, 0), kmp, region, ksf.info,
                         sampleText);

            auto [knownKey, newText] = keyOfText.try_emplace (sampleText);
            if (newText)
                knownKey->second = importSampleKey (documentFile, sampleText);
            const auto& key = knownKey->second;
            if (!keys.insert (key).second)
                continue;

            if (ksf.record < 0)
            {
                ksf.record = (int)result.samples.size();
                result.samples.push_back ({ key, std::move (ksf.info.audio), ksf.info.sampleRate, {}, -1 });
            }
            else
            {
                auto audio = result.samples[(size_t)ksf.record].audio;
                result.samples.push_back ({ key, std::move (audio), ksf.info.sampleRate, {}, -1 });
            }
        }
    }

    if (result.samples.empty())
        result.error = korg_texts::noRegions;

    return result;
}
} // namespace orvella::engine
