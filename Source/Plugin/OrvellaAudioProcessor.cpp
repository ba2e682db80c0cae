#include "Plugin/OrvellaAudioProcessor.h"

#include "Library/LibraryLocations.h"
#include "Library/LibrarySettings.h"
#include "Plugin/SettingsStore.h"
#include "Library/SettingsFolders.h"

using namespace orvella;

namespace
{
template <typename T>
std::shared_ptr<T> loadSlot (const std::shared_ptr<T>& slot)
{
    return std::atomic_load (&slot);
}

template <typename T>
void storeSlot (std::shared_ptr<T>& slot, std::shared_ptr<T> value)
{
    std::atomic_store (&slot, std::move (value));
}

template <typename T>
std::shared_ptr<T> exchangeSlot (std::shared_ptr<T>& slot, std::shared_ptr<T> value)
{
    return std::atomic_exchange (&slot, std::move (value));
}

bool isStandaloneWrapper (juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

OrvellaAudioProcessor::OrvellaAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    groupEffects = [this] (const juce::String& key, juce::AudioBuffer<float>& audio) {
        fxRackHost.processGroupRack (key, audio, 0, audio.getNumSamples());
    };
    voices.setPlayedRegionQueue (&playedRegions);

    const auto uiSettings = UiSettings::load();
    if (auto* pool = engine::SharedSamplePool::getInstance())
    {
        pool->registerUser();
        pool->setIdleCacheDefault (uiSettings.sampleCacheEnabled);
    }

    if (library_settings::isRunningInVeldraHost())
        loadTimingLog = std::make_unique<kelvane::load_timing::LogWriter>();

    sampleLoadingMode = uiSettings.sampleLoading;
    libraryPreloadMode = uiSettings.libraryPreload;
    applySampleLoadingSettings();
    setSampleInterpolationMode (uiSettings.sampleInterpolation);
}

OrvellaAudioProcessor::~OrvellaAudioProcessor()
{
    releaseResources();
    voices.resetVoices();
    storeSlot (pendingLoad, {});
    storeSlot (activatedLoad, {});
    publishInstrument ({}, {});
    releaseRetired();
    voices.releaseRetiredObjects();

    if (auto* pool = engine::SharedSamplePool::getInstance())
        pool->unregisterUser();
}

void OrvellaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto channels = juce::jmax (1, getTotalNumOutputChannels());
    const auto maximumBlock = juce::jmax (1, samplesPerBlock);

    voices.prepare (sampleRate, maximumBlock, 2);
    fxRackHost.prepare (sampleRate, maximumBlock, 2);
    // Buses hold a generous block, since hosts sometimes exceed the size they announced.
    for (auto& bus : sendBuses)
        bus.setSize (2, juce::jmax (maximumBlock, 8192), false, true, false);

    switchFade.prepare (sampleRate);
    loadMeasurer.reset (sampleRate, maximumBlock);
    lastTrim = output_stage::trimGains (outputTrimVolumeDb.load(), outputTrimPan.load());
    juce::ignoreUnused (channels);
}

void OrvellaAudioProcessor::releaseResources() {}

bool OrvellaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() && ! layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void OrvellaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const juce::AudioProcessLoadMeasurer::ScopedTimer timer (loadMeasurer, buffer.getNumSamples());

    if (isNonRealtime() && ! fxRackHost.areAllSlotsPrepared())
        fxRackHost.waitUntilPrepared (fx::FxRackHost::nonRealtimePreparationTimeoutMs);

    const auto numSamples = buffer.getNumSamples();
    buffer.clear();

    const auto keyPressed = midiRings.readBlock (midi);
    if (keyPressed)
        midiActivity.store (true);

    const auto instrument = loadSlot (currentInstrument);
    const auto state = loadSlot (currentState);

    const auto useSends = numSamples <= sendBuses[0].getNumSamples();
    std::array<juce::AudioBuffer<float>*, numSendBuses> busPointers {};
    std::array<juce::AudioBuffer<float>, numSendBuses> busViews;
    if (useSends)
        for (int i = 0; i < numSendBuses; ++i)
        {
            auto& bus = sendBuses[(size_t) i];
            busViews[(size_t) i] = juce::AudioBuffer<float> (bus.getArrayOfWritePointers(), bus.getNumChannels(), numSamples);
            busViews[(size_t) i].clear();
            busPointers[(size_t) i] = &busViews[(size_t) i];
        }

    voices.renderNextBlock (buffer, useSends ? busPointers.data() : nullptr, midi, instrument, state, groupEffects);

    fxRackHost.getRack (fx::RackType::master).process (buffer, 0, numSamples);

    if (useSends)
        for (int i = 0; i < numSendBuses; ++i)
        {
            auto& bus = busViews[(size_t) i];
            fxRackHost.getRack (fx::RackType::send).processBus (i, bus, 0, numSamples);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.addFrom (c, 0, bus, juce::jmin (c, bus.getNumChannels() - 1), 0, numSamples);
        }

    const auto trim = output_stage::trimGains (outputTrimVolumeDb.load (std::memory_order_relaxed),
                                               outputTrimPan.load (std::memory_order_relaxed));
    output_stage::applyTrim (buffer, lastTrim, trim);
    lastTrim = trim;

    // A switch waits while the retired slot still holds the previous swap's snapshots, so the
    // audio thread never drops a last reference.
    const auto switchWaiting = std::atomic_load (&pendingLoad) != nullptr
                               && std::atomic_load (&retiredInstrument) == nullptr
                               && std::atomic_load (&retiredState) == nullptr
                               && std::atomic_load (&activatedLoad) == nullptr;
    const auto notesHeld = voices.getHeldKeyCount() > 0 || voices.isSustainHoldingNotes();
    switchFade.process (buffer, switchWaiting, notesHeld, keyPressed, [this] { swapInPendingLoad(); });

    output_stage::clampSamples (buffer);

    const auto rate = getSampleRate();
    const auto leftPeak = buffer.getMagnitude (0, 0, numSamples);
    const auto rightPeak = buffer.getMagnitude (juce::jmin (1, buffer.getNumChannels() - 1), 0, numSamples);
    outputLevelLeft.store (output_stage::meterLevel (outputLevelLeft.load(), leftPeak, numSamples, rate), std::memory_order_release);
    outputLevelRight.store (output_stage::meterLevel (outputLevelRight.load(), rightPeak, numSamples, rate), std::memory_order_release);
    cpuLoad.store ((float) loadMeasurer.getLoadAsProportion(), std::memory_order_release);

    midi.clear();
}

