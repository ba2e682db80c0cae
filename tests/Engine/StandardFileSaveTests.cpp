// Files Orvella did not write, shaped as published libraries are, saved by Orvella: what the user did not
// change stays as its author wrote it, and plays as it did.

#include "StandardSoundRig.h"

#include "Document/SfzDialect.h"

using namespace orvella;
using test::largestDifference;
using test::MidiAt;
using test::StandardRig;

namespace
{
using M = juce::MidiMessage;

/** A library: its files (the first is the instrument) and the samples they play. */
struct Library
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;
    std::vector<const char*> samples; // below the rig's folder, each a sine of its own pitch
    InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone;
};

const std::vector<Library>& libraries()
{
    static const std::vector<Library> all{
        { "strings with defines, includes, a curve, microphones on controllers and opcodes Orvella does not play",
          { { "Strings.sfz",
              "// Chamber Strings, by A. Author\n"
              "// Free for any use.\n"
              "\n"
              "<control>\n"
              "default_path=Samples/\n"
              "set_hdcc30=0.35 ; the close mic at 35 %\n"
              "set_cc31=100\n"
              "label_cc30=Close\n"
              "label_cc31=Room\n"
              "#define $RELEASE 0.4\n"
              "\n"
              "<global> volume=-3 note_polyphony=4 sustain_cc=64 ampeg_dynamic=1 group_volume=-2\n"
              "<curve> curve_index=7 v000=0 v064=0.3 v127=1\n"
              "\n"
              "<master> amplitude_oncc30=100 amplitude_curvecc30=7\n"
              "#include \"mics/close.sfz\"\n"
              "<master> amplitude_oncc31=100 xfin_locc31=0 xfin_hicc31=20 xfout_locc31=100 xfout_hicc31=127\n"
              "#include \"mics/room.sfz\"\n" },
            { "mics/close.sfz",
              "<group> group_label=Close ampeg_release=$RELEASE ampeg_release_curvecc20=1 ampeg_releasecc20=1\n"
              "  eq1_freq=800 eq1_gain=-3 eq1_bw=1 var01_volume=1 var01_oncc22=0.5 lfo01_freq=5\n"
              "  lfo01_eq1gain_oncc1=3 offset_oncc23=400 sw_label=Arco\n"
              "<region> sample=close_c4.wav key=60 off_time=0.2\n"
              "<region> sample=close_e4.wav key=64 amp_veltrack_oncc24=50 ampeg_hold_oncc25=0.5 // bright\n" },
            { "mics/room.sfz",
              "<group> group_label=Room ampeg_release=$RELEASE\n"
              "<region> sample=room_c4.wav key=60\n"
              "<region> sample=room_e4.wav key=64\n" } },
          { "Samples/close_c4.wav", "Samples/close_e4.wav", "Samples/room_c4.wav", "Samples/room_e4.wav" } },
        { "a keyswitched piano whose round robins count three",
          { { "Piano.sfz",
              "<control> default_path=Samples/\r\n"
              "<global> ampeg_release=0.3 bend_up=200\r\n"
              "\r\n"
              "<group> sw_lokey=24 sw_hikey=25 sw_last=24 sw_label=Sustain seq_length=3 seq_position=1\r\n"
              "<region> sample=c4_rr1.wav lokey=48 hikey=71 pitch_keycenter=60\r\n"
              "<group> sw_lokey=24 sw_hikey=25 sw_last=24 seq_length=3 seq_position=2\r\n"
              "<region> sample=c4_rr2.wav lokey=48 hikey=71 pitch_keycenter=60\r\n"
              "<group> sw_lokey=24 sw_hikey=25 sw_last=24 seq_length=3 seq_position=3\r\n"
              "<region> sample=c4_rr3.wav lokey=48 hikey=71 pitch_keycenter=60\r\n"
              "<group> sw_lokey=24 sw_hikey=25 sw_last=25 sw_label=Staccato ampeg_release=0.05\r\n"
              "<region> sample=c4_rr1.wav lokey=48 hikey=71 pitch_keycenter=60\r\n" } },
          { "Samples/c4_rr1.wav", "Samples/c4_rr2.wav", "Samples/c4_rr3.wav" } },
        { "a drum kit whose hats choke each other",
          { { "Kit.sfz", "<group> key=36 group=0\n<region> sample=kick.wav\n"
                         "<group> key=42 group=1 off_by=2 // closed hat\n<region> sample=hat.wav\n"
                         "<group> key=46 group=2 // open hat\n<region> sample=hat.wav ampeg_release=0.5\n" } },
          { "kick.wav", "hat.wav" },
          InstrumentPlaybackMode::Drums },
    };
    return all;
}

