#pragma once

#include "Engine/PreparedSfzLoad.h"
#include "Engine/Voices/VoicePool.h"
#include "FX/FxRackHost.h"
#include "Plugin/LoadTimingLog.h"
#include "Plugin/MidiEventRings.h"
#include "Plugin/OutputStage.h"
#include "Plugin/PluginState.h"
#include "Plugin/UiSettings.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SharedSamplePool.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's audio processor: one stereo output bus "Output", no input, MIDI in. It owns the
    voices and the effect racks, renders MIDI into audio, reports the MIDI input, meters and CPU
    load to the editor, switches instruments with short fades, and stores its state in the host.

    Threads: processBlock runs on the audio thread under the wrapper's callback lock and reads the
    instrument snapshots through atomic shared-pointer loads. Everything else runs on the message
    thread, except prepareDeferredActivation (a load job). Retired snapshots are released on the
    message thread, never by the audio thread. */
class OrvellaAudioProcessor : public juce::AudioProcessor
{
public:
    using InstrumentPtr = std::shared_ptr<const orvella::engine::PlaybackInstrument>;
    using StatePtr = std::shared_ptr<const orvella::engine::GroupPlaybackState>;
    using PreparedLoadPtr = std::shared_ptr<orvella::engine::PreparedSfzLoad>;

    static constexpr int numSendBuses = 4;
    static constexpr double switchFadeSeconds = 0.01;

