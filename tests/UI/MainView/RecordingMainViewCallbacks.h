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

/** Whether the view's command manager would run the command now. */
inline bool isCommandActive (const MainView& view, juce::CommandID id)
{
    return commands::isActive (view.getCommandManager(), id);
}

/** Stands in for the editor: heads the view's command chain with a target that performs the editor's commands
    by logging their names in `calls` (their state from `commands.isEnabled`), and fills every outward callback
    of the view with one that logs the call as "name" or "name(arg, ...)". Callbacks with a result answer from
    the public members below; a test replaces any single callback after install when it needs more. */
struct RecordingMainViewCallbacks
{
    RecordingMainViewCallbacks() = default;
    RecordingMainViewCallbacks (const RecordingMainViewCallbacks&) = delete;
    ~RecordingMainViewCallbacks()
    {
        if (installedOn != nullptr)
            installedOn->setCommandManager (nullptr);
    }

    std::vector<juce::String> calls;
    std::unique_ptr<uitest::RecordingCommandTarget> commandTarget;
    MainView* installedOn = nullptr;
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

    void install (MainView& view)
    {
        commandTarget = std::make_unique<uitest::RecordingCommandTarget> (&view);
        commandTarget->onPerform = [this] (juce::CommandID id) { log (ui::commands::nameOf (id)); };
        view.setCommandManager (&commandTarget->manager);
        installedOn = &view;

        const auto simple = [this] (const char* name) { return [this, name] { log (name); }; };
        const auto withFile = [this] (const char* name)
        { return [this, name] (const juce::File& file) { log (name, { file.getFullPathName() }); }; };
        const auto withNote = [this] (const char* name)
        { return [this, name] (int note) { log (name, { juce::String (note) }); }; };
        const auto returnsStructure = [this] (const char* name, const juce::StringArray& args)
        {
            log (name, args);
            return structureResult;
        };

        view.onLoadInstrumentFileRequested = withFile ("onLoadInstrumentFileRequested");
        view.onLearnProgramChangeRequested = withFile ("onLearnProgramChangeRequested");
        view.onProgramChangeLearned = [this] (const library_settings::ProgramChangeAddress& address)
        { log ("onProgramChangeLearned", { library_settings::formatProgramChangeAddress (address) }); };
        view.onImportGroupsFromFileRequested = withFile ("onImportGroupsFromFileRequested");
        view.onImportDrumNotesFromFileRequested = [this] (const juce::File& file, int note) {
            log ("onImportDrumNotesFromFileRequested", { file.getFullPathName(), juce::String (note) });
        };
        view.onGroupEnabledChanged = [this] (const juce::String& group, bool enabled) {
            log ("onGroupEnabledChanged", { group, enabled ? "on" : "off" });
        };
        view.onOutputTrimChanged = [this] (double volumeDb, double pan) {
            log ("onOutputTrimChanged", { juce::String (volumeDb), juce::String (pan) });
        };
        view.onGlobalSettingsChanged = [this] (const GroupRuntimeSettings& settings) {
            log ("onGlobalSettingsChanged", { juce::String (settings.bendUp), juce::String (settings.bendDown) });
        };
        view.onMicrotuningScaleChanged = [this] (const MicrotuningScale&) { log ("onMicrotuningScaleChanged"); };
        view.onGroupRuntimeSettingsChanged = [this] (const juce::String& key, const GroupRuntimeSettings&)
        { log ("onGroupRuntimeSettingsChanged", { key }); };
        view.onDrumNoteRuntimeSettingsChanged = [this] (int note, const GroupRuntimeSettings&)
        { log ("onDrumNoteRuntimeSettingsChanged", { juce::String (note) }); };
        view.onRegionEdited = [this] (const RegionEditState& region)
        {
            log ("onRegionEdited", { juce::String (region.regionIndex) });
            return regionEditResult;
        };
        view.onRegionsEdited = [this] (const std::vector<RegionEditState>& regions)
        {
            log ("onRegionsEdited", { juce::String (static_cast<int> (regions.size())) });
            return regionEditResult;
        };
        view.onRegionPreviewStart = [this] (const RegionEditState& region)
        { log ("onRegionPreviewStart", { juce::String (region.regionIndex) }); };
        view.onRegionPreviewStop = simple ("onRegionPreviewStop");
        view.onKeyboardNoteOn = [this] (int note, int velocity) {
            log ("onKeyboardNoteOn", { juce::String (note), juce::String (velocity) });
        };
        view.onKeyboardNoteOff = withNote ("onKeyboardNoteOff");
        view.onFxSlotTypeChanged = [this] (const juce::String& key, fx::RackType rack, int slot, fx::EffectType type)
        {
            log ("onFxSlotTypeChanged", { key, juce::String (static_cast<int> (rack)), juce::String (slot),
                                          juce::String (static_cast<int> (type)) });
        };
        view.onFxSlotAmountChanged = [this] (const juce::String& key, fx::RackType rack, int slot, float amount)
        {
            log ("onFxSlotAmountChanged",
                 { key, juce::String (static_cast<int> (rack)), juce::String (slot), juce::String (amount) });
        };
        view.onFxSlotEnabledChanged = [this] (const juce::String& key, fx::RackType rack, int slot, bool enabled)
        {
            log ("onFxSlotEnabledChanged",
                 { key, juce::String (static_cast<int> (rack)), juce::String (slot), enabled ? "on" : "off" });
        };
        view.onFxSlotParametersChanged = [this] (const juce::String& key, fx::RackType rack, int slot,
                                                 const fx::EffectParameterValues&) {
            log ("onFxSlotParametersChanged", { key, juce::String (static_cast<int> (rack)), juce::String (slot) });
        };
        view.onDuplicateGroupRegions = [returnsStructure] (const juce::String& source, const juce::String& copy) {
            return returnsStructure ("onDuplicateGroupRegions", { source, copy });
        };
        view.onCopyGroup = [this] (const juce::String& group)
        {
            log ("onCopyGroup", { group });
            return copiedGroup;
        };
        view.onPasteGroup = [returnsStructure] (const sfz::SfzGroupClipboardSnapshot&, const juce::String& target,
                                                const juce::String& name, bool replace) {
            return returnsStructure ("onPasteGroup", { target, name, replace ? "replace" : "insert" });
        };
        view.onMergeGroups = [returnsStructure] (const juce::StringArray& groups, const juce::String& target,
                                                 bool toRoundRobin) {
            return returnsStructure ("onMergeGroups",
                                     { groups.joinIntoString ("|"), target, toRoundRobin ? "rr" : "layers" });
        };
        view.onRemoveGroups = [returnsStructure] (const juce::StringArray& groups)
        { return returnsStructure ("onRemoveGroups", { groups.joinIntoString ("|") }); };
        view.onRenameGroup = [this] (const juce::String& oldName, const juce::String& newName)
        {
            log ("onRenameGroup", { oldName, newName });
            return renameResult;
        };
        view.onRoundRobinStructureChanged = [returnsStructure] (const InstrumentStructure&)
        { return returnsStructure ("onRoundRobinStructureChanged", {}); };
        view.onDrumLayerOrderChanged = [returnsStructure] (const std::vector<DrumLayerGroupOrder>& order)
        { return returnsStructure ("onDrumLayerOrderChanged", { juce::String (static_cast<int> (order.size())) }); };
        view.onToneGroupOrderChanged = [returnsStructure] (const std::vector<int>& order)
        {
            juce::StringArray numbers;
            for (auto n : order)
                numbers.add (juce::String (n));
            return returnsStructure ("onToneGroupOrderChanged", { numbers.joinIntoString (" ") });
        };
    }
};
} // namespace orvella::ui::testing
