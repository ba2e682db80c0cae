#pragma once

#include "../UniqueTempFolder.h"
#include "Library/SettingsFolders.h"

#include <juce_core/juce_core.h>

namespace orvella::test
{
/** A fresh folder in the system's temporary folder, deleted with the object. */
struct LibraryTestFolder
{
    LibraryTestFolder()
        : root (orvella::test::makeUniqueTempFolder ("orvella-library-test"))
    {
    }

    ~LibraryTestFolder() { root.deleteRecursively(); }

    juce::File file (const juce::String& relativePath) const { return root.getChildFile (relativePath); }

    /** Writes text (UTF-8, no BOM) into a file below the folder, creating its folders. */
    juce::File writeText (const juce::String& relativePath, const juce::String& text) const
    {
        auto target = file (relativePath);
        target.getParentDirectory().createDirectory();
        target.replaceWithText (text, false, false, "\n");
        return target;
    }

    juce::File writeBytes (const juce::String& relativePath, const juce::MemoryBlock& bytes) const
    {
        auto target = file (relativePath);
        target.getParentDirectory().createDirectory();
        target.replaceWithData (bytes.getData(), bytes.getSize());
        return target;
    }

    juce::File root;
};

/** Writes a library location file ("location.xml" or "user-location.xml") where the program looks for
    it when appData redirects its folders, naming target. */
inline void writeLocationFile (const juce::File& appData, const juce::String& fileName, const juce::String& rootTag,
                               const juce::File& target)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", "3");
    root.setAttribute ("path", target.getFullPathName());
    const auto file = appData.getChildFile (".config/Orvella/Library").getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    root.writeTo (file);
}

/** Points the application-data folder (settings, location files, overrides) at a test folder. */
struct RedirectedApplicationData
{
    explicit RedirectedApplicationData (const juce::File& folder)
    {
        orvella::library_settings::setApplicationDataFolderOverride (folder);
    }

    ~RedirectedApplicationData() { orvella::library_settings::setApplicationDataFolderOverride ({}); }
};
} // namespace orvella::test

namespace juce
{
/** Readable failure output for string lists. */
inline void PrintTo (const StringArray& array, std::ostream* out)
{
    *out << "{" << array.joinIntoString (" | ").toStdString() << "}";
}
} // namespace juce
