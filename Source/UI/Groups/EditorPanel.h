#pragma once

#include "Model/GroupSoundSettings.h"
#include "Model/MultiGroupEditing.h"
#include "UI/Common/SFZPanel.h"
#include "UI/FxRack/FxRackPanel.h"
#include "UI/Groups/EditorPanelPages.h"
#include "UI/SoundEditors/EditorSection.h"
#include "UI/SoundEditors/KeytrackEditor.h"
#include "UI/SoundEditors/ModulationPanel.h"
#include "UI/SoundEditors/PortamentoPanel.h"
#include "UI/SoundEditors/RegionEditTable.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace orvella::ui
{
/** The "Editor" panel: the amp, filter and pitch sections, or one of the region table, portamento and FX
    rack pages in their place. It owns the modulators frame, which the main view places. Loading setters
    raise no callbacks; every user edit of a child reaches one of the on... members. */
class EditorPanel : public SFZPanel
{
public:
    std::function<void()> onSoundSettingsChanged;
    std::function<void()> onPageChanged;
    std::function<void (const RegionEditState&)> onRegionStateEdited;
    std::function<void (const std::vector<RegionEditState>&)> onRegionStatesEdited;
    std::function<void (const RegionEditState&)> onRegionFocused;
    std::function<void (fx::RackType, int, fx::EffectType)> onFxEffectTypeChanged;
    std::function<void (fx::RackType, int, float)> onFxAmountChanged;
    std::function<void (fx::RackType, int, bool)> onFxSlotEnabledChanged;
    std::function<void (fx::RackType, int, const float*)> onFxParametersChanged;
    std::function<void (const PortamentoControlState&)> onPortamentoStateChanged;

    EditorPanel (juce::Colour background, juce::Colour outline, juce::Colour highlight);
    ~EditorPanel() override;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setTargetEnabled (bool);
    void setDrumModeActive (bool);
    /** Resonance in decibels, the SFZ format's unit, for a file written in the format rather than Orvella's. */
    void setResonanceInDecibels (bool);
    void showSoundPage();
    void showFxPage (int page);
    void setPortamentoPageShown (bool);
    void setLibraryPageShown (bool);
    bool isSoundPageShown() const noexcept { return isEditorSoundPageShown (flags); }
    bool isPortamentoPageVisible() const;
    const EditorPanelFlags& getFlags() const noexcept { return flags; }

    ModulationPanel* getModulationPanel() const noexcept { return modulationPanel.get(); }
    EditorSection* getSection (EditorSectionKind) const noexcept;
    KeytrackPanel* getKeytrackPanel() const noexcept { return keytrackPanel.get(); }
    EditorGearButton* getGearButton() const noexcept { return gearButton.get(); }
    RegionEditTable* getRegionTable() const noexcept { return regionTable.get(); }
    FxRackPanel* getFxRack() const noexcept { return fxRack.get(); }
    PortamentoPanel* getPortamentoPanel() const noexcept { return portamento.get(); }

    void setPortamentoState (const PortamentoControlState&);
    void setRegionRows (std::vector<RegionEditState>);

    /** Shows the values; with a notification other than dontSendNotification, onSoundSettingsChanged follows
        once. */
    void setGroupSoundSettings (const GroupSoundSettings&, juce::NotificationType = juce::dontSendNotification);
    GroupSoundSettings getGroupSoundSettings();
    void setEnvelopeOverrideFlags (bool amp, bool filter);
    /** Marks the controls whose values differ across the selection; the shown filter takes its own flags. */
    void setMixedValueFlags (const MixedValueFlags&);
    void selectFilter (int filter);
    bool isShownFilterOpen() const noexcept { return filterOpen; }

    void setGroupFxTitle (const juce::String&);
    void setFxSlotEffectType (int rack, int slot, int type);
    void setFxSlotAmount (int rack, int slot, float amount);
    void setFxSlotEnabled (int rack, int slot, bool on);
    void setFxSlotParameters (int rack, int slot, const float* values);
    void selectRegionById (int regionIndex);
    std::optional<RegionEditState> getSelectedRegionState() const;
    void regionsRemoved (const std::vector<int>& regionIds);
    void grabPageKeyboardFocus();

    void updatePageVisibility();
    void updateMouseInterception();
    void updateSectionColours();
    void lookAndFeelChanged() override { updateSectionColours(); }

private:
    void loadGroupSoundSettings (const GroupSoundSettings&);
    void settingsChanged();
    void applyPageChange();
    void updateModulatorActivity();
    void updateKeytrackAmounts();
    void updateFilterControlsActivity();
    void updateFilterTypeCaption();
    void storeShownFilterState();
    void showStoredFilter (int filter);

    EditorPanelFlags flags;
    bool loading = false;
    int shownFilter = 0;
    MixedValueFlags mixedFlags;
    bool filterOpen = true;
    std::array<GroupSoundSettings::EditorFilter, 2> storedFilters;
    std::array<GroupSoundSettings::EditorEnvelope, 2> storedEnvelopes;
    std::array<GroupSoundSettings::EditorMatrix, 2> storedRoutes;

    std::unique_ptr<EditorSection> amp, filter, pitch;
    std::unique_ptr<LfoSwitcherPanel> lfoSwitcher;
    std::unique_ptr<KeytrackPanel> keytrackPanel;
    std::unique_ptr<SectionToggleColumn> lfoColumn, keytrackColumn;
    std::unique_ptr<ModulationPanel> modulationPanel;
    std::unique_ptr<EditorGearButton> gearButton;
    std::unique_ptr<RegionEditTable> regionTable;
    std::unique_ptr<FxRackPanel> fxRack;
    std::unique_ptr<PortamentoPanel> portamento;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
} // namespace orvella::ui
