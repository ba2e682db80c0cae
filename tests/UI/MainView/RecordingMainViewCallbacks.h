#pragma once

#include "UI/MainView/MainView.h"
#include "../CommandTestKit.h"
#include "../UiTestKit.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvella::ui::testing
{
/** Chooses the item of a list's context menu, as a user picks it; fails when it is missing or disabled. */
inline void chooseMenuItem (const PanelMenu& menu, const juce::String& text)
{
    for (const auto& item : menu)
        if (item.text == text)
        {
            EXPECT_TRUE (item.enabled) << text;
            if (item.enabled)
                item.action();
            return;
        }
    ADD_FAILURE() << "no menu item " << text;
}

/** Types a round-robin position into the group settings panel's RR Position field, as a user does. */
inline ::testing::AssertionResult typeRoundRobinPosition (orvella::ui::MainView& view, int position)
{
    auto* field = view.getGroupSettingsPanel().findChildWithID ("rrPosition");
    if (field == nullptr)
        return ::testing::AssertionFailure() << "no RR Position field";
    return orvella::uitest::typeIntoValueEditor (*field, { 10.0f, 10.0f }, juce::String (position));
}

/** Clicks the group list's rows as a user does: the first plainly, each other with Ctrl held; the last one clicked
    has the focus. */
inline ::testing::AssertionResult clickGroupRows (GroupsPanel& panel, const std::vector<int>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto* row = panel.getRow (rows[i]);
        if (row == nullptr)
            return ::testing::AssertionFailure() << "no row " << rows[i];
        const auto keys = i == 0 ? juce::ModifierKeys::leftButtonModifier
                                 : juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier;
        uitest::MouseDriver mouse (*row);
        mouse.press ({ 10.0f, (float)row->getHeight() / 2.0f }, keys);
        mouse.release();
    }
    return ::testing::AssertionSuccess();
}

/** Whether the view's command manager would run the command now. */
inline bool isCommandActive (const MainView& view, juce::CommandID id)
{
    return commands::isActive (view.getCommandManager(), id);
}

/** Stands in for the editor: heads the view's command chain with a target that performs the editor's commands
    by logging their names in `calls` (their state from `commands.isEnabled`), listens to the view's edits and
    takes the library's requests, logging each call as "name" or "name(arg, ...)". Calls with a result answer
    from the public members below (or from the listener it forwards to); a test sets one of the answer hooks
    when it needs more. */