/** Writes the library's files and samples into the rig's folder; the instrument's file. */
juce::File install (StandardRig& rig, const Library& library)
{
    double frequency = 220.0;
    for (const auto* sample : library.samples)
    {
        rig.folder.getChildFile (sample).getParentDirectory().createDirectory();
        rig.writeSine (sample, frequency, 2.0, 0.3f);
        frequency *= 1.25;
    }
    for (const auto& [name, text] : library.files)
    {
        const auto file = rig.folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
    }
    return rig.folder.getChildFile (library.files.front().first);
}

/** Every note the libraries play, the controllers moving, in both microphones' ranges and after a keyswitch. */
std::vector<MidiAt> performance()
{
    return { { 0.00, M::controllerEvent (1, 7, 127) }, { 0.00, M::noteOn (1, 24, (juce::uint8)100) },
             { 0.01, M::noteOff (1, 24) },                { 0.02, M::noteOn (1, 60, (juce::uint8)100) },
             { 0.30, M::noteOn (1, 36, (juce::uint8)90) }, { 0.70, M::pitchWheel (1, 12000) },
             { 0.05, M::noteOn (1, 36, (juce::uint8)90) }, { 0.10, M::noteOn (1, 42, (juce::uint8)90) },
             { 0.15, M::controllerEvent (1, 31, 10) },    { 0.20, M::noteOn (1, 64, (juce::uint8)70) },
             { 0.25, M::noteOn (1, 46, (juce::uint8)90) }, { 0.30, M::noteOff (1, 60) },
             { 0.35, M::noteOn (1, 60, (juce::uint8)100) }, { 0.40, M::noteOn (1, 42, (juce::uint8)90) },
             { 0.45, M::noteOff (1, 60) },                { 0.50, M::noteOn (1, 60, (juce::uint8)110) },
             { 0.55, M::noteOn (1, 25, (juce::uint8)100) }, { 0.60, M::noteOff (1, 60) },
             { 0.65, M::noteOn (1, 60, (juce::uint8)100) }, { 0.80, M::noteOff (1, 60) },
             { 0.80, M::noteOff (1, 64) } };
}

constexpr double seconds = 1.2;

juce::String markerFor (const Library& library)
{
    return library.mode == InstrumentPlaybackMode::Drums ? sfz::dialect_lines::standardDrums
                                                         : sfz::dialect_lines::standardTone;
}

/** Opens a file in a fresh engine over the same folder and renders the performance. */
test::Rendered reopenAndRender (const juce::File& file, const Library& library, juce::String* textOut = nullptr)
{
    StandardRig reopened (file.getParentDirectory());
    juce::String error;
    EXPECT_TRUE (reopened.engine.loadSfzFile (file, library.mode, &error, nullptr, {}, {})) << error;
    if (textOut != nullptr)
        *textOut = file.loadFileAsString();
    return reopened.render (performance(), seconds);
}

fx::FxState defaultRacks()
{
    fx::FxState racks;
    racks.reset();
    return racks;
}
} // namespace

