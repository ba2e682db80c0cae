#include "Editing/SfzPlaybackRegionOpcodes.h"

#include "Editing/StandardSoundWriter.h"

#include "Document/OpcodesFormatting.h"
#include "Document/SfzText.h"
#include "Model/CrossfadeOpcodes.h"
#include "Model/EnvelopeOpcodes.h"
#include "Model/GroupSettingsOpcodes.h"
#include "Model/SettingsOpcodeWords.h"
#include "Model/StandardPlaybackOpcodes.h"
#include "Samples/SampleData.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
constexpr double nearZero = 1.0e-4;

bool envelopeDiffers (const GroupRuntimeSettings::Envelope& e)
{
    const GroupRuntimeSettings::Envelope d;
    const double values[] = { e.delay - d.delay,       e.attack - d.attack,   e.attackShape - d.attackShape,
                              e.hold - d.hold,         e.decay1 - d.decay1,   e.decay1Shape - d.decay1Shape,
                              e.sustain1 - d.sustain1, e.decay2 - d.decay2,   e.decay2Shape - d.decay2Shape,
                              e.sustain2 - d.sustain2, e.release - d.release, e.releaseShape - d.releaseShape };

    for (const auto v : values)
        if (std::abs (v) > nearZero)
            return true;

    return false;
}

bool filterInUse (const GroupRuntimeSettings::Filter& filter)
{
    return filter.type != FilterType::Off || std::abs (filter.cutoff - 20000.0) > nearZero ||
           std::abs (filter.resonance) > nearZero || std::abs (filter.depth) > nearZero;
}

bool crossfadeCarried (const RegionEditState* edit)
{
    return edit != nullptr && edit->ccNumber >= 0 && edit->ccNumber <= 127 && edit->crossfade.percent > 1.0e-4f;
}
} // namespace

ControllerConditionMap regionControllerConditions (const engine::PlaybackRegion& region, const RegionEditState* edit)
{
    ControllerConditionMap conditions;

    for (const auto& condition : region.ccRanges)
    {
        if (condition.cc < 0 || condition.cc >= 128)
            continue;

        const auto a = juce::jlimit (0, 127, condition.lo), b = juce::jlimit (0, 127, condition.hi);
        conditions[condition.cc] = { std::min (a, b), std::max (a, b) };
    }

    if (edit != nullptr)
    {
        if (region.ccController >= 0 && region.ccController < 128)
            conditions.erase (region.ccController);

        if (edit->ccNumber >= 0 && edit->ccNumber <= 127)
        {
            const auto a = juce::jlimit (0, 127, edit->ccLow), b = juce::jlimit (0, 127, edit->ccHigh);
            conditions[edit->ccNumber] = { std::min (a, b), std::max (a, b) };
        }
    }

    return conditions;
}