void OrvellaAudioProcessor::swapInPendingLoad() noexcept
{
    auto load = exchangeSlot (pendingLoad, {});
    if (load == nullptr)
        return;

    InstrumentPtr instrument = load->instrument;
    StatePtr state = load->groupState;
    storeSlot (retiredInstrument, exchangeSlot (currentInstrument, std::move (instrument)));
    storeSlot (retiredState, exchangeSlot (currentState, std::move (state)));
    voices.resetVoices();
    storeSlot (activatedLoad, std::move (load)); // the message thread takes it, and frees it
    instrumentRevision.fetch_add (1, std::memory_order_acq_rel);
    instrumentSwitched.store (true, std::memory_order_release);
}

// ---- instruments ------------------------------------------------------------------------------

void OrvellaAudioProcessor::publishInstrument (InstrumentPtr instrument, StatePtr state)
{
    auto oldInstrument = exchangeSlot (currentInstrument, std::move (instrument));
    auto oldState = exchangeSlot (currentState, std::move (state));
    voices.resetVoices();
    instrumentRevision.fetch_add (1, std::memory_order_acq_rel);
    // The voices keep what they still play alive; the rest goes with oldInstrument here.
}

void OrvellaAudioProcessor::releaseRetired()
{
    storeSlot (retiredInstrument, {});
    storeSlot (retiredState, {});
    voices.releaseRetiredObjects();
}

void OrvellaAudioProcessor::activatePreparedLoad (PreparedLoadPtr load)
{
    if (load == nullptr)
        return;

    storeSlot (pendingLoad, {});
    restoredInstrument = {};
    fxRackHost.applyRackStates (load->fxState);
    fxRackHost.setGroupFxStates (load->groupFxStates);
    if (load->groupState != nullptr)
        activatedGlobalSettings = load->groupState->global;
    publishInstrument (load->instrument, load->groupState);
    releaseRetired();
}

void OrvellaAudioProcessor::setPendingLoad (PreparedLoadPtr load)
{
    instrumentSwitched.store (false);
    if (load != nullptr)
    {
        juce::StringArray keys;
        for (const auto& entry : load->groupFxStates)
            keys.add (entry.first);
        fxRackHost.syncGroupRacks (keys);
    }
    storeSlot (pendingLoad, std::move (load));
}

bool OrvellaAudioProcessor::hasPendingLoad() const
{
    return loadSlot (pendingLoad) != nullptr;
}

bool OrvellaAudioProcessor::takeActivatedInstrument()
{
    if (! instrumentSwitched.exchange (false))
        return false;

    if (auto load = exchangeSlot (activatedLoad, {}))
    {
        restoredInstrument = {};
        fxRackHost.applyRackStates (load->fxState);
        fxRackHost.setGroupFxStates (load->groupFxStates);
        if (load->groupState != nullptr)
            activatedGlobalSettings = load->groupState->global;
    }

    releaseRetired();
    return true;
}

void OrvellaAudioProcessor::newInstrument()
{
    storeSlot (pendingLoad, {});
    restoredInstrument = {};
    publishInstrument ({}, {});
    releaseRetired();

    fx::FxState defaults;
    defaults.reset();
    fxRackHost.applyRackStates (defaults);
    fxRackHost.setGroupFxStates ({});
    fxRackHost.requestPreparationForAllSlots();
    activatedGlobalSettings = {};
}