TEST (StandardFileSave, WhatWasOpenedIsWrittenBackAsItWasAndPlaysTheSame)
{
    for (const auto& library : libraries())
    {
        SCOPED_TRACE (library.what);
        StandardRig rig;
        const auto file = install (rig, library);
        const auto original = file.loadFileAsString();
        juce::String error;
        ASSERT_TRUE (rig.engine.loadSfzFile (file, library.mode, &error, nullptr, {}, {})) << error;
        const auto heard = rig.render (performance(), seconds);
        ASSERT_GT (heard.levelDb (0.0, seconds), -60.0);

        // The text a host keeps plays the same.
        const auto state = rig.engine.getStateDocumentText (defaultRacks(), {});
        StandardRig restored (rig.folder);
        ASSERT_TRUE (restored.engine.loadSfzText (state, file, library.mode, &error)) << error;
        EXPECT_LT (largestDifference (restored.render (performance(), seconds), heard), 1.0e-5) << state;

        // Saved beside it: the same text under the mode's line, which says how it opens next time.
        const auto lineBreak = original.contains ("\r\n") ? "\r\n" : "\n";
        const auto saved = file.getSiblingFile ("Saved.sfz");
        ASSERT_TRUE (rig.engine.saveSfz (saved, defaultRacks(), &error, {})) << error;
        const auto savedText = saved.loadFileAsString();
        EXPECT_EQ (savedText, markerFor (library) + lineBreak + original);
        EXPECT_LT (largestDifference (reopenAndRender (saved, library), heard), 1.0e-5);

        // The saved file saved again: the same text, byte for byte.
        StandardRig again (rig.folder);
        ASSERT_TRUE (again.engine.loadSfzFile (saved, library.mode, &error, nullptr, {}, {})) << error;
        const auto second = file.getSiblingFile ("Again.sfz");
        ASSERT_TRUE (again.engine.saveSfz (second, defaultRacks(), &error, {})) << error;
        EXPECT_EQ (second.loadFileAsString(), savedText);

        // Into another folder, and exported with copies of its samples: it plays the same from there.
        const auto away = rig.folder.getChildFile ("Mine/Deeper/Saved.sfz");
        away.getParentDirectory().createDirectory();
        ASSERT_TRUE (rig.engine.saveSfz (away, defaultRacks(), &error, {})) << error;
        EXPECT_LT (largestDifference (reopenAndRender (away, library), heard), 1.0e-5) << away.loadFileAsString();
        const auto exported = rig.folder.getChildFile ("Export/Copy.sfz");
        exported.getParentDirectory().createDirectory();
        ASSERT_TRUE (rig.engine.saveSfzTo (exported, defaultRacks(), &error, {})) << error;
        juce::String exportedText;
        EXPECT_LT (largestDifference (reopenAndRender (exported, library, &exportedText), heard), 1.0e-5)
            << exportedText;
        EXPECT_TRUE (exportedText.contains ("Copy Samples/")) << exportedText;
        EXPECT_FALSE (exportedText.contains ("#include")) << exportedText;
    }
}

namespace
{
/** The lines of a text, without their line ends. */
juce::StringArray linesOf (const juce::String& text)
{
    return juce::StringArray::fromLines (text.removeCharacters ("\r"));
}

/** The lines of `after` that `before` does not hold, in order. */
juce::StringArray addedLines (const juce::String& before, const juce::String& after)
{
    const auto old = linesOf (before);
    juce::StringArray added;
    for (const auto& line : linesOf (after))
        if (!old.contains (line))
            added.add (line);
    return added;
}
} // namespace

