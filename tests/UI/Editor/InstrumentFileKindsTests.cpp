#include "UI/Editor/InstrumentFileKinds.h"

#include "../../Library/SfzLibTestWriter.h"
#include "../../UniqueTempFolder.h"

#include <gtest/gtest.h>

using namespace orvella;

namespace
{
juce::File at (const juce::String& name)
{
    return juce::File ("/tmp/kinds").getChildFile (name);
}
} // namespace

TEST (InstrumentFileKinds, RoutesAFileByItsExtensionInAnyCase)
{
    struct Row
    {
        const char* name;
        InstrumentRoute route;
        bool supported;
    };
    const Row rows[] = {
        { "a.sfz", InstrumentRoute::sfz, true },
        { "A.SFZ", InstrumentRoute::sfz, true },
        { "a.Sf2", InstrumentRoute::sf2, true },
        { "a.sf3", InstrumentRoute::sf2, true }, // a SoundFont 3: Ogg Vorbis samples
        { "A.SF3", InstrumentRoute::sf2, true },
        { "a.EXS", InstrumentRoute::exs, true },
        { "a.kmp", InstrumentRoute::kmp, true },
        { "a.DSPRESET", InstrumentRoute::decentSampler, true },
        { "a.dslibrary", InstrumentRoute::decentSampler, true },
        { "a.nki", InstrumentRoute::kontakt, true },
        { "a.x7u", InstrumentRoute::yamaha, true },
        { "a.X8U", InstrumentRoute::yamaha, true },
        // Read as SFZ these would show garbage as an instrument.
        { "a.wav", InstrumentRoute::refused, false },
        { "Lib.sfzlib", InstrumentRoute::refused, false },
        { "notes.txt", InstrumentRoute::refused, false },
        { "noextension", InstrumentRoute::refused, false },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (routeForInstrumentFile (at (row.name)), row.route) << row.name;
        EXPECT_EQ (isSupportedImportFile (at (row.name)), row.supported) << row.name;
    }
}

TEST (InstrumentFileKinds, ReadsTheModeFromTheLeadingCommentLines)
{
    const auto folder = test::makeUniqueTempFolder ("orvella-kinds");
    const auto comments = [] (int count) { return juce::String::repeatedString ("// note\n", count); };
    struct Row
    {
        juce::String text;
        std::optional<InstrumentPlaybackMode> mode;
    };
    const Row rows[] = {
        { "// Orvella: Drums\n<region> sample=a.wav\n", InstrumentPlaybackMode::Drums },
        { "// orvella: drums\n", InstrumentPlaybackMode::Drums },
        { "; Orvella: Tone\n", InstrumentPlaybackMode::Tone },
        { comments (6) + "// Orvella: Tone\n", InstrumentPlaybackMode::Tone },
        { comments (8) + "// Orvella: Tone\n", std::nullopt },
        { "\n\n\n// Orvella: Drums\n", InstrumentPlaybackMode::Drums },
        { "\n\n\n\n\n\n\n\n// Orvella: Drums\n", std::nullopt },
        { "<control>\n// Orvella: Drums\n", std::nullopt },
        { "// Orvella: Tone, Orvella: Drums\n", InstrumentPlaybackMode::Drums },
        { "// Orvella:Drums\n", std::nullopt },
        { "<region> sample=a.wav\n", std::nullopt },
    };
    int index = 0;
    for (const auto& row : rows)
    {
        const auto file = folder.getChildFile ("f" + juce::String (index++) + ".sfz");
        file.replaceWithText (row.text);
        EXPECT_EQ (detectLibraryPatchMode (file.getFullPathName()), row.mode) << row.text;
    }
    EXPECT_EQ (detectLibraryPatchMode (folder.getChildFile ("missing.sfz").getFullPathName()), std::nullopt);
    EXPECT_EQ (detectLibraryPatchMode ({}), std::nullopt);
    folder.deleteRecursively();
}

