#include "Editing/SfzRegionEdits.h"

#include "Document/SfzSamplePaths.h"

#include "Document/SfzText.h"
#include "Document/SfzValueParsers.h"
#include "Editing/SfzGroupTransforms.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/MidiNoteName.h"
#include "Model/RoundRobinLanes.h"

#include <cmath>
#include <optional>
#include <set>

namespace orvella::sfz
{
namespace RegionTrimRanges
{
const NumericOpcodeRange& volume()
{
    static const NumericOpcodeRange range{ "volume", -96.0, 24.0 };
    return range;
}

const NumericOpcodeRange& pan()
{
    static const NumericOpcodeRange range{ "pan", -100.0, 100.0 };
    return range;
}

const NumericOpcodeRange& tune()
{
    static const NumericOpcodeRange range{ "tune", -1200.0, 1200.0 };
    return range;
}
} // namespace RegionTrimRanges

namespace
{
/** atoi of the text clamped to 0..127; the fallback for an empty text. */
int controllerValue (const juce::String& value, int fallback)
{
    const auto trimmed = text::trimmed (value);

    if (trimmed.isEmpty())
        return fallback;

    return (int)juce::jlimit ((juce::int64)0, (juce::int64)127, trimmed.getLargeIntValue());
}

juce::String loccName (int controller)
{
    return "locc" + juce::String (controller);
}

juce::String hiccName (int controller)
{
    return "hicc" + juce::String (controller);
}

/** The group-or-global value of the name: the group's when it holds one, else the global one. */
juce::String inheritedOpcode (const RegionOpcodeContext& context, const juce::String& name)
{
    if (contextHasOpcode (context.groupOpcodes, name))
        return contextOpcode (context.groupOpcodes, name);

    return contextOpcode (context.globalOpcodes, name);
}

bool inheritedHas (const RegionOpcodeContext& context, const juce::String& name)
{
    return contextHasOpcode (context.groupOpcodes, name) || contextHasOpcode (context.globalOpcodes, name);
}

bool findRegionCcCondition (const RegionOpcodeContext& context, int c, bool strict, RegionEditState& state)
{
    const auto lo = loccName (c), hi = hiccName (c);
    const bool regionHas = contextHasOpcode (context.regionOpcodes, lo) || contextHasOpcode (context.regionOpcodes, hi);

    if (strict && !regionHas)
        return false;

    const auto& g = context.globalOpcodes;
    const auto& gr = context.groupOpcodes;
    const auto& r = context.regionOpcodes;
    const auto loText = effectiveOpcode (g, gr, r, lo);
    const auto hiText = effectiveOpcode (g, gr, r, hi);

    if (loText.isEmpty() && hiText.isEmpty())
        return false;

    auto low = controllerValue (loText, 0);
    auto high = controllerValue (hiText, 127);

    if (low > high)
        std::swap (low, high);

    const auto inheritedLow = controllerValue (inheritedOpcode (context, lo), 0);
    const auto inheritedHigh = controllerValue (inheritedOpcode (context, hi), 127);
    const bool inherited = inheritedHas (context, lo) || inheritedHas (context, hi);
    const bool inheritedFull = inheritedLow == 0 && inheritedHigh == 127;

    // A region that opens up an inherited condition plays on every value of that controller.
    if (regionHas && inherited && !inheritedFull && low == 0 && high == 127)
        return false;

    state.ccNumber = c;
    state.ccLow = low;
    state.ccHigh = high;
    return true;
}

/** The controllers that "locc"/"hicc" opcodes of the map name in their plain spelling ("locc64", not
    "locc064"): the only ones a condition can be found for. */
void addNamedControllers (std::set<int>& controllers, const OpcodeMap& map)
{
    for (const auto* prefix : { "hicc", "locc" })
    {
        for (auto it = map.lower_bound (prefix); it != map.end() && it->first.startsWith (prefix); ++it)
        {
            const auto digits = it->first.substring (4);

            if (digits.isEmpty() || digits.length() > 3 || !digits.containsOnly ("0123456789"))
                continue;

            const auto number = digits.getIntValue();

            if (number < 128 && juce::String (number) == digits)
                controllers.insert (number);
        }
    }
}

/** The controller of the region's last "locc"/"hicc" opcode, when it names one below 128. */
std::optional<int> lastRegionController (const SfzSection& region)
{
    for (auto it = region.opcodes.rbegin(); it != region.opcodes.rend(); ++it)
    {
        const auto& name = it->name;

        if (!(name.startsWith ("locc") || name.startsWith ("hicc")))
            continue;

        const auto digits = name.substring (4);

        if (digits.isEmpty() || !digits.containsOnly ("0123456789") || digits.length() > 3)
            continue;

        if (const auto number = digits.getIntValue(); number < 128)
            return number;
    }

    return std::nullopt;
}

void writeOrderedRange (SfzSection& region, int controller, int low, int high)
{
    const auto a = juce::jlimit (0, 127, low), b = juce::jlimit (0, 127, high);
    region.setOpcode (loccName (controller), juce::String (std::min (a, b)));
    region.setOpcode (hiccName (controller), juce::String (std::max (a, b)));
}

bool hasCrossfadeOpcode (const OpcodeMap& map)
{
    for (auto it = map.lower_bound ("xf"); it != map.end() && it->first.startsWith ("xf"); ++it)
        if (isCrossfadeOpcode (it->first))
            return true;
    return false;
}

bool crossfadeDiffers (const RegionEditState& a, const RegionEditState& b)
{
    return std::abs (a.crossfade.percent - b.crossfade.percent) > 1.0e-4f || a.crossfade.curve != b.crossfade.curve ||
           a.crossfade.fadeIn.enabled != b.crossfade.fadeIn.enabled ||
           a.crossfade.fadeIn.low != b.crossfade.fadeIn.low || a.crossfade.fadeIn.high != b.crossfade.fadeIn.high ||
           a.crossfade.fadeOut.enabled != b.crossfade.fadeOut.enabled ||
           a.crossfade.fadeOut.low != b.crossfade.fadeOut.low || a.crossfade.fadeOut.high != b.crossfade.fadeOut.high;
}

void writeControllerRange (RegionOpcodeContext& context, const RegionEditState& current, const RegionEditState& edited)
{
    auto& region = *context.regionSection;
    const auto c = current.ccNumber;

    if (c >= 0 && c < 128)
    {
        const auto lo = loccName (c), hi = hiccName (c);
        const bool inherited = inheritedHas (context, lo) || inheritedHas (context, hi);
        auto low = controllerValue (inheritedOpcode (context, lo), 0);
        auto high = controllerValue (inheritedOpcode (context, hi), 127);

        if (low > high)
            std::swap (low, high);

        if (!inherited || (low == 0 && high == 127) || edited.ccNumber == c)
        {
            region.removeOpcodes ({ lo, hi });
        }
        else
        {
            // The region leaves a controller its group restricts: open that restriction for it.
            region.setOpcode (lo, "0");
            region.setOpcode (hi, "127");
        }
    }

    if (edited.ccNumber >= 0 && edited.ccNumber < 128)
        writeOrderedRange (region, edited.ccNumber, edited.ccLow, edited.ccHigh);
}

void writeRegionCrossfade (SfzSection& region, const RegionEditState& current, const RegionEditState& edited)
{
    removeCrossfadeOpcodes (region, current.ccNumber);

    const auto c = edited.ccNumber;

    if (c < 0 || c >= 128)
        return;

    if (!(edited.crossfade.percent > 1.0e-4f))
    {
        writeOrderedRange (region, c, edited.ccLow, edited.ccHigh);
        return;
    }

    region.setOpcode (loccName (c), "0");
    region.setOpcode (hiccName (c), "127");
    writeCrossfadeCurve (region, edited.crossfade.curve);

    const auto a = juce::jlimit (0, 127, edited.ccLow), b = juce::jlimit (0, 127, edited.ccHigh);
    const auto lo = std::min (a, b), hi = std::max (a, b);
    const auto w = (float)(hi - lo + 1) * juce::jlimit (0.0f, 1.0f, edited.crossfade.percent * 0.01f);

    if (lo > 0)
        writeCrossfadeIn (region, c, (int)std::roundf ((float)lo - w), (int)std::roundf ((float)lo + w));

    if (hi < 127)
        writeCrossfadeOut (region, c, (int)std::roundf ((float)hi - w), (int)std::roundf ((float)hi + w));
}
} // namespace

RegionEditState readRegionEditState (const RegionOpcodeContext& context)
{
    RegionEditState state;
    const auto& g = context.globalOpcodes;
    const auto& gr = context.groupOpcodes;
    const auto& r = context.regionOpcodes;

    state.keyLow = effectiveNote (g, gr, r, "lokey", 0);
    state.keyHigh = effectiveNote (g, gr, r, "hikey", 127);

    if (state.keyHigh < state.keyLow)
        std::swap (state.keyLow, state.keyHigh);

    const auto centre = parseNoteNumber (effectiveOpcode (g, gr, r, "pitch_keycenter"));
    state.centerKey = centre.has_value() ? juce::jlimit (0, 127, *centre) : 60;

    const bool centreDefined = contextHasOpcode (g, "pitch_keycenter") || contextHasOpcode (gr, "pitch_keycenter") ||
                               contextHasOpcode (r, "pitch_keycenter");

    if (!centreDefined && state.keyLow == state.keyHigh)
        state.centerKey = state.keyLow;

    const auto lo = parseInteger (effectiveOpcode (g, gr, r, "lovel")).value_or (0);
    const auto hi = effectiveInteger (g, gr, r, "hivel", 127);
    state.velocityLow = juce::jlimit (1, 127, std::min (lo, hi));
    state.velocityHigh = juce::jlimit (1, 127, std::max (lo, hi));

    const OpcodeMap none;
    state.volume = clampToRange (summedOpcodeValue (none, none, r, "volume"), RegionTrimRanges::volume());
    state.pan = clampToRange (summedOpcodeValue (none, none, r, "pan"), RegionTrimRanges::pan());
    state.tune = clampToRange (summedOpcodeValue (none, none, r, "tune"), RegionTrimRanges::tune());

    if (const auto own = parseInteger (contextOpcode (r, "offset")); own.has_value())
        state.offset = std::max (0, *own);
    else
        state.offset = std::max (0, effectiveInteger (g, gr, r, "offset", 0));

    if (const auto own = parseInteger (contextOpcode (r, "seq_position")); own.has_value())
        state.roundRobinPosition = std::max (0, *own);
    else
        state.roundRobinPosition = effectiveInteger (g, gr, r, "seq_position", 0);

    bool found = false;

    if (context.regionSection != nullptr)
        if (const auto last = lastRegionController (*context.regionSection); last.has_value())
            found = findRegionCcCondition (context, *last, true, state);

    // Ascending, as a scan of 0..127 would try them; controllers no level names cannot match.
    std::set<int> own, any;
    addNamedControllers (own, r);
    any = own;
    addNamedControllers (any, gr);
    addNamedControllers (any, g);

    for (auto it = own.begin(); it != own.end() && !found; ++it)
        found = findRegionCcCondition (context, *it, true, state);

    for (auto it = any.begin(); it != any.end() && !found; ++it)
        found = findRegionCcCondition (context, *it, false, state);

    // As the compiled region reads it: no crossfade opcodes, no crossfade.
    if (!hasCrossfadeOpcode (g) && !hasCrossfadeOpcode (gr) && !hasCrossfadeOpcode (r))
        state.crossfade.percent = 0.0f;

    return state;
}

namespace
{
bool applyInContext (SfzDocument& document, const RegionEditState& state, RegionOpcodeContext context)
{
    if (context.regionSection == nullptr)
        return false;

    const auto current = readRegionEditState (context);
    auto& region = *context.regionSection;

    // The table names an unlabelled region after its sample: that name is no label of its own.
    const auto sampleName = juce::File::createFileWithoutCheckingPath (
                                sampleFileName (normaliseSamplePath (effectiveOpcode (context.globalOpcodes, context.groupOpcodes,
                                                                                      context.regionOpcodes, "sample"))))
                                .getFileNameWithoutExtension();
    if (const auto name = text::trimmed (state.name); name.isNotEmpty())
    {
        if (region.hasOpcode ("region_label") || name != sampleName)
            region.setOpcode ("region_label", name);
    }
    else
        region.removeOpcode ("region_label");

    const auto centre = juce::jlimit (0, 127, state.centerKey);
    const auto keyA = juce::jlimit (0, 127, state.keyLow), keyB = juce::jlimit (0, 127, state.keyHigh);
    const auto velA = juce::jlimit (1, 127, state.velocityLow), velB = juce::jlimit (1, 127, state.velocityHigh);

    if (centre != current.centerKey)
        region.setOpcode ("pitch_keycenter", midiNoteName (centre));

    if (std::min (keyA, keyB) != current.keyLow)
        region.setOpcode ("lokey", midiNoteName (std::min (keyA, keyB)));

    if (std::max (keyA, keyB) != current.keyHigh)
        region.setOpcode ("hikey", midiNoteName (std::max (keyA, keyB)));

    if (std::min (velA, velB) != current.velocityLow)
        region.setOpcode ("lovel", juce::String (std::min (velA, velB)));

    if (std::max (velA, velB) != current.velocityHigh)
        region.setOpcode ("hivel", juce::String (std::max (velA, velB)));

    if (numbersDiffer (state.volume, current.volume))
        context.replaceClampedRegionOpcode (RegionTrimRanges::volume(), state.volume);

    if (numbersDiffer (state.pan, current.pan))
        context.replaceClampedRegionOpcode (RegionTrimRanges::pan(), state.pan);

    if (numbersDiffer (state.tune, current.tune))
        context.replaceClampedRegionOpcode (RegionTrimRanges::tune(), state.tune);

    if (state.offset != current.offset)
    {
        if (state.offset < 1)
            region.removeOpcode ("offset");
        else
            region.setOpcode ("offset", juce::String (state.offset));
    }

    if (state.roundRobinPosition != current.roundRobinPosition &&
        !setGroupRoundRobinPosition (document, context.groupSection, state.roundRobinPosition))
    {
        if (state.roundRobinPosition < 1)
        {
            region.removeOpcodes ({ "seq_position", "seq_length" });
        }
        else
        {
            region.setOpcode ("seq_position", juce::String (state.roundRobinPosition));
            region.setOpcode ("seq_length", juce::String (state.roundRobinPosition));
        }
    }

    const bool rangeChanged =
        state.ccNumber != current.ccNumber || state.ccLow != current.ccLow || state.ccHigh != current.ccHigh;

    if (rangeChanged)
        writeControllerRange (context, current, state);

    if (rangeChanged || crossfadeDiffers (state, current))
        writeRegionCrossfade (region, current, state);

    return true;
}

/** The record with its index translated through the map; none when the map does not hold it. */
std::optional<RegionEditState> translated (const RegionEditState& state, const std::vector<int>* regionSections)
{
    if (regionSections == nullptr)
        return state;

    if (state.regionIndex < 0 || state.regionIndex >= (int)regionSections->size())
        return std::nullopt;

    auto copy = state;
    copy.regionIndex = (*regionSections)[(size_t)state.regionIndex];
    return copy;
}

bool applyAll (SfzDocument& document, const std::vector<RegionEditState>& states,
               const std::vector<int>* regionSections)
{
    if (states.empty())
        return true;

    if (document.sections.empty())
        return false;

    // Region edits change opcodes only, so one index serves every record.
    const RegionOpcodeContextIndex index (document.sections);

    for (const auto& state : states)
    {
        const auto record = translated (state, regionSections);

        if (!record.has_value() || record->regionIndex < 0 ||
            !applyInContext (document, *record, index.build (record->regionIndex)))
            return false;
    }

    return true;
}
} // namespace

bool applyRegionEditState (SfzDocument& document, const RegionEditState& state)
{
    if (document.sections.empty() || state.regionIndex < 0)
        return false;

    return applyInContext (document, state, buildRegionOpcodeContext (document.sections, state.regionIndex));
}

bool applyRegionEditState (SfzDocument& document, const RegionEditState& state, const std::vector<int>& regionSections)
{
    const auto record = translated (state, &regionSections);
    return record.has_value() && applyRegionEditState (document, *record);
}

bool applyRegionEditStates (SfzDocument& document, const std::vector<RegionEditState>& states)
{
    return applyAll (document, states, nullptr);
}

bool applyRegionEditStates (SfzDocument& document, const std::vector<RegionEditState>& states,
                            const std::vector<int>& regionSections)
{
    return applyAll (document, states, &regionSections);
}

bool setRegionSample (SfzDocument& document, int regionNumber, const juce::String& path)
{
    const auto value = text::trimmed (path);

    if (document.sections.empty() || regionNumber < 0 || value.isEmpty())
        return false;

    auto* region = regionSectionAt (document, regionNumber);

    if (region == nullptr)
        return false;

    region->setOpcode ("sample", value);
    return true;
}
bool setRegionSample (SfzDocument& document, int regionNumber, const juce::String& path,
                      const std::vector<int>& regionSections)
{
    if (regionNumber < 0 || regionNumber >= (int)regionSections.size())
        return false;

    return setRegionSample (document, regionSections[(size_t)regionNumber], path);
}
} // namespace orvella::sfz
