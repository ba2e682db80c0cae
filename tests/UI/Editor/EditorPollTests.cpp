#include "EditorTestRig.h"
#include "../MainView/RecordingMainViewCallbacks.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;
using Editor = orvella::ui::OrvellaAudioProcessorEditor;

namespace
{
/** A rig whose poll runs on a clock the test moves. */
struct PolledEditor : EditorTestRig
{
    PolledEditor()
    {
        editor->setPollClock ([this] { return now; });
        editor->setInterfaceSizePercent (100);
        // The start-up message turns on resize tracking.
        uitest::pumpFor (30);
    }

    void pollAt (std::uint32_t time)
    {
        now = time;
        editor->pollNow();
    }

    std::uint32_t now = 1000;
};

juce::MidiBuffer controllers (std::initializer_list<int> values, int controller = 7)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto value : values)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), position++);
    return midi;
}
} // namespace

TEST (EditorPoll, OnlyTheLastVolumeAndPanOfAPollApply)
{
    PolledEditor rig;
    auto& view = rig.editor->getMainView();
    std::vector<std::pair<double, double>> published;
    orvella::ui::testing::RecordingMainViewCallbacks heard;
    heard.listen (view, true);
    heard.onOutputTrimChanged = [&] (double volume, double pan) { published.push_back ({ volume, pan }); };

    rig.renderBlocks (1, controllers ({ 0, 64, 127 }));
    rig.pollAt (1033);
    ASSERT_EQ (published.size(), 1u);
    EXPECT_NEAR (rig.processor.getOutputTrimVolumeDb(), 6.0, 1.0e-6);

    // Pan alone moves only the pan, once, after the volume of the same poll.
    published.clear();
    auto midi = controllers ({ 0, 127 }, 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 5);
    rig.renderBlocks (1, midi);
    rig.pollAt (1066);
    ASSERT_FALSE (published.empty());
    EXPECT_NEAR (rig.processor.getOutputTrimPan(), 100.0, 0.5);
    EXPECT_NEAR (rig.processor.getOutputTrimVolumeDb(), 6.0, 1.0e-6);

    // With nothing received the poll publishes nothing.
    published.clear();
    rig.pollAt (1100);
    EXPECT_TRUE (published.empty());
}

TEST (EditorPoll, AResizeBurstIsSavedOnce500msAfterTheLast)
{
    PolledEditor rig;
    const auto storedPercent = [] { return UiSettings::load().interfaceSizePercent; };
    ASSERT_EQ (rig.editor->getWidth(), 1500);

    struct Step
    {
        std::uint32_t time;
        int resizeToWidth; // 0: poll only
        int expectedStored;
    };
    const Step script[] = {
        { 1000, 1200, 100 }, { 1200, 1650, 100 }, { 1400, 1800, 100 }, // the burst
        { 1899, 0, 100 },                                              // 499 ms after the last
        { 1900, 0, 120 },                                              // saved, at the last width
    };
    for (const auto& step : script)
    {
        if (step.resizeToWidth > 0)
        {
            rig.now = step.time;
            rig.editor->setSize (step.resizeToWidth, Editor::heightForWidth (step.resizeToWidth));
        }
        rig.pollAt (step.time);
        EXPECT_EQ (storedPercent(), step.expectedStored) << step.time;
    }

    // Saved once: a later poll leaves another instance's choice alone.
    auto other = UiSettings::load();
    other.interfaceSizePercent = 90;
    UiSettings::save (other);
    rig.pollAt (5000);
    EXPECT_EQ (storedPercent(), 90);
}

TEST (EditorPoll, AResizeBeforeTheStartUpMessageIsNotTheUsers)
{
    EditorTestRig rig; // the start-up message has not been delivered yet
    std::uint32_t now = 1000;
    rig.editor->setPollClock ([&] { return now; });
    rig.editor->setInterfaceSizePercent (100);
    rig.editor->setSize (1800, Editor::heightForWidth (1800)); // the window being set up
    now = 5000;
    rig.editor->pollNow();
    EXPECT_EQ (UiSettings::load().interfaceSizePercent, 100);

    uitest::pumpFor (30);
    rig.editor->setSize (1650, Editor::heightForWidth (1650));
    now = 5500;
    rig.editor->pollNow();
    EXPECT_EQ (UiSettings::load().interfaceSizePercent, 110);
}

