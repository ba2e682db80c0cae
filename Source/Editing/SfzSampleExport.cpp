#include "Editing/SfzSampleExport.h"

#include "Document/SfzSamplePaths.h"
#include "Document/SfzStandardScopes.h"
#include "Document/SfzText.h"
#include "Document/SfzValueParsers.h"
#include "Editing/SfzGroupTransforms.h"
#include "Library/LibraryFileAccess.h"
#include "Library/SettingsFolders.h"
#include "Model/FxRackOpcodes.h"
#include "Samples/Pcm16SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace orvella::sfz
{
namespace
{
using engine::PlaybackInstrument;
using engine::PlaybackRegion;

bool validIndex (const PlaybackInstrument& instrument, int index)
{
    return index >= 0 && index < (int)instrument.regions.size();
}

juce::String sourcePathOf (const PlaybackRegion& region)
{
    return region.sample != nullptr ? region.sample->path : region.filePath;
}

bool heldOnlyInMemory (const PlaybackRegion& region)
{
    return region.sample != nullptr && engine::isHeldOnlyInMemory (*region.sample);
}

/** A region whose sound the player makes: its generator name stays its sample, nothing is copied. */
bool isGenerated (const PlaybackRegion& region)
{
    return region.playback.generator != StandardGenerator::None;
}

juce::File samplesFolderFor (const juce::File& destination)
{
    return destination.getParentDirectory().getChildFile (destination.getFileNameWithoutExtension() + " Samples");
}

/** The last part of a path whichever separator it uses. */
juce::String fileNameOf (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

/** The region sections in order, found once: an instrument of thousands of regions sets each one's sample. */
std::vector<SfzSection*> regionSectionsOf (SfzDocument& document)
{
    std::vector<SfzSection*> regions;

    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Region)
            regions.push_back (&section);

    return regions;
}

void setSample (const std::vector<SfzSection*>& regions, size_t k, const juce::String& path)
{
    if (k < regions.size() && text::trimmed (path).isNotEmpty())
        regions[k]->setOpcode ("sample", text::trimmed (path));
}

void setError (juce::String* error, const juce::String& message)
{
    if (error != nullptr)
        *error = message;
}
} // namespace

juce::String makeUniqueSampleFileName (const juce::String& sourcePath, const juce::StringArray& usedNames,
                                       int regionIndex, const juce::String& requiredExtension)
{
    // The name comes from another file's name: keep it a plain name inside the samples folder.
    auto fileName = juce::File::createLegalFileName (fileNameOf (sourcePath));

    if (fileName == "." || fileName == "..")
        fileName = {};

    const auto dot = fileName.lastIndexOfChar ('.');

    auto extension = requiredExtension;

    if (extension.isEmpty())
        extension = dot > 0 ? fileName.substring (dot) : juce::String (".wav");

    auto base = dot > 0 ? fileName.substring (0, dot) : (dot == 0 ? juce::String() : fileName);

    if (base.isEmpty())
        base = "Sample " + juce::String (regionIndex + 1);

    auto name = base + extension;

    for (int n = 2; usedNames.contains (name); ++n)
        name = base + " " + juce::String (n) + extension;

    return name;
}

namespace
{
// JUCE's float path scales by 2^31 - 1 and then drops the low bits, one step low for every positive
// value; 16-bit values go over as exact integers instead, so a 16-bit source is written unchanged.
bool writeSixteenBit (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio, int frames)
{
    constexpr int blockFrames = 4096;
    const auto channels = (size_t)audio.getNumChannels();
    std::vector<std::vector<int>> blocks (channels, std::vector<int> (blockFrames));
    std::vector<const int*> pointers (channels + 1, nullptr);

    for (int start = 0; start < frames; start += blockFrames)
    {
        const int count = std::min (blockFrames, frames - start);

        for (size_t c = 0; c < channels; ++c)
        {
            for (int i = 0; i < count; ++i)
            {
                const auto value = juce::jlimit (-32768, 32767, juce::roundToInt (audio.getSample ((int)c, start + i) * 32768.0));
                blocks[c][(size_t)i] = value * 65536;
            }

            pointers[c] = blocks[c].data();
        }

        if (!writer.write (pointers.data(), count))
            return false;
    }

    return true;
}
} // namespace

bool exportWav (const engine::SampleData& sample, const juce::File& target, juce::String* error, int bitsPerSample)
{
    juce::AudioBuffer<float> scratch;
    const auto& audio = engine::wholeAudioOf (sample, scratch);
    if (audio.getNumChannels() < 1 || audio.getNumSamples() < sample.frames || sample.frames < 0)
    {
        setError (error, SfzSampleExportMessages::sourceUnavailable);
        return false;
    }

    if (!target.getParentDirectory().createDirectory())
    {
        setError (error, SfzSampleExportMessages::couldNotCreateFolder);
        return false;
    }

    // Written beside the target first, so a failed write never leaves a damaged file under its name.
    juce::TemporaryFile temporary (target);

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (!stream->openedOk() || !stream->setPosition (0) || stream->truncate().failed())
        {
            setError (error, SfzSampleExportMessages::couldNotCreateFile);
            return false;
        }

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sample.sampleRate,
                                                                                 (unsigned int)audio.getNumChannels(),
                                                                                 bitsPerSample == 16 ? 16 : 24, {}, 0));

        if (writer == nullptr)
        {
            setError (error, SfzSampleExportMessages::couldNotCreateWriter);
            return false;
        }

        stream.release(); // the writer owns it now

        const bool written = bitsPerSample == 16 ? writeSixteenBit (*writer, audio, sample.frames)
                                                 : writer->writeFromAudioSampleBuffer (audio, 0, sample.frames);

        if (!written || !writer->flush())
        {
            setError (error, SfzSampleExportMessages::couldNotWriteFile);
            return false;
        }
    }

    if (!temporary.overwriteTargetFileWithTemporary())
    {
        setError (error, SfzSampleExportMessages::couldNotWriteFile);
        return false;
    }

    return true;
}

