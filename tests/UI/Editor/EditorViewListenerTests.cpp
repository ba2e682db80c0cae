#include "EditorTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvella;
using namespace orvella::ui::testing;
using namespace orvella::uitest;

// The editor is the main view's listener: what a user does to the view's controls reaches the processor.
TEST (EditorViewListener, TheUsersEditsInTheViewReachTheProcessor)
{
    EditorTestRig rig;
    rig.editor->loadSfzFile (rig.writeGroupedInstrument ("Three"), InstrumentPlaybackMode::Tone);
    ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));
    auto& view = rig.editor->getMainView();
    ASSERT_EQ (view.getGroupsPanel().getNumRows(), 3);
    const auto disabledGroups = [&] { return rig.processor.getCurrentGroupState()->disabledGroups; };
    const auto pressSwitchOfRow = [&] (int row)
    {
        auto& power = view.getGroupsPanel().getRow (row)->getEnableSwitch();
        MouseDriver mouse (power);
        mouse.press (power.getLocalBounds().getCentre().toFloat());
        mouse.release();
    };

    struct Case
    {
        const char* what;
        std::function<void()> userDoes;
        std::function<bool()> processorHas;
    };
    const std::vector<Case> cases{
        { "the volume typed into its field",
          [&] {
              EXPECT_TRUE (typeIntoValueEditor (view.getVolumeControl(), { 10, 10 }, "-6 dB"));
          },
          [&] { return std::abs (rig.processor.getOutputTrimVolumeDb() + 6.0) < 1.0e-4; } },
        { "the second group switched off", [&] { pressSwitchOfRow (1); },
          [&] { return disabledGroups().size() == 1; } },
        { "and on again", [&] { pressSwitchOfRow (1); }, [&] { return disabledGroups().isEmpty(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (c.processorHas());
        c.userDoes();
        EXPECT_TRUE (rig.pumpUntil (c.processorHas, 2000));
    }

    // Without the editor as its listener the view keeps its edits to itself.
    view.setListener (nullptr);
    EXPECT_TRUE (typeIntoValueEditor (view.getVolumeControl(), { 10, 10 }, "-12 dB"));
    pumpFor (30);
    EXPECT_NEAR (rig.processor.getOutputTrimVolumeDb(), -6.0, 1.0e-4);
}
