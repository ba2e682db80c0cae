#include "Engine/Voices/VoicePool.h"

#include "Model/PortamentoCurve.h"
#include "Samples/SampleData.h"

#include <cstring>

namespace orvella::engine
{
namespace
{
constexpr double stealFadeSeconds = 0.005;

bool inRange (int value, int low, int high) noexcept
{
    return value >= std::min (low, high) && value <= std::max (low, high);
}

bool triggerRangePasses (int controller, int low, int high, bool inEnabled, int inLow, bool outEnabled, int outHigh,
                         const PerformanceState& perf) noexcept
{
    if (controller < 0 || controller > 127)
        return true;
    const auto value = perf.controllers[(size_t)controller];
    if (inEnabled || outEnabled)
        return inRange (value, inEnabled ? inLow : low, outEnabled ? outHigh : high);
    return inRange (value, low, high);
}
} // namespace

double VoicePool::portamentoTimeFactor (const GroupRuntimeSettings& settings, int velocity) const noexcept
{
    // Routes to the glide time scale it by their share at note-on; LFOs have not started yet.
    auto share = 0.0;
    for (const auto& route : settings.pitchMatrix)
    {
        if (toStored (route.destination) != voices::destination::portamentoTime ||
            toStored (route.source) == voices::source::none || !(std::abs (route.depth) > 0.0001))
            continue;
        const auto depth = juce::jlimit (-1.0, 1.0, route.depth);
        const auto id = toStored (route.source);
        auto value = 0.0;
        if (id == voices::source::velocity)
            value = velocity / 127.0;
        else if (id == voices::source::modWheel)
            value = performance.controllers[1] / 127.0;
        else if (id == voices::source::channelAftertouch)
            value = performance.channelAftertouch / 127.0;
        else if (id == voices::source::pitchBend)
            value = performance.pitchBend;
        else if (id == voices::source::sustain)
            value = performance.controllers[64] / 127.0;
        else if (id >= voices::source::controllerBase && id < voices::source::controllerBase + 128)
            value = performance.controllers[(size_t)(id - voices::source::controllerBase)] / 127.0;
        share += depth * value;
    }
    return juce::jmax (0.0, 1.0 + share);
}

VoicePool::VoicePool()
{
    groupSlots.resize (numVoices + numTails);
    prepare (44100.0, 512, 2);
}

VoicePool::~VoicePool() = default;

void VoicePool::prepare (double newSampleRate, int newBlockSize, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = juce::jmax (16, newBlockSize);
    for (int n = 0; n < 128; ++n)
        noteKeys[(size_t)n] = "note:" + juce::String (n);
    groupBuffers.resize (numVoices + numTails);
    for (auto& b : groupBuffers)
        b.setSize (2, blockSize, false, true, false);
    releaseRetiredObjects();
}

// Queued calls -------------------------------------------------------------------------------

void VoicePool::push (const Command& command)
{
    commands.push (command);
}

void VoicePool::noteOn (const InstrumentPtr&, const StatePtr&, int note, int velocity)
{
    releaseRetiredObjects();
    push ({ CommandType::noteOn, juce::jlimit (0, 127, note), juce::jlimit (0, 127, velocity), 0, {} });
}

void VoicePool::noteOff (const InstrumentPtr&, const StatePtr&, int note, int releaseVelocity)
{
    releaseRetiredObjects();
    push ({ CommandType::noteOff, juce::jlimit (0, 127, note), juce::jlimit (0, 127, releaseVelocity), 0, {} });
}

void VoicePool::previewRegion (const InstrumentPtr& instrument, const StatePtr&, int regionIndex, int note,
                               int velocity)
{
    releaseRetiredObjects();
    if (instrument == nullptr || regionIndex < 0 || regionIndex >= (int)instrument->regions.size())
        return;
    push ({ CommandType::preview, regionIndex, juce::jlimit (0, 127, note), juce::jlimit (1, 127, velocity), {} });
}

void VoicePool::stopPreviewVoices()
{
    push ({ CommandType::stopPreview, 0, 0, 0, {} });
}

void VoicePool::resetVoices()
{
    if (playedRegions != nullptr)
        playedRegions->discardAll();
    push ({ CommandType::reset, 0, 0, 0, {} });
}

void VoicePool::stopAllQuickly()
{
    push ({ CommandType::stopAll, 0, 0, 0, {} });
}

void VoicePool::resetPerformanceState()
{
    push ({ CommandType::resetPerformance, 0, 0, 0, {} });
}

void VoicePool::clearRoundRobin()
{
    push ({ CommandType::clearRoundRobin, 0, 0, 0, {} });
}

void VoicePool::stopGroupVoices (const juce::String& groupName)
{
    Command command{ CommandType::stopGroup, 0, 0, 0, {} };
    groupName.copyToUTF8 (command.name.data(), command.name.size() - 1);
    push (command);
}

void VoicePool::releaseRetiredObjects()
{
    for (size_t i = 0; i < retired.size(); ++i)
    {
        auto full = 1;
        if (retiredState[i].compare_exchange_strong (full, 2, std::memory_order_acquire))
        {
            retired[i].reset();
            retiredState[i].store (0, std::memory_order_release);
        }
    }
}

int VoicePool::getActiveVoiceCount() const noexcept
{
    int count = 0;
    for (const auto& v : voices)
        count += v.isActive() ? 1 : 0;
    return count;
}

// Audio thread -------------------------------------------------------------------------------

void VoicePool::applyCommand (const Command& c)
{
    switch (c.type)
    {
        case CommandType::noteOn:
            handleNoteOn (c.a, c.b);
            break;
        case CommandType::noteOff:
            handleNoteOff (c.a, c.b);
            break;
        case CommandType::preview:
            startPreview (c.a, c.b, c.c);
            break;
        case CommandType::stopPreview:
            for (auto& v : voices)
                if (v.isActive() && v.preview)
                    v.stopQuickly();
            break;
        case CommandType::reset:
            resetAll();
            break;
        case CommandType::stopAll:
            for (auto& v : voices)
                v.stopQuickly();
            resetPerformance();
            break;
        case CommandType::resetPerformance:
            resetPerformance();
            break;
        case CommandType::stopGroup:
        {
            const juce::StringRef name (c.name.data());
            for (auto& v : voices)
                if (v.isActive() && v.belongsToGroup (name))
                    v.stopQuickly();
            break;
        }
        case CommandType::clearRoundRobin:
            roundRobin = {};
            break;
    }
}

void VoicePool::resetPerformance()
{
    heldKeys = {};
    noteOnVelocity = {};
    noteStackSize = 0;
    sustainDown = false;
    performance.controllers = {};
    performance.polyAftertouch = {};
    performance.channelAftertouch = 0;
    performance.pitchBend = 0.0;
    roundRobin = {};
    heldKeyCount.store (0);
    for (auto& v : voices)
        v.sustained = false;
}

void VoicePool::resetAll()
{
    for (size_t i = 0; i < voices.size(); ++i)
        voices[i].kill();
    for (auto& t : tails)
        t.kill();
    clearEffectTails();
    resetPerformance();
}

double VoicePool::nextRandom() noexcept
{
    randomState = randomState * 1664525u + 1013904223u;
    return (double)(randomState >> 8) / (double)(1u << 24);
}

const GroupRuntimeSettings* VoicePool::findSettings (const PlaybackRegion& region, int note) const noexcept
{
    if (currentState == nullptr)
        return nullptr;
    if (currentState->mode == InstrumentPlaybackMode::Drums)
    {
        for (const auto& entry : currentState->notes)
            if (entry.note == note)
                return &entry.settings;
        return nullptr;
    }
    for (const auto& entry : currentState->groups)
        if (entry.name.equalsIgnoreCase (region.groupKey))
            return &entry.settings;
    if (region.groupLabel.isNotEmpty())
        for (const auto& entry : currentState->groups)
            if (entry.name.equalsIgnoreCase (region.groupLabel))
                return &entry.settings;
    return nullptr;
}

const juce::String* VoicePool::routingKeyFor (const PlaybackRegion& region, int note) const noexcept
{
    if (currentState != nullptr && currentState->mode == InstrumentPlaybackMode::Drums)
        return &noteKeys[(size_t)juce::jlimit (0, 127, note)];
    return &region.groupKey;
}

bool VoicePool::isGroupDisabled (const PlaybackRegion& region) const noexcept
{
    if (currentState == nullptr)
        return false;
    for (const auto& name : currentState->disabledGroups)
        if (name.equalsIgnoreCase (region.groupKey) ||
            (region.groupLabel.isNotEmpty() && name.equalsIgnoreCase (region.groupLabel)))
            return true;
    return false;
}

int VoicePool::retainCurrentInstrument()
{
    if (currentInstrument == nullptr || *currentInstrument == nullptr)
        return -1;
    for (int i = 0; i < maxRetained; ++i)
        if (retained[(size_t)i] == *currentInstrument)
            return i;
    for (int i = 0; i < maxRetained; ++i)
        if (retained[(size_t)i] == nullptr)
        {
            retained[(size_t)i] = *currentInstrument; // a reference-count increment, no allocation
            retainedVoices[(size_t)i] = 0;
            return i;
        }
    // Too many replaced instruments still sounding: fade their voices so that their slots free up.
    for (auto& v : voices)
        if (v.isActive() && v.instrumentSlot >= 0 && retained[(size_t)v.instrumentSlot] != *currentInstrument)
            v.stopQuickly();
    return -1;
}

void VoicePool::voiceFinished (int slot)
{
    if (slot >= 0 && slot < maxRetained && retainedVoices[(size_t)slot] > 0)
        --retainedVoices[(size_t)slot];
}

void VoicePool::retireUnusedInstruments()
{
    // The last reference must not be dropped here: unused instruments go to the release queue.
    const auto* current = currentInstrument != nullptr ? currentInstrument->get() : nullptr;
    for (size_t s = 0; s < retained.size(); ++s)
    {
        if (retained[s] == nullptr || retainedVoices[s] > 0 || retained[s].get() == current)
            continue;
        for (size_t i = 0; i < retired.size(); ++i)
            if (retiredState[i].load (std::memory_order_acquire) == 0)
            {
                retired[i] = std::move (retained[s]);
                retiredState[i].store (1, std::memory_order_release);
                break;
            }
    }
}

int VoicePool::allocateVoice()
{
    for (int i = 0; i < numVoices; ++i)
        if (!voices[(size_t)i].isActive())
            return i;

    // Steal: released voices first, then the oldest; the victim fades out as a tail.
    int victim = -1;
    for (int pass = 0; pass < 2 && victim < 0; ++pass)
    {
        std::uint64_t oldest = ~std::uint64_t (0);
        for (int i = 0; i < numVoices; ++i)
        {
            const auto& v = voices[(size_t)i];
            if ((pass == 1 || v.isReleased()) && v.order < oldest)
            {
                oldest = v.order;
                victim = i;
            }
        }
    }
    if (victim < 0)
        return -1;

    auto tail = -1;
    for (int t = 0; t < numTails; ++t)
        if (!tails[(size_t)t].isActive())
        {
            tail = t;
            break;
        }
    if (tail < 0) // every tail busy: cut the quietest-to-be, the oldest tail
    {
        std::uint64_t oldest = ~std::uint64_t (0);
        for (int t = 0; t < numTails; ++t)
            if (tails[(size_t)t].order < oldest)
            {
                oldest = tails[(size_t)t].order;
                tail = t;
            }
        tails[(size_t)tail].kill();
        voiceFinished (tails[(size_t)tail].instrumentSlot);
        wasActive[(size_t)(numVoices + tail)] = false;
    }
    tails[(size_t)tail] = voices[(size_t)victim];
    tails[(size_t)tail].stopQuickly (stealFadeSeconds);
    wasActive[(size_t)(numVoices + tail)] = true;
    voiceSlots[(size_t)(numVoices + tail)] = voiceSlots[(size_t)victim];
    // The tail takes over the victim's hold on its instrument.
    voices[(size_t)victim].kill();
    wasActive[(size_t)victim] = false;
    return victim;
}

void VoicePool::triggerNote (int regionIndex, int note, int velocity, const GroupRuntimeSettings& settings,
                             bool fromEntry, bool preview, bool ignoresNoteOff, int previousNote)
{
    const auto& instrument = **currentInstrument;
    const auto& region = instrument.regions[(size_t)regionIndex];
    if (region.sample == nullptr || region.sample->frames <= 0)
        return;

    auto gain = 1.0f;
    if (region.ccController >= 0 && region.ccController < 128)
        gain *=
            voices::crossfadeGain (performance.controllers[(size_t)region.ccController], region.crossfadeInEnabled,
                                   region.crossfadeInLow, region.crossfadeInHigh, region.crossfadeOutEnabled,
                                   region.crossfadeOutLow, region.crossfadeOutHigh, toStored (region.ccCrossfadeCurve));
    if (settings.ccNumber >= 0 && settings.ccNumber < 128)
        gain *= voices::crossfadeGain (performance.controllers[(size_t)settings.ccNumber], settings.crossfadeInActive,
                                       settings.crossfadeInLow, settings.crossfadeInHigh, settings.crossfadeOutActive,
                                       settings.crossfadeOutLow, settings.crossfadeOutHigh,
                                       toStored (settings.ccCrossfadeCurve));
    if (!(gain > 0.0001f))
        return;

    const auto* key = routingKeyFor (region, note);

    // Portamento from the previous held note.
    double glideFrom = 0.0, glideMs = 0.0, startOffsetMs = -1.0;
    auto noteVelocity = velocity;
    if (!preview && previousNote >= 0 && previousNote != note && settings.portamentoMs > 0.0001)
    {
        const auto interval = note - previousNote;
        const auto limit = normalisePortamentoLimit (settings.portamentoLimit);
        if (limit == 127 || std::abs (interval) <= limit)
        {
            auto timeMs = glideTimeForInterval ((float)settings.portamentoMs, (float)interval,
                                                settings.portamentoMode == PortamentoMode::Scaled);
            const auto depth = juce::jlimit (-1.0, 1.0, voices::finiteOr (settings.portamentoVelocityTimeDepth, 0.0));
            timeMs *= (float)std::exp2 (depth * (velocity / 63.5 - 1.0));
            timeMs *= (float)portamentoTimeFactor (settings, velocity);
            glideMs = clampGlideTime (timeMs);
            glideFrom = -interval;
            if (settings.portamentoReferenceManual)
                startOffsetMs = juce::jlimit (0.0, 60000.0, settings.portamentoReferenceMs);
            if (settings.portamentoVelocityMode == PortamentoVelocityMode::First)
                noteVelocity = phraseFirstVelocity;

            if (settings.portamentoType == PortamentoType::Repitch && !settings.portamentoReferenceManual)
            {
                // Re-pitch: the sounding voice of this region moves to the new key.
                for (auto& v : voices)
                    if (v.isActive() && !v.isReleased() && v.region == &region && v.note == previousNote)
                    {
                        v.glideTo (note, velocity, glideMs, clampPortamentoCurve (settings.portamentoCurve),
                                   settings.portamentoVelocityMode != PortamentoVelocityMode::First);
                        return;
                    }
            }
        }
    }

    // Overlap of the same key, exclusive groups and group polyphony.
    for (auto& v : voices)
    {
        if (!v.isActive() || v.isReleased())
            continue;
        if (settings.exclusiveGroup != 0 && v.exclusiveGroup == settings.exclusiveGroup && v.order < orderCounter)
            v.stopQuickly();
        else if (settings.repeat != RepeatMode::Overlap && v.note == note && v.routingKey != nullptr &&
                 *v.routingKey == *key && v.order < orderCounter)
            settings.repeat == RepeatMode::StopQuickly ? v.stopQuickly() : v.release();
    }
    const auto polyphony = juce::jlimit (1, 128, settings.polyphony);
    for (;;)
    {
        int count = 0;
        SamplerVoice* oldest = nullptr;
        for (auto& v : voices)
            if (v.isActive() && !v.isReleased() && v.routingKey != nullptr && *v.routingKey == *key)
            {
                ++count;
                if (oldest == nullptr || v.order < oldest->order)
                    oldest = &v;
            }
        if (count < polyphony || oldest == nullptr)
            break;
        oldest->stopQuickly();
    }

    const auto slot = retainCurrentInstrument();
    if (slot < 0)
        return;
    const auto index = allocateVoice();
    if (index < 0)
        return;

    VoiceStartParameters p;
    p.region = &region;
    p.scale = &(*currentInstrument)->structure.scale;
    p.regionIndex = regionIndex;
    p.instrumentSlot = slot;
    p.settings = &settings;
    p.global = currentState != nullptr ? &currentState->global : nullptr;
    p.settingsFromEntry = fromEntry;
    p.routingKey = key;
    p.note = note;
    p.velocity = noteVelocity;
    p.outputRate = sampleRate;
    p.preview = preview;
    p.ignoresNoteOff = ignoresNoteOff;
    p.order = orderCounter;
    p.glideFromSemitones = glideFrom;
    p.glideMs = glideMs;
    p.glideCurve = clampPortamentoCurve (settings.portamentoCurve);
    p.startOffsetMs = startOffsetMs;
    p.seed = randomState ^ (std::uint32_t)index;

    auto& voice = voices[(size_t)index];
    voice.start (p, performance);
    if (!voice.isActive())
        return;
    ++retainedVoices[(size_t)slot];
    wasActive[(size_t)index] = true;
    voiceSlots[(size_t)index] = -1;
    if (playedRegions != nullptr)
        playedRegions->push (regionIndex);
}

void VoicePool::startRegions (int note, int velocity, bool releaseTrigger)
{
    if (currentInstrument == nullptr || *currentInstrument == nullptr)
        return;
    const auto& instrument = **currentInstrument;
    const auto& globalSettings = currentState != nullptr ? currentState->global : GroupRuntimeSettings();
    const auto othersHeld = noteStackSize > (releaseTrigger ? 0 : 1);
    const auto previousNote = (!releaseTrigger && noteStackSize > 1) ? noteStack[(size_t)noteStackSize - 2] : -1;
    const auto random = nextRandom();
    ++orderCounter;

    std::array<int, 64> touchedFamilies{};
    int touchedCount = 0;

    for (int i = 0; i < (int)instrument.regions.size(); ++i)
    {
        const auto& r = instrument.regions[(size_t)i];
        if (!inRange (note, r.keyLow, r.keyHigh) || !inRange (velocity, r.velocityLow, r.velocityHigh))
            continue;
        const auto* entry = findSettings (r, note);
        const auto& s = entry != nullptr ? *entry : globalSettings;
        if (!inRange (note, s.keyLow, s.keyHigh) || !inRange (velocity, s.velocityLow, s.velocityHigh))
            continue;

        const auto trigger = r.trigger != TriggerMode::Attack ? r.trigger : s.trigger;
        if (releaseTrigger ? trigger != TriggerMode::Release
                           : (trigger == TriggerMode::Release || (trigger == TriggerMode::First && othersHeld) ||
                              (trigger == TriggerMode::Legato && !othersHeld)))
            continue;
        if (isGroupDisabled (r))
            continue;

        auto ccOk = true;
        for (const auto& range : r.ccRanges)
            if (range.cc >= 0 && range.cc < 128 &&
                !inRange (performance.controllers[(size_t)range.cc], range.lo, range.hi))
                ccOk = false;
        ccOk = ccOk && triggerRangePasses (r.ccController, r.ccLow, r.ccHigh, r.crossfadeInEnabled, r.crossfadeInLow,
                                           r.crossfadeOutEnabled, r.crossfadeOutHigh, performance);
        ccOk = ccOk && triggerRangePasses (s.ccNumber, s.ccLow, s.ccHigh, s.crossfadeInActive, s.crossfadeInLow,
                                           s.crossfadeOutActive, s.crossfadeOutHigh, performance);
        if (!ccOk)
            continue;

        if (r.randomEnabled)
        {
            const auto high = r.randomHigh >= 1.0 ? 1.0000001 : r.randomHigh;
            if (!(random >= r.randomLow && random < high))
                continue;
        }

        if (r.roundRobinEnabled)
        {
            const auto& familyKey = r.roundRobinKey.isNotEmpty() ? r.roundRobinKey : r.groupKey;
            const auto hash = familyKey.hashCode();
            auto* entryRr = &roundRobin[(size_t)((unsigned)hash % roundRobin.size())];
            for (size_t probe = 0; probe < roundRobin.size(); ++probe)
            {
                auto& candidate = roundRobin[((unsigned)hash + probe) % roundRobin.size()];
                if (!candidate.used || candidate.hash == hash)
                {
                    entryRr = &candidate;
                    break;
                }
            }
            entryRr->used = true;
            entryRr->hash = hash;
            const auto length = juce::jmax (1, r.seqLength);
            const auto position = juce::jmax (1, r.seqPosition);
            auto seen = false;
            for (int t = 0; t < touchedCount; ++t)
                seen = seen || touchedFamilies[(size_t)t] == hash;
            if (!seen && touchedCount < (int)touchedFamilies.size())
                touchedFamilies[(size_t)touchedCount++] = hash;
            if (entryRr->counter % length != position - 1)
                continue;
        }

        triggerNote (i, note, velocity, s, entry != nullptr, false, trigger == TriggerMode::OneShot || releaseTrigger,
                     previousNote);
    }

    for (int t = 0; t < touchedCount; ++t)
        for (auto& e : roundRobin)
            if (e.used && e.hash == touchedFamilies[(size_t)t])
            {
                ++e.counter;
                break;
            }
}

void VoicePool::startPreview (int regionIndex, int note, int velocity)
{
    if (currentInstrument == nullptr || *currentInstrument == nullptr || regionIndex < 0 ||
        regionIndex >= (int)(*currentInstrument)->regions.size())
        return;
    const auto& r = (*currentInstrument)->regions[(size_t)regionIndex];
    const auto* entry = findSettings (r, note);
    const auto& s =
        entry != nullptr ? *entry : (currentState != nullptr ? currentState->global : GroupRuntimeSettings());
    ++orderCounter;
    triggerNote (regionIndex, note, velocity, s, entry != nullptr, true, false, -1);
}

void VoicePool::handleNoteOn (int note, int velocity)
{
    if (velocity <= 0)
    {
        handleNoteOff (note, 64);
        return;
    }
    note = juce::jlimit (0, 127, note);
    if (!heldKeys[(size_t)note])
    {
        if (noteStackSize == 0)
            phraseFirstVelocity = velocity;
        heldKeys[(size_t)note] = true;
        noteStack[(size_t)noteStackSize++] = note;
        heldKeyCount.store (noteStackSize);
    }
    noteOnVelocity[(size_t)note] = velocity;
    startRegions (note, velocity, false);
}

void VoicePool::handleNoteOff (int note, int)
{
    note = juce::jlimit (0, 127, note);
    if (!heldKeys[(size_t)note])
        return;
    heldKeys[(size_t)note] = false;
    int w = 0;
    for (int i = 0; i < noteStackSize; ++i)
        if (noteStack[(size_t)i] != note)
            noteStack[(size_t)w++] = noteStack[(size_t)i];
    noteStackSize = w;
    heldKeyCount.store (noteStackSize);

    for (auto& v : voices)
    {
        if (!v.isActive() || v.note != note || v.isReleased() || v.ignoresNoteOff || v.preview)
            continue;
        if (sustainDown && v.sustainPedalEnabled)
            v.sustained = true;
        else
            v.release();
    }
    startRegions (note, juce::jmax (1, noteOnVelocity[(size_t)note]), true);
}

void VoicePool::handleMidi (const juce::uint8* data, int size)
{
    // Raw bytes: building a MidiMessage could allocate for long (sysex) events.
    if (data == nullptr || size < 1)
        return;
    const auto status = data[0] & 0xf0;
    const auto first = size > 1 ? data[1] & 0x7f : 0;
    const auto second = size > 2 ? data[2] & 0x7f : 0;
    if (status == 0x90 && size >= 3)
    {
        if (second > 0)
            handleNoteOn (first, second);
        else
            handleNoteOff (first, 64);
    }
    else if (status == 0x80 && size >= 3)
        handleNoteOff (first, second);
    else if (status == 0xe0 && size >= 3)
        performance.pitchBend = juce::jlimit (-1.0, 1.0, ((second << 7 | first) - 8192) / 8192.0);
    else if (status == 0xd0 && size >= 2)
        performance.channelAftertouch = first;
    else if (status == 0xa0 && size >= 3)
        performance.polyAftertouch[(size_t)first] = second;
    else if (status == 0xb0 && size >= 3)
    {
        const auto number = first;
        const auto value = second;
        if (number == 120) // all sound off
        {
            for (auto& v : voices)
                v.stopQuickly();
            return;
        }
        if (number == 123) // all notes off
        {
            for (int n = 0; n < 128; ++n)
                if (heldKeys[(size_t)n])
                    handleNoteOff (n, 64);
            for (auto& v : voices)
                if (v.isActive() && !v.isStopping())
                    v.release();
            return;
        }
        if (number == 121) // reset all controllers
        {
            performance.controllers = {};
            performance.pitchBend = 0.0;
            performance.channelAftertouch = 0;
        }
        if (number >= 0 && number < 128)
            performance.controllers[(size_t)number] = value;
        if (number == 64)
        {
            const auto down = value >= 64;
            if (sustainDown && !down)
                for (auto& v : voices)
                    if (v.isActive() && v.sustained && !heldKeys[(size_t)v.note])
                    {
                        v.sustained = false;
                        v.release();
                    }
            sustainDown = down;
        }
    }
}

int VoicePool::slotFor (const SamplerVoice& voice)
{
    for (int s = 0; s < slotCount; ++s)
    {
        const auto* key = groupSlots[(size_t)s].key;
        if (key == voice.routingKey || (key != nullptr && voice.routingKey != nullptr && *key == *voice.routingKey))
            return s;
    }
    if (slotCount >= (int)groupBuffers.size())
        return slotCount - 1;
    auto& slot = groupSlots[(size_t)slotCount];
    slot.key = voice.routingKey;
    slot.sends = voice.sends;
    slot.instrumentSlot = voice.instrumentSlot;
    groupBuffers[(size_t)slotCount].clear();
    return slotCount++;
}

void VoicePool::renderVoices (int from, int to)
{
    if (to <= from)
        return;
    const auto mode = interpolationMode.load (std::memory_order_relaxed);
    for (int i = 0; i < numVoices + numTails; ++i)
    {
        auto& v = i < numVoices ? voices[(size_t)i] : tails[(size_t)(i - numVoices)];
        if (!v.isActive())
            continue;
        auto& slot = voiceSlots[(size_t)i];
        if (slot < 0)
            slot = slotFor (v);
        auto& b = groupBuffers[(size_t)slot];
        v.render (b.getWritePointer (0, from - chunkStart), b.getWritePointer (1, from - chunkStart), to - from,
                  performance, mode);
    }
}

void VoicePool::noteSoundingGroups()
{
    for (int s = 0; s < slotCount; ++s)
    {
        const auto& slot = groupSlots[(size_t)s];
        if (slot.key == nullptr)
            continue;
        GroupTail* target = nullptr;
        for (auto& t : effectTails)
            if (t.used && (t.key == slot.key || *t.key == *slot.key))
            {
                target = &t;
                break;
            }
        if (target == nullptr)
        {
            for (auto& t : effectTails)
                if (!t.used)
                {
                    target = &t;
                    break;
                }
            if (target == nullptr)
                continue;
            target->used = true;
            target->key = slot.key;
            target->instrumentSlot = slot.instrumentSlot;
            if (slot.instrumentSlot >= 0)
                ++retainedVoices[(size_t)slot.instrumentSlot];
        }
        target->sends = slot.sends;
        target->lastActive = performance.sampleClock;
    }
}

void VoicePool::addEffectTails()
{
    const auto hold = (std::uint64_t) (effectTailSeconds * sampleRate);
    for (auto& t : effectTails)
    {
        if (!t.used)
            continue;
        auto sounding = false;
        for (int s = 0; s < slotCount && !sounding; ++s)
            sounding = groupSlots[(size_t)s].key == t.key || *groupSlots[(size_t)s].key == *t.key;
        if (sounding)
            continue;
        if (performance.sampleClock - t.lastActive > hold || slotCount >= (int)groupBuffers.size())
        {
            t.used = false;
            voiceFinished (t.instrumentSlot);
            continue;
        }
        auto& slot = groupSlots[(size_t)slotCount];
        slot.key = t.key;
        slot.sends = t.sends;
        slot.instrumentSlot = t.instrumentSlot;
        groupBuffers[(size_t)slotCount++].clear();
    }
}

void VoicePool::clearEffectTails()
{
    for (auto& t : effectTails)
        if (t.used)
        {
            t.used = false;
            voiceFinished (t.instrumentSlot);
        }
}

void VoicePool::finishChunk (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses, int start,
                             int n, const GroupEffectsCallback& groupEffects)
{
    const auto outChannels = buffer.getNumChannels();
    for (int s = 0; s < slotCount; ++s)
    {
        auto& source = groupBuffers[(size_t)s];
        float* channels[2] = { source.getWritePointer (0), source.getWritePointer (1) };
        juce::AudioBuffer<float> view (channels, 2, n); // refers to the slot's memory, no allocation
        if (groupEffects && groupSlots[(size_t)s].key != nullptr)
            groupEffects (*groupSlots[(size_t)s].key, view);

        for (int c = 0; c < juce::jmin (outChannels, 2); ++c)
            buffer.addFrom (c, start, view, c, 0, n);
        if (outChannels == 1)
            buffer.addFrom (0, start, view, 1, 0, n);

        if (sendBuses != nullptr)
            for (size_t bus = 0; bus < 4; ++bus)
            {
                const auto level = groupSlots[(size_t)s].sends[bus];
                auto* target = sendBuses[bus];
                if (target == nullptr || level <= 0.0001f)
                    continue;
                const auto busSamples = juce::jmin (n, target->getNumSamples() - start);
                for (int c = 0; c < target->getNumChannels() && busSamples > 0; ++c)
                    target->addFrom (c, start, view, juce::jmin (c, 1), 0, busSamples, level);
            }
    }
}

void VoicePool::renderNextBlock (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses,
                                 const juce::MidiBuffer& midi, const InstrumentPtr& instrument, const StatePtr& state,
                                 const GroupEffectsCallback& groupEffects)
{
    const juce::ScopedNoDenormals noDenormals;
    currentInstrument = &instrument;
    currentState = state.get();

    Command command;
    while (commands.pop (command))
        applyCommand (command);

    const auto total = buffer.getNumSamples();
    auto event = midi.cbegin();
    const auto end = midi.cend();
    for (chunkStart = 0; chunkStart < total; chunkStart += blockSize)
    {
        const auto chunkEnd = juce::jmin (total, chunkStart + blockSize);
        slotCount = 0;
        voiceSlots.fill (-1);
        auto position = chunkStart;
        for (; event != end; ++event)
        {
            const auto meta = *event;
            const auto time = juce::jlimit (0, total, meta.samplePosition);
            if (time >= chunkEnd && chunkEnd < total)
                break;
            const auto at = juce::jmin (time, chunkEnd);
            renderVoices (position, at);
            position = juce::jmax (position, at);
            handleMidi (meta.data, meta.numBytes);
        }
        renderVoices (position, chunkEnd);
        noteSoundingGroups();
        addEffectTails();
        finishChunk (buffer, sendBuses, chunkStart, chunkEnd - chunkStart, groupEffects);

        for (int i = 0; i < numVoices + numTails; ++i)
        {
            const auto& v = i < numVoices ? voices[(size_t)i] : tails[(size_t)(i - numVoices)];
            if (wasActive[(size_t)i] && !v.isActive())
            {
                wasActive[(size_t)i] = false;
                voiceFinished (v.instrumentSlot);
            }
        }
        performance.sampleClock += (std::uint64_t) (chunkEnd - chunkStart);
    }

    retireUnusedInstruments();
    auto sustaining = false;
    for (const auto& v : voices)
        sustaining = sustaining || (v.isActive() && v.sustained);
    sustainHolding.store (sustaining);
    currentInstrument = nullptr;
    currentState = nullptr;
}
} // namespace orvella::engine