    OrvellaAudioProcessor();
    ~OrvellaAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;

    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override { return "Orvella"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // ---- instruments (message thread unless noted) ------------------------------------------

    /** Installs a prepared instrument at once (state restore, synchronous loads): snapshots,
        voices reset, effect states applied, revision raised. */
    void activatePreparedLoad (PreparedLoadPtr load);
    /** Any thread: parks a prepared instrument for the audio thread's faded switch; the group
        racks of its effect states are created here, off the audio thread. */
    void setPendingLoad (PreparedLoadPtr load);
    bool hasPendingLoad() const;
    /** True once after the audio thread switched to a parked instrument; applies its effect
        states and keeps its global settings for the editor. */
    bool takeActivatedInstrument();
    /** No instrument; every rack back to the default state. */
    void newInstrument();

    InstrumentPtr getCurrentInstrument() const;
    StatePtr getCurrentGroupState() const;
    juce::String getSfzPath() const;
    orvella::InstrumentStructure getInstrumentStructure() const;
    juce::StringArray getGroupNames() const;
    orvella::InstrumentPlaybackMode getPlaybackMode() const;
    const orvella::GroupRuntimeSettings& getActivatedGlobalSettings() const noexcept { return activatedGlobalSettings; }

    /** Changes whenever a new instrument is published; read with an acquire load. */
    std::int64_t getInstrumentRevision() const noexcept { return instrumentRevision.load (std::memory_order_acquire); }

    // ---- what the editor polls ---------------------------------------------------------------

    bool takeMidiActivity() noexcept { return midiActivity.exchange (false); }
    void noteMidiActivity() noexcept { midiActivity.store (true); }
    std::vector<orvella::NoteEvent> takeNoteEvents() { return midiRings.notes.drain(); }
    std::vector<orvella::ControllerEvent> takeControllerEvents() { return midiRings.controllers.drain(); }
    std::vector<orvella::ProgramChangeEvent> takeProgramChanges() { return midiRings.programChanges.drain(); }
    /** Up to 4096 indices of regions that notes started. */
    std::vector<int> takeEngineEvents();

    float getCpuLoad() const noexcept { return cpuLoad.load (std::memory_order_acquire); }
    float getOutputLevelLeft() const noexcept { return outputLevelLeft.load (std::memory_order_acquire); }
    float getOutputLevelRight() const noexcept { return outputLevelRight.load (std::memory_order_acquire); }
    int getHeldNoteCount() const noexcept { return voices.getHeldKeyCount(); }
    bool isSustainHeld() const noexcept { return voices.isSustainHoldingNotes(); }

    // ---- runtime settings ----------------------------------------------------------------------

    double getOutputTrimVolumeDb() const noexcept { return outputTrimVolumeDb.load(); }
    double getOutputTrimPan() const noexcept { return outputTrimPan.load(); }
    /** Clamped to -96..6 dB and -100..100. */
    void setOutputTrim (double volumeDb, double pan) noexcept;

    orvella::engine::SampleLoadingMode getSampleLoadingMode() const noexcept { return sampleLoadingMode; }
    void setSampleLoadingMode (orvella::engine::SampleLoadingMode mode) noexcept { sampleLoadingMode = mode; }
    orvella::engine::LibraryPreloadMode getLibraryPreloadMode() const noexcept { return libraryPreloadMode; }
    void setLibraryPreloadMode (orvella::engine::LibraryPreloadMode mode) noexcept { libraryPreloadMode = mode; }
    orvella::engine::SampleInterpolationMode getSampleInterpolationMode() const noexcept { return sampleInterpolationMode; }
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
    orvella::engine::VoicePool& getVoicePool() noexcept { return voices; }
    /** Set by setStateInformation when a state was read and applied. */
    bool wasStateRestored() const noexcept { return stateRestored; }

    /** Set once per package kind by the editor's library offer (atomic OR). */
    std::atomic<std::uint8_t> libraryOfferFlags { 0 };

private:
    void publishInstrument (InstrumentPtr instrument, StatePtr state);
    void releaseRetired();
    /** Audio thread: the faded switch to the parked instrument, once the fade-out reached silence. */
    void swapInPendingLoad() noexcept;
    void renderSendBuses (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    orvella::engine::VoicePool voices;
    orvella::fx::FxRackHost fxRackHost;
    orvella::MidiEventRings midiRings;
    orvella::engine::PlayedRegionQueue playedRegions;

    // Snapshots the audio thread plays; swapped with atomic shared-pointer operations.
    InstrumentPtr currentInstrument;
    StatePtr currentState;
    PreparedLoadPtr pendingLoad;   // parked for the faded switch
    PreparedLoadPtr activatedLoad; // switched to by the audio thread, for takeActivatedInstrument
    InstrumentPtr retiredInstrument; // released by the message thread
    StatePtr retiredState;
    std::atomic<bool> instrumentSwitched { false };
    std::atomic<std::int64_t> instrumentRevision { 0 };

    std::atomic<bool> midiActivity { false };
    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<float> outputLevelLeft { orvella::output_stage::meterFloorDb };
    std::atomic<float> outputLevelRight { orvella::output_stage::meterFloorDb };
    std::atomic<float> outputTrimVolumeDb { 0.0f };
    std::atomic<float> outputTrimPan { 0.0f };

    // Audio-thread state.
    orvella::InstrumentSwitchFade switchFade;
    orvella::output_stage::TrimGains lastTrim;
    juce::AudioProcessLoadMeasurer loadMeasurer;
    std::array<juce::AudioBuffer<float>, numSendBuses> sendBuses;
    orvella::engine::VoicePool::GroupEffectsCallback groupEffects;

    // Message-thread state.
    orvella::engine::SampleLoadingMode sampleLoadingMode = orvella::engine::fastDisk;
    orvella::engine::LibraryPreloadMode libraryPreloadMode = orvella::engine::LibraryPreloadMode::off;
    orvella::engine::SampleInterpolationMode sampleInterpolationMode = orvella::engine::SampleInterpolationMode::normal;
    orvella::GroupRuntimeSettings activatedGlobalSettings;
    orvella::PluginStateData restoredInstrument; // path and text of a state whose instrument is not loaded
    bool stateRestored = false;
    std::unique_ptr<kelvane::load_timing::LogWriter> loadTimingLog; // only inside the VELDRA host

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessor)
};
