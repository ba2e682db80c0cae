#include "Engine/SamplerEngine.h"

#include "Document/SfzReader.h"
#include "Document/SfzWriter.h"
#include "Editing/SfzGroupSettingsWriter.h"
#include "Editing/SfzNewDocument.h"
#include "Editing/SfzSampleExport.h"
#include "Editing/SfzSave.h"
#include "Editing/SfzStandardSave.h"
#include "Engine/GroupStateCopies.h"
#include "Engine/InstrumentCompiler.h"
#include "Engine/PreparedLoadBuilder.h"
#include "Engine/PreparedProgramCache.h"
#include "Engine/SamplePathResolver.h"
#include "Library/LibraryFileAccess.h"
#include "Library/LoadTimingLog.h"
#include "Library/SettingsFolders.h"
#include "Model/FxRackOpcodes.h"
#include "Model/GroupKeys.h"
#include "Model/RuntimeSettingsFromDocument.h"
#include "Samples/SharedSamplePool.h"

#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvella::engine
{
namespace
{
// A load leaves its temporaries (parse tree, compile records) as freed heap that glibc keeps
// resident; hand it back so a big instrument costs only what it holds. Never the audio thread.
void returnFreedLoadMemory()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}

constexpr int releaseIntervalMs = 250;
constexpr int quietReleaseIntervalMs = 1000;
constexpr int quietPassesBeforeSlowing = 8;

InstrumentPlaybackMode modeOf (const std::shared_ptr<const GroupPlaybackState>& state)
{
    return state != nullptr && state->mode == InstrumentPlaybackMode::Drums ? InstrumentPlaybackMode::Drums
                                                                            : InstrumentPlaybackMode::Tone;
}

/** An instrument with no region that has a sample plays silence: the load says so. */
juce::String noPlayableRegionsWarning (const PlaybackInstrument& built)
{
    for (const auto& region : built.regions)
        if (region.sample != nullptr)
            return {};

    return SamplerEngine::noPlayableRegions + "\n";
}

juce::String fileNameOfPath (const juce::String& path)
{
    // Stored paths may come from either platform.
    const auto slash = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (slash + 1);
}

/** The group keys an entry stands for: its members, else the hidden key of its id. */
juce::StringArray groupKeysOf (const InstrumentStructure::GroupEntry& entry)
{
    if (!entry.memberNames.isEmpty())
        return entry.memberNames;

    if (entry.groupId >= 1)
        return { makeGroupKey (entry.groupId) };

    return {};
}

bool namesMatch (const InstrumentStructure::GroupEntry& a, const InstrumentStructure::GroupEntry& b)
{
    return (a.name.isNotEmpty() && a.name.equalsIgnoreCase (b.name)) ||
           (a.label.isNotEmpty() && a.label.equalsIgnoreCase (b.label));
}

bool sharesKey (const juce::StringArray& a, const juce::StringArray& b)
{
    for (const auto& key : a)
        if (b.contains (key, true))
            return true;
    return false;
}

bool anyListed (const juce::StringArray& keys, const juce::StringArray& list)
{
    for (const auto& key : keys)
        if (list.contains (key, true))
            return true;
    return false;
}

} // namespace

//==================================================================================================
SamplerEngine::DocumentScope::DocumentScope (SamplerEngine& engine)
    : owner (engine)
{
    if (owner.documentDepth.fetch_add (1) == 0)
    {
        // A swap that began before we raised the depth finishes first; none begins after it.
        while (owner.swapping.load())
            std::this_thread::yield();

        owner.takeActivatedLoadNow();
    }
}

SamplerEngine::DocumentScope::~DocumentScope()
{
    owner.documentDepth.fetch_sub (1);
}

//==================================================================================================
SamplerEngine::SamplerEngine()
    : temporarySamples (
          TemporarySampleSession::forBaseFolder (library_settings::getTemporaryFolder()))
{
    fxState.reset();
    voicePool.setPlayedRegionQueue (&playedRegions);
    startTimer (releaseIntervalMs);
}

SamplerEngine::~SamplerEngine()
{
    stopTimer();
    activatedLoad.store (nullptr);
    pendingLoad.store (nullptr);
    playback.store (nullptr);
    groupState.store (nullptr);
    instrument.store (nullptr);
    for (auto& bus : sendBuses)
        bus.setSize (0, 0);
    document.clear();
    voicePool.releaseRetiredObjects();
    releaseQueue.releaseUnused();
}

