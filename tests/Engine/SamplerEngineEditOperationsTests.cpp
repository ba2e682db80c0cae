#include "SamplerEngineTestSupport.h"

#include "Document/SfzReader.h"
#include "Editing/SfzGroupTransforms.h"
#include "Editing/SfzSave.h"
#include "Engine/InstrumentCompiler.h"
#include "Model/StructureToDocument.h"
#include "Samples/SampleData.h"

using namespace orvella;
using namespace orvella::engine;
using orvella::test::EngineFixture;

namespace
{
/** Groups with their labels, numbers, regions and round-robin copies, one line per group; the regions'
    keys and file names after them. Two equal texts are two equal structures. Saving may renumber the
    group sections (it writes each group entry as one section), so a saved file is compared without. */
juce::String describe (const InstrumentStructure& s, bool withGroupNumbers = true)
{
    const auto list = [] (const std::vector<int>& v)
    {
        juce::StringArray parts;
        for (auto i : v)
            parts.add (juce::String (i));
        return "[" + parts.joinIntoString (",") + "]";
    };

    juce::String out;
    for (const auto& g : s.groups)
    {
        out << g.label;
        if (withGroupNumbers)
            out << " #" << g.groupId;
        out << list (g.regions);
        for (const auto& c : g.roundRobinCopies)
            out << " rr" << c.mode << ":" << c.position << "/" << c.count << list (c.regions);
        out << (g.familyName.isNotEmpty() ? " family" : "") << "\n";
    }
    for (const auto& r : s.regions)
        out << r.regionIndex << ":" << r.keyLow << "-" << r.keyHigh << " " << juce::File (r.samplePath).getFileName()
            << "\n";
    return out;
}

InstrumentStructure compiledStructure (const sfz::SfzDocument& document)
{
    return sfz::compileInstrument (document, InstrumentPlaybackMode::Tone, {}, false).structure;
}

GroupRuntimeSettings withVolume (double db)
{
    GroupRuntimeSettings s;
    s.volumeDb = db;
    return s;
}

double volumeOf (const SamplerEngine& engine, int group)
{
    return engine.getGroupPlaybackState()->getGroupSettings (makeGroupKey (group)).volumeDb;
}

juce::String numberedGroups (int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << "<group>\n<region> sample=" << juce::String::charToString ((juce::juce_wchar) ('a' + i % 3))
             << ".wav key=" << (40 + i) << "\n";
    return text;
}

struct LoadedEngine
{
    explicit LoadedEngine (const juce::String& text, InstrumentPlaybackMode mode = InstrumentPlaybackMode::Tone)
    {
        juce::String error;
        EXPECT_TRUE (engine.loadSfzFile (fixture.writeSfz ("edit.sfz", text), mode, &error, nullptr, {}, {})) << error;
    }

    sfz::SfzDocument& document() { return SamplerEngineTestAccess::document (engine); }

    EngineFixture fixture;
    SamplerEngine engine;
};
} // namespace

TEST (SamplerEngineGroupEdits, RemovingAGroupMovesTheSettingsOfTheGroupsAfterIt)
{
    LoadedEngine loaded (numberedGroups (4));
    auto& engine = loaded.engine;
    engine.setGroupRuntimeSettings (makeGroupKey (2), withVolume (-2.0));
    engine.setGroupRuntimeSettings (makeGroupKey (3), withVolume (-3.0));
    engine.setGroupRuntimeSettings (makeGroupKey (4), withVolume (-4.0));
    engine.setGroupEnabled (makeGroupKey (4), false);

    juce::String error = "untouched";
    EXPECT_FALSE (engine.removeGroups ({ " ", "" }, &error));
    EXPECT_EQ (error, "untouched");

    ASSERT_TRUE (engine.removeGroups ({ makeGroupKey (2), " ", makeGroupKey (2).toUpperCase() }, &error)) << error;
    EXPECT_EQ (volumeOf (engine, 2), -3.0);
    EXPECT_EQ (volumeOf (engine, 3), -4.0);
    EXPECT_EQ (volumeOf (engine, 4), 0.0);
    const auto state = engine.getGroupPlaybackState();
    EXPECT_TRUE (state->disabledGroups.contains (makeGroupKey (3)));
    EXPECT_FALSE (state->disabledGroups.contains (makeGroupKey (4)));
    EXPECT_EQ (engine.getInstrumentStructure().groups.size(), 3u);

    EXPECT_FALSE (engine.removeGroups ({ "Nothing" }, &error));
    EXPECT_EQ (error, EditMessages::removeGroupFailed);
}