bool exportSamplesForDocument (SfzDocument& document, const PlaybackInstrument* instrument,
                               const std::vector<int>& regionOrder, const juce::File& destination, juce::String* error)
{
    if (instrument != nullptr)
    {
        if (!copySamplesBeside (document, *instrument, regionOrder, destination, error))
            return false;
        clampLoopEnds (document, *instrument, regionOrder);
    }

    setGlobalLabelFromFile (document, destination);
    removeDefaultPath (document);
    return true;
}

bool copySamplesBeside (SfzDocument& document, const PlaybackInstrument& instrumentIn,
                        const std::vector<int>& regionOrder, const juce::File& destination, juce::String* error)
{
    const auto* instrument = &instrumentIn;
    const auto folder = samplesFolderFor (destination);

    if (!folder.createDirectory())
    {
        setError (error, SfzSampleExportMessages::couldNotCreateFolder);
        return false;
    }

    // Files the instrument itself reads: a copy must never land on one of them (re-exporting next to the
    // original samples would otherwise overwrite a source before it is read).
    std::set<juce::String> sourceFiles;

    for (const auto& region : instrument->regions)
        if (!heldOnlyInMemory (region) && !isGenerated (region) && sourcePathOf (region).isNotEmpty())
            sourceFiles.insert (juce::File (sourcePathOf (region)).getFullPathName());

    std::map<juce::String, juce::String> written;
    juce::StringArray usedNames;
    const auto regions = regionSectionsOf (document);

    for (size_t k = 0; k < regionOrder.size(); ++k)
    {
        const auto i = regionOrder[k];

        if (!validIndex (*instrument, i))
            continue;

        const auto& region = instrument->regions[(size_t)i];
        if (isGenerated (region))
            continue;
        const auto path = sourcePathOf (region);
        const bool memory = heldOnlyInMemory (region);
        const bool exists = !memory && path.isNotEmpty() && library::libraryFileExists (juce::File (path));
        const bool ksf = juce::File (path).hasFileExtension ("ksf");

        if (!exists && region.sample == nullptr)
            continue;

        const auto key =
            memory ? "owned-pcm:" + juce::String::toHexString ((juce::pointer_sized_int)region.sample.get()) : path;

        if (const auto found = written.find (key); found != written.end())
        {
            setSample (regions, k, found->second);
            continue;
        }

        const auto extension = (ksf || memory || !exists) ? juce::String (".wav") : juce::String();
        const auto source = exists ? juce::File (path) : juce::File();
        auto name = makeUniqueSampleFileName (path, usedNames, i, extension);
        auto target = folder.getChildFile (name);
        auto reserved = usedNames;

        while (target != source && sourceFiles.count (target.getFullPathName()) > 0)
        {
            reserved.add (name);
            name = makeUniqueSampleFileName (path, reserved, i, extension);
            target = folder.getChildFile (name);
        }

        if (!target.isAChildOf (folder))
        {
            setError (error, SfzSampleExportMessages::couldNotCopy);
            return false;
        }

        bool ok = false;

        if (ksf || memory || !exists)
            ok = region.sample != nullptr && exportWav (*region.sample, target, error);
        else
            ok = target == source || library::copyLibraryFile (source, target);

        if (!ok)
        {
            if (error != nullptr && error->isEmpty())
                *error = SfzSampleExportMessages::couldNotCopy;

            return false;
        }

        usedNames.add (name);
        const auto relative = folder.getFileName() + "/" + name;
        written[key] = relative;
        setSample (regions, k, relative);
    }

    return true;
}

