#pragma once

#include "Document/SfzDocument.h"
#include "Editing/SfzDocumentBuilder.h"
#include "Engine/EngineReleaseQueue.h"
#include "Engine/InstrumentEdit.h"
#include "Engine/SamplerEngineEdits.h"
#include "Engine/SampleStore.h"
#include "Engine/SnapshotSlot.h"
#include "Engine/Voices/VoicePool.h"
#include "FX/FxState.h"
#include "Model/GroupPlaybackState.h"
#include "Model/LoadProgress.h"
#include "Model/PlaybackInstrument.h"
#include "Model/PreparedImport.h"
#include "Model/PreparedSfzLoad.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/TemporarySampleSession.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvella::engine
{
/** The one object through which instruments are loaded, edited, saved and played.

    Threads:
    - message thread: the document, fxState and useModeDefaults, every query, the keyboard, the
      setters, the edits, saving and the synchronous activations. Every operation that reads or
      changes the document first takes over a load the audio thread has switched to, and the
      audio thread does not switch while such an operation runs, so the document never describes
      another instrument than the published one.
    - a load job thread: prepareSfzLoad / prepareSfzLoadDeferred (reads the instrument slot only).
    - the audio thread: renderBlock and takePendingLoad, through the snapshot slots only.
    The setters of the runtime settings count as such operations too, so that a switch never
    lands between reading the published state and publishing its changed copy.
    Voices are changed only by the audio thread: the keyboard, previews, stops and resets reach
    the voice pool through its command queue. Every published snapshot and parked load is also
    kept by the release queue, which frees it on the message thread once nobody uses it, so the
    audio thread never drops the last reference of one. */
class SamplerEngine : private juce::Timer
{
public:
    using GroupFxStates = std::map<juce::String, fx::FxState>;
    using GroupEffectsCallback = VoicePool::GroupEffectsCallback;
    using InstrumentPtr = std::shared_ptr<const PlaybackInstrument>;
    using StatePtr = std::shared_ptr<const GroupPlaybackState>;

    /** Added to a load's warnings when no region has a sample. */
    static inline const juce::String noPlayableRegions = "No playable regions were found in this instrument.";
    static inline const juce::String convertNothingLoaded = "Load an instrument before converting it.";
    static inline const juce::String convertInstrumentChanged = "The instrument changed while it was converted.";
    static inline const juce::String globalSettingsFailed = "Could not update SFZ global settings.";
    static inline const juce::String usingPreparedProgram = "Using prepared Program";
    static inline const juce::String nothingToSave =
        "No playable regions were found in this instrument, so it was not saved: its file stays as it was.";

    SamplerEngine();
    ~SamplerEngine() override;

    //==============================================================================================
    // Block processing
    void prepare (double sampleRate, int blockSize, int numChannels);
    void prepareBuses (int numChannels, int numSamples);

    /** Audio thread. Allocates only when the block outgrows the prepared buses. */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                      const GroupEffectsCallback& groupEffects, bool useSendBuses);

    /** Audio thread, after renderBlock: send bus 0..3 of the block, for the Send rack. */
    juce::AudioBuffer<float>& getSendBus (int index) noexcept { return sendBuses[(size_t)juce::jlimit (0, 3, index)]; }

    /** Any thread. */
    InstrumentPtr getPlaybackInstrument() const { return instrument.load(); }
    StatePtr getGroupPlaybackState() const { return groupState.load(); }

    //==============================================================================================
    // Queries, message thread
    InstrumentPlaybackMode getPlaybackMode() const;
    juce::String getSfzPath() const;
    juce::String getLoadedFileName() const;
    juce::StringArray getGroupNames() const;
    InstrumentStructure getInstrumentStructure() const;
    bool isFromLibraryPackage() const;
    fx::FxState getFxState();
    bool getUseModeDefaults();
    GroupRuntimeSettings getGlobalRuntimeSettings();
    GroupRuntimeSettings getGroupRuntimeSettings (const juce::String& name);
    GroupRuntimeSettings getNoteRuntimeSettings (int note);
    /** The group names (routing keys) that one row of the editor's group list stands for. */
    juce::StringArray findGroupsByName (const juce::String& text) const;
    /** Up to 4096 region indices that started sounding, oldest first. */
    std::vector<int> takePlayedRegions();
    /** The editable document, after taking over a switched load. */
    const sfz::SfzDocument& getDocument();

    //==============================================================================================
    // Editor keyboard and voices, message thread (queued for the audio thread)
    void noteOn (int note, int velocity);
    void noteOff (int note);
    void previewRegion (int regionIndex, int note);
    void stopPreview();
    void resetVoices();
    void setInterpolationMode (SampleInterpolationMode mode);

    /** "New Tone", "New Drums" and shutdown: no instrument, no state, an empty document. */
    void clear();

    //==============================================================================================
    // Loading and activation
    /** Load job thread: prepares the load and parks it for the audio thread. */
    bool prepareSfzLoadDeferred (const juce::File& sfzFile, InstrumentPlaybackMode mode, juce::String* error,
                                 juce::String* warningMessage, const LoadProgressFunction& progress,
                                 const juce::File& extraSampleFolder, const juce::String& sfzText,
                                 const std::function<void (const GroupFxStates*)>& groupEffects);

    /** Message thread: loads and activates at once. */
    bool loadSfzFile (const juce::File& sfzFile, InstrumentPlaybackMode mode, juce::String* error,
                      juce::String* warningMessage, const LoadProgressFunction& progress,
                      const juce::File& extraSampleFolder);

    /** Message thread: a restored plug-in state. */
    bool loadSfzText (const juce::String& sfzText, const juce::File& sfzFile, InstrumentPlaybackMode mode,
                      juce::String* error);

    /** Message thread. Moves the load's document and snapshots into the engine. */
    void activatePreparedLoad (std::shared_ptr<PreparedSfzLoad> load, bool stopAllVoices);

    bool hasHeldOrSustainedNotes() const;
    int getHeldKeyCount() const noexcept { return voicePool.getHeldKeyCount(); }
    bool isSustainHoldingNotes() const noexcept { return voicePool.isSustainHoldingNotes(); }
    /** Voices sounding or waiting in a delay; read on the thread that renders. */
    int getActiveVoiceCount() const noexcept { return voicePool.getActiveVoiceCount(); }
    bool canTakePendingLoad() const;

    /** Audio thread, between notes: switches to the parked load. groupFxOut points into the load,
        valid until the message thread takes it over; apply it within the same callback. */
    bool takePendingLoad (fx::FxState* fxOut, const GroupFxStates** groupFxOut);

    /** Message thread: takes the document and rack settings of a load the audio thread switched to. */
    void takeActivatedLoad();

    /** Message thread, for when no audio block runs (no device, a stopped host): switches to the parked
        load here. False when none is parked, also when the audio thread took it first. */
    bool activatePendingLoadNow (fx::FxState* fxOut);

    /** True when the file's leading comment lines carry the playback-mode comment. */
    static bool hasModeComment (const juce::File& sfzFile);

    /** The mode those lines declare (a plain file or a package entry); Drums when a line names both. */
    static std::optional<InstrumentPlaybackMode> readModeComment (const juce::File& sfzFile);

    //==============================================================================================
    // Imports of other formats (SamplerEngineImport.cpp)
    /** Converts, compiles and loads an import with the sample store it is given. The importers sit
        above the engine, so the caller supplies this step. */
    using ImportPreparer = std::function<PreparedImport (SampleStore& jobStore, const LoadProgressFunction& progress)>;

    /** Any thread: runs the preparer with a sample store of its own; touches no engine member but
        the loading profile. */
    PreparedImport prepareImport (const ImportPreparer& preparer, const LoadProgressFunction& progress) const;
    /** Message thread: makes a successful import the instrument at once (document, default racks,
        settings, snapshots) and has the audio thread stop the voices quickly. */
    void installPreparedImport (PreparedImport&& prepared);
    /** Installs a successful import; false (and nothing changed) otherwise. */
    using ImportInstaller = std::function<bool (PreparedImport&& prepared)>;
    /** Message thread: every load<Format> in one: clears the texts, prepareImport (progress below 1.0
        passed on), sets the texts, installs (installPreparedImport when no installer is given) and then
        reports 1.0 "Ready"; a failure changes nothing. */
    bool loadImport (const ImportPreparer& preparer, juce::String* nameOut, juce::String* error,
                     juce::String* warningsOut, LoadProgressFunction progress, const ImportInstaller& install = {});

    //==============================================================================================
    // Rebuilding and settings, message thread
    /** Recompiles the document and publishes the new instrument; the apply step of the edits. */
    bool rebuildPlaybackInstrument (InstrumentPlaybackMode mode, juce::String* error, bool resetVoices,
                                    InstrumentPtr previous);
    void rebuildGroupPlaybackState (InstrumentPlaybackMode mode, const StatePtr& previousState,
                                    const InstrumentPtr& previousInstrument);

    void setGroupPlaybackState (std::shared_ptr<GroupPlaybackState> state);
    void setPlaybackMode (InstrumentPlaybackMode mode);
    bool setGlobalSettings (const GroupRuntimeSettings& settings, juce::String* error);
    void setDrumNoteSettings (int note, const GroupRuntimeSettings& settings);
    void setGroupRuntimeSettings (const juce::String& name, const GroupRuntimeSettings& settings);
    void setGroupEnabled (const juce::String& name, bool enabled);
    bool setSampleLoadingMode (const SampleLoadingProfile& profile, juce::String* error);
    /** The profile the engine loads with now; after a failed switch it differs from the processor's mode. */
    SampleLoadingProfile getSampleLoadingProfile() const;

    /** Rebuilds the instrument from its playback regions for the other mode; the processor calls
        it under its callback lock and then resets its racks. */
    bool convertPlaybackMode (InstrumentPlaybackMode mode, juce::String* error);
    /** The compile and sample load of convertPlaybackMode, without changing the engine; on
        failure the load is empty and error set. */
    struct PreparedModeConversion
    {
        std::shared_ptr<PreparedSfzLoad> load; // none on failure
        std::shared_ptr<const PlaybackInstrument> preparedFrom;
    };
    PreparedModeConversion prepareModeConversion (InstrumentPlaybackMode mode, juce::String* error);
    /** The swap of convertPlaybackMode; false (engine unchanged) when another instrument was
        published since the preparation. */
    bool applyModeConversion (PreparedModeConversion prepared, juce::String* error);

    /** Runs an edit of the document as a transaction whose apply step is rebuildPlaybackInstrument. */
    bool runDocumentEdit (juce::String* error, const juce::String& failureMessage, bool reusePrevious,
                          bool resetVoicesOnApply, const std::function<bool (sfz::SfzDocument&)>& edit);

    //==============================================================================================
    // Instrument edits, message thread (SamplerEngineEdits.cpp). Settings and disabled marks kept
    // under hidden group keys follow their groups whenever group sections move.
    bool setRoundRobinStructure (const InstrumentStructure& structure, juce::String* error);
    bool mergeGroups (const juce::StringArray& names, const juce::String& targetName, bool asRoundRobin,
                      juce::String* error);
    bool removeGroups (const juce::StringArray& names, juce::String* error);
    bool renameGroup (const juce::String& oldName, const juce::String& newName, juce::String* error);
    /** Called under the processor's callback lock. */
    bool setToneGroupOrder (const std::vector<int>& order, juce::String* error);
    /** The reordered document, compiled and loaded, waiting to be swapped in. */
    struct PreparedToneGroupOrder
    {
        sfz::SfzDocument document;
        std::shared_ptr<const GroupPlaybackState> groupState;
        std::shared_ptr<const PlaybackInstrument> instrument; // none: nothing to change
        std::shared_ptr<const PlaybackInstrument> preparedFrom;
        GroupKeyRemap remap;
    };
    /** The checks, compile and sample load of setToneGroupOrder, without changing the engine. */
    bool prepareToneGroupOrder (const std::vector<int>& order, PreparedToneGroupOrder& prepared, juce::String* error);
    /** The swap of setToneGroupOrder; false (engine unchanged) when another instrument was
        published since the preparation. */
    bool applyToneGroupOrder (PreparedToneGroupOrder prepared, juce::String* error);
    bool duplicateGroupRegions (const juce::String& sourceName, const juce::String& newName, juce::String* error);
    bool pasteGroupFromClipboard (const sfz::SfzGroupClipboardSnapshot& snapshot, const juce::String& groupName,
                                  const juce::String& targetGroup, bool asRoundRobinCopy, juce::String* error);
    /** Writes the group's in-memory samples as WAV files into a new folder (the temporary sample
        folder when targetFolder is empty); empty when the group is missing or a file fails. */
    std::optional<sfz::SfzGroupClipboardSnapshot> copyGroupToClipboard (const juce::String& groupKey,
                                                                        const juce::File& targetFolder);
    /** Drums: every layer group of the chosen notes, with in-memory samples written as WAV files
        first; empty when nothing can be copied. */
    std::vector<sfz::SfzDrumNoteClipboardSnapshot> copyDrumNotesToClipboard (std::vector<int> notes,
                                                                             const GroupFxStates* groupFxStates);
    /** Drums: puts copied notes at targetKey and up, replacing what those keys held. */
    bool pasteDrumNotesFromClipboard (const std::vector<sfz::SfzDrumNoteClipboardSnapshot>& notes, int targetKey,
                                      juce::String* error);
    bool setMicrotuningScale (const MicrotuningScale& scale, juce::String* error);
    bool setRegionEditStates (const std::vector<RegionEditState>& states, juce::String* error);
    bool setRegionEditState (const RegionEditState& state, juce::String* error);
    /** Moving the samples, a success leaves in error the files that went to the Trash and those that
        could not. */
    bool removeRegions (const InstrumentStructure& structure, const std::vector<int>& regionIndices,
                        bool moveSamplesToTrash, juce::String* error);
    bool setDrumLayerOrders (const std::vector<DrumLayerGroupOrder>& orders, juce::String* error);

    //==============================================================================================
    // Saving, message thread
    /** Why the instrument now loaded cannot be saved or exported (its file loaded nothing), or empty. */
    juce::String saveRefusal() const;

    /** "Save": writes the instrument over its file; on success the written file is the instrument. */
    bool saveSfz (const juce::File& sfzFile, const fx::FxState& racks, juce::String* error,
                  const GroupFxStates& groupRacks);

    /** "Save As" and "Export": writes a copy with its samples; on success the copy is the instrument. */
    bool saveSfzTo (const juce::File& destination, const fx::FxState& racks, juce::String* error,
                    const GroupFxStates& groupRacks);

    /** A task that writes the instrument as it is now to destination, later and on any thread,
        without touching the engine. */
    std::function<juce::Result()> makeExportCopyTask (const juce::File& destination, fx::FxState racks,
                                                      GroupFxStates groupRacks);

    /** The SFZ text the plug-in state stores: absolute paths of the samples actually loaded and no
        default_path; "" when no document can be built. */
    juce::String getStateDocumentText (const fx::FxState& racks, const GroupFxStates& groupRacks);

    /** The per-group racks the document holds, by group label, hidden key or "note:" key. */
    GroupFxStates getGroupFxStates();

    //==============================================================================================
    /** Message thread: frees retired snapshots and loads the audio thread no longer uses, and returns how
        many. Also runs on the engine's own timer. */
    int releaseRetiredObjects();
    size_t getRetainedObjectCount() const { return releaseQueue.size(); }

    const SampleStore& getSampleStore() const { return sampleStore; }

private:
    friend struct SamplerEngineTestAccess;

    /** Marks a document operation on the message thread; the audio thread does not switch loads
        while one runs, and a switched load is taken over when the outermost one begins. */
    class DocumentScope
    {
    public:
        explicit DocumentScope (SamplerEngine& engine);
        ~DocumentScope();

    private:
        SamplerEngine& owner;
        JUCE_DECLARE_NON_COPYABLE (DocumentScope)
    };

    std::shared_ptr<PreparedSfzLoad> prepareSfzLoad (const juce::File& sfzFile, InstrumentPlaybackMode mode,
                                                     juce::String* error, juce::String* warningMessage,
                                                     const LoadProgressFunction& progress,
                                                     const juce::File& extraSampleFolder, const juce::String& sfzText);

    void publishInstrument (std::shared_ptr<const PlaybackInstrument> next);
    void publishGroupState (std::shared_ptr<const GroupPlaybackState> next);
    void rereadGroupRecordsFromRegions();
    /** Builds the note-on tables of the published instrument and state and publishes them. */
    void publishPlayback();
    void parkPendingLoad (std::shared_ptr<PreparedSfzLoad> load);
    void takeActivatedLoadNow();
    void timerCallback() override;
    int quietReleasePasses = 0;

    using Writer = bool (*) (const juce::File&, sfz::SfzDocument&, const PlaybackInstrument*, const GroupPlaybackState*,
                             const fx::FxState&, juce::String*, const GroupFxStates*,
                             const sfz::InstrumentStructureWriter&);
    bool writeAndReopen (Writer writer, const juce::File& file, const fx::FxState& racks, juce::String* error,
                         const GroupFxStates& groupRacks);
    /** A file Orvella did not write, saved from its own text (the kind of sample paths as StandardSamplePaths
        holds it); empty when that text could not be made and the rebuilt document is to be written. */
    std::optional<juce::String> standardSaveText (const juce::File& destination, int samplePaths, const fx::FxState& racks,
                                                  const GroupFxStates& groupRacks, juce::String* error);

    std::shared_ptr<TemporarySampleSession> temporarySamples;
    SampleStore sampleStore;
    VoicePool voicePool;
    EngineReleaseQueue releaseQueue;

    sfz::SfzDocument document;
    fx::FxState fxState;
    bool useModeDefaults = true;

    std::array<juce::AudioBuffer<float>, 4> sendBuses;
    std::array<juce::AudioBuffer<float>*, 4> sendBusPointers{};
    int busChannels = 0, busSamples = 0;

    SnapshotSlot<const PlaybackInstrument> instrument;
    SnapshotSlot<const GroupPlaybackState> groupState;
    SnapshotSlot<const PlaybackSnapshot> playback; // the two above as the audio thread plays them
    SnapshotSlot<PreparedSfzLoad> pendingLoad;
    SnapshotSlot<PreparedSfzLoad> activatedLoad;

    // The switch handshake: the message thread raises documentDepth and waits out a running swap;
    // the audio thread raises swapping and backs off while a document operation runs.
    std::atomic<int> documentDepth{ 0 };
    std::atomic<bool> swapping{ false };

    // The loading profile as load job threads see it; they load with a store of their own.
    mutable std::mutex profileMutex;
    SampleLoadingProfile loadProfile = profileForMode (fastDisk);

    PlayedRegionQueue playedRegions;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};
} // namespace orvella::engine
