#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvella::library
{
/** Texts of a package that cannot be used. Deliberately without detail of the broken rule. */
inline const juce::String packageReadError = "Could not read SFZ library.";
inline const juce::String packageInvalidError = "Invalid or unsupported SFZ library.";

/** Limits of the package format. */
inline constexpr int64_t packageHeaderSize = 16;
inline constexpr int64_t maxManifestLength = 16 * 1024 * 1024;
inline constexpr int maxManifestEntries = 200000;
inline constexpr int maxEntryPathLength = 4096;
inline constexpr int maxLibraryIdLength = 256;
inline constexpr int64_t maxPatchEntrySize = 64 * 1024 * 1024;

/** One entry of a package: its path as written in the manifest, and its bytes' absolute place in the file. */
struct ArchiveEntry
{
    juce::String path;
    int64_t offset = 0;
    int64_t size = 0;
};

/** One instrument that the package offers to the library browser. */
struct PatchInfo
{
    juce::String path; // spelled as in the entries list
    juce::String bank;
    juce::String mode;
    int32_t regions = 0;
    int32_t samples = 0;
    double sizeMb = 0.0;
};

/** True for a relative "/"-separated path that cannot leave the package: not empty, at most 4096
    characters, no leading or trailing "/", no "\", ":" or "//", and no "." or ".." segment. */
bool isValidEntryPath (const juce::String& path);

/** Opens a package file for reading; null (and "Could not read SFZ library." in error) when it cannot
    be opened or holds fewer than 8 bytes. */
std::unique_ptr<juce::InputStream> openPackageFileStream (const juce::File& package, juce::String* error = nullptr);

/** Checks a package's header and reads its manifest: the magic, a manifest length of 1 to 16 MiB within
    totalLength, valid UTF-8, nesting shallow enough for the JSON parser, and a JSON object. The stream
    must stand at the package's first byte. Returns the object, or a void var; manifestLength receives
    the length when given. Any thread. */
juce::var readPackageManifest (juce::InputStream& stream, juce::int64 totalLength,
                               juce::int64* manifestLength = nullptr);

/** One opened .sfzlib package: its manifest's entries and patches, read once and never changed.
    It keeps no file open and holds no entry data, so any thread may use a shared archive. Obtain
    archives through getCachedArchive. */
class SfzLibraryArchive
{
public:
    explicit SfzLibraryArchive (juce::File packageFile);

    /** Reads and checks the package; on failure error holds the user-facing reason. */
    bool open (juce::String& error);

    /** The entry whose path equals the argument without regard to case. */
    std::optional<ArchiveEntry> findEntry (const juce::String& entryPath) const;

    /** A stream over one entry, positioned at its first byte; null when the entry does not exist, the
        file cannot be opened, or the package on disk is no longer the one this archive read. */
    std::unique_ptr<juce::InputStream> createEntryStream (const juce::String& entryPath) const;

    const juce::File& getPackageFile() const noexcept { return packageFile; }
    const juce::String& getLibraryId() const noexcept { return libraryId; }
    const std::vector<ArchiveEntry>& getEntries() const noexcept { return entries; }
    const std::vector<PatchInfo>& getPatches() const noexcept { return patches; }

    /** Size and modification time (ms since 1970) of the package file as it was when read. */
    int64_t getFileSize() const noexcept { return fileSize; }
    int64_t getModificationTime() const noexcept { return modificationTime; }

private:
    bool readManifest (juce::InputStream& stream, int64_t totalLength);

    juce::File packageFile;
    juce::String libraryId;
    std::vector<ArchiveEntry> entries;
    std::vector<PatchInfo> patches;
    std::unordered_map<std::string, size_t> pathIndex; // lower-cased UTF-8 path -> entries index
    int64_t fileSize = -1;
    int64_t modificationTime = -1;
};

/** The only way to obtain an archive: the process-wide cache of the last 8 packages read (first in,
    first out), which reads a package again once its size or modification time changed. Any thread. */
std::shared_ptr<const SfzLibraryArchive> getCachedArchive (const juce::File& package, juce::String* error = nullptr);

/** An input stream limited to one package entry. Owns the package file stream it reads from, so it
    stays valid after its archive is gone. One thread at a time. */
class ArchiveEntryStream : public juce::InputStream
{
public:
    /** inner must already be positioned at start. */
    ArchiveEntryStream (std::unique_ptr<juce::InputStream> inner, int64_t start, int64_t length);
    ~ArchiveEntryStream() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> inner;
    int64_t start = 0;
    int64_t length = 0;
    int64_t position = 0;

    JUCE_DECLARE_NON_COPYABLE (ArchiveEntryStream)
};
} // namespace orvella::library
