#include "Plugin/OrvellaAudioProcessor.h"

#include "Document/SfzWriter.h"
#include "Import/ImportServicesFactory.h"
#include "Library/LibraryLocations.h"
#include "Library/LibrarySettings.h"
#include "Library/SettingsFolders.h"
#include "Model/DefaultSettingsFile.h"
#include "Model/FxRackOpcodes.h"
#include "Plugin/HostPrograms.h"
#include "Plugin/SettingsStore.h"
#include "Samples/NonRealtimeReads.h"

#include <optional>

using namespace orvella;

namespace
{
bool hasAnyEffect (const fx::FxState& state)
{
    for (const auto& rack : state.racks)
        for (const auto& slot : rack)
            if (slot.effectType != fx::EffectType::none)
                return true;
    return false;
}

bool isStandaloneWrapper (juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

OrvellaAudioProcessor::OrvellaAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    groupEffects = [this] (const juce::String&, int keyId, juce::AudioBuffer<float>& audio)
    { fxRackHost.processGroupRack (keyId, audio, 0, audio.getNumSamples()); };

    if (auto* pool = engine::SharedSamplePool::getInstance())
    {
        pool->registerUser();
        if (!pool->hasHostProgramPreparation())
            pool->setHostProgramPreparation (engine::makeHostProgramPreparation());
    }

    if (library_settings::isRunningInVeldraHost())
        loadTimingLog = std::make_unique<kelvane::load_timing::LogWriter>();

    const auto uiSettings = UiSettings::load();
    if (auto* pool = engine::SharedSamplePool::getInstance())
        pool->setIdleCacheDefault (uiSettings.sampleCacheEnabled);

    sampleLoadingMode = uiSettings.sampleLoading;
    libraryPreloadMode = uiSettings.libraryPreload;
    engine.setSampleLoadingMode (getSampleLoadingProfile(), nullptr);
    applySampleLoadingSettings();
    setSampleInterpolationMode (uiSettings.sampleInterpolation);
}

OrvellaAudioProcessor::~OrvellaAudioProcessor()
{
    importJobs.stop();
    releaseResources();
    engine.clear();

    if (auto* pool = engine::SharedSamplePool::getInstance())
        pool->unregisterUser();
}

void OrvellaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto maximumBlock = juce::jmax (1, samplesPerBlock);
    const auto channels = juce::jlimit (1, 2, getTotalNumOutputChannels());

    currentSampleRate = sampleRate;
    engine.prepare (sampleRate, maximumBlock, channels);
    fxRackHost.prepare (sampleRate, maximumBlock, channels);
    switchFade.prepare (sampleRate);
    loadMeasurer.reset (sampleRate, maximumBlock);
    lastTrim = output_stage::trimGains (outputTrimVolumeDb.load(), outputTrimPan.load());
}

void OrvellaAudioProcessor::releaseResources() {}