TEST (SamplerEngineGroupEdits, ToneGroupOrder)
{
    LoadedEngine loaded (numberedGroups (5));
    auto& engine = loaded.engine;
    engine.setGroupRuntimeSettings (makeGroupKey (1), withVolume (-1.0));
    engine.setGroupRuntimeSettings (makeGroupKey (3), withVolume (-3.0));

    juce::String error;
    for (const auto& refused : { std::vector<int>{ 2, 2 }, std::vector<int>{ 0, 1 } })
    {
        EXPECT_FALSE (engine.setToneGroupOrder (refused, &error));
        EXPECT_EQ (error, EditMessages::toneOrderRefused);
    }

    const auto before = test::dump (loaded.document());
    EXPECT_TRUE (engine.setToneGroupOrder ({}, &error));
    EXPECT_EQ (test::dump (loaded.document()), before);

    ASSERT_TRUE (engine.setToneGroupOrder ({ 3, 1 }, &error)) << error;
    juce::StringArray keys;
    for (const auto& section : loaded.document().sections)
        if (section.type == sfz::SfzSectionType::Region)
            keys.add (section.getOpcode ("key"));
    EXPECT_EQ (keys.joinIntoString (" "), "42 41 40 43 44");
    EXPECT_EQ (volumeOf (engine, 1), -3.0);
    EXPECT_EQ (volumeOf (engine, 3), -1.0);
    EXPECT_EQ (describe (engine.getInstrumentStructure()), describe (compiledStructure (loaded.document())));

    LoadedEngine drums (numberedGroups (2), InstrumentPlaybackMode::Drums);
    EXPECT_FALSE (drums.engine.setToneGroupOrder ({ 2, 1 }, &error));
    EXPECT_EQ (error, EditMessages::toneOrderRefused);
}

TEST (SamplerEngineGroupEdits, MergeMovesTheSettingsOfTheGroupsAfterTheMergedOnes)
{
    LoadedEngine loaded ("<group> group_label=A\n<region> sample=a.wav key=40\n<group> group_label=B\n"
                         "<region> sample=b.wav key=41\n<group> group_label=C\n<region> sample=c.wav key=42\n"
                         "<group> group_label=D\n<region> sample=a.wav key=43\n");
    auto& engine = loaded.engine;
    engine.setGroupRuntimeSettings (makeGroupKey (4), withVolume (-4.0));
    engine.setGroupEnabled (makeGroupKey (3), false);

    juce::String error;
    const auto before = test::dump (loaded.document());
    EXPECT_FALSE (engine.mergeGroups ({ "A", " " }, "M", false, &error));
    EXPECT_EQ (error, EditMessages::mergeFailed);
    EXPECT_EQ (test::dump (loaded.document()), before);

    ASSERT_TRUE (engine.mergeGroups ({ "A", "B" }, "M", true, &error)) << error;
    EXPECT_EQ (volumeOf (engine, 2), -4.0); // D is now the second group section
    EXPECT_TRUE (engine.getGroupPlaybackState()->disabledGroups.contains (makeGroupKey (1)));
    EXPECT_FALSE (engine.getGroupPlaybackState()->disabledGroups.contains (makeGroupKey (3)));
    EXPECT_EQ (describe (engine.getInstrumentStructure()), describe (compiledStructure (loaded.document())));
}

