#pragma once

#include <juce_core/juce_core.h>

namespace orvella::engine
{
/** The "sample" value under which a converted region names a file, so that the document's own path
    resolution finds exactly that file again: its full path when it exists, else its path relative to the
    document's folder (a full path that does not exist would be read as relative to the document). */
juce::String importSampleText (const juce::File& documentFile, const juce::File& sample);

/** Where the sample loader looks for a region whose "sample" value is `sampleText` in a document without
    default_path: the key under which an in-memory sample must be handed over. */
juce::String importSampleKey (const juce::File& documentFile, const juce::String& sampleText);
} // namespace orvella::engine
