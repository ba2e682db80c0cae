#include <gtest/gtest.h>

#include "Library/DesktopLauncher.h"
#include "LibraryTestFolder.h"
#include "SfzLibTestWriter.h"

#include <optional>
#include <vector>

using namespace orvella::desktop;

namespace
{
/** Records every command line; programs named in failing fail. */
struct RecordingLauncher final : ProgramLauncher
{
    bool start (const juce::StringArray& commandLine) override
    {
        started.push_back (commandLine);
        return !failing.contains (commandLine[0]);
    }

    std::optional<juce::String> run (const juce::StringArray& commandLine) override
    {
        ran.push_back (commandLine);
        return output;
    }

    std::vector<juce::StringArray> started, ran;
    juce::StringArray failing;
    std::optional<juce::String> output;
};
} // namespace

TEST (DesktopLauncher, FileUrisEncodeEverythingAQuoteOrShellCouldRead)
{
    EXPECT_EQ (makeFileUri (juce::File ("/home/u/a b/Kit.sfz")), "file:///home/u/a%20b/Kit.sfz");
    EXPECT_EQ (makeFileUri (juce::File ("/x/a$(touch x)b/'q'\"\\.sfz")),
               "file:///x/a%24%28touch%20x%29b/%27q%27%22%5C.sfz");
    EXPECT_EQ (makeFileUri (juce::File (juce::CharPointer_UTF8 ("/x/\xc3\xa9"))), "file:///x/%C3%A9");
}

// A folder named like a command and an executable instrument: the only programs run are the launcher
// tools, each given the path as one argument.
TEST (DesktopLauncher, EditAsTextAndShowLocationRunOnlyTheToolsWithThePathAsOneArgument)
{
    orvella::test::LibraryTestFolder folder;
    const auto file = folder.writeText ("a$(touch x)b/Kit;rm -rf ~.sfz", "#!/bin/sh\ntouch pwned\n");
    file.setExecutePermission (true);
    const auto path = file.getFullPathName();

    struct Case
    {
        std::optional<juce::String> mimeDefault;
        juce::StringArray failing;
        juce::StringArray expected; // the last command started
    };

    const Case editCases[] = {
        { juce::String ("org.gnome.TextEditor.desktop\n"), {}, { "gtk-launch", "org.gnome.TextEditor.desktop", path } },
        { std::nullopt, {}, { "xdg-open", path } },
        { juce::String ("$(evil).desktop"), {}, { "xdg-open", path } },
        { juce::String ("-x.desktop"), {}, { "xdg-open", path } },
        { juce::String ("ed.desktop"), { "gtk-launch" }, { "xdg-open", path } },
    };

    for (const auto& c : editCases)
    {
        RecordingLauncher launcher;
        launcher.output = c.mimeDefault;
        launcher.failing = c.failing;
        EXPECT_TRUE (openInTextEditor (file, launcher));
        ASSERT_EQ (launcher.ran.size(), 1u);
        EXPECT_EQ (launcher.ran[0], juce::StringArray ({ "xdg-mime", "query", "default", "text/plain" }));
        EXPECT_EQ (launcher.started.back(), c.expected) << c.expected.joinIntoString (" ");
    }

    RecordingLauncher show;
    EXPECT_TRUE (showFileLocation (file, show));
    ASSERT_EQ (show.started.size(), 1u);
    EXPECT_EQ (show.started[0][0], "gdbus");
    EXPECT_EQ (show.started[0][9], "['" + makeFileUri (file) + "']");
    EXPECT_FALSE (show.started[0][9].containsAnyOf ("$() ;\"\\"));

    show.failing = { "gdbus" };
    EXPECT_TRUE (showFileLocation (file, show));
    EXPECT_EQ (show.started.back(), juce::StringArray ("xdg-open", file.getParentDirectory().getFullPathName()));
    EXPECT_FALSE (folder.file ("x").exists());
    EXPECT_FALSE (folder.file ("pwned").exists());

    RecordingLauncher missing;
    EXPECT_FALSE (openInTextEditor (folder.file ("none.sfz"), missing));
    EXPECT_TRUE (missing.started.empty());
}

TEST (DesktopLauncher, ShowLocationOfAPackageEntryShowsThePackage)
{
    orvella::test::LibraryTestFolder folder;
    orvella::test::SfzLibTestWriter writer;
    writer.addInstrument ("Drums/Kit.sfz", "<region> sample=k.wav");
    const auto package = folder.file ("Library.sfzlib");
    ASSERT_TRUE (writer.writeTo (package));

    RecordingLauncher launcher;
    launcher.failing = { "gdbus" };
    EXPECT_TRUE (showFileLocation (package.getChildFile ("Drums/Kit.sfz"), launcher));
    ASSERT_EQ (launcher.started.size(), 2u);
    EXPECT_EQ (launcher.started[0][9], "['" + makeFileUri (package) + "']");
    EXPECT_EQ (launcher.started[1], juce::StringArray ("xdg-open", folder.root.getFullPathName()));
}

TEST (DesktopLauncher, SystemLauncherPassesArgumentsWithoutAShell)
{
    auto& launcher = getSystemLauncher();
    const auto output = launcher.run ({ "printf", "%s|%s", "a$(echo no)b", "c d;e" });
    ASSERT_TRUE (output.has_value());
    EXPECT_EQ (*output, "a$(echo no)b|c d;e");
    EXPECT_FALSE (launcher.run ({ "false" }).has_value());
    EXPECT_FALSE (launcher.start ({ "/nonexistent/program" }));
    EXPECT_FALSE (launcher.start ({ "false" }));
    EXPECT_TRUE (launcher.start ({ "true" }));
}
