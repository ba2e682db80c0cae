#include "Library/LibrarySettings.h"

#include "Library/LibraryLocations.h"

namespace orvella::library_settings
{
bool ProgramChangeAddress::isValid() const noexcept
{
    const auto inRange = [] (int value) { return value >= 0 && value <= 127; };
    return inRange (bankMsb) && inRange (bankLsb) && inRange (program);
}

juce::String formatProgramChangeAddress (const ProgramChangeAddress& address)
{
    if (!address.isValid())
        return {};

    const auto part = [] (int value) { return juce::String (value).paddedLeft ('0', 3); };
    return part (address.bankMsb) + "." + part (address.bankLsb) + "." + part (address.program);
}

bool LibrarySettings::containsFile (const juce::File& file) const
{
    if (factoryPath == juce::File() || file == juce::File())
        return false;

    return file.getFullPathName().equalsIgnoreCase (factoryPath.getFullPathName()) ||
           library::isStrictlyInsideFolder (file, factoryPath);
}

std::unique_ptr<juce::XmlElement> librarySettingsToXml (const LibrarySettings& settings)
{
    auto section = std::make_unique<juce::XmlElement> (librarySettingsSectionName);
    section->setAttribute ("version", "6");

    if (settings.path != juce::File())
        section->setAttribute ("path", settings.path.getFullPathName());

    if (settings.factoryPath != juce::File())
        section->setAttribute ("factoryPath", settings.factoryPath.getFullPathName());

    if (settings.libraryId.isNotEmpty())
        section->setAttribute ("libraryId", settings.libraryId);

    if (settings.libraryFingerprint.isNotEmpty())
        section->setAttribute ("libraryFingerprint", settings.libraryFingerprint);

    section->setAttribute ("singleClickLoad", settings.singleClickLoad ? "1" : "0");
    section->setAttribute ("closeOnSelect", settings.closeOnSelect ? "1" : "0");
    return section;
}

bool readBooleanAttribute (const juce::XmlElement& element, const juce::String& name)
{
    const auto value = element.getStringAttribute (name).trimStart();
    return value.isNotEmpty() && juce::String ("1TtYy").containsChar (value[0]);
}

void readLibrarySettingsSection (const juce::XmlElement& section, LibrarySettings& settings)
{
    const auto path = section.getStringAttribute ("path").trim();
    settings.path = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    settings.libraryId = section.getStringAttribute ("libraryId").trim();
    settings.libraryFingerprint = section.getStringAttribute ("libraryFingerprint").trim();
    settings.singleClickLoad = readBooleanAttribute (section, "singleClickLoad");
    settings.closeOnSelect = readBooleanAttribute (section, "closeOnSelect");
}
} // namespace orvella::library_settings
