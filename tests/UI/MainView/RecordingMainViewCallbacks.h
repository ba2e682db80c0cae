#pragma once

#include "UI/MainView/MainView.h"

#include <optional>
#include <vector>

namespace orvella::ui::testing
{
/** Stands in for the editor: fills every outward callback of a main view with one that logs the call as
    "name" or "name(arg, ...)" in `calls`. Callbacks with a result answer from the public members below; a
    test replaces any single callback after install when it needs more. */
struct RecordingMainViewCallbacks
{
    std::vector<juce::String> calls;
    std::optional<InstrumentStructure> structureResult; // for every callback that returns a structure
    std::optional<sfz::SfzGroupClipboardSnapshot> copiedGroup;
    bool renameResult = true;
    bool copiedDrumNotes = false;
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

    void install (MainView& view)
    {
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

        view.onLoadSfzRequested = simple ("onLoadSfzRequested");
        view.onImportSf2Requested = simple ("onImportSf2Requested");
        view.onImportExsRequested = simple ("onImportExsRequested");
        view.onImportKmpRequested = simple ("onImportKmpRequested");
        view.onImportDecentSamplerRequested = simple ("onImportDecentSamplerRequested");
        view.onImportKontaktRequested = simple ("onImportKontaktRequested");
        view.onImportX7uRequested = simple ("onImportX7uRequested");
        view.onImportX8uRequested = simple ("onImportX8uRequested");
        view.onChooseLibraryPathRequested = simple ("onChooseLibraryPathRequested");
        view.onLibraryDownloadRequested = simple ("onLibraryDownloadRequested");
        view.onLocateSamplesRequested = simple ("onLocateSamplesRequested");
        view.onLoadInstrumentFileRequested = withFile ("onLoadInstrumentFileRequested");
        view.onLearnProgramChangeRequested = withFile ("onLearnProgramChangeRequested");
        view.onProgramChangeLearned = [this] (const library_settings::ProgramChangeAddress& address)
        { log ("onProgramChangeLearned", { library_settings::formatProgramChangeAddress (address) }); };
        view.onImportGroupsFromFileRequested = withFile ("onImportGroupsFromFileRequested");
        view.onImportDrumNotesFromFileRequested = [this] (const juce::File& file, int note) {
            log ("onImportDrumNotesFromFileRequested", { file.getFullPathName(), juce::String (note) });
        };
        view.onCopyDrumNotesRequested = withNote ("onCopyDrumNotesRequested");
        view.onPasteDrumNotesRequested = withNote ("onPasteDrumNotesRequested");
        view.hasCopiedDrumNotes = [this]
        {
            log ("hasCopiedDrumNotes");
            return copiedDrumNotes;
        };
        view.onPreviousSfzRequested = simple ("onPreviousSfzRequested");
        view.onNextSfzRequested = simple ("onNextSfzRequested");
        view.onNewToneRequested = simple ("onNewToneRequested");
        view.onNewDrumsRequested = simple ("onNewDrumsRequested");
        view.onConvertModeRequested = simple ("onConvertModeRequested");
        view.onSaveRequested = simple ("onSaveRequested");
        view.onSaveAsRequested = simple ("onSaveAsRequested");
        view.onExportRequested = simple ("onExportRequested");
        view.onExportAsRequested = simple ("onExportAsRequested");
        view.onEditInExternalEditorRequested = simple ("onEditInExternalEditorRequested");
        view.onRefreshSfzPathRequested = simple ("onRefreshSfzPathRequested");
        view.onUserManualRequested = simple ("onUserManualRequested");
        view.onAboutRequested = simple ("onAboutRequested");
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
        view.onRemoveRegionsRequested = [this] (const InstrumentStructure&, const std::vector<RegionEditState>& regions)
        { log ("onRemoveRegionsRequested", { juce::String (static_cast<int> (regions.size())) }); };
        view.onRemoveAndDeleteRegionsRequested =
            [this] (const InstrumentStructure&, const std::vector<RegionEditState>& regions)
        { log ("onRemoveAndDeleteRegionsRequested", { juce::String (static_cast<int> (regions.size())) }); };
        view.onRegionPreviewStart = [this] (const RegionEditState& region)
        { log ("onRegionPreviewStart", { juce::String (region.regionIndex) }); };
        view.onRegionPreviewStop = simple ("onRegionPreviewStop");
        view.onKeyboardNoteOn = [this] (int note, int velocity) {
            log ("onKeyboardNoteOn", { juce::String (note), juce::String (velocity) });
        };
        view.onKeyboardNoteOff = withNote ("onKeyboardNoteOff");
        view.onInterfaceSizeChanged = withNote ("onInterfaceSizeChanged");
        view.onSampleLoadingModeChanged = [this] (engine::SampleLoadingMode mode)
        { log ("onSampleLoadingModeChanged", { juce::String (static_cast<int> (mode)) }); };
        view.onLibraryPreloadModeChanged = [this] (engine::LibraryPreloadMode mode)
        { log ("onLibraryPreloadModeChanged", { juce::String (static_cast<int> (mode)) }); };
        view.onSampleCacheChanged = [this] (bool enabled) { log ("onSampleCacheChanged", { enabled ? "on" : "off" }); };
        view.onSampleInterpolationChanged = [this] (engine::SampleInterpolationMode mode)
        { log ("onSampleInterpolationChanged", { juce::String (static_cast<int> (mode)) }); };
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
