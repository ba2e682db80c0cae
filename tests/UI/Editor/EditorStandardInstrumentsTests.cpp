// Instruments in the shapes published SFZ libraries take, none of them written by Orvella, opened in the
// editor as a user opens them (File > Load, "Import SFZ As") and played: regions in included files with
// defines, a kit with a master header per articulation, keyswitched articulations, looped samples that
// carry their loop in the file, and a pad whose envelopes, filter and LFO the sound pages show. Saved back
// over the imported file, each plays as it did.

#include "EditorTestRig.h"
#include "../KeyboardClicks.h"
#include "Model/SettingsEnums.h"
#include "UI/SoundEditors/ModulationPanel.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

using namespace orvella;
using namespace orvella::ui::testing;

namespace
{
constexpr double rate = 48000.0;

/** A sine of the frequency; with a loop of its own in a "smpl" chunk when loopStart >= 0. */
void writeTone (const juce::File& file, double frequency, double seconds, float level, int loopStart = -1,
                int loopEnd = -1)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> audio (1, (int)(seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    juce::StringPairArray metadata;
    if (loopStart >= 0)
    {
        metadata.set ("NumSampleLoops", "1");
        metadata.set ("Loop0Start", juce::String (loopStart));
        metadata.set ("Loop0End", juce::String (loopEnd));
    }
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), rate, 1, 32, metadata, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

using Events = std::vector<std::pair<double, juce::MidiMessage>>;

/** What a processor plays for the events (seconds, message), left channel. */
std::vector<float> play (OrvellaAudioProcessor& processor, int blockSize, const Events& events, double seconds)
{
    std::vector<float> out;
    const auto total = (int)(seconds * rate);
    for (int done = 0; done < total; done += blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& [time, message] : events)
            if (const auto at = (int)std::lround (time * rate); at >= done && at < done + blockSize)
                midi.addEvent (message, at - done);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

std::vector<float> play (EditorTestRig& rig, const Events& events, double seconds)
{
    return play (rig.processor, rig.blockSize, events, seconds);
}

double levelDb (const std::vector<float>& audio, double from, double to)
{
    double sum = 0.0;
    const auto a = (size_t)(from * rate), b = std::min (audio.size(), (size_t)(to * rate));
    for (auto i = a; i < b; ++i)
        sum += (double)audio[i] * audio[i];
    return b > a && sum > 0.0 ? 10.0 * std::log10 (sum / (double)(b - a)) : -200.0;
}

double frequency (const std::vector<float>& audio, double from, double to)
{
    int first = -1, last = -1, count = 0;
    for (auto i = std::max<size_t> (1, (size_t)(from * rate)); i < std::min (audio.size(), (size_t)(to * rate)); ++i)
        if (audio[i - 1] < 0.0f && audio[i] >= 0.0f)
        {
            if (first < 0)
                first = (int)i;
            last = (int)i;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

juce::MidiMessage on (int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity);
}

juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

void clickButton (juce::Component& button)
{
    uitest::MouseDriver mouse (button);
    mouse.press (button.getLocalBounds().getCentre().toFloat());
    mouse.release();
}

/** File > Load of the file, answering "Import SFZ As" with Tone or Drums by its buttons. */
void openAsUserDoes (EditorTestRig& rig, const juce::File& sfz, InstrumentPlaybackMode mode)
{
    rig.chooserAnswers.push_back ({ sfz });
    rig.clickFileMenu (1);
    auto& dialog = rig.editor->getConfirmDialog();
    ASSERT_TRUE (dialog.isVisible());
    ASSERT_EQ (dialog.getTitle(), "Import SFZ As");
    clickButton (mode == InstrumentPlaybackMode::Drums ? (juce::Component&)dialog.getSecondaryButton()
                                                        : (juce::Component&)dialog.getOkButton());
    ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));
    uitest::pumpFor (40);
    ASSERT_EQ (rig.processor.getSfzPath(), sfz.getFullPathName());
}

/** Clicks the group list's row of the name, as a user picks a group. */
void clickGroup (EditorTestRig& rig, const juce::String& name)
{
    auto& panel = rig.editor->getMainView().getGroupsPanel();
    for (int i = 0; i < panel.getNumRows(); ++i)
        if (auto* row = panel.getRow (i); row != nullptr && row->getNameLabel().getText() == name)
        {
            uitest::MouseDriver mouse (*row);
            mouse.press ({ 10.0f, row->getHeight() / 2.0f });
            mouse.release();
            uitest::pumpFor (20);
            return;
        }
    FAIL() << "no row " << name;
}

/** File > Save of the opened file, both questions answered by their buttons; the saved file, opened
    afresh by another processor, must play the events as the editor's processor played them. */
void expectSaveImportedPlaysTheSame (EditorTestRig& rig, const juce::File& sfz, InstrumentPlaybackMode mode,
                                     const Events& events, double seconds, const std::vector<float>& played)
{
    auto& dialog = rig.editor->getConfirmDialog();
    rig.clickFileMenu (2);
    ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.isVisible(); }, 500));
    ASSERT_EQ (dialog.getTitle(), "Overwrite Existing File?");
    clickButton (dialog.getOkButton());
    ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.isVisible(); }, 500));
    ASSERT_EQ (dialog.getTitle(), "Save Imported SFZ");
    clickButton (dialog.getOkButton());
    uitest::pumpFor (20);

    const auto text = sfz.loadFileAsString();
    const juce::String firstLine (mode == InstrumentPlaybackMode::Drums ? sfz::dialect_lines::standardDrums
                                                                         : sfz::dialect_lines::standardTone);
    ASSERT_TRUE (text.upToFirstOccurrenceOf ("\n", false, false).trimEnd() == firstLine) << text;

    OrvellaAudioProcessor reader;
    reader.setNonRealtime (true);
    reader.setRateAndBufferSizeDetails (rate, rig.blockSize);
    reader.prepareToPlay (rate, rig.blockSize);
    juce::String error;
    ASSERT_TRUE (reader.loadSfzFile (sfz, mode, &error, nullptr)) << error;
    const auto again = play (reader, rig.blockSize, events, seconds);
    reader.releaseResources();
    ASSERT_EQ (again.size(), played.size());
    double largest = 0.0;
    // From the second block on: the editor's processor may still be fading in the instrument it has
    // just switched to during the first.
    for (auto i = (size_t)rig.blockSize; i < played.size(); ++i)
        largest = std::max (largest, (double)std::abs (again[i] - played[i]));
    EXPECT_LT (largest, 1.0e-4) << "saved as:\n" << text;
}

} // namespace

