#pragma once

#include "FX/FxState.h"
#include "UI/Common/Palette.h"
#include "Library/LibrarySettings.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/GroupSectionLists.h"
#include "Model/GroupSettingsStore.h"
#include "Model/InstrumentPlaybackMode.h"
#include "Model/InstrumentStructure.h"
#include "Model/MicrotuningScale.h"
#include "Model/ModeDefaults.h"
#include "Model/RegionEditState.h"
#include "Model/SelectionModels.h"
#include "Model/SettingsEnums.h"
#include "Samples/SampleLoadingProfile.h"
#include "Samples/SharedSamplePool.h"
#include "UI/Common/CommandTable.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/FileMenuDropdown.h"
#include "UI/Common/OrvellaTitle.h"
#include "UI/Common/SFZPanel.h"
#include "UI/Common/SettingsMenuDropdown.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Common/SfzPerformanceMeter.h"
#include "UI/Common/SfzProjectNameHeader.h"
#include "UI/Common/SfzToast.h"
#include "UI/Common/TonewrightEditButton.h"
#include "UI/Groups/DrumNoteKeyboard.h"
#include "UI/Groups/EditorPanel.h"
#include "UI/Groups/GroupSettingsPanel.h"
#include "UI/Groups/GroupsPanel.h"
#include "UI/LibraryBrowser/LibraryBrowserTable.h"
#include "UI/Tuning/MicrotuningScaleEditor.h"
#include "UI/MainView/MainViewLayout.h"
#include "UI/MainView/MainViewState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvella::ui
{
/** The editor's one content component: every panel of the window on the 1500 x 1006 design grid, scaled by
    width / 1500. It holds no pointer to the editor, processor or engine: its buttons, menus and lists invoke
    commands by id through the editor's command manager, and the edits it asks of the engine leave through its
    on... members, which the editor fills and which are skipped while empty. In the command chain it comes after
    the editor and performs the commands of its pages, menus and focused lists. Message thread only. */
class MainView : public juce::Component,
                 public juce::ApplicationCommandTarget,
                 public commands::ManagerHost,
                 private juce::ApplicationCommandManagerListener
{
public:
    /** Catches clicks over the group list while the list is not what the main area edits. */
    class GroupsInteractionOverlay : public juce::Component
    {
    public:
        ~GroupsInteractionOverlay() override { onMouseDown = nullptr; }
        std::function<void (const juce::MouseEvent&)> onMouseDown;
        void mouseDown (const juce::MouseEvent& e) override
        {
            if (onMouseDown)
                onMouseDown (e);
        }
    };

    enum Tab
    {
        editorTab = 0,
        scalesTab = 1,
        libraryTab = 2
    };

    /** The keyboard factory reaches the drum-note list; the editor layer owns the keyboard type. */
    explicit MainView (DrumKeyboardFactory keyboardFactory = {});
    ~MainView() override;

    /** The editor's command manager, which the view's controls invoke their commands through. Without one
        (null) the view uses a manager of its own, which reaches only the view's and its lists' commands. */
    void setCommandManager (juce::ApplicationCommandManager*);
    juce::ApplicationCommandManager* getCommandManager() const noexcept override { return commandManager; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return &groupsPanel; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    /** Sends the panels' current values to the engine, so that a written document holds them. */
    void publishBeforeWrite();
    /** The rows a region command acts on (the region table's menu or selection). */
    std::vector<RegionEditState> getRegionCommandRows() const;
    /** A removal of those rows: the structure without them, and the rows; nothing when there is none. */
    struct RegionRemoval
    {
        InstrumentStructure structure;
        std::vector<RegionEditState> rows;
    };
    std::optional<RegionRemoval> getRegionRemoval() const;
    /** The note a drum-note command acts on: the one its menu was opened on, else the current note. */
    int getDrumNoteCommandNote() const;

    // Outward callbacks, filled by the editor; an empty one is skipped.
    std::function<void (const juce::File&)> onLoadInstrumentFileRequested;
    std::function<void (const juce::File&)> onLearnProgramChangeRequested;
    std::function<void (const library_settings::ProgramChangeAddress&)> onProgramChangeLearned;
    /** A learn that ended without an assignment, with the reason to show. */
    std::function<void (const juce::String&)> onProgramChangeRefused;
    std::function<void (const juce::File&)> onImportGroupsFromFileRequested;
    std::function<void (const juce::File&, int note)> onImportDrumNotesFromFileRequested;
    std::function<void (const juce::String& groupName, bool enabled)> onGroupEnabledChanged;
    std::function<void (double volumeDb, double pan)> onOutputTrimChanged;
    std::function<void (const GroupRuntimeSettings&)> onGlobalSettingsChanged;
    std::function<void (const MicrotuningScale&)> onMicrotuningScaleChanged;
    std::function<void (const juce::String& groupKey, const GroupRuntimeSettings&)> onGroupRuntimeSettingsChanged;
    std::function<void (int note, const GroupRuntimeSettings&)> onDrumNoteRuntimeSettingsChanged;
    /** False when the engine refused the edit; the view then takes back the engine's structure. */
    std::function<bool (const RegionEditState&)> onRegionEdited;
    std::function<bool (const std::vector<RegionEditState>&)> onRegionsEdited;
    std::function<void (const RegionEditState&)> onRegionPreviewStart;
    std::function<void()> onRegionPreviewStop;
    std::function<void (int note, int velocity)> onKeyboardNoteOn;
    std::function<void (int note)> onKeyboardNoteOff;
    std::function<void (const juce::String& groupKey, fx::RackType, int slot, fx::EffectType)> onFxSlotTypeChanged;
    std::function<void (const juce::String& groupKey, fx::RackType, int slot, float amount)> onFxSlotAmountChanged;
    std::function<void (const juce::String& groupKey, fx::RackType, int slot, bool enabled)> onFxSlotEnabledChanged;
    std::function<void (const juce::String& groupKey, fx::RackType, int slot, const fx::EffectParameterValues&)>
        onFxSlotParametersChanged;
    std::function<std::optional<InstrumentStructure> (const juce::String& sourceGroup, const juce::String& newGroup)>
        onDuplicateGroupRegions;
    std::function<std::optional<sfz::SfzGroupClipboardSnapshot> (const juce::String& group)> onCopyGroup;
    std::function<std::optional<InstrumentStructure> (const sfz::SfzGroupClipboardSnapshot&,
                                                      const juce::String& targetGroup, const juce::String& newName,
                                                      bool replace)>
        onPasteGroup;
    std::function<std::optional<InstrumentStructure> (const juce::StringArray& groups, const juce::String& targetName,
                                                      bool toRoundRobin)>
        onMergeGroups;
    std::function<std::optional<InstrumentStructure> (const juce::StringArray& groups)> onRemoveGroups;
    std::function<bool (const juce::String& oldName, const juce::String& newName)> onRenameGroup;
    std::function<std::optional<InstrumentStructure> (const InstrumentStructure&)> onRoundRobinStructureChanged;
    std::function<std::optional<InstrumentStructure> (const std::vector<DrumLayerGroupOrder>&)> onDrumLayerOrderChanged;
    std::function<std::optional<InstrumentStructure> (const std::vector<int>& groupOrder)> onToneGroupOrderChanged;

    float getUiScale() const noexcept { return mainViewScale (getWidth()); }
    int scaled (int designLength) const noexcept;

    void setTab (int tab);
    int getCurrentTab() const noexcept { return currentTab; }
    void setLibraryShown (bool shown) { setTab (shown ? libraryTab : editorTab); }
    void setScalesShown (bool shown) { setTab (shown ? scalesTab : editorTab); }
    bool isLibraryShown() const noexcept { return currentTab == libraryTab; }
    bool isScalesShown() const noexcept { return currentTab == scalesTab; }
    void returnToEditor();

    // Global controls.
    void setOutputTrim (double volumeDb, double pan);
    void setGlobalSettings (const GroupRuntimeSettings&);
    double getOutputVolumeDb() const;
    double getOutputPan() const;
    double getPitchBendUpSemitones() const;
    double getPitchBendDownSemitones() const;
    void updateGlobalControlTexts();
    void updatePitchBendTexts();
    void publishOutputTrim();
    void publishPitchBendRange();

    void setOutputVolume (double volumeDb, juce::NotificationType);
    void setOutputPan (double pan, juce::NotificationType);
    /** Controllers 7 (volume) and 10 (pan) move their controls as a user change would. */
    void handleMidiController (int controller, int value);

    // Header and status.
    void setProjectName (const juce::String&);
    juce::String getProjectNameText() const;
    void beginLoadProgress (const juce::String& stage = {});
    void setLoadProgress (double fraction, bool waitingForActivation);
    void setLoadStage (const juce::String& stage);
    void clearLoadProgress();
    void showToast (const juce::String& message, bool prominent);
    void setPerformanceMeters (float cpuPercent, float levelLeftDb, float levelRightDb);
    void setMidiActivity (bool active);
    void setCurrentSfzPath (const juce::String& path);

    // What the Settings menu shows.
    void setMidiSelectionOptions (bool notes, bool regions, bool layers);
    void setSampleInterpolationMode (int mode);
    void setSampleCacheEnabled (bool enabled);
    void setLibraryPreloadAvailable (bool available);
    void setLibraryPreloadMode (int mode);
    void setSampleLoadingMode (int mode);
    void setInterfaceSizePercent (int percent);

    void toggleFileMenu();
    void hideFileMenu();
    void toggleSettingsMenu();
    void hideSettingsMenu();
    void updateGroupsInteractionOverlay();
    void updateExternalEditorButton();
    void updateLibraryHeaderControls();

    //==== Selection, structure, publishing [mvstate: MainViewSelection.cpp, MainViewStructure.cpp,
    // MainViewPublishing.cpp]
    void setInstrumentStructure (const InstrumentStructure&);
    /** Rebuilds from the structure the engine holds now, keeping the interface state. */
    void refreshInstrumentStructure (const InstrumentStructure&);
    /** The regions left the instrument: no selection names them, and ids above them move down. Called before
        the new structure arrives. */
    void handleRegionsRemoved (const std::vector<int>& regionIndices);
    /** Forgets every group's and note's values and starts an empty instrument of the mode; sends nothing
        unless publish is true. */
    void resetInstrumentState (InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone,
                               const juce::String& newProjectName = {}, bool publish = false);
    /** Forgets the groups' values and lists the names (or the structure's groups) in Tone layout. */
    void resetGroupStates (const juce::StringArray& groupNames);
    const InstrumentStructure& getInstrumentStructure() const noexcept { return viewState.instrumentStructure; }
    void setPlaybackMode (InstrumentPlaybackMode, bool publish = false);
    InstrumentPlaybackMode getPlaybackMode() const noexcept { return viewState.playbackMode; }
    /** Switches between the group list and the drum-note list without changing the mode. */
    void setDrumLayout (bool drums);
    bool isDrumLayout() const noexcept { return viewState.drumMode; }
    void setGroupRuntimeSettings (const juce::String& runtimeKey, const GroupRuntimeSettings&);
    void setDrumNoteRuntimeSettings (int note, const GroupRuntimeSettings&);
    void setInstrumentFxState (const fx::FxState&, bool publish = false);
    /** The racks the engine holds per group ("note:" keys in Drums); sends nothing. */
    void setGroupFxStates (const std::map<juce::String, fx::FxState>&);
    // Slot edits of the FX page: rack 1 is the selection's own, 0 and 2 the instrument's. They do not publish.
    void setFxSlotState (int rack, int slot, const fx::FxSlotState&);
    void setFxSlotEnabled (int rack, int slot, bool enabled);
    void setFxSlotAmount (int rack, int slot, float amount);
    void setFxSlotType (int rack, int slot, int type);
    /** The engine key of the selection's rack: "note:N" in Drums, the group's first runtime key in Tone. */
    juce::String currentFxKey() const;
    const fx::FxState& getInstrumentFxState() const noexcept { return viewState.instrumentFxState; }
    void selectDrumNote (int note);
    void selectDrumNotes (int focusNote, const std::vector<int>& notes);
    /** A played MIDI note selects what the Settings menu's MIDI selection options allow; while hidden (apply
        false) only the held-note bookkeeping changes. */
    void selectFromMidiNote (int note, bool isNoteOn, bool apply, juce::ModifierKeys modifiers);
    /** Regions that played notes started, as the engine reported them. */
    void selectFromPlayedNotes (const std::vector<int>& regionIndices);
    void selectFromPlayedNote (int regionIndex);
    void selectRegion (int regionIndex);
    /** Shows the group, or the note and layers, holding the region. */
    void selectRegionOwner (int regionIndex, bool keepNoteSelection);
    void setCurrentLayer (int layer);
    /** The regions the region table lists for the selection, each once, in structure order. */
    std::vector<RegionEditState> getSelectionRegions() const;
    void publishAllGroupRuntimeSettings();
    void publishSelectedGroupRuntimeSettings();
    int getCurrentGroupId() const noexcept { return viewState.currentGroupId; }
    const std::vector<int>& getSelectedGroupIds() const noexcept { return viewState.selectedGroupIds; }
    int getCurrentNote() const noexcept { return viewState.currentNote; }
    const std::vector<int>& getSelectedNotes() const noexcept { return viewState.selectedNotes; }
    int getCurrentLayer() const noexcept { return viewState.currentLayer; }
    const std::vector<int>& getSelectedLayers() const noexcept { return viewState.selectedLayers; }
    int getSelectedRegionIndex() const noexcept { return viewState.selectedRegionIndex; }
    //==== end mvstate (public)

    //==== Group actions and group clipboards [mvgroups: MainViewGroupActions.cpp, MainViewGroupClipboard.cpp]
    // Each returns false, changing nothing, when it is refused; the groups panel then undoes its own change.
    bool handleGroupsMerged (int targetId, const juce::String& newName, const std::vector<int>& mergedIds,
                             const juce::StringArray& names, bool asRoundRobin);
    bool renameGroup (int groupId, const juce::String& oldName, const juce::String& newName);
    bool copyGroup (const ClipboardGroup& row);
    bool copyGroupSettings (int groupId);
    bool pasteGroup (int targetId, const juce::String& previousName);
    bool pasteGroupSettings (int targetId);
    void handleGroupDuplicated (int newId, int sourceId);
    void copyGroupState (int sourceId, int targetId);
    //==== end mvgroups (public)

    //==== Drum notes, round robin, sound, effect and tuning edits [mvsound: MainViewDrumNotes.cpp,
    // MainViewSoundEdits.cpp, MainViewFxEdits.cpp]
    /** Copies the interface settings of the selected notes (and the clicked one) into the process-wide list:
        the editor's list with `editorCopy`, the groups panel's (with each layer's trigger) without. */
    bool copyDrumNoteSettings (int note, bool editorCopy);
    /** Pastes the copied block so that its first note lands on `startNote`, keeping the spacing; refused when
        a note would leave 0..127. */
    bool pasteDrumNoteSettings (int startNote, bool editorCopy);
    bool hasCopiedDrumNoteSettings (bool editorCopy) const;
    /** The group settings panel's trigger and crossfade edit, carried to every region of the selected layers. */
    bool applyDrumLayerTriggerChange (const GroupPanelState&, GroupSettingsPanel::DrumCcChange);
    void showDrumLayerTriggerValues();
    void setDrumLayerRoundRobinPosition (int position);
    void setGroupRoundRobinPosition (int position);
    /** False when nothing moved or the engine refused the new order (which is then undone). */
    bool moveDrumLayers (const std::vector<int>& layers, int targetIndex);
    /** The panel's round-robin choice turned into families; true when the structure changed. */
    bool applyRoundRobinChange (const GroupPanelState&);
    /** The Tone groups in a new order: the new keys in the requested order, or nothing when refused. */
    std::optional<std::vector<int>> reorderToneGroups (const std::vector<int>& requestedOrder);
    /** The group settings panel's edit, carried to the selection. */
    void handleGroupSettingsChanged();
    //==== end mvsound (public)

    //==== Mode defaults and region edits [mvregions: MainViewModeDefaults.cpp, MainViewRegionEdits.cpp]
    /** What a region removal reads of the selection: the focused group and lane (Tone) or the notes and
        layers (Drums). */
    using GroupSelectionSnapshot = RegionRemovalScope;

    /** Stores the shown settings as the current mode's defaults; a failed write shows its message. */
    void saveSettingsAsModeDefaults();
    /** True when the defaults came from the defaults file, false when the built-in ones were used. */
    bool applyModeDefaults (InstrumentPlaybackMode mode, bool applyToPanels, bool applyOutputTrim);
    /** Applies the current mode's defaults and sends the whole instrument's settings to the engine. */
    void applyModeDefaultsAndPublish();
    bool hasModeDefaults() const noexcept { return modeDefaultsApplied; }
    /** The panel state a drum note without stored values starts from, with the note's (clamped) sends. */
    GroupPanelState defaultStateForDrumNote (int note) const;
    //==== end mvregions (public)

    //==== Pages, keys, overlays, menus, header, library [mvcore: MainView.cpp, MainViewKeys.cpp,
    // MainViewLibrary.cpp]
    /** Hears every click anywhere in the view (registered for all nested children) and closes open menus. */
    class DropdownDismissMouseListener : public juce::MouseListener
    {
    public:
        explicit DropdownDismissMouseListener (MainView& v)
            : view (v)
        {
        }
        void mouseDown (const juce::MouseEvent& e) override { view.dismissDropdownsForMouseDown (e); }

    private:
        MainView& view;
    };

    void setFxPage (int page);
    int getFxPage() const noexcept { return fxPage; }
    /** The same as setTab: 0 Editor, 1 Scales, 2 Library. */
    void setMainPage (int page);
    void endLibraryImportPick();
    void beginGroupImportPick();
    void beginDrumNoteImportPick (int note);
    bool isImportPickActive() const noexcept { return importPickActive; }
    int getImportPickNote() const noexcept { return importPickNote; }

    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void startRegionPreview();
    void stopRegionPreview();
    bool isRegionPreviewActive() const noexcept { return regionPreviewActive; }
    /** Whether the space key is held; tests replace the keyboard's own answer. */
    void setSpaceKeyQuery (std::function<bool()>);
    /** Closes both menus unless the click lies on a menu or on a header button that handles it itself. */
    bool dismissDropdownsForMouseDown (const juce::MouseEvent&);
    static bool isMouseEventInside (const juce::MouseEvent&, juce::Component&);

    void setLibrarySettings (const library_settings::LibrarySettings&);
    const library_settings::LibrarySettings& getLibrarySettings() const noexcept
    {
        return libraryBrowser.getLibrarySettings();
    }
    void handleProgramChange (const library_settings::ProgramChangeAddress&);
    void cancelProgramChangeLearn();
    std::optional<juce::File> getAdjacentLibraryFile (const juce::File& current, int direction);
    bool selectLibraryFile (const juce::File&);
    void refreshLibrary (bool reloadMetadata);
    bool hasVisibleLibraryRows() const;
    bool isLibraryLocationValid() const;

    GroupsPanel& getGroupsPanel() noexcept { return groupsPanel; }
    GroupSettingsPanel& getGroupSettingsPanel() noexcept { return groupSettingsPanel; }
    EditorPanel& getEditorPanel() noexcept { return editorPanel; }
    MicrotuningScaleEditor& getMicrotuningEditor() noexcept { return microtuningEditor; }
    LibraryBrowserTable& getLibraryBrowser() noexcept { return libraryBrowser; }
    juce::ComboBox& getCategoryFilterBox() noexcept { return categoryFilterBox; }
    juce::TextEditor& getLibrarySearchEditor() noexcept { return librarySearchBox; }
    juce::ImageComponent& getWideLogoImage() noexcept { return wideLogoImage; }
    //==== end mvcore (public)

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    // The children, for the editor's wiring and for tests.
    EnvelopeParameterControl& getVolumeControl() noexcept { return volumeControl; }
    EnvelopeParameterControl& getPanControl() noexcept { return panControl; }
    EnvelopeParameterControl& getPitchBendUpControl() noexcept { return pitchBendUpControl; }
    EnvelopeParameterControl& getPitchBendDownControl() noexcept { return pitchBendDownControl; }
    /** The header or Library-tab button with that label. */
    SfzHeaderCommandButton& getHeaderButton (const juce::String& label) noexcept;
    GroupsInteractionOverlay& getGroupsInteractionOverlay() noexcept { return groupsInteractionOverlay; }
    FileMenuDropdown& getFileMenu() noexcept { return fileMenu; }
    SettingsMenuDropdown& getSettingsMenu() noexcept { return settingsMenu; }
    juce::Component& getLibrarySearchBox() noexcept { return librarySearchBox; }
    juce::Component& getExternalEditorButton() noexcept { return externalEditorButton; }
    SFZPanel& getHeaderPanel() noexcept { return headerPanel; }
    SfzProjectNameHeader& getProjectNameHeader() noexcept { return projectNameHeader; }
    SfzToast& getToast() noexcept { return toast; }

private:
    // Raised, for the scope of an operation, while the view applies what the engine holds: nothing is
    // published then.
    struct ScopedFlag
    {
        explicit ScopedFlag (bool& f)
            : flag (f)
            , previous (f)
        {
            flag = true;
        }
        ~ScopedFlag() { flag = previous; }
        bool& flag;
        bool previous;
    };

    //==== mvstate (private)
    void initialiseSelectionCallbacks();
    void handleGroupSelectionChanged (int focusedGroupKey, bool focusedEnabled, const std::vector<int>& selectedKeys);
    /** Loads values into both panels without raising their change callbacks. */
    void showSelectionSettings (const GroupPanelState&, const GroupSoundSettings&, bool showEnvelopeFlags);
    void updateSelectionTitles();
    void updateMixedValueFlags();
    void updateRoundRobinControls();
    void refreshRegionTable();
    void refreshLayerSelection();
    void showGroupRack (const fx::FxState&);
    void updateGroupFxButtonText();
    void updateDrumKeyboardNotes();
    void updateSendKnobs (const GroupPanelState&);
    void setTargetEnabled (bool enabled);
    juce::StringArray runtimeKeysForGroup (int groupId) const;
    /** The focused list item's switch, for each runtime key of its group (Tone layout only). */
    void publishGroupEnabledState();
    void publishGroupEnabledState (int groupId);
    void publishAllGroupFxStates();
    void publishCurrentGroupFxState();
    void publishGroupFxState (int groupId);
    void publishGroupFxState (int groupId, const fx::FxState&);
    void publishGroupFxStateForKey (const juce::String& key, const fx::FxState&);
    void publishRackSlots (const juce::String& key, fx::RackType, const fx::FxState::Rack&);
    void publishInstrumentFxStates();
    /** Stores what the panels show for the current group (Tone) or note (Drums). */
    void storeLiveGroupValues();
    void storeLiveNoteValues();
    void showStoredGroup (int groupId, bool keepViewSelectors);
    void showStoredNote (int note);
    /** Takes the list's focus and selection as the current group and ids, with values for every group. */
    void adoptListSelection();
    bool selectionShowsRegion (int regionIndex) const;
    //==== end mvstate (private)

    //==== mvgroups (private)
    void initialiseGroupActionCallbacks();
    void initialiseGroupClipboardCallbacks();
    /** The names the engine knows a list row by: the member names the row was given (a fresh copy shares its
        source's name and, until the list is rebuilt, maybe another group's id), else the structure's rule. */
    juce::StringArray rowRuntimeKeys (int key, const juce::String& name) const;
    GroupClipboardContent storedGroupContent (int key) const;
    /** The member names of the group the new structure added, for a row that stands for it. */
    void adoptAddedGroupMembers (int key, const InstrumentStructure& before, const juce::String& fallbackName);
    /** Gives the shown structure's groups the keys of the rows that stand for them (by member names), so
        that until the list is rebuilt a lookup by key finds the row's own group and a later structure
        carries the values over from the right ones. */
    void alignGroupIdsWithRows();
    /** Both maps of a row's runtime names, kept alike. */
    void setRowMembers (int key, const juce::StringArray& names);
    void applyCopiedSettings (int targetId, const GroupClipboardContent&);
    void applyClipboardGroup (int targetId, const GroupClipboardContent&);
    /** Stores the content under the group (keeping its round-robin place when asked), shows it when the
        group is the current one and publishes its rack. */
    void applyGroupContent (int targetId, const GroupClipboardContent&, bool keepRoundRobin);
    /** After a rename or paste: titles, round-robin controls and regions, then the focused switch, every
        group's settings and the current rack go out. */
    void showAndPublishGroupEdit();
    void handleGroupEnabledChanged (int key, bool enabled);
    struct MergeCapture;
    /** Loads the merged group's values into the panels. */
    void showMergeTarget();
    void finishGroupsMerge (const MergeCapture&);
    friend struct MainViewGroupActionsProbe;
    //==== end mvgroups (private)

    //==== mvsound (private)
    void initialiseSoundEditCallbacks();
    void handleSoundSettingsChanged();
    void handleRoundRobinPositionChanged (int position);
    void applySendLevelChange (int sendIndex, float level);
    void syncPortamentoToggle();
    std::vector<int> concernedNotes() const;
    /** Each selected layer index that exists in each concerned note, notes and layers in their order. */
    void forEachSelectedLayer (
        const std::function<void (const InstrumentStructure::NoteEntry&, const InstrumentStructure::LayerEntry&)>&)
        const;
    GroupPanelState notePanelStateOrDefault (int note) const;
    /** One copied trigger per layer for each destination note (an empty slot leaves that layer alone). */
    void pasteDrumNoteRegionSettings (const std::vector<std::vector<std::optional<RegionEditState>>>& layerStates,
                                      const std::vector<int>& destinations);
    /** Writes the selected layers' edited rows into the structure, hands them to the engine and shows the
        result; false when the engine refused them. */
    bool applyLayerRegionEdits (const std::vector<RegionEditState>& edits, bool rememberTriggers);
    /** Hands the edited rows to the engine; when it refuses, the view takes back the structure and region
        selection it had before the edit and shows them again. */
    bool commitRegionEdits (const std::vector<RegionEditState>& edits, const InstrumentStructure& before,
                            const RegionSelectionModel& selectionBefore);
    //==== end mvsound (private)

    //==== mvregions (private)
    void initialiseRegionEditCallbacks();
    void applyModeDefaults (bool publish);
    void initialiseFxAndTuningCallbacks();
    /** Stores one field of a slot for its targets and sends what changed. */
    void applyFxSlotEdit (fx::RackType rack, int slot, const std::function<bool (fx::FxSlotState&)>& setField,
                          const std::function<void()>& sendInstrumentEdit);
    void showPortamentoPage (bool shown);

    void applyRegionEdits (const std::vector<RegionEditState>&, bool several);
    void refreshAfterRegionEdit();
    /** The engine kept its structure: the view takes it back and shows its rows again. */
    void restoreRefusedEdit (const InstrumentStructure& engineStructure, const RegionSelectionModel& selection);
    GroupSelectionSnapshot makeGroupSelectionSnapshot() const;
    std::optional<InstrumentStructure> buildStructureWithoutRegions (const std::vector<RegionEditState>&) const;
    //==== end mvregions (private)

    //==== mvcore (private)
    void initialiseLibraryAndMenuCallbacks();
    void applicationCommandInvoked (const InvocationInfo&) override;
    void applicationCommandListChanged() override {}
    /** The list that keyboard focus is in, as the command it would remove, duplicate or rename with. */
    juce::CommandID focusedListCommand (juce::CommandID generic) const;
    static bool hasFocusInside (const juce::Component&);
    void toggleLibraryTab();
    void toggleFxPage (int page);
    void toggleScalesTab();
    void rebuildCategoryFilterBox();
    void applyCategoryFilterChoice();
    void toggleLibraryOption (bool closeOnSelect);
    void storeMidiSelectionOptions (bool notes, bool regions, bool layers);
    void setLibraryButtonColours (bool importPick);
    void showLibraryImportPrompt (int type, const juce::String& prompt);
    bool isModulationPanelShown() const;
    //==== end mvcore (private)

    void initialiseChildComponents();
    void initialiseCallbacks();
    void initialiseGlobalControls();
    void toggleMenu (juce::Component& menu, SfzHeaderCommandButton& button, juce::Component& otherMenu,
                     SfzHeaderCommandButton& otherButton, bool fileMenuBounds);
    void hideMenu (juce::Component& menu, SfzHeaderCommandButton& button);

    SFZPanel headerPanel{ palette::panelBackground, palette::glowOutline, palette::glowHighlight };
    OrvellaTitle titleComponent;
    juce::Label volumeLabel, panLabel;
    EnvelopeParameterControl volumeControl{ {} }, panControl{ {} };
    juce::Label pitchBendSpacerLabel, pitchBendLabel;
    EnvelopeParameterControl pitchBendUpControl{ {} }, pitchBendDownControl{ {} };
    SfzHeaderCommandButton sendFxButton{ "Send FX" }, groupFxButton{ "Group FX" }, masterFxButton{ "Master FX" },
        scalesButton{ "Scales" };
    SfzProjectNameHeader projectNameHeader;
    SfzHeaderCommandButton previousSfzButton{ "<<" }, nextSfzButton{ ">>" }, fileButton{ "File" },
        settingsButton{ "Settings" }, libraryButton{ "Library" };
    SfzPerformanceMeter cpuMeter{ "CPU", SfzPerformanceMeter::processorLoad },
        levelMeter{ "dB", SfzPerformanceMeter::outputLevel };
    juce::ComboBox categoryFilterBox;
    juce::TextEditor librarySearchBox;
    SfzHeaderCommandButton refreshButton{ "Refresh" }, oneClickLoadButton{ "One click Load" },
        closeOnLoadButton{ "Close on Load" };
    TonewrightEditButton externalEditorButton;
    juce::ImageComponent logoImage, wideLogoImage;
    GroupSettingsPanel groupSettingsPanel;
    GroupsPanel groupsPanel;
    GroupsInteractionOverlay groupsInteractionOverlay;
    EditorPanel editorPanel{ palette::editorPanelBackground, palette::glowOutline, palette::glowHighlight };
    MicrotuningScaleEditor microtuningEditor;
    LibraryBrowserTable libraryBrowser;
    SfzToast toast;

    MainViewState viewState;
    bool applyingState = false;
    bool regionPreviewActive = false;
    int fxPage = 0; // 0 none, 1 Send, 2 Group or Note, 3 Master
    int mainPage = 0;
    juce::String projectName;
    int currentTab = editorTab;
    bool midiSelectsNotes = true, midiSelectsRegions = true, midiSelectsLayers = true;
    bool suppressRegionAutoSelect = false;
    bool importPickActive = false;
    int importPickNote = -1;

    //==== extra state: each helper adds its members below its own marker
    //==== mvstate state
    //==== mvgroups state
    //==== mvsound state
    //==== mvregions state
    bool modeDefaultsApplied = false;
    //==== mvcore state
    DropdownDismissMouseListener dropdownDismissListener{ *this };
    std::function<bool()> spaceKeyQuery;
    //==== end extra state

    FileMenuDropdown fileMenu;
    juce::String currentSfzPath;
    bool hasCurrentSfzPath = false;
    SettingsMenuDropdown settingsMenu;
    std::unique_ptr<juce::ApplicationCommandManager> ownCommandManager;
    juce::ApplicationCommandManager* commandManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
} // namespace orvella::ui