struct RecordingMainViewCallbacks : public MainViewListener,
                                    public LibraryListener
{
    RecordingMainViewCallbacks() = default;
    RecordingMainViewCallbacks (const RecordingMainViewCallbacks&) = delete;
    ~RecordingMainViewCallbacks() override
    {
        if (installedOn != nullptr)
            installedOn->setCommandManager (nullptr);
        if (listenedTo != nullptr && listenedTo->getListener() == this)
            listenedTo->setListener (forwardTo);
        if (installedOn != nullptr && installedOn->getLibrary().getListener() == this)
            installedOn->getLibrary().setListener (nullptr);
    }

    std::vector<juce::String> calls;
    std::unique_ptr<uitest::RecordingCommandTarget> commandTarget;
    MainView* installedOn = nullptr;
    MainView* listenedTo = nullptr;
    /** Where each edit goes on after it is logged (the real editor, for instance); its answers are taken. */
    MainViewListener* forwardTo = nullptr;
    std::optional<InstrumentStructure> structureResult; // for every callback that returns a structure
    std::optional<sfz::SfzGroupClipboardSnapshot> copiedGroup;
    bool renameResult = true;
    bool regionEditResult = true;

    void log (juce::String name, const juce::StringArray& args = {})
    {
        calls.push_back (args.isEmpty() ? name : name + "(" + args.joinIntoString (", ") + ")");
    }

    /** The calls whose name is `name` (arguments kept). */
    std::vector<juce::String> callsNamed (const juce::String& name) const
    {
        std::vector<juce::String> found;
        for (const auto& call : calls)
            if (call == name || call.startsWith (name + "("))
                found.push_back (call);
        return found;
    }

    void clear() { calls.clear(); }

    /** The stand-in editor's command target (enabled states, a hook on each performed command). */
    uitest::RecordingCommandTarget& commands() { return *commandTarget; }

    /** Takes the view's edits (forwarding them to the listener it had when `forward` is true). */
    void listen (MainView& view, bool forward = false)
    {
        forwardTo = forward ? view.getListener() : nullptr;
        view.setListener (this);
        listenedTo = &view;
    }

    void install (MainView& view)
    {
        listen (view);
        commandTarget = std::make_unique<uitest::RecordingCommandTarget> (&view);
        commandTarget->onPerform = [this] (juce::CommandID id) { log (ui::commands::nameOf (id)); };
        view.setCommandManager (&commandTarget->manager);
        installedOn = &view;

        view.getLibrary().setListener (this);
    }

    void loadInstrumentFile (const juce::File& file) override
    {
        log ("onLoadInstrumentFileRequested", { file.getFullPathName() });
    }
    void learnProgramChange (const juce::File& file) override
    {
        log ("onLearnProgramChangeRequested", { file.getFullPathName() });
    }
    void programChangeLearned (const library_settings::ProgramChangeAddress& address) override
    {
        log ("onProgramChangeLearned", { library_settings::formatProgramChangeAddress (address) });
    }
    void programChangeRefused (const juce::String& reason) override { log ("onProgramChangeRefused", { reason }); }
    void chooseGroupToImportFromLibraryFile (const juce::File& file) override
    {
        log ("onImportGroupsFromFileRequested", { file.getFullPathName() });
    }
    void chooseDrumNotesToImportFromLibraryFile (const juce::File& file, int note) override
    {
        log ("onImportDrumNotesFromFileRequested", { file.getFullPathName(), juce::String (note) });
    }

    void fxSlotTypeChanged (const juce::String& key, fx::RackType rack, int slot, fx::EffectType type) override
    {
        log ("onFxSlotTypeChanged", { key, juce::String (static_cast<int> (rack)), juce::String (slot),
                                      juce::String (static_cast<int> (type)) });
        if (forwardTo != nullptr)
            forwardTo->fxSlotTypeChanged (key, rack, slot, type);
    }
    void fxSlotAmountChanged (const juce::String& key, fx::RackType rack, int slot, float amount) override
    {
        log ("onFxSlotAmountChanged",
             { key, juce::String (static_cast<int> (rack)), juce::String (slot), juce::String (amount) });
        if (forwardTo != nullptr)
            forwardTo->fxSlotAmountChanged (key, rack, slot, amount);
    }
    void fxSlotEnabledChanged (const juce::String& key, fx::RackType rack, int slot, bool enabled) override
    {
        log ("onFxSlotEnabledChanged",
             { key, juce::String (static_cast<int> (rack)), juce::String (slot), enabled ? "on" : "off" });
        if (forwardTo != nullptr)
            forwardTo->fxSlotEnabledChanged (key, rack, slot, enabled);
    }
    void fxSlotParametersChanged (const juce::String& key, fx::RackType rack, int slot,
                                  const fx::EffectParameterValues& values) override
    {
        log ("onFxSlotParametersChanged", { key, juce::String (static_cast<int> (rack)), juce::String (slot) });
        if (forwardTo != nullptr)
            forwardTo->fxSlotParametersChanged (key, rack, slot, values);
    }

    std::optional<InstrumentStructure> duplicateGroupRegions (const juce::String& source,
                                                              const juce::String& copy) override
    {
        log ("onDuplicateGroupRegions", { source, copy });
        return forwardTo != nullptr ? forwardTo->duplicateGroupRegions (source, copy) : structureResult;
    }
    std::optional<sfz::SfzGroupClipboardSnapshot> copyGroup (const juce::String& group) override
    {
        log ("onCopyGroup", { group });
        return forwardTo != nullptr ? forwardTo->copyGroup (group) : copiedGroup;
    }
    std::optional<InstrumentStructure> pasteGroup (const sfz::SfzGroupClipboardSnapshot& snapshot,
                                                   const juce::String& target, const juce::String& name,
                                                   bool replace) override
    {
        log ("onPasteGroup", { target, name, replace ? "replace" : "insert" });
        return forwardTo != nullptr ? forwardTo->pasteGroup (snapshot, target, name, replace) : structureResult;
    }
    std::optional<InstrumentStructure> mergeGroups (const juce::StringArray& groups, const juce::String& target,
                                                    bool toRoundRobin) override
    {
        log ("onMergeGroups", { groups.joinIntoString ("|"), target, toRoundRobin ? "rr" : "layers" });
        return forwardTo != nullptr ? forwardTo->mergeGroups (groups, target, toRoundRobin) : structureResult;
    }
    std::optional<InstrumentStructure> removeGroups (const juce::StringArray& groups) override
    {
        log ("onRemoveGroups", { groups.joinIntoString ("|") });
        return forwardTo != nullptr ? forwardTo->removeGroups (groups) : structureResult;
    }
    bool renameGroup (const juce::String& oldName, const juce::String& newName) override
    {
        log ("onRenameGroup", { oldName, newName });
        return forwardTo != nullptr ? forwardTo->renameGroup (oldName, newName) : renameResult;
    }

    // Answer hooks: when set, a call also goes here and its answer is taken.
    std::function<void (const juce::String& key, const GroupRuntimeSettings&)> onGroupRuntimeSettingsChanged;
    std::function<void (double volumeDb, double pan)> onOutputTrimChanged;
    std::function<void (const GroupRuntimeSettings&)> onGlobalSettingsChanged;
    std::function<std::optional<InstrumentStructure> (const InstrumentStructure&)> onRoundRobinStructureChanged;
    std::function<std::optional<InstrumentStructure> (const std::vector<DrumLayerGroupOrder>&)> onDrumLayerOrderChanged;
    std::function<std::optional<InstrumentStructure> (const std::vector<int>&)> onToneGroupOrderChanged;

    void groupEnabledChanged (const juce::String& group, bool enabled) override
    {
        log ("onGroupEnabledChanged", { group, enabled ? "on" : "off" });
        if (forwardTo != nullptr)
            forwardTo->groupEnabledChanged (group, enabled);
    }
    void outputTrimChanged (double volumeDb, double pan) override
    {
        log ("onOutputTrimChanged", { juce::String (volumeDb), juce::String (pan) });
        if (onOutputTrimChanged)
            onOutputTrimChanged (volumeDb, pan);
        if (forwardTo != nullptr)
            forwardTo->outputTrimChanged (volumeDb, pan);
    }
    void globalSettingsChanged (const GroupRuntimeSettings& settings) override
    {
        log ("onGlobalSettingsChanged", { juce::String (settings.bendUp), juce::String (settings.bendDown) });
        if (onGlobalSettingsChanged)
            onGlobalSettingsChanged (settings);
        if (forwardTo != nullptr)
            forwardTo->globalSettingsChanged (settings);
    }
    void microtuningScaleChanged (const MicrotuningScale& scale) override
    {
        log ("onMicrotuningScaleChanged");
        if (forwardTo != nullptr)
            forwardTo->microtuningScaleChanged (scale);
    }
    void groupRuntimeSettingsChanged (const juce::String& key, const GroupRuntimeSettings& settings) override
    {
        log ("onGroupRuntimeSettingsChanged", { key });
        if (onGroupRuntimeSettingsChanged)
            onGroupRuntimeSettingsChanged (key, settings);
        if (forwardTo != nullptr)
            forwardTo->groupRuntimeSettingsChanged (key, settings);
    }
    void drumNoteRuntimeSettingsChanged (int note, const GroupRuntimeSettings& settings) override
    {
        log ("onDrumNoteRuntimeSettingsChanged", { juce::String (note) });
        if (forwardTo != nullptr)
            forwardTo->drumNoteRuntimeSettingsChanged (note, settings);
    }
    bool regionEdited (const RegionEditState& region) override
    {
        log ("onRegionEdited", { juce::String (region.regionIndex) });
        return forwardTo != nullptr ? forwardTo->regionEdited (region) : regionEditResult;
    }
    bool regionsEdited (const std::vector<RegionEditState>& regions) override
    {
        log ("onRegionsEdited", { juce::String (static_cast<int> (regions.size())) });
        return forwardTo != nullptr ? forwardTo->regionsEdited (regions) : regionEditResult;
    }
    void regionPreviewStarted (const RegionEditState& region) override
    {
        log ("onRegionPreviewStart", { juce::String (region.regionIndex) });
        if (forwardTo != nullptr)
            forwardTo->regionPreviewStarted (region);
    }
    void regionPreviewStopped() override
    {
        log ("onRegionPreviewStop");
        if (forwardTo != nullptr)
            forwardTo->regionPreviewStopped();
    }
    void keyboardNoteOn (int note, int velocity) override
    {
        log ("onKeyboardNoteOn", { juce::String (note), juce::String (velocity) });
        if (forwardTo != nullptr)
            forwardTo->keyboardNoteOn (note, velocity);
    }
    void keyboardNoteOff (int note) override
    {
        log ("onKeyboardNoteOff", { juce::String (note) });
        if (forwardTo != nullptr)
            forwardTo->keyboardNoteOff (note);
    }
    std::optional<InstrumentStructure> roundRobinStructureChanged (const InstrumentStructure& structure) override
    {
        log ("onRoundRobinStructureChanged");
        if (onRoundRobinStructureChanged)
            return onRoundRobinStructureChanged (structure);
        return forwardTo != nullptr ? forwardTo->roundRobinStructureChanged (structure) : structureResult;
    }
    std::optional<InstrumentStructure> drumLayerOrderChanged (const std::vector<DrumLayerGroupOrder>& order) override
    {
        log ("onDrumLayerOrderChanged", { juce::String (static_cast<int> (order.size())) });
        if (onDrumLayerOrderChanged)
            return onDrumLayerOrderChanged (order);
        return forwardTo != nullptr ? forwardTo->drumLayerOrderChanged (order) : structureResult;
    }
    std::optional<InstrumentStructure> toneGroupOrderChanged (const std::vector<int>& order) override
    {
        juce::StringArray numbers;
        for (auto n : order)
            numbers.add (juce::String (n));
        log ("onToneGroupOrderChanged", { numbers.joinIntoString (" ") });
        if (onToneGroupOrderChanged)
            return onToneGroupOrderChanged (order);
        return forwardTo != nullptr ? forwardTo->toneGroupOrderChanged (order) : structureResult;
    }
};
} // namespace orvella::ui::testing
