#include "UI/Groups/EditorPanel.h"
#include "UI/Groups/GroupSettingsPanel.h"
#include "UI/Groups/GroupsPanel.h"

#include "../UiTestKit.h"

#include <functional>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class PanelNotificationTest : public UiTest
{
};

InstrumentStructure threeGroups()
{
    InstrumentStructure s;
    for (const auto& [name, id] : { std::pair{ "Kick", 1 }, std::pair{ "Snare", 2 }, std::pair{ "Hat", 3 } })
    {
        InstrumentStructure::GroupEntry entry;
        entry.name = name;
        entry.groupId = id;
        s.groups.push_back (entry);
    }
    return s;
}
} // namespace

// The main view loads the panels with what it stores and expects no change report back; a setter asked to
// send reports once, with the values already shown.
TEST_F (PanelNotificationTest, SettersCallBackOnlyWhenAskedTo)
{
    GroupSettingsPanel settings;
    settings.setSize (738, 149);
    EditorPanel editor (juce::Colours::black, juce::Colours::black, juce::Colours::grey);
    editor.setBounds (0, 0, 900, 760);
    GroupsPanel groups;
    groups.setSize (300, 600);
    groups.setInstrumentStructure (threeGroups());

    int reports = 0;
    juce::String seen; // what the panel showed when it reported
    settings.onSettingsChanged = [&]
    {
        ++reports;
        seen = juce::String (settings.getState().transpose);
    };
    editor.onSoundSettingsChanged = [&]
    {
        ++reports;
        seen = juce::String (juce::roundToInt (editor.getGroupSoundSettings().coarseTune));
    };
    groups.onSelectionChanged = [&] (int key, bool, const std::vector<int>&)
    {
        ++reports;
        seen = groups.getGroupNameForKey (key);
    };

    struct Setter
    {
        const char* name;
        std::function<void (juce::NotificationType)> call;
        juce::String shown;
    };
    GroupSettingsPanel::State transposed;
    transposed.transpose = 7;
    GroupSoundSettings tuned;
    tuned.coarseTune = -5;
    const std::vector<Setter> setters{
        { "GroupSettingsPanel::setState", [&] (auto n) { settings.setState (transposed, n); }, "7" },
        { "EditorPanel::setGroupSoundSettings", [&] (auto n) { editor.setGroupSoundSettings (tuned, n); }, "-5" },
        { "GroupsPanel::setGroupNames",
          [&] (auto n) {
              groups.setGroupNames ({ "Tom", "Ride" }, n);
          },
          "Tom" },
        { "GroupsPanel::selectGroupByName", [&] (auto n) { groups.selectGroupByName ("snare", n); }, "Snare" },
        { "GroupsPanel::selectSingleRow", [&] (auto n) { groups.selectSingleRow (2, n); }, "Hat" },
    };

    for (const auto notification : { juce::dontSendNotification, juce::sendNotification, juce::sendNotificationSync })
    {
        for (const auto& setter : setters)
        {
            SCOPED_TRACE (juce::String (setter.name) +
                          (notification == juce::dontSendNotification ? " quiet" : " sent"));
            if (juce::String (setter.name).startsWith ("GroupsPanel::select"))
                groups.setInstrumentStructure (threeGroups());
            reports = 0;
            seen = {};
            setter.call (notification);
            pumpFor (20);
            const bool sent = notification != juce::dontSendNotification;
            EXPECT_EQ (reports, sent ? 1 : 0);
            EXPECT_EQ (seen, sent ? setter.shown : juce::String());
        }
        EXPECT_EQ (settings.getState().transpose, 7);
        EXPECT_DOUBLE_EQ (editor.getGroupSoundSettings().coarseTune, -5.0);
    }
}
