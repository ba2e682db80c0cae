#pragma once

#include "Library/DownloadServer.h"
#include "Plugin/SettingsStore.h"
#include "UI/Common/DefaultLookAndFeel.h"
#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "../../Plugin/PluginTestFolder.h"
#include "../UiTestKit.h"

#include <deque>
#include <memory>
#include <vector>

namespace orvella::ui::testing
{
/** A processor with its editor in a temporary settings folder. Choosers are answered from `chooserAnswers`
    (front first; an empty answer is a cancel) and recorded in `chooserRequests`; audio runs only through
    renderBlocks, so a test decides whether the audio thread "runs". */
struct EditorTestRig
{
    using Editor = OrvellaAudioProcessorEditor;

    explicit EditorTestRig (double rate = 48000.0, int block = 256)
        : blockSize (block)
    {
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        // As the plug-in's entry point does, so that the editor draws in the faces users see.
        ui::installDefaultLookAndFeel();
        editor.reset (static_cast<Editor*> (processor.createEditor()));
        editor->setFileChooserLauncher (
            [this] (Editor::ChooserFamily family, const Editor::FileChooserRequest& request,
                    Editor::ChooserResult result)
            {
                chooserRequests.push_back ({ family, request });
                juce::Array<juce::File> answer;
                if (!chooserAnswers.empty())
                {
                    answer = chooserAnswers.front();
                    chooserAnswers.pop_front();
                }
                result (answer);
            });
    }

    ~EditorTestRig()
    {
        editor.reset();
        processor.releaseResources();
    }

    /** Renders silence-in blocks, as the audio thread would, with MIDI at the first sample. */
    void renderBlocks (int blocks, const juce::MidiBuffer& midi = {})
    {
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            juce::MidiBuffer events (i == 0 ? midi : juce::MidiBuffer{});
            processor.processBlock (buffer, events);
        }
    }

    /** Runs the message loop until done() or the time-out, rendering a block each turn when asked. */
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000, bool withAudio = true)
    {
        return uitest::pumpUntil (
            [&]
            {
                if (withAudio)
                    renderBlocks (1);
                return done();
            },
            timeoutMs);
    }

    /** A Drums instrument of one note, 36, with two layers that controller 1 splits: "Soft" below 64,
        "Hard" from 64 up. */
    juce::File writeTwoLayerKit() const
    {
        test::writeLevelWav (folder.root.getChildFile ("hit.wav"), 0.5f, 4800, 48000.0);
        return writeText ("Kit.sfz", "// Orvella: Drums\n"
                                     "<group> group_label=Soft\n<region> sample=hit.wav key=36 locc1=0 hicc1=63\n"
                                     "<group> group_label=Hard\n<region> sample=hit.wav key=36 locc1=64 hicc1=127\n");
    }

    /** Invokes a command by id, as its menu item, button or key does; false when it is disabled. */
    bool invoke (juce::CommandID id) { return editor->getCommandManager().invokeDirectly (id, false); }
    /** Whether a command would run now. */
    bool isActive (juce::CommandID id) { return ui::commands::isActive (&editor->getCommandManager(), id); }

    /** Chooses an item of the drum-note menu that a right-click on the note's key opens. */
    void chooseDrumNoteMenuItem (int note, const juce::String& text)
    {
        for (const auto& item : editor->getMainView().getGroupsPanel().buildDrumNoteMenu (note))
            if (item.text == text)
            {
                ASSERT_TRUE (item.enabled) << text;
                item.action();
                return;
            }
        FAIL() << "no item " << text;
    }

    /** Opens the file menu as its header button does and clicks one of its rows. */
    void clickFileMenu (int row)
    {
        auto& view = editor->getMainView();
        view.toggleFileMenu();
        auto& menu = view.getFileMenu();
        uitest::MouseDriver (menu).press (menu.getLayout().mainRows[(size_t)row].getCentre().toFloat());
    }

    juce::File writeText (const juce::String& relativePath, const juce::String& text) const
    {
        return folder.writeText (relativePath, text);
    }

    struct ChooserCall
    {
        Editor::ChooserFamily family;
        Editor::FileChooserRequest request;
    };

    test::PluginTestFolder folder; // first: the settings file lives here for the editor's whole life
    OrvellaAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::deque<juce::Array<juce::File>> chooserAnswers;
    std::vector<ChooserCall> chooserRequests;
    int blockSize;

    /** A Tone instrument of `groups` named groups ("Group 1", ...), each one region over its own octave from
        C2 up, playing a constant-level WAV of one second (0.5 for every group). */
    /** Opens writeGroupedInstrument's Tone instrument as the editor shows it after a load; the reader's
        error, if any, goes to `error`. */
    bool openGroupedTone (juce::String& error)
    {
        const auto loaded = processor.loadSfzFile (writeGroupedInstrument ("Tone"), InstrumentPlaybackMode::Tone,
                                                   &error, nullptr);
        renderBlocks (2);
        editor->refreshInstrumentView();
        return loaded;
    }

    juce::File writeGroupedInstrument (const juce::String& name, int groups = 3) const
    {
        constexpr double wavRate = 48000.0;
        juce::String text ("// Orvella: Tone\n");
        for (int g = 0; g < groups; ++g)
        {
            const auto sample = "Samples/" + name + juce::String (g + 1) + ".wav";
            test::writeLevelWav (folder.root.getChildFile (sample), 0.5f, (int)wavRate, wavRate);
            const auto low = 36 + 12 * g;
            text << "<group> group_label=Group " << (g + 1) << "\n<region> sample=" << sample << " lokey=" << low
                 << " hikey=" << (low + 11) << " pitch_keycenter=" << low << "\n";
        }
        return writeText (name + ".sfz", text);
    }
};

