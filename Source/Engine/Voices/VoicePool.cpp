#include "Engine/Voices/VoicePool.h"

#include "Engine/Voices/SincInterpolation.h"

#include "Document/SfzGroupKeys.h"
#include "Model/PortamentoCurve.h"
#include "Samples/SampleData.h"

namespace orvella::engine
{
namespace
{
bool inRange (int value, int low, int high) noexcept
{
    return value >= std::min (low, high) && value <= std::max (low, high);
}

// A crossfaded range reaches from the start of its fade-in to the end of its fade-out.
bool triggerRangePasses (int controller, int low, int high, const ControllerCrossfade& crossfade,
                         const PerformanceState& perf) noexcept
{
    if (controller < 0 || controller > 127)
        return true;
    const auto value = perf.controllers[(size_t)controller];
    if (crossfade.hasZones())
        return inRange (value, crossfade.fadeIn.enabled ? crossfade.fadeIn.low : low,
                        crossfade.fadeOut.enabled ? crossfade.fadeOut.high : high);
    return inRange (value, low, high);
}
} // namespace

double VoicePool::portamentoTimeFactor (const GroupRuntimeSettings& settings, int velocity) const noexcept
{
    // Routes to the glide time scale it by their share at note-on; LFOs have not started yet.
    const auto& perf = performance.state;
    auto share = 0.0;
    for (const auto& route : settings.pitchMatrix)
    {
        if (route.destination != ModulationDestination::PortamentoTime || route.source == ModulationSource::None ||
            !(std::abs (route.depth) > 0.0001))
            continue;
        const auto depth = juce::jlimit (-1.0, 1.0, route.depth);
        const auto id = route.source;
        auto value = 0.0;
        if (id == ModulationSource::Velocity)
            value = velocity / 127.0;
        else if (id == ModulationSource::ModWheel)
            value = perf.controllers[1] / 127.0;
        else if (id == ModulationSource::ChannelAftertouch)
            value = perf.channelAftertouch / 127.0;
        else if (id == ModulationSource::PitchBend)
            value = perf.pitchBend;
        else if (id == ModulationSource::Sustain)
            value = perf.controllers[64] / 127.0;
        else if (const auto controller = toStored (id) - toStored (ModulationSource::Controller0);
                 controller >= 0 && controller < 128)
            value = perf.controllers[(size_t)controller] / 127.0;
        share += depth * value;
    }
    return juce::jmax (0.0, 1.0 + share);
}

VoicePool::VoicePool()
{
    prepare (44100.0, 512);
}

VoicePool::~VoicePool() = default;

void VoicePool::prepare (double newSampleRate, int newBlockSize)
{
    juce::ignoreUnused (voices::sincTable()); // built here, so that no voice builds it on the audio thread
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = juce::jmax (16, newBlockSize);
    for (int n = 0; n < 128; ++n)
        noteKeys[(size_t)n] = makeNoteKey (n);
    mixer.prepare (sampleRate, blockSize);
    releaseRetiredObjects();
}

// Queued calls -------------------------------------------------------------------------------

void VoicePool::push (const Command& command) noexcept
{
    commands.push (command);
}

void VoicePool::noteOn (int note, int velocity)
{
    releaseRetiredObjects();
    Command command;
    command.type = CommandType::noteOn;
    command.note = juce::jlimit (0, 127, note);
    command.velocity = juce::jlimit (0, 127, velocity);
    push (command);
}

void VoicePool::noteOff (int note)
{
    releaseRetiredObjects();
    Command command;
    command.type = CommandType::noteOff;
    command.note = juce::jlimit (0, 127, note);
    push (command);
}

void VoicePool::previewRegion (int regionIndex, int note, int velocity)
{
    releaseRetiredObjects();
    if (regionIndex < 0)
        return;
    Command command;
    command.type = CommandType::preview;
    command.regionIndex = regionIndex;
    command.note = juce::jlimit (0, 127, note);
    command.velocity = juce::jlimit (1, 127, velocity);
    push (command);
}

void VoicePool::stopPreviewVoices() noexcept
{
    push ({ CommandType::stopPreview });
}

void VoicePool::resetVoices() noexcept
{
    if (playedRegions != nullptr)
        playedRegions->discardAll();
    push ({ CommandType::reset });
}

void VoicePool::stopAllQuickly() noexcept
{
    push ({ CommandType::stopAll });
}

void VoicePool::resetPerformanceState() noexcept
{
    push ({ CommandType::resetPerformance });
}

void VoicePool::clearRoundRobin() noexcept
{
    push ({ CommandType::clearRoundRobin });
}

void VoicePool::stopGroupVoices (const juce::String& groupName)
{
    releaseRetiredObjects();
    Command command;
    command.type = CommandType::stopGroup;
    command.groupMatchId = groupMatchIdOf (groupName);
    push (command);
}

int VoicePool::releaseRetiredObjects()
{
    return instruments.releaseRetired();
}

// Audio thread -------------------------------------------------------------------------------

void VoicePool::applyCommand (const Command& c) noexcept
{
    switch (c.type)
    {
        case CommandType::noteOn:
            handleNoteOn (c.note, c.velocity, 1);
            break;
        case CommandType::noteOff:
            handleNoteOff (c.note, 1);
            break;
        case CommandType::preview:
            startPreview (c.regionIndex, c.note, c.velocity);
            break;
        case CommandType::stopPreview:
            allocator.forEachVoice (
                [] (SamplerVoice& v)
                {
                    if (v.isActive() && v.preview)
                        v.stopQuickly();
                });
            break;
        case CommandType::reset:
            resetAll();
            break;
        case CommandType::stopAll:
            allocator.forEachVoice ([] (SamplerVoice& v) { v.stopQuickly(); });
            resetPerformance();
            break;
        case CommandType::resetPerformance:
            resetPerformance();
            break;
        case CommandType::stopGroup:
            allocator.forEachVoice (
                [&c] (SamplerVoice& v)
                {
                    if (v.isActive() && v.belongsToGroup (c.groupMatchId))
                        v.stopQuickly();
                });
            break;
        case CommandType::clearRoundRobin:
            roundRobin = {};
            noteOnsBelow = {};
            break;
    }
}

void VoicePool::resetPerformance() noexcept
{
    performance.reset();
    roundRobin = {};
    noteOnsBelow = {};
    allocator.forEachVoice ([] (SamplerVoice& v) { v.sustained = false; });
    resetStandardState();
}

void VoicePool::resetStandardState() noexcept
{
    lastNoteOn = -1;
    heldBackReleases = {};
    lastSwitch = -1;
    if (current == nullptr || !current->index->standard)
        return;
    // A file Orvella did not write starts from its own controller values and keyswitch.
    const auto& control = current->instrument->control;
    for (size_t i = 0; i < 128; ++i)
        performance.state.controllers[i] = control.initialControllers[i];
    performance.state.controllerFractions = control.initialFractions;
    lastSwitch = control.defaultSwitch;
}

bool VoicePool::shiftIncomingNote (int& note) const noexcept
{
    if (current == nullptr || !current->index->standard)
        return true;
    // The offset moves the file's keys (octave_offset=-1 makes its C4 MIDI note 48): the note is taken back.
    note -= current->instrument->control.noteOffset;
    return note >= 0 && note <= 127;
}

bool VoicePool::standardConditionsPass (const StandardPlayback& p, int channel, int previousNoteOn) const noexcept
{
    if (channel < p.channelLow || channel > p.channelHigh || program < p.programLow || program > p.programHigh)
        return false;
    const auto& perf = performance.state;
    if (p.bendLow > -8192 || p.bendHigh < 8192)
    {
        const auto bend = (int)std::lround (perf.pitchBend * 8192.0);
        if (bend < p.bendLow || bend > p.bendHigh)
            return false;
    }
    for (const auto& range : p.hdccRanges)
    {
        if (range.cc < 0 || range.cc > 127)
            continue;
        const auto value = perf.controllerFractions[(size_t)range.cc];
        if (value < range.low || value > range.high)
            return false;
    }
    if (!p.hasKeyswitch())
        return true;
    if (p.lastLow >= 0 && (lastSwitch < p.lastLow || lastSwitch > p.lastHigh))
        return false;
    if (p.down >= 0 && !performance.isHeld (p.down))
        return false;
    if (p.up >= 0 && performance.isHeld (p.up))
        return false;
    return p.previous < 0 || previousNoteOn == p.previous;
}

void VoicePool::chokeGroup (std::int64_t group, std::uint64_t order) noexcept
{
    // Regions started by the same note-on never stop each other.
    allocator.forEachVoice (
        [group, order] (SamplerVoice& v)
        {
            if (!v.isActive() || v.isStopping() || v.offBy != group || v.order == order)
                return;
            if (v.offMode == StandardOffMode::Normal)
            {
                v.sustained = false;
                v.release();
            }
            else
                v.stopQuickly (v.offMode == StandardOffMode::Time ? v.offTime : 0.006);
        });
}

void VoicePool::limitNotePolyphony (const StandardPlayback& p, int note, int velocity, bool releaseTrigger) noexcept
{
    // Voices of the key started the same way (note-on or release) in the same polyphony group count;
    // released ones no longer do against a note-on.
    int count = 0;
    SamplerVoice* candidate = nullptr;
    allocator.forEachVoice (
        [&] (SamplerVoice& v)
        {
            if (!v.isActive() || v.isStopping() || v.preview || v.note != note || v.region == nullptr)
                return;
            const auto& q = v.region->playback;
            if (!q.used || q.polyphonyGroup != p.polyphonyGroup ||
                (v.region->trigger == TriggerMode::Release) != releaseTrigger || (!releaseTrigger && v.isReleased()))
                return;
            ++count;
            if (p.noteSelfmask && v.velocity > velocity)
                return; // a softer note never ends a louder one
            // The softest (with self-masking), else the oldest.
            const auto softer = p.noteSelfmask && candidate != nullptr && v.velocity != candidate->velocity;
            if (candidate == nullptr || (softer ? v.velocity < candidate->velocity : v.order < candidate->order))
                candidate = &v;
        });
    if (count >= p.notePolyphony && candidate != nullptr)
    {
        candidate->sustained = false;
        candidate->release();
    }
}

std::uint32_t VoicePool::standardSequenceStep (const PlaybackRegion& r, bool releaseTrigger) const noexcept
{
    const auto low = juce::jlimit (0, 127, std::min (r.keyLow, r.keyHigh));
    const auto high = juce::jlimit (0, 127, std::max (r.keyLow, r.keyHigh));
    const auto count = noteOnsBelow[(size_t)high + 1] - noteOnsBelow[(size_t)low];
    return releaseTrigger && count > 0 ? count - 1 : count;
}

bool VoicePool::sustainHolds (const SamplerVoice& v) const noexcept
{
    if (v.ownPedals)
        return (float)performance.state.controllers[(size_t)v.sustainController] >= v.sustainLow;
    return performance.sustainDown;
}

void VoicePool::sustainPedalUp (int controller) noexcept
{
    allocator.forEachVoice (
        [this, controller] (SamplerVoice& v)
        {
            if (v.isActive() && v.sustained && v.sustainController == controller && !v.sostenutoHeld &&
                !performance.isHeld (v.note) && !sustainHolds (v))
            {
                v.sustained = false;
                v.release();
            }
        });
    if (controller != 64)
        return;

    // Release regions of keys let go while the pedal was down sound now, each as the pedal passes
    // below its own point; once the pedal is all the way up nothing holds them back.
    const auto up = performance.state.controllers[64] <= 0;
    for (int note = 0; note < 128; ++note)
        if (const auto velocity = heldBackReleases[(size_t)note]; velocity > 0)
        {
            const auto held = performance.isHeld (note);
            if (up || held)
                heldBackReleases[(size_t)note] = 0;
            if (!held)
                startRegions (note, velocity, TriggerEvent::pedalUp, noteChannels[(size_t)note], -1);
        }
}

void VoicePool::standardControllerMoved (int controller, int before, int value, int channel) noexcept
{
    const auto& index = *current->index;
    if (index.startControllers[(size_t)controller])
        startControllerRegions (controller, before, value, channel);

    // A pedal coming up lets go of the notes it no longer holds, each region's at its own point.
    if ((controller == 64 || index.sustainControllers[(size_t)controller]) && value < before)
    {
        pedalFrom = before;
        sustainPedalUp (controller);
    }
    if (!index.sostenutoControllers[(size_t)controller])
        return;

    // The sostenuto pedal holds the notes whose keys are down as it goes down, and only those.
    allocator.forEachVoice (
        [this, controller, before, value] (SamplerVoice& v)
        {
            if (!v.isActive() || !v.sostenutoEnabled || v.sostenutoController != controller)
                return;
            const auto down = (float)value >= v.sostenutoLow;
            if (down == ((float)before >= v.sostenutoLow))
                return;
            if (down)
            {
                v.sostenutoHeld = !v.isReleased() && !v.sustained && performance.isHeld (v.note);
                return;
            }
            if (!std::exchange (v.sostenutoHeld, false) || !v.sustained)
                return;
            if (!(sustainHolds (v) && v.sustainPedalEnabled))
            {
                v.sustained = false;
                v.release();
            }
        });
}

void VoicePool::startControllerRegions (int controller, int before, int value, int channel) noexcept
{
    const auto& snapshot = *current;
    const auto& regions = snapshot.instrument->regions;
    const auto& index = *snapshot.index;
    const auto& perf = performance.state;
    const auto random = nextRandom();
    ++orderCounter;

    for (const auto i : index.controllerRegions)
    {
        const auto& r = regions[(size_t)i];
        // A region starts when its controller moves into one of its ranges, not on every value inside.
        auto starts = false;
        for (const auto& trigger : r.playback.controllerTriggers)
            starts = starts || (trigger.cc == controller && inRange (value, trigger.low, trigger.high) &&
                                !inRange (before, trigger.low, trigger.high));
        if (!starts || snapshot.isGroupDisabled (index.regions[(size_t)i].group) ||
            !standardConditionsPass (r.playback, channel, lastNoteOn))
            continue;

        auto ccOk = true;
        for (const auto& range : r.ccRanges)
            if (range.cc >= 0 && range.cc < 128 && !inRange (perf.controllers[(size_t)range.cc], range.lo, range.hi))
                ccOk = false;
        if (!ccOk)
            continue;
        if (r.randomEnabled && !(random >= r.randomLow && random < (r.randomHigh >= 1.0 ? 1.0000001 : r.randomHigh)))
            continue;
        if (r.playback.polyphonyGroup != 0)
            chokeGroup (r.playback.polyphonyGroup, orderCounter);
        if (r.playback.playsNothing())
            continue;

        // It plays at its own pitch, as loud as the controller's value, until it ends by itself.
        const auto note = juce::jlimit (0, 127, r.keyCenter);
        const auto* entry = snapshot.entrySettings (i, note);
        triggerNote (i, note, juce::jmax (1, value), entry != nullptr ? *entry : snapshot.globalSettings(),
                     entry != nullptr, false, true, -1);
    }
}

void VoicePool::resetAll() noexcept
{
    allocator.killAll();
    mixer.clearTails (instruments);
    resetPerformance();
}

double VoicePool::nextRandom() noexcept
{
    randomState = randomState * 1664525u + 1013904223u;
    return (double)(randomState >> 8) / (double)(1u << 24);
}

int VoicePool::retainCurrentInstrument() noexcept
{
    if (current == nullptr)
        return -1;
    const auto slot = instruments.retain (current->instrument);
    if (slot >= 0)
        return slot;
    // Too many replaced instruments still sounding: fade their voices so that their slots free up.
    const auto* instrument = current->instrument.get();
    allocator.forEachVoice (
        [this, instrument] (SamplerVoice& v)
        {
            if (v.isActive() && v.instrumentSlot >= 0 && !instruments.holds (v.instrumentSlot, instrument))
                v.stopQuickly();
        });
    return -1;
}

void VoicePool::triggerNote (int regionIndex, int note, int velocity, const GroupRuntimeSettings& settings,
                             bool fromEntry, bool preview, bool ignoresNoteOff, int previousNote) noexcept
{
    const auto& snapshot = *current;
    const auto& region = snapshot.instrument->regions[(size_t)regionIndex];
    if (region.sample == nullptr || region.sample->frames <= 0)
        return;

    const auto& perf = performance.state;
    auto gain = 1.0f;
    if (region.ccController >= 0 && region.ccController < 128)
        gain *= crossfadeGain (region.crossfade, (float)perf.controllers[(size_t)region.ccController]);
    if (settings.ccNumber >= 0 && settings.ccNumber < 128)
        gain *= crossfadeGain (settings.crossfade, (float)perf.controllers[(size_t)settings.ccNumber]);
    if (!(gain > 0.0001f))
        return;

    const auto& group = snapshot.index->groups[(size_t)snapshot.index->regions[(size_t)regionIndex].group];
    const auto routingId = snapshot.drums ? snapshot.noteRoutingIds[(size_t)note] : group.routingId;
    const auto* key = snapshot.drums ? &noteKeys[(size_t)note] : &region.groupKey;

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
                noteVelocity = performance.getPhraseFirstVelocity();

            if (settings.portamentoType == PortamentoType::Repitch && !settings.portamentoReferenceManual)
            {
                // Re-pitch: the sounding voice of this region moves to the new key.
                for (int i = 0; i < numVoices; ++i)
                {
                    auto& v = allocator.voice (i);
                    if (v.isActive() && !v.isReleased() && v.region == &region && v.note == previousNote)
                    {
                        v.glideTo (note, velocity, glideMs, clampPortamentoCurve (settings.portamentoCurve),
                                   settings.portamentoVelocityMode != PortamentoVelocityMode::First);
                        return;
                    }
                }
            }
        }
    }

    // A file Orvella did not write chokes through its regions' own group and off_by; its record shows the
    // group, and chokes only once the user set another.
    const auto ownGroup = region.playback.used && settings.exclusiveGroup == (int)region.playback.polyphonyGroup;
    allocator.makeRoom (settings, ownGroup ? 0 : settings.exclusiveGroup, note, routingId, orderCounter);

    const auto slot = retainCurrentInstrument();
    if (slot < 0)
        return;
    const auto index = allocator.allocate (instruments);
    if (index < 0)
        return;

    VoiceStartParameters p;
    p.region = &region;
    p.scale = &snapshot.instrument->structure.scale;
    p.regionIndex = regionIndex;
    p.instrumentSlot = slot;
    p.settings = &settings;
    p.global = snapshot.state != nullptr ? &snapshot.state->global : nullptr;
    p.settingsFromEntry = fromEntry;
    p.routingKey = key;
    p.routingId = routingId;
    p.groupMatchIds = group.matchIds;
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
    p.heldSeconds = triggerHeldSeconds;

    auto& voice = allocator.voice (index);
    voice.start (p, perf);
    if (!voice.isActive())
        return;
    voice.offBy = region.playback.offBy;
    voice.offMode = region.playback.offMode;
    voice.offTime = region.playback.offTime;
    const auto& pedals = region.playback;
    voice.sustainController = pedals.used ? pedals.sustainController : 64;
    voice.sostenutoController = pedals.used ? pedals.sostenutoController : 66;
    voice.sostenutoEnabled = pedals.used && pedals.sostenutoSwitch;
    voice.ownPedals = pedals.used;
    voice.sustainLow = pedals.used ? (float)pedals.sustainLow : 64.0f;
    voice.sostenutoLow = pedals.used ? (float)pedals.sostenutoLow : 64.0f;
    voice.sostenutoHeld = false;
    if (pedals.used && !pedals.sustainSwitch)
        voice.sustainPedalEnabled = false;
    instruments.addUser (slot);
    allocator.noteStarted (index);
    mixer.forgetVoice (allocator.slotOf (index));
    if (playedRegions != nullptr)
        playedRegions->push (regionIndex);
}