void SamplerEngine::timerCallback()
{
    // Mostly nothing waits to be freed: after a few empty passes the engine looks in once a second, and
    // at the fast pace again from the pass that frees something.
    quietReleasePasses = releaseRetiredObjects() > 0 ? 0 : quietReleasePasses + 1;
    const auto interval = quietReleasePasses >= quietPassesBeforeSlowing ? quietReleaseIntervalMs : releaseIntervalMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

int SamplerEngine::releaseRetiredObjects()
{
    return voicePool.releaseRetiredObjects() + releaseQueue.releaseUnused();
}

//==================================================================================================
void SamplerEngine::prepare (double sampleRate, int blockSize, int numChannels)
{
    voicePool.prepare (sampleRate, blockSize);
    prepareBuses (numChannels, blockSize);
}

void SamplerEngine::prepareBuses (int numChannels, int numSamples)
{
    busChannels = juce::jmax (numChannels, 1);
    busSamples = juce::jmax (numSamples, 1);

    for (size_t i = 0; i < sendBuses.size(); ++i)
    {
        auto& bus = sendBuses[i];
        if (bus.getNumChannels() != busChannels || bus.getNumSamples() != busSamples)
            bus.setSize (busChannels, busSamples, false, false, true);
        if (!bus.hasBeenCleared())
            bus.clear();
        sendBusPointers[i] = &bus;
    }
}

void SamplerEngine::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                 const GroupEffectsCallback& groupEffects, bool useSendBuses)
{
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() != busChannels || numSamples > busSamples)
        prepareBuses (buffer.getNumChannels(), numSamples);

    if (useSendBuses)
        for (auto& bus : sendBuses)
            bus.clear (0, juce::jmin (numSamples, bus.getNumSamples()));

    // Held for the whole block; the release queue keeps the last reference off this thread.
    const auto current = playback.load();

    voicePool.renderNextBlock (buffer, useSendBuses ? sendBusPointers.data() : nullptr, midi, current, groupEffects);
}

//==================================================================================================
InstrumentPlaybackMode SamplerEngine::getPlaybackMode() const
{
    return modeOf (groupState.load());
}

juce::String SamplerEngine::getSfzPath() const
{
    const auto current = instrument.load();
    return current != nullptr ? current->sourcePath : juce::String();
}

juce::String SamplerEngine::getLoadedFileName() const
{
    return fileNameOfPath (getSfzPath());
}

juce::StringArray SamplerEngine::getGroupNames() const
{
    const auto current = instrument.load();
    return current != nullptr ? current->groupNames : juce::StringArray();
}

InstrumentStructure SamplerEngine::getInstrumentStructure() const
{
    const auto current = instrument.load();
    return current != nullptr ? current->structure : InstrumentStructure();
}

bool SamplerEngine::isFromLibraryPackage() const
{
    const auto current = instrument.load();
    return current != nullptr && current->fromPackage;
}

fx::FxState SamplerEngine::getFxState()
{
    const DocumentScope scope (*this);
    return fxState;
}

bool SamplerEngine::getUseModeDefaults()
{
    const DocumentScope scope (*this);
    return useModeDefaults;
}

const sfz::SfzDocument& SamplerEngine::getDocument()
{
    const DocumentScope scope (*this);
    return document;
}

GroupRuntimeSettings SamplerEngine::getGlobalRuntimeSettings()
{
    const DocumentScope scope (*this);
    return sfz::readGlobalSettings (document, getPlaybackMode(), useModeDefaults);
}

GroupRuntimeSettings SamplerEngine::getGroupRuntimeSettings (const juce::String& name)
{
    const DocumentScope scope (*this);
    const auto current = instrument.load();
    if (current == nullptr)
        return {};
    return sfz::readGroupSettings (document, *current, name, getPlaybackMode(), useModeDefaults);
}

GroupRuntimeSettings SamplerEngine::getNoteRuntimeSettings (int note)
{
    const DocumentScope scope (*this);
    const auto current = instrument.load();
    if (current == nullptr)
        return {};
    return sfz::readNoteSettings (document, *current, juce::jlimit (0, 127, note), getPlaybackMode(), useModeDefaults);
}

juce::StringArray SamplerEngine::findGroupsByName (const juce::String& textIn) const
{
    const auto text = textIn.trim();
    if (text.isEmpty())
        return {};

    const auto current = instrument.load();
    if (parseGroupKey (text) >= 1 || current == nullptr)
        return { text };

    juce::StringArray result;
    for (const auto& entry : current->structure.groups)
    {
        if (entry.name.equalsIgnoreCase (text) || entry.label.equalsIgnoreCase (text))
        {
            result = groupKeysOf (entry);
            break;
        }
    }

    if (result.isEmpty())
        result.add (text);
    return result;
}

std::vector<int> SamplerEngine::takePlayedRegions()
{
    std::vector<int> values;
    int value = 0;
    while ((int)values.size() < PlayedRegionQueue::capacity && playedRegions.pop (value))
        values.push_back (value);
    return values;
}

