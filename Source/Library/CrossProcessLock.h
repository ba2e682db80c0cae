#pragma once

#include <juce_core/juce_core.h>

namespace orvella::library
{
/** A named lock shared by every process of the user on this machine: an exclusive flock on a file
    "<name>.lock" in $XDG_RUNTIME_DIR (the temporary folder when that is unset). Unlike JUCE's
    InterProcessLock, a lock file that cannot be opened is an error, never a lock held. Never waits.
    Released when the object goes, or when the process ends. One thread at a time. */
class CrossProcessLock
{
public:
    enum class Result
    {
        acquired,
        heldElsewhere,
        failed // the lock file could not be opened
    };

    explicit CrossProcessLock (const juce::String& name);
    ~CrossProcessLock();

    /** Tries once to take the lock. A lock already taken by this object stays acquired. */
    Result tryEnter();

    void exit();

    /** The file whose lock is taken. */
    juce::File getLockFile() const { return lockFile; }

    /** The folder lock files go to. */
    static juce::File getLockFolder();

private:
    juce::File lockFile;
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (CrossProcessLock)
};
} // namespace orvella::library
