#include "EditorTestRig.h"

#include "Library/TonewrightLauncher.h"

#include "../../Library/SfzLibTestWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvella;
using namespace orvella::ui::testing;

namespace
{
/** Points Tonewright and the cache at the test's folder for the scope. */
struct ScopedTonewright
{
    ScopedTonewright (const juce::File& program, const juce::File& cache)
    {
        ::setenv (desktop::tonewrightEnvironmentVariable, program.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CACHE_HOME", cache.getFullPathName().toRawUTF8(), 1);
        ::setenv ("PATH", "/nonexistent", 1);
    }
    ~ScopedTonewright()
    {
        ::unsetenv (desktop::tonewrightEnvironmentVariable);
        ::unsetenv ("XDG_CACHE_HOME");
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
    }
    juce::String savedPath = std::getenv ("PATH");
};

juce::File writeRecorder (const juce::File& folder, const juce::File& log)
{
    const auto program = folder.getChildFile ("tonewright");
    // Logs its argument, then writes 200 KB to its output and notes that it lived to the end.
    program.replaceWithText ("#!/bin/sh\necho \"$1\" >> '" + log.getFullPathName() +
                                 "'\n"
                                 "i=0\nwhile [ $i -lt 3200 ]; do echo "
                                 "0123456789012345678901234567890123456789012345678901234567890; i=$((i+1)); done\n"
                                 "echo finished >> '" +
                                 log.getFullPathName() + ".end'\n",
                             false, false, "\n");
    program.setExecutePermission (true);
    return program;
}

juce::StringArray waitForLines (const juce::File& log, int count)
{
    juce::StringArray lines;
    for (int i = 0; i < 200; ++i)
    {
        lines = juce::StringArray::fromLines (log.loadFileAsString().trim());
        lines.removeEmptyStrings();
        if (lines.size() >= count)
            break;
        juce::Thread::sleep (10);
    }
    return lines;
}
} // namespace

TEST (EditorTonewright, HandsOverTheFileOrSaysWhy)
{
    EditorTestRig rig;
    const auto log = rig.folder.root.getChildFile ("started.txt");
    const auto cache = rig.folder.root.getChildFile ("cache");
    auto& dialog = rig.editor->getConfirmDialog();

    {
        ScopedTonewright scope (rig.folder.root.getChildFile ("missing"), cache);
        rig.editor->editInTonewright(); // nothing saved yet
        EXPECT_EQ (dialog.getMessage(), "Save or export this instrument as an SFZ before opening it in Tonewright.");
        dialog.close();

        const auto sfz = rig.writeText ("Piano.sfz", "<region> sample=*sine\n");
        juce::String error;
        ASSERT_TRUE (rig.processor.loadSfzFile (sfz, InstrumentPlaybackMode::Tone, &error, nullptr)) << error;
        rig.editor->editInTonewright();
        EXPECT_EQ (dialog.getTitle(), "Tonewright is not installed");
        dialog.close();
    }

    ScopedTonewright scope (writeRecorder (rig.folder.root, log), cache);
    rig.editor->editInTonewright();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (waitForLines (log, 1), juce::StringArray (rig.folder.root.getChildFile ("Piano.sfz").getFullPathName()));
    EXPECT_EQ (waitForLines (log.withFileExtension ("txt.end"), 1), juce::StringArray ("finished")); // not killed
}

TEST (EditorTonewright, ALibraryInstrumentIsCopiedFirstIntoItsOwnFolder)
{
    EditorTestRig rig;
    const auto log = rig.folder.root.getChildFile ("started.txt");
    const auto cache = rig.folder.root.getChildFile ("cache");
    ScopedTonewright scope (writeRecorder (rig.folder.root, log), cache);

    test::SfzLibTestWriter writer ("lib");
    writer.addInstrument ("Keys/Organ.sfz", "<region> sample=*sine\n");
    const auto package = rig.folder.root.getChildFile ("Lib.sfzlib");
    ASSERT_TRUE (writer.writeTo (package));
    juce::String error;
    ASSERT_TRUE (rig.processor.loadSfzFile (package.getChildFile ("Keys/Organ.sfz"), InstrumentPlaybackMode::Tone,
                                            &error, nullptr))
        << error;
    ASSERT_TRUE (rig.processor.getEngine().isFromLibraryPackage());

    for (int handOff = 1; handOff <= 2; ++handOff)
    {
        rig.editor->editInTonewright();
        rig.editor->editInTonewright(); // ignored while the copy is made
        ASSERT_TRUE (uitest::pumpUntil ([&] { return !rig.editor->isExternalCopyRunning(); }, 5000));
    }

    const auto lines = waitForLines (log, 2);
    ASSERT_EQ (lines.size(), 2);
    const auto exchange = desktop::getTonewrightExchangeFolder();
    for (const auto& line : lines)
    {
        const juce::File copy (line);
        EXPECT_EQ (copy.getFileName(), "Organ.sfz");
        EXPECT_EQ (copy.getParentDirectory().getParentDirectory(), exchange);
        EXPECT_EQ (copy.getParentDirectory().getFileName().length(), 32);
        EXPECT_TRUE (copy.existsAsFile());
    }
    EXPECT_NE (lines[0], lines[1]);
}
