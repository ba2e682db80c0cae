#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>

namespace orvella::library
{
/** The one way a reader opens a plain file. A path named like a sample or an instrument may be a FIFO,
    a socket or a device: opening one blocks (a FIFO without a writer waits forever) or has side
    effects. These functions read regular files only: the path is checked before it is opened, opened
    so that the open itself cannot block, and checked again on the open descriptor, so a path swapped
    for a FIFO between the two is refused too. Anything else reads as a missing file. Any thread;
    no state of their own. */

/** True when the path names a regular file (links followed). Opens nothing. */
bool isRegularFile (const juce::File& file);

/** True when the path names a folder (links followed); unlike juce::File::isDirectory, never for a socket. */
bool isFolder (const juce::File& file);

/** A stream over a regular file, read with positioned reads of its own descriptor. Check openedOk().
    One thread at a time, like juce::FileInputStream. */
class RegularFileInputStream final : public juce::InputStream
{
public:
    explicit RegularFileInputStream (const juce::File& file);
    ~RegularFileInputStream() override;

    bool openedOk() const noexcept { return descriptor >= 0; }
    const juce::File& getFile() const noexcept { return file; }

    /** A path that names this very file while the stream is open, for interfaces that can only open a
        path (memory mapping); empty when the system offers none. */
    juce::File getDescriptorPath() const;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    juce::File file;
    int descriptor = -1;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};

/** A stream at the first byte of a regular file; null for anything else or when it cannot be opened. */
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file);

/** The whole regular file; false (and the block emptied) when it is not one, is longer than maxBytes,
    or cannot be read completely. */
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes,
                      juce::int64 maxBytes = std::numeric_limits<juce::int64>::max());

/** The whole regular file as text (byte-order marks recognised); empty when readRegularFile fails. */
juce::String readRegularFileAsString (const juce::File& file,
                                      juce::int64 maxBytes = std::numeric_limits<juce::int64>::max());

/** An input source over a regular file and its siblings (for juce::ZipFile and XML documents). */
class RegularFileInputSource final : public juce::InputSource
{
public:
    explicit RegularFileInputSource (juce::File fileToRead)
        : file (std::move (fileToRead))
    {
    }

    juce::InputStream* createInputStream() override;
    juce::InputStream* createInputStreamFor (const juce::String& relatedItemPath) override;
    juce::int64 hashCode() const override { return file.hashCode64(); }

private:
    juce::File file;
};
} // namespace orvella::library
