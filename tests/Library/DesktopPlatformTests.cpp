#include "Library/FreedesktopTrash.h"
#include "Library/TonewrightLauncher.h"
#include "Library/UserManual.h"

#include "../UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using namespace orvella;
using namespace orvella::desktop;

namespace
{
struct TempFolder
{
    TempFolder()
        : root (test::makeUniqueTempFolder ("orvella-desktop"))
    {
    }
    ~TempFolder() { root.deleteRecursively(); }

    juce::File write (const juce::String& path, const juce::String& text, bool executable = false) const
    {
        auto file = root.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, "\n");
        if (executable)
            file.setExecutePermission (true);
        return file;
    }

    juce::File root;
};

/** Sets an environment variable for the scope and puts the old value back. */
struct ScopedEnvironment
{
    ScopedEnvironment (const char* n, const juce::String& value)
        : name (n)
    {
        if (const char* old = std::getenv (name))
            previous = juce::String (old);
        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv (name, previous->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }
    const char* name;
    std::optional<juce::String> previous;
};
} // namespace

TEST (FreedesktopTrash, MovesFilesWithTheirInfoAndFreeNames)
{
    TempFolder folder;
    const auto trash = folder.root.getChildFile ("Trash");
    const auto kick = folder.write ("kit/kick drum.wav", "one");
    const auto again = folder.write ("other/kick drum.wav", "two");
    const auto missing = folder.root.getChildFile ("kit/none.wav");

    const auto result = moveToTrash ({ kick, again, missing }, trash);

    EXPECT_EQ (result.moved, (juce::Array<juce::File>{ kick, again }));
    EXPECT_EQ (result.failed, (juce::Array<juce::File>{ missing }));
    EXPECT_TRUE (result.error.contains ("none.wav"));
    EXPECT_FALSE (kick.exists());
    EXPECT_EQ (trash.getChildFile ("files/kick drum.wav").loadFileAsString(), "one");
    EXPECT_EQ (trash.getChildFile ("files/kick drum.2.wav").loadFileAsString(), "two");

    const auto info = trash.getChildFile ("info/kick drum.2.wav.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + encodeTrashInfoPath (again) + "\nDeletionDate="));
    EXPECT_TRUE (info.contains ("%20drum.wav"));
    const auto date = info.fromFirstOccurrenceOf ("DeletionDate=", false, false).trim();
    EXPECT_EQ (date.length(), 19) << date; // 2026-12-27T04:30:00
    EXPECT_EQ (date[10], 'T');
}

TEST (FreedesktopTrash, ATrashThatCannotBeMadeMovesNothing)
{
    TempFolder folder;
    const auto blocker = folder.write ("Trash", "a file where the folder should be");
    const auto sample = folder.write ("a.wav", "keep");

    const auto result = moveToTrash ({ sample }, blocker);

    EXPECT_TRUE (result.moved.isEmpty());
    EXPECT_EQ (result.failed.size(), 1);
    EXPECT_TRUE (sample.existsAsFile());
}

TEST (FreedesktopTrash, InfoPathsAreEncoded)
{
    EXPECT_EQ (encodeTrashInfoPath (juce::File ("/home/a b/Snare#1.wav")), "/home/a%20b/Snare%231.wav");
    EXPECT_EQ (encodeTrashInfoPath (juce::File (juce::String::fromUTF8 ("/k/\xc3\xa9.wav"))), "/k/%C3%A9.wav");
}

TEST (TonewrightLauncher, FindsTheProgramInOrder)
{
    TempFolder folder;
    const auto preferred = folder.write ("pref/tw", "#!/bin/sh\n", true);
    const auto fromEnvironment = folder.write ("env/tw", "#!/bin/sh\n", true);
    const auto onPath = folder.write ("bin/tonewright", "#!/bin/sh\n", true);
    const auto notExecutable = folder.write ("plain/tw", "#!/bin/sh\n");
    const auto pathFolder = onPath.getParentDirectory().getFullPathName();

    struct Row
    {
        juce::String preference, environment, path;
        juce::File expected;
    };
    const std::vector<Row> rows{
        { preferred.getFullPathName(), fromEnvironment.getFullPathName(), pathFolder, preferred },
        { notExecutable.getFullPathName(), fromEnvironment.getFullPathName(), pathFolder, fromEnvironment },
        { {}, notExecutable.getFullPathName(), pathFolder, onPath },
        { "relative/tw", {}, "relative:" + pathFolder, onPath },
        { {}, {}, folder.root.getChildFile ("empty").getFullPathName(), {} },
    };

    for (const auto& row : rows)
    {
        ScopedEnvironment environment (tonewrightEnvironmentVariable, row.environment);
        ScopedEnvironment path ("PATH", row.path);
        EXPECT_EQ (findTonewrightExecutable (row.preference), row.expected) << row.preference << " " << row.path;
    }
}

TEST (TonewrightLauncher, StartsDetachedAndReportsWhatHappened)
{
    TempFolder folder;
    const auto marker = folder.root.getChildFile ("started.txt");
    // Writes far more than a pipe holds, so a child whose output went to a closed pipe would die first.
    const auto program = folder.write ("tonewright",
                                       "#!/bin/sh\ni=0\nwhile [ $i -lt 2000 ]; do echo line line line line line; "
                                       "i=$((i+1)); done\necho \"$1\" > '" +
                                           marker.getFullPathName() + "'\n",
                                       true);
    const auto broken = folder.write ("broken", "#!/nonexistent/interpreter\n", true);
    const auto sfz = folder.write ("Kit.SFZ", "<region> sample=a.wav\n");
    const auto text = folder.write ("Kit.txt", "");
    ScopedEnvironment environment (tonewrightEnvironmentVariable, {});
    ScopedEnvironment path ("PATH", folder.root.getChildFile ("nothing").getFullPathName());

    EXPECT_EQ (openInTonewright (text, program.getFullPathName()), tonewrightNotAnSfzFile);
    EXPECT_EQ (openInTonewright (folder.root.getChildFile ("gone.sfz"), program.getFullPathName()),
               tonewrightNotAnSfzFile);
    EXPECT_EQ (openInTonewright (sfz, {}), tonewrightNotInstalled);
    EXPECT_EQ (openInTonewright (sfz, broken.getFullPathName()), tonewrightStartFailed);
    EXPECT_EQ (openInTonewright (sfz, program.getFullPathName()), tonewrightOpened);

    for (int i = 0; i < 200 && !marker.existsAsFile(); ++i)
        juce::Thread::sleep (25);
    ASSERT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.loadFileAsString().trim(), sfz.getFullPathName());

    // The program was handed to the system, so nothing of ours is left to reap.
    int status = 0;
    EXPECT_LE (::waitpid (-1, &status, WNOHANG), 0);
}

TEST (UserManual, IsFoundBesideTheProgramOrInTheBundle)
{
    TempFolder folder;
    const auto program = folder.write ("bin/Orvella", "");
    EXPECT_EQ (userManualOfProgram (program), folder.root.getChildFile ("bin").getChildFile (userManualFileName));

    const auto plugin = folder.write ("Orvella.vst3/Contents/x86_64-linux/Orvella.so", "");
    const auto inBundle = folder.write (juce::String ("Orvella.vst3/Contents/Resources/") + userManualFileName, "");
    EXPECT_EQ (userManualOfProgram (plugin), inBundle);
}
