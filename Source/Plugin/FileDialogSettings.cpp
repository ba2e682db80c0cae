#include "Plugin/FileDialogSettings.h"

#include "Plugin/SettingsStore.h"

namespace orvella
{
const char* FileDialogSettings::attributeName (FileDialogPurpose purpose) noexcept
{
    switch (purpose)
    {
        case FileDialogPurpose::save:
            return "savePath";
        case FileDialogPurpose::exportFile:
            return "exportPath";
        case FileDialogPurpose::library:
            return "libraryPath";
        case FileDialogPurpose::locateSamples:
            return "locateSamplesPath";
        case FileDialogPurpose::open:
        default:
            return "openPath";
    }
}

bool FileDialogSettings::rememberFolder (FileDialogPurpose purpose, const juce::File& file)
{
    auto section = settings::loadSection (sectionName);
    if (section == nullptr)
        section = std::make_unique<juce::XmlElement> (sectionName);

    juce::File folder;
    if (file.isDirectory())
        folder = file;
    else if (file.getFullPathName().isNotEmpty())
        folder = file.getParentDirectory();

    if (folder != juce::File())
        section->setAttribute (attributeName (purpose), folder.getFullPathName());
    return settings::saveSection (*section);
}

juce::File FileDialogSettings::fallbackFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    if (desktop.isDirectory())
        return desktop;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File FileDialogSettings::getFolder (FileDialogPurpose purpose)
{
    if (const auto section = settings::loadSection (sectionName))
    {
        const auto path = section->getStringAttribute (attributeName (purpose));
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);
    }
    return fallbackFolder();
}

juce::File FileDialogSettings::fileInRememberedFolder (FileDialogPurpose purpose, const juce::String& name)
{
    return getFolder (purpose).getChildFile (name);
}
} // namespace orvella
