#include "EditorTestRig.h"

#include "Library/MakerWebSite.h"
#include "Library/UserManual.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvella;
using namespace orvella::ui::testing;

TEST (EditorHelp, TheManualOrTheWebSiteOpensThroughXdgOpen)
{
    EditorTestRig rig;
    const auto bin = rig.folder.root.getChildFile ("bin");
    bin.createDirectory();
    const auto log = rig.folder.root.getChildFile ("opened.txt");
    const auto standIn = bin.getChildFile ("xdg-open");
    standIn.replaceWithText ("#!/bin/sh\necho \"$@\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
    standIn.setExecutePermission (true);
    const juce::String savedPath = std::getenv ("PATH");
    ::setenv ("PATH", (bin.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);

    const auto manual = desktop::findUserManual();
    const auto manualWasThere = manual.existsAsFile();
    const auto lines = [&] { return juce::StringArray::fromLines (log.loadFileAsString().trim()); };

    if (!manualWasThere)
    {
        rig.editor->openUserManual();
        EXPECT_EQ (lines(), juce::StringArray (library::makerHomePage));
        log.deleteFile();
        ASSERT_TRUE (manual.replaceWithText ("<html></html>"));
    }
    rig.editor->openUserManual();
    EXPECT_EQ (lines(), juce::StringArray (manual.getFullPathName()));
    EXPECT_FALSE (rig.editor->getConfirmDialog().isVisible());

    if (!manualWasThere)
        manual.deleteFile();
    ::setenv ("PATH", savedPath.toRawUTF8(), 1);
}

TEST (EditorHelp, TheAboutBoxNamesTheVersions)
{
    EditorTestRig rig;
    rig.editor->showAboutDialog();
    auto& dialog = rig.editor->getConfirmDialog();
    EXPECT_EQ (dialog.getTitle(), "About Orvella");
    EXPECT_TRUE (dialog.getMessage().startsWith ("Orvella\n\nVersion 1.0.0\nLibrary: Not installed\n\n"));
}