//==================================================================================================
void SamplerEngine::noteOn (int note, int velocity)
{
    voicePool.noteOn (juce::jlimit (0, 127, note), juce::jlimit (1, 127, velocity));
}

void SamplerEngine::noteOff (int note)
{
    voicePool.noteOff (juce::jlimit (0, 127, note));
}

void SamplerEngine::previewRegion (int regionIndex, int note)
{
    voicePool.previewRegion (regionIndex, juce::jlimit (0, 127, note), 100);
}

void SamplerEngine::stopPreview()
{
    voicePool.stopPreviewVoices();
}

void SamplerEngine::resetVoices()
{
    voicePool.resetVoices();
}

void SamplerEngine::setInterpolationMode (SampleInterpolationMode mode)
{
    voicePool.setInterpolationMode (toStored (mode));
}

void SamplerEngine::clear()
{
    const DocumentScope scope (*this);
    pendingLoad.store (nullptr);
    activatedLoad.store (nullptr);
    instrument.store (nullptr);
    groupState.store (nullptr);
    playback.store (nullptr);
    document.clear();
    useModeDefaults = true;
    fxState.reset();
    voicePool.resetVoices();
    releaseRetiredObjects();
}

//==================================================================================================
void SamplerEngine::publishInstrument (std::shared_ptr<const PlaybackInstrument> next)
{
    releaseQueue.retain (next);
    instrument.store (std::move (next));
    publishPlayback();
}

void SamplerEngine::publishGroupState (std::shared_ptr<const GroupPlaybackState> next)
{
    releaseQueue.retain (next);
    groupState.store (std::move (next));
    publishPlayback();
}

void SamplerEngine::publishPlayback()
{
    auto next = makePlaybackSnapshot (instrument.load(), groupState.load(), playback.load().get());
    releaseQueue.retain (next);
    playback.store (std::move (next));
}

void SamplerEngine::parkPendingLoad (std::shared_ptr<PreparedSfzLoad> load)
{
    // The audio thread publishes these itself, so they are retained before it can see them.
    releaseQueue.retain (load);
    releaseQueue.retain (load->instrument);
    releaseQueue.retain (load->groupState);
    load->playback = makePlaybackSnapshot (load->instrument, load->groupState);
    releaseQueue.retain (load->playback);
    pendingLoad.store (std::move (load));
}

bool SamplerEngine::hasModeComment (const juce::File& sfzFile)
{
    return readModeComment (sfzFile).has_value();
}

std::optional<InstrumentPlaybackMode> SamplerEngine::readModeComment (const juce::File& sfzFile)
{
    switch (sfz::readFileMark (sfzFile).layout)
    {
        case sfz::SfzMarkedLayout::tone:
            return InstrumentPlaybackMode::Tone;
        case sfz::SfzMarkedLayout::drums:
            return InstrumentPlaybackMode::Drums;
        case sfz::SfzMarkedLayout::none:
            break;
    }
    return std::nullopt;
}

