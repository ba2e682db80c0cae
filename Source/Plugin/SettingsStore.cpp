#include "Plugin/SettingsStore.h"

#include "Library/RegularFileAccess.h"
#include "Library/SettingsFolders.h"

#include <mutex>

namespace orvella::settings
{
namespace
{
const char* const obsoleteSectionTag = "DefaultSettings";
const char* const versionAttribute = "version";
const char* const unreadableCopySuffix = ".unreadable";

std::mutex& storeLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<juce::XmlElement> makeEmptyRoot()
{
    auto root = std::make_unique<juce::XmlElement> (rootTagName);
    root->setAttribute (versionAttribute, formatVersion);
    return root;
}

bool writeDocument (const juce::File& target, const juce::XmlElement& root)
{
    // Never replace a folder, even an empty one, with the settings file.
    if (target.isDirectory() || !target.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;

    const auto text = root.toString (format);
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk() || !out.write (bytes, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write (disk full, file size limit) reports no error of its own.
    if (temporary.getFile().getSize() != (juce::int64)numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

struct ReadDocument
{
    std::unique_ptr<juce::XmlElement> root;
    bool unreadable = false; // the file exists but holds no settings document
};

ReadDocument readDocument (const juce::File& file)
{
    if (!file.existsAsFile())
    {
        auto root = makeEmptyRoot();
        writeDocument (file, *root);
        return { std::move (root), false };
    }

    auto parsed = juce::parseXML (library::readRegularFileAsString (file));

    if (parsed == nullptr || !parsed->hasTagName (rootTagName))
        return { makeEmptyRoot(), true };

    return { std::move (parsed), false };
}

juce::XmlElement* findSection (juce::XmlElement& root, const juce::String& tag)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}
} // namespace

std::unique_ptr<juce::XmlElement> loadSection (const juce::File& settingsFile, const juce::String& sectionName)
{
    const std::lock_guard<std::mutex> lock (storeLock());
    auto document = readDocument (settingsFile);

    if (auto* section = findSection (*document.root, sectionName))
        return std::make_unique<juce::XmlElement> (*section);

    return nullptr;
}

bool saveSection (const juce::File& settingsFile, const juce::XmlElement& section)
{
    const std::lock_guard<std::mutex> lock (storeLock());
    auto document = readDocument (settingsFile);
    auto& root = *document.root;

    juce::Array<juce::XmlElement*> obsolete;

    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (obsoleteSectionTag))
            obsolete.add (child);

    for (auto* child : obsolete)
        root.removeChildElement (child, true);

    if (auto* previous = findSection (root, section.getTagName()))
        root.removeChildElement (previous, true);

    root.addChildElement (new juce::XmlElement (section));
    root.setAttribute (versionAttribute, formatVersion);

    // The rewrite starts from an empty document when the file could not be read; keep the
    // user's old file beside it instead of losing whatever it held.
    if (document.unreadable && library::isRegularFile (settingsFile))
        settingsFile.copyFileTo (settingsFile.getSiblingFile (settingsFile.getFileName() + unreadableCopySuffix));

    return writeDocument (settingsFile, root);
}

std::unique_ptr<juce::XmlElement> loadSection (const juce::String& sectionName)
{
    return loadSection (library_settings::getSettingsFile(), sectionName);
}

bool saveSection (const juce::XmlElement& section)
{
    return saveSection (library_settings::getSettingsFile(), section);
}
library_settings::SettingsSectionStore sectionStore()
{
    return { [] (const juce::String& name) { return loadSection (name); },
             [] (const juce::XmlElement& section) { return saveSection (section); } };
}
} // namespace orvella::settings
