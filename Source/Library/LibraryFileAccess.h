#pragma once

#include "Library/SfzLibraryArchive.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace orvella::library
{
/** Every file the program reads may lie inside a .sfzlib package: "<package>.sfzlib/<entry path>"
    names an entry as if the package were a folder. These functions answer the same questions for
    plain files and package entries. They keep no state of their own (packages come from the archive
    cache), never throw and report no texts: failures give false, 0, empty texts, empty lists or null
    streams. Any thread. */

/** Splits a package entry path at the ".sfzlib/" (any case, "\" read as "/") whose left part is an
    existing file; failing that at the first whose left part does not exist; folders named like packages
    are skipped. True when a package part was found and the entry part is a valid entry path; the out
    arguments are written whenever a package part was found, and left alone otherwise. */
bool splitPackageEntryPath (const juce::File& path, juce::File& package, juce::String& entryPath);

/** The same for a full path given as text; the package comes back as its full path. */
bool splitPackageEntryPath (const juce::String& path, juce::String& packagePath, juce::String& entryPath);

bool isPackageEntryPath (const juce::File& file);

/** An existing regular file whose name ends in ".sfzlib"; partial downloads pass too. */
bool isPackageFile (const juce::File& file);

/** Read-only content that save, export and copy must not write to: any ".sfzlib" path, any package
    entry, the factory library folder and what lies inside it. In the default factory folder (which is
    also the program's data folder) only the packages count. */
bool isFactoryLibraryPath (const juce::File& file);

/** An existing folder, or a package that opens: acceptable as the user's library root. */
bool isLibraryLocation (const juce::File& file);

/** A package entry exists when its package opens and lists it; any other path when a regular file is
    there (a FIFO, socket or device counts as missing). */
bool libraryFileExists (const juce::File& file);

/** The entry's or file's size in bytes; 0 when it does not exist. */
juce::int64 getLibraryFileSize (const juce::File& file);

/** The size when the file exists as libraryFileExists says, else empty: both answers in one look-up. */
std::optional<juce::int64> findLibraryFileSize (const juce::File& file);

/** A stream positioned at the first byte of the plain file or package entry; null when it cannot be opened.
    Plain files open through openRegularFile, so a FIFO or device never blocks the caller. */
std::unique_ptr<juce::InputStream> openLibraryFile (const juce::File& file);

/** Package entries longer than this are never read as text. */
inline constexpr juce::int64 maxPackageTextBytes = 64 * 1024 * 1024;

/** The whole plain file or package entry as text (byte-order marks recognised). Empty when it cannot be
    opened, or for a package entry longer than maxPackageTextBytes. */
juce::String readLibraryFileAsString (const juce::File& file);

/** Copies a plain file or package entry; true when the destination holds a complete copy. Never writes
    into factory content; a failed copy leaves the destination as it was. */
bool copyLibraryFile (const juce::File& source, const juce::File& destination);

/** "<size>:<modification ms>" of the file, or of its package for an entry; reads no content. */
juce::String makeFileCacheKey (const juce::File& file);

/** The file's path relative to a library root with "/" separators: the entry path below a package
    root, otherwise the relative path ("../" steps for files outside the root). */
juce::String makeRelativeLibraryPath (const juce::File& root, const juce::File& file);

/** makeRelativeLibraryPath for the many files of one root: what the root is is looked up once. Any
    thread; const calls may run side by side. */
class RelativeLibraryPaths
{
public:
    explicit RelativeLibraryPaths (const juce::File& root);

    juce::String operator() (const juce::File& file) const;

private:
    juce::File root;
    bool rootIsPackage = false, rootIsFolder = false;
    juce::String prefix; // the root's path with a trailing separator
};

/** Full paths of the regular files below a folder (walked recursively, links followed, hidden files
    included, partial downloads ".part.sfzlib" never opened) whose names match the wildcard pattern, then the matching
    entries of every package found, or of the root itself when it is a package. Packages that do not
    open are added to unreadablePackages when it is given. */
juce::StringArray listLibraryFiles (const juce::File& root, const juce::String& pattern,
                                    juce::StringArray* unreadablePackages = nullptr);
} // namespace orvella::library
