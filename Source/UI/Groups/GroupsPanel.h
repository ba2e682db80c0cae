#pragma once

#include "Model/InstrumentPlaybackMode.h"
#include "Model/InstrumentStructure.h"
#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/SFZPanel.h"
#include "UI/Groups/DrumLayerStrip.h"
#include "UI/Groups/DrumNoteKeyboard.h"
#include "UI/Groups/GroupActionIndexModel.h"
#include "UI/Groups/GroupItemComponent.h"
#include "UI/Groups/GroupListEntries.h"
#include "UI/Groups/GroupListLayout.h"
#include "UI/Common/IndexSelection.h"

#include <array>
#include <memory>
#include <optional>

namespace orvella::ui
{
/** One item of a context menu, built apart from showing it so that its texts, enabling and actions can be
    looked at and run directly. Its action invokes its command. */
struct PanelMenuItem
{
    juce::String text;
    bool enabled = true;
    std::function<void()> action;
    juce::CommandID commandId = 0;
};
using PanelMenu = std::vector<PanelMenuItem>;

/** A popup menu of the items, each running its action when chosen. */
juce::PopupMenu makePopupMenu (const PanelMenu&, juce::LookAndFeel*);

/** The left column of the editor. Tone mode: a scrolling list of group rows with the rows of their
    round-robin copies indented beneath. Drums mode: a note keyboard, the layer strip of the chosen note and
    four Send FX controls. The panel keeps rows, keys and selection; it never edits the instrument, it only
    reports through its callbacks and undoes its own change when the owner refuses one. It performs the group
    list's commands (copy, paste, merge, remove, duplicate, rename, add), last in the editor's command chain;
    its menus invoke every item by id. */
class GroupsPanel : public SFZPanel, public juce::ApplicationCommandTarget
{
public:
    using Clock = std::function<double()>;

    /** Without a factory the panel shows no keyboard in Drums mode (the keyboard belongs to the editor layer). */
    explicit GroupsPanel (DrumKeyboardFactory keyboardFactory = {});
    ~GroupsPanel() override;

    // ---- Callbacks (keys are group keys unless said otherwise) -------------------------------------------
    std::function<void (int focusedGroupKey, bool focusedGroupEnabled, const std::vector<int>& selectedGroupKeys)>
        onSelectionChanged;
    std::function<void (int note)> onDrumNoteSelected;
    std::function<void (int focusNote, const std::vector<int>& notes)> onDrumNotesSelected;
    std::function<void (int note, float velocity)> onDrumNotePlayed;
    std::function<void (int note)> onDrumNoteReleased;
    std::function<void (int layerIndex)> onDrumLayerSelected;
    /** False refuses the move; the strip then goes back to the order it had. */
    std::function<bool (const std::vector<int>& movedLayers, int insertPosition)> onDrumLayersMoved;
    std::function<void (int sendIndex, float level)> onSendLevelChanged;
    std::function<void (int key, bool enabled)> onGroupEnabledChanged;
    std::function<void()> onGroupRowsRemoved;
    std::function<void (int newKey, int sourceKey)> onGroupAdded;
    std::function<void (int sourceKey, int targetKey)> onCopyGroupState;
    std::function<bool (const GroupActionIndexModel::ClipboardGroup&)> onCopyGroup;
    std::function<bool (int groupKey)> onCopyGroupSettings;
    std::function<bool()> canPasteGroup;
    std::function<bool()> canPasteGroupSettings;
    std::function<std::optional<GroupActionIndexModel::ClipboardGroup>()> getClipboardGroup;
    std::function<bool (int targetKey, const juce::String& previousName)> onPasteGroup;
    std::function<bool (int groupKey)> onPasteGroupSettings;
    std::function<bool (int targetKey, const juce::String& targetName, const std::vector<int>& sourceKeys,
                        const juce::StringArray& names, bool toRoundRobin)>
        onMergeGroups;
    std::function<bool (int key, const juce::String& oldName, const juce::String& newName)> onRenameGroup;
    std::function<bool (const std::vector<int>& keys)> onRemoveGroups;
    std::function<std::optional<std::vector<int>> (const std::vector<int>& groupKeys)> onReorderToneGroups;

