#include "UI/MainView/MainView.h"
#include "UI/MainView/ProcessClipboards.h"
#include "../UiTestKit.h"
#include "RecordingMainViewCallbacks.h"
#include "RelativeKnobDrag.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;
using orvella::ui::testing::RecordingMainViewCallbacks;
using orvella::ui::testing::chooseMenuItem;
using orvella::ui::testing::isCommandActive;

namespace
{
struct RegionRow
{
    int cc = -1, low = 0, high = 127, position = 0;
};

/** One drum note whose layer i holds the regions given for it (indices counted over all layers). */
InstrumentStructure drumKit (const std::vector<std::vector<RegionRow>>& layers, int note = 60)
{
    InstrumentStructure s;
    s.kind = InstrumentPlaybackMode::Drums;
    InstrumentStructure::NoteEntry entry (note);
    for (size_t i = 0; i < layers.size(); ++i)
    {
        InstrumentStructure::LayerEntry layer;
        layer.groupId = (int)i + 1;
        layer.groupIds = { (int)i + 1 };
        for (const auto& row : layers[i])
        {
            RegionEditState r;
            r.regionIndex = (int)s.regions.size();
            r.ccNumber = row.cc;
            r.ccLow = row.low;
            r.ccHigh = row.high;
            r.roundRobinPosition = row.position;
            layer.regions.push_back (r.regionIndex);
            s.regions.push_back (r);
        }
        entry.layers.push_back (layer);
    }
    s.notes.push_back (entry);
    return s;
}

std::vector<int> positions (const InstrumentStructure& s)
{
    std::vector<int> result;
    for (const auto& r : s.regions)
        result.push_back (r.roundRobinPosition);
    return result;
}

class MainViewDrumNotesTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editor.install (view);
        ProcessClipboards::get().noteSettings.clear();
        ProcessClipboards::get().editorNoteSettings.clear();
    }
    void TearDown() override { closeOpenValueEditor(); }

    void showDrums (const InstrumentStructure& s, std::vector<int> notes = { 60 }, int focus = 60)
    {
        view.setPlaybackMode (InstrumentPlaybackMode::Drums);
        view.setInstrumentStructure (s);
        view.selectDrumNotes (focus, notes);
    }

    /** Clicks the last layer, then Shift-clicks the focused one (the first). No click selects no layer: that
        one is set as a change of note leaves it. */
    void selectLayers (const std::vector<int>& layers, int focus)
    {
        auto& strip = view.getGroupsPanel().getDrumLayerStrip();
        if (layers.empty())
        {
            strip.setSelectedIndices ({}, -1);
            view.setCurrentLayer (-1);
            return;
        }
        ASSERT_EQ (focus, layers.front());
        MouseDriver mouse (strip);
        mouse.press (strip.rowBounds (layers.back()).getCentre().toFloat());
        mouse.release();
        if (layers.size() > 1)
        {
            mouse.press (strip.rowBounds (focus).getCentre().toFloat(),
                         juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
            mouse.release();
        }
        ASSERT_EQ (strip.getSelectedIndices(), layers);
        ASSERT_EQ (view.getCurrentLayer(), focus);
    }

    MainView view;
    RecordingMainViewCallbacks editor;
};
} // namespace

TEST_F (MainViewDrumNotesTest, PlayedKeysPreviewWithTheirVelocityInMidiSteps)
{
    // Exact velocities, some beyond any press, so the keyboard's report is made here (a press on a key is
    // GroupsPanelKeyboardTest's).
    const std::pair<float, int> cases[] = { { 0.5f, 64 }, { 0.0f, 1 }, { 1.0f, 127 }, { 0.003f, 1 }, { 1.4f, 127 } };
    for (const auto& [velocity, midi] : cases)
    {
        editor.clear();
        view.getGroupsPanel().onDrumNotePlayed (38, velocity);
        EXPECT_EQ (editor.calls, std::vector<juce::String>{ "onKeyboardNoteOn(38, " + juce::String (midi) + ")" })
            << velocity;
    }
    view.getGroupsPanel().onDrumNoteReleased (38);
    EXPECT_EQ (editor.calls.back(), "onKeyboardNoteOff(38)");
}