TEST (InstrumentFileKinds, TellsMissingSampleWarnings)
{
    EXPECT_TRUE (isMissingSamplesWarning ("Some samples could not be loaded and were skipped."));
    EXPECT_TRUE (isMissingSamplesWarning ("x\nSAMPLES NOT FOUND.\n"));
    EXPECT_FALSE (isMissingSamplesWarning ("Unknown opcode: foo"));
}

TEST (InstrumentFileKinds, DropsDecideByTheKeptFilesAndThePoint)
{
    struct Row
    {
        std::vector<const char*> files;
        bool onGroupList;
        DropAction action;
    };
    const Row rows[] = {
        { {}, false, DropAction::nothing },
        { { "a.kmp", "b.KMP", "c.kmp" }, false, DropAction::importKmpSet },
        { { "a.kmp" }, true, DropAction::importKmpSet },
        { { "a.kmp", "b.sfz" }, false, DropAction::refuseMultipleFiles },
        { { "a.sfz", "b.sfz" }, true, DropAction::refuseMultipleFiles },
        { { "a.sfz" }, true, DropAction::importGroupsFromFile },
        { { "a.SFZ" }, true, DropAction::importGroupsFromFile },
        { { "a.sfz" }, false, DropAction::loadInstrument },
        { { "a.sf2" }, true, DropAction::loadInstrument },
    };
    for (const auto& row : rows)
    {
        juce::Array<juce::File> files;
        for (const auto* name : row.files)
            files.add (at (name));
        EXPECT_EQ (decideDropAction (files, row.onGroupList), row.action) << files.size() << row.onGroupList;
    }
}

TEST (InstrumentFileKinds, ChooserPatternsListBothCasesWhereNamesAreCaseSensitive)
{
    if (!juce::File::areFileNamesCaseSensitive())
        GTEST_SKIP();
    EXPECT_EQ (chooserPatternsForBothCases ("*.sfz"), "*.sfz;*.SFZ");
    EXPECT_EQ (chooserPatternsForBothCases ("*.dspreset;*.dslibrary"), "*.dspreset;*.DSPRESET;*.dslibrary;*.DSLIBRARY");
    EXPECT_EQ (chooserPatternsForBothCases ("*"), "*");
}

TEST (InstrumentFileKinds, TheCommandLineNamesAnInstrumentOrAPackageWhoseFirstInstrumentOpens)
{
    const auto folder = test::makeUniqueTempFolder ("orvella-command-line");
    folder.getChildFile ("Piano.sfz").replaceWithText ("<region> sample=a.wav");
    folder.getChildFile ("Bank.sf2").replaceWithText ("RIFF");
    folder.getChildFile ("notes.txt").replaceWithText ("text");
    test::SfzLibTestWriter package;
    package.addInstrument ("Keys/Organ.sfz", "<region> sample=a.wav").addInstrument ("Pads/Warm.sfz", "<region> sample=a.wav");
    package.writeTo (folder.getChildFile ("Set.sfzlib"));
    folder.getChildFile ("Broken.sfzlib").replaceWithText ("not a package");
    const auto abs = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    const struct
    {
        juce::StringArray arguments;
        juce::File expected;
    } cases[] = {
        { {}, {} },
        { { abs ("Piano.sfz") }, folder.getChildFile ("Piano.sfz") },
        { { "Piano.sfz" }, folder.getChildFile ("Piano.sfz") }, // below the working folder
        { { "--gtest_filter=x", abs ("Bank.sf2") }, folder.getChildFile ("Bank.sf2") },
        { { abs ("notes.txt"), abs ("Gone.sfz"), abs ("Piano.sfz") }, folder.getChildFile ("Piano.sfz") },
        { { abs ("Set.sfzlib") }, folder.getChildFile ("Set.sfzlib").getChildFile ("Keys/Organ.sfz") },
        { { abs ("Broken.sfzlib") }, {} },
        { { abs ("Gone.sfz") }, {} },
        { { folder.getFullPathName() }, {} }, // a folder is no instrument
    };

    for (const auto& c : cases)
        EXPECT_EQ (findCommandLineInstrument (c.arguments, folder), c.expected) << c.arguments.joinIntoString (" ");

    folder.deleteRecursively();
}
