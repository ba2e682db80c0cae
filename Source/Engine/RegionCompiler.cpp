#include "Engine/RegionCompiler.h"

#include "Engine/SampleFileResolutions.h"
#include "Engine/StandardRegionCompiler.h"
#include "Document/SfzRegionOpcodeContext.h"
#include "Document/SfzSamplePaths.h"
#include "Document/SfzValueParsers.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/ScaleOpcodes.h"
#include "Model/SettingsOpcodeWords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace orvella::sfz
{
namespace
{
using engine::CompiledInstrument;
using engine::CompiledRegion;

/** Opcode name -> text of one header scope; later occurrences replace earlier ones, and "key" sets lokey,
    hikey and pitch_keycenter at its place. */
using ScopeMap = OpcodeMap;

const juce::String* find (const ScopeMap& map, const char* name)
{
    const auto it = map.find (name);
    return it != map.end() ? &it->second : nullptr;
}

struct Scopes
{
    ScopeMap control, global, group, region;

    const juce::String* inherited (const char* name) const { return inheritedOpcode (global, group, region, name); }

    juce::String inheritedText (const char* name) const
    {
        const auto* text = inherited (name);
        return text != nullptr ? *text : juce::String();
    }
};

/** A parsed number that is finite; NaN and infinities from the file are not let through. */
std::optional<double> finiteDouble (const juce::String* text)
{
    if (text == nullptr)
        return std::nullopt;

    const auto value = parseDouble (*text);
    if (!value || std::isnan (*value))
        return std::nullopt;

    if (std::isinf (*value))
        return *value > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();

    return value;
}

double numberOr (const juce::String* text, double fallback)
{
    return finiteDouble (text).value_or (fallback);
}

int noteOr (const juce::String* text, int fallback)
{
    return text != nullptr ? parseNoteNumber (*text).value_or (fallback) : fallback;
}

std::optional<int> integer (const juce::String* text)
{
    return text != nullptr ? parseInteger (*text) : std::nullopt;
}

/** The sum over the scopes that hold the name; a scope without it adds 0. */
double summed (std::initializer_list<const ScopeMap*> maps, const char* name)
{
    double total = 0.0;
    for (const auto* map : maps)
        total += numberOr (find (*map, name), 0.0);
    return total;
}

SfzSection sectionFrom (const ScopeMap& map, int type)
{
    SfzSection section (type);
    for (const auto& [name, value] : map)
        section.appendOpcode (name, value, 0);
    return section;
}

juce::String lowerTrimmed (const juce::String* text)
{
    return text != nullptr ? text->trim().toLowerCase() : juce::String();
}

RegionEditState makeEditRow (const CompiledRegion& region, const Scopes& scopes, int regionIndex,
                             const juce::String& fileBaseName)
{
    auto row = makeRegionEditRow (region, find (scopes.region, "region_label"), regionIndex, fileBaseName);

    // The table edits the region's own opcodes: those it shows are the region section's.
    row.tune = juce::jlimit (-1200.0, 1200.0, numberOr (find (scopes.region, "tune"), 0.0));

    if (const auto offset = integer (find (scopes.region, "offset")))
        row.offset = *offset < 1 ? 0 : *offset;

    if (const auto position = integer (find (scopes.region, "seq_position")))
        row.roundRobinPosition = *position < 1 ? 0 : *position;

    return row;
}

/** What a region takes from its group section alone: read once per group, not once per region. */
struct GroupSound
{
    std::array<GroupRuntimeSettings::Filter, 2> filters{};
    GroupRuntimeSettings::Envelope ampEnvelope;
    std::array<GroupRuntimeSettings::Envelope, 2> filterEnvelopes{};
    ScopeMap crossfades; // the crossfade opcodes of the global and group scopes, group values winning
};

void readFilters (GroupSound& region, const ScopeMap& group)
{
    static constexpr const char* names[2][3] = { { "fil_type", "cutoff", "resonance" },
                                                 { "fil2_type", "cutoff2", "resonance2" } };

    for (size_t i = 0; i < 2; ++i)
    {
        auto& filter = region.filters[i];
        const auto* type = find (group, names[i][0]);
        filter.type = filterTypeFromWord (type != nullptr ? *type : juce::String());
        filter.cutoff = normaliseCutoff (numberOr (find (group, names[i][1]), 20000.0));
        filter.resonance = juce::jlimit (0.0, 40.0, numberOr (find (group, names[i][2]), 0.0));
        filter.depth = 0.0;
    }

    const auto groupSection = sectionFrom (group, SfzSectionType::Group);
    readEnvelope (groupSection, { envelope_numbers::amp, 0, 100.0 }, region.ampEnvelope);
    readEnvelope (groupSection, { envelope_numbers::filter1, 1, 0.0 }, region.filterEnvelopes[0],
                  &region.filters[0].depth);
    readEnvelope (groupSection, { envelope_numbers::filter2, 2, 0.0 }, region.filterEnvelopes[1],
                  &region.filters[1].depth);

    for (auto& filter : region.filters)
    {
        if (!std::isfinite (filter.depth))
            filter.depth = 0.0;

        if (filter.type == FilterType::Off &&
            (filter.cutoff < 19999.0 || filter.resonance > 0.0 || std::abs (filter.depth) > 0.0001))
            filter.type = FilterType::LowPass2;
    }
}

GroupSound readGroupSound (const Scopes& scopes)
{
    GroupSound sound;
    readFilters (sound, scopes.group);

    for (const auto* map : { &scopes.global, &scopes.group })
        for (const auto& [name, value] : *map)
            if (isCrossfadeOpcode (name))
                sound.crossfades[name] = value;

    return sound;
}

void readCrossfades (CompiledRegion& region, const Scopes& scopes, const GroupSound& sound)
{
    auto crossfades = sound.crossfades;
    for (const auto& [name, value] : scopes.region)
        if (isCrossfadeOpcode (name))
            crossfades[name] = value;

    // A region without crossfade opcodes has none: its trigger range stays a plain range when edited.
    if (crossfades.empty())
    {
        region.crossfade.percent = 0.0f;
        return;
    }

    GroupRuntimeSettings settings;
    settings.ccNumber = region.ccController;
    settings.ccLow = region.ccLow;
    settings.ccHigh = region.ccHigh;

    readCrossfade (sectionFrom (crossfades, SfzSectionType::Region), settings);

    region.ccController = settings.ccNumber;
    region.ccLow = settings.ccLow;
    region.ccHigh = settings.ccHigh;
    region.crossfade = settings.crossfade;
}

void readLoop (CompiledRegion& region, const Scopes& scopes)
{
    const auto mode = lowerTrimmed (scopes.inherited ("loop_mode"));

    if (mode == "one_shot" || mode == "oneshot")
        region.trigger = TriggerMode::OneShot;

    if (mode != "loop_continuous" && mode != "loop_sustain" && mode != "loop")
        return;

    const auto start = integer (scopes.inherited ("loop_start"));
    const auto end = integer (scopes.inherited ("loop_end"));

    if (!start || !end)
        return;

    region.loopEnabled = true;
    region.loopStart = std::max<std::int64_t> (0, *start);
    region.loopEnd = std::max<std::int64_t> (region.loopStart, *end) + 1; // loop_end names the last frame
}

/** Compiles one region section; false when it defines no sample. */
bool compileRegion (SampleFileResolutions& sampleFiles, const Scopes& scopes, const GroupSound& sound,
                    const juce::String& groupKey, const RegionCcRangeTable& ccTable, int regionOrdinal,
                    CompiledRegion& region)
{
    const auto sample = scopes.inheritedText ("sample");
    if (sample.trim().isEmpty())
        return false;

    region.sampleText = sampleFiles.normalised (sample);
    region.groupKey = groupKey;
    if (const auto* label = find (scopes.group, "group_label"))
        region.groupLabel = label->trim();

    const auto* defaultPath = find (scopes.control, "default_path");
    region.filePath = sampleFiles.resolve (defaultPath != nullptr ? *defaultPath : juce::String(), region.sampleText);

    region.keyLow = noteOr (scopes.inherited ("lokey"), 0);
    region.keyHigh = noteOr (scopes.inherited ("hikey"), 127);
    region.velocityLow = juce::jlimit (0, 127, integer (scopes.inherited ("lovel")).value_or (0));
    region.velocityHigh = juce::jlimit (0, 127, integer (scopes.inherited ("hivel")).value_or (127));

    if (region.keyLow > region.keyHigh)
        std::swap (region.keyLow, region.keyHigh);

    region.keyCenter = noteOr (scopes.inherited ("pitch_keycenter"), 60);
    if (scopes.inherited ("pitch_keycenter") == nullptr && region.keyLow == region.keyHigh)
        region.keyCenter = region.keyLow;

    if (const auto keytrack = finiteDouble (find (scopes.region, "pitch_keytrack")))
        region.pitchKeytrack = (int)juce::jlimit (0.0, 200.0, std::round (*keytrack));

    if (region.velocityLow > region.velocityHigh)
        std::swap (region.velocityLow, region.velocityHigh);

    // The group's transpose and tune reach playback through its runtime settings instead.
    region.transpose = summed ({ &scopes.global, &scopes.region }, "transpose");
    region.tune = summed ({ &scopes.global, &scopes.region }, "tune");

    region.volume = summed ({ &scopes.region }, "volume");
    region.pan = juce::jlimit (-100.0, 100.0, numberOr (find (scopes.region, "pan"), 0.0));

    region.offset = std::max (0, integer (scopes.inherited ("offset")).value_or (0));
    region.trigger = triggerFromWord (scopes.inheritedText ("trigger"));
    region.seqPosition = std::max (0, integer (scopes.inherited ("seq_position")).value_or (0));
    region.seqLength = std::max (0, integer (scopes.inherited ("seq_length")).value_or (0));
    region.roundRobinEnabled = region.seqPosition > 0 || region.seqLength > 0;

    const auto* lorand = scopes.inherited ("lorand");
    const auto* hirand = scopes.inherited ("hirand");
    region.randomEnabled = (lorand != nullptr && lorand->isNotEmpty()) || (hirand != nullptr && hirand->isNotEmpty());
    region.randomLow = juce::jlimit (0.0, 1.0, numberOr (lorand, 0.0));
    region.randomHigh = juce::jlimit (0.0, 1.0, numberOr (hirand, 1.0));

    if (regionOrdinal >= 0 && regionOrdinal < (int)ccTable.regions.size())
    {
        const auto& record = ccTable.regions[(size_t)regionOrdinal];
        region.ccRanges = record.ranges;

        if (const auto* range = primaryRange (record))
        {
            region.ccController = range->cc;
            region.ccLow = range->lo;
            region.ccHigh = range->hi;
        }
    }

    readCrossfades (region, scopes, sound);
    region.filters = sound.filters;
    region.ampEnvelope = sound.ampEnvelope;
    region.filterEnvelopes = sound.filterEnvelopes;
    readLoop (region, scopes);
    return true;
}
} // namespace

RegionEditState makeRegionEditRow (const engine::CompiledRegion& region, const juce::String* label, int regionIndex,
                                   const juce::String& fileBaseName)
{
    RegionEditState row;
    row.regionIndex = regionIndex;
    row.centerKey = region.keyCenter;
    row.name = label != nullptr ? label->trim() : fileBaseName;
    if (row.name.isEmpty())
        row.name = region.sampleText;

    row.keyLow = region.keyLow;
    row.keyHigh = region.keyHigh;
    row.velocityLow = juce::jlimit (1, 127, region.velocityLow);
    row.velocityHigh = juce::jlimit (1, 127, region.velocityHigh);
    row.volume = juce::jlimit (-96.0, 24.0, region.volume);
    row.pan = juce::jlimit (-100.0, 100.0, region.pan);
    row.tune = juce::jlimit (-1200.0, 1200.0, region.tune);
    row.offset = (int)juce::jlimit<std::int64_t> (0, std::numeric_limits<int>::max(), region.offset);
    row.roundRobinPosition = region.seqPosition;
    row.ccNumber = region.ccController;
    row.ccLow = region.ccLow;
    row.ccHigh = region.ccHigh;
    row.crossfade = region.crossfade;
    row.samplePath = region.filePath;
    row.sampleMissing = false;
    return row;
}

const engine::CcRange* primaryRange (const RegionCcRanges& record)
{
    if (record.ranges.empty())
        return nullptr;

    if (record.lastController >= 0)
        for (const auto& range : record.ranges)
            if (range.cc == record.lastController)
                return &range;

    return &record.ranges.front();
}

engine::CompiledInstrument compileRegions (const SfzDocument& document)
{
    return compileRegions (document, collectRegionCcRanges (document));
}

engine::CompiledInstrument compileRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable)
{
    if (document.dialect == SfzDialect::Standard)
        return compileStandardRegions (document, ccTable);
    return compileOrvellaRegions (document, ccTable);
}

