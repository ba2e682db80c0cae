#pragma once

#include "../UniqueTempFolder.h"

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A fresh temporary folder, deleted with its content at the end of the test. */
struct ImportTestFolder
{
    ImportTestFolder() : folder (orvella::test::makeUniqueTempFolder ("orvella-import")) {}

    ~ImportTestFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
} // namespace orvella::test