VoicePool::RoundRobinEntry& VoicePool::roundRobinEntry (int family) noexcept
{
    auto* entry = &roundRobin[(size_t)((unsigned)family % roundRobin.size())];
    for (size_t probe = 0; probe < roundRobin.size(); ++probe)
    {
        auto& candidate = roundRobin[((unsigned)family + probe) % roundRobin.size()];
        if (!candidate.used || candidate.family == family)
        {
            entry = &candidate;
            break;
        }
    }
    entry->used = true;
    entry->family = family;
    return *entry;
}

void VoicePool::startRegions (int note, int velocity, TriggerEvent event, int channel, int previousNoteOn) noexcept
{
    if (current == nullptr)
        return;
    const auto& snapshot = *current;
    const auto& regions = snapshot.instrument->regions;
    const auto& index = *snapshot.index;
    const auto& globalSettings = snapshot.globalSettings();
    const auto& perf = performance.state;
    const auto releaseTrigger = event != TriggerEvent::noteOn;
    const auto othersHeld = performance.getHeldCount() > (releaseTrigger ? 0 : 1);
    const auto previousNote = releaseTrigger ? -1 : performance.getPreviousHeldNote();
    const auto random = nextRandom();
    ++orderCounter;
    const auto onAt = noteOnClock[(size_t)note];
    triggerHeldSeconds = releaseTrigger && eventClock > onAt ? (double)(eventClock - onAt) / sampleRate : 0.0;

    std::array<int, 64> touchedFamilies{};
    int touchedCount = 0;

    for (auto c = index.keyStart[(size_t)note]; c < index.keyStart[(size_t)note + 1]; ++c)
    {
        const auto i = index.keyRegions[(size_t)c];
        const auto& r = regions[(size_t)i];
        if (!inRange (velocity, r.velocityLow, r.velocityHigh))
            continue;
        const auto* entry = snapshot.entrySettings (i, note);
        const auto& s = entry != nullptr ? *entry : globalSettings;
        if (!inRange (note, s.keyLow, s.keyHigh) || !inRange (velocity, s.velocityLow, s.velocityHigh))
            continue;

        const auto trigger = r.trigger != TriggerMode::Attack ? r.trigger : s.trigger;
        if (releaseTrigger ? trigger != TriggerMode::Release
                           : (trigger == TriggerMode::Release || (trigger == TriggerMode::First && othersHeld) ||
                              (trigger == TriggerMode::Legato && !othersHeld)))
            continue;
        if (snapshot.isGroupDisabled (index.regions[(size_t)i].group))
            continue;

        const auto& standard = r.playback;
        if (standard.used)
        {
            // The format's release regions wait for the pedal; release_key ones do not.
            const auto pedal = (double)performance.state.controllers[64];
            if (event == TriggerEvent::noteOff && trigger == TriggerMode::Release && !standard.releaseKey &&
                pedal >= standard.sustainLow)
                continue;
            // Held back by the pedal, it starts as the pedal passes below its own point.
            if (event == TriggerEvent::pedalUp &&
                (standard.releaseKey || pedal >= standard.sustainLow || pedalFrom < standard.sustainLow))
                continue;
            if (!standardConditionsPass (standard, channel, previousNoteOn))
                continue;
        }

        auto ccOk = true;
        for (const auto& range : r.ccRanges)
            if (range.cc >= 0 && range.cc < 128 && !inRange (perf.controllers[(size_t)range.cc], range.lo, range.hi))
                ccOk = false;
        ccOk = ccOk && triggerRangePasses (r.ccController, r.ccLow, r.ccHigh, r.crossfade, perf);
        ccOk = ccOk && triggerRangePasses (s.ccNumber, s.ccLow, s.ccHigh, s.crossfade, perf);
        if (!ccOk)
            continue;

        if (r.randomEnabled)
        {
            const auto high = r.randomHigh >= 1.0 ? 1.0000001 : r.randomHigh;
            if (!(random >= r.randomLow && random < high))
                continue;
        }

        if (r.roundRobinEnabled && standard.used)
        {
            const auto length = (std::uint32_t)juce::jmax (1, r.seqLength);
            if (standardSequenceStep (r, releaseTrigger) % length != (std::uint32_t)juce::jmax (1, r.seqPosition) - 1)
                continue;
        }
        else if (r.roundRobinEnabled)
        {
            const auto family = index.regions[(size_t)i].familyId;
            auto& counter = roundRobinEntry (family);
            const auto length = juce::jmax (1, r.seqLength);
            const auto position = juce::jmax (1, r.seqPosition);
            auto seen = false;
            for (int t = 0; t < touchedCount; ++t)
                seen = seen || touchedFamilies[(size_t)t] == family;
            if (!seen && touchedCount < (int)touchedFamilies.size())
                touchedFamilies[(size_t)touchedCount++] = family;
            if (counter.counter % length != position - 1)
                continue;
        }

        if (standard.used)
        {
            // A region that plays nothing still stops the regions it chokes.
            if (standard.polyphonyGroup != 0)
                chokeGroup (standard.polyphonyGroup, orderCounter);
            if (standard.playsNothing())
                continue;
            if (standard.notePolyphony > 0)
                limitNotePolyphony (standard, note, velocity, releaseTrigger);
        }

        triggerNote (i, note, velocity, s, entry != nullptr, false,
                     trigger == TriggerMode::OneShot || releaseTrigger || (standard.used && standard.isOneShot()),
                     previousNote);
    }

    for (int t = 0; t < touchedCount; ++t)
        for (auto& e : roundRobin)
            if (e.used && e.family == touchedFamilies[(size_t)t])
            {
                ++e.counter;
                break;
            }
    triggerHeldSeconds = 0.0;
}

