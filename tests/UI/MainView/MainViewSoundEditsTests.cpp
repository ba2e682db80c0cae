#include "Document/SfzGroupKeys.h"
#include "UI/MainView/MainView.h"
#include "../UiTestKit.h"
#include "GroupEntryBuilder.h"
#include "RecordingMainViewCallbacks.h"
#include "RelativeKnobDrag.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;
using orvella::ui::testing::RecordingMainViewCallbacks;

namespace
{
/** Tone groups named by the letters, group i + 1 each. */
InstrumentStructure toneGroups (const juce::StringArray& names)
{
    InstrumentStructure s;
    for (int i = 0; i < names.size(); ++i)
        s.groups.push_back (makeGroupEntry (names[i], i + 1, { makeGroupKey (i + 1) }));
    return s;
}

class MainViewSoundEditsTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editor.install (view);
        editor.onGroupRuntimeSettingsChanged = [this] (const juce::String& key, const GroupRuntimeSettings& settings)
        { published[key] = settings; };
        view.setInstrumentStructure (toneGroups ({ "A", "B", "C" }));
    }
    void TearDown() override { closeOpenValueEditor(); }

    void select (const std::vector<int>& keys, int focus)
    {
        view.getGroupsPanel().selectGroupsByKeys (keys, focus);
        published.clear();
    }

    /** The user sets the shown group's volume in the editor panel. */
    void editVolume (double db)
    {
        auto& panel = view.getEditorPanel();
        auto settings = panel.getGroupSoundSettings();
        settings.volumeDb = db;
        panel.setGroupSoundSettings (settings, juce::sendNotificationSync);
    }

    /** The volume published for group n, or a sentinel when nothing was sent for it. */
    double publishedVolume (int n) const
    {
        const auto it = published.find (makeGroupKey (n));
        return it != published.end() ? it->second.volumeDb : 999.0;
    }

    MainView view;
    RecordingMainViewCallbacks editor;
    std::map<juce::String, GroupRuntimeSettings> published;
};
} // namespace

TEST_F (MainViewSoundEditsTest, SoundEditsMoveEverySelectedGroupAbsolutelyOrByTheSameDifference)
{
    struct Row
    {
        const char* what;
        std::vector<int> selected;
        int focus;
        bool relative;
        double shownVolume;
        double a, b, c; // what is published per group (999: nothing)
    };
    const Row rows[] = {
        { "B alone", { 2 }, 2, false, 4.0, 999.0, 4.0, 999.0 },
        // Untouched groups start at the mode's default of -6 dB. A moves -6 -> 4, so B moves by 10 as well
        // and stops at its 6 dB ceiling.
        { "shift drag", { 1, 2 }, 1, true, 4.0, 4.0, 6.0, 999.0 },
        // C moves -6 -> -10: B keeps its distance and lands at 2.
        { "shift drag down", { 2, 3 }, 3, true, -10.0, 999.0, 2.0, -10.0 },
        { "absolute", { 1, 2, 3 }, 1, false, -20.0, -20.0, -20.0, -20.0 },
    };
    for (const auto& r : rows)
    {
        select (r.selected, r.focus);
        {
            std::optional<RelativeKnobDrag> drag;
            if (r.relative)
                drag.emplace();
            editVolume (r.shownVolume);
        }
        EXPECT_NEAR (publishedVolume (1), r.a, 1.0e-6) << r.what;
        EXPECT_NEAR (publishedVolume (2), r.b, 1.0e-6) << r.what;
        EXPECT_NEAR (publishedVolume (3), r.c, 1.0e-6) << r.what;
    }
}

TEST_F (MainViewSoundEditsTest, PanelEditsReachTheWholeSelection)
{
    select ({ 1, 2, 3 }, 1);
    auto& panel = view.getGroupSettingsPanel();
    auto state = panel.getState();
    state.transpose = 5;
    panel.setState (state);
    view.handleGroupSettingsChanged();
    ASSERT_EQ (published.size(), 3u);
    for (const auto& [key, settings] : published)
        EXPECT_EQ (settings.transpose, 5) << key;
}

