#pragma once

#include "Library/LibrarySettingsOperations.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace orvella::settings
{
/** The application settings file: one XML document with the root "OrvellaSettings" and one child
    element per named section ("UiSettings", "LibrarySettings", ...). Any thread except the audio
    thread; calls in one process are serialised, so a save never loses another thread's section. */

inline constexpr const char* rootTagName = "OrvellaSettings";
inline constexpr const char* formatVersion = "1";

/** A copy of the first section whose tag equals the name in any case, or null. A missing settings
    file is created holding an empty root first; an unreadable one is left as it is. */
std::unique_ptr<juce::XmlElement> loadSection (const juce::String& sectionName);

/** Replaces the section of the same tag (any case) with a copy of this one, keeps the other
    sections, drops the obsolete "DefaultSettings" ones, and writes the file through a temporary
    file. Returns false when it could not be written; the old file then stays as it was. */
bool saveSection (const juce::XmlElement& section);

/** The same two against a given file instead of the settings file. */
std::unique_ptr<juce::XmlElement> loadSection (const juce::File& settingsFile, const juce::String& sectionName);
bool saveSection (const juce::File& settingsFile, const juce::XmlElement& section);

/** The settings file as the library's section store. */
library_settings::SettingsSectionStore sectionStore();
} // namespace orvella::settings