std::shared_ptr<PreparedSfzLoad> SamplerEngine::prepareSfzLoad (const juce::File& sfzFile, InstrumentPlaybackMode mode,
                                                                juce::String* error, juce::String* warningMessage,
                                                                const LoadProgressFunction& progress,
                                                                const juce::File& extraSampleFolder,
                                                                const juce::String& sfzText)
{
    if (error != nullptr)
        error->clear();
    if (warningMessage != nullptr)
        warningMessage->clear();

    const auto report = [&progress] (double fraction, const juce::String& stage)
    {
        if (progress)
            progress (LoadProgress{ fraction, stage });
    };

    const auto detail = fileNameOfPath (sfzFile.getFullPathName());
    kelvane::load_timing::ScopedPhase phase ("sfz.prepare_program", detail);

    // Inside the VELDRA host the pool may have prepared this program already. Only a text names a program,
    // and a located sample folder makes a different instrument of the same text.
    auto* pool = SharedSamplePool::getInstance();
    const auto poolGeneration = pool != nullptr ? pool->getPreloadGeneration() : 0;
    const auto cacheable = pool != nullptr && sfzText.isNotEmpty() && !extraSampleFolder.isDirectory();
    if (cacheable)
        if (auto cached = PreparedProgramCache::getInstance().find (sfzText, sfzFile.getFullPathName(), (int)mode))
        {
            phase.mark ("sfz.prepared_cache_hit", detail);
            report (0.99, usingPreparedProgram);
            return cached;
        }
    phase.mark ("sfz.prepared_cache_miss", detail);

    report (0.03, "Parsing SFZ");
    sfz::SfzSourceText source;
    std::optional<sfz::SfzDocument> asWritten;
    auto read = sfzText.isNotEmpty() ? sfz::parseSfzText (sfzText, sfzFile.getFullPathName(), &source)
                                     : sfz::readSfzFile (sfzFile.getFullPathName(), &source, &asWritten);
    phase.mark ("sfz.parse", detail);

    if (read.error.isNotEmpty())
    {
        if (error != nullptr)
            *error = read.error;
        return {};
    }

    report (0.12, load_texts::compiling);

    // A file Orvella did not write plays as the format defines, never with a mode's defaults.
    bool applyModeDefaults = true;
    if (sfzText.isNotEmpty() || read.document.dialect == sfz::SfzDialect::Standard)
        applyModeDefaults = false;
    else
        applyModeDefaults = !hasModeComment (sfzFile);

    // A file Orvella did not write is saved from its own text: keep it, and the document as read.
    if (read.document.dialect == sfz::SfzDialect::Standard)
        read.document.origin = std::make_shared<const sfz::SfzOrigin> (
            sfz::SfzOrigin{ std::move (source), asWritten.has_value() ? std::move (*asWritten) : read.document });

    std::shared_ptr<const PlaybackInstrument> previous;
    if (pool == nullptr || pool->getActivePreloadMode() != LibraryPreloadMode::fullLibrary)
        previous = instrument.load();

    SampleLoadingProfile profile;
    {
        const std::lock_guard<std::mutex> lock (profileMutex);
        profile = loadProfile;
    }

    // A store of the job's own, so that a load never shares a store with the message thread.
    SampleStore jobStore;
    jobStore.setLoadingProfile (profile);

    LoadRecipe recipe;
    recipe.document = std::move (read.document);
    recipe.mode = mode;
    recipe.useModeDefaults = applyModeDefaults;
    recipe.readWarnings = read.warnings;
    recipe.extraSampleFolder = extraSampleFolder;
    recipe.previous = std::move (previous);

    LoadBuildHooks hooks;
    hooks.compiled = [&] (const CompiledInstrument&)
    {
        phase.mark ("sfz.compile", detail);
        report (0.2, load_texts::preparingSamples);
        return true;
    };
    if (progress)
        hooks.sampleProgress = [&progress] (const LoadProgress& p)
        { progress (LoadProgress{ 0.2 + 0.76 * p.fraction, p.stage }); };
    hooks.samplesLoaded = [&] (const PlaybackInstrument& built)
    {
        phase.mark ("sfz.samples", detail);
        if (mode == InstrumentPlaybackMode::Drums)
            report (0.97,
                    "Preparing settings for " + juce::String ((int)built.structure.notes.size()) + " sample notes");
        else
            report (0.97, "Preparing settings for " + juce::String (SampleStore::cleanGroupKeyList (built).size()) +
                              " groups");
    };

    auto built = buildPreparedLoad (std::move (recipe), jobStore, hooks);
    if (built.load == nullptr)
    {
        phase.mark ("sfz.samples", detail);
        if (error != nullptr)
            *error = built.error;
        if (warningMessage != nullptr)
            *warningMessage = built.compileWarnings + built.sampleWarnings;
        return {};
    }

    auto load = std::move (built.load);
    phase.mark ("sfz.runtime_metadata", detail);

    if (warningMessage != nullptr)
    {
        *warningMessage = built.compileWarnings + built.sampleWarnings;
        if (const auto nothing = noPlayableRegionsWarning (*load->instrument); nothing.isNotEmpty())
        {
            if (warningMessage->isNotEmpty() && !warningMessage->endsWithChar ('\n'))
                *warningMessage << "\n";
            *warningMessage << nothing;
        }
    }

    // A load with missing samples is never kept: the user's Locate would otherwise find it again.
    if (cacheable && built.sampleWarnings.isEmpty())
        PreparedProgramCache::getInstance().store (sfzText, sfzFile.getFullPathName(), (int)mode, *load,
                                                   poolGeneration);

    report (0.99, "Preparing interface");
    return load;
}

bool SamplerEngine::prepareSfzLoadDeferred (const juce::File& sfzFile, InstrumentPlaybackMode mode, juce::String* error,
                                            juce::String* warningMessage, const LoadProgressFunction& progress,
                                            const juce::File& extraSampleFolder, const juce::String& sfzText,
                                            const std::function<void (const GroupFxStates*)>& groupEffects)
{
    auto load = prepareSfzLoad (sfzFile, mode, error, warningMessage, progress, extraSampleFolder, sfzText);
    returnFreedLoadMemory();
    if (load == nullptr)
        return false;

    if (groupEffects)
        groupEffects (&load->groupFxStates);

    parkPendingLoad (std::move (load));
    return true;
}

bool SamplerEngine::loadSfzFile (const juce::File& sfzFile, InstrumentPlaybackMode mode, juce::String* error,
                                 juce::String* warningMessage, const LoadProgressFunction& progress,
                                 const juce::File& extraSampleFolder)
{
    pendingLoad.store (nullptr);

    auto load = prepareSfzLoad (sfzFile, mode, error, warningMessage, progress, extraSampleFolder, {});
    returnFreedLoadMemory();
    if (load == nullptr)
        return false;

    activatePreparedLoad (std::move (load), true);
    return true;
}

