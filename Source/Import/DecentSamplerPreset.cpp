#include "Import/DecentSamplerPreset.h"

#include "Import/DecentSamplerLibrary.h"
#include "Import/ImportOpcodeSetters.h"
#include "Import/ImportSampleMapRegion.h"
#include "Import/ImportTextNumbers.h"
#include "Library/RegularFileAccess.h"
#include "Library/SafeXmlReader.h"

#include <algorithm>
#include <cmath>

namespace orvella::engine
{
namespace
{
bool readsAsOn (const juce::String& text)
{
    return finiteNumber (text) > 0.0;
}

bool readsAsTrue (const juce::String& text)
{
    const auto first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

/** The number of a sample position, limited to the int range before it is rounded. */
int position (const juce::XmlElement& element, const char* attribute)
{
    return roundToIntClamped (element.getStringAttribute (attribute).getDoubleValue());
}

struct Sequence
{
    int length = 0, position = 0;
};

std::optional<Sequence> readSequence (const juce::XmlElement& element)
{
    if (!element.hasAttribute ("seqMode") && !element.hasAttribute ("seqLength") &&
        !element.hasAttribute ("seqPosition"))
        return std::nullopt;

    const auto mode = element.getStringAttribute ("seqMode").trim().toLowerCase();
    if (mode != "round_robin" && mode != "roundrobin")
        return Sequence{};

    return Sequence{ juce::jmax (0, leadingInteger (element.getStringAttribute ("seqLength"))),
                     juce::jmax (0, leadingInteger (element.getStringAttribute ("seqPosition"))) };
}

int integerAttribute (const juce::XmlElement& element, const char* name, int absent)
{
    return element.hasAttribute (name) ? leadingInteger (element.getStringAttribute (name)) : absent;
}

DecentSamplerSample readSample (const juce::XmlElement& element, const DecentSamplerGroup& group)
{
    DecentSamplerSample sample;
    sample.path = element.getStringAttribute ("path").trim();
    sample.rootNote = integerAttribute (element, "rootNote", 60);
    sample.lowNote = integerAttribute (element, "loNote", 0);
    sample.highNote = integerAttribute (element, "hiNote", 127);
    sample.lowVelocity = integerAttribute (element, "loVel", 0);
    sample.highVelocity = integerAttribute (element, "hiVel", 127);
    sample.start = position (element, "start");
    sample.hasEnd = element.hasAttribute ("end");
    sample.end = sample.hasEnd ? position (element, "end") : 0;
    sample.loopEnabled = readsAsTrue (element.getStringAttribute ("loopEnabled"));
    sample.loopStart = position (element, "loopStart");
    sample.loopEnd = position (element, "loopEnd");
    sample.tuning = finiteNumber (element.getStringAttribute ("tuning"));
    sample.volume =
        element.hasAttribute ("volume") ? decentSamplerLevelToDecibels (element.getStringAttribute ("volume")) : 0.0;
    sample.pan = finiteNumber (element.getStringAttribute ("pan"));
    sample.pitchKeyTrack = element.hasAttribute ("pitchKeyTrack")
                               ? readsAsOn (element.getStringAttribute ("pitchKeyTrack"))
                               : group.pitchKeyTrack.value_or (true);
    sample.trigger = element.getStringAttribute ("trigger", "attack").trim().toLowerCase();

    const auto own = readSequence (element).value_or (Sequence{});
    const bool inherit = own.length == 0 && own.position == 0;
    sample.sequenceLength = inherit ? group.sequenceLength : own.length;
    sample.sequencePosition = inherit ? group.sequencePosition : own.position;
    return sample;
}

std::optional<double> optionalNumber (const juce::XmlElement& element, const char* name)
{
    if (!element.hasAttribute (name))
        return std::nullopt;
    return finiteNumber (element.getStringAttribute (name));
}

bool isAbsoluteForeignPath (const juce::String& path)
{
    return path.startsWithChar ('\\') || path.startsWithChar ('/') || path[1] == ':';
}
} // namespace

double decentSamplerLevelToDecibels (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.endsWithIgnoreCase ("db"))
        return finiteNumber (trimmed.dropLastCharacters (2).trim());