    // ---- Driven by the main view ---------------------------------------------------------------------------
    void setInstrumentStructure (const InstrumentStructure&);
    /** Lists the names and selects the first; onSelectionChanged follows unless dontSendNotification. */
    void setGroupNames (const juce::StringArray& names, juce::NotificationType = juce::sendNotificationSync);
    void setPlaybackMode (InstrumentPlaybackMode);
    InstrumentPlaybackMode getPlaybackMode() const { return mode; }
    int addGroupItem (bool select, juce::String name, bool enabled, int parentKey, int level, bool isLayer,
                      int roundRobinMode, int roundRobinPosition, bool notify, int key);
    void clearItems();
    void layoutGroupRows();
    juce::PopupMenu::Options makeMenuOptions (juce::Component* target, juce::Point<int> screenPosition) const;
    /** Milliseconds of the clock the drag animations run on; tests step it by hand. */
    void setClock (Clock);

    // ---- Selection -----------------------------------------------------------------------------------------
    void applySelection (IndexSelection, bool notify);
    void updateSelectedFlags();
    void notifySelectionChanged();
    void selectSingleRow (int index, juce::NotificationType = juce::sendNotificationSync);
    void setSelection (std::vector<int> indices, int focusIndex);
    void handleRowClick (int index, const juce::MouseEvent&);
    void selectGroupsByKeys (const std::vector<int>& keys, int focusKey);
    bool selectGroupByName (const juce::String& name, juce::NotificationType = juce::sendNotificationSync);
    const IndexSelection& getSelection() const { return selection; }

    // ---- Queries -------------------------------------------------------------------------------------------
    int getNumRows() const { return (int)items.size(); }
    GroupItemComponent* getRow (int index) const;
    int getGroupKeyAt (int index) const;
    int getSelectedGroupKey() const;
    std::vector<int> getSelectedGroupKeys() const;
    std::vector<int> getAllGroupKeys() const;
    std::vector<int> getGroupKeysInListOrder() const;
    juce::String getSelectedGroupName() const;
    juce::String getGroupNameForKey (int key) const;
    int findItemIndexByKey (int key) const;
    int findGroupKeyByName (const juce::String& name) const;
    bool isGroupEnabled (int index) const;
    bool isFocusedGroupEnabled() const;
    bool isFocusedRowLayer() const;
    int getFocusedLayerRoundRobinMode() const;
    int getFocusedLayerRoundRobinPosition() const;
    bool isGroupKeyEnabled (int key) const;
    int indexOfRow (const GroupItemComponent*) const;
    int findChildInsertIndex (int key) const;

    void setLayerItemsEnabled (int key, bool enabled);
    void setGroupEnabled (int key, bool enabled);

    // ---- Index sets and names ------------------------------------------------------------------------------
    std::vector<int> getMergeActionIndices (int clickedIndex) const;
    std::vector<int> getRemoveActionIndices (int clickedIndex) const;
    std::vector<int> getDuplicateActionIndices (int clickedIndex) const;
    std::vector<int> getGroupAndChildIndices (int index) const;
    /** False for a list holding a round-robin layer row without its group row: such a copy is not a group the
        owner could remove, so removing it would only look done. */
    bool canRemoveRows (const std::vector<int>& indices) const;
    bool isGroupNameTaken (const juce::String& candidate) const;
    juce::String makeDuplicateGroupName (const juce::String& name) const;
    juce::String resolvePastedGroupName (const juce::String& name) const;

    // ---- Commands ------------------------------------------------------------------------------------------
    /** What a command of the list acts on: the row it was asked for (none for the list's empty area) and the
        rows each kind of action takes from it. Rows that are gone when it runs (a rebuild while a menu was
        open) are dropped; a gone clicked row disables the commands that need it. */
    struct CommandContext
    {
        bool onRow = false;
        juce::Component::SafePointer<GroupItemComponent> clicked;
        int clickedKey = 0;
        std::vector<juce::Component::SafePointer<GroupItemComponent>> duplicateRows, mergeRows, removeRows;
    };
    /** The context of a row (the empty area for an index out of range). */
    CommandContext contextForRow (int index);
    /** The context the list's commands act on now: the open menu's while its item runs, else the focused row's. */
    CommandContext currentCommandContext();
    /** The note the drum-note menu was opened on while its item runs. */
    std::optional<int> getMenuNote() const noexcept { return menuNote; }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    // ---- Menus and group actions ---------------------------------------------------------------------------
    /** Selects the row alone when it is not selected, then builds its menu. Each item invokes its command with
        the rows the menu was built for, which does nothing for rows that are gone when it runs (a rebuild
        while the menu is open). */
    PanelMenu prepareGroupContextMenu (GroupItemComponent& row);
    PanelMenu prepareEmptyContextMenu();
    void showGroupContextMenu (GroupItemComponent& row, juce::Point<int> screenPosition);
    void showEmptyContextMenu (juce::Point<int> screenPosition);
    bool pasteGroupInto (int index);
    bool pasteGroupAsNew();
    bool pasteGroupSettings (int index);
    void mergeGroupRows (std::vector<int> indices, bool toRoundRobin);
    void removeGroupRows (std::vector<int> indices);
    void duplicateGroupRows (std::vector<int> indices);