engine::CompiledInstrument compileOrvellaRegions (const SfzDocument& document, const RegionCcRangeTable& ccTable)
{
    CompiledInstrument result;
    result.sourcePath = document.sourcePath;

    const auto scale = readMicrotuningScale (document);
    SampleFileResolutions sampleFiles (document);

    const auto regionSections =
        (size_t)std::count_if (document.sections.begin(), document.sections.end(),
                               [] (const SfzSection& section) { return section.type == SfzSectionType::Region; });
    result.regions.reserve (regionSections);

    Scopes scopes;
    std::optional<GroupSound> groupSound; // of the scopes in force; dropped when a header changes them
    int groupCounter = 0;
    juce::String groupKey ("Group 1"); // before any group section
    int regionOrdinal = 0;
    bool warnedUnsupported = false;
    bool warnedNoSample = false;

    for (const auto& section : document.sections)
    {
        switch (section.type)
        {
            case SfzSectionType::Control:
                collectSectionOpcodes (scopes.control, section);
                break;

            case SfzSectionType::Global:
                collectSectionOpcodes (scopes.global, section);
                groupSound.reset();
                break;

            case SfzSectionType::Group:
                ++groupCounter;
                groupKey = makeGroupKey (groupCounter);
                scopes.group.clear();
                collectSectionOpcodes (scopes.group, section);
                groupSound.reset();
                break;

            case SfzSectionType::Region:
            {
                const auto ordinal = regionOrdinal++;
                scopes.region.clear();
                collectSectionOpcodes (scopes.region, section);

                if (!groupSound)
                    groupSound = readGroupSound (scopes);

                CompiledRegion region;
                if (!compileRegion (sampleFiles, scopes, *groupSound, groupKey, ccTable, ordinal, region))
                {
                    if (!std::exchange (warnedNoSample, true))
                        result.warnings << regionsWithoutSampleWarning;
                    break;
                }

                result.structure.regions.push_back (
                    makeEditRow (region, scopes, (int)result.regions.size(), sampleFiles.baseName (region.filePath)));
                result.regions.push_back (std::move (region));
                result.regionSections.push_back (ordinal);
                break;
            }

            default:
                if (!std::exchange (warnedUnsupported, true))
                    result.warnings << unsupportedHeadersWarning;
                break;
        }
    }

    result.structure.scale = scale;
    return result;
}
} // namespace orvella::sfz