bool SamplerEngine::loadSfzText (const juce::String& sfzText, const juce::File& sfzFile, InstrumentPlaybackMode mode,
                                 juce::String* error)
{
    auto load = prepareSfzLoad (sfzFile, mode, error, nullptr, {}, {}, sfzText);
    returnFreedLoadMemory();
    if (load == nullptr)
        return false;

    pendingLoad.store (nullptr);
    activatePreparedLoad (std::move (load), true);
    return true;
}

void SamplerEngine::activatePreparedLoad (std::shared_ptr<PreparedSfzLoad> load, bool stopAllVoices)
{
    if (load == nullptr)
        return;

    const DocumentScope scope (*this);
    document = std::move (load->document);
    useModeDefaults = load->useModeDefaults;
    fxState = load->fxState;
    publishInstrument (std::move (load->instrument));
    publishGroupState (std::move (load->groupState));

    if (stopAllVoices)
        voicePool.stopAllQuickly();
    else
        voicePool.clearRoundRobin();

    load.reset();
    releaseRetiredObjects();
}

bool SamplerEngine::hasHeldOrSustainedNotes() const
{
    return voicePool.getHeldKeyCount() > 0 || voicePool.isSustainHoldingNotes();
}

bool SamplerEngine::canTakePendingLoad() const
{
    return !pendingLoad.isEmpty() && !hasHeldOrSustainedNotes();
}

bool SamplerEngine::takePendingLoad (fx::FxState* fxOut, const GroupFxStates** groupFxOut)
{
    if (hasHeldOrSustainedNotes())
        return false;

    swapping.store (true);

    // A document operation on the message thread is in progress: switch at a later block.
    if (documentDepth.load() > 0)
    {
        swapping.store (false);
        return false;
    }

    auto load = pendingLoad.exchange (nullptr);
    if (load == nullptr)
    {
        swapping.store (false);
        return false;
    }

    const auto racks = load->fxState;
    if (groupFxOut != nullptr)
        *groupFxOut = &load->groupFxStates;

    // Both were retained when the load was parked; what they replace is kept by the release queue.
    instrument.store (load->instrument);
    groupState.store (load->groupState);
    playback.store (load->playback);
    voicePool.resetVoices();
    activatedLoad.store (std::move (load));

    if (fxOut != nullptr)
        *fxOut = racks;

    swapping.store (false);
    return true;
}

void SamplerEngine::takeActivatedLoad()
{
    {
        const DocumentScope scope (*this);
    }
    releaseRetiredObjects();
}

bool SamplerEngine::activatePendingLoadNow (fx::FxState* fxOut)
{
    // Raising the document depth waits out a running swap and keeps the audio thread from starting one.
    const DocumentScope scope (*this);
    auto load = pendingLoad.exchange (nullptr);
    if (load == nullptr)
        return false;

    if (fxOut != nullptr)
        *fxOut = load->fxState;
    activatePreparedLoad (std::move (load), true);
    return true;
}

void SamplerEngine::takeActivatedLoadNow()
{
    auto load = activatedLoad.exchange (nullptr);
    if (load == nullptr)
        return;

    document = std::move (load->document);
    useModeDefaults = load->useModeDefaults;
    fxState = load->fxState;
}

//==================================================================================================
bool SamplerEngine::rebuildPlaybackInstrument (InstrumentPlaybackMode mode, juce::String* error, bool resetVoicesAfter,
                                               InstrumentPtr previous)
{
    const DocumentScope scope (*this);

    if (error != nullptr)
        error->clear();

    const auto compiled = sfz::compileInstrument (document, mode, {}, false);
    auto result = sampleStore.loadInstrument (compiled, {}, previous, true, {});
    previous.reset();

    if (result.error.isEmpty() && result.instrument != nullptr)
    {
        publishInstrument (std::move (result.instrument));

        if (resetVoicesAfter)
            voicePool.resetVoices();
        else
            voicePool.clearRoundRobin();

        return true;
    }

    if (error != nullptr)
        *error = result.error.isNotEmpty() ? result.error : SampleStore::samplesNotFound;
    return false;
}