bool OrvellaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (!layouts.inputBuses.isEmpty() && !layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void OrvellaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const juce::AudioProcessLoadMeasurer::ScopedTimer timer (loadMeasurer, buffer.getNumSamples());

    // Faster than real time, a block waits for the pages its voices read instead of playing silence.
    std::optional<engine::NonRealtimeReadScope> offlineReads;
    if (isNonRealtime())
    {
        if (!fxRackHost.areAllSlotsPrepared())
            fxRackHost.waitUntilPrepared (fx::FxRackHost::nonRealtimePreparationTimeoutMs);
        offlineReads.emplace (offlineReadBudgetMs);
    }

    const auto numSamples = buffer.getNumSamples();
    buffer.clear();

    const auto keyPressed = midiRings.readBlock (midi);
    if (keyPressed)
        midiActivity.store (true);

    engine.renderBlock (buffer, midi, groupEffects, true);

    fxRackHost.getRack (fx::RackType::master).process (buffer, 0, numSamples);

    auto& sendRack = fxRackHost.getRack (fx::RackType::send);
    for (int i = 0; i < numSendBuses; ++i)
    {
        auto& bus = engine.getSendBus (i);
        if (bus.getNumSamples() < numSamples || bus.getNumChannels() < 1)
            continue;
        sendRack.processBus (i, bus, 0, numSamples);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.addFrom (c, 0, bus, juce::jmin (c, bus.getNumChannels() - 1), 0, numSamples);
    }

    const auto trim = output_stage::trimGains (outputTrimVolumeDb.load (std::memory_order_relaxed),
                                               outputTrimPan.load (std::memory_order_relaxed));
    output_stage::applyTrim (buffer, lastTrim, trim);
    lastTrim = trim;

    // The editor takes a finished switch over before the next one may start.
    const auto notesHeld = engine.hasHeldOrSustainedNotes();
    const auto switchWaiting = engine.canTakePendingLoad() && !instrumentSwitched.load (std::memory_order_acquire);
    switchFade.process (buffer, switchWaiting, notesHeld, keyPressed,
                        [this]
                        {
                            if (engine.takePendingLoad (&switchedRackStates, nullptr))
                            {
                                instrumentReplaced();
                                instrumentSwitched.store (true, std::memory_order_release);
                            }
                        });

    output_stage::clampSamples (buffer);

    const auto rate = currentSampleRate;
    const auto leftPeak = buffer.getMagnitude (0, 0, numSamples);
    const auto rightPeak = buffer.getMagnitude (juce::jmin (1, buffer.getNumChannels() - 1), 0, numSamples);
    outputLevelLeft.store (output_stage::meterLevel (outputLevelLeft.load(), leftPeak, numSamples, rate),
                           std::memory_order_release);
    outputLevelRight.store (output_stage::meterLevel (outputLevelRight.load(), rightPeak, numSamples, rate),
                            std::memory_order_release);
    cpuLoad.store ((float)loadMeasurer.getLoadAsProportion(), std::memory_order_release);
    heldNoteCount.store (engine.getHeldKeyCount(), std::memory_order_release);
    sustainHeld.store (engine.isSustainHoldingNotes() ? 1 : 0, std::memory_order_release);
    processedBlocks.fetch_add (1, std::memory_order_acq_rel);

    // After a block whose reads ran out of time (a disk that stopped answering) the next blocks wait
    // only briefly, so the bounce still ends; a block that gets its pages restores the full wait.
    if (offlineReads.has_value())
        offlineReadBudgetMs = offlineReads->hasTimedOut() ? offlineReadRetryMs : offlineReadTimeoutMs;

    midi.clear();
}

const juce::String OrvellaAudioProcessor::getProgramName (int index)
{
    if (index != 0)
        return {};
    // The file name comes from the published instrument, which any thread may read.
    const auto name = engine.getLoadedFileName();
    const auto base = name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
    return base.trim().isNotEmpty() ? base : defaultProgramName;
}

// ---- instruments ------------------------------------------------------------------------------

void OrvellaAudioProcessor::applyEffectStates (const fx::FxState& racks, const fx::FxRackHost::GroupFxStates& groups)
{
    fxRackHost.applyRackStates (racks);
    fxRackHost.setGroupFxStates (groups);
    fxRackHost.requestPreparationForAllSlots();
}

bool OrvellaAudioProcessor::prepareSfzFileForDeferredActivation (const juce::File& sfzFile, InstrumentPlaybackMode mode,
                                                                 juce::String* error, juce::String* warnings,
                                                                 const engine::LoadProgressFunction& progress,
                                                                 const juce::File& sampleFolder,
                                                                 const juce::String& documentText)
{
    instrumentSwitched.store (false);
    return engine.prepareSfzLoadDeferred (sfzFile, mode, error, warnings, progress, sampleFolder, documentText,
                                          [this] (const engine::SamplerEngine::GroupFxStates* groups)
                                          {
                                              auto copy = groups != nullptr ? *groups : fx::FxRackHost::GroupFxStates{};
                                              juce::StringArray keys;
                                              for (const auto& entry : copy)
                                                  keys.add (entry.first);
                                              fxRackHost.syncGroupRacks (keys);

                                              const std::lock_guard<std::mutex> lock (preparedGroupFxLock);
                                              preparedGroupFxStates = std::move (copy);
                                          });
}

bool OrvellaAudioProcessor::loadSfzFile (const juce::File& sfzFile, InstrumentPlaybackMode mode, juce::String* error,
                                         juce::String* warnings)
{
    if (!engine.loadSfzFile (sfzFile, mode, error, warnings, {}, {}))
        return false;

    restoredInstrument = {};
    activatedGlobalSettings = engine.getGlobalRuntimeSettings();
    applyEffectStates (getInitialFxState(),
                       sfz::readGroupFxStates (engine.getDocument(), engine.getInstrumentStructure()));
    instrumentReplaced();
    return true;
}

