#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace orvella::library_settings
{
/** The bank MSB, bank LSB and program that select an instrument by MIDI program change. */
struct ProgramChangeAddress
{
    int bankMsb = 0;
    int bankLsb = 0;
    int program = 0;

    /** Each field in 0..127. */
    bool isValid() const noexcept;

    bool operator== (const ProgramChangeAddress& other) const noexcept
    {
        return bankMsb == other.bankMsb && bankLsb == other.bankLsb && program == other.program;
    }

    bool operator!= (const ProgramChangeAddress& other) const noexcept { return !operator== (other); }
};

/** "000.000.005" for program 5 in bank 0/0; empty for an invalid address. */
juce::String formatProgramChangeAddress (const ProgramChangeAddress& address);

/** The user's library configuration: where the library and the factory library are, the library's
    identity, the browser's options and the library metadata. A plain value: every holder (editor,
    main view, scan jobs, processor) keeps its own copy. */
struct LibrarySettings
{
    juce::File path;        // the library: a folder or a .sfzlib package
    juce::File factoryPath; // the factory library folder, from the factory location file
    juce::File legacyPath;  // a former library path whose overrides may still be migrated
    juce::String legacyLibraryId;
    juce::String libraryId;          // 32 lowercase hexadecimal digits
    juce::String libraryFingerprint; // 64 lowercase hexadecimal digits, or empty

    // The library metadata, cleared and refilled when the metadata is loaded. Keys are full paths,
    // compared exactly.
    juce::File startupPatch;
    std::map<juce::String, juce::String> fileCategories;
    juce::StringArray categories; // display order
    std::map<juce::String, ProgramChangeAddress> programChanges;
    juce::StringArray order; // rooted library keys
    juce::StringArray files; // full paths, package entry paths for entries

    bool singleClickLoad = false;
    bool closeOnSelect = false;

    /** True when the file is the factory folder or lies inside it (ignoring case). */
    bool containsFile (const juce::File& file) const;
};

/** The "LibrarySettings" section of the settings file. */
inline constexpr const char* librarySettingsSectionName = "LibrarySettings";

std::unique_ptr<juce::XmlElement> librarySettingsToXml (const LibrarySettings& settings);

/** Takes what the section stores for reading back (path, libraryId, libraryFingerprint and the two
    options) into settings; the factory path always comes from the factory location file instead. */
void readLibrarySettingsSection (const juce::XmlElement& section, LibrarySettings& settings);

/** True when the attribute's first non-space character is 1, T, t, Y or y; false when it is missing. */
bool readBooleanAttribute (const juce::XmlElement& element, const juce::String& name);
} // namespace orvella::library_settings