    const auto gain = finiteNumber (trimmed);
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -96.0;
}

DecentSamplerImportResult readDecentSamplerPreset (const juce::File& presetFile)
{
    DecentSamplerImportResult result;
    result.name = presetFile.getFileNameWithoutExtension();

    if (!library::isRegularFile (presetFile))
    {
        result.error = decent_sampler_texts::presetNotFound;
        return result;
    }

    const auto root = library::parseSafeXmlFile (presetFile, DecentSamplerLimits::maxPresetBytes);
    if (root == nullptr || !library::tagNameEquals (*root, "DecentSampler"))
    {
        result.error = decent_sampler_texts::notAPreset;
        return result;
    }

    const auto* groups = library::findFirstChild (*root, "groups");
    if (groups == nullptr)
    {
        result.error = decent_sampler_texts::noSampleGroups;
        return result;
    }

    for (auto* groupElement : groups->getChildIterator())
    {
        if (!library::tagNameEquals (*groupElement, "group"))
            continue;

        DecentSamplerGroup group;
        group.name = groupElement->getStringAttribute ("name").trim();
        if (group.name.isEmpty())
            group.name = "Group " + juce::String (result.groups.size() + 1);
        if (groupElement->hasAttribute ("volume"))
            group.volume = decentSamplerLevelToDecibels (groupElement->getStringAttribute ("volume"));
        group.pan = optionalNumber (*groupElement, "pan");
        group.tuning = optionalNumber (*groupElement, "groupTuning");
        if (groupElement->hasAttribute ("pitchKeyTrack"))
            group.pitchKeyTrack = readsAsOn (groupElement->getStringAttribute ("pitchKeyTrack"));
        const auto sequence = readSequence (*groupElement).value_or (Sequence{});
        group.sequenceLength = sequence.length;
        group.sequencePosition = sequence.position;

        for (auto* sampleElement : groupElement->getChildIterator())
        {
            if (!library::tagNameEquals (*sampleElement, "sample"))
                continue;

            auto sample = readSample (*sampleElement, group);
            if (sample.path.isEmpty())
                result.warnings << group.name << ": sample without a path was skipped.\n";
            else
                group.samples.push_back (std::move (sample));
        }

        result.groups.push_back (std::move (group));
    }

    if (result.groups.empty())
        result.error = decent_sampler_texts::noGroups;

    return result;
}

juce::File resolveDecentSamplerSamplePath (const juce::File& presetFile, const juce::String& samplePath,
                                           SampleNameSearch& search)
{
    const auto folder = presetFile.getParentDirectory();

    if (isAbsoluteForeignPath (samplePath))
        if (auto local = localFileOfForeignPath (samplePath); local && library::isRegularFile (*local))
            return *local;

    const auto relativePath = samplePath.replaceCharacter ('\\', '/');
    // JUCE would read a leading "~" as a home folder; in a preset it is part of a name.
    const auto relative = folder.getChildFile (relativePath.startsWithChar ('~') ? "./" + relativePath : relativePath);
    if (library::isRegularFile (relative))
        return relative;
    if (auto differentCase = findChildIgnoringCase (folder, relativePath))
        return *differentCase;

    const auto name = foreignFileName (samplePath);
    if (name.isNotEmpty())
    {
        if (const auto beside = folder.getChildFile (name); library::isRegularFile (beside))
            return beside;
        if (auto found = search.find (name))
            return *found;
    }

    return relative;
}

juce::File resolveDecentSamplerSamplePath (const juce::File& presetFile, const juce::String& samplePath)
{
    SampleNameSearch search (presetFile.getParentDirectory());
    return resolveDecentSamplerSamplePath (presetFile, samplePath, search);
}

ConvertedDocument convertDecentSamplerPreset (const juce::File& file)
{
    ConvertedDocument result;
    auto presetFile = file;
    juce::Array<juce::File> libraryItems; // a library's preset plays only what the library holds

    if (isDecentSamplerLibrary (file))
    {
        auto extracted = extractDecentSamplerLibrary (file);
        if (extracted.error.isNotEmpty())
        {
            result.error = extracted.error;
            return result;
        }
        presetFile = extracted.preset;
        libraryItems = extracted.items;
    }
    const auto heldByLibrary = [&libraryItems] (const juce::File& sample)
    {
        return std::any_of (libraryItems.begin(), libraryItems.end(),
                            [&sample] (const juce::File& item) { return sample == item || sample.isAChildOf (item); });
    };

    auto preset = readDecentSamplerPreset (presetFile);
    if (preset.error.isNotEmpty())
    {
        result.error = preset.error;
        result.warnings = preset.warnings;
        return result;
    }

    result.name = preset.name;
    result.warnings = preset.warnings;
    result.document.setSourcePath (presetFile.getFullPathName());

    SampleNameSearch search (presetFile.getParentDirectory());
    int regions = 0;

    for (const auto& group : preset.groups)
    {
        auto& groupSection = result.document.addSection (sfz::SfzSectionType::Group, 0);
        groupSection.setOpcode ("group_label", group.name);
        if (group.volume)
            setNumberUnlessDefault (groupSection, "volume", *group.volume, 0.0);
        if (group.pan)
            setNumberUnlessDefault (groupSection, "pan", *group.pan, 0.0);
        if (group.tuning)
            setNumberUnlessDefault (groupSection, "tune", *group.tuning * 100.0, 0.0);

        for (const auto& sample : group.samples)
        {
            const auto resolved = resolveDecentSamplerSamplePath (presetFile, sample.path, search);
            if (!library::isRegularFile (resolved))
            {
                result.warnings << group.name << ": sample not found: " << sample.path << "\n";
                continue;
            }
            if (!libraryItems.isEmpty() && !heldByLibrary (resolved))
            {
                result.warnings << group.name << ": " << decent_sampler_texts::sampleOutsideLibrary << sample.path
                                << "\n";
                continue;
            }

            SampleMapRegion values;
            values.sample = resolved;
            values.lowKey = sample.lowNote;
            values.highKey = sample.highNote;
            values.lowVelocity = sample.lowVelocity;
            values.highVelocity = sample.highVelocity;
            values.rootKey = sample.rootNote;
            values.tune = sample.tuning * 100.0;
            values.volume = sample.volume;
            values.pan = sample.pan;
            values.start = sample.start;
            if (sample.hasEnd)
                values.end = sample.end;
            values.loopEnabled = sample.loopEnabled;
            values.loopStart = sample.loopStart;
            values.loopEnd = sample.loopEnd;

            auto& region = result.document.addSection (sfz::SfzSectionType::Region, 0);
            writeSampleMapRegionHead (region, values);
            if (!sample.pitchKeyTrack)
                region.setOpcode ("pitch_keytrack", "0");
            writeSampleMapRegionPositions (region, values);
            if (sample.trigger == "release" || sample.trigger == "first" || sample.trigger == "legato")
                region.setOpcode ("trigger", sample.trigger);
            setIntegerUnlessDefault (region, "seq_length", juce::jmax (0, sample.sequenceLength), 0);
            setIntegerUnlessDefault (region, "seq_position", juce::jmax (0, sample.sequencePosition), 0);
            ++regions;
        }
    }

    if (regions == 0)
    {
        result.error = decent_sampler_texts::noRegions;
        result.name.clear();
    }

    return result;
}
} // namespace orvella::engine