    // ---- Drum controls -------------------------------------------------------------------------------------
    void updateSendKnobs (const float levels[4]);
    void setSelectedNotes (std::vector<int> notes, int focusNote);
    void setSelectedIds (const std::vector<int>& layerIndices, int focusIndex);
    void setDrumLayerNames (const juce::StringArray& names);
    void setAvailableDrumNotes (const std::vector<int>& notes);
    void layoutDrumControls (juce::Rectangle<int> area);
    PanelMenu buildDrumNoteMenu (int note);
    /** Where the note menu opens: to the left of the click, inside the window. */
    juce::Rectangle<int> drumNoteMenuTarget (juce::Point<int> screenPosition) const;
    void showDrumNoteMenu (int note, juce::Point<int> screenPosition);

    DrumNoteKeyboard* getDrumKeyboard() const { return drumKeyboard.get(); }
    DrumLayerStrip& getDrumLayerStrip() { return drumLayerStrip; }
    EnvelopeParameterControl& getSendKnob (int index) { return *sendKnobs[(size_t)index]; }
    juce::Label& getSendCaption (int index) { return sendCaptions[(size_t)index]; }
    juce::Viewport& getListViewport() { return listViewport; }
    juce::Component& getListContent() { return listContent; }

    // ---- Tone reorder gesture ------------------------------------------------------------------------------
    class ToneReorderDrag;
    ToneReorderDrag* getToneDrag() const { return toneDrag.get(); }
    void toneDragStart (GroupItemComponent& row, const juce::MouseEvent&);
    void toneDragMove (GroupItemComponent& row, const juce::MouseEvent&);
    void toneDragEnd (GroupItemComponent& row, const juce::MouseEvent&);

    void mouseDown (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void configureGroupCallbacks (GroupItemComponent& row);
    /** A menu item: its command's name and state, with the context it runs in. */
    PanelMenuItem menuItem (juce::CommandID, const CommandContext&, bool several = false);
    PanelMenuItem drumNoteMenuItem (juce::CommandID, int note, bool several = false);
    void invokeFromMenu (juce::CommandID, const CommandContext&);
    int clickedIndexOf (const CommandContext&) const;
    void initialiseDrumControls();
    void removeRowAt (int index);
    void switchRow (GroupItemComponent& row, bool enabled);
    double now() const;
    std::vector<int> indicesOfRows (const std::vector<juce::Component::SafePointer<GroupItemComponent>>&) const;

    std::unique_ptr<ToneReorderDrag> toneDrag;
    int nextKey = 1;
    IndexSelection selection;
    AccentComboBoxLookAndFeel menuLookAndFeel;
    juce::Viewport listViewport;
    GroupListContent listContent;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<DrumNoteKeyboard> drumKeyboard;
    DrumLayerStrip drumLayerStrip;
    std::array<juce::Label, 4> sendCaptions;
    std::array<std::unique_ptr<EnvelopeParameterControl>, 4> sendKnobs;
    std::vector<std::unique_ptr<GroupItemComponent>> items;
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
    Clock clock;
    std::optional<CommandContext> menuContext;
    std::optional<int> menuNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupsPanel)
};

/** The send level as the controls show it: percent, rounded half away from zero. */
juce::String formatSendLevel (float level);
/** A typed send level: trimmed, trailing "%" dropped, divided by 100 and clamped; nothing for an empty text. */
std::optional<float> parseSendLevel (const juce::String& text);
} // namespace orvella::ui
