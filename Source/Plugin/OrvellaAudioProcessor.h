#pragma once

#include "Document/SfzGroupClipboard.h"
#include "Engine/SamplerEngine.h"
#include "FX/FxRackHost.h"
#include "Import/ImportPreparation.h"
#include "Library/LoadTimingLog.h"
#include "Plugin/ImportJobRunner.h"
#include "Plugin/MidiEventRings.h"
#include "Plugin/OutputStage.h"
#include "Plugin/PluginState.h"
#include "Plugin/UiSettings.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SharedSamplePool.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** The plug-in's audio processor: one stereo output bus "Output", no input, MIDI in. It owns the
    engine (and through it the voices) and the effect racks, renders MIDI into audio, reports the MIDI input, meters and
   CPU load to the editor, switches instruments with short fades, and stores its state in the host.

    Threads: processBlock runs on the audio thread under the wrapper's callback lock and reads the
    instrument snapshots through atomic shared-pointer loads. Everything else runs on the message
    thread, except prepareSfzFileForDeferredActivation (a load job) and the preparation of a
    background import (the import job runner's thread; the install is the message thread's). The
    engine keeps every snapshot the audio thread may hold and frees it on the message thread. */
class OrvellaAudioProcessor : public juce::AudioProcessor
{
public:
    using InstrumentPtr = std::shared_ptr<const orvella::engine::PlaybackInstrument>;
    using StatePtr = std::shared_ptr<const orvella::engine::GroupPlaybackState>;

    static constexpr int numSendBuses = 4;

    OrvellaAudioProcessor();
    ~OrvellaAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;

    /** Audio thread. In non-realtime mode (an offline bounce) a block first waits for its effect slots,
        then for every streamed page its voices read, within offlineReadTimeoutMs; a realtime block never
        waits. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    static constexpr double offlineReadTimeoutMs = 10000.0;
    static constexpr double offlineReadRetryMs = 50.0;

    /** Defined with the editor, above this layer. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Orvella"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    /** One program: the loaded instrument. Hosts list it by name, so the name is never empty. */
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** Any thread: the loaded instrument's file name without its extension, else "Default";
        empty for an index other than 0. */
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    static inline const juce::String defaultProgramName = "Default";

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // ---- instruments (message thread unless noted) ------------------------------------------

    /** Load job thread: prepares the instrument and parks it for the audio thread's faded switch;
        the group racks of its effect states are created here, off the audio thread. */
    bool prepareSfzFileForDeferredActivation (const juce::File& sfzFile, orvella::InstrumentPlaybackMode mode,
                                              juce::String* error, juce::String* warnings,
                                              const orvella::engine::LoadProgressFunction& progress,
                                              const juce::File& sampleFolder, const juce::String& documentText);
    /** Message thread: loads and activates at once, with the instrument's own effect states. */
    bool loadSfzFile (const juce::File& sfzFile, orvella::InstrumentPlaybackMode mode, juce::String* error,
                      juce::String* warnings);
    /** True once after the audio thread switched to a parked instrument; applies its effect
        states and keeps its global settings for the editor. */
    bool takeActivatedInstrument();
    /** Message thread, when no audio block has run for a while: switches to the parked instrument here
        and takes it over as takeActivatedInstrument does. False when nothing was parked (or the audio
        thread switched first; takeActivatedInstrument then reports it). */
    bool activateParkedInstrumentNow();
    /** Counts the audio blocks rendered; the editor tells from it whether the audio thread runs. */
    std::uint64_t getProcessedBlockCount() const noexcept { return processedBlocks.load (std::memory_order_acquire); }
    /** No instrument; every rack back to the default state. */
    void newInstrument();

    InstrumentPtr getCurrentInstrument() const { return engine.getPlaybackInstrument(); }
    StatePtr getCurrentGroupState() const { return engine.getGroupPlaybackState(); }
    juce::String getSfzPath() const { return engine.getSfzPath(); }
    orvella::InstrumentStructure getInstrumentStructure() const { return engine.getInstrumentStructure(); }
    juce::StringArray getGroupNames() const { return engine.getGroupNames(); }
    orvella::InstrumentPlaybackMode getPlaybackMode() const { return engine.getPlaybackMode(); }
    orvella::GroupRuntimeSettings getGroupRuntimeSettings (const juce::String& name)
    {
        return engine.getGroupRuntimeSettings (name);
    }
    orvella::GroupRuntimeSettings getNoteRuntimeSettings (int note) { return engine.getNoteRuntimeSettings (note); }
    orvella::GroupRuntimeSettings getGlobalRuntimeSettings() { return engine.getGlobalRuntimeSettings(); }
    void setGroupRuntimeSettings (const juce::String& name, const orvella::GroupRuntimeSettings& settings)
    {
        engine.setGroupRuntimeSettings (name, settings);
    }
    const orvella::GroupRuntimeSettings& getActivatedGlobalSettings() const noexcept { return activatedGlobalSettings; }