bool OrvellaAudioProcessor::takeActivatedInstrument()
{
    if (!instrumentSwitched.load (std::memory_order_acquire))
        return false;

    // The audio thread writes the rack states only while the flag is clear: copy them before clearing it.
    const auto racks = switchedRackStates;
    instrumentSwitched.store (false, std::memory_order_release);

    fx::FxRackHost::GroupFxStates groups;
    {
        const std::lock_guard<std::mutex> lock (preparedGroupFxLock);
        groups.swap (preparedGroupFxStates);
    }

    engine.takeActivatedLoad();
    restoredInstrument = {};
    activatedGlobalSettings = engine.getGlobalRuntimeSettings();
    applyEffectStates (racks, groups);
    return true;
}

bool OrvellaAudioProcessor::activateParkedInstrumentNow()
{
    fx::FxState racks;
    if (!engine.activatePendingLoadNow (&racks))
        return false;

    fx::FxRackHost::GroupFxStates groups;
    {
        const std::lock_guard<std::mutex> lock (preparedGroupFxLock);
        groups.swap (preparedGroupFxStates);
    }

    instrumentSwitched.store (false, std::memory_order_release);
    restoredInstrument = {};
    activatedGlobalSettings = engine.getGlobalRuntimeSettings();
    applyEffectStates (racks, groups);
    instrumentReplaced();
    return true;
}

void OrvellaAudioProcessor::newInstrument()
{
    engine.clear();
    restoredInstrument = {};
    instrumentSwitched.store (false);
    {
        const std::lock_guard<std::mutex> lock (preparedGroupFxLock);
        preparedGroupFxStates.clear();
    }

    fx::FxState defaults;
    defaults.reset();
    applyEffectStates (defaults, {});
    activatedGlobalSettings = {};
    instrumentReplaced();
}

fx::FxState OrvellaAudioProcessor::getInitialFxState()
{
    // The mode's effects belong to Orvella's own files; a file written elsewhere keeps its own.
    if (engine.getDocument().dialect == sfz::SfzDialect::Standard)
        return engine.getFxState();

    const auto defaults = DefaultSettingsFile::load (engine.getPlaybackMode());
    if (engine.getUseModeDefaults() && hasAnyEffect (defaults.fxState))
        return defaults.fxState;

    auto state = engine.getFxState();
    for (int i = 0; i < fx::numSlotsPerRack; ++i)
        if (state.getSlot (fx::RackType::send, i).effectType == fx::EffectType::none)
            state.getSlot (fx::RackType::send, i) = defaults.fxState.getSlot (fx::RackType::send, i);
    return state;
}

juce::String OrvellaAudioProcessor::getStateDocumentText()
{
    return engine.getStateDocumentText (fxRackHost.getRackStates(), fxRackHost.getGroupFxStates());
}

bool OrvellaAudioProcessor::writeInstrument (const juce::File& destination, juce::String& reason, bool exportSamples)
{
    reason.clear();
    const auto racks = fxRackHost.getRackStates();
    const auto groups = fxRackHost.getGroupFxStates();

    // On success the engine plays the written document.
    const auto written = exportSamples ? engine.saveSfzTo (destination, racks, &reason, groups)
                                       : engine.saveSfz (destination, racks, &reason, groups);
    if (!written)
    {
        if (reason.isEmpty())
            reason = sfz::SfzWriterMessages::couldNotWrite;
        return false;
    }

    fxRackHost.setGroupFxStates (engine.getGroupFxStates());
    instrumentPublished();
    return true;
}

bool OrvellaAudioProcessor::saveSfz (const juce::File& destination, juce::String& reason)
{
    return writeInstrument (destination, reason, false);
}

bool OrvellaAudioProcessor::exportSfz (const juce::File& destination, juce::String& reason)
{
    return writeInstrument (destination, reason, true);
}

std::function<juce::Result()> OrvellaAudioProcessor::makeExportCopyTask (const juce::File& destination)
{
    return engine.makeExportCopyTask (destination, fxRackHost.getRackStates(), fxRackHost.getGroupFxStates());
}

bool OrvellaAudioProcessor::pasteGroupFromClipboard (const sfz::SfzGroupClipboardSnapshot& snapshot,
                                                     const juce::String& targetGroupName,
                                                     const juce::String& targetGroupKey, bool asRoundRobinCopy,
                                                     juce::String* error)
{
    if (targetGroupName.trim().isEmpty() || !snapshot.groupSection.has_value())
    {
        if (error != nullptr)
            *error = pasteGroupFailed;
        return false;
    }

    if (!engine.pasteGroupFromClipboard (snapshot, targetGroupName, targetGroupKey, asRoundRobinCopy, error))
        return false;

    instrumentPublished();
    return true;
}