TEST (EditorStandardInstruments, RegionsInIncludedFilesWithDefinesOpenAndPlay)
{
    EditorTestRig rig;
    const auto folder = rig.folder.root.getChildFile ("Piano");
    writeTone (folder.getChildFile ("samples/soft_c4.wav"), 261.63, 1.0, 0.1f);
    writeTone (folder.getChildFile ("samples/loud_c4.wav"), 261.63, 1.0, 0.5f);
    folder.getChildFile ("map").createDirectory();
    folder.getChildFile ("map/soft.sfz").replaceWithText ("<region> sample=$LAYER_SOFT lokey=$LOW hikey=$HIGH\n");
    folder.getChildFile ("map/loud.sfz").replaceWithText ("<region> sample=$LAYER_LOUD lokey=$LOW hikey=$HIGH\n");
    const auto sfz = folder.getChildFile ("Piano.sfz");
    sfz.replaceWithText ("<control> default_path=samples/\n"
                         "#define $LOW 48\n#define $HIGH 72\n"
                         "#define $LAYER_SOFT soft_c4.wav\n#define $LAYER_LOUD loud_c4.wav\n"
                         "<global> pitch_keycenter=60\n"
                         "<group> group_label=Soft hivel=63\n#include \"map/soft.sfz\"\n"
                         "<group> group_label=Loud lovel=64\n#include \"map/loud.sfz\"\n");

    openAsUserDoes (rig, sfz, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (groupNamesOf (rig.processor.getInstrumentStructure()), juce::StringArray ({ "Soft", "Loud" }));
    const auto& message = rig.editor->getMainView().getToast().getMessage();
    EXPECT_FALSE (message.contains ("included") || message.contains ("No playable")) << message;

    // The group the user picks shows the range its regions share.
    clickGroup (rig, "Soft");
    const auto soft = rig.editor->getMainView().getGroupSettingsPanel().getState();
    EXPECT_EQ (soft.keyLow, 48);
    EXPECT_EQ (soft.keyHigh, 72);
    EXPECT_EQ (soft.velocityHigh, 63);
    snapshot (rig, "editor-standard-1-included");

    // Velocity picks the layer; each plays its own file at its pitch.
    const Events events{ { 0.0, on (60, 40) }, { 0.3, off (60) }, { 0.5, on (60, 120) }, { 0.8, off (60) } };
    const auto played = play (rig, events, 1.0);
    EXPECT_NEAR (frequency (played, 0.05, 0.25), 261.63, 1.0);
    EXPECT_NEAR (frequency (played, 0.55, 0.75), 261.63, 1.0);
    EXPECT_GT (levelDb (played, 0.55, 0.75) - levelDb (played, 0.05, 0.25), 13.0); // the loud file, five times louder
    expectSaveImportedPlaysTheSame (rig, sfz, InstrumentPlaybackMode::Tone, events, 1.0, played);
}

TEST (EditorStandardInstruments, AKitWithAMasterPerArticulationOpensAsDrumsAndChokes)
{
    EditorTestRig rig;
    const auto folder = rig.folder.root.getChildFile ("Kit");
    writeTone (folder.getChildFile ("kick.wav"), 60.0, 0.5, 0.5f);
    writeTone (folder.getChildFile ("closed.wav"), 3000.0, 0.5, 0.3f);
    writeTone (folder.getChildFile ("open.wav"), 2000.0, 1.0, 0.3f);
    const auto sfz = folder.getChildFile ("Kit.sfz");
    sfz.replaceWithText ("<master> ampeg_release=0.05\n"
                         "<group> group_label=Kick key=36\n<region> sample=kick.wav\n"
                         "<master> loop_mode=one_shot\n"
                         "<group> group_label=Closed key=42 group=1\n<region> sample=closed.wav\n"
                         "<group> group_label=Open key=46 off_by=1\n<region> sample=open.wav\n");

    openAsUserDoes (rig, sfz, InstrumentPlaybackMode::Drums);
    std::vector<int> notes;
    for (const auto& entry : rig.processor.getInstrumentStructure().notes)
        notes.push_back (entry.note);
    EXPECT_EQ (notes, (std::vector<int>{ 36, 42, 46 }));
    snapshot (rig, "editor-standard-2-kit");

    // The open hat rings on as a one-shot after its note-off, until the closed one chokes it.
    const Events events{ { 0.0, on (46) }, { 0.05, off (46) }, { 0.4, on (42) }, { 0.45, off (42) } };
    const auto played = play (rig, events, 1.0);
    EXPECT_NEAR (frequency (played, 0.1, 0.35), 2000.0, 5.0);
    EXPECT_NEAR (frequency (played, 0.42, 0.6), 3000.0, 5.0);
    EXPECT_LT (levelDb (played, 0.92, 1.0), -100.0); // the closed hat has ended, the open one was stopped
    expectSaveImportedPlaysTheSame (rig, sfz, InstrumentPlaybackMode::Drums, events, 1.0, played);
}

TEST (EditorStandardInstruments, KeyswitchedArticulationsOpenAndSwitch)
{
    EditorTestRig rig;
    const auto folder = rig.folder.root.getChildFile ("Strings");
    writeTone (folder.getChildFile ("arco.wav"), 440.0, 1.0, 0.4f);
    writeTone (folder.getChildFile ("pizz.wav"), 880.0, 1.0, 0.4f);
    writeTone (folder.getChildFile ("noise.wav"), 1500.0, 0.2, 0.2f);
    const auto sfz = folder.getChildFile ("Strings.sfz");
    sfz.replaceWithText ("<global> sw_lokey=24 sw_hikey=26 sw_default=24 pitch_keycenter=69\n"
                         "<group> group_label=Arco sw_last=24\n<region> sample=arco.wav lokey=48 hikey=84\n"
                         "<group> group_label=Pizzicato sw_last=25\n<region> sample=pizz.wav lokey=48 hikey=84\n"
                         "<group> group_label=Release trigger=release sw_last=24\n<region> sample=noise.wav "
                         "lokey=48 hikey=84 pitch_keycenter=69\n");

    openAsUserDoes (rig, sfz, InstrumentPlaybackMode::Tone);
    EXPECT_EQ (groupNamesOf (rig.processor.getInstrumentStructure()),
               juce::StringArray ({ "Arco", "Pizzicato", "Release" }));
    clickGroup (rig, "Release");
    EXPECT_EQ (rig.editor->getMainView().getGroupSettingsPanel().getState().triggerChoice, 2); // release
    snapshot (rig, "editor-standard-3-keyswitches");

    const Events events{ { 0.0, on (69) },  { 0.3, off (69) }, { 0.5, on (25) },
                         { 0.55, off (25) }, { 0.6, on (69) },  { 0.9, off (69) } };
    const auto played = play (rig, events, 1.2);
    EXPECT_NEAR (frequency (played, 0.05, 0.25), 440.0, 1.0);  // the default articulation
    EXPECT_NEAR (frequency (played, 0.31, 0.45), 1500.0, 5.0); // its release sample at the note-off
    EXPECT_NEAR (frequency (played, 0.65, 0.85), 880.0, 2.0);  // after the keyswitch
    EXPECT_LT (levelDb (played, 0.95, 1.2), -100.0);            // no release sample for that articulation
    expectSaveImportedPlaysTheSame (rig, sfz, InstrumentPlaybackMode::Tone, events, 1.2, played);
}

TEST (EditorStandardInstruments, LoopedSamplesPlayTheirOwnLoopWithoutLoopOpcodes)
{
    EditorTestRig rig;
    const auto folder = rig.folder.root.getChildFile ("Pad");
    // 0.2 s of tone, the second half of it looped by the file.
    writeTone (folder.getChildFile ("pad.wav"), 300.0, 0.2, 0.4f, 4800, 9599);
    const auto sfz = folder.getChildFile ("Pad.sfz");
    sfz.replaceWithText ("<group> group_label=Pad ampeg_release=0.1\n<region> sample=pad.wav key=60\n");

    openAsUserDoes (rig, sfz, InstrumentPlaybackMode::Tone);
    ASSERT_EQ (rig.processor.getCurrentInstrument()->regions.size(), 1u);
    const auto& region = rig.processor.getCurrentInstrument()->regions.front();
    EXPECT_TRUE (region.loopEnabled);
    EXPECT_EQ (region.loopStart, 4800);
    EXPECT_EQ (region.loopEnd, 9600);
    snapshot (rig, "editor-standard-4-loops");

    const Events events{ { 0.0, on (60) }, { 1.0, off (60) } };
    const auto played = play (rig, events, 1.5);
    EXPECT_NEAR (frequency (played, 0.6, 0.9), 300.0, 1.0);                        // long past the file's end
    EXPECT_NEAR (levelDb (played, 0.6, 0.9), levelDb (played, 0.05, 0.15), 0.5); // at its level
    EXPECT_LT (levelDb (played, 1.3, 1.5), -60.0);                               // released
    expectSaveImportedPlaysTheSame (rig, sfz, InstrumentPlaybackMode::Tone, events, 1.5, played);
}

TEST (EditorStandardInstruments, AnInstrumentsEnvelopesFilterAndLfoShowOnItsPagesAndSurviveASave)
{
    EditorTestRig rig;
    const auto folder = rig.folder.root.getChildFile ("Pad");
    writeTone (folder.getChildFile ("pad.wav"), 220.0, 2.0, 0.4f);
    const auto sfz = folder.getChildFile ("Pad.sfz");
    sfz.replaceWithText ("<group> group_label=Pad ampeg_attack=0.05 ampeg_decay=0.3 ampeg_sustain=50 "
                         "ampeg_release=0.4 fil_type=lpf_2p cutoff=1500 resonance=3 fileg_depth=1200 "
                         "fileg_decay=0.5 pitchlfo_freq=6.5 pitchlfo_depth=30 pitchlfo_delay=0.1 pitchlfo_fade=0.2\n"
                         "<region> sample=pad.wav lokey=48 hikey=72 pitch_keycenter=60\n");
    const Events notes{ { 0.0, on (60, 100) }, { 0.2, on (64, 60) }, { 0.8, off (60) }, { 0.9, off (64) } };

    const auto expectThePagesShowTheFile = [&rig] (const char* when)
    {
        SCOPED_TRACE (when);
        clickGroup (rig, "Pad");
        auto& panel = rig.editor->getMainView().getEditorPanel();
        const auto shown = panel.getGroupSoundSettings();
        EXPECT_FLOAT_EQ (shown.ampEnvelope.attack, 0.05f);
        // The page's decay is the time to the sustain level; the file's is the time its curve takes to
        // fall to nothing, e^-9 down, so half way down takes ln 2 / 9 of it.
        EXPECT_NEAR (shown.ampEnvelope.decay1, 0.3 * std::log (2.0) / 9.0, 1.0e-6);
        EXPECT_FLOAT_EQ (shown.ampEnvelope.sustain1, 0.5f);
        EXPECT_FLOAT_EQ (shown.ampEnvelope.release, 0.4f);
        EXPECT_FALSE (shown.ampEnvelopeMixed);
        EXPECT_EQ (shown.filters[0].mode, 0.0); // low-pass
        EXPECT_EQ (shown.filters[0].slope, 12.0);
        EXPECT_FLOAT_EQ (shown.filterEnvelopes[0].decay1, 0.5f);
        const auto* filter = panel.getSection (ui::EditorSectionKind::filter);
        EXPECT_EQ (filter->knob (0)->getValueText(), "1.5 kHz");
        EXPECT_EQ (filter->knob (2)->getValueText(), "10%"); // 1200 cents of the envelope's ten octaves
        EXPECT_EQ (panel.getSection (ui::EditorSectionKind::amp)->knob (0)->getValueText(), "0.0 dB");
        // The pitch LFO: its rate, delay and fade, and its 30 cents as the third LFO's route to pitch.
        EXPECT_FLOAT_EQ (shown.lfos[2].rate, 6.5f);
        EXPECT_FLOAT_EQ (shown.lfos[2].delay, 0.1f);
        EXPECT_FLOAT_EQ (shown.lfos[2].attack, 0.2f);
        EXPECT_EQ (shown.pitchMatrix.source[0], toStored (ModulationSource::Lfo3));
        EXPECT_EQ (shown.pitchMatrix.destination[0], 1); // the pitch row's first target: pitch
        EXPECT_NEAR (shown.pitchMatrix.depth[0], (1.0 + 30.0 / 1200.0) / 2.0, 1.0e-6); // an octave's share

        // The user picks the third LFO in the modulators frame and reads it there.
        auto* frame = panel.getModulationPanel();
        ui::SectionToggleColumn* column = nullptr;
        ui::LfoSwitcherPanel* lfos = nullptr;
        for (auto* child : frame->getChildren())
        {
            if (auto* c = dynamic_cast<ui::SectionToggleColumn*> (child); c != nullptr && c->getNumButtons() == 5)
                column = c;
            if (auto* l = dynamic_cast<ui::LfoSwitcherPanel*> (child))
                lfos = l;
        }
        ASSERT_NE (column, nullptr);
        ASSERT_NE (lfos, nullptr);
        clickButton (*column->getButton (2));
        EXPECT_EQ (lfos->getVisibleEditor(), 2);
        EXPECT_EQ (lfos->getEditor (2).getRateControl().getValueText(), "6.5Hz");
        EXPECT_EQ (lfos->getEditor (2).getDelayControl().getValueText(), "100ms");
        EXPECT_EQ (lfos->getEditor (2).getAttackControl().getValueText(), "200ms");
    };

    const auto text = sfz.loadFileAsString();
    openAsUserDoes (rig, sfz, InstrumentPlaybackMode::Tone);
    expectThePagesShowTheFile ("opened");
    snapshot (rig, "editor-standard-5-sound-pages");
    const auto original = play (rig, notes, 1.6);

    // Looked at on every page but changed nowhere: the file is written back as its author wrote it.
    expectSaveImportedPlaysTheSame (rig, sfz, InstrumentPlaybackMode::Tone, notes, 1.6, original);
    const auto lineBreak = text.contains ("\r\n") ? "\r\n" : "\n";
    EXPECT_EQ (sfz.loadFileAsString(), sfz::dialect_lines::standardTone + juce::String (lineBreak) + text);

    // Opened again in the editor, the pages show the same.
    rig.chooserAnswers.push_back ({ sfz });
    rig.clickFileMenu (1);
    ASSERT_TRUE (rig.pumpUntil ([&] { return !rig.editor->isJobRunning(); }, 10000));
    uitest::pumpFor (40);
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible()) << rig.editor->getConfirmDialog().getTitle();
    expectThePagesShowTheFile ("reopened");
    EXPECT_GT (levelDb (original, 0.3, 0.7), -40.0);
}

