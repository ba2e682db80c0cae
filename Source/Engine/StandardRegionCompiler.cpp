#include "Engine/StandardRegionCompiler.h"

#include "Document/SfzGroupKeys.h"
#include "Document/SfzStandardScopes.h"
#include "Document/SfzValueParsers.h"
#include "Engine/RegionCompiler.h"
#include "Engine/SampleFileResolutions.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/ScaleOpcodes.h"
#include "Model/SettingsOpcodeWords.h"
#include "Model/StandardPlaybackOpcodes.h"
#include "Model/StandardSoundOpcodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace orvella::sfz
{
namespace
{
using engine::CompiledInstrument;
using engine::CompiledRegion;

std::optional<double> number (const juce::String* text)
{
    return parseFiniteDouble (text);
}

std::optional<int> integer (const juce::String* text)
{
    return text != nullptr ? parseInteger (*text) : std::nullopt;
}

/** A key the file may set below 0 or above 127 to keep the region off every note. */
std::optional<int> rawKey (const juce::String* text)
{
    if (text == nullptr)
        return std::nullopt;
    if (const auto value = parseInteger (*text); value && text->trim().containsOnly ("-+0123456789"))
        return *value;
    return parseNoteNumber (*text);
}

/** The CC crossfade of the region: each opcode from the nearest level that sets it, on the controller
    its zones name, whatever controller its locc/hicc conditions are on. */
void readStandardCrossfade (StandardPlayback& playback, const StandardScopes& scopes)
{
    OpcodeMap crossfades;
    for (const auto* level : { &scopes.global, &scopes.master, &scopes.group, &scopes.region })
        for (auto it = level->lower_bound ("xf"); it != level->end() && it->first.startsWith ("xf"); ++it)
            if (isCrossfadeOpcode (it->first))
                crossfades[it->first] = it->second;

    if (crossfades.empty())
        return;

    SfzSection section (SfzSectionType::Region);
    for (const auto& [name, value] : crossfades)
        section.appendOpcode (name, value, 0);

    GroupRuntimeSettings settings;
    settings.ccNumber = -1;
    readCrossfade (section, settings);
    if (settings.ccNumber < 0 || !settings.crossfade.hasZones())
        return;
    playback.crossfadeController = settings.ccNumber;
    playback.crossfade = settings.crossfade;
    playback.crossfade.percent = 0.0f; // its zones are the file's own, none made around its range
}

/** Compiles one region; false when it names no sample. */
bool compileRegion (SampleFileResolutions& sampleFiles, const StandardOpcodeView& view, const StandardScopes& scopes,
                    const StandardRegionPlace& place, const juce::String& defaultPath, CompiledRegion& region)
{
    using F = StandardOpcodeView;
    region.playback = readStandardPlayback (view, scopes);
    auto& playback = region.playback;

    if (playback.generator != StandardGenerator::None)
    {
        // Named as the file spells it ("*tri" or "*triangle"), so that a save writes it back so.
        region.sampleText = view.get (F::sample)->trim().toLowerCase();
        region.filePath = region.sampleText;
    }
    else
    {
        const auto* sample = view.get (F::sample);
        if (sample == nullptr || sample->trim().isEmpty())
            return false;

        region.sampleText = sampleFiles.normalised (*sample);
        region.filePath = sampleFiles.resolve (defaultPath, region.sampleText);
    }

    region.groupKey = place.groupOrdinal > 0 ? makeGroupKey (place.groupOrdinal) : juce::String ("Group 1");
    static const juce::String groupLabel ("group_label");
    if (const auto label = scopes.group.find (groupLabel); label != scopes.group.end())
        region.groupLabel = label->second.trim();

    // Keys and velocities; a range that no note reaches keeps the region off the keyboard.
    const auto low = rawKey (view.get (F::lokey)).value_or (0);
    const auto high = rawKey (view.get (F::hikey)).value_or (127);
    playback.offKeyboard = high < 0 || low > 127 || low > high;
    region.keyLow = juce::jlimit (0, 127, low);
    region.keyHigh = juce::jlimit (0, 127, high);
    if (region.keyLow > region.keyHigh)
        std::swap (region.keyLow, region.keyHigh);

    region.velocityLow = juce::jlimit (0, 127, integer (view.get (F::lovel)).value_or (0));
    region.velocityHigh = juce::jlimit (0, 127, integer (view.get (F::hivel)).value_or (127));
    if (region.velocityLow > region.velocityHigh)
        std::swap (region.velocityLow, region.velocityHigh);

    // Pitch: each level overrides the ones above it.
    if (const auto* center = view.get (F::pitchKeycenter))
        region.keyCenter = parseNoteNumber (*center).value_or (60);
    // Unset, the group's settings decide (100 cents a key unless the file says otherwise).
    if (const auto keytrack = number (view.get (F::pitchKeytrack)))
        region.pitchKeytrack = (int)juce::jlimit (-1200.0, 1200.0, std::round (*keytrack));
    region.transpose = juce::jlimit (-127.0, 127.0, number (view.get (F::transpose)).value_or (0.0));
    region.tune = juce::jlimit (-9600.0, 9600.0, number (view.get (F::tune)).value_or (0.0));

    region.offset = std::max<std::int64_t> (0, (std::int64_t)number (view.get (F::offset)).value_or (0.0));

    const auto* trigger = view.get (F::trigger);
    region.trigger = playback.releaseKey ? TriggerMode::Release
                                         : triggerFromWord (trigger != nullptr ? *trigger : juce::String());
    if (region.trigger == TriggerMode::OneShot)
        region.trigger = TriggerMode::Attack; // not a trigger of the format: loop_mode says one-shot

    region.seqPosition = std::max (0, integer (view.get (F::seqPosition)).value_or (0));
    region.seqLength = std::max (0, integer (view.get (F::seqLength)).value_or (0));
    region.roundRobinEnabled = region.seqPosition > 0 || region.seqLength > 0;

    const auto lorand = number (view.get (F::lorand));
    const auto hirand = number (view.get (F::hirand));
    region.randomEnabled = lorand.has_value() || hirand.has_value();
    region.randomLow = juce::jlimit (0.0, 1.0, lorand.value_or (0.0));
    region.randomHigh = juce::jlimit (0.0, 1.0, hirand.value_or (1.0));

    if (view.hasControllerRanges())
        region.ccRanges = readStandardCcRanges (scopes);
    if (!region.ccRanges.empty())
    {
        const auto& range = region.ccRanges.front();
        region.ccController = range.cc;
        region.ccLow = range.lo;
        region.ccHigh = range.hi;
    }
    region.crossfade.percent = 0.0f; // none unless its opcodes give one: an edited trigger stays a plain range
    if (view.hasCrossfades())
        readStandardCrossfade (playback, scopes);

    // Loop points as the file gives them (loop_end names the last frame); whether and where the
    // region loops is settled once the sample is known.
    if (const auto start = number (view.get (F::loopStart)))
        region.loopStart = std::max<std::int64_t> (0, (std::int64_t)*start);
    if (const auto end = number (view.get (F::loopEnd)))
        region.loopEnd = std::max<std::int64_t> (region.loopStart, (std::int64_t)*end) + 1;
    region.loopEnabled = playback.loopMode == StandardLoopMode::Continuous ||
                         playback.loopMode == StandardLoopMode::Sustain;
    return true;
}

RegionEditState makeEditRow (const CompiledRegion& region, const StandardScopes& scopes, int regionIndex,
                             const juce::String& fileBaseName)
{
    static const juce::String regionLabel ("region_label");
    const auto label = scopes.region.find (regionLabel);
    auto row = makeRegionEditRow (region, label != scopes.region.end() ? &label->second : nullptr, regionIndex,
                                  fileBaseName);
    // The table shows the file's crossfade with the trigger range of the same controller.
    const auto& playback = region.playback;
    if (playback.crossfadeController >= 0 && row.ccNumber == playback.crossfadeController)
        row.crossfade = playback.crossfade;
    return row;
}
} // namespace

engine::CompiledInstrument compileStandardRegions (const SfzDocument& document, const RegionCcRangeTable&)
{
    CompiledInstrument result;
    result.sourcePath = document.sourcePath;
    result.control.used = true;
    result.control.initialControllers = StandardControl::formatInitialControllers();
    result.control.initialFractions = StandardControl::formatInitialFractions();

    for (const auto& section : document.sections)
        if (section.type == SfzSectionType::Control)
            readStandardControl (section, result.control);

    SampleFileResolutions sampleFiles (document);
    StandardOpcodeView view;
    StandardSoundReader sounds;
    sounds.setCurves (readStandardCurves (document));
    bool warnedUnsupported = false, warnedNoSample = false;
    result.regions.reserve (
        (size_t)std::count_if (document.sections.begin(), document.sections.end(),
                               [] (const SfzSection& section) { return section.type == SfzSectionType::Region; }));

    forEachStandardRegion (
        document,
        [&] (const StandardScopes& scopes, const StandardRegionPlace& place)
        {
            static const juce::String defaultPathName ("default_path");
            const auto* defaultPath = scopes.findControl (defaultPathName);
            view.update (scopes, place.headersVersion);

            CompiledRegion region;
            if (!compileRegion (sampleFiles, view, scopes, place, defaultPath != nullptr ? *defaultPath : juce::String(),
                                region))
            {
                if (!std::exchange (warnedNoSample, true))
                    result.warnings << regionsWithoutSampleWarning;
                return;
            }

            // How it sounds: level, envelopes, filters.
            sounds.read (scopes, region);

            if (result.control.defaultSwitch < 0)
                if (const auto* initial = view.get (StandardOpcodeView::switchDefault))
                    result.control.defaultSwitch = parseNoteNumber (*initial).value_or (-1);

            const auto& baseName = region.playback.generator != StandardGenerator::None
                                       ? region.sampleText
                                       : sampleFiles.baseName (region.filePath);
            result.structure.regions.push_back (makeEditRow (region, scopes, (int)result.regions.size(), baseName));
            result.regions.push_back (std::move (region));
            result.regionSections.push_back (place.regionOrdinal);
        },
        [&] (const SfzSection& header)
        {
            // Curves are played through the controllers that name them.
            if (header.headerName.equalsIgnoreCase ("curve"))
                return;
            if (!std::exchange (warnedUnsupported, true))
                result.warnings << unsupportedHeadersWarning;
        });

    result.structure.scale = readMicrotuningScale (document);
    return result;
}
} // namespace orvella::sfz
