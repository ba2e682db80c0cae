#pragma once

#include "Library/DesktopLauncher.h"
#include "Library/LibraryDownloadInstaller.h"
#include "Library/UpdateCheck.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Plugin/OrvellaAudioProcessor.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Editor/Sf2PresetDialog.h"
#include "UI/Editor/SfzConfirmDialog.h"
#include "UI/MainView/MainView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace orvella::ui
{
/** A prepared SFZ open that waits for the audio thread to switch it in. */
struct PendingSfzActivation
{
    juce::String sfzPath;
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    juce::String warnings;
};

/** The editor window's one content: the main view, the overlay dialogs, the file choosers and the one
    background open or import job. It follows the processor with a 33 ms poll and fills every callback of the
    main view. It owns the command manager of the window and heads its command chain (editor, main view, group
    list): it performs the File and Settings commands and those that reach the processor, and turns keys into
    commands. Message thread only, except the job thread, which reports back through posted messages. */
class OrvellaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::FileDragAndDropTarget,
                                    public juce::ApplicationCommandTarget,
                                    private MainViewListener,
                                    private LibraryListener,
                                    private juce::Timer
{
public:
    explicit OrvellaAudioProcessorEditor (OrvellaAudioProcessor&);
    ~OrvellaAudioProcessorEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    MainView& getMainView() noexcept { return *mainView; }
    SfzConfirmDialog& getConfirmDialog() noexcept { return *confirmDialog; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return mainView.get(); }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;
    /** A key that no child used runs its command, unless an overlay dialog is showing. */
    bool keyPressed (const juce::KeyPress&) override;

    //==== Component, poll, preferences, wiring [edcore: OrvellaAudioProcessorEditor.cpp, EditorPoll.cpp,
    // EditorPreferences.cpp, EditorWiring.cpp]
    void setInterfaceSizePercent (int percent);
    static int defaultInterfaceSizePercent();

    // The interface size rules on the 1500 x 1006 design grid.
    static int widthForPercent (int percent) noexcept;
    static int heightForWidth (int width) noexcept;
    static int percentForWidth (int width, bool inVeldraHost) noexcept;
    /** The first-run percent for a main display's user area; none gives the largest width. */
    static int defaultPercentForUserArea (std::optional<juce::Rectangle<int>> userArea) noexcept;

    /** Opens the standalone program's audio devices from the stored set-up, once. */
    void restoreStandaloneAudioSettings();

    /** One poll now, as the timer would run it. */
    void pollNow() { timerCallback(); }
    /** The poll back at full rate now (user input, or anything else about to move). */
    void wakePoll();
    /** The poll has slowed down: nothing moved for a while. */
    bool isPollIdle() const noexcept;
    /** The poll's clock in ms; tests replace it (empty restores juce::Time::getMillisecondCounter). */
    void setPollClock (std::function<std::uint32_t()> clock);
    int getMidiActivityHold() const noexcept { return midiActivityHold; }
    /** How long an opened instrument waits for an audio block before it is switched in here. */
    static constexpr std::uint32_t audioSilenceFallbackMs = 250;
    /** A prepared SFZ open now waits for its switch; the poll completes it. */
    void waitForActivation (PendingSfzActivation activation) { pendingActivation = std::move (activation); }
    bool isWaitingForActivation() const noexcept { return pendingActivation.has_value(); }
    //==== end edcore (public)

    //==== Open, import, jobs, picker, drag and drop [edfiles: EditorOpenCommands.cpp, EditorJobs.cpp,
    // EditorImportCommands.cpp, EditorFileChooser.cpp]
    enum class ImportFormat
    {
        sf2 = 0,
        exs,
        kmp,
        decentSampler,
        kontakt,
        x7u,
        x8u
    };

    /** Which editor chooser a command replaces: load and import, save and export, library path, samples. */
    enum class ChooserFamily
    {
        load,
        save,
        libraryPath,
        locateSamples
    };

    struct FileChooserRequest
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns; // both cases of each extension
        bool saving = false;
        bool directories = false;
        bool multiple = false;
    };

    /** Called with the chosen files, empty when the user cancelled. */
    using ChooserResult = std::function<void (const juce::Array<juce::File>&)>;
    using FileChooserLauncher = std::function<void (ChooserFamily, const FileChooserRequest&, ChooserResult)>;

    /** Tests replace the system chooser; an empty launcher restores it. */
    void setFileChooserLauncher (FileChooserLauncher);
    void launchFileChooser (ChooserFamily, const FileChooserRequest&, ChooserResult);

    void openSfzFile();
    void openImportFile (ImportFormat);
    void loadInstrumentFile (const juce::File&) override;
    void locateMissingSamples();
    /** Where every SFZ open ends, prepared (switched in by the audio thread) or not. */
    void handleSfzLoadFinished (const juce::String& sfzPath, InstrumentPlaybackMode mode, bool prepared,
                                const juce::String& error, const juce::String& warnings);
    void promptForMissingSamples (const juce::String& sfzPath, InstrumentPlaybackMode mode);
    /** Tells the user why a file was not opened; the instrument they had stays. */
    void showOpenFailure (const juce::String& reason);

    /** Whether the instrument differs from what was last opened or saved: what a save would write has changed. */
    bool hasUnsavedChanges();
    /** Runs `then` at once when nothing is unsaved; otherwise asks Save / Don't Save / Cancel first, and runs it
        after a successful save or at once for Don't Save. What replaces or closes the instrument asks so. */
    void confirmDiscardChanges (std::function<void()> then);
    /** While set (the quit a SIGTERM asks for), confirmDiscardChanges asks nothing: a session ending or a
        service manager waits for no answer, and would kill the program, losing what a normal quit saves. */
    static inline bool quittingWithoutQuestions = false;
    /** Takes the instrument as it is now as the saved one (after an open, a save, New). */
    void markInstrumentSaved();
    /** An SFZ open of this editor's, or an import of the processor's (which outlives the editor). */
    bool isJobRunning() const noexcept;

    void loadSfzFile (const juce::File&, InstrumentPlaybackMode);
    /** Starts the SFZ open job; with an existing sample folder the current document is reparsed with missing
        samples looked for there. */
    void loadSfzFileWithSampleFolder (const juce::File&, InstrumentPlaybackMode, const juce::File& sampleFolder);
    void chooseImportModeAndLoad (const juce::File&);
    void chooseSf2PresetAndLoad (const juce::File&);
    void locateMissingSamples (const juce::String& sfzPath, InstrumentPlaybackMode);

    // The import starters: each starts one background job, refused while a job runs.
    void loadSf2Preset (const juce::File&, int presetIndex);
    void loadExsInstrument (const juce::File&);
    void loadKmpFiles (const juce::Array<juce::File>&);
    void loadDecentSamplerPreset (const juce::File&);
    void loadKontaktInstrument (const juce::File&);
    void loadYamahaInstrument (const juce::File&);
    void handleImportFinished (const juce::String& sourcePath, const juce::String& label,
                               const juce::String& instrumentName, bool success, const juce::String& error,
                               const juce::String& warnings);

    /** Offers the groups (Tone) or drum notes (Drums) of another SFZ file in the picker. */
    void chooseGroupToImportFromLibraryFile (const juce::File&) override;
    void chooseDrumNotesToImportFromLibraryFile (const juce::File&, int firstTargetKey) override;

    Sf2PresetDialog& getPresetDialog();
    double getJobProgress() const;
    const std::optional<PendingSfzActivation>& getPendingActivation() const noexcept { return pendingActivation; }

    /** Starts the job thread; tests replace it to make the start fail. */
    using JobThreadStarter = std::function<std::thread (std::function<void()>)>;
    void setJobThreadStarter (JobThreadStarter);
    //==== end edfiles (public)

    //==== New instrument, refresh, save and export [edsave: EditorSaveCommands.cpp, EditorNewInstrument.cpp]
    void refreshInstrumentView();
    void newToneInstrument();
    void newDrumsInstrument();
    void saveSfzFile();
    void saveSfzFileAs();
    void exportSfzFile();
    void exportSfzFileAs();
    void refreshFxView();
    void startNewInstrument (InstrumentPlaybackMode);
    /** New Tone and New Drums, once the unsaved-changes question is answered. */
    void newInstrumentAfterAsking (InstrumentPlaybackMode);

    /** What a refresh pushes into the main view, as the processor holds it now. */
    struct InstrumentViewContent
    {
        juce::String sfzPath; // the engine's, existing or not
        bool pathExists = false;
        InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
        juce::String projectName;
        InstrumentStructure structure;
        GroupRuntimeSettings globalSettings;
        std::vector<std::pair<juce::String, GroupRuntimeSettings>> groupSettings; // Tone, by runtime key
        std::vector<std::pair<int, GroupRuntimeSettings>> noteSettings;           // Drums
        double outputVolumeDb = 0.0, outputPan = 0.0;
        bool formatUnits = false; // the document reads as the SFZ format defines, in its units
    };
    /** Nothing for an instrument without regions, groups or notes: the view keeps what it shows. */
    static std::optional<InstrumentViewContent> readInstrumentView (OrvellaAudioProcessor&);
    /** Shows the instrument's own structure and settings in the view, as an opened file does; the
        global settings are the snapshot's where one is given. */
    void showInstrumentSettings (const InstrumentViewContent& content, InstrumentPlaybackMode mode,
                                 const juce::StringArray& groupNames, const engine::GroupPlaybackState* snapshot);
    /** The file name without its extension, cut at either separator; "New Tone" / "New Drums" for no path. */
    static juce::String instrumentNameOfPath (const juce::String& path, InstrumentPlaybackMode);

    const juce::String& getCurrentSfzPath() const noexcept { return currentSfzPath; }
    bool isCurrentSfzForeign() const noexcept { return currentSfzIsForeign; }
    //==== end edsave (public)

    //==== Remaining commands [edcmds: EditorCommands.cpp, EditorLibraryCommands.cpp, EditorStartup.cpp]
    enum class StartupSequenceState
    {
        Idle,
        Ready,
        AwaitingUpdateCheck,
        UpdateOfferShown,
        LibraryOffer,
        Done
    };

    /** One step of the start-up offers (a newer version, then the factory library); the poll calls it. */
    void runStartupSequenceStep();
    StartupSequenceState getStartupSequenceState() const noexcept { return startupSequenceState; }
    void startVersionCheckIfNeeded();
    void handleUpdateCheckResult (const library::UpdateCheckResult&);
    /** True when the request is dealt with; false when it must be asked again later. */
    bool offerLibraryDownloadWhenReady (bool userRequested);
    void beginLibraryDownload (bool fullLibrary);
    /** The factory package, or one the settings' factory path holds (searched below it when a folder). */
    static juce::File findInstalledLibraryPackage (const library_settings::LibrarySettings&);
    void showAboutDialog();
    void openUserManual();
    /** Web pages, the manual and folders open through this; tests put a recorder in its place. */
    void setProgramLauncher (desktop::ProgramLauncher& launcher) noexcept { programLauncher = &launcher; }
    /** Pastes the chosen group of another SFZ file into this instrument, without its glide. */
    void importGroupFromLibraryFile (const juce::File&, const juce::String& chosenName, bool wholeFile);
    /** Pastes the chosen drum notes of another SFZ file onto consecutive keys from firstKey. */
    void importDrumNotesFromLibraryFile (const juce::File&, const std::vector<int>& sourceNotes, int firstKey);
    /** Opens the library's start-up instrument when nothing is loaded; waits for a running library scan. */
    void loadStartupLibraryPatchIfConfigured();
    /** Opens the instrument that a command line names (the desktop opens .sfz files so), else the start-up one. */
    void openCommandLineOrStartupInstrument (const juce::StringArray& arguments);
    /** "Choose User Path": a folder or .sfzlib package becomes the user library. */
    void chooseLibraryPath();
    void learnProgramChange (const juce::File& instrument) override;
    void programChangeLearned (const library_settings::ProgramChangeAddress&) override;
    void programChangeRefused (const juce::String& reason) override;
    void closeLearnDialog();
    void copyDrumNotes (int invokedNote);
    void pasteDrumNotes (int startKey);
    static bool hasCopiedDrumNotes();
    /** Tone to Drums or back; refused while a job runs. */
    void convertPlaybackMode();
    /** The neighbouring instrument: the library's order when a library is set up, else the folder's. */
    void loadAdjacentSfzFile (int direction);
    /** The neighbour of a file among the ".sfz" files of its folder, by file name, wrapping; none when the
        folder holds fewer than two. */
    static std::optional<juce::File> findAdjacentSfzInFolder (const juce::String& currentPath, int direction);
    /** A refused edit springs the list back; the banner says why, so it does not look ignored. */
    void reportEditRefusal (const juce::String& error, const char* fallback);
    /** After a structural edit, the processor's structure for the view, or nothing when it was refused. */
    std::optional<InstrumentStructure> structureAfterEdit (bool done, const juce::String& error, const char* fallback);
    bool updateRegion (const RegionEditState&);
    bool updateRegions (const std::vector<RegionEditState>&);
    void removeRegions (const InstrumentStructure&, const std::vector<RegionEditState>&, bool moveSamplesToTrash);
    /** Asks before removing the regions and moving their samples to the Trash. */
    void confirmRemoveRegionsAndDeleteSamples (const InstrumentStructure&, const std::vector<RegionEditState>&);
    /** Hands the instrument to Tonewright: its own file, or for a library instrument a copy made first. */
    void editInTonewright();
    void openTonewrightFile (const juce::String& path, bool libraryCopy);
    bool isExternalCopyRunning() const noexcept { return externalCopyRunning; }
    /** The process-wide update-check state, for tests that start over. */
    static void resetUpdateCheckStateForTests();
    //==== end edcmds (public)

private:
    void timerCallback() override;

    // The main view's edits for the engine.
    void groupEnabledChanged (const juce::String& groupKey, bool enabled) override;
    void outputTrimChanged (double volumeDb, double pan) override;
    void globalSettingsChanged (const GroupRuntimeSettings&) override;
    void microtuningScaleChanged (const MicrotuningScale&) override;
    void groupRuntimeSettingsChanged (const juce::String& groupKey, const GroupRuntimeSettings&) override;
    void drumNoteRuntimeSettingsChanged (int note, const GroupRuntimeSettings&) override;
    bool regionEdited (const RegionEditState&) override;
    bool regionsEdited (const std::vector<RegionEditState>&) override;
    void regionPreviewStarted (const RegionEditState&) override;
    void regionPreviewStopped() override;
    void keyboardNoteOn (int note, int velocity) override;
    void keyboardNoteOff (int note) override;
    std::optional<InstrumentStructure> roundRobinStructureChanged (const InstrumentStructure&) override;
    std::optional<InstrumentStructure> drumLayerOrderChanged (const std::vector<DrumLayerGroupOrder>&) override;
    std::optional<InstrumentStructure> toneGroupOrderChanged (const std::vector<int>& groupOrder) override;
    void fxSlotTypeChanged (const juce::String& groupKey, fx::RackType, int slot, fx::EffectType) override;
    void fxSlotAmountChanged (const juce::String& groupKey, fx::RackType, int slot, float amount) override;
    void fxSlotEnabledChanged (const juce::String& groupKey, fx::RackType, int slot, bool enabled) override;
    void fxSlotParametersChanged (const juce::String& groupKey, fx::RackType, int slot,
                                  const fx::EffectParameterValues&) override;
    std::optional<InstrumentStructure> duplicateGroupRegions (const juce::String& sourceGroup,
                                                              const juce::String& newGroup) override;
    std::optional<sfz::SfzGroupClipboardSnapshot> copyGroup (const juce::String& group) override;
    std::optional<InstrumentStructure> pasteGroup (const sfz::SfzGroupClipboardSnapshot&, const juce::String& targetName,
                                                   const juce::String& targetKey, bool replace) override;
    std::optional<InstrumentStructure> mergeGroups (const juce::StringArray& groups, const juce::String& targetName,
                                                    bool toRoundRobin) override;
    std::optional<InstrumentStructure> removeGroups (const juce::StringArray& groups) override;
    bool renameGroup (const juce::String& oldName, const juce::String& newName) override;

    //==== edcore (private)
    void wireMainViewCallbacks();
    void onSampleLoadingModeChosen (engine::SampleLoadingMode);
    void onLibraryPreloadModeChosen (engine::LibraryPreloadMode);
    void onSampleCacheChosen (bool enabled);
    void onSampleInterpolationChosen (engine::SampleInterpolationMode);
    void onGlobalSettingsChosen (const GroupRuntimeSettings&);
    void onMicrotuningScaleChosen (const MicrotuningScale&);
    void editFxSlot (const juce::String& groupKey, fx::RackType, int slot,
                     const std::function<void (fx::FxRackProcessor&, int slot)>& edit);
    void saveStandaloneAudioSettingsAtShutdown();
    static void installTerminationHandler();
    static void quitIfTerminationRequested();
    juce::AudioDeviceManager* findStandaloneDeviceManager() const;
    std::uint32_t pollTime() const;
    void pollDeferredActivation();
    /** True when something moved (a note, a controller, a meter, a job): the poll stays fast. */
    bool pollMainView (bool showing);
    static void saveInterfaceSizePercent (int percent);
    //==== end edcore (private)

    //==== edfiles (private)
    FileChooserLauncher fileChooserLauncher;
    JobThreadStarter jobThreadStarter;

    static inline const juce::String couldNotStartLoadingTitle = "Could Not Start Loading";
    /** The start of an SFZ open: claim, join the last thread, progress 0, header, thread. */
    bool claimJob();
    void beginJobDisplay (const juce::String& stage);
    bool startJobThread (std::function<void()> body);
    void showJobStartFailure (const juce::String& message);
    engine::LoadProgressFunction makeJobProgress();
    /** Hands an import to the processor's job runner, unless a job runs. */
    void startImportJob (const juce::String& label, const juce::String& sourcePath,
                         engine::SamplerEngine::ImportPreparer preparer);
    /** Fills the processor's import listener with this editor (and shows an import already running). */
    void listenToImportJobs();
    void handleSfzJobResult (const juce::String& sfzPath, InstrumentPlaybackMode, bool prepared,
                             const juce::String& error, const juce::String& warnings);
    bool isOverlayShowing() const;
    juce::File rememberedOpenFolder() const;
    void rememberOpenFolder (const juce::File&);
    //==== end edfiles (private)

    //==== edsave (private)
    // Each step of a save or export chain carries the instrument revision its command saw, so that a
    // question answered after another instrument came in writes nothing.
    void confirmOverwriteAndSave (const juce::File&, std::int64_t revision);
    void confirmImportedSfzRewriteAndSave (const juce::File&, std::int64_t revision);
    void confirmOverwriteAndExport (const juce::File&, std::int64_t revision);
    void saveToFile (const juce::File&, std::int64_t revision);
    void exportToFile (const juce::File&, std::int64_t revision);
    void writeInstrument (const juce::File&, std::int64_t revision, bool exporting);
    /** Save as its command runs it, keeping what afterSave holds. */
    void startSave();
    bool instrumentChangedSince (std::int64_t revision);
    /** Says why when the instrument cannot be written at all, before any chooser or question; true then. */
    bool refusedBeforeAsking (bool exporting);
    /** After a write: the view shows the written instrument, and the library lists and selects it (or, when it
        refuses it, selectIfRefused). */
    void updateViewAfterWrite (const juce::String& selectIfRefused);
    void launchSaveChooser (bool exporting);
    using WriteStep = void (OrvellaAudioProcessorEditor::*) (const juce::File&, std::int64_t revision);
    void askBeforeWriting (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           const juce::File&, std::int64_t revision, WriteStep next);
    //==== end edsave (private)

    //==== edcmds (private)
    void startVersionCheck();
    bool openWebPage (const juce::String& address);
    //==== end edcmds (private)

    OrvellaAudioProcessor& audioProcessor;
    juce::ApplicationCommandManager commandManager; // before the view, which listens to it
    bool externalCopyRunning = false;
    bool missingSampleCheckPending = true;
    std::int64_t missingSamplesAskedRevision = -1; // the instrument the missing-samples question was asked for

    // Unsaved changes: the text a save would write, as a hash, when the instrument was last opened or saved, and
    // what the poll last looked at; the check runs when one of those moved, at most every interval.
    void pollUnsavedChanges();
    void openInstrumentFile (const juce::File&);
    void startImport (ImportFormat, const juce::Array<juce::File>&);
    std::int64_t savedFingerprint = 0;
    std::int64_t seenReplacement = -1;
    bool unsavedCarried = false; // a reload that kept the user's changes (a located sample folder)
    bool reloadKeepsChanges = false;
    bool changeCheckPending = false;
    const void* watchedInstrument = nullptr;
    const void* watchedState = nullptr;
    std::uint64_t watchedRackChanges = 0;
    juce::uint32 lastChangeCheck = 0, changeCheckInterval = 250;
    std::function<void()> afterSave; // what the unsaved-changes question's Save goes on to do
    bool wasShowing = false;
    std::unique_ptr<MainView> mainView;
    std::unique_ptr<SfzConfirmDialog> confirmDialog;
    std::unique_ptr<Sf2PresetDialog> sf2PresetDialog;
    std::unique_ptr<juce::FileChooser> loadChooser, saveChooser, libraryPathChooser, locateSamplesChooser;
    std::thread jobThread;
    std::thread versionCheckThread;
    std::atomic<bool> jobRunning{ false };
    std::atomic<bool> versionCheckStarted{ false };
    std::atomic<double> jobProgress{ 0.0 };
    juce::String currentSfzPath;
    std::optional<PendingSfzActivation> pendingActivation;
    SFZLookAndFeel lookAndFeel;
    int midiActivityHold = 0;
    bool standaloneAudioRestored = false;
    bool versionCheckDone = false;
    bool libraryDownloadInProgress = false;
    std::unique_ptr<library::LibraryDownloadInstaller> libraryDownloadInstaller;
    StartupSequenceState startupSequenceState = StartupSequenceState::Idle;
    bool currentSfzIsForeign = false;
    bool applyingInterfaceSize = false;
    bool runningInVeldraHost = false;
    bool resizeTrackingEnabled = false;
    bool interfaceSizeSavePending = false;
    std::uint32_t lastResizeTime = 0;
    std::uint32_t lastLibrarySettingsPoll = 0;
    std::int64_t lastInstrumentRevision = 0;
    juce::WeakReference<juce::Component> topLevelWindow;
    juce::String pendingUpdateTitle, pendingUpdateMessage;

    //==== extra state: each helper adds its members below its own marker
    //==== edcore state
    std::function<std::uint32_t()> pollClock;
    std::uint64_t lastSeenAudioBlock = 0;
    std::uint32_t lastAudioBlockSeenAt = 0;
    int shownInterfacePercent = 100;
    //==== idle poll state
    void setPollPace (bool moved);
    /** Any mouse use inside the window, or a focus change (Tab), brings the fast poll back. */
    struct InputWatch : juce::MouseListener, juce::FocusChangeListener
    {
        explicit InputWatch (OrvellaAudioProcessorEditor& owner) : editor (owner) {}
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void globalFocusChanged (juce::Component*) override;
        OrvellaAudioProcessorEditor& editor;
    };
    InputWatch inputWatch{ *this };
    std::uint32_t lastMotionAt = 0;
    //==== edfiles state
    //==== edsave state
    //==== edcmds state
    desktop::ProgramLauncher* programLauncher = &desktop::getSystemLauncher();
    //==== end extra state

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrvellaAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessorEditor)
};
} // namespace orvella::ui
