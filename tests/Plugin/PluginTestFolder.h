#pragma once

#include "Library/SettingsFolders.h"

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A fresh application-data folder for the lifetime of the object, so that the settings file and
    every other product file the code touches live in a temporary folder. */
struct PluginTestFolder
{
    PluginTestFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("orvella-plugin-test-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        library_settings::setApplicationDataFolderOverride (root);
    }

    ~PluginTestFolder()
    {
        library_settings::setApplicationDataFolderOverride ({});
        root.deleteRecursively();
    }

    juce::File settingsFolder() const { return library_settings::getSettingsFile().getParentDirectory(); }

    juce::File writeText (const juce::String& relativePath, const juce::String& text) const
    {
        auto target = root.getChildFile (relativePath);
        target.getParentDirectory().createDirectory();
        target.replaceWithText (text, false, false, "\n");
        return target;
    }

    juce::File root;
};
} // namespace orvella::test