TEST_F (MainViewDrumNotesTest, SendEditsReachEverySelectedNoteWithinRange)
{
    auto& panel = view.getGroupsPanel();

    // Tone mode has no sends: the knobs are hidden, and a report from one changes nothing.
    EXPECT_FALSE (panel.getSendKnob (2).isVisible());
    panel.onSendLevelChanged (2, 0.5f);
    EXPECT_TRUE (editor.calls.empty());

    InstrumentStructure kit;
    kit.kind = InstrumentPlaybackMode::Drums;
    kit.notes = { InstrumentStructure::NoteEntry (36), InstrumentStructure::NoteEntry (38) };
    showDrums (kit, { 36, 38 }, 36);
    editor.clear();

    ASSERT_TRUE (panel.getSendKnob (2).isVisible());
    ASSERT_TRUE (typeIntoValueEditor (panel.getSendKnob (2), { 10.0f, 10.0f }, "130"));
    EXPECT_FLOAT_EQ (view.getGroupSettingsPanel().getState().sends[2], 1.0f);
    EXPECT_EQ (panel.getSendKnob (2).getValueText(), "100%");
    EXPECT_EQ (
        editor.callsNamed ("onDrumNoteRuntimeSettingsChanged"),
        (std::vector<juce::String>{ "onDrumNoteRuntimeSettingsChanged(36)", "onDrumNoteRuntimeSettingsChanged(38)" }));

    // Both notes hold the clamped level (read back through a copy of their settings).
    ASSERT_TRUE (view.copyDrumNoteSettings (36, true));
    const auto& copied = ProcessClipboards::get().editorNoteSettings;
    ASSERT_EQ (copied.size(), 2u);
    for (const auto& entry : copied)
        EXPECT_FLOAT_EQ (entry.settings.panelState.sends[2], 1.0f) << entry.settings.group.key;

    // Sends past the four knobs change nothing (no knob can report them).
    editor.clear();
    panel.onSendLevelChanged (4, 0.2f);
    panel.onSendLevelChanged (-1, 0.2f);
    EXPECT_TRUE (editor.calls.empty());
}

TEST_F (MainViewDrumNotesTest, CopiedNotesPasteAsABlockThatKeepsItsSpacing)
{
    InstrumentStructure kit;
    kit.kind = InstrumentPlaybackMode::Drums;
    for (int n : { 36, 38, 42, 60, 62, 66 })
        kit.notes.push_back (InstrumentStructure::NoteEntry (n));
    showDrums (kit, { 36, 38, 42 }, 36);
    auto& settings = view.getGroupSettingsPanel();
    EXPECT_FALSE (isCommandActive (view, commands::pasteDrumNoteSettings));

    // Each source note gets a transpose of its own so that the paste can be followed.
    for (int n : { 36, 38, 42 })
    {
        view.selectDrumNote (n);
        auto state = settings.getState();
        state.transpose = n - 30;
        state.roundRobinChoice = 2;
        settings.setState (state);
        view.handleGroupSettingsChanged();
    }
    view.selectDrumNotes (36, { 36, 38, 42 });
    // The clicked note is in the selection.
    chooseMenuItem (view.getGroupsPanel().buildDrumNoteMenu (38), "Copy Settings");
    EXPECT_TRUE (isCommandActive (view, commands::pasteDrumNoteSettings));
    EXPECT_FALSE (view.hasCopiedDrumNoteSettings (true)); // the editor's list is another one

    struct Case
    {
        int start;
        bool pasted;
        std::vector<int> notes;
    };
    const Case cases[] = { { 122, false, { 36, 38, 42 } }, { 60, true, { 60, 62, 66 } } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (view.pasteDrumNoteSettings (c.start, false), c.pasted) << c.start;
        EXPECT_EQ (view.getSelectedNotes(), c.notes) << c.start;
    }
    EXPECT_EQ (view.getCurrentNote(), 60);

    ASSERT_TRUE (view.copyDrumNoteSettings (60, true));
    const auto& pasted = ProcessClipboards::get().editorNoteSettings;
    ASSERT_EQ (pasted.size(), 3u);
    const int sources[] = { 36, 38, 42 };
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& state = pasted[i].settings.panelState;
        const auto note = pasted[i].settings.group.key;
        EXPECT_EQ (state.transpose, sources[i] - 30) << note;
        EXPECT_NE (state.roundRobinChoice, 2) << note; // and its own round robin
    }
}