void SamplerEngine::rebuildGroupPlaybackState (InstrumentPlaybackMode mode, const StatePtr& previousState,
                                               const InstrumentPtr& previousInstrument)
{
    const DocumentScope scope (*this);

    const auto current = instrument.load();
    if (current == nullptr)
        return;

    auto state = buildGroupPlaybackState (document, *current, mode, false);

    if (mode == InstrumentPlaybackMode::Tone && previousState != nullptr && previousInstrument != nullptr)
    {
        const auto& previousGroups = previousInstrument->structure.groups;
        std::vector<bool> matched (previousGroups.size(), false);

        for (const auto& entry : current->structure.groups)
        {
            const auto keys = groupKeysOf (entry);
            int match = -1;

            for (size_t i = 0; i < previousGroups.size() && match < 0; ++i)
                if (!matched[i] && sharesKey (keys, groupKeysOf (previousGroups[i])) &&
                    namesMatch (entry, previousGroups[i]))
                    match = (int)i;

            for (size_t i = 0; i < previousGroups.size() && match < 0; ++i)
                if (!matched[i] && namesMatch (entry, previousGroups[i]))
                    match = (int)i;

            if (match < 0)
                continue;

            matched[(size_t)match] = true;

            if (anyListed (groupKeysOf (previousGroups[(size_t)match]), previousState->disabledGroups))
                for (const auto& member : entry.memberNames)
                    if (!state->disabledGroups.contains (member))
                        state->disabledGroups.add (member);
        }
    }

    publishGroupState (std::move (state));
}

void SamplerEngine::setGroupPlaybackState (std::shared_ptr<GroupPlaybackState> state)
{
    const DocumentScope scope (*this);
    publishGroupState (std::move (state));
}

void SamplerEngine::setPlaybackMode (InstrumentPlaybackMode mode)
{
    const DocumentScope scope (*this);
    publishGroupState (group_state::withMode (groupState.load(), mode));
}

bool SamplerEngine::setGlobalSettings (const GroupRuntimeSettings& settings, juce::String* error)
{
    const DocumentScope scope (*this);

    // A file Orvella did not write keeps its global header as it is unless the bend range really changed;
    // then the bend goes in and nothing else of the header moves.
    if (document.dialect == sfz::SfzDialect::Standard && !document.sections.empty())
    {
        const auto read = sfz::readGlobalSettings (document, getPlaybackMode(), false);
        if (std::abs (read.bendUp - settings.bendUp) > 1.0e-6 || std::abs (read.bendDown - settings.bendDown) > 1.0e-6)
            sfz::writeStandardBendRange (document, settings);
    }
    else if (!document.sections.empty() && !sfz::writeGlobalBendOpcodes (document, settings))
    {
        if (error != nullptr)
            *error = globalSettingsFailed;
        return false;
    }

    publishGroupState (group_state::withGlobalSettings (groupState.load(), settings));
    return true;
}

void SamplerEngine::setDrumNoteSettings (int note, const GroupRuntimeSettings& settings)
{
    const DocumentScope scope (*this);
    publishGroupState (group_state::withNoteSettings (groupState.load(), juce::jlimit (0, 127, note), settings));
}

void SamplerEngine::setGroupRuntimeSettings (const juce::String& nameIn, const GroupRuntimeSettings& settings)
{
    const auto name = nameIn.trim();
    if (name.isEmpty())
        return;

    const DocumentScope scope (*this);
    StatePtr state = groupState.load();
    for (const auto& key : findGroupsByName (name))
        state = group_state::withGroupSettings (state, key, settings);

    publishGroupState (std::move (state));
}

void SamplerEngine::setGroupEnabled (const juce::String& nameIn, bool enabled)
{
    const auto name = nameIn.trim();
    if (name.isEmpty())
        return;

    const DocumentScope scope (*this);
    const auto keys = findGroupsByName (name);
    StatePtr state = groupState.load();
    for (const auto& key : keys)
        state = group_state::withGroupEnabled (state, key, enabled);

    publishGroupState (std::move (state));

    if (!enabled)
        for (const auto& key : keys)
            voicePool.stopGroupVoices (key);
}

SampleLoadingProfile SamplerEngine::getSampleLoadingProfile() const
{
    const std::lock_guard<std::mutex> lock (profileMutex);
    return loadProfile;
}

bool SamplerEngine::setSampleLoadingMode (const SampleLoadingProfile& profile, juce::String* error)
{
    const DocumentScope scope (*this);

    if (error != nullptr)
        error->clear();

    sampleStore.setLoadingProfile (profile);
    {
        const std::lock_guard<std::mutex> lock (profileMutex);
        loadProfile = profile;
    }

    if (instrument.load() != nullptr && !document.sections.empty())
        return rebuildPlaybackInstrument (getPlaybackMode(), error, true, nullptr);

    return true;
}

bool SamplerEngine::convertPlaybackMode (InstrumentPlaybackMode mode, juce::String* error)
{
    auto prepared = prepareModeConversion (mode, error);
    return prepared.load != nullptr && applyModeConversion (std::move (prepared), error);
}

