#include "UI/FxRack/FxRackPanel.h"
#include "UI/Common/UiScale.h"

#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
bool validSlot (int slot)
{
    return slot >= 0 && slot < fx::numSlotsPerRack;
}
} // namespace

FxRackStyle getFxRackStyle (int rack, const juce::String& groupName)
{
    switch (rack)
    {
        case 0:
            return { "Send FX", palette::sendRackAccent, true, false };
        case 1:
            return { groupName.isEmpty() ? juce::String ("Group FX") : groupName, theme::groupRackAccent, false, true };
        case 2:
            return { "Master FX", palette::masterRackAccent, false, true };
        default:
            return { "FX", palette::masterRackAccent, false, true };
    }
}

FxRackPanel::FxRackPanel()
{
    for (int i = 0; i < fx::numSlotsPerRack; ++i)
    {
        auto& slot = slots[(size_t)i];
        slot.setAccentColour (palette::neutralGrey);

        slot.onEffectTypeChanged = [this, i] (fx::EffectType type)
        {
            auto& s = state (shownRack, i);
            s.effect = type;
            s.parameters = fx::getDefaultEffectParameters (type);
            slots[(size_t)i].setParameters (type, s.parameters.data());
            const auto rack = (fx::RackType)shownRack;
            const auto parameters = s.parameters;
            if (onEffectTypeChanged)
                onEffectTypeChanged (rack, i, type);
            if (onParametersChanged)
                onParametersChanged (rack, i, parameters.data());
        };
        slot.onAmountChanged = [this, i] (float amount)
        {
            state (shownRack, i).amount = amount;
            if (onAmountChanged)
                onAmountChanged ((fx::RackType)shownRack, i, amount);
        };
        slot.onEnabledChanged = [this, i] (bool on)
        {
            state (shownRack, i).enabled = on;
            if (onEnabledChanged)
                onEnabledChanged ((fx::RackType)shownRack, i, on);
        };
        slot.onParametersChanged = [this, i] (const float* values)
        {
            auto& s = state (shownRack, i);
            std::copy (values, values + fx::numEffectParameters, s.parameters.begin());
            if (onParametersChanged)
                onParametersChanged ((fx::RackType)shownRack, i, values);
        };
        addAndMakeVisible (slot);
    }

    updateTitles();
    applyRackStyle();
    refreshSlots();
}

void FxRackPanel::setRackType (int rack)
{
    if (rack == shownRack)
        return;
    shownRack = rack;
    updateTitles();
    applyRackStyle();
    refreshSlots();
}

void FxRackPanel::setGroupName (const juce::String& name)
{
    const auto newName = name.isEmpty() ? juce::String ("Group FX") : name;
    if (newName == groupName)
        return;
    groupName = newName;
    updateTitles();
}

void FxRackPanel::setSlotEffectType (int rack, int slot, fx::EffectType type)
{
    if (!validSlot (slot))
        return;
    state (rack, slot).effect = type;
    if (rackIndex (rack) == rackIndex (shownRack))
        slots[(size_t)slot].setEffectType (type);
}

void FxRackPanel::setSlotAmount (int rack, int slot, float amount)
{
    if (!validSlot (slot))
        return;
    amount = std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f;
    state (rack, slot).amount = amount;
    if (rackIndex (rack) == rackIndex (shownRack))
        slots[(size_t)slot].setAmount (amount);
}

void FxRackPanel::setSlotEnabled (int rack, int slot, bool on)
{
    if (!validSlot (slot))
        return;
    state (rack, slot).enabled = on;
    if (rackIndex (rack) == rackIndex (shownRack))
        slots[(size_t)slot].setSlotEnabled (on, false);
}

void FxRackPanel::setSlotParameters (int rack, int slot, const float* values)
{
    if (!validSlot (slot) || values == nullptr)
        return;
    auto& s = state (rack, slot);
    std::copy (values, values + fx::numEffectParameters, s.parameters.begin());
    if (rackIndex (rack) == rackIndex (shownRack))
        slots[(size_t)slot].setParameters (s.effect, s.parameters.data());
}

float FxRackPanel::getScale() const
{
    return findUiScale (*this);
}

void FxRackPanel::updateTitles()
{
    const auto title = getFxRackStyle (shownRack, groupName).title;
    for (int i = 0; i < fx::numSlotsPerRack; ++i)
        slots[(size_t)i].setCaption (title + " " + juce::String (i + 1));
}

void FxRackPanel::applyRackStyle()
{
    const auto style = getFxRackStyle (shownRack, groupName);
    for (auto& slot : slots)
    {
        slot.setAccentColour (style.colour);
        slot.setCaptionColour (style.colour);
        slot.setShowAmount (style.showAmount);
        slot.setHasOnOff (style.hasOnOff);
    }
}

void FxRackPanel::refreshSlots()
{
    for (int i = 0; i < fx::numSlotsPerRack; ++i)
    {
        auto& s = state (shownRack, i);
        auto& slot = slots[(size_t)i];
        slot.setEffectType (s.effect);
        slot.setAmount (s.amount);
        slot.setSlotEnabled (s.enabled, false);
        slot.setParameters (s.effect, s.parameters.data());
    }
}

void FxRackPanel::resized()
{
    const auto scale = getScale();
    const int left = std::max (1, roundHalfAwayFromZero (50.0 * scale));
    const int right = std::max (1, roundHalfAwayFromZero (24.0 * scale));
    const int w = getWidth() - left - right;
    const int H = getHeight();
    if (w <= 0 || H <= 0)
        return;

    const int quarter = H / 4;
    for (int i = 0; i < fx::numSlotsPerRack; ++i)
        slots[(size_t)i].setBounds (left, i * quarter, w, i < 3 ? quarter : H - 3 * quarter);
}
} // namespace orvella::ui