TEST_F (MainViewDrumNotesTest, LayerTriggerEditsAreSetOrMovedAndDifferencesShowAsMixed)
{
    // Layers 0 and 1 on controller 1 with different ranges, layer 2 not selected.
    showDrums (drumKit ({ { { 1, 0, 63 }, { 1, 0, 63 } }, { { 1, 64, 127 } }, { { 5, 0, 127 } } }));
    auto& settings = view.getGroupSettingsPanel();
    settings.setDrumModeActive (true);
    selectLayers ({ 0, 1 }, 0);

    const GroupSettingsPanel::DrumCcChange highOnly{ false, false, true, false, false };
    auto state = settings.getState();

    struct Case
    {
        const char* what;
        bool relative;
        int high;
        std::vector<int> highs; // per region
    };
    const Case cases[] = {
        // The reference (layer 0) moves 63 -> 73: every selected layer moves by 10, layer 1 stops at 127.
        { "relative", true, 73, { 73, 73, 127, 127 } },
        { "absolute", false, 100, { 100, 100, 100, 127 } },
    };
    for (const auto& c : cases)
    {
        std::optional<RelativeKnobDrag> drag;
        if (c.relative)
            drag.emplace();
        state.ccHigh = c.high;
        EXPECT_TRUE (view.applyDrumLayerTriggerChange (state, highOnly)) << c.what;
        std::vector<int> highs;
        for (const auto& r : view.getInstrumentStructure().regions)
            highs.push_back (r.ccHigh);
        EXPECT_EQ (highs, c.highs) << c.what;
    }
    EXPECT_EQ (editor.callsNamed ("onRegionsEdited"),
               (std::vector<juce::String>{ "onRegionsEdited(2)", "onRegionsEdited(3)" }));

    // The lows differ between the two layers (0 and 64): that control reads "MUL", the others their value.
    view.showDrumLayerTriggerValues();
    EXPECT_EQ (settings.getState().ccHigh, 100);
    auto* low = dynamic_cast<EnvelopeParameterControl*> (settings.findChildWithID ("ccLow"));
    auto* high = dynamic_cast<EnvelopeParameterControl*> (settings.findChildWithID ("ccHigh"));
    ASSERT_TRUE (low != nullptr && high != nullptr);
    EXPECT_EQ (low->getValueText(), "MUL");
    EXPECT_NE (high->getValueText(), "MUL");
    writeSnapshot (paintComponent (settings), "MainViewDrumLayerTriggerMixed");

    // An edit the engine refuses does not stay on screen.
    editor.regionEditResult = false;
    state.ccHigh = 90;
    EXPECT_FALSE (view.applyDrumLayerTriggerChange (state, highOnly));
    EXPECT_EQ (view.getInstrumentStructure().regions[0].ccHigh, 100);
    EXPECT_EQ (view.getInstrumentStructure().regions[2].ccHigh, 100);
}

