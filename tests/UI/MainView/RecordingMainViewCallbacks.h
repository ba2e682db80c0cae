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
    by logging their names in `calls` (their state from `commands.isEnabled`), listens to the view's edits and
    fills every callback of its controllers with one that logs the call as "name" or "name(arg, ...)". Calls with
    a result answer from the public members below; a test sets one of the answer hooks, or replaces a single
    controller callback after install, when it needs more. */
struct RecordingMainViewCallbacks : public MainViewListener
{
    RecordingMainViewCallbacks() = default;
    RecordingMainViewCallbacks (const RecordingMainViewCallbacks&) = delete;
    ~RecordingMainViewCallbacks() override
    {
        if (installedOn != nullptr)
            installedOn->setCommandManager (nullptr);
        if (listenedTo != nullptr && listenedTo->getListener() == this)
            listenedTo->setListener (forwardTo);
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

        const auto withFile = [this] (const char* name)
        { return [this, name] (const juce::File& file) { log (name, { file.getFullPathName() }); }; };
        const auto returnsStructure = [this] (const char* name, const juce::StringArray& args)
        {
            log (name, args);
            return structureResult;
        };

        view.getLibrary().onLoadInstrumentFileRequested = withFile ("onLoadInstrumentFileRequested");
        view.getLibrary().onLearnProgramChangeRequested = withFile ("onLearnProgramChangeRequested");
        view.getLibrary().onProgramChangeLearned = [this] (const library_settings::ProgramChangeAddress& address)
        { log ("onProgramChangeLearned", { library_settings::formatProgramChangeAddress (address) }); };
        view.getLibrary().onImportGroupsFromFileRequested = withFile ("onImportGroupsFromFileRequested");
        view.getLibrary().onImportDrumNotesFromFileRequested = [this] (const juce::File& file, int note) {
            log ("onImportDrumNotesFromFileRequested", { file.getFullPathName(), juce::String (note) });
        };
        view.getEffects().onFxSlotTypeChanged =
            [this] (const juce::String& key, fx::RackType rack, int slot, fx::EffectType type)
        {
            log ("onFxSlotTypeChanged", { key, juce::String (static_cast<int> (rack)), juce::String (slot),
                                          juce::String (static_cast<int> (type)) });
        };
        view.getEffects().onFxSlotAmountChanged =
            [this] (const juce::String& key, fx::RackType rack, int slot, float amount)
        {
            log ("onFxSlotAmountChanged",
                 { key, juce::String (static_cast<int> (rack)), juce::String (slot), juce::String (amount) });
        };
        view.getEffects().onFxSlotEnabledChanged =
            [this] (const juce::String& key, fx::RackType rack, int slot, bool enabled)
        {
            log ("onFxSlotEnabledChanged",
                 { key, juce::String (static_cast<int> (rack)), juce::String (slot), enabled ? "on" : "off" });
        };
        view.getEffects().onFxSlotParametersChanged = [this] (const juce::String& key, fx::RackType rack, int slot,
                                                              const fx::EffectParameterValues&) {
            log ("onFxSlotParametersChanged", { key, juce::String (static_cast<int> (rack)), juce::String (slot) });
        };
        view.getGroups().onDuplicateGroupRegions = [returnsStructure] (const juce::String& source,
                                                                       const juce::String& copy) {
            return returnsStructure ("onDuplicateGroupRegions", { source, copy });
        };
        view.getGroups().onCopyGroup = [this] (const juce::String& group)
        {
            log ("onCopyGroup", { group });
            return copiedGroup;
        };
        view.getGroups().onPasteGroup = [returnsStructure] (const sfz::SfzGroupClipboardSnapshot&,
                                                            const juce::String& target, const juce::String& name,
                                                            bool replace) {
            return returnsStructure ("onPasteGroup", { target, name, replace ? "replace" : "insert" });
        };
        view.getGroups().onMergeGroups = [returnsStructure] (const juce::StringArray& groups,
                                                             const juce::String& target, bool toRoundRobin) {
            return returnsStructure ("onMergeGroups",
                                     { groups.joinIntoString ("|"), target, toRoundRobin ? "rr" : "layers" });
        };
        view.getGroups().onRemoveGroups = [returnsStructure] (const juce::StringArray& groups)
        { return returnsStructure ("onRemoveGroups", { groups.joinIntoString ("|") }); };
        view.getGroups().onRenameGroup = [this] (const juce::String& oldName, const juce::String& newName)
        {
            log ("onRenameGroup", { oldName, newName });
            return renameResult;
        };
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
