#pragma once

#include "FX/FxState.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace orvella::ui
{
class MainView;

/** The effect racks of the main view's selection: the instrument's Send and Master racks and each group's (or
    drum note's) own rack as the view keeps them, the FX page's slot edits, and sending the racks to the engine
    through the view's listener. Nothing is sent while the view applies what the engine holds, except the
    instrument's own racks, which an edit always reaches. The main view owns it. Message thread only. */
class EffectsController
{
public:
    explicit EffectsController (MainView&);

    void setInstrumentFxState (const fx::FxState&, bool publish = false);
    const fx::FxState& getInstrumentFxState() const noexcept;
    /** The racks the engine holds per group ("note:" keys in Drums); sends nothing. */
    void setGroupFxStates (const std::map<juce::String, fx::FxState>&);
    // Slot edits of the FX page: rack 1 is the selection's own, 0 and 2 the instrument's. They do not publish.
    void setFxSlotState (int rack, int slot, const fx::FxSlotState&);
    void setFxSlotEnabled (int rack, int slot, bool enabled);
    void setFxSlotAmount (int rack, int slot, float amount);
    void setFxSlotType (int rack, int slot, int type);
    /** The engine key of the selection's rack: "note:N" in Drums, the group's first runtime key in Tone. */
    juce::String currentFxKey() const;

private:
    friend class MainView;
    friend class GroupsController;
    void connect();
    void showGroupRack (const fx::FxState&);
    void publishAllGroupFxStates();
    void publishCurrentGroupFxState();
    void publishGroupFxState (int groupId);
    void publishGroupFxState (int groupId, const fx::FxState&);
    void publishGroupFxStateForKey (const juce::String& key, const fx::FxState&);
    void publishRackSlots (const juce::String& key, fx::RackType, const fx::FxState::Rack&);
    void publishInstrumentFxStates();
    /** Stores one field of a slot for its targets and sends what changed. */
    void applyFxSlotEdit (fx::RackType rack, int slot, const std::function<bool (fx::FxSlotState&)>& setField,
                          const std::function<void()>& sendInstrumentEdit);

    MainView& view;

    JUCE_DECLARE_NON_COPYABLE (EffectsController)
};
} // namespace orvella::ui