/** The editor in a window of its own at 100 %, as a user sees it: its poll runs on the message loop. Downloads
    come from the folder of the given file URL; without one, from an empty folder, and the library offer was
    declined before ("Do Not Remind"), so that no start-up offer covers the window. */
struct WindowedEditorRig : EditorTestRig
{
    explicit WindowedEditorRig (const juce::String& downloadBase = {})
        : window (1500, 1006)
    {
        // What an earlier editor of this process heard from the server does not carry over.
        Editor::resetUpdateCheckStateForTests();
        library::setDownloadBaseOverride (
            downloadBase.isNotEmpty() ? downloadBase
                                      : "file://" + folder.root.getChildFile ("NoServer").getFullPathName() + "/");
        if (downloadBase.isEmpty())
        {
            juce::XmlElement declined ("LibraryDownload");
            declined.setAttribute ("skipFull", "1");
            declined.setAttribute ("skipFullVersion", "");
            settings::saveSection (declined);
        }
        editor->setInterfaceSizePercent (100);
        window.content().setSize (editor->getWidth(), editor->getHeight());
        window.content().addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
    }

    ~WindowedEditorRig()
    {
        library::setDownloadBaseOverride ({});
        Editor::resetUpdateCheckStateForTests();
    }

    ui::MainView& view() { return editor->getMainView(); }

    /** A real click through the window, at a point of a component inside the editor. */
    void click (juce::Component& target, juce::Point<int> local)
    {
        window.click (window.content().getLocalPoint (&target, local));
    }

    uitest::DesktopWindow window;
};

/** The names of the structure's groups, in order. */
inline juce::StringArray groupNamesOf (const InstrumentStructure& structure)
{
    juce::StringArray names;
    for (const auto& group : structure.groups)
        names.add (group.name);
    return names;
}
// A half-size picture of the editor once its timers have run, for looking at what a test drove.
inline void snapshot (EditorTestRig& rig, const juce::String& name)
{
    uitest::pumpFor (40);
    uitest::writeSnapshot (uitest::paintComponent (*rig.editor, 0.5f), name);
}
} // namespace orvella::ui::testing
