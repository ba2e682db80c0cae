#include "Import/ImportSampleText.h"

#include "Document/SfzSamplePaths.h"
#include "Library/RegularFileAccess.h"

namespace orvella::engine
{
juce::String importSampleText (const juce::File& documentFile, const juce::File& sample)
{
    if (library::isRegularFile (sample))
        return sample.getFullPathName();

    return sample.getRelativePathFrom (documentFile.getParentDirectory());
}

juce::String importSampleKey (const juce::File& documentFile, const juce::String& sampleText)
{
    return sfz::resolveSampleFile (documentFile, {}, sampleText).getFullPathName();
}
} // namespace orvella::engine