// ---- imports of other formats -----------------------------------------------------------------

bool OrvellaAudioProcessor::loadSf2Preset (const juce::File& file, int presetIndex, juce::String* instrumentName,
                                           juce::String* error, juce::String* warnings,
                                           engine::LoadProgressFunction progress)
{
    return loadImport (engine::makeSf2ImportPreparer (file, presetIndex), instrumentName, error, warnings,
                       std::move (progress));
}

bool OrvellaAudioProcessor::loadExsInstrument (const juce::File& file, juce::String* instrumentName,
                                               juce::String* error, juce::String* warnings,
                                               engine::LoadProgressFunction progress)
{
    return loadImport (engine::makeExsImportPreparer (file), instrumentName, error, warnings, std::move (progress));
}

bool OrvellaAudioProcessor::loadKmpFiles (const juce::Array<juce::File>& files, juce::String* instrumentName,
                                          juce::String* error, juce::String* warnings,
                                          engine::LoadProgressFunction progress)
{
    return loadImport (engine::makeKmpImportPreparer (files), instrumentName, error, warnings, std::move (progress));
}

bool OrvellaAudioProcessor::loadYamahaInstrument (const juce::File& file, juce::String* instrumentName,
                                                  juce::String* error, juce::String* warnings,
                                                  engine::LoadProgressFunction progress)
{
    return loadImport (engine::makeYamahaImportPreparer (file), instrumentName, error, warnings, std::move (progress));
}

bool OrvellaAudioProcessor::loadDecentSamplerPreset (const juce::File& file, juce::String* instrumentName,
                                                     juce::String* error, juce::String* warnings,
                                                     engine::LoadProgressFunction progress)
{
    return loadImport (engine::makeDecentSamplerImportPreparer (file), instrumentName, error, warnings,
                       std::move (progress));
}

bool OrvellaAudioProcessor::loadKontaktInstrument (const juce::File& file, juce::String* instrumentName,
                                                   juce::String* error, juce::String* warnings,
                                                   engine::LoadProgressFunction progress)
{
    return loadImport (engine::makeKontaktImportPreparer (file), instrumentName, error, warnings, std::move (progress));
}

bool OrvellaAudioProcessor::loadImport (const engine::SamplerEngine::ImportPreparer& preparer,
                                        juce::String* instrumentName, juce::String* error, juce::String* warnings,
                                        engine::LoadProgressFunction progress)
{
    // Prepared without touching the engine; only the install changes it, with the racks.
    return engine.loadImport (preparer, instrumentName, error, warnings, std::move (progress),
                              [this] (engine::PreparedImport&& prepared)
                              { return installPreparedImport (std::move (prepared)); });
}

bool OrvellaAudioProcessor::installPreparedImport (engine::PreparedImport&& prepared)
{
    if (!prepared.success || prepared.instrument == nullptr || prepared.groupState == nullptr)
        return false;

    {
        // The audio thread is between blocks while the engine switches; the voices it was
        // playing get the quick stop's short fade in the next block.
        const juce::ScopedLock lock (getCallbackLock());
        engine.installPreparedImport (std::move (prepared));
    }

    // A parked switch that had already happened is superseded by the import.
    instrumentSwitched.store (false);
    {
        const std::lock_guard<std::mutex> lock (preparedGroupFxLock);
        preparedGroupFxStates.clear();
    }

    restoredInstrument = {};
    activatedGlobalSettings = engine.getGlobalRuntimeSettings();
    applyEffectStates (getInitialFxState(), {});
    instrumentReplaced();
    return true;
}

bool OrvellaAudioProcessor::startImportJob (const juce::String& label, const juce::String& sourcePath,
                                            const juce::String& displayName, engine::SamplerEngine::ImportPreparer preparer,
                                            const ImportJobRunner::ThreadStarter& starter, juce::String* startError)
{
    return importJobs.start (
        label, sourcePath, displayName,
        [this, preparer = std::move (preparer)] (const engine::LoadProgressFunction& progress)
        { return engine.prepareImport (preparer, progress); },
        starter, startError);
}

// ---- runtime settings -------------------------------------------------------------------------

