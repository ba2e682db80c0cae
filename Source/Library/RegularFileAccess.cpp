#include "Library/RegularFileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvella::library
{
namespace
{
bool statIsRegular (const char* path)
{
    struct stat info;
    return ::stat (path, &info) == 0 && S_ISREG (info.st_mode);
}

bool statIsFolder (const char* path)
{
    struct stat info;
    return ::stat (path, &info) == 0 && S_ISDIR (info.st_mode);
}

/** A read-only descriptor of the regular file, or -1. The path is checked first, so that a device is never
    opened at all; O_NONBLOCK keeps the open of a FIFO swapped in after the check from waiting for a writer,
    and the descriptor's own type then refuses it. */
int openRegularDescriptor (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    if (path.isEmpty() || !statIsRegular (path.toRawUTF8()))
        return -1;

    int fd = -1;
    do
        fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return -1;

    struct stat info;
    const auto flags = ::fcntl (fd, F_GETFL);

    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode) || flags < 0 ||
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    return path.isNotEmpty() && statIsRegular (path.toRawUTF8());
}

bool isFolder (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    return path.isNotEmpty() && statIsFolder (path.toRawUTF8());
}

//==============================================================================
RegularFileInputStream::RegularFileInputStream (const juce::File& fileToRead)
    : file (fileToRead)
    , descriptor (openRegularDescriptor (fileToRead))
{
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::File RegularFileInputStream::getDescriptorPath() const
{
    if (descriptor < 0)
        return {};

    const juce::File path ("/proc/self/fd/" + juce::String (descriptor));
    return isRegularFile (path) ? path : juce::File();
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    struct stat info;
    return descriptor >= 0 && ::fstat (descriptor, &info) == 0 ? (juce::int64)info.st_size : -1;
}

bool RegularFileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

int RegularFileInputStream::read (void* destination, int maxBytesToRead)
{
    if (descriptor < 0 || destination == nullptr || maxBytesToRead <= 0)
        return 0;

    auto* out = static_cast<char*> (destination);
    int done = 0;

    while (done < maxBytesToRead)
    {
        const auto got = ::pread (descriptor, out + done, (size_t)(maxBytesToRead - done), (off_t)position);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        done += (int)got;
        position += got;
    }

    return done;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jmax ((juce::int64)0, newPosition);
    return descriptor >= 0;
}

//==============================================================================
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
    auto stream = std::make_unique<RegularFileInputStream> (file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}

bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
{
    bytes.reset();
    RegularFileInputStream stream (file);
    const auto total = stream.openedOk() ? stream.getTotalLength() : -1;

    if (total < 0 || total > maxBytes || (juce::uint64)total > std::numeric_limits<size_t>::max())
        return false;

    try
    {
        bytes.setSize ((size_t)total);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    auto* out = static_cast<char*> (bytes.getData());
    size_t done = 0;

    while (done < (size_t)total)
    {
        const auto piece = (int)juce::jmin ((size_t)total - done, (size_t)1 << 30);
        const auto got = stream.read (out + done, piece);

        if (got <= 0)
            break;

        done += (size_t)got;
    }

    if (done != (size_t)total)
    {
        bytes.reset();
        return false;
    }

    return true;
}

juce::String readRegularFileAsString (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;

    if (!readRegularFile (file, bytes, maxBytes) || bytes.isEmpty())
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int)juce::jmin (bytes.getSize(), (size_t)0x7fffffff));
}

//==============================================================================
juce::InputStream* RegularFileInputSource::createInputStream()
{
    return openRegularFile (file).release();
}

juce::InputStream* RegularFileInputSource::createInputStreamFor (const juce::String& relatedItemPath)
{
    return openRegularFile (file.getSiblingFile (relatedItemPath)).release();
}
} // namespace orvella::library