// The FILTER page showed a standard file's resonance=6 (decibels in the format) as "3.00 Q". A file in the
// format shows and takes decibels; Orvella's own keeps its Q.
TEST (EditorStandardInstruments, TheFilterPageShowsResonanceInTheFilesUnit)
{
    struct Case
    {
        const char* firstLine;
        const char* shown;
        const char* typed;
        const char* shownAfter;
        double resonanceDbAfter;
    };
    const Case cases[] = {
        { "// a pad from a published library", "6.0 dB", "9 dB", "9.0 dB", 9.0 },
        { "// Orvella: Tone (standard SFZ)", "6.0 dB", "50", "40.0 dB", 40.0 },
        { "// Orvella: Tone", "3.00 Q", "4", "4.00 Q", 8.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstLine);
        EditorTestRig rig;
        writeTone (rig.folder.root.getChildFile ("pad.wav"), 220.0, 0.5, 0.5f);
        const auto file = rig.writeText ("Pad.sfz", juce::String (c.firstLine) +
                                                        "\n<group> group_label=Pad fil_type=lpf_2p cutoff=800 "
                                                        "resonance=6\n<region> sample=pad.wav\n");
        juce::String error;
        ASSERT_TRUE (rig.processor.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
        rig.renderBlocks (2);
        rig.editor->refreshInstrumentView();

        auto* filter = rig.editor->getMainView().getEditorPanel().getSection (ui::EditorSectionKind::filter);
        ASSERT_NE (filter, nullptr);
        auto& reso = *filter->knob (1);
        EXPECT_EQ (reso.getValueText(), c.shown);

        ASSERT_TRUE (uitest::typeIntoValueEditor (reso.getSlider(), reso.getLocalBounds().getCentre().toFloat(), c.typed));
        uitest::pumpFor (20);
        EXPECT_EQ (reso.getValueText(), c.shownAfter);
        const auto state = rig.processor.getCurrentGroupState();
        ASSERT_NE (state, nullptr);
        ASSERT_EQ (state->groups.size(), 1u);
        EXPECT_NEAR (state->groups[0].settings.filters[0].resonance, c.resonanceDbAfter, 1.0e-6) << "what plays";
    }
}

TEST (EditorStandardInstruments, AKitsChokeGroupsShowForTheirNotesAndAChangedOneIsSaved)
{
    ORVELLA_REQUIRE_DESKTOP(); // the drum keyboard's hit tests need it on a window
    WindowedEditorRig rig;
    ASSERT_TRUE (rig.window.waitUntilFocused());
    const auto folder = rig.folder.root.getChildFile ("Hats");
    writeTone (folder.getChildFile ("closed.wav"), 3000.0, 0.5, 0.3f);
    writeTone (folder.getChildFile ("open.wav"), 2000.0, 1.0, 0.3f);
    const auto sfz = folder.getChildFile ("Hats.sfz");
    const juce::String text ("<group> key=42 group=1 off_by=2 // closed\n<region> sample=closed.wav\n"
                             "<group> key=46 group=2 // open\n<region> sample=open.wav\n");
    sfz.replaceWithText (text, false, false, nullptr);
    openAsUserDoes (rig, sfz, InstrumentPlaybackMode::Drums);

    auto& panel = rig.view().getGroupsPanel();
    auto& keyboard = panel.getDrumKeyboard()->getKeyboardComponent();
    auto& field = *dynamic_cast<juce::ComboBox*> (rig.view().getGroupSettingsPanel().findChildWithID ("exclusiveGroup"));
    const auto clickKey = [&] (int note)
    {
        const auto at = uitest::pointOnKey (keyboard, note);
        ASSERT_TRUE (at.has_value()) << note;
        rig.click (keyboard, at->toInt());
        uitest::pumpFor (40);
    };
    clickKey (42);
    EXPECT_EQ (field.getText(), "1");
    clickKey (46);
    EXPECT_EQ (field.getText(), "2");
    snapshot (rig, "editor-standard-6-choke-groups");

    // The closed hat put into a choke group of its own: the file says so on its group line alone.
    clickKey (42);
    rig.click (field, field.getLocalBounds().getCentre());
    ASSERT_TRUE (uitest::chooseShownMenuItem ("3"));
    EXPECT_EQ (field.getText(), "3");
    rig.editor->getConfirmDialog().close();
    rig.clickFileMenu (2); // Save
    auto& dialog = rig.editor->getConfirmDialog();
    for (const auto* question : { "Overwrite Existing File?", "Save Imported SFZ" })
    {
        ASSERT_TRUE (rig.pumpUntil ([&] { return dialog.isVisible() && dialog.getTitle() == question; }, 500)) << question;
        clickButton (dialog.getOkButton());
    }
    EXPECT_EQ (sfz.loadFileAsString(), juce::String (sfz::dialect_lines::standardDrums) + "\n" +
                                           text.replace ("group=1 off_by=2", "group=3 off_by=3"));
}
