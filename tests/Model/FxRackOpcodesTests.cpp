#include "Document/SfzReader.h"
#include "Model/FxRackOpcodes.h"

#include <gtest/gtest.h>

using orvella::fx::EffectType;
using orvella::fx::FxState;
using orvella::fx::RackType;
using orvella::sfz::SfzDocument;
using orvella::sfz::SfzSection;
using orvella::sfz::SfzSectionType;

namespace
{
SfzDocument documentOf (const juce::String& text)
{
    return orvella::sfz::parseSfzText (text, {}).document;
}

FxState emptyState()
{
    FxState state;
    state.reset();
    return state;
}

void putEffect (FxState& state, RackType rack, int slot, EffectType type)
{
    auto& s = state.getSlot (rack, slot);
    s.effectType = type;
    s.parameters = orvella::fx::getDefaultEffectParameters (type);
}

TEST (FxRackOpcodes, SendReverbWritesPercentAndFourDecimals)
{
    auto state = emptyState();
    putEffect (state, RackType::send, 0, EffectType::reverb);
    state.getSlot (RackType::send, 0).amount = 0.2f;
    state.getSlot (RackType::send, 0).parameters[1] = 3.3f;

    SfzSection global (SfzSectionType::Global, 0);
    orvella::sfz::writeRackOpcodes (global, RackType::send, state);

    EXPECT_EQ (global.getOpcode ("kelvane_send_fx1"), "reverb");
    EXPECT_EQ (global.getOpcode ("kelvane_send_fx1_amount"), "20.00");
    EXPECT_FALSE (global.hasOpcode ("kelvane_send_fx1_enabled"));
    EXPECT_EQ (global.getOpcode ("kelvane_send_fx1_late_pre"), "50.0000");
    EXPECT_EQ (global.getOpcode ("kelvane_send_fx1_time"), "3.3000");
    EXPECT_EQ (global.getOpcode ("kelvane_send_fx1_mix"), "100.0000");
    EXPECT_EQ (global.opcodes.size(), 8u);

    auto read = emptyState();
    orvella::sfz::readRackOpcodes (global, RackType::send, read);
    const auto& slot = read.getSlot (RackType::send, 0);
    EXPECT_EQ (slot.effectType, EffectType::reverb);
    EXPECT_FLOAT_EQ (slot.amount, 0.2f);

    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR (slot.parameters[i], state.getSlot (RackType::send, 0).parameters[i], 1.0e-4) << i;
}

TEST (FxRackOpcodes, ChangingTheEffectRemovesTheOldParameters)
{
    auto state = emptyState();
    putEffect (state, RackType::master, 0, EffectType::delay);
    SfzSection global (SfzSectionType::Global, 0);
    orvella::sfz::writeRackOpcodes (global, RackType::master, state);
    ASSERT_TRUE (global.hasOpcode ("kelvane_master_fx1_feedback"));

    putEffect (state, RackType::master, 0, EffectType::chorus);
    state.getSlot (RackType::master, 0).enabled = false;
    orvella::sfz::writeRackOpcodes (global, RackType::master, state);

    for (auto* gone : { "time", "difference", "feedback", "mod_amt" })
        EXPECT_FALSE (global.hasOpcode (juce::String ("kelvane_master_fx1_") + gone)) << gone;

    EXPECT_EQ (global.getOpcode ("kelvane_master_fx1"), "chorus");
    EXPECT_EQ (global.getOpcode ("kelvane_master_fx1_enabled"), "0");
    EXPECT_EQ (global.getOpcode ("kelvane_master_fx1_warmth"), "3.0000");
    EXPECT_EQ (global.getOpcode ("kelvane_master_fx1_mix"), "50.0000");
    EXPECT_FALSE (global.hasOpcode ("kelvane_master_fx1_amount"));

    putEffect (state, RackType::master, 0, EffectType::none);
    orvella::sfz::writeRackOpcodes (global, RackType::master, state);
    EXPECT_TRUE (global.opcodes.empty());
}

TEST (FxRackOpcodes, ReadingSlots)
{
    const auto document = documentOf ("<global> kelvane_group_fx1=EQ kelvane_group_fx1_enabled=true "
                                      "kelvane_group_fx1_amount=50 kelvane_send_fx2=delay kelvane_send_fx2_amount=150 "
                                      "kelvane_send_fx3=chorus kelvane_send_fx3_amount=-5 kelvane_master_fx4=flanger "
                                      "kelvane_send_fx2_time=nan\n"
                                      "<global> kelvane_master_fx1=reverb");
    const auto state = orvella::sfz::readGlobalFxState (document);

    const auto& eq = state.getSlot (RackType::group, 0);
    EXPECT_EQ (eq.effectType, EffectType::equaliser);
    EXPECT_FALSE (eq.enabled);
    EXPECT_EQ (eq.amount, 0.0f);
    EXPECT_EQ (eq.parameters, orvella::fx::getDefaultEffectParameters (EffectType::equaliser));

    EXPECT_EQ (state.getSlot (RackType::send, 1).amount, 1.0f);
    EXPECT_EQ (state.getSlot (RackType::send, 1).parameters[0], 500.0f);
    EXPECT_EQ (state.getSlot (RackType::send, 2).amount, 0.0f);
    EXPECT_EQ (state.getSlot (RackType::master, 3).effectType, EffectType::none);
    EXPECT_EQ (state.getSlot (RackType::master, 0).effectType, EffectType::none);
}

TEST (FxRackOpcodes, GlobalRacksGoIntoTheFirstGlobalSection)
{
    auto document = documentOf ("<control> default_path=x/\n<group>\n<region> sample=a.wav");
    auto state = emptyState();
    putEffect (state, RackType::send, 0, EffectType::reverb);
    putEffect (state, RackType::group, 1, EffectType::compressor);
    orvella::sfz::writeGlobalFxOpcodes (document, state);

    ASSERT_EQ (document.sections.size(), 4u);
    EXPECT_EQ (document.sections[0].type, SfzSectionType::Global);
    EXPECT_EQ (document.sections[1].type, SfzSectionType::Control);
    EXPECT_EQ (orvella::sfz::readGlobalFxState (document), state);
}

TEST (FxRackOpcodes, PerGroupRacksReadBackIntoTheSameMap)
{
    auto document = documentOf ("<group> group_label=A\n<group> group_label=B\n<group>\n<group> group_label=D");
    auto second = emptyState();
    putEffect (second, RackType::group, 0, EffectType::phaser);
    second.getSlot (RackType::group, 0).parameters[0] = 2.25f;
    auto fourth = emptyState();
    putEffect (fourth, RackType::group, 3, EffectType::amplifier);
    fourth.getSlot (RackType::group, 3).enabled = false;

    orvella::sfz::writeGroupFxOpcodes (document.sections[1], second);
    orvella::sfz::writeGroupFxOpcodes (document.sections[3], fourth);
    EXPECT_EQ (document.sections[1].getOpcode ("kelvane_group_fx2"), "none");

    const auto read = orvella::sfz::readGroupFxStates (document, orvella::InstrumentStructure());
    const std::map<juce::String, FxState> expected{ { "__orvella_group_2", second }, { "__orvella_group_4", fourth } };
    EXPECT_EQ (read, expected);
}

TEST (FxRackOpcodes, DrumNotesTakeTheFirstLayerGroupWithARack)
{
    auto document = documentOf ("<group>\n<group> kelvane_group_fx1=delay\n<group> kelvane_group_fx1=eq");
    orvella::InstrumentStructure structure;
    structure.kind = orvella::InstrumentPlaybackMode::Drums;
    orvella::InstrumentStructure::NoteEntry note (36);
    note.layers.resize (2);
    note.layers[0].groupId = 1;
    note.layers[1].groupIds = { 0, 2 };
    structure.notes.push_back (note);
    structure.notes.push_back (note); // a second entry for the same note keeps the first state
    structure.notes.back().layers[1].groupIds = { 3 };

    const auto read = orvella::sfz::readGroupFxStates (document, structure);
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read.at ("note:36").getSlot (RackType::group, 0).effectType, EffectType::delay);
}
} // namespace
