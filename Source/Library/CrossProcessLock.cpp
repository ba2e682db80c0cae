#include "Library/CrossProcessLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvella::library
{
namespace
{
// Only letters, digits, "-" and "_" reach the file name, so a name can never point elsewhere.
juce::String safeFileName (const juce::String& name)
{
    juce::String safe;

    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        safe << ((juce::CharacterFunctions::isLetterOrDigit (c) && c < 128) || c == '-' || c == '_'
                     ? juce::String::charToString (c)
                     : juce::String ("_"));
    }

    return safe.isEmpty() ? juce::String ("lock") : safe;
}
} // namespace

juce::File CrossProcessLock::getLockFolder()
{
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"))
    {
        const auto path = juce::String::fromUTF8 (runtime);

        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

CrossProcessLock::CrossProcessLock (const juce::String& name)
    : lockFile (getLockFolder().getChildFile (safeFileName (name) + ".lock"))
{
}

CrossProcessLock::~CrossProcessLock()
{
    exit();
}

CrossProcessLock::Result CrossProcessLock::tryEnter()
{
    if (handle >= 0)
        return Result::acquired;

    const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return Result::failed;

    int locked = 0;

    do
        locked = ::flock (fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);

    if (locked != 0)
    {
        const bool busy = errno == EWOULDBLOCK;
        ::close (fd);
        return busy ? Result::heldElsewhere : Result::failed;
    }

    handle = fd;
    return Result::acquired;
}

void CrossProcessLock::exit()
{
    if (handle < 0)
        return;

    // The file stays: deleting it would let a third process lock a new file while a second still
    // waits on the old one.
    ::flock (handle, LOCK_UN);
    ::close (handle);
    handle = -1;
}
} // namespace orvella::library
