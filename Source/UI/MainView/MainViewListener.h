#pragma once

#include "Document/SfzGroupClipboard.h"
#include "FX/FxState.h"
#include "Model/GroupRuntimeSettings.h"
#include "Model/GroupSectionLists.h"
#include "Model/InstrumentStructure.h"
#include "Model/MicrotuningScale.h"
#include "Model/RegionEditState.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvella::ui
{
/** The edits the main view asks of the engine as the user makes them: runtime settings, the output trim, the
    scale, a group switched on or off, effect slots, region edits and their preview, notes played on the view's
    keyboards, and the changes of order or structure and the group actions, which answer with the structure the
    engine took (nothing when it refused). The editor implements it; a view without a listener sends nothing and refuses what needs an
    answer. Message thread only. */
class MainViewListener
{
public:
    virtual ~MainViewListener() = default;

    virtual void groupEnabledChanged (const juce::String& groupKey, bool enabled) = 0;
    virtual void outputTrimChanged (double volumeDb, double pan) = 0;
    virtual void globalSettingsChanged (const GroupRuntimeSettings&) = 0;
    virtual void microtuningScaleChanged (const MicrotuningScale&) = 0;
    virtual void groupRuntimeSettingsChanged (const juce::String& groupKey, const GroupRuntimeSettings&) = 0;
    virtual void drumNoteRuntimeSettingsChanged (int note, const GroupRuntimeSettings&) = 0;

    /** False when the engine refused the edit; the view then takes back the engine's structure. */
    virtual bool regionEdited (const RegionEditState&) = 0;
    virtual bool regionsEdited (const std::vector<RegionEditState>&) = 0;
    virtual void regionPreviewStarted (const RegionEditState&) = 0;
    virtual void regionPreviewStopped() = 0;
    virtual void keyboardNoteOn (int note, int velocity) = 0;
    virtual void keyboardNoteOff (int note) = 0;

    virtual std::optional<InstrumentStructure> roundRobinStructureChanged (const InstrumentStructure&) = 0;
    virtual std::optional<InstrumentStructure> drumLayerOrderChanged (const std::vector<DrumLayerGroupOrder>&) = 0;
    virtual std::optional<InstrumentStructure> toneGroupOrderChanged (const std::vector<int>& groupOrder) = 0;

    // One field of an effect slot; an empty key is the instrument's rack.
    virtual void fxSlotTypeChanged (const juce::String& groupKey, fx::RackType, int slot, fx::EffectType) = 0;
    virtual void fxSlotAmountChanged (const juce::String& groupKey, fx::RackType, int slot, float amount) = 0;
    virtual void fxSlotEnabledChanged (const juce::String& groupKey, fx::RackType, int slot, bool enabled) = 0;
    virtual void fxSlotParametersChanged (const juce::String& groupKey, fx::RackType, int slot,
                                          const fx::EffectParameterValues&) = 0;

    // The group list's actions, by the engine's group names.
    virtual std::optional<InstrumentStructure> duplicateGroupRegions (const juce::String& sourceGroup,
                                                                      const juce::String& newGroup) = 0;
    virtual std::optional<sfz::SfzGroupClipboardSnapshot> copyGroup (const juce::String& group) = 0;
    virtual std::optional<InstrumentStructure> pasteGroup (const sfz::SfzGroupClipboardSnapshot&,
                                                           const juce::String& targetName,
                                                           const juce::String& targetKey, bool replace) = 0;
    virtual std::optional<InstrumentStructure> mergeGroups (const juce::StringArray& groups,
                                                            const juce::String& targetName, bool toRoundRobin) = 0;
    virtual std::optional<InstrumentStructure> removeGroups (const juce::StringArray& groups) = 0;
    /** False when the engine refused the new name. */
    virtual bool renameGroup (const juce::String& oldName, const juce::String& newName) = 0;
};
} // namespace orvella::ui