TEST (EditorPoll, MidiIndicatorStaysOnForFourPolls)
{
    PolledEditor rig;
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    rig.renderBlocks (1, note);

    const int expectedHold[] = { 4, 3, 2, 1, 0, 0 };
    std::uint32_t time = 1000;
    for (const auto expected : expectedHold)
    {
        rig.pollAt (time += 33);
        EXPECT_EQ (rig.editor->getMidiActivityHold(), expected) << time;
    }
}

TEST (EditorPoll, APreparedOpenIsSwitchedInWithoutAudioAfter250ms)
{
    struct Row
    {
        const char* name;
        bool audioRuns;
        bool noteHeld;
        std::uint32_t waitedMs;
        bool switched;
    };
    const Row rows[] = {
        { "no audio, not yet", false, false, 249, false },
        { "no audio, fallback", false, false, 250, true },
        { "audio switches", true, false, 330, true },
        // A held note keeps the audio thread from switching; blocks still run, so the editor waits too.
        { "audio runs, note held", true, true, 1000, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        PolledEditor rig;
        juce::String error, warnings;
        ASSERT_TRUE (rig.processor.loadSfzFile (rig.writeGroupedInstrument ("First", 1), InstrumentPlaybackMode::Tone,
                                                &error, &warnings))
            << error;
        const auto file = rig.writeGroupedInstrument ("Second", 1);
        if (row.noteHeld)
        {
            juce::MidiBuffer note;
            note.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8)100), 0);
            rig.renderBlocks (1, note);
            ASSERT_GT (rig.processor.getHeldNoteCount(), 0);
        }
        rig.pollAt (1000);

        ASSERT_TRUE (rig.processor.prepareSfzFileForDeferredActivation (file, InstrumentPlaybackMode::Tone, &error,
                                                                        &warnings, {}, {}, {}))
            << error;
        rig.editor->waitForActivation ({ file.getFullPathName(), InstrumentPlaybackMode::Tone, {} });

        for (std::uint32_t t = 0; t <= row.waitedMs; t += 1)
        {
            if (row.audioRuns && t % 33 == 0)
                rig.renderBlocks (7); // about 33 ms of audio
            if (t % 33 == 0 || t == row.waitedMs)
                rig.pollAt (1000 + t);
        }

        EXPECT_EQ (!rig.editor->isWaitingForActivation(), row.switched);
        EXPECT_EQ (rig.processor.getSfzPath() == file.getFullPathName(), row.switched);
        if (row.switched)
        {
            // Taken over once: the instrument plays and nothing waits for the audio thread any more.
            EXPECT_FALSE (rig.processor.takeActivatedInstrument());
            EXPECT_FALSE (rig.processor.getInstrumentStructure().regions.empty());
        }
    }
}

TEST (EditorPoll, SlowsDownWhenNothingMovesAndIsFastAgainAtOnceOnInputOrANote)
{
    ORVELLA_REQUIRE_DESKTOP();
    WindowedEditorRig rig;
    ASSERT_TRUE (rig.window.waitUntilFocused());
    std::uint32_t now = 1000;
    rig.editor->setPollClock ([&] { return now; });
    // Only the poll's clock moves; the start-up steps and the meters settle on the message loop meanwhile.
    const auto settlesToIdle = [&]
    {
        return uitest::pumpUntil (
            [&]
            {
                rig.renderBlocks (1);
                now += 100;
                rig.editor->pollNow();
                return rig.editor->isPollIdle();
            },
            8000);
    };

    struct Wake
    {
        const char* what;
        std::function<void()> act;
    };
    const Wake wakes[] = {
        { "a mouse move", [&] { rig.window.sendMouse ({ 700, 500 }, {}); } },
        { "Tab",
          [&]
          {
              rig.window.pressKey (juce::KeyPress (juce::KeyPress::tabKey));
              uitest::pumpFor (10); // the desktop tells of a focus change on the message loop
          } },
        { "a note",
          [&]
          {
              juce::MidiBuffer note;
              note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
              note.addEvent (juce::MidiMessage::noteOff (1, 60), 1);
              rig.renderBlocks (1, note);
              rig.editor->pollNow();
          } },
    };
    rig.editor->grabKeyboardFocus(); // where a user's Tab starts from
    for (const auto& wake : wakes)
    {
        ASSERT_TRUE (settlesToIdle()) << "before " << wake.what;
        wake.act();
        EXPECT_FALSE (rig.editor->isPollIdle()) << wake.what;
        // A poll right after, with nothing else moving, stays fast: the quiet spell starts again.
        now += 100;
        rig.editor->pollNow();
        EXPECT_FALSE (rig.editor->isPollIdle()) << wake.what;
    }
}