TEST (StandardFileSave, AnEditWritesWhatItChangesAndLeavesTheRestAsItWas)
{
    using Engine = engine::SamplerEngine;
    struct Row
    {
        const char* what;
        size_t library;
        std::function<void (Engine&)> edit;
        juce::StringArray added; // the lines the save adds or changes, in order
        const char* inlined = nullptr; // an included file the edit reached, written into the instrument
        bool delayInMaster = false;    // the racks the save is given, which the engine does not play
        // A choke the file holds fades its voice out a few milliseconds unlike the editor's own: the same
        // levels, not the same samples.
        bool sameLevels = false;
    };
    const auto attackOf = [] (Engine& engine, const char* group, double attack)
    {
        auto settings = engine.getGroupRuntimeSettings (group);
        settings.ampEnvelope.attack = attack;
        settings.ampEnvelopeOverride = true;
        engine.setGroupRuntimeSettings (group, settings);
    };
    const Row rows[] = {
        { "the attack of the Room group",
          0,
          [&] (Engine& e) { attackOf (e, "Room", 0.25); },
          { "<group> group_label=Room ampeg_release=$RELEASE ampeg_attack=0.25" },
          "mics/room.sfz" },
        { "a region's level in the region table",
          1,
          [] (Engine& e)
          {
              auto states = e.getInstrumentStructure().regions;
              states[1].volume = -6.0;
              juce::String error;
              ASSERT_TRUE (e.setRegionEditState (states[1], &error)) << error;
          },
          { "<region> sample=c4_rr2.wav lokey=48 hikey=71 pitch_keycenter=60 volume=-6" } },
        { "a delay put into the master rack",
          1,
          [] (Engine&) {},
          { "<global> ampeg_release=0.3 bend_up=200 kelvane_master_fx1=delay kelvane_master_fx1_difference=0.0000 "
            "kelvane_master_fx1_enabled=1 kelvane_master_fx1_feedback=0.0000 kelvane_master_fx1_mix=0.0000 "
            "kelvane_master_fx1_mod_amt=0.0000 kelvane_master_fx1_time=0.0000 kelvane_master_fx1_warmth=0.0000" },
          nullptr,
          true },
        { "a drum note's choke group",
          2,
          [] (Engine& e)
          {
              auto settings = e.getNoteRuntimeSettings (36);
              settings.exclusiveGroup = 3;
              e.setDrumNoteSettings (36, settings);
          },
          { "<group> key=36 group=3 off_by=3" }, // a choke group of its own chokes itself
          nullptr,
          false,
          true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto& library = libraries()[row.library];
        StandardRig rig;
        const auto file = install (rig, library);
        juce::String error;
        ASSERT_TRUE (rig.engine.loadSfzFile (file, library.mode, &error, nullptr, {}, {})) << error;
        row.edit (rig.engine);
        // Each render in an engine of its own: a keyswitch and a round robin remember the last one.
        const auto edited = rig.render (performance(), seconds);
        auto racks = defaultRacks();
        if (row.delayInMaster)
        {
            auto& slot = racks.getRack (fx::RackType::master)[0];
            slot.effectType = fx::EffectType::delay;
        }
        else
            EXPECT_GT (largestDifference (edited, reopenAndRender (file, library)), 1.0e-3);

        const auto saved = file.getSiblingFile ("Edited.sfz");
        ASSERT_TRUE (rig.engine.saveSfz (saved, racks, &error, {})) << error;
        const auto savedText = saved.loadFileAsString();
        auto expected = file.loadFileAsString();
        if (row.inlined != nullptr)
            expected << rig.folder.getChildFile (row.inlined).loadFileAsString();
        auto added = row.added;
        added.insert (0, markerFor (library));
        EXPECT_EQ (addedLines (expected, savedText).joinIntoString ("\n"), added.joinIntoString ("\n")) << savedText;
        if (row.inlined != nullptr)
        {
            EXPECT_FALSE (savedText.contains (juce::String ("#include \"") + row.inlined + "\"")) << savedText;
        }

        // Opened again it plays the edit; saved again it writes the same.
        const auto reopened = reopenAndRender (saved, library);
        if (row.sameLevels)
            for (double t = 0.0; t < seconds; t += 0.05)
                EXPECT_NEAR (reopened.levelDb (t, t + 0.05), edited.levelDb (t, t + 0.05), 0.5) << t;
        else
            EXPECT_LT (largestDifference (reopened, edited), 1.0e-4) << savedText;
        StandardRig again (rig.folder);
        ASSERT_TRUE (again.engine.loadSfzFile (saved, library.mode, &error, nullptr, {}, {})) << error;
        EXPECT_TRUE (again.engine.getFxState() == racks);
        const auto second = file.getSiblingFile ("Again.sfz");
        ASSERT_TRUE (again.engine.saveSfz (second, again.engine.getFxState(), &error, {})) << error;
        EXPECT_EQ (second.loadFileAsString(), savedText);
    }
}

TEST (StandardFileSave, AnInstrumentThatLoadedNothingIsNotSaved)
{
    const char* texts[] = {
        "<control> default_path=Gone/\n<group> volume=-3\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62\n",
        "<control> label_cc1=Mod\n<global> volume=-3\n",
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        StandardRig rig;
        const auto file = rig.folder.getChildFile ("Broken.sfz");
        file.replaceWithText (text, false, false, nullptr);
        juce::String error;
        rig.engine.loadSfzFile (file, InstrumentPlaybackMode::Tone, &error, nullptr, {}, {});

        for (const auto exporting : { false, true })
        {
            error.clear();
            const auto written = exporting ? rig.engine.saveSfzTo (file, defaultRacks(), &error, {})
                                           : rig.engine.saveSfz (file, defaultRacks(), &error, {});
            EXPECT_FALSE (written);
            EXPECT_EQ (error, engine::SamplerEngine::nothingToSave);
            EXPECT_EQ (file.loadFileAsString(), text);
        }
    }
}