void OrvellaAudioProcessor::setOutputTrim (double volumeDb, double pan) noexcept
{
    const auto finiteOr = [] (double value) { return std::isfinite (value) ? value : 0.0; };
    outputTrimVolumeDb.store ((float)juce::jlimit ((double)output_stage::minimumVolumeDb,
                                                   (double)output_stage::maximumVolumeDb, finiteOr (volumeDb)));
    outputTrimPan.store (
        (float)juce::jlimit (-(double)output_stage::maximumPan, (double)output_stage::maximumPan, finiteOr (pan)));
}

void OrvellaAudioProcessor::applySampleLoadingSettings()
{
    auto* pool = engine::SharedSamplePool::getInstance();
    if (pool == nullptr)
        return;

    const auto profile = getSampleLoadingProfile();
    if (library_settings::isRunningInVeldraHost())
    {
        const auto manifest =
            library_settings::getSettingsFile().getParentDirectory().getChildFile ("SFZPreloadManifest.json");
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
    engine.setInterpolationMode (mode);
}

// ---- state ------------------------------------------------------------------------------------

void OrvellaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginStateData state;
    if (engine.getPlaybackInstrument() != nullptr)
    {
        state.sfzPath = engine.getSfzPath();
        state.documentText = getStateDocumentText();
        state.playbackMode = engine.getPlaybackMode();
    }
    else if (restoredInstrument.valid)
    {
        // A restored instrument that could not be loaded stays in the project.
        state.sfzPath = restoredInstrument.sfzPath;
        state.documentText = restoredInstrument.documentText;
        state.playbackMode = restoredInstrument.playbackMode;
    }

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

    const auto state = readPluginState (data, sizeInBytes > 0 ? (size_t)sizeInBytes : 0);
    newInstrument();
    if (!state.valid)
        return;

    setOutputTrim (state.outputTrimVolumeDb, state.outputTrimPan);

    // Only an absolute path names the instrument's file; the text alone is loaded otherwise.
    const auto file = juce::File::isAbsolutePath (state.sfzPath) ? juce::File (state.sfzPath) : juce::File();
    auto loaded = false;
    juce::String error;
    if (state.documentText.isNotEmpty())
        loaded = engine.loadSfzText (state.documentText, file, state.playbackMode, &error);
    else if (file.existsAsFile())
        loaded = engine.loadSfzFile (file, state.playbackMode, &error, nullptr, {}, {});

    if (loaded)
    {
        activatedGlobalSettings = engine.getGlobalRuntimeSettings();
        instrumentReplaced();
    }
    else
    {
        engine.clear();
        restoredInstrument = state;
        if (error.isNotEmpty())
            juce::Logger::writeToLog ("Orvella: the stored instrument could not be restored: " + error);
    }

    if (state.hasFxStates)
        applyEffectStates (state.rackStates, state.groupFxStates);
    else if (loaded)
        applyEffectStates (getInitialFxState(), {});

    stateRestored = true;
}

// ---- Tone and Drums conversion, Tone group order -----------------------------------------------

bool OrvellaAudioProcessor::convertPlaybackMode (InstrumentPlaybackMode mode, juce::String* error)
{
    auto prepared = engine.prepareModeConversion (mode, error);
    if (prepared.load == nullptr)
        return false;

    fx::FxState defaults;
    defaults.reset();
    {
        // The racks go back to their defaults with the swap: no block plays the converted instrument through
        // the old racks.
        const juce::ScopedLock lock (getCallbackLock());
        if (!engine.applyModeConversion (std::move (prepared), error))
            return false;
        applyEffectStates (defaults, {});

        instrumentSwitched.store (false);
        const std::lock_guard<std::mutex> groupsLock (preparedGroupFxLock);
        preparedGroupFxStates.clear();
    }

    restoredInstrument = {};
    activatedGlobalSettings = engine.getGlobalRuntimeSettings();
    instrumentPublished();
    return true;
}

bool OrvellaAudioProcessor::setToneGroupOrder (const std::vector<int>& oldGroupNumbersInNewOrder, juce::String* error)
{
    engine::SamplerEngine::PreparedToneGroupOrder prepared;
    if (!engine.prepareToneGroupOrder (oldGroupNumbersInNewOrder, prepared, error))
        return false;
    if (prepared.instrument == nullptr)
        return true;

    const auto renamed = remapGroupFxStateKeys (fxRackHost.getGroupFxStates(), prepared.remap);

    {
        const juce::ScopedLock lock (getCallbackLock());
        if (!engine.applyToneGroupOrder (std::move (prepared), error))
            return false;
        fxRackHost.setGroupFxStates (renamed);
    }

    fxRackHost.requestPreparationForAllSlots();
    instrumentPublished();
    return true;
}