void VoicePool::startPreview (int regionIndex, int note, int velocity) noexcept
{
    if (current == nullptr || regionIndex < 0 || regionIndex >= (int)current->instrument->regions.size())
        return;
    const auto* entry = current->entrySettings (regionIndex, note);
    const auto& s = entry != nullptr ? *entry : current->globalSettings();
    ++orderCounter;
    triggerNote (regionIndex, note, velocity, s, entry != nullptr, true, false, -1);
}

void VoicePool::handleNoteOn (int note, int velocity, int channel) noexcept
{
    if (velocity <= 0)
    {
        handleNoteOff (note, channel);
        return;
    }
    note = juce::jlimit (0, 127, note);
    if (!shiftIncomingNote (note))
        return;
    performance.press (note, velocity);
    noteOnClock[(size_t)note] = eventClock;
    const auto previousNoteOn = lastNoteOn;
    if (current != nullptr && current->index->standard)
    {
        if (current->index->switchKeys[(size_t)note])
            lastSwitch = note;
        lastNoteOn = note;
        noteChannels[(size_t)note] = (std::uint8_t)channel;
    }
    startRegions (note, velocity, TriggerEvent::noteOn, channel, previousNoteOn);
    if (current != nullptr && current->index->standard)
        for (auto k = (size_t)note + 1; k < noteOnsBelow.size(); ++k)
            ++noteOnsBelow[k];
    auto& perf = performance.state;
    perf.alternate = 1.0f - perf.alternate;
}