bool hasTemporarySamples (const PlaybackInstrument& instrument, const std::vector<int>& regionOrder)
{
    const auto temp = library_settings::getTemporaryFolder();

    for (const auto i : regionOrder)
    {
        if (!validIndex (instrument, i))
            continue;

        const auto& region = instrument.regions[(size_t)i];
        if (isGenerated (region))
            continue;
        const auto path = sourcePathOf (region);
        if (heldOnlyInMemory (region) || (region.sample != nullptr && region.sample->path.isEmpty()) ||
            (path.isNotEmpty() && juce::File (path).isAChildOf (temp)))
            return true;
    }

    return false;
}

bool prepareDocumentForSave (SfzDocument& document, const PlaybackInstrument* instrument,
                             const std::vector<int>& regionOrder, const juce::File& destination, juce::String* error)
{
    if (instrument == nullptr)
    {
        setGlobalLabelFromFile (document, destination);
        removeDefaultPath (document);
        return true;
    }

    if (hasTemporarySamples (*instrument, regionOrder))
    {
        setError (error, SfzSampleExportMessages::temporarySamples);
        return false;
    }

    makeSamplePathsRelative (document, *instrument, regionOrder, destination);
    clampLoopEnds (document, *instrument, regionOrder);
    setGlobalLabelFromFile (document, destination);
    removeDefaultPath (document);
    return true;
}

void keepReachingSamplePaths (SfzDocument& document, const PlaybackInstrument& instrument,
                              const std::vector<int>& regionOrder, const juce::File& destination, bool absolute)
{
    // Which regions name a file other than the one they play, read from where the text will be.
    std::vector<std::pair<size_t, juce::String>> renamed;
    forEachStandardRegion (document,
                           [&] (const StandardScopes& scopes, const StandardRegionPlace& place)
                           {
                               const auto k = (size_t)place.regionOrdinal;
                               if (k >= regionOrder.size() || !validIndex (instrument, regionOrder[k]))
                                   return;
                               const auto& region = instrument.regions[(size_t)regionOrder[k]];
                               const auto played = sourcePathOf (region);
                               if (isGenerated (region) || played.isEmpty())
                                   return;

                               const auto* text = scopes.find ("sample");
                               const auto* folder = scopes.findControl ("default_path");
                               const auto named = text != nullptr ? resolveSampleFile (destination, folder != nullptr ? *folder : juce::String(), *text)
                                                                  : juce::File();
                               if (named == juce::File (played))
                                   return;

                               // Named from the folder the default path leads to, which the text keeps.
                               auto base = destination.getParentDirectory();
                               if (folder != nullptr && normaliseSampleFolder (*folder).isNotEmpty())
                                   base = base.getChildFile (normaliseSampleFolder (*folder));
                               auto path = juce::File (played).getRelativePathFrom (base).replaceCharacter ('\\', '/');
                               if (absolute || resolveSampleFile (destination, folder != nullptr ? *folder : juce::String(), path) != juce::File (played))
                                   path = juce::File (played).getFullPathName();
                               renamed.emplace_back (k, path);
                           });

    if (renamed.empty())
        return;
    const auto regions = regionSectionsOf (document);
    for (const auto& [k, path] : renamed)
        setSample (regions, k, path);
}