    /** The racks a newly activated instrument starts with: the user's mode defaults when the
        instrument uses them and they hold effects, else the instrument's own racks with empty
        Send slots taken from the defaults. */
    orvella::fx::FxState getInitialFxState();
    // Saving, the state text and pasting run the engine's own operations, so that the instrument's
    // structure (group order, round-robin families) and its sample paths are written the same way
    // whichever way the document leaves.

    /** The plug-in state's SFZ text, with the current racks and group racks. */
    juce::String getStateDocumentText();

    /** Save and Save As: writes the instrument with the current racks and group racks; on success
        the written document is the instrument's and the group racks follow it. */
    bool saveSfz (const juce::File& destination, juce::String& reason);
    /** Export and Export As: the same with the samples copied beside the file. */
    bool exportSfz (const juce::File& destination, juce::String& reason);
    /** A copy of the instrument as it is now that may be written to the destination on any thread. */
    std::function<juce::Result()> makeExportCopyTask (const juce::File& destination);

    /** Pastes a copied group named targetGroupName: at the end, or as another round-robin copy of the
        target group (by key, or by name when the key is blank). Refused for a blank name or a snapshot
        without a group. */
    bool pasteGroupFromClipboard (const orvella::sfz::SfzGroupClipboardSnapshot& snapshot,
                                  const juce::String& targetGroupName, const juce::String& targetGroupKey,
                                  bool asRoundRobinCopy, juce::String* error);
    static constexpr const char* pasteGroupFailed = orvella::engine::EditMessages::pasteGroupFailed;

    // ---- imports of other formats ------------------------------------------------------------

    /** Message thread: imports one preset of a SoundFont 2 file (index among its preset headers)
        and installs it under the callback lock, the old voices fading out quickly; then the racks
        start from the initial effect state and the group racks are empty. A failed import
        changes nothing. */
    bool loadSf2Preset (const juce::File& file, int presetIndex, juce::String* instrumentName, juce::String* error,
                        juce::String* warnings, orvella::engine::LoadProgressFunction progress);
    /** Message thread: the same for an EXS instrument, Korg KMP sample maps (one group per file, samples
        held in memory), a Yamaha X7U/X8U library (waveforms extracted beside it as WAV files), a Decent
        Sampler preset or library (a library unpacked beside itself) and a Kontakt instrument. */
    bool loadExsInstrument (const juce::File& file, juce::String* instrumentName, juce::String* error,
                            juce::String* warnings, orvella::engine::LoadProgressFunction progress);
    bool loadKmpFiles (const juce::Array<juce::File>& files, juce::String* instrumentName, juce::String* error,
                       juce::String* warnings, orvella::engine::LoadProgressFunction progress);
    bool loadYamahaInstrument (const juce::File& file, juce::String* instrumentName, juce::String* error,
                               juce::String* warnings, orvella::engine::LoadProgressFunction progress);
    bool loadDecentSamplerPreset (const juce::File& file, juce::String* instrumentName, juce::String* error,
                                  juce::String* warnings, orvella::engine::LoadProgressFunction progress);
    bool loadKontaktInstrument (const juce::File& file, juce::String* instrumentName, juce::String* error,
                                juce::String* warnings, orvella::engine::LoadProgressFunction progress);
    /** Message thread: installs an import prepared on a job thread with the engine's
        prepareImport, as the load functions do; false (and nothing changed) for a failed one. */
    bool installPreparedImport (orvella::engine::PreparedImport&& prepared);