// Groups are merged by the names the instrument's structure gives them: a label, or the hidden key of a
// group without one (most files label no group); the merged instrument is what its document compiles to.
TEST (SamplerEngineGroupEdits, MergeTakesUnlabelledGroupsByTheirNames)
{
    struct Case
    {
        const char* what;
        std::vector<int> groups; // the entries of the structure to merge, by index
        size_t groupsAfter;
    };
    for (const auto& c : { Case{ "two unlabelled", { 0, 2 }, 2 }, Case{ "unlabelled and labelled", { 0, 1 }, 2 },
                           Case{ "all three", { 0, 1, 2 }, 1 } })
    {
        SCOPED_TRACE (c.what);
        LoadedEngine loaded ("<group>\n<region> sample=a.wav key=40\n<group> group_label=B\n<region> sample=b.wav "
                             "key=41\n<group>\n<region> sample=c.wav key=42\n");
        auto& engine = loaded.engine;
        const auto structure = engine.getInstrumentStructure();
        ASSERT_EQ (structure.groups.size(), 3u);
        juce::StringArray names;
        for (const auto index : c.groups)
            names.add (structure.groups[(size_t)index].name);

        juce::String error;
        ASSERT_TRUE (engine.mergeGroups (names, "M", false, &error)) << names.joinIntoString ("|") << " " << error;
        const auto merged = engine.getInstrumentStructure();
        EXPECT_EQ (merged.groups.size(), c.groupsAfter);
        EXPECT_EQ (merged.groups.back().label, "M");
        EXPECT_EQ (merged.groups.back().regions.size(), c.groups.size());
        EXPECT_EQ (describe (merged), describe (compiledStructure (loaded.document())));
    }
}