SamplerEngine::PreparedModeConversion SamplerEngine::prepareModeConversion (InstrumentPlaybackMode mode,
                                                                            juce::String* error)
{
    const DocumentScope scope (*this);

    if (error != nullptr)
        error->clear();

    const auto current = instrument.load();
    if (current == nullptr || current->regions.empty())
    {
        if (error != nullptr)
            *error = convertNothingLoaded;
        return {};
    }

    // Only what the playback regions hold is carried over; the document's own edits are not.
    auto converted = sfz::makeDocumentFromRegions (*current, mode);
    const auto compiled = sfz::compileInstrument (converted, mode, {}, false);
    auto samples = sampleStore.loadInstrument (compiled, {}, current, false, {});

    if (samples.error.isNotEmpty() || samples.instrument == nullptr)
    {
        if (error != nullptr)
            *error = samples.error.isNotEmpty() ? samples.error : SampleStore::samplesNotFound;
        return {};
    }

    auto load = std::make_shared<PreparedSfzLoad>();
    load->groupState = buildGroupPlaybackState (converted, *samples.instrument, mode, true);
    load->document = std::move (converted);
    load->instrument = std::move (samples.instrument);
    load->useModeDefaults = true;
    return { std::move (load), current };
}

bool SamplerEngine::applyModeConversion (PreparedModeConversion prepared, juce::String* error)
{
    const DocumentScope scope (*this);

    if (prepared.load == nullptr || prepared.preparedFrom != instrument.load())
    {
        if (error != nullptr)
            *error = convertInstrumentChanged;
        return false;
    }

    pendingLoad.store (nullptr);
    activatedLoad.store (nullptr);
    voicePool.resetVoices();
    activatePreparedLoad (std::move (prepared.load), false);
    return true;
}

bool SamplerEngine::runDocumentEdit (juce::String* error, const juce::String& failureMessage, bool reusePrevious,
                                     bool resetVoicesOnApply, const std::function<bool (sfz::SfzDocument&)>& edit)
{
    const DocumentScope scope (*this);
    const auto currentInstrument = instrument.load();
    const auto currentState = groupState.load();

    return runInstrumentEdit (
        document, currentState, currentInstrument, error, failureMessage, reusePrevious,
        [&] { return edit (document); },
        [&] (InstrumentPlaybackMode mode, juce::String* rebuildError, bool reuse, InstrumentPtr previous)
        { return rebuildPlaybackInstrument (mode, rebuildError, resetVoicesOnApply || !reuse, std::move (previous)); });
}
//==================================================================================================
juce::String SamplerEngine::saveRefusal() const
{
    // An instrument that loaded nothing would be written as an empty one over its file.
    const auto loaded = instrument.load();
    return loaded != nullptr && noPlayableRegionsWarning (*loaded).isNotEmpty() ? nothingToSave : juce::String();
}

bool SamplerEngine::writeAndReopen (Writer writer, const juce::File& file, const fx::FxState& racks,
                                    juce::String* error, const GroupFxStates& groupRacks)
{
    const DocumentScope scope (*this);
    const auto savedInstrument = instrument.load();
    const auto savedState = groupState.load();

    if (document.sections.empty() && savedInstrument == nullptr)
    {
        if (error != nullptr)
            *error = sfz::SfzWriterMessages::noDocument;
        return false;
    }

    if (savedInstrument == nullptr || saveRefusal().isNotEmpty())
    {
        if (error != nullptr)
            *error = nothingToSave;
        return false;
    }

    const auto target = file.getFileName().endsWithIgnoreCase (".sfz") ? file : file.withFileExtension (".sfz");
    const auto exporting = writer == &sfz::exportSfz;
    if (document.origin != nullptr && library::isFactoryLibraryPath (target))
    {
        if (error != nullptr)
            *error = exporting ? sfz::SfzSaveMessages::factoryReadOnlyExport : sfz::SfzSaveMessages::factoryReadOnlySave;
        return false;
    }

    const auto text =
        document.origin != nullptr
            ? standardSaveText (target, (int)(exporting ? sfz::StandardSamplePaths::exportCopies : sfz::StandardSamplePaths::save),
                                racks, groupRacks, error)
            : std::nullopt;
    if (text.has_value())
    {
        if (!sfz::storeSfzText (*text, target, true))
        {
            if (error != nullptr)
                *error = sfz::SfzWriterMessages::couldNotWrite;
            return false;
        }

        // The written file is the instrument now, read as a reopening would read it.
        sfz::SfzSourceText source;
        auto reread = sfz::parseSfzText (*text, target.getFullPathName(), &source);
        reread.document.origin =
            std::make_shared<const sfz::SfzOrigin> (sfz::SfzOrigin{ std::move (source), reread.document });
        document = std::move (reread.document);
        document.ensureGroupBeforeRegions();
    }
    else if (error != nullptr && error->isNotEmpty())
        return false;
    else if (!writer (file, document, savedInstrument.get(), savedState.get(), racks, error, &groupRacks,
                      sfz::writeStructureForSave))
        return false;

    // The written file carries the mode comment and every setting.
    useModeDefaults = false;

    if (savedInstrument != nullptr && !savedInstrument->regions.empty())
    {
        const auto mode = savedInstrument->structure.kind;
        if (!rebuildPlaybackInstrument (mode, error, false, savedInstrument))
            return false;

        rebuildGroupPlaybackState (mode, savedState, savedInstrument);
    }

    fxState = sfz::readGlobalFxState (document);
    return true;
}