TEST_F (MainViewDrumNotesTest, LayerRoundRobinPositions)
{
    struct Case
    {
        const char* what;
        InstrumentStructure kit;
        std::vector<int> layers;
        bool relative;
        int position;
        std::vector<int> positions;
    };
    const Case cases[] = {
        // Layer 1 shares layer 0's trigger and played always: it joins the turn at 1; layer 2 has another.
        { "position 3 from 1",
          drumKit ({ { { 1, 0, 63, 1 } }, { { 1, 0, 63, 0 } }, { { 2, 0, 63, 0 } } }),
          { 0 },
          false,
          3,
          { 3, 1, 0 } },
        { "relative 2 -> 4", drumKit ({ { { -1, 0, 127, 2 }, { -1, 0, 127, 3 } } }), { 0 }, true, 4, { 4, 5 } },
        { "no layer selected", drumKit ({ { { 1, 0, 63, 1 } } }), {}, false, 3, { 1 } },
    };
    for (const auto& c : cases)
    {
        showDrums (c.kit);
        selectLayers (c.layers, c.layers.empty() ? -1 : c.layers.front());
        editor.clear();
        {
            std::optional<RelativeKnobDrag> drag;
            if (c.relative)
                drag.emplace();
            if (c.layers.empty())
                EXPECT_FALSE (view.getGroupSettingsPanel().findChildWithID ("rrPosition")->isEnabled())
                    << "without a layer there is no position to type";
            else
                EXPECT_TRUE (ui::testing::typeRoundRobinPosition (view, c.position)) << c.what;
        }
        EXPECT_EQ (positions (view.getInstrumentStructure()), c.positions) << c.what;
        EXPECT_EQ (editor.callsNamed ("onRegionsEdited").size(), c.layers.empty() ? 0u : 1u) << c.what;
    }

    // Refused by the engine: the positions go back.
    showDrums (drumKit ({ { { 1, 0, 63, 1 } } }));
    selectLayers ({ 0 }, 0);
    editor.regionEditResult = false;
    ASSERT_TRUE (ui::testing::typeRoundRobinPosition (view, 3));
    EXPECT_EQ (positions (view.getInstrumentStructure()), std::vector<int>{ 1 });
}

TEST_F (MainViewDrumNotesTest, LayersMoveThroughTheEngineAndARefusalPutsThemBack)
{
    auto kit = drumKit ({ { {} }, { {} }, { {} } });
    kit.notes[0].layers[1].name = "Snap";
    showDrums (kit);
    selectLayers ({ 0 }, 0);

    // Past the last possible slot nothing moves and the engine is not asked.
    EXPECT_FALSE (view.moveDrumLayers ({ 0 }, 3));
    EXPECT_TRUE (editor.callsNamed ("onDrumLayerOrderChanged").empty());

    // The engine refuses (the recording editor answers no structure): the order and names are as before.
    // A Ctrl drag takes the first layer past the last.
    auto& strip = view.getGroupsPanel().getDrumLayerStrip();
    const auto names = strip.getLayerNames();
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier;
    MouseDriver mouse (strip);
    mouse.press (strip.rowBounds (0).getCentre().toFloat(), ctrl);
    mouse.dragTo (strip.rowBounds (2).getCentre().toFloat().translated (0.0f, 0.4f * (float)strip.rowBounds (2).getHeight()),
                  ctrl);
    mouse.release();
    EXPECT_EQ (strip.getLayerNames(), names);
    EXPECT_EQ (editor.callsNamed ("onDrumLayerOrderChanged"),
               std::vector<juce::String>{ "onDrumLayerOrderChanged(3)" });
    EXPECT_EQ (view.getInstrumentStructure().notes[0].layers[0].name, "");

    // Taken: the engine hears each group's new place, and unnamed layers are named by where they stood.
    std::vector<DrumLayerGroupOrder> heard;
    editor.onDrumLayerOrderChanged = [this, &heard] (const std::vector<DrumLayerGroupOrder>& order)
    {
        heard = order;
        return std::optional<InstrumentStructure> (view.getInstrumentStructure());
    };
    EXPECT_TRUE (view.moveDrumLayers ({ 0 }, 2));
    ASSERT_EQ (heard.size(), 3u);
    const int layerOfGroup[] = { 2, 0, 1 }; // groups 1, 2, 3 now stand at 2, 0, 1
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (heard[i].group, (int)i + 1);
        EXPECT_EQ (heard[i].note, 60);
        EXPECT_EQ (heard[i].position, layerOfGroup[i]) << i;
    }
    const auto& layers = view.getInstrumentStructure().notes[0].layers;
    EXPECT_EQ (layers[0].name, "Snap");
    EXPECT_EQ (layers[1].name, "Layer 3");
    EXPECT_EQ (layers[2].name, "Layer 1");
}