TEST_F (MainViewSoundEditsTest, ToneGroupsReorderWithTheirSettingsAndSwitches)
{
    select ({ 2 }, 2);
    editVolume (4.0);
    view.getGroupsPanel().setGroupEnabled (3, false);

    // Not the list's keys: refused before the engine is asked.
    for (const auto& order : { std::vector<int>{ 1, 2 }, std::vector<int>{ 1, 1, 2, 3 }, std::vector<int>{ 1, 2, 4 } })
        EXPECT_FALSE (view.reorderToneGroups (order).has_value());
    EXPECT_TRUE (editor.callsNamed ("onToneGroupOrderChanged").empty());

    // The engine refuses: nothing moves.
    EXPECT_FALSE (view.reorderToneGroups ({ 3, 1, 2 }).has_value());
    EXPECT_EQ (editor.callsNamed ("onToneGroupOrderChanged"),
               std::vector<juce::String>{ "onToneGroupOrderChanged(3 1 2)" });

    // Taken: the engine renumbers the groups in the new order.
    editor.onToneGroupOrderChanged = [] (const std::vector<int>&)
    {
        auto s = toneGroups ({ "C", "A", "B" });
        return std::optional<InstrumentStructure> (s);
    };
    published.clear();
    view.publishAllGroupRuntimeSettings();
    const double before[] = { publishedVolume (1), publishedVolume (2), publishedVolume (3) };
    published.clear();
    const auto keys = view.reorderToneGroups ({ 3, 1, 2 });
    ASSERT_TRUE (keys.has_value());
    EXPECT_EQ (*keys, (std::vector<int>{ 1, 2, 3 }));

    // Each group's settings and C's switch went with it to its new number: C 3 -> 1, A 1 -> 2, B 2 -> 3.
    EXPECT_NEAR (publishedVolume (3), 4.0, 1.0e-6);
    EXPECT_NEAR (publishedVolume (1), before[2], 1.0e-6);
    EXPECT_NEAR (publishedVolume (2), before[0], 1.0e-6);
    EXPECT_FALSE (view.getGroupsPanel().isGroupKeyEnabled (1));
    EXPECT_TRUE (view.getGroupsPanel().isGroupKeyEnabled (3));
    EXPECT_EQ (view.getCurrentGroupId(), 3);
}

TEST_F (MainViewSoundEditsTest, ToneLanePositionsAndFamiliesGoBackWhenTheEngineRefuses)
{
    auto kit = toneGroups ({ "A", "B" });
    for (int i = 0; i < 3; ++i)
    {
        RegionEditState r;
        r.regionIndex = i;
        r.roundRobinPosition = 1;
        kit.regions.push_back (r);
        kit.groups[i < 2 ? 0 : 1].regions.push_back (i);
    }
    view.setInstrumentStructure (kit);
    select ({ 1 }, 1);
    const auto positions = [this]
    {
        std::vector<int> p;
        for (const auto& r : view.getInstrumentStructure().regions)
            p.push_back (r.roundRobinPosition);
        return p;
    };

    // A group in no turn greys its RR Position field, so the field's report is made here.
    EXPECT_FALSE (view.getGroupSettingsPanel().findChildWithID ("rrPosition")->isEnabled());
    view.getGroupSettingsPanel().onRoundRobinPositionChanged (3);
    EXPECT_EQ (positions(), (std::vector<int>{ 3, 3, 1 }));
    editor.regionEditResult = false;
    view.getGroupSettingsPanel().onRoundRobinPositionChanged (2);
    EXPECT_EQ (positions(), (std::vector<int>{ 3, 3, 1 }));
    EXPECT_EQ (editor.callsNamed ("onRegionsEdited").size(), 2u);

    // Two groups made one sequential family: refused first, then taken.
    select ({ 1, 2 }, 1);
    auto state = view.getGroupSettingsPanel().getState();
    state.roundRobinChoice = 2;
    EXPECT_FALSE (view.applyRoundRobinChange (state));
    EXPECT_EQ (editor.callsNamed ("onRoundRobinStructureChanged").size(), 1u);
    EXPECT_TRUE (view.getInstrumentStructure().groups[0].familyName.isEmpty());
    editor.onRoundRobinStructureChanged = [] (const InstrumentStructure& s)
    { return std::optional<InstrumentStructure> (s); };
    EXPECT_TRUE (view.applyRoundRobinChange (state));
    EXPECT_TRUE (view.getInstrumentStructure().groups[0].familyName.isNotEmpty());
}