std::optional<juce::String> SamplerEngine::standardSaveText (const juce::File& destination, int samplePaths,
                                                            const fx::FxState& racks, const GroupFxStates& groupRacks,
                                                            juce::String* error)
{
    const auto current = instrument.load();
    const auto state = groupState.load();
    if (current == nullptr || document.origin == nullptr)
        return std::nullopt;

    const auto mode = current->structure.kind;
    const auto compiled = sfz::compileInstrument (document, mode, {}, false);
    if (compiled.regions.size() != current->regions.size())
        return std::nullopt;
    const auto read = buildGroupPlaybackState (document, *current, mode, false);

    const sfz::StandardSaveInput input{ document,    *current, compiled.regionSections, state.get(), read.get(),
                                        racks,       &groupRacks, sfz::writeStructureForSave };
    juce::String text;
    if (!sfz::writeStandardSaveText (input, destination, (sfz::StandardSamplePaths)samplePaths, text, error))
        return std::nullopt;
    return text;
}

bool SamplerEngine::saveSfz (const juce::File& sfzFile, const fx::FxState& racks, juce::String* error,
                             const GroupFxStates& groupRacks)
{
    return writeAndReopen (&sfz::saveSfz, sfzFile, racks, error, groupRacks);
}

bool SamplerEngine::saveSfzTo (const juce::File& destination, const fx::FxState& racks, juce::String* error,
                               const GroupFxStates& groupRacks)
{
    return writeAndReopen (&sfz::exportSfz, destination, racks, error, groupRacks);
}

namespace
{
/** What an export task writes, captured when the task is made. */
struct ExportCopyJob
{
    juce::File destination;
    sfz::SfzDocument document;
    std::shared_ptr<const PlaybackInstrument> instrument;
    std::shared_ptr<const GroupPlaybackState> groupState;
    fx::FxState fxState;
    std::map<juce::String, fx::FxState> groupFxStates;
};
} // namespace

std::function<juce::Result()> SamplerEngine::makeExportCopyTask (const juce::File& destination, fx::FxState racks,
                                                                 GroupFxStates groupRacks)
{
    const DocumentScope scope (*this);
    auto job = std::make_shared<ExportCopyJob>();
    job->destination = destination;
    job->document = document;
    job->instrument = instrument.load();
    job->groupState = groupState.load();
    job->fxState = racks;
    job->groupFxStates = std::move (groupRacks);

    return [job]
    {
        juce::String error;
        if (sfz::exportSfz (job->destination, job->document, job->instrument.get(), job->groupState.get(), job->fxState,
                            &error, &job->groupFxStates, sfz::writeStructureForSave))
            return juce::Result::ok();
        return juce::Result::fail (error);
    };
}

juce::String SamplerEngine::getStateDocumentText (const fx::FxState& racks, const GroupFxStates& groupRacks)
{
    const DocumentScope scope (*this);
    const auto current = instrument.load();
    const auto state = groupState.load();

    if (document.sections.empty())
        return {};

    // A file Orvella did not write is stored as its own text, read again from its own place.
    if (document.origin != nullptr && juce::File::isAbsolutePath (document.sourcePath))
        if (const auto text = standardSaveText (juce::File (document.sourcePath), (int)sfz::StandardSamplePaths::state,
                                                racks, groupRacks, nullptr))
            return text->removeCharacters ("\r"); // a host's state keeps plain line ends

    sfz::SfzDocument target;
    juce::String title;
    std::vector<int> regionOrder;
    if (!sfz::buildDocumentForSave (document, current.get(), state.get(), racks, target, title, regionOrder,
                                    &groupRacks, sfz::writeStructureForSave))
        return {};

    if (current != nullptr)
        sfz::applyRegionSamplePaths (target, current.get(), regionOrder);

    sfz::removeDefaultPath (target);
    return sfz::serialiseSfz (target, title);
}

SamplerEngine::GroupFxStates SamplerEngine::getGroupFxStates()
{
    const DocumentScope scope (*this);
    const auto current = instrument.load();
    return sfz::readGroupFxStates (document, current != nullptr ? current->structure : InstrumentStructure());
}
} // namespace orvella::engine
