#pragma once

#include "FX/EffectTypes.h"
#include "UI/FxRack/FxSlotComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** The effects page: the editor-side copy of the Send, Group and Master racks of the current context,
    one rack shown at a time in four slots. Slot edits leave as rack-addressed callbacks; the setters
    store and show values and never raise them. Message thread only. */
class FxRackPanel : public juce::Component
{
public:
    FxRackPanel();

    std::function<void (fx::RackType, int, fx::EffectType)> onEffectTypeChanged;
    std::function<void (fx::RackType, int, float)> onAmountChanged;
    std::function<void (fx::RackType, int, bool)> onEnabledChanged;
    std::function<void (fx::RackType, int, const float*)> onParametersChanged;

    void setRackType (int rack);
    int getRackType() const { return shownRack; }
    /** An empty name is "Group FX". */
    void setGroupName (const juce::String&);
    void setSlotEffectType (int rack, int slot, fx::EffectType);
    void setSlotAmount (int rack, int slot, float);
    void setSlotEnabled (int rack, int slot, bool);
    void setSlotParameters (int rack, int slot, const float* values);
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const;

    void updateTitles();
    void applyRackStyle();
    void refreshSlots();

    FxSlotComponent& getSlot (int index) { return slots[(size_t)juce::jlimit (0, 3, index)]; }

    void resized() override;

private:
    struct SlotState
    {
        fx::EffectType effect = fx::EffectType::none;
        float amount = 0.0f;
        bool enabled = true;
        fx::EffectParameterValues parameters{};
    };

    static int rackIndex (int rack) { return juce::jlimit (0, 2, rack); }
    SlotState& state (int rack, int slot) { return racks[(size_t)rackIndex (rack)][(size_t)slot]; }

    int shownRack = 0;
    juce::String groupName{ "Group FX" };
    std::array<FxSlotComponent, fx::numSlotsPerRack> slots;
    std::array<std::array<SlotState, fx::numSlotsPerRack>, fx::numRackTypes> racks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxRackPanel)
};

/** The title, colour and controls of a rack (any other value: "FX" with the Master rack's colour and controls). */
struct FxRackStyle
{
    juce::String title;
    juce::Colour colour;
    bool showAmount = false;
    bool hasOnOff = true;
};
FxRackStyle getFxRackStyle (int rack, const juce::String& groupName);
} // namespace orvella::ui