void applyRegionSamplePaths (SfzDocument& document, const PlaybackInstrument* instrument,
                             const std::vector<int>& regionOrder)
{
    if (instrument != nullptr)
    {
        const auto regions = regionSectionsOf (document);

        const juce::File instrumentFile (juce::File::isAbsolutePath (instrument->sourcePath) ? instrument->sourcePath
                                                                                             : juce::String());

        for (size_t k = 0; k < regionOrder.size(); ++k)
        {
            if (!validIndex (*instrument, regionOrder[k]))
                continue;

            const auto& region = instrument->regions[(size_t)regionOrder[k]];
            if (isGenerated (region))
                continue;
            const auto missing = region.sample == nullptr && instrumentFile != juce::File() &&
                                 juce::File::isAbsolutePath (region.filePath);
            setSample (regions, k,
                       missing ? samplePathRelativeTo (region.filePath, instrumentFile) : sourcePathOf (region));
        }

        clampLoopEnds (document, *instrument, regionOrder);
    }

    removeDefaultPath (document);
}

void makeSamplePathsRelative (SfzDocument& document, const PlaybackInstrument& instrument,
                              const std::vector<int>& regionOrder, const juce::File& destination)
{
    const auto regions = regionSectionsOf (document);

    for (size_t k = 0; k < regionOrder.size(); ++k)
        if (validIndex (instrument, regionOrder[k]) && !isGenerated (instrument.regions[(size_t)regionOrder[k]]))
            setSample (regions, k,
                       samplePathRelativeTo (sourcePathOf (instrument.regions[(size_t)regionOrder[k]]), destination));
}

juce::String samplePathRelativeTo (const juce::String& path, const juce::File& destination)
{
    if (path.isEmpty())
        return {};

    return juce::File (path).getRelativePathFrom (destination.getParentDirectory()).replaceCharacter ('\\', '/');
}

void clampLoopEnds (SfzDocument& document, const PlaybackInstrument& instrument, const std::vector<int>& regionOrder)
{
    size_t k = 0;

    for (auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Region)
            continue;

        const auto i = k < regionOrder.size() ? regionOrder[k] : -1;
        ++k;

        if (!validIndex (instrument, i) || !section.hasOpcode ("loop_end"))
            continue;

        const auto& sample = instrument.regions[(size_t)i].sample;

        if (sample == nullptr || sample->frames <= 0)
            continue;

        const auto value = parseInteger (section.getOpcode ("loop_end"));

        if (!value.has_value())
            continue;

        const auto clamped = juce::jlimit (0, sample->frames - 1, *value);

        if (clamped != *value)
            section.setOpcode ("loop_end", juce::String (clamped));
    }
}

void setGlobalLabelFromFile (SfzDocument& document, const juce::File& destination)
{
    const auto label = text::trimmed (destination.getFileNameWithoutExtension());

    if (label.isNotEmpty())
        findOrAddGlobalSection (document).setOpcode ("global_label", label);
}

void removeDefaultPath (SfzDocument& document)
{
    std::vector<SfzSection> kept;
    kept.reserve (document.sections.size());

    for (auto& section : document.sections)
    {
        if (section.type == SfzSectionType::Control)
        {
            section.removeOpcode ("default_path");

            if (section.opcodes.empty())
                continue;
        }

        kept.push_back (std::move (section));
    }

    document.setSections (std::move (kept));
}
} // namespace orvella::sfz