// A rename reaches the document, the instrument and the group settings under one rule (case counts, as in
// the labels), so the next rebuild keeps it: also when only the letter case changes.
TEST (SamplerEngineGroupEdits, RenameOfALabelledGroupReachesTheDocument)
{
    struct Case
    {
        const char* what;
        juce::String oldName;
        const char* newName;
        bool renamed;
        const char* label; // of the first group section afterwards
    };
    const Case cases[] = {
        { "new name", " Piano ", "Grand", true, "Grand" },
        { "letter case only", "Piano", "PIANO", true, "PIANO" },
        { "the same name", "Piano", "Piano", true, "Piano" },
        { "a name in another case than the label", "piano", "Grand", false, "Piano" },
        { "by the hidden key", makeGroupKey (1), "Strings", true, "Strings" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoadedEngine loaded ("<group> group_label=Piano\n<region> sample=a.wav key=40\n<group> group_label=Keys\n"
                             "<region> sample=b.wav key=41\n");
        auto& engine = loaded.engine;
        engine.setGroupRuntimeSettings ("Piano", withVolume (-5.0));

        juce::String error;
        EXPECT_EQ (engine.renameGroup (c.oldName, c.newName, &error), c.renamed) << error;
        EXPECT_EQ (error, c.renamed ? juce::String() : juce::String (EditMessages::renameFailed));
        EXPECT_EQ (loaded.document().sections[0].getOpcode ("group_label"), c.label);

        // A later transaction recompiles from the document: the name stays, and so do the group's settings.
        MicrotuningScale scale;
        ASSERT_TRUE (engine.setMicrotuningScale (scale, &error)) << error;
        EXPECT_EQ (engine.getInstrumentStructure().groups[0].label, c.label);
        EXPECT_DOUBLE_EQ (volumeOf (engine, 1), -5.0);
    }

    LoadedEngine loaded ("<group> group_label=Keys\n<region> sample=b.wav key=41\n");
    juce::String error;
    EXPECT_FALSE (loaded.engine.renameGroup (makeGroupKey (7), "Seven", &error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_FALSE (loaded.engine.renameGroup ("Keys", " ", &error));
    EXPECT_EQ (error, EditMessages::renameFailed);
}

TEST (SamplerEngineGroupEdits, PasteAsRoundRobinCopyKeepsTheSettingsOfLaterGroups)
{
    LoadedEngine loaded ("<group> group_label=A\n<region> sample=a.wav key=40\n<group> group_label=B\n"
                         "<region> sample=b.wav key=41\n<group> group_label=C\n<region> sample=c.wav key=42\n");
    auto& engine = loaded.engine;
    engine.setGroupRuntimeSettings (makeGroupKey (3), withVolume (-7.0));
    ASSERT_TRUE (engine.duplicateGroupRegions ("A", "A copy", nullptr)); // gives A a family

    const auto snapshot = engine.copyGroupToClipboard ("A", {});
    ASSERT_TRUE (snapshot.has_value());

    juce::String error;
    ASSERT_TRUE (engine.pasteGroupFromClipboard (*snapshot, "A2", "A", true, &error)) << error;

    const auto& sections = loaded.document().sections;
    ASSERT_GE (sections.size(), 4u);
    EXPECT_EQ (sections[2].getOpcode ("group_label"), "A2");
    EXPECT_EQ (sections[2].getOpcode ("kelvane_rr_family"), sections[0].getOpcode ("kelvane_rr_family"));
    EXPECT_EQ (volumeOf (engine, 4), -7.0); // C moved from 3 to 4
    EXPECT_EQ (describe (engine.getInstrumentStructure()), describe (compiledStructure (loaded.document())));

    EXPECT_FALSE (engine.pasteGroupFromClipboard (*snapshot, " ", {}, false, &error));
    EXPECT_EQ (error, EditMessages::pasteGroupFailed);
}

TEST (SamplerEngineGroupEdits, GroupCopyWritesEachInMemorySampleOnce)
{
    LoadedEngine loaded ("<group> group_label=Kit\n<region> sample=a.wav key=30\n");
    auto& engine = loaded.engine;
    const auto memoryFolder = loaded.fixture.folder.folder.getChildFile ("mem");

    sfz::SfzGroupClipboardSnapshot imported;
    imported.name = "Imported";
    imported.sourcePath = loaded.document().sourcePath;
    int key = 36;
    for (const auto* name : { "kick", "snare", "kick", "hat" })
    {
        sfz::SfzSection region (sfz::SfzSectionType::Region, 0);
        region.setOpcode ("sample", juce::String ("mem/") + name + ".wav");
        region.setOpcode ("key", juce::String (key++));
        imported.regions.push_back ({ region, {} });
    }
    for (const auto* name : { "kick", "snare", "hat" })
    {
        juce::AudioBuffer<float> audio (1, 100);
        audio.clear();
        imported.samples.push_back (makeImportedSampleData (
            memoryFolder.getChildFile (juce::String (name) + ".wav").getFullPathName(), audio, 44100.0));
    }

    juce::String error;
    ASSERT_TRUE (engine.pasteGroupFromClipboard (imported, "Imported", {}, false, &error)) << error;

    const auto copy = engine.copyGroupToClipboard ("Imported", {});
    ASSERT_TRUE (copy.has_value());
    ASSERT_EQ (copy->samples.size(), 3u);

    juce::StringArray written;
    for (const auto& sample : copy->samples)
    {
        const juce::File file (sample->path);
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_EQ (file.getParentDirectory().getFileName().length(), 32);
        EXPECT_EQ (file.getParentDirectory(), juce::File (copy->samples[0]->path).getParentDirectory());
        written.add (file.getFileName());
    }
    EXPECT_EQ (written.joinIntoString (" "), "0_kick.wav 1_snare.wav 2_hat.wav");
    EXPECT_EQ (copy->regions[0].section.getOpcode ("sample"), copy->regions[2].section.getOpcode ("sample"));
    EXPECT_EQ (copy->regions[3].section.getOpcode ("sample"), copy->samples[2]->path);

    // A plain group names its files on disk and writes nothing.
    const auto plain = engine.copyGroupToClipboard ("Kit", {});
    ASSERT_TRUE (plain.has_value());
    EXPECT_TRUE (plain->samples.empty());
    EXPECT_EQ (plain->regions[0].section.getOpcode ("sample"), "a.wav");
    EXPECT_FALSE (engine.copyGroupToClipboard ("Missing", {}).has_value());
}

TEST (SamplerEngineRegionEdits, RegionIndicesSkipRegionsWithoutSample)
{
    // The second region section defines no sample: region index 1 is the third section.
    LoadedEngine loaded ("<group> group_label=G\n<region> sample=a.wav key=40\n<region> key=41\n"
                         "<region> sample=b.wav key=42\n<region> sample=c.wav key=43\n");
    auto& engine = loaded.engine;

    auto state = engine.getInstrumentStructure().regions.at (1);
    state.volume = -6.0;
    juce::String error;
    ASSERT_TRUE (engine.setRegionEditState (state, &error)) << error;
    EXPECT_EQ (sfz::regionSectionAt (loaded.document(), 2)->getOpcode ("volume"), "-6");
    EXPECT_FALSE (sfz::regionSectionAt (loaded.document(), 1)->hasOpcode ("volume"));

    auto structure = engine.getInstrumentStructure();
    structure.groups[0].regions = { 0, 2 }; // region index 1 (b.wav) goes
    ASSERT_TRUE (engine.removeRegions (structure, { 1 }, false, &error)) << error;

    juce::StringArray left;
    for (const auto& section : loaded.document().sections)
        if (section.type == sfz::SfzSectionType::Region)
            left.add (section.getOpcode ("key"));
    EXPECT_EQ (left.joinIntoString (" "), "40 41 43");

    auto missing = state;
    missing.regionIndex = 9;
    const auto before = test::dump (loaded.document());
    EXPECT_FALSE (engine.setRegionEditStates ({ state, missing }, &error));
    EXPECT_EQ (error, EditMessages::regionsUpdateFailed);
    EXPECT_EQ (test::dump (loaded.document()), before);
}

TEST (SamplerEngineRegionEdits, ScaleAndLayerOrderRefusals)
{
    SamplerEngine empty;
    juce::String error;
    EXPECT_FALSE (empty.setMicrotuningScale ({}, &error));
    EXPECT_EQ (error, EditMessages::scaleNothingLoaded);
    EXPECT_FALSE (empty.setMicrotuningScale ({}, nullptr));

    LoadedEngine loaded (numberedGroups (2), InstrumentPlaybackMode::Drums);
    EXPECT_TRUE (loaded.engine.setDrumLayerOrders ({}, &error));
    const auto before = test::dump (loaded.document());
    EXPECT_FALSE (loaded.engine.setDrumLayerOrders ({ { 5, 40, 0 } }, &error));
    EXPECT_EQ (error, EditMessages::drumLayerOrderFailed);
    EXPECT_EQ (test::dump (loaded.document()), before);
}

TEST (SamplerEngineEditSequence, EveryEditLeavesADocumentThatCompilesToTheReportedStructure)
{
    juce::String text;
    juce::Random random (20261226);
    for (int g = 0; g < 6; ++g)
    {
        text << "<group> group_label=G" << g << (g % 2 == 0 ? " volume=-1" : "") << "\n";
        for (int r = 0, count = 1 + random.nextInt (3); r < count; ++r)
            text << "<region> sample=" << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (3)))
                 << ".wav lokey=" << (20 + 10 * g + r) << " hikey=" << (20 + 10 * g + r) << "\n";
    }

    LoadedEngine loaded (text);
    auto& engine = loaded.engine;
    const auto saved = loaded.fixture.folder.folder.getChildFile ("saved.sfz");
    const auto labels = [&]
    {
        juce::StringArray result;
        for (const auto& group : engine.getInstrumentStructure().groups)
            result.add (group.label);
        return result;
    };
    const auto pick = [&] (const juce::StringArray& list) { return list[random.nextInt (list.size())]; };

    int succeeded = 0;
    for (int step = 0; step < 200; ++step)
    {
        const auto names = labels();
        const auto structure = engine.getInstrumentStructure();
        const auto tag = juce::String (step);
        juce::String error, operation;
        bool ok = false;

        switch (random.nextInt (8))
        {
            case 0:
                operation = "merge";
                if (names.size() > 2)
                    ok = engine.mergeGroups ({ pick (names), pick (names) }, "M" + tag, random.nextBool(), &error);
                break;
            case 1:
                operation = "duplicate";
                if (names.size() < 10)
                    ok = engine.duplicateGroupRegions (pick (names), "D" + tag, &error);
                break;
            case 2:
            {
                operation = "paste";
                const auto source = pick (names);
                if (const auto snapshot = engine.copyGroupToClipboard (source, {}); snapshot && names.size() < 10)
                    ok = engine.pasteGroupFromClipboard (*snapshot, "P" + tag, source, random.nextBool(), &error);
                break;
            }
            case 3:
                operation = "remove";
                if (names.size() > 2)
                    ok = engine.removeGroups ({ pick (names) }, &error);
                break;
            case 4:
                operation = "rename";
                ok = engine.renameGroup (pick (names), "R" + tag, &error);
                break;
            case 5:
            {
                operation = "reorder";
                const auto count = (int)structure.groups.size();
                const auto a = 1 + random.nextInt (count), b = 1 + random.nextInt (count);
                ok = a != b && engine.setToneGroupOrder ({ a, b }, &error);
                break;
            }
            case 6:
            {
                operation = "region edit";
                if (structure.regions.empty())
                    break;
                auto state = structure.regions[(size_t)random.nextInt ((int)structure.regions.size())];
                state.volume = -random.nextInt (12);
                state.keyLow = state.keyHigh = random.nextInt (128);
                ok = engine.setRegionEditState (state, &error);
                break;
            }
            default:
            {
                operation = "region removal";
                auto changed = structure;
                for (auto& group : changed.groups)
                    if (group.regions.size() > 1)
                    {
                        const auto index = group.regions.back();
                        group.regions.pop_back();
                        ok = engine.removeRegions (changed, { index }, false, &error);
                        break;
                    }
                break;
            }
        }

        succeeded += ok ? 1 : 0;
        const auto& document = loaded.document();
        const auto reported = describe (engine.getInstrumentStructure());
        ASSERT_EQ (reported, describe (compiledStructure (document))) << "step " << step << " " << operation;

        auto copy = document;
        const auto instrument = engine.getPlaybackInstrument();
        const auto state = engine.getGroupPlaybackState();
        ASSERT_TRUE (sfz::saveSfz (saved, copy, instrument.get(), state.get(), engine.getFxState(), &error, nullptr,
                                   [] (sfz::SfzDocument& d, const InstrumentStructure& s, bool force)
                                   { return sfz::applyInstrumentStructure (d, s, force); }))
            << error;
        const auto reopened = sfz::readSfzFile (saved.getFullPathName());
        ASSERT_TRUE (reopened.error.isEmpty()) << reopened.error;
        ASSERT_EQ (describe (compiledStructure (reopened.document), false),
                   describe (engine.getInstrumentStructure(), false))
            << "step " << step << " " << operation;
    }

    EXPECT_GT (succeeded, 100);
}

TEST (SamplerEngineDrumNotes, CopyAndPasteAtAnotherKey)
{
    LoadedEngine loaded ("<group> group_label=Kick\n<region> sample=a.wav key=36\n<group> group_label=Snare\n"
                         "<region> sample=b.wav lokey=40 hikey=40 pitch_keycenter=60\n",
                         InstrumentPlaybackMode::Drums);
    auto& engine = loaded.engine;

    EXPECT_TRUE (engine.copyDrumNotesToClipboard ({ 128 }, nullptr).empty());
    EXPECT_TRUE (engine.copyDrumNotesToClipboard ({ -1, 36 }, nullptr).empty());

    const auto copied = engine.copyDrumNotesToClipboard ({ 40, 36, 40, 50 }, nullptr);
    ASSERT_EQ (copied.size(), 3u);
    EXPECT_EQ (copied[0].note, 36);
    EXPECT_EQ (copied[1].note, 40);
    EXPECT_EQ (copied[2].note, 50);
    ASSERT_EQ (copied[1].layers.size(), 1u);
    EXPECT_EQ (copied[1].layers[0].name, "Snare");
    EXPECT_TRUE (copied[2].layers.empty());

    const std::vector<sfz::SfzDrumNoteClipboardSnapshot> pair (copied.begin(), copied.begin() + 2);
    juce::String error;
    const auto before = test::dump (loaded.document());
    EXPECT_FALSE (engine.pasteDrumNotesFromClipboard (pair, 126, &error));
    EXPECT_EQ (error, EditMessages::drumNotesDoNotFit);
    EXPECT_EQ (test::dump (loaded.document()), before);

    const std::vector<sfz::SfzDrumNoteClipboardSnapshot> reversed{ copied[1], copied[0] };
    EXPECT_FALSE (engine.pasteDrumNotesFromClipboard (reversed, 10, &error));
    EXPECT_EQ (error, EditMessages::drumNotesDoNotFit);

    ASSERT_TRUE (engine.pasteDrumNotesFromClipboard (pair, 120, &error)) << error;
    std::vector<int> notes;
    for (const auto& note : engine.getInstrumentStructure().notes)
        notes.push_back (note.note);
    EXPECT_EQ (notes, (std::vector<int>{ 36, 40, 120, 124 }));

    const sfz::SfzSection* moved = nullptr;
    for (const auto& section : loaded.document().sections)
        if (section.type == sfz::SfzSectionType::Region && section.getOpcode ("lokey") == "124")
            moved = &section;
    ASSERT_NE (moved, nullptr);
    EXPECT_EQ (moved->getOpcode ("pitch_keycenter"), "127");
    EXPECT_EQ (moved->getOpcode ("tune"), "-1700.000000"); // 17 keys above the top, 100 cents each

    // Records of notes without layers empty their target keys.
    ASSERT_TRUE (engine.pasteDrumNotesFromClipboard ({ copied[2] }, 36, &error)) << error;
    notes.clear();
    for (const auto& note : engine.getInstrumentStructure().notes)
        notes.push_back (note.note);
    EXPECT_EQ (notes, (std::vector<int>{ 40, 120, 124 }));

    LoadedEngine tone (numberedGroups (2));
    EXPECT_FALSE (tone.engine.pasteDrumNotesFromClipboard (pair, 60, &error));
    EXPECT_EQ (error, EditMessages::drumNotesDoNotFit);
}

TEST (SamplerEngineGroupEdits, DuplicateCarriesTheEditedSettingsAndRoundRobinStructureIsWritten)
{
    LoadedEngine loaded ("<group> group_label=Kick volume=-2\n<region> sample=a.wav key=36\n");
    auto& engine = loaded.engine;
    engine.setGroupRuntimeSettings ("Kick", withVolume (-9.0));

    juce::String error;
    ASSERT_TRUE (engine.duplicateGroupRegions ("Kick", "Kick 2", &error)) << error;
    EXPECT_EQ (volumeOf (engine, 2), -9.0);
    EXPECT_EQ (describe (engine.getInstrumentStructure()), describe (compiledStructure (loaded.document())));

    // Without edited settings the copy reads its own from the document.
    LoadedEngine plain ("<group> group_label=Hat volume=-5\n<region> sample=b.wav key=42\n");
    ASSERT_TRUE (plain.engine.duplicateGroupRegions ("Hat", "Hat 2", &error)) << error;
    EXPECT_EQ (volumeOf (plain.engine, 2), -5.0);

    // Two groups made one sequential round robin by the structure.
    LoadedEngine pair ("<group> group_label=A\n<region> sample=a.wav key=40\n<group> group_label=B\n"
                       "<region> sample=b.wav key=40\n");
    auto structure = pair.engine.getInstrumentStructure();
    ASSERT_EQ (structure.groups.size(), 2u);
    auto& entry = structure.groups[0];
    InstrumentStructure::RoundRobinCopy first, second;
    first.mode = second.mode = 1;
    first.position = 1;
    second.position = 2;
    first.count = second.count = 2;
    first.groupNumber = 1;
    second.groupNumber = 2;
    first.regions = { 0 };
    second.regions = { 1 };
    entry.regions.clear();
    entry.roundRobinCopies = { first, second };
    structure.groups.pop_back();

    ASSERT_TRUE (pair.engine.setRoundRobinStructure (structure, &error)) << error;
    const auto& sections = pair.document().sections;
    ASSERT_EQ (sections.size(), 4u);
    EXPECT_EQ (sections[1].getOpcode ("seq_position"), "1");
    EXPECT_EQ (sections[3].getOpcode ("seq_position"), "2");
    EXPECT_EQ (sections[3].getOpcode ("seq_length"), "2");
    EXPECT_EQ (describe (pair.engine.getInstrumentStructure()), describe (compiledStructure (pair.document())));
}

TEST (SamplerEngineRegionEdits, RemovedRegionsTakeTheirSampleFilesToTheTrash)
{
    // The Trash is found under the home folder: the test points it at a folder of its own.
    struct ScopedHome
    {
        explicit ScopedHome (const juce::File& home)
            : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
            , previousData (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_DATA_HOME");
        }
        ~ScopedHome()
        {
            setenv ("HOME", previous.toRawUTF8(), 1);
            if (previousData.isNotEmpty())
                setenv ("XDG_DATA_HOME", previousData.toRawUTF8(), 1);
        }
        juce::String previous, previousData;
    };

    enum Home
    {
        trashThere,
        noTrashYet,
        trashBlocked
    };
    for (const auto home : { trashThere, noTrashYet, trashBlocked })
    {
        LoadedEngine loaded ("<group> group_label=G\n<region> sample=a.wav key=40\n<region> sample=b.wav key=41\n"
                             "<region> sample=a.wav key=42\n<region> sample=c.wav key=43\n");
        auto& engine = loaded.engine;
        const auto samples = loaded.fixture.folder.folder;
        const auto homeFolder = samples.getChildFile ("home");
        const auto trash = homeFolder.getChildFile (".local/share/Trash");
        ASSERT_TRUE (homeFolder.createDirectory().wasOk());
        if (home == trashThere)
        {
            ASSERT_TRUE (trash.getChildFile ("files").createDirectory().wasOk());
        }
        if (home == trashBlocked)
        {
            ASSERT_TRUE (homeFolder.getChildFile (".local").replaceWithText ("not a folder"));
        }
        const ScopedHome scopedHome (homeFolder);

        auto structure = engine.getInstrumentStructure();
        structure.groups[0].regions = { 2, 3 };
        juce::String message = "stale";
        ASSERT_TRUE (engine.removeRegions (structure, { 0, 1, 0 }, true, &message));

        if (home != trashBlocked)
        {
            EXPECT_EQ (message, "Moved to the Trash:\n" + samples.getChildFile ("a.wav").getFullPathName() + "\n" +
                                    samples.getChildFile ("b.wav").getFullPathName());
            EXPECT_TRUE (trash.getChildFile ("files/a.wav").existsAsFile());
            EXPECT_TRUE (trash.getChildFile ("info/b.wav.trashinfo").existsAsFile());
            EXPECT_FALSE (samples.getChildFile ("a.wav").exists());
            // The region still naming a.wav is now a missing reference; c.wav stays.
            EXPECT_TRUE (samples.getChildFile ("c.wav").existsAsFile());
        }
        else
        {
            EXPECT_EQ (message, "2 sample files could not be moved to the Trash.");
            EXPECT_TRUE (samples.getChildFile ("a.wav").existsAsFile());
        }
        const auto instrument = engine.getPlaybackInstrument();
        ASSERT_EQ (instrument->regions.size(), 2u);
        EXPECT_EQ (instrument->regions[0].sample == nullptr, home != trashBlocked);
        EXPECT_NE (instrument->regions[1].sample, nullptr);
    }
}
