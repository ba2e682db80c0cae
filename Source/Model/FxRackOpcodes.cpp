#include "Model/FxRackOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Model/GroupKeys.h"

#include <cmath>
#include <cstdlib>

namespace orvella::sfz
{
namespace
{
const char* rackPrefix (fx::RackType rack)
{
    switch (rack)
    {
        case fx::RackType::group:
            return "kelvane_group_fx";
        case fx::RackType::master:
            return "kelvane_master_fx";
        case fx::RackType::send:
        default:
            return "kelvane_send_fx";
    }
}

constexpr fx::RackType allRacks[] = { fx::RackType::send, fx::RackType::group, fx::RackType::master };

bool hasAnyGroupSlot (const SfzSection& section, const juce::StringArray& slotNames)
{
    for (const auto& name : slotNames)
        if (section.hasOpcode (name))
            return true;

    return false;
}
} // namespace

juce::String rackSlotOpcode (fx::RackType rack, int slot)
{
    return rackPrefix (rack) + juce::String (slot + 1);
}

juce::String rackEnabledOpcode (fx::RackType rack, int slot)
{
    return rackSlotOpcode (rack, slot) + "_enabled";
}

juce::String rackAmountOpcode (fx::RackType rack, int slot)
{
    return rackSlotOpcode (rack, slot) + "_amount";
}

juce::String rackParameterOpcode (fx::RackType rack, int slot, const fx::EffectParameterDescriptor& descriptor)
{
    return rackSlotOpcode (rack, slot) + "_" + descriptor.identifier;
}

juce::String effectTypeName (fx::EffectType type)
{
    switch (type)
    {
        case fx::EffectType::reverb:
            return "reverb";
        case fx::EffectType::delay:
            return "delay";
        case fx::EffectType::equaliser:
            return "eq";
        case fx::EffectType::phaser:
            return "phaser";
        case fx::EffectType::chorus:
            return "chorus";
        case fx::EffectType::compressor:
            return "compressor";
        case fx::EffectType::amplifier:
            return "amplifier";
        case fx::EffectType::none:
        default:
            return "none";
    }
}

fx::EffectType effectTypeFromName (const juce::String& name)
{
    const auto word = name.trim().toLowerCase();

    for (int type = 1; type < fx::numEffectTypes; ++type)
        if (word == effectTypeName (fx::effectTypeFromInt (type)))
            return fx::effectTypeFromInt (type);

    return fx::EffectType::none;
}

void writeRackOpcodes (SfzSection& section, fx::RackType rack, const fx::FxState& state)
{
    for (int slot = 0; slot < fx::numSlotsPerRack; ++slot)
    {
        const auto& slotState = state.getSlot (rack, slot);
        juce::StringArray staleParameters;

        for (int type = 1; type < fx::numEffectTypes; ++type)
            for (const auto& descriptor : fx::getEffectParameterDescriptors (fx::effectTypeFromInt (type)))
                staleParameters.addIfNotAlreadyThere (rackParameterOpcode (rack, slot, descriptor));

        section.removeOpcodes (staleParameters);

        if (slotState.effectType == fx::EffectType::none)
        {
            section.removeOpcode (rackSlotOpcode (rack, slot));
            section.removeOpcode (rackAmountOpcode (rack, slot));
            section.removeOpcode (rackEnabledOpcode (rack, slot));
            continue;
        }

        section.setOpcode (rackSlotOpcode (rack, slot), effectTypeName (slotState.effectType));

        if (rack == fx::RackType::send)
        {
            section.removeOpcode (rackEnabledOpcode (rack, slot));
            const auto amount =
                juce::jlimit (0.0, 1.0, std::isfinite (slotState.amount) ? (double)slotState.amount : 0.0);
            section.setOpcode (rackAmountOpcode (rack, slot), formatFixed (amount * 100.0, 2));
        }
        else
        {
            section.setOpcode (rackEnabledOpcode (rack, slot), slotState.enabled ? "1" : "0");
            section.removeOpcode (rackAmountOpcode (rack, slot));
        }

        const auto table = fx::getEffectParameterDescriptors (slotState.effectType);

        for (int i = 0; i < table.size; ++i)
            section.setOpcode (rackParameterOpcode (rack, slot, table[i]),
                               formatFixed ((double)slotState.parameters[(size_t)i], 4));
    }
}

void readRackOpcodes (const SfzSection& section, fx::RackType rack, fx::FxState& state)
{
    for (int slot = 0; slot < fx::numSlotsPerRack; ++slot)
    {
        auto& slotState = state.getSlot (rack, slot);

        if (section.hasOpcode (rackSlotOpcode (rack, slot)))
            slotState.effectType = effectTypeFromName (section.getOpcode (rackSlotOpcode (rack, slot)));

        if (rack != fx::RackType::send && section.hasOpcode (rackEnabledOpcode (rack, slot)))
            slotState.enabled = std::atoi (section.getOpcode (rackEnabledOpcode (rack, slot)).toRawUTF8()) != 0;

        slotState.parameters = fx::getDefaultEffectParameters (slotState.effectType);
        const auto table = fx::getEffectParameterDescriptors (slotState.effectType);

        for (int i = 0; i < table.size; ++i)
        {
            const auto name = rackParameterOpcode (rack, slot, table[i]);

            if (!section.hasOpcode (name))
                continue;

            const auto value = section.getOpcode (name).getDoubleValue();

            // Parameters are stored unclamped, but must stay representable as floats.
            if (std::isfinite (value))
                slotState.parameters[(size_t)i] = toFloat (value);
        }

        if (rack == fx::RackType::send && section.hasOpcode (rackAmountOpcode (rack, slot)))
        {
            const auto amount = section.getOpcode (rackAmountOpcode (rack, slot)).getDoubleValue() / 100.0;

            if (std::isfinite (amount))
                slotState.amount = (float)juce::jlimit (0.0, 1.0, amount);
        }
    }
}

const SfzSection* findGlobalSection (const SfzDocument& document)
{
    for (const auto& section : document.sections)
        if (section.type == SfzSectionType::Global)
            return &section;

    return nullptr;
}

SfzSection* findGlobalSection (SfzDocument& document)
{
    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Global)
            return &section;