void VoicePool::handleNoteOff (int note, int channel) noexcept
{
    note = juce::jlimit (0, 127, note);
    if (shiftIncomingNote (note))
        releaseNote (note, channel);
}

void VoicePool::releaseNote (int note, int channel) noexcept
{
    if (!performance.release (note))
        return;

    allocator.forEachVoice (
        [this, note] (SamplerVoice& v)
        {
            if (!v.isActive() || v.note != note || v.isReleased() || v.ignoresNoteOff || v.preview)
                return;
            if ((sustainHolds (v) && v.sustainPedalEnabled) || v.sostenutoHeld)
                v.sustained = true;
            else
                v.release();
        });
    const auto velocity = juce::jmax (1, performance.getVelocity (note));
    if (performance.state.controllers[64] > 0 && current != nullptr && current->index->standard)
        heldBackReleases[(size_t)note] = (std::uint8_t)velocity;
    startRegions (note, velocity, TriggerEvent::noteOff, channel, -1);
}

void VoicePool::handleMidi (const juce::uint8* data, int size) noexcept
{
    // Raw bytes: building a MidiMessage could allocate for long (sysex) events.
    if (data == nullptr || size < 1)
        return;
    auto& perf = performance.state;
    const auto status = data[0] & 0xf0;
    const auto channel = (data[0] & 0x0f) + 1;
    const auto first = size > 1 ? data[1] & 0x7f : 0;
    const auto second = size > 2 ? data[2] & 0x7f : 0;
    if (status == 0x90 && size >= 3)
    {
        if (second > 0)
            handleNoteOn (first, second, channel);
        else
        {
            // A note-on at velocity 0 is a note-off at MIDI's default release velocity.
            perf.noteOffVelocity = 64.0f / 127.0f;
            handleNoteOff (first, channel);
        }
    }
    else if (status == 0x80 && size >= 3)
    {
        perf.noteOffVelocity = (float)second / 127.0f;
        handleNoteOff (first, channel);
    }
    else if (status == 0xc0 && size >= 2)
        program = first;
    else if (status == 0xe0 && size >= 3)
        perf.pitchBend = juce::jlimit (-1.0, 1.0, ((second << 7 | first) - 8192) / 8192.0);
    else if (status == 0xd0 && size >= 2)
        perf.channelAftertouch = first;
    else if (status == 0xa0 && size >= 3)
        perf.polyAftertouch[(size_t)first] = second;
    else if (status == 0xb0 && size >= 3)
    {
        const auto number = first;
        const auto value = second;
        if (number == 120) // all sound off
        {
            allocator.forEachVoice ([] (SamplerVoice& v) { v.stopQuickly(); });
            return;
        }
        if (number == 123) // all notes off
        {
            for (int n = 0; n < 128; ++n)
                if (performance.isHeld (n))
                    releaseNote (n, channel);
            allocator.forEachVoice (
                [] (SamplerVoice& v)
                {
                    if (v.isActive() && !v.isStopping())
                        v.release();
                });
            return;
        }
        if (number == 121) // reset all controllers
        {
            perf.pitchBend = 0.0;
            perf.channelAftertouch = 0;
            if (current != nullptr && current->index->standard)
            {
                // Back to the instrument's own values; the pedal comes up with the rest.
                for (size_t i = 0; i < 128; ++i)
                    perf.controllers[i] = current->instrument->control.initialControllers[i];
                perf.controllerFractions = current->instrument->control.initialFractions;
                perf.polyAftertouch = {};
                performance.sustainDown = false;
                pedalFrom = 127;
                sustainPedalUp();
                return;
            }
            perf.controllers = {};
            perf.controllerFractions = {};
        }
        const auto before = perf.controllers[(size_t)number];
        perf.setController (number, value);
        if (current != nullptr && current->index->standard)
            standardControllerMoved (number, before, value, channel);
        if (number == 64)
        {
            const auto down = value >= 64;
            const auto lifted = performance.sustainDown && !down;
            performance.sustainDown = down;
            // A file Orvella did not write let go of its notes above, at each region's own point.
            if (lifted && (current == nullptr || !current->index->standard))
                sustainPedalUp();
        }
    }
}

