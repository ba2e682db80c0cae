#pragma once

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A fresh temporary folder, deleted with its content at the end of the test. */
struct ImportTestFolder
{
    ImportTestFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvella-import-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    ~ImportTestFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
} // namespace orvella::test
