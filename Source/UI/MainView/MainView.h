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
#include "UI/Common/OnDemandTextField.h"
#include "UI/Common/FocusRing.h"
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
#include "UI/MainView/EffectsController.h"
#include "UI/MainView/GroupsController.h"
#include "UI/MainView/LibraryController.h"
#include "UI/MainView/MainViewLayout.h"
#include "UI/MainView/MainViewListener.h"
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
    commands by id through the editor's command manager, and the edits it asks of the engine go to its listener
    (the editor) and through its controllers' callbacks, which the editor fills. In the command chain it comes
    after the editor and performs the commands of its pages, menus and focused lists. Message thread only. */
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
        ~GroupsInteractionOverlay() override { onPress = nullptr; }
        /** A click on it, or a reader's press, while another tab covers the group list. */
        std::function<void()> onPress;
        void mouseDown (const juce::MouseEvent&) override
        {
            if (onPress)
                onPress();
        }
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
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

    /** Where the edits for the engine go; null sends nothing. The listener outlives the view or is reset. */
    void setListener (MainViewListener* newListener) noexcept { listener = newListener; }
    MainViewListener* getListener() const noexcept { return listener; }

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
    /** Shows the filter's resonance in decibels, the SFZ format's unit, for a file written in the format. */
    void setResonanceInDecibels (bool decibels) { editorPanel.setResonanceInDecibels (decibels); }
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
    bool areMetersAtRest() const noexcept { return cpuMeter.isAtRest() && levelMeter.isAtRest(); }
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
    void selectDrumNote (int note);
    /** Selects the notes; in the drum layout the region table then selects the first region of the selection,
        unless selectFirstRegion is false (a played note while MIDI does not select regions). */
    void selectDrumNotes (int focusNote, const std::vector<int>& notes, bool selectFirstRegion = true);
    /** A played MIDI note selects what the Settings menu's MIDI selection options allow; while hidden (apply
        false) only the held-note bookkeeping changes. */
    void selectFromMidiNote (int note, bool isNoteOn, bool apply, juce::ModifierKeys modifiers);
    /** Regions that played notes started, as the engine reported them. */
    void selectFromPlayedNotes (const std::vector<int>& regionIndices);
    void selectFromPlayedNote (int regionIndex);
    void selectRegion (int regionIndex);
    /** Shows the group, or the note and layers, holding the region. */
    void selectRegionOwner (int regionIndex, bool keepNoteSelection, bool selectFirstRegion = true);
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
    /** Tab reads the view in order: header, group list, editor panel, matrices, modulators. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    FocusRing& getFocusRing() noexcept { return focusRing; }
    void startRegionPreview();
    void stopRegionPreview();
    bool isRegionPreviewActive() const noexcept { return regionPreviewActive; }
    /** Whether the space key is held; tests replace the keyboard's own answer. */
    void setSpaceKeyQuery (std::function<bool()>);
    /** Closes both menus unless the click lies on a menu or on a header button that handles it itself. */
    bool dismissDropdownsForMouseDown (const juce::MouseEvent&);
    static bool isMouseEventInside (const juce::MouseEvent&, juce::Component&);

    GroupsPanel& getGroupsPanel() noexcept { return groupsPanel; }
    GroupSettingsPanel& getGroupSettingsPanel() noexcept { return groupSettingsPanel; }
    EditorPanel& getEditorPanel() noexcept { return editorPanel; }
    MicrotuningScaleEditor& getMicrotuningEditor() noexcept { return microtuningEditor; }
    LibraryBrowserTable& getLibraryBrowser() noexcept { return libraryBrowser; }
    LibraryController& getLibrary() noexcept { return libraryController; }
    EffectsController& getEffects() noexcept { return effectsController; }
    GroupsController& getGroups() noexcept { return groupsController; }
    juce::ComboBox& getCategoryFilterBox() noexcept { return categoryFilterBox; }
    juce::TextEditor& getLibrarySearchEditor() { return librarySearchBox.getEditor(); }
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
    void updateGroupFxButtonText();
    void updateDrumKeyboardNotes();
    void updateSendKnobs (const GroupPanelState&);
    void setTargetEnabled (bool enabled);
    juce::StringArray runtimeKeysForGroup (int groupId) const;
    /** The focused list item's switch, for each runtime key of its group (Tone layout only). */
    void publishGroupEnabledState();
    void publishGroupEnabledState (int groupId);
    /** Stores what the panels show for the current group (Tone) or note (Drums). */
    void storeLiveGroupValues();
    void storeLiveNoteValues();
    void showStoredGroup (int groupId, bool keepViewSelectors);
    void showStoredNote (int note);
    /** Takes the list's focus and selection as the current group and ids, with values for every group. */
    void adoptListSelection();
    bool selectionShowsRegion (int regionIndex) const;
    //==== end mvstate (private)

    friend struct MainViewGroupActionsProbe;
    friend class LibraryController;
    friend class EffectsController;
    friend class GroupsController;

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
    OnDemandTextField librarySearchBox;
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
    LibraryController libraryController{ *this };
    EffectsController effectsController{ *this };
    GroupsController groupsController{ *this };

    MainViewState viewState;
    bool applyingState = false;
    bool regionPreviewActive = false;
    int fxPage = 0; // 0 none, 1 Send, 2 Group or Note, 3 Master
    int mainPage = 0;
    juce::String projectName;
    int currentTab = editorTab;
    bool midiSelectsNotes = true, midiSelectsRegions = true, midiSelectsLayers = true;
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
    FocusRing focusRing{ *this };
    //==== end extra state

    FileMenuDropdown fileMenu;
    juce::String currentSfzPath;
    bool hasCurrentSfzPath = false;
    SettingsMenuDropdown settingsMenu;
    std::unique_ptr<juce::ApplicationCommandManager> ownCommandManager;
    juce::ApplicationCommandManager* commandManager = nullptr;
    MainViewListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
} // namespace orvella::ui
