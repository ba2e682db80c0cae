#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orvella::test
{
/** Writes a zip of text entries (stored under the given names as they are, hostile ones included) and of
    files or links on disk, the way a .dslibrary is packed. */
inline bool writeDecentSamplerLibrary (const juce::File& target,
                                       const std::vector<std::pair<juce::String, juce::String>>& entries,
                                       const std::vector<std::pair<juce::String, juce::File>>& files = {})
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name,
                          juce::Time::getCurrentTime());
    for (const auto& [name, file] : files)
        builder.addFile (file, 0, name);

    target.deleteFile();
    juce::FileOutputStream out (target);
    return out.openedOk() && builder.writeToStream (out, nullptr);
}

/** A preset whose groups are the given XML. */
inline juce::String decentSamplerPreset (const juce::String& groups)
{
    return "<?xml version=\"1.0\"?>\n<DecentSampler><ui/><groups>" + groups + "</groups><effects/></DecentSampler>";
}
} // namespace orvella::test
