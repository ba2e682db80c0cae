#include "Model/StandardPlaybackOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Document/SfzValueParsers.h"
#include "Model/CcRangeOpcodes.h"
#include "Model/CrossfadeOpcodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace orvella
{
std::array<std::uint8_t, 128> StandardControl::formatInitialControllers() noexcept
{
    std::array<std::uint8_t, 128> values{};
    values[7] = 100;
    values[10] = 64;
    values[11] = 127;
    return values;
}

std::array<float, 128> StandardControl::formatInitialFractions() noexcept
{
    std::array<float, 128> fractions{};
    const auto values = formatInitialControllers();
    for (size_t i = 0; i < fractions.size(); ++i)
        fractions[i] = (float)values[i] / 127.0f;
    return fractions;
}

} // namespace orvella

namespace orvella::sfz
{
namespace
{
std::optional<double> number (const juce::String* text)
{
    return parseFiniteDouble (text);
}

std::optional<std::int64_t> wholeNumber (const juce::String* text)
{
    // Large frame positions do not fit an int; read them as numbers and round toward zero.
    const auto value = number (text);
    if (!value)
        return std::nullopt;
    return (std::int64_t)juce::jlimit (-4294967296.0, 4294967296.0, std::trunc (*value));
}

std::optional<int> note (const juce::String* text)
{
    return text != nullptr ? parseNoteNumber (*text) : std::nullopt;
}

juce::String lowerWord (const juce::String* text)
{
    return text != nullptr ? text->trim().unquoted().toLowerCase() : juce::String();
}

StandardLoopMode loopModeFromWord (const juce::String& word)
{
    if (word == "no_loop")
        return StandardLoopMode::NoLoop;
    if (word == "one_shot")
        return StandardLoopMode::OneShot;
    if (word == "loop_continuous")
        return StandardLoopMode::Continuous;
    if (word == "loop_sustain")
        return StandardLoopMode::Sustain;
    return StandardLoopMode::Unset;
}

const char* loopModeWord (StandardLoopMode mode)
{
    switch (mode)
    {
        case StandardLoopMode::NoLoop:
            return "no_loop";
        case StandardLoopMode::OneShot:
            return "one_shot";
        case StandardLoopMode::Continuous:
            return "loop_continuous";
        case StandardLoopMode::Sustain:
            return "loop_sustain";
        case StandardLoopMode::Unset:
            break;
    }
    return nullptr;
}

StandardLoopType loopTypeFromWord (const juce::String& word)
{
    // "reverse" as the direction opcode words it.
    if (word == "backward" || word == "reverse")
        return StandardLoopType::Backward;
    if (word == "alternate")
        return StandardLoopType::Alternate;
    return StandardLoopType::Forward;
}

// The generators the format names, as a region's sample gives them.
constexpr std::pair<StandardGenerator, const char*> generatorNames[] = {
    { StandardGenerator::Sine, "*sine" },       { StandardGenerator::Silence, "*silence" },
    { StandardGenerator::Noise, "*noise" },     { StandardGenerator::Triangle, "*triangle" },
    { StandardGenerator::Triangle, "*tri" },    { StandardGenerator::Saw, "*saw" },
    { StandardGenerator::Square, "*square" }
};

StandardGenerator generatorFromSample (const juce::String* sample)
{
    if (sample == nullptr)
        return StandardGenerator::None;
    const auto word = sample->trim().toLowerCase();
    for (const auto& [generator, name] : generatorNames)
        if (word == name)
            return generator;
    return StandardGenerator::None;
}
/** Calls visit (controller, isHigh, value) for the opcodes "lo<stem>N"/"hi<stem>N" of one level. */
template <typename Visit>
void forEachRangeOpcode (const OpcodeMap& level, const juce::String& lowPrefix, const juce::String& highPrefix,
                         Visit&& visit)
{
    for (const auto* prefix : { &lowPrefix, &highPrefix })
        for (auto it = level.lower_bound (*prefix); it != level.end() && it->first.startsWith (*prefix); ++it)
        {
            int controller = -1;
            if (parseCcOpcodeNumber (it->first, *prefix, controller))
                visit (controller, prefix == &highPrefix, it->second);
        }
}

const juce::String hdccPrefixes[] = { "lohdcc", "hihdcc" };
const juce::String triggerPrefixes[][2] = { { "on_locc", "on_hicc" }, { "start_locc", "start_hicc" } };
const juce::String ccPrefixes[] = { "locc", "hicc" };

/** The on_loccN/on_hiccN ranges (or their start_ aliases), each end from the nearest level that sets it;
    a range needs one end set, the other reaching to the end of the controller's scale. */
std::vector<StandardControllerTrigger> readControllerTriggers (const StandardScopes& scopes)
{
    std::map<int, StandardControllerTrigger> triggers;
    std::map<int, std::pair<bool, bool>> decided;
    for (const auto* level : { &scopes.region, &scopes.group, &scopes.master, &scopes.global })
        for (const auto& prefixes : triggerPrefixes)
            forEachRangeOpcode (*level, prefixes[0], prefixes[1],
                                [&] (int controller, bool high, const juce::String& text)
                                {
                                    const auto value = number (&text);
                                    auto& taken = decided[controller];
                                    if (!value || *value < 0.0 || (high ? taken.second : taken.first))
                                        return; // -1 is the format's "unassigned"
                                    auto& trigger = triggers.try_emplace (controller, StandardControllerTrigger{ controller })
                                                        .first->second;
                                    (high ? trigger.high : trigger.low) = (int)juce::jlimit (0.0, 127.0, std::round (*value));
                                    (high ? taken.second : taken.first) = true;
                                });

    std::vector<StandardControllerTrigger> out;
    for (auto& [controller, trigger] : triggers)
    {
        if (trigger.low > trigger.high)
            std::swap (trigger.low, trigger.high);
        out.push_back (trigger);
    }
    return out;
}

std::vector<StandardHdccRange> readHdccRanges (const StandardScopes& scopes)
{
    std::map<int, StandardHdccRange> ranges;
    std::map<int, std::pair<bool, bool>> decided; // per controller: low and high taken from a nearer level

    for (const auto* level : { &scopes.region, &scopes.group, &scopes.master, &scopes.global })
        forEachRangeOpcode (*level, hdccPrefixes[0], hdccPrefixes[1],
                            [&] (int controller, bool high, const juce::String& text)
                            {
                                const auto value = number (&text);
                                auto& taken = decided[controller];
                                auto& range = ranges.try_emplace (controller, StandardHdccRange{ controller }).first->second;
                                if (!value || (high ? taken.second : taken.first))
                                    return;
                                (high ? range.high : range.low) = (float)juce::jlimit (0.0, 1.0, *value);
                                (high ? taken.second : taken.first) = true;
                            });

    std::vector<StandardHdccRange> out;
    for (const auto& [controller, range] : ranges)
        out.push_back (range);
    return out;
}
} // namespace

namespace
{
struct NameHash
{
    size_t operator() (const juce::String& s) const noexcept { return (size_t)s.hashCode64(); }
};

using View = StandardOpcodeView;

/** Every opcode name the playback reads, the format's aliases onto the same field. */
const std::unordered_map<juce::String, int, NameHash>& viewFields()
{
    static const std::unordered_map<juce::String, int, NameHash> fields{
        { "sample", View::sample },
        { "lokey", View::lokey },
        { "hikey", View::hikey },
        { "lovel", View::lovel },
        { "hivel", View::hivel },
        { "pitch_keycenter", View::pitchKeycenter },
        { "pitch_keytrack", View::pitchKeytrack },
        { "transpose", View::transpose },
        { "tune", View::tune },
        { "pitch", View::tune },
        { "offset", View::offset },
        { "trigger", View::trigger },
        { "seq_position", View::seqPosition },
        { "seq_length", View::seqLength },
        { "lorand", View::lorand },
        { "hirand", View::hirand },
        { "loop_mode", View::loopMode },
        { "loopmode", View::loopMode },
        { "loop_start", View::loopStart },
        { "loopstart", View::loopStart },
        { "loop_end", View::loopEnd },
        { "loopend", View::loopEnd },
        { "sw_lokey", View::switchLowKey },
        { "sw_hikey", View::switchHighKey },
        { "sw_last", View::switchLast },
        { "sw_lolast", View::switchLowLast },
        { "sw_hilast", View::switchHighLast },
        { "sw_down", View::switchDown },
        { "sw_up", View::switchUp },
        { "sw_previous", View::switchPrevious },
        { "sw_default", View::switchDefault },
        { "lochan", View::channelLow },
        { "hichan", View::channelHigh },
        { "lobend", View::bendLow },
        { "hibend", View::bendHigh },
        { "group", View::polyphonyGroup },
        { "polyphony_group", View::polyphonyGroup },
        { "off_by", View::offBy },
        { "offby", View::offBy },
        { "off_mode", View::offMode },
        { "off_time", View::offTime },
        { "polyphony", View::polyphony },
        { "note_polyphony", View::notePolyphony },
        { "note_selfmask", View::noteSelfmask },
        { "delay", View::delay },
        { "delay_random", View::delayRandom },
        { "offset_random", View::offsetRandom },
        { "end", View::end },
        { "count", View::count },
        { "loprog", View::programLow },
        { "hiprog", View::programHigh },
        { "sustain_cc", View::sustainController },
        { "sostenuto_cc", View::sostenutoController },
        { "sustain_sw", View::sustainSwitch },
        { "sostenuto_sw", View::sostenutoSwitch },
        { "sustain_lo", View::sustainLow },
        { "sostenuto_lo", View::sostenutoLow },
        { "loop_type", View::loopType },
        { "looptype", View::loopType },
        { "loop_direction", View::loopType },
        { "direction", View::direction },
        // A file that routes a controller to level or pan itself replaces the format's default route.
        { "amplitude_oncc7", View::volumeRouteOfCc7 },
        { "amplitude_cc7", View::volumeRouteOfCc7 },
        { "volume_oncc7", View::volumeRouteOfCc7 },
        { "gain_cc7", View::volumeRouteOfCc7 },
        { "gain_oncc7", View::volumeRouteOfCc7 },
        { "amplitude_oncc11", View::expressionRouteOfCc11 },
        { "amplitude_cc11", View::expressionRouteOfCc11 },
        { "volume_oncc11", View::expressionRouteOfCc11 },
        { "gain_cc11", View::expressionRouteOfCc11 },
        { "gain_oncc11", View::expressionRouteOfCc11 },
        { "pan_oncc10", View::panRouteOfCc10 },
        { "pan_cc10", View::panRouteOfCc10 },
    };
    return fields;
}
} // namespace

int StandardOpcodeView::take (const OpcodeMap& level, std::array<const juce::String*, fieldCount>& into)
{
    const auto& fields = viewFields();
    int flags = 0;
    for (const auto& [name, value] : level)
    {
        if (const auto found = fields.find (name); found != fields.end())
        {
            into[(size_t)found->second] = &value;
            continue;
        }
        const auto* text = name.toRawUTF8();
        if ((text[0] == 'l' && text[1] == 'o') || (text[0] == 'h' && text[1] == 'i'))
            flags |= std::strncmp (text + 2, "hdcc", 4) == 0 ? hdccFlag : std::strncmp (text + 2, "cc", 2) == 0 ? ccFlag : 0;
        else if (text[0] == 'x' && text[1] == 'f')
            flags |= crossfadeFlag;
        else if (std::strncmp (text, "on_", 3) == 0 || std::strncmp (text, "start_", 6) == 0)
            flags |= triggerFlag;
    }
    return flags;
}

void StandardOpcodeView::update (const StandardScopes& scopes, std::uint64_t headersVersion)
{
    if (headersVersion != version)
    {
        headers.fill (nullptr);
        headerFlags = take (scopes.global, headers) | take (scopes.master, headers) | take (scopes.group, headers);
        version = headersVersion;
    }
    current = headers;
    regionFlags = take (scopes.region, current);
}

StandardPlayback readStandardPlayback (const StandardScopes& scopes)
{
    StandardOpcodeView view;
    view.update (scopes, 0);
    return readStandardPlayback (view, scopes);
}

StandardPlayback readStandardPlayback (const StandardOpcodeView& v, const StandardScopes& scopes)
{
    using F = StandardOpcodeView;
    StandardPlayback p;
    p.used = true;

    // Keyswitches.
    const auto* swLow = v.get (F::switchLowKey);
    const auto* swHigh = v.get (F::switchHighKey);
    p.switchRangeSet = swLow != nullptr || swHigh != nullptr;
    p.switchLowKey = note (swLow).value_or (0);
    p.switchHighKey = note (swHigh).value_or (127);
    if (p.switchLowKey > p.switchHighKey)
        std::swap (p.switchLowKey, p.switchHighKey);

    if (const auto last = note (v.get (F::switchLast)))
        p.lastLow = p.lastHigh = *last;
    const auto loLast = note (v.get (F::switchLowLast));
    const auto hiLast = note (v.get (F::switchHighLast));
    if (loLast || hiLast)
    {
        p.lastLow = loLast.value_or (hiLast.value_or (0));
        p.lastHigh = hiLast.value_or (p.lastLow);
        if (p.lastLow > p.lastHigh)
            std::swap (p.lastLow, p.lastHigh);
    }
    p.down = note (v.get (F::switchDown)).value_or (-1);
    p.up = note (v.get (F::switchUp)).value_or (-1);
    p.previous = note (v.get (F::switchPrevious)).value_or (-1);

    // Conditions.
    p.channelLow = (int)juce::jlimit (1.0, 16.0, number (v.get (F::channelLow)).value_or (1.0));
    p.channelHigh = (int)juce::jlimit (1.0, 16.0, number (v.get (F::channelHigh)).value_or (16.0));
    p.bendLow = (int)juce::jlimit (-8192.0, 8192.0, number (v.get (F::bendLow)).value_or (-8192.0));
    p.bendHigh = (int)juce::jlimit (-8192.0, 8192.0, number (v.get (F::bendHigh)).value_or (8192.0));
    if (v.hasFractionRanges())
        p.hdccRanges = readHdccRanges (scopes);
    p.releaseKey = lowerWord (v.get (F::trigger)) == "release_key";
    p.programLow = (int)juce::jlimit (0.0, 127.0, number (v.get (F::programLow)).value_or (0.0));
    p.programHigh = (int)juce::jlimit (0.0, 127.0, number (v.get (F::programHigh)).value_or (127.0));
    if (p.programLow > p.programHigh)
        std::swap (p.programLow, p.programHigh);
    if (v.hasControllerTriggers())
        p.controllerTriggers = readControllerTriggers (scopes);

    // Chokes.
    p.polyphonyGroup = wholeNumber (v.get (F::polyphonyGroup)).value_or (0);
    p.offBy = wholeNumber (v.get (F::offBy)).value_or (0);
    const auto offMode = lowerWord (v.get (F::offMode));
    p.offMode = offMode == "normal" ? StandardOffMode::Normal
                : offMode == "time" ? StandardOffMode::Time
                                    : StandardOffMode::Fast;
    p.offTime = juce::jlimit (0.0, 100.0, number (v.get (F::offTime)).value_or (0.006));
    p.polyphony = (int)juce::jlimit (0.0, 1024.0, number (v.get (F::polyphony)).value_or (0.0));
    p.sustainController = (int)juce::jlimit (0.0, 127.0, number (v.get (F::sustainController)).value_or (64.0));
    p.sostenutoController = (int)juce::jlimit (0.0, 127.0, number (v.get (F::sostenutoController)).value_or (66.0));
    p.sustainSwitch = lowerWord (v.get (F::sustainSwitch)) != "off";
    p.sostenutoSwitch = lowerWord (v.get (F::sostenutoSwitch)) != "off";
    p.sustainLow = juce::jlimit (0.0, 127.0, number (v.get (F::sustainLow)).value_or (0.5));
    p.sostenutoLow = juce::jlimit (0.0, 127.0, number (v.get (F::sostenutoLow)).value_or (0.5));
    p.notePolyphony = (int)juce::jlimit (0.0, 1024.0, number (v.get (F::notePolyphony)).value_or (0.0));
    p.noteSelfmask = lowerWord (v.get (F::noteSelfmask)) != "off";

    // Timing and sample data.
    p.delay = juce::jlimit (0.0, 100.0, number (v.get (F::delay)).value_or (0.0));
    p.delayRandom = juce::jlimit (0.0, 100.0, number (v.get (F::delayRandom)).value_or (0.0));
    p.offsetRandom = std::max<std::int64_t> (0, wholeNumber (v.get (F::offsetRandom)).value_or (0));
    if (const auto end = wholeNumber (v.get (F::end)))
    {
        p.endSet = true;
        p.end = std::max<std::int64_t> (-1, *end);
    }
    p.count = std::max<std::int64_t> (0, wholeNumber (v.get (F::count)).value_or (0));
    p.loopMode = loopModeFromWord (lowerWord (v.get (F::loopMode)));
    p.loopType = loopTypeFromWord (lowerWord (v.get (F::loopType)));
    p.reverse = lowerWord (v.get (F::direction)) == "reverse";
    p.loopStartSet = wholeNumber (v.get (F::loopStart)).has_value();
    p.loopEndSet = wholeNumber (v.get (F::loopEnd)).has_value();
    p.generator = generatorFromSample (v.get (F::sample));

    p.volumeFollowsCc7 = v.get (F::volumeRouteOfCc7) == nullptr;
    p.expressionFollowsCc11 = v.get (F::expressionRouteOfCc11) == nullptr;
    p.panFollowsCc10 = v.get (F::panRouteOfCc10) == nullptr;
    return p;
}

std::vector<engine::CcRange> readStandardCcRanges (const StandardScopes& scopes)
{
    std::map<int, engine::CcRange> ranges;
    std::map<int, std::pair<bool, bool>> decided;

    // Every condition counts as the region's own: a save writes each region's conditions on it, since
    // the levels above it are not written back as they stood.
    for (const auto* level : { &scopes.region, &scopes.group, &scopes.master, &scopes.global })
    {
        forEachRangeOpcode (*level, ccPrefixes[0], ccPrefixes[1],
                            [&] (int controller, bool high, const juce::String& text)
                            {
                                const auto value = number (&text);
                                auto& taken = decided[controller];
                                auto& range = ranges.try_emplace (controller, engine::CcRange{ controller }).first->second;
                                if (!value || (high ? taken.second : taken.first))
                                    return;
                                (high ? range.hi : range.lo) = (int)juce::jlimit (0.0, 127.0, std::round (*value));
                                (high ? taken.second : taken.first) = true;
                            });
    }

    std::vector<engine::CcRange> out;
    for (auto& [controller, range] : ranges)
    {
        if (range.lo > range.hi)
            std::swap (range.lo, range.hi);
        out.push_back (range);
    }
    return out;
}

namespace
{
/** Drops what an earlier set_ccN or set_hdccN said of a controller: the last one stands. */
void forgetController (StandardControl& settings, int controller)
{
    const auto of = [controller] (const auto& entry) { return entry.first == controller; };
    auto& plain = settings.setControllers;
    plain.erase (std::remove_if (plain.begin(), plain.end(), of), plain.end());
    auto& fine = settings.setHighResolution;
    fine.erase (std::remove_if (fine.begin(), fine.end(), of), fine.end());
}
} // namespace

void readStandardControl (const SfzSection& control, StandardControl& settings)
{
    for (const auto& opcode : control.opcodes)
    {
        const auto& name = opcode.name;
        int controller = -1;

        if (name == "note_offset")
        {
            settings.noteOffset += (int)juce::jlimit (-127.0, 127.0, number (&opcode.value).value_or (0.0));
        }
        else if (name == "octave_offset")
        {
            settings.noteOffset += 12 * (int)juce::jlimit (-10.0, 10.0, number (&opcode.value).value_or (0.0));
        }
        else if (parseCcOpcodeNumber (name, "set_cc", controller))
        {
            if (const auto value = number (&opcode.value))
            {
                const auto v = (int)juce::jlimit (0.0, 127.0, std::round (*value));
                settings.initialControllers[(size_t)controller] = (std::uint8_t)v;
                settings.initialFractions[(size_t)controller] = (float)v / 127.0f;
                forgetController (settings, controller);
                settings.setControllers.emplace_back (controller, v);
            }
        }
        else if (parseCcOpcodeNumber (name, "set_hdcc", controller) || parseCcOpcodeNumber (name, "set_realcc", controller))
        {
            if (const auto value = number (&opcode.value))
            {
                const auto fraction = juce::jlimit (0.0, 1.0, *value);
                settings.initialControllers[(size_t)controller] = (std::uint8_t)std::round (fraction * 127.0);
                settings.initialFractions[(size_t)controller] = (float)fraction;
                forgetController (settings, controller);
                settings.setHighResolution.emplace_back (controller, fraction);
            }
        }
        else if (parseCcOpcodeNumber (name, "label_cc", controller))
        {
            auto& labels = settings.controllerLabels;
            labels.erase (std::remove_if (labels.begin(), labels.end(),
                                          [controller] (const auto& entry) { return entry.first == controller; }),
                          labels.end());
            labels.emplace_back (controller, opcode.value.trim());
        }
    }

    settings.noteOffset = juce::jlimit (-127, 127, settings.noteOffset);
}

void resolveStandardLoop (engine::CompiledRegion& region, bool fileHasLoop, std::int64_t fileLoopStart,
                          std::int64_t fileLoopEnd, std::int64_t sampleFrames)
{
    auto& p = region.playback;
    if (!p.used)
        return;

    if (p.loopMode == StandardLoopMode::Unset)
        p.loopMode = fileHasLoop || p.loopStartSet || p.loopEndSet ? StandardLoopMode::Continuous
                                                                     : StandardLoopMode::NoLoop;

    // A generator is an oscillator: it runs through its table for as long as the region sounds.
    const bool loops = p.generator != StandardGenerator::None || p.loopMode == StandardLoopMode::Continuous ||
                       p.loopMode == StandardLoopMode::Sustain;
    region.loopEnabled = loops;
    if (!loops)
        return;

    // The compiler left the file's own values in loopStart/loopEnd; where it set none the file's loop
    // or the whole sample stands in.
    if (!p.loopStartSet || p.generator != StandardGenerator::None)
        region.loopStart = fileHasLoop ? fileLoopStart : 0;
    if (!p.loopEndSet || p.generator != StandardGenerator::None)
        region.loopEnd = fileHasLoop ? fileLoopEnd : sampleFrames;
}

void takeStandardTriggerSettings (const std::vector<const engine::PlaybackRegion*>& regions, GroupRuntimeSettings& s)
{
    s.repeat = RepeatMode::Overlap;
    s.exclusiveGroup = 0;
    s.polyphony = 128;
    s.ccNumber = -1;
    s.ccLow = 0;
    s.ccHigh = 127;
    s.crossfade = {};
    s.crossfade.percent = 0.0f; // a controller range of the file's is no crossfade: a save must not make one
    s.trigger = TriggerMode::Attack;
    // The regions carry their whole pitch; the record adds nothing to it.
    s.transpose = 0;
    s.tuneCents = 0.0;

    const engine::PlaybackRegion* first = nullptr;
    bool sameTrigger = true, sameConditions = true, sameGroup = true, samePolyphony = true;

    for (const auto* region : regions)
    {
        if (region == nullptr || !region->playback.used)
            continue;

        if (first == nullptr)
        {
            first = region;
            s.keyLow = region->keyLow;
            s.keyHigh = region->keyHigh;
            s.velocityLow = region->velocityLow;
            s.velocityHigh = region->velocityHigh;
            continue;
        }

        s.keyLow = std::min (s.keyLow, region->keyLow);
        s.keyHigh = std::max (s.keyHigh, region->keyHigh);
        s.velocityLow = std::min (s.velocityLow, region->velocityLow);
        s.velocityHigh = std::max (s.velocityHigh, region->velocityHigh);
        sameTrigger = sameTrigger && region->trigger == first->trigger;
        samePolyphony = samePolyphony && region->playback.polyphony == first->playback.polyphony;

        const auto& a = region->ccRanges;
        const auto& b = first->ccRanges;
        sameConditions = sameConditions && a.size() == b.size() &&
                         std::equal (a.begin(), a.end(), b.begin(), [] (const engine::CcRange& x, const engine::CcRange& y)
                                     { return x.cc == y.cc && x.lo == y.lo && x.hi == y.hi; });

        const auto& p = region->playback;
        const auto& q = first->playback;
        sameGroup = sameGroup && p.polyphonyGroup == q.polyphonyGroup;
    }

    if (first == nullptr)
        return;

    s.velocityLow = juce::jlimit (1, 127, s.velocityLow);
    s.velocityHigh = juce::jlimit (1, 127, s.velocityHigh);

    if (sameTrigger)
        s.trigger = first->trigger;

    if (sameConditions && first->ccRanges.size() == 1)
    {
        s.ccNumber = first->ccRanges.front().cc;
        s.ccLow = first->ccRanges.front().lo;
        s.ccHigh = first->ccRanges.front().hi;
    }

    // The record shows the group the regions share, whatever turns them off.
    const auto& p = first->playback;
    if (sameGroup && p.polyphonyGroup > 0 && p.polyphonyGroup <= 1024)
        s.exclusiveGroup = (int)p.polyphonyGroup;

    if (samePolyphony && p.polyphony > 0)
        s.polyphony = juce::jlimit (1, 128, p.polyphony);
}

void writeStandardPlayback (SfzSection& region, const StandardPlayback& p)
{
    if (!p.used)
        return;

    if (p.switchRangeSet)
    {
        region.setOpcode ("sw_lokey", juce::String (p.switchLowKey));
        region.setOpcode ("sw_hikey", juce::String (p.switchHighKey));
    }
    if (p.lastLow >= 0)
    {
        if (p.lastLow == p.lastHigh)
            region.setOpcode ("sw_last", juce::String (p.lastLow));
        else
        {
            region.setOpcode ("sw_lolast", juce::String (p.lastLow));
            region.setOpcode ("sw_hilast", juce::String (p.lastHigh));
        }
    }
    for (const auto& [name, value] : { std::pair<const char*, int>{ "sw_down", p.down },
                                       { "sw_up", p.up },
                                       { "sw_previous", p.previous } })
        if (value >= 0)
            region.setOpcode (name, juce::String (value));

    if (p.channelLow != 1 || p.channelHigh != 16)
    {
        region.setOpcode ("lochan", juce::String (p.channelLow));
        region.setOpcode ("hichan", juce::String (p.channelHigh));
    }
    if (p.bendLow != -8192 || p.bendHigh != 8192)
    {
        region.setOpcode ("lobend", juce::String (p.bendLow));
        region.setOpcode ("hibend", juce::String (p.bendHigh));
    }
    for (const auto& range : p.hdccRanges)
    {
        region.setOpcode ("lohdcc" + juce::String (range.cc), formatNumber (range.low, 6));
        region.setOpcode ("hihdcc" + juce::String (range.cc), formatNumber (range.high, 6));
    }
    if (p.releaseKey)
        region.setOpcode ("trigger", "release_key");
    if (p.programLow != 0 || p.programHigh != 127)
    {
        region.setOpcode ("loprog", juce::String (p.programLow));
        region.setOpcode ("hiprog", juce::String (p.programHigh));
    }
    for (const auto& trigger : p.controllerTriggers)
    {
        region.setOpcode ("on_locc" + juce::String (trigger.cc), juce::String (trigger.low));
        region.setOpcode ("on_hicc" + juce::String (trigger.cc), juce::String (trigger.high));
    }
    if (p.crossfadeController >= 0 && p.crossfade.hasZones())
    {
        writeCrossfadeCurve (region, p.crossfade.curve);
        const auto& in = p.crossfade.fadeIn;
        const auto& out = p.crossfade.fadeOut;
        if (in.enabled)
            writeCrossfadeIn (region, p.crossfadeController, in.low, in.high);
        if (out.enabled)
            writeCrossfadeOut (region, p.crossfadeController, out.low, out.high);
    }
    if (p.sustainController != 64)
        region.setOpcode ("sustain_cc", juce::String (p.sustainController));
    if (p.sostenutoController != 66)
        region.setOpcode ("sostenuto_cc", juce::String (p.sostenutoController));
    if (!p.sustainSwitch)
        region.setOpcode ("sustain_sw", "off");
    if (!p.sostenutoSwitch)
        region.setOpcode ("sostenuto_sw", "off");
    if (p.sustainLow != 0.5)
        region.setOpcode ("sustain_lo", juce::String (p.sustainLow));
    if (p.sostenutoLow != 0.5)
        region.setOpcode ("sostenuto_lo", juce::String (p.sostenutoLow));

    if (p.polyphonyGroup != 0)
        region.setOpcode ("group", juce::String (p.polyphonyGroup));
    if (p.offBy != 0)
        region.setOpcode ("off_by", juce::String (p.offBy));
    if (p.offMode == StandardOffMode::Normal)
        region.setOpcode ("off_mode", "normal");
    else if (p.offMode == StandardOffMode::Time)
    {
        region.setOpcode ("off_mode", "time");
        region.setOpcode ("off_time", formatNumber (p.offTime, 6));
    }
    if (p.polyphony > 0)
        region.setOpcode ("polyphony", juce::String (p.polyphony));
    if (p.notePolyphony > 0)
    {
        // Written either way: the group a save writes says "off" for notes of a key ringing on.
        region.setOpcode ("note_polyphony", juce::String (p.notePolyphony));
        region.setOpcode ("note_selfmask", p.noteSelfmask ? "on" : "off");
    }

    if (p.delay > 0.0)
        region.setOpcode ("delay", formatNumber (p.delay, 6));
    if (p.delayRandom > 0.0)
        region.setOpcode ("delay_random", formatNumber (p.delayRandom, 6));
    if (p.offsetRandom > 0)
        region.setOpcode ("offset_random", juce::String (p.offsetRandom));
    if (p.endSet)
        region.setOpcode ("end", juce::String (p.end));
    if (p.count > 0)
        region.setOpcode ("count", juce::String (p.count));
    if (const auto* word = loopModeWord (p.loopMode))
        region.setOpcode ("loop_mode", word);
    if (p.loopType != StandardLoopType::Forward)
        region.setOpcode ("loop_type", p.loopType == StandardLoopType::Backward ? "backward" : "alternate");
    if (p.reverse)
        region.setOpcode ("direction", "reverse");

    // The default routing of a controller is only switched off by the file's own route, which the
    // sound's writer puts back.
}

void writeStandardControl (SfzSection& control, const StandardControl& settings)
{
    if (!settings.used)
        return;

    if (settings.noteOffset != 0)
        control.setOpcode ("note_offset", juce::String (settings.noteOffset));
    for (const auto& [controller, value] : settings.setControllers)
        control.setOpcode ("set_cc" + juce::String (controller), juce::String (value));
    for (const auto& [controller, value] : settings.setHighResolution)
        control.setOpcode ("set_hdcc" + juce::String (controller), formatNumber (value, 6));
    for (const auto& [controller, label] : settings.controllerLabels)
        control.setOpcode ("label_cc" + juce::String (controller), label);
}
} // namespace orvella::sfz