    /** Message thread: runs an import in the background on the processor's own job thread; its
        completion installs it (as installPreparedImport does) whether or not an editor is open, then
        tells the job listener. False while an import runs, or when the thread cannot start (startError
        then says so). `displayName` is the name shown while it loads. */
    bool startImportJob (const juce::String& label, const juce::String& sourcePath, const juce::String& displayName,
                         orvella::engine::SamplerEngine::ImportPreparer preparer,
                         const orvella::ImportJobRunner::ThreadStarter& starter = {},
                         juce::String* startError = nullptr);
    bool isImportJobRunning() const noexcept { return importJobs.isRunning(); }
    orvella::engine::LoadProgress getImportJobProgress() const { return importJobs.getProgress(); }
    juce::String getImportJobDisplayName() const { return importJobs.getDisplayName(); }
    /** The editor, while it exists: told on the message thread when an import job has ended. */
    void setImportJobListener (const void* owner, orvella::ImportJobRunner::Listener listener)
    {
        importJobs.setListener (owner, std::move (listener));
    }
    void clearImportJobListener (const void* owner) { importJobs.clearListener (owner); }

    /** Changes whenever a new instrument is published; read with an acquire load. */
    std::int64_t getInstrumentRevision() const noexcept { return instrumentRevision.load (std::memory_order_acquire); }
    /** Changes whenever another instrument replaces the current one (an open, an import, New, a restored
        state); edits and saves leave it. Any thread. */
    std::int64_t getReplacementCount() const noexcept { return replacementCount.load (std::memory_order_acquire); }

    // ---- Tone and Drums conversion, Tone group order (message thread) ------------------------
    // The compile and the sample loads run before the callback lock is taken; the lock covers
    // only the swap, so the audio never stops for a compile.

    /** Rebuilds the instrument from its playback regions for the other mode; the racks and group
        racks go back to their defaults. */
    bool convertPlaybackMode (orvella::InstrumentPlaybackMode mode, juce::String* error);
    /** Reorders the Tone groups (old group numbers in their new order); the group racks follow
        their groups' renumbered keys. */
    bool setToneGroupOrder (const std::vector<int>& oldGroupNumbersInNewOrder, juce::String* error);

    // ---- what the editor polls ---------------------------------------------------------------

    bool takeMidiActivity() noexcept { return midiActivity.exchange (false); }
    void noteMidiActivity() noexcept { midiActivity.store (true); }
    std::vector<orvella::NoteEvent> takeNoteEvents() { return midiRings.notes.drain(); }
    std::vector<orvella::ControllerEvent> takeControllerEvents() { return midiRings.controllers.drain(); }
    std::vector<orvella::ProgramChangeEvent> takeProgramChanges() { return midiRings.programChanges.drain(); }
    /** Up to 4096 indices of regions that notes started. */
    std::vector<int> takeEngineEvents() { return engine.takePlayedRegions(); }

    float getCpuLoad() const noexcept { return cpuLoad.load (std::memory_order_acquire); }
    float getOutputLevelLeft() const noexcept { return outputLevelLeft.load (std::memory_order_acquire); }
    float getOutputLevelRight() const noexcept { return outputLevelRight.load (std::memory_order_acquire); }
    int getHeldNoteCount() const noexcept { return heldNoteCount.load (std::memory_order_acquire); }
    bool isSustainHeld() const noexcept { return sustainHeld.load (std::memory_order_acquire) != 0; }

    // ---- runtime settings ----------------------------------------------------------------------

    double getOutputTrimVolumeDb() const noexcept { return outputTrimVolumeDb.load(); }
    double getOutputTrimPan() const noexcept { return outputTrimPan.load(); }
    /** Clamped to -96..6 dB and -100..100. */
    void setOutputTrim (double volumeDb, double pan) noexcept;

    orvella::engine::SampleLoadingMode getSampleLoadingMode() const noexcept { return sampleLoadingMode; }
    void setSampleLoadingMode (orvella::engine::SampleLoadingMode mode) noexcept { sampleLoadingMode = mode; }
    orvella::engine::LibraryPreloadMode getLibraryPreloadMode() const noexcept { return libraryPreloadMode; }
    void setLibraryPreloadMode (orvella::engine::LibraryPreloadMode mode) noexcept { libraryPreloadMode = mode; }
    orvella::engine::SampleInterpolationMode getSampleInterpolationMode() const noexcept
    {
        return sampleInterpolationMode;
    }
    orvella::engine::SampleLoadingProfile getSampleLoadingProfile() const noexcept
    {
        return orvella::engine::profileForMode (sampleLoadingMode);
    }

