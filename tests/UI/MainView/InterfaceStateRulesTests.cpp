#include "UI/MainView/InterfaceStateRules.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;

namespace
{
EditorDefaults someDefaults (bool fromFile)
{
    EditorDefaults d;
    d.panel.triggerChoice = 2;
    d.panel.transpose = 3;
    d.sound.ampEnvelope.decay1 = 0.3f;
    d.sound.ampEnvelope.sustain1 = 0.4f;
    d.sound.ampEnvelope.sustain2 = 0.5f;
    d.sound.ampEnvelope.release = 0.7f;
    d.ampEnvelopeOverride = false;
    d.filterEnvelopeOverride = true;
    d.fromFile = fromFile;
    return d;
}
} // namespace

TEST (InterfaceStateRules, DrumNotesStartAsOneShotHitsUnlessTheDefaultsFileSaysOtherwise)
{
    const std::array<float, 4> sends{ 0.1f, 0.2f, 0.3f, 0.4f };

    const auto builtIn = drumNoteDefaults (someDefaults (false), sends);
    EXPECT_EQ (builtIn.panel.triggerChoice, 5);
    EXPECT_EQ (builtIn.panel.transpose, 3);
    EXPECT_EQ (builtIn.panel.sends, sends);
    EXPECT_FLOAT_EQ (builtIn.sound.ampEnvelope.decay1, 1.0f);
    EXPECT_FLOAT_EQ (builtIn.sound.ampEnvelope.sustain1, 1.0f);
    EXPECT_FLOAT_EQ (builtIn.sound.ampEnvelope.sustain2, 1.0f);
    EXPECT_FLOAT_EQ (builtIn.sound.ampEnvelope.release, 0.05f);
    EXPECT_TRUE (builtIn.ampEnvelopeOverride);
    EXPECT_TRUE (builtIn.filterEnvelopeOverride);

    const auto fromFile = drumNoteDefaults (someDefaults (true), sends);
    EXPECT_EQ (fromFile.panel.triggerChoice, 2);
    EXPECT_EQ (fromFile.panel.sends, sends);
    EXPECT_FLOAT_EQ (fromFile.sound.ampEnvelope.decay1, 0.3f);
    EXPECT_FLOAT_EQ (fromFile.sound.ampEnvelope.release, 0.7f);
    EXPECT_FALSE (fromFile.ampEnvelopeOverride);
}

TEST (InterfaceStateRules, AGroupGetsDefaultsOnlyWhereItHasNone)
{
    GroupSettingsStore store;
    fx::FxState instrumentFx;
    instrumentFx.reset();
    instrumentFx.racks[1][2].amount = 0.6f;
    store.panelStates[4].transpose = -7;
    store.ampEnvelopeOverrides[4] = true;

    const auto defaults = someDefaults (false);
    for (const auto id : { 4, 0, -2 })
        ensureGroupSettings (id, store, defaults, instrumentFx);

    EXPECT_EQ (store.panelStates.at (4).transpose, -7);
    EXPECT_TRUE (store.ampEnvelopeOverrides.at (4));
    EXPECT_FLOAT_EQ (store.soundSettings.at (4).ampEnvelope.decay1, 0.3f);
    EXPECT_FLOAT_EQ (store.fxStates.at (4).racks[1][2].amount, 0.6f);
    EXPECT_TRUE (store.filterEnvelopeOverrides.at (4));
    EXPECT_EQ (store.panelStates.size(), 1u) << "ids of 0 and below are no groups";
    EXPECT_EQ (store.fxStates.size(), 1u);
}

TEST (InterfaceStateRules, NoteRackKeys)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "note:36", 36 },
        { "note:0", 0 },
        { "note:127", 127 },
        { "note:128", std::nullopt },
        { "note:", std::nullopt },
        { "note:3a", std::nullopt },
        { "note:-1", std::nullopt },
        { "note: 36", std::nullopt },
        { "Note:36", std::nullopt },
        { "36", std::nullopt },
        { "note:00000000000036", 36 },
        { "note:99999999999", std::nullopt },
    };
    for (const auto& [key, note] : cases)
        EXPECT_EQ (parseNoteFxKey (key), note) << key;
}
