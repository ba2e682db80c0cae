#include "UI/MainView/RuntimeSettingsPublishing.h"

#include "GroupEntryBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella;
using namespace orvella::ui;
using orvella::uitest::makeGroupEntry;

namespace
{
struct GroupCall
{
    juce::String key;
    int transpose;
    bool ampOverride;
};

struct NoteCall
{
    int note;
    int transpose, keyLow, keyHigh;
};

// Records every call the way the editor's callbacks would receive them.
struct Recorder
{
    std::vector<GroupCall> groups;
    std::vector<NoteCall> notes;

    GroupSettingsSender groupSender()
    {
        return [this] (const juce::String& key, const GroupRuntimeSettings& s) {
            groups.push_back ({ key, s.transpose, s.ampEnvelopeOverride });
        };
    }
    NoteSettingsSender noteSender()
    {
        return [this] (int note, const GroupRuntimeSettings& s) {
            notes.push_back ({ note, s.transpose, s.keyLow, s.keyHigh });
        };
    }
};

GroupPanelState withTranspose (int transpose)
{
    GroupPanelState panel;
    panel.transpose = transpose;
    return panel;
}

struct ToneFixture
{
    InstrumentStructure structure;
    GroupSettingsStore store;
    EditorDefaults defaults;
    LivePanelValues live;
    std::map<int, juce::String> names{ { 1, "One" }, { 3, "Three" }, { 4, "Four" } };
    GroupNameLookup nameForKey = [this] (int key)
    {
        const auto it = names.find (key);
        return it != names.end() ? it->second : juce::String();
    };

    ToneFixture()
    {
        structure.groups = { makeGroupEntry ("One", 1, { "One a", "One b" }), makeGroupEntry ("Three", 3),
                             makeGroupEntry ("Four", 4) };
        store.panelStates[1] = withTranspose (-2);
        store.panelStates[3] = withTranspose (-3); // shown now: the live values go out instead
        store.ampEnvelopeOverrides[1] = true;
        defaults.panel = withTranspose (11);
        live.panel = withTranspose (7);
    }
};
} // namespace

TEST (RuntimeSettingsPublishing, ASelectionSendsEachGroupOncePerRuntimeKeyInIdOrder)
{
    struct Case
    {
        const char* what;
        ToneSelection selection;
        std::vector<juce::String> keys;
        std::vector<int> transposes;
    };
    const Case cases[] = {
        { "repeats and 0 dropped, ascending; two member names give two calls",
          { { 3, 0, 3, 1 }, 3, "Three" },
          { "One a", "One b", "Three" },
          { -2, -2, 7 } },
        { "nothing selected: the focused group alone, as shown", { {}, 4, "Four" }, { "Four" }, { 7 } },
        { "a group without stored values goes with the defaults",
          { { 4, 1 }, 1, "One" },
          { "One a", "One b", "Four" },
          { 7, 7, 11 } },
        { "the current group without a list name falls back to the focused name",
          { { 8 }, 8, "Four" },
          { "Four" },
          { 7 } },
        { "other ids without a name are skipped", { { 8, 1 }, 1, "One" }, { "One a", "One b" }, { 7, 7 } },
        { "nothing at all", { {}, 0, "" }, {}, {} },
    };
    for (const auto& c : cases)
    {
        ToneFixture f;
        Recorder recorder;
        publishSelectedGroups (c.selection, f.nameForKey, f.structure, f.store, f.live, f.defaults,
                               recorder.groupSender());
        std::vector<juce::String> keys;
        std::vector<int> transposes;
        for (const auto& call : recorder.groups)
        {
            keys.push_back (call.key);
            transposes.push_back (call.transpose);
        }
        EXPECT_EQ (keys, c.keys) << c.what;
        EXPECT_EQ (transposes, c.transposes) << c.what;
    }

    // The envelope flags come from the group's own map, else the default.
    ToneFixture f;
    Recorder recorder;
    publishSelectedGroups ({ { 1, 3 }, 3, "Three" }, f.nameForKey, f.structure, f.store, f.live, f.defaults,
                           recorder.groupSender());
    ASSERT_EQ (recorder.groups.size(), 3u);
    EXPECT_TRUE (recorder.groups[0].ampOverride);
    EXPECT_FALSE (recorder.groups[2].ampOverride);

    publishSelectedGroups ({ { 1 }, 1, "One" }, f.nameForKey, f.structure, f.store, f.live, f.defaults, nullptr);
}

TEST (RuntimeSettingsPublishing, AllGroupsGoWithTheirStoredValues)
{
    ToneFixture f;
    Recorder recorder;
    publishGroups ({ 4, 3, 1, 3, 9 }, f.nameForKey, f.structure, f.store, f.defaults, recorder.groupSender());
    ASSERT_EQ (recorder.groups.size(), 4u);
    EXPECT_EQ (recorder.groups[0].key, "One a");
    EXPECT_EQ (recorder.groups[1].key, "One b");
    EXPECT_EQ (recorder.groups[2].key, "Three");
    EXPECT_EQ (recorder.groups[2].transpose, -3);
    EXPECT_EQ (recorder.groups[3].key, "Four");
    EXPECT_EQ (recorder.groups[3].transpose, 11);
}

TEST (RuntimeSettingsPublishing, SelectedDrumNotesGoInListOrder)
{
    GroupSettingsStore store;
    store.notePanelStates[36] = withTranspose (4);
    store.notePanelStates[36].keyLow = store.notePanelStates[36].keyHigh = 36;
    LivePanelValues live;
    live.panel = withTranspose (9);
    live.panel.keyLow = live.panel.keyHigh = 50; // the live range is the shown note's, not this one's
    EditorDefaults defaults;
    defaults.panel.keyLow = 0;
    defaults.panel.keyHigh = 127;

    Recorder recorder;
    publishSelectedNotes ({ 36, 38 }, store, live, defaults, recorder.noteSender());
    ASSERT_EQ (recorder.notes.size(), 2u);
    EXPECT_EQ (recorder.notes[0].note, 36);
    EXPECT_EQ (recorder.notes[0].transpose, 4);
    EXPECT_EQ (recorder.notes[0].keyLow, 36);
    EXPECT_EQ (recorder.notes[1].note, 38);
    EXPECT_EQ (recorder.notes[1].transpose, 9);
    EXPECT_EQ (recorder.notes[1].keyLow, 0);
    EXPECT_EQ (recorder.notes[1].keyHigh, 127);

    // An inverted default range puts an unstored note on its own key.
    defaults.panel.keyLow = 90;
    defaults.panel.keyHigh = 10;
    const auto own = selectedNoteSettings (38, store, live, defaults);
    EXPECT_EQ (own.keyLow, 38);
    EXPECT_EQ (own.keyHigh, 38);
}

TEST (RuntimeSettingsPublishing, OnlyAStateThatExistedIsPutBack)
{
    std::vector<std::shared_ptr<const engine::GroupPlaybackState>> stored;
    const auto store = [&stored] (std::shared_ptr<const engine::GroupPlaybackState> s) { stored.push_back (s); };

    EXPECT_FALSE (putBackGroupPlaybackState (nullptr, store));
    EXPECT_TRUE (stored.empty()) << "nothing read before the load: what the rebuild published stays";

    auto drums = std::make_shared<engine::GroupPlaybackState>();
    drums->mode = InstrumentPlaybackMode::Drums;
    EXPECT_TRUE (putBackGroupPlaybackState (drums, store));
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (stored[0], drums);
    EXPECT_FALSE (putBackGroupPlaybackState (drums, nullptr));
}