void VoicePool::renderVoices (int from, int to) noexcept
{
    if (to <= from)
        return;
    const auto mode = interpolationMode.load (std::memory_order_relaxed);
    // Voices first, then tails, in a fixed order, so that buses sum in the same order.
    for (int i = 0; i < VoiceAllocator::numSlots; ++i)
    {
        const auto slot = allocator.slotAt (i);
        auto& v = allocator.slot (slot);
        if (v.isActive())
            mixer.renderVoice (slot, v, from, to, performance.state, mode);
    }
}

void VoicePool::renderNextBlock (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* const* sendBuses,
                                 const juce::MidiBuffer& midi, const PlaybackSnapshotPtr& playback,
                                 const GroupEffectsCallback& groupEffects) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    current = playback.get();

    // An instrument of a file Orvella did not write that arrives without a reset still starts from
    // its own controller values.
    const auto standardNow = current != nullptr && current->index->standard;
    if (standardNow && !standardInForce)
        resetStandardState();
    standardInForce = standardNow;

    Command command;
    while (commands.pop (command))
        applyCommand (command);

    const auto total = buffer.getNumSamples();
    auto event = midi.cbegin();
    const auto end = midi.cend();
    for (auto chunkStart = 0; chunkStart < total; chunkStart += blockSize)
    {
        const auto chunkEnd = juce::jmin (total, chunkStart + blockSize);
        mixer.beginChunk (chunkStart);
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
            eventClock = performance.state.sampleClock + (std::uint64_t)(at - chunkStart);
            handleMidi (meta.data, meta.numBytes);
        }
        renderVoices (position, chunkEnd);
        mixer.finishChunk (buffer, sendBuses, chunkStart, chunkEnd - chunkStart, performance.state.sampleClock,
                           instruments, groupEffects);
        allocator.collectEnded (instruments);
        performance.state.sampleClock += (std::uint64_t) (chunkEnd - chunkStart);
    }

    instruments.retireUnused (current != nullptr ? current->instrument.get() : nullptr);
    auto sustaining = false;
    allocator.forEachVoice ([&sustaining] (SamplerVoice& v)
                            { sustaining = sustaining || (v.isActive() && v.sustained); });
    sustainHolding.store (sustaining);
    current = nullptr;
}
} // namespace orvella::engine