    /** Pushes the loading profile and the library preload to the shared sample pool (the host's
        preload manifest inside the VELDRA host). */
    void applySampleLoadingSettings();
    /** Process-wide: the shared sample pool's idle cache on or off. */
    static void setSampleCacheEnabled (bool enabled);
    void setSampleInterpolationMode (orvella::engine::SampleInterpolationMode mode) noexcept;

    orvella::fx::FxRackHost& getFxRackHost() noexcept { return fxRackHost; }
    orvella::engine::SamplerEngine& getEngine() noexcept { return engine; }
    /** The callback lock the wrapper renders under; held around Tone group reordering. */
    const juce::CriticalSection& getProcessorLock() const noexcept { return getCallbackLock(); }
    /** Set by setStateInformation when a state was read and applied. */
    bool wasStateRestored() const noexcept { return stateRestored; }

    /** Set once per package kind by the editor's library offer (atomic OR). */
    std::atomic<std::uint8_t> libraryOfferFlags{ 0 };

private:
    bool writeInstrument (const juce::File& destination, juce::String& reason, bool exportSamples);
    void applyEffectStates (const orvella::fx::FxState& racks, const orvella::fx::FxRackHost::GroupFxStates& groups);
    void instrumentPublished() noexcept { instrumentRevision.fetch_add (1, std::memory_order_acq_rel); }
    void instrumentReplaced() noexcept
    {
        replacementCount.fetch_add (1, std::memory_order_acq_rel);
        instrumentPublished();
    }
    /** The load functions' one body: prepares the import without touching the engine, then installs it. */
    bool loadImport (const orvella::engine::SamplerEngine::ImportPreparer& preparer, juce::String* instrumentName,
                     juce::String* error, juce::String* warnings, orvella::engine::LoadProgressFunction progress);

    orvella::engine::SamplerEngine engine;
    orvella::fx::FxRackHost fxRackHost;
    orvella::MidiEventRings midiRings;

    std::atomic<bool> instrumentSwitched{ false };
    std::atomic<std::int64_t> instrumentRevision{ 0 };
    std::atomic<std::int64_t> replacementCount{ 0 };
    std::atomic<int> heldNoteCount{ 0 };
    std::atomic<std::uint8_t> sustainHeld{ 0 };

    std::atomic<std::uint64_t> processedBlocks{ 0 };
    std::atomic<bool> midiActivity{ false };
    std::atomic<float> cpuLoad{ 0.0f };
    std::atomic<float> outputLevelLeft{ orvella::output_stage::meterFloorDb };
    std::atomic<float> outputLevelRight{ orvella::output_stage::meterFloorDb };
    std::atomic<float> outputTrimVolumeDb{ 0.0f };
    std::atomic<float> outputTrimPan{ 0.0f };

    // Audio-thread state.
    orvella::InstrumentSwitchFade switchFade;
    double currentSampleRate = 44100.0;
    orvella::output_stage::TrimGains lastTrim;
    juce::AudioProcessLoadMeasurer loadMeasurer;
    orvella::engine::SamplerEngine::GroupEffectsCallback groupEffects;
    orvella::fx::FxState switchedRackStates{}; // written before instrumentSwitched is raised
    double offlineReadBudgetMs = offlineReadTimeoutMs;

    // The group racks of the parked instrument, copied on the load job thread.
    std::mutex preparedGroupFxLock;
    orvella::fx::FxRackHost::GroupFxStates preparedGroupFxStates;

    // Message-thread state.
    orvella::engine::SampleLoadingMode sampleLoadingMode = orvella::engine::fastDisk;
    orvella::engine::LibraryPreloadMode libraryPreloadMode = orvella::engine::LibraryPreloadMode::off;
    orvella::engine::SampleInterpolationMode sampleInterpolationMode = orvella::engine::SampleInterpolationMode::Normal;
    orvella::GroupRuntimeSettings activatedGlobalSettings;
    orvella::PluginStateData restoredInstrument; // path and text of a restored state whose instrument did not load
    bool stateRestored = false;
    std::unique_ptr<kelvane::load_timing::LogWriter> loadTimingLog; // only inside the VELDRA host

    // Last, so that it goes first: its job thread reads the engine.
    orvella::ImportJobRunner importJobs{ [this] (orvella::engine::PreparedImport&& prepared)
                                         { return installPreparedImport (std::move (prepared)); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessor)
};
