#pragma once

#include "Library/LibraryFileAccess.h"
#include "Library/LibrarySettings.h"

#include <juce_core/juce_core.h>

namespace orvella::library_settings
{
/** Library keys name instrument files independently of where the libraries lie: "@factory/" plus a
    path below the factory root, a path relative to the library root, or a full path, always with "/"
    separators. The rooted form puts "/" in front. All functions are pure apart from the file system;
    any thread. */

/** The key of a file: factory-relative, library-relative, or the full path when neither applies. */
juce::String makeLibraryKey (const juce::File& libraryRoot, const juce::File& file, const juce::File& factoryRoot);

/** "/" followed by makeLibraryKey with the settings' library and factory paths. */
juce::String makeRootedLibraryKey (const LibrarySettings& settings, const juce::File& file);

/** makeRootedLibraryKey for the many files of one scan: what the roots are is looked up once, not
    per file. Any thread; const calls may run side by side. */
class RootedLibraryKeys
{
public:
    explicit RootedLibraryKeys (const LibrarySettings& settings);

    juce::String operator() (const juce::File& file) const;

private:
    juce::File factoryRoot;
    bool libraryIsLocation = false;
    library::RelativeLibraryPaths factoryRelative, libraryRelative;
};

/** Any stored form of a key (full path, "./" steps, backslashes, rooted or not) as one rooted key; empty
    for a blank key or the library root itself. */
juce::String normaliseLibraryKey (const juce::File& libraryRoot, const juce::String& storedKey,
                                  const juce::File& factoryRoot);

/** The file a key (without the rooted form's leading "/") names; empty for an empty key or a path
    that is absolute only on another system. */
juce::File resolveLibraryKey (const juce::File& libraryRoot, const juce::String& key, const juce::File& factoryRoot);

/** The files of the factory root and then of the library path that match the pattern (package entries
    included; plain files only when they are regular files), never the same path twice; a factory package copied into the user library is left out.
    Packages that fail to open go to failedPackages when it is given. */
juce::StringArray findLibraryFiles (const LibrarySettings& settings, const juce::String& pattern,
                                    juce::StringArray* failedPackages = nullptr);

/** SHA-256 over every instrument's relative path and content hash: recognises a library after it
    moved. Empty when the path is neither a folder nor a readable package. */
juce::String computeLibraryFingerprint (const juce::File& libraryPath);

/** True when the path's file name is "Library.sfzlib" in any case. */
bool isFactoryPackageName (const juce::String& path);
} // namespace orvella::library_settings