TEST_F (MainViewDrumNotesTest, DrumNoteLanesBecomeARandomFamilyUnlessTheEngineRefuses)
{
    auto kit = drumKit ({});
    kit.notes[0].roundRobinCopies.resize (3);
    showDrums (kit);
    auto state = view.getGroupSettingsPanel().getState();
    state.roundRobinChoice = 3;

    EXPECT_FALSE (view.applyRoundRobinChange (state)); // the recording editor refuses
    EXPECT_EQ (view.getInstrumentStructure().notes[0].roundRobinCopies[2].hirand, 1.0);
    EXPECT_EQ (view.getInstrumentStructure().notes[0].roundRobinCopies[2].mode, 0);

    editor.onRoundRobinStructureChanged = [] (const InstrumentStructure& s)
    { return std::optional<InstrumentStructure> (s); };
    EXPECT_TRUE (view.applyRoundRobinChange (state));
    const auto& lanes = view.getInstrumentStructure().notes[0].roundRobinCopies;
    EXPECT_DOUBLE_EQ (lanes[1].lorand, 1.0 / 3);
    EXPECT_DOUBLE_EQ (lanes[1].hirand, 2.0 / 3);
    EXPECT_EQ (lanes[2].hirand, 1.0);

    // "Off" never dissolves a drum note's lanes, and a focused layer takes no family.
    state.roundRobinChoice = 1;
    EXPECT_FALSE (view.applyRoundRobinChange (state));
}

TEST_F (MainViewDrumNotesTest, PastedNoteSettingsCarryEachLayersTriggerToTheLayerAtItsPlace)
{
    // Note 36: two layers split on controller 1; note 60: two layers without a trigger, the second with two
    // regions, and a third layer that the copy has no trigger for.
    auto kit = drumKit ({ { { 1, 0, 63 } }, { { 1, 64, 127 } } }, 36);
    const auto target = drumKit ({ { { -1 } }, { { -1 }, { -1 } }, { { 7, 0, 10 } } }, 60);
    const auto offset = (int)kit.regions.size();
    auto entry = target.notes[0];
    for (auto& layer : entry.layers)
        for (auto& r : layer.regions)
            r += offset;
    for (auto r : target.regions)
    {
        r.regionIndex += offset;
        kit.regions.push_back (r);
    }
    kit.notes.push_back (entry);
    showDrums (kit, { 36 }, 36);

    chooseMenuItem (view.getGroupsPanel().buildDrumNoteMenu (36), "Copy Settings");
    editor.clear();
    EXPECT_TRUE (view.pasteDrumNoteSettings (60, false));
    EXPECT_EQ (editor.callsNamed ("onRegionsEdited"), std::vector<juce::String>{ "onRegionsEdited(3)" });

    std::vector<std::pair<int, int>> triggers; // (controller, high) of note 60's regions
    for (size_t i = 2; i < view.getInstrumentStructure().regions.size(); ++i)
    {
        const auto& r = view.getInstrumentStructure().regions[i];
        triggers.emplace_back (r.ccNumber, r.ccHigh);
    }
    EXPECT_EQ (triggers, (std::vector<std::pair<int, int>>{ { 1, 63 }, { 1, 127 }, { 1, 127 }, { 7, 10 } }));
}
