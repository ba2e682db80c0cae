#include "../Plugin/PluginTestFolder.h"
#include "Library/SfzLibraryArchive.h"
#include "RenderToolSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(ORVELLA_PACK_BINARY)

using namespace orvella;

// A package holds what lies in its folder: a link that leads out of it is left out with a warning,
// whether it names a file or a folder; a link within the folder is packed as the file it names.
TEST (OrvellaPack, LinksThatLeaveTheFolderAreLeftOutWithAWarning)
{
    test::PluginTestFolder scratch;
    const auto folder = scratch.root.getChildFile ("Kit");
    const auto outside = scratch.root.getChildFile ("Outside");
    ASSERT_TRUE (folder.getChildFile ("Samples").createDirectory());
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("secret.txt").replaceWithText ("not for the package"));
    ASSERT_TRUE (folder.getChildFile ("Kit.sfz").replaceWithText ("<region> sample=Samples/kick.wav\n"));
    ASSERT_TRUE (folder.getChildFile ("Samples/kick.wav").replaceWithText ("RIFF"));
    const auto link = [&] (const juce::File& target, const juce::String& at)
    { ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile (at).getFullPathName().toRawUTF8()), 0); };
    link (outside.getChildFile ("secret.txt"), "Samples/hostlink.wav");
    link (outside, "Linked");
    link (folder.getChildFile ("Samples/kick.wav"), "Samples/again.wav");

    const auto package = scratch.root.getChildFile ("Kit.sfzlib");
    const auto run = test::runProgram ({ ORVELLA_PACK_BINARY, "pack", folder.getFullPathName(),
                                         package.getFullPathName(), "--id", "kit" });
    ASSERT_TRUE (run.finished);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    library::SfzLibraryArchive archive (package);
    juce::String error;
    ASSERT_TRUE (archive.open (error)) << error;
    juce::StringArray paths;
    for (const auto& entry : archive.getEntries())
        paths.add (entry.path);
    paths.sort (false);
    EXPECT_EQ (paths, juce::StringArray ({ "Kit.sfz", "Samples/again.wav", "Samples/kick.wav" }));
    for (const auto* leftOut : { "Samples/hostlink.wav", "Linked/secret.txt" })
        EXPECT_TRUE (run.output.contains (juce::String ("Left out (a link leads out of the folder): ") + leftOut))
            << run.output;
}

TEST (OrvellaPack, HelpAndVersionAnswerAndSucceed)
{
    const auto help = test::runProgram ({ ORVELLA_PACK_BINARY, "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("usage: orvella-pack pack")) << help.output;
    const auto version = test::runProgram ({ ORVELLA_PACK_BINARY, "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output.trim(), "orvella-pack " ORVELLA_VERSION_STRING);
    EXPECT_EQ (test::runProgram ({ ORVELLA_PACK_BINARY, "unknown" }).exitCode, 1);
}

#endif
