#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvella::library
{
class SfzLibraryArchive;

/** Splits "<package>.sfzlib/<entry>" at the first ".sfzlib/". False for a plain path, and for an entry path
    that is empty or would step outside its package ("..", ".", empty folders, backslashes). */
bool splitPackageEntryPath (const juce::String& path, juce::String& packagePath, juce::String& entryPath);

/** True when the file's path names an entry inside a .sfzlib package. No side effects. */
bool isPackageEntryPath (const juce::File& file);

/** A package entry exists when its package opens and lists it; any other path when something that is not a
    folder exists there. False for an empty path. */
bool libraryFileExists (const juce::File& file);

/** An input stream over a package entry's bytes, or null when the package or the entry cannot be opened.
    A plain file is opened as itself. */
std::unique_ptr<juce::InputStream> openLibraryFile (const juce::File& file);

/** The whole plain file or package entry as text (UTF-8, or UTF-16 with a byte-order mark; a UTF-8 byte-order
    mark is skipped). Empty when it cannot be opened, its length is unknown, or it is a package entry larger
    than maxPackageTextBytes. */
juce::String readLibraryFileAsString (const juce::File& file);

constexpr juce::int64 maxPackageTextBytes = 64 * 1024 * 1024;

/** The opened package, shared with every other user of it, or null with the reason in `error` (when given). */
std::shared_ptr<SfzLibraryArchive> getCachedArchive (const juce::String& packagePath, juce::String* error = nullptr);
} // namespace orvella::library