OrvellaAudioProcessor::InstrumentPtr OrvellaAudioProcessor::getCurrentInstrument() const
{
    return loadSlot (currentInstrument);
}

OrvellaAudioProcessor::StatePtr OrvellaAudioProcessor::getCurrentGroupState() const
{
    return loadSlot (currentState);
}

juce::String OrvellaAudioProcessor::getSfzPath() const
{
    if (const auto instrument = getCurrentInstrument())
        return instrument->sourcePath;
    return {};
}

InstrumentStructure OrvellaAudioProcessor::getInstrumentStructure() const
{
    if (const auto instrument = getCurrentInstrument())
        return instrument->structure;
    return {};
}

juce::StringArray OrvellaAudioProcessor::getGroupNames() const
{
    if (const auto instrument = getCurrentInstrument())
        return instrument->groupNames;
    return {};
}

InstrumentPlaybackMode OrvellaAudioProcessor::getPlaybackMode() const
{
    if (const auto state = getCurrentGroupState())
        return state->mode;
    return InstrumentPlaybackMode::Tone;
}

std::vector<int> OrvellaAudioProcessor::takeEngineEvents()
{
    std::vector<int> events;
    int regionIndex = 0;
    while ((int) events.size() < engine::PlayedRegionQueue::capacity && playedRegions.pop (regionIndex))
        events.push_back (regionIndex);
    return events;
}

// ---- runtime settings -------------------------------------------------------------------------

void OrvellaAudioProcessor::setOutputTrim (double volumeDb, double pan) noexcept
{
    const auto finiteOr = [] (double value) { return std::isfinite (value) ? value : 0.0; };
    outputTrimVolumeDb.store ((float) juce::jlimit ((double) output_stage::minimumVolumeDb,
                                                    (double) output_stage::maximumVolumeDb, finiteOr (volumeDb)));
    outputTrimPan.store ((float) juce::jlimit (-(double) output_stage::maximumPan,
                                               (double) output_stage::maximumPan, finiteOr (pan)));
}

void OrvellaAudioProcessor::applySampleLoadingSettings()
{
    auto* pool = engine::SharedSamplePool::getInstance();
    if (pool == nullptr)
        return;

    const auto profile = getSampleLoadingProfile();
    if (library_settings::isRunningInVeldraHost())
    {
        const auto manifest = library_settings::getSettingsFile().getParentDirectory().getChildFile ("SFZPreloadManifest.json");
        pool->setPreloadConfig (manifest.getFullPathName(), profile);
        return;
    }

    library_settings::LibrarySettings library;
    if (const auto section = settings::loadSection (library_settings::librarySettingsSectionName))
        library_settings::readLibrarySettingsSection (*section, library);
    library.factoryPath = library::getFactoryLibraryFolder();
    pool->setLibraryPreload (libraryPreloadMode, library.path.getFullPathName(), profile,
                             library.factoryPath.getFullPathName());
    pool->setPreloadConfig ({}, profile);
}

void OrvellaAudioProcessor::setSampleCacheEnabled (bool enabled)
{
    if (auto* pool = engine::SharedSamplePool::getInstance())
        pool->setIdleCacheEnabled (enabled);
}

void OrvellaAudioProcessor::setSampleInterpolationMode (engine::SampleInterpolationMode mode) noexcept
{
    sampleInterpolationMode = mode;
    voices.setInterpolationMode ((int) mode);
}

// ---- state ------------------------------------------------------------------------------------

void OrvellaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginStateData state;
    if (const auto instrument = getCurrentInstrument())
        state.sfzPath = instrument->sourcePath;
    else
        state = restoredInstrument; // a restored instrument that could not be loaded stays in the project

    state.playbackMode = getPlaybackMode();
    if (getCurrentGroupState() == nullptr && restoredInstrument.valid)
        state.playbackMode = restoredInstrument.playbackMode;
    state.outputTrimVolumeDb = outputTrimVolumeDb.load();
    state.outputTrimPan = outputTrimPan.load();
    state.hasFxStates = true;
    state.rackStates = fxRackHost.getRackStates();
    state.groupFxStates = fxRackHost.getGroupFxStates();
    destData = writePluginState (state);
}

void OrvellaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The standalone program keeps its set-up in the settings file; its holder's state is not restored.
    if (isStandaloneWrapper (wrapperType))
        return;

    auto state = readPluginState (data, sizeInBytes > 0 ? (size_t) sizeInBytes : 0);
    newInstrument();
    if (! state.valid)
        return;

    setOutputTrim (state.outputTrimVolumeDb, state.outputTrimPan);
    if (state.hasFxStates)
    {
        fxRackHost.applyRackStates (state.rackStates);
        fxRackHost.setGroupFxStates (state.groupFxStates);
        fxRackHost.requestPreparationForAllSlots();
    }

    restoredInstrument = state;
    stateRestored = true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvellaAudioProcessor();
}