    return nullptr;
}

SfzSection& findOrAddGlobalSection (SfzDocument& document)
{
    if (auto* global = findGlobalSection (document))
        return *global;

    return document.insertSection (0, SfzSectionType::Global, 0);
}

fx::FxState readGlobalFxState (const SfzDocument& document)
{
    fx::FxState state;
    state.reset();

    if (const auto* global = findGlobalSection (document))
        for (auto rack : allRacks)
            readRackOpcodes (*global, rack, state);

    return state;
}

std::map<juce::String, fx::FxState> readGroupFxStates (const SfzDocument& document,
                                                       const InstrumentStructure& structure)
{
    std::map<juce::String, fx::FxState> byGroup;
    int number = 0;
    juce::StringArray slotNames; // made once: most groups have no slot
    for (int slot = 0; slot < fx::numSlotsPerRack; ++slot)
        slotNames.add (rackSlotOpcode (fx::RackType::group, slot));

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Group)
            continue;

        ++number;

        if (!hasAnyGroupSlot (section, slotNames))
            continue;

        fx::FxState state;
        state.reset();
        readRackOpcodes (section, fx::RackType::group, state);
        byGroup[makeGroupKey (number)] = state;
    }

    if (structure.kind != InstrumentPlaybackMode::Drums)
        return byGroup;

    std::map<juce::String, fx::FxState> byNote;

    for (const auto& note : structure.notes)
    {
        const auto noteKey = makeNoteKey (note.note);

        if (byNote.count (noteKey) > 0)
            continue;

        for (const auto& layer : note.layers)
        {
            std::vector<int> candidates{ layer.groupId };
            candidates.insert (candidates.end(), layer.groupIds.begin(), layer.groupIds.end());
            const fx::FxState* found = nullptr;

            for (auto candidate : candidates)
            {
                if (candidate <= 0)
                    continue;

                if (const auto entry = byGroup.find (makeGroupKey (candidate)); entry != byGroup.end())
                {
                    found = &entry->second;
                    break;
                }
            }

            if (found != nullptr)
            {
                byNote[noteKey] = *found;
                break;
            }
        }
    }

    return byNote;
}

void writeGlobalFxOpcodes (SfzDocument& document, const fx::FxState& state)
{
    auto& global = findOrAddGlobalSection (document);

    for (auto rack : allRacks)
        writeRackOpcodes (global, rack, state);
}

void writeGroupFxOpcodes (SfzSection& group, const fx::FxState& state)
{
    writeRackOpcodes (group, fx::RackType::group, state);

    for (int slot = 0; slot < fx::numSlotsPerRack; ++slot)
        if (state.getSlot (fx::RackType::group, slot).effectType == fx::EffectType::none)
            group.setOpcode (rackSlotOpcode (fx::RackType::group, slot), "none");
}
} // namespace orvella::sfz