void writePlaybackRegionOpcodes (SfzSection& section, const engine::PlaybackRegion& region, const RegionEditState* edit,
                                 bool allConditions, const ControllerConditionMap* shared, int position, int length,
                                 bool crossfade)
{
    auto sample = text::trimmed (region.sampleText);

    if (sample.isEmpty())
        sample = region.filePath;

    if (sample.isEmpty() && region.sample != nullptr)
        sample = region.sample->path;

    if (sample.isNotEmpty())
        section.setOpcode ("sample", sample);

    if (edit != nullptr && text::trimmed (edit->name).isNotEmpty())
        section.setOpcode ("region_label", text::trimmed (edit->name));

    section.setOpcode ("pitch_keycenter", juce::String (juce::jlimit (0, 127, region.keyCenter)));

    // A file Orvella did not write keeps the format's whole range.
    if (region.pitchKeytrack != engine::CompiledRegion::noPitchKeytrack)
        section.setOpcode (
            "pitch_keytrack",
            juce::String (region.playback.used ? region.pitchKeytrack : std::min (200, region.pitchKeytrack)));

    section.setOpcode ("lokey", juce::String (juce::jlimit (0, 127, region.keyLow)));
    section.setOpcode ("hikey", juce::String (juce::jlimit (0, 127, region.keyHigh)));
    section.setOpcode ("lovel", juce::String (juce::jlimit (0, 127, region.velocityLow)));
    section.setOpcode ("hivel", juce::String (juce::jlimit (0, 127, region.velocityHigh)));

    for (const auto& [name, value] : { std::pair<const char*, double>{ "transpose", region.transpose },
                                       { "tune", region.tune },
                                       { "volume", region.volume },
                                       { "pan", region.pan } })
        if (std::abs (value) > nearZero)
            section.setOpcode (name, formatNumber (value, 3));

    if (region.offset > 0)
        section.setOpcode ("offset", juce::String (region.offset));

    // Release samples usually share a group with the notes they end; their own trigger must survive a save.
    if (region.trigger == TriggerMode::Release)
        section.setOpcode ("trigger", "release");

    if (region.loopEnabled && region.loopStart + 1 < region.loopEnd)
    {
        section.setOpcode ("loop_mode", "loop_continuous");
        section.setOpcode ("loop_start", juce::String (std::max<std::int64_t> (region.loopStart, 0)));
        section.setOpcode ("loop_end", juce::String (std::max<std::int64_t> (region.loopEnd - 1, 0)));
    }

    const auto rrPosition = position >= 0 ? position : (region.roundRobinEnabled ? region.seqPosition : 0);
    const auto rrLength = length >= 0 ? length : region.seqLength;

    if (rrPosition > 0)
    {
        section.setOpcode ("seq_length", juce::String (std::max (rrPosition, rrLength)));
        section.setOpcode ("seq_position", juce::String (rrPosition));
    }
    else if (region.randomEnabled)
    {
        section.setOpcode ("lorand", formatNumber (juce::jlimit (0.0, 1.0, region.randomLow), 6));
        section.setOpcode ("hirand", formatNumber (juce::jlimit (0.0, 1.0, region.randomHigh), 6));
    }

    const bool writesCrossfade = crossfade && crossfadeCarried (edit);

    for (const auto& [controller, range] : regionControllerConditions (region, edit))
    {
        if (writesCrossfade && edit->ccNumber == controller)
            continue;

        if (!allConditions)
        {
            const auto first = std::find_if (region.ccRanges.begin(), region.ccRanges.end(),
                                             [c = controller] (const auto& condition) { return condition.cc == c; });

            if (first != region.ccRanges.end() && first->fromGroup)
                continue;
        }

        if (shared != nullptr)
            if (const auto found = shared->find (controller); found != shared->end() && found->second == range)
                continue;

        section.setOpcode ("locc" + juce::String (controller), juce::String (range.first));
        section.setOpcode ("hicc" + juce::String (controller), juce::String (range.second));
    }

    if (writesCrossfade)
    {
        writeCrossfadeCurve (section, edit->crossfade.curve);

        const auto a = juce::jlimit (0, 127, edit->ccLow), b = juce::jlimit (0, 127, edit->ccHigh);
        const auto p = std::min (a, b), q = std::max (a, b);
        const auto r = (float)(q - p + 1) * juce::jlimit (0.0f, 1.0f, edit->crossfade.percent * 0.01f);

        if (edit->crossfade.fadeIn.enabled)
            writeCrossfadeIn (section, edit->ccNumber, edit->crossfade.fadeIn.low, edit->crossfade.fadeIn.high);
        else if (p > 0)
            writeCrossfadeIn (section, edit->ccNumber, (int)std::roundf ((float)p - r),
                              (int)std::roundf ((float)p + r));

        if (edit->crossfade.fadeOut.enabled)
            writeCrossfadeOut (section, edit->ccNumber, edit->crossfade.fadeOut.low, edit->crossfade.fadeOut.high);
        else if (q < 127)
            writeCrossfadeOut (section, edit->ccNumber, (int)std::roundf ((float)q - r),
                               (int)std::roundf ((float)q + r));
    }

    // A region of a file Orvella did not write keeps the format's reading of its sound.
    if (region.sound.used)
        writeStandardRegionSound (section, region);
    else
    {
        if (envelopeDiffers (region.ampEnvelope))
            writeEnvelope (section, { envelope_numbers::amp, 0, 100.0 }, region.ampEnvelope);

        for (int i = 0; i < 2; ++i)
        {
            const auto& filter = region.filters[(size_t)i];

            if (envelopeDiffers (region.filterEnvelopes[(size_t)i]) || std::abs (filter.depth) > nearZero)
                writeEnvelope (section,
                               { i == 0 ? envelope_numbers::filter1 : envelope_numbers::filter2, i + 1,
                                 juce::jlimit (-12000.0, 12000.0, filter.depth) },
                               region.filterEnvelopes[(size_t)i]);
        }

        for (int i = 0; i < 2; ++i)
            if (filterInUse (region.filters[(size_t)i]))
                writeFilter (section, region.filters[(size_t)i], i);
    }

    // A region of a file Orvella did not write carries its whole playback: its group in the saved file
    // holds nothing of it.
    if (region.playback.used)
    {
        if (region.trigger == TriggerMode::First || region.trigger == TriggerMode::Legato)
            section.setOpcode ("trigger", triggerWord (region.trigger));
        if (region.playback.offKeyboard)
            section.setOpcode ("hikey", "-1");
        writeStandardPlayback (section, region.playback);
    }
}
} // namespace orvella::sfz
