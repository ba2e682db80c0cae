#include "Library/TonewrightLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvella::desktop
{
namespace
{
bool isExecutableFile (const juce::File& file)
{
    struct stat info
    {
    };
    const auto path = file.getFullPathName();
    return juce::File::isAbsolutePath (path) && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) &&
           ::access (path.toRawUTF8(), X_OK) == 0;
}

juce::File findOnPath (const juce::String& program)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return {};

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        if (juce::File::isAbsolutePath (folder))
            if (const auto candidate = juce::File (folder).getChildFile (program); isExecutableFile (candidate))
                return candidate;

    return {};
}

// Everything the child needs is made before fork: after it only async-signal-safe calls are allowed.
struct PreparedCommand
{
    explicit PreparedCommand (const juce::StringArray& commandLine)
    {
        for (const auto& argument : commandLine)
            storage.push_back (argument.toStdString());
        for (auto& argument : storage)
            arguments.push_back (argument.data());
        arguments.push_back (nullptr);
    }

    std::vector<std::string> storage;
    std::vector<char*> arguments;
};
} // namespace

bool startDetachedProcess (const juce::StringArray& commandLine)
{
    if (commandLine.isEmpty() || !isExecutableFile (juce::File (commandLine[0])))
        return false;

    PreparedCommand command (commandLine);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it unwritten.
    int reportPipe[2];
    if (::pipe2 (reportPipe, O_CLOEXEC) != 0)
        return false;

    const auto child = ::fork();
    if (child < 0)
    {
        ::close (reportPipe[0]);
        ::close (reportPipe[1]);
        return false;
    }

    if (child == 0)
    {
        ::close (reportPipe[0]);
        ::setsid();

        // The middle process exits at once, so the program is reparented and reaped by the system.
        const auto grandchild = ::fork();
        if (grandchild < 0)
        {
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (reportPipe[1], &error, sizeof (error));
            ::_exit (1);
        }
        if (grandchild > 0)
            ::_exit (0);

        // Our own descriptors (audio devices, sockets, files) are not the program's business.
        ::close_range (3, ~0U, CLOSE_RANGE_CLOEXEC);

        const auto devNull = ::open ("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            ::dup2 (devNull, STDIN_FILENO);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
            if (devNull > STDERR_FILENO)
                ::close (devNull);
        }

        ::execv (command.arguments[0], command.arguments.data());
        const int error = errno;
        [[maybe_unused]] const auto written = ::write (reportPipe[1], &error, sizeof (error));
        ::_exit (127);
    }

    ::close (reportPipe[1]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    int execError = 0;
    ssize_t got;
    while ((got = ::read (reportPipe[0], &execError, sizeof (execError))) < 0 && errno == EINTR)
    {
    }
    ::close (reportPipe[0]);

    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}

juce::File findTonewrightExecutable (const juce::String& preferencePath)
{
    if (const auto preferred = juce::File::createFileWithoutCheckingPath (preferencePath.trim());
        preferencePath.trim().isNotEmpty() && isExecutableFile (preferred))
        return preferred;

    if (const char* fromEnvironment = std::getenv (tonewrightEnvironmentVariable))
        if (const auto named = juce::File::createFileWithoutCheckingPath (juce::String (fromEnvironment).trim());
            isExecutableFile (named))
            return named;

    return findOnPath ("tonewright");
}

TonewrightOpenResult openInTonewright (const juce::File& sfzFile, const juce::String& preferencePath)
{
    if (sfzFile == juce::File() || !sfzFile.existsAsFile() || !sfzFile.hasFileExtension ("sfz"))
        return tonewrightNotAnSfzFile;

    const auto executable = findTonewrightExecutable (preferencePath);
    if (executable == juce::File())
        return tonewrightNotInstalled;

    return startDetachedProcess ({ executable.getFullPathName(), sfzFile.getFullPathName() }) ? tonewrightOpened
                                                                                              : tonewrightStartFailed;
}

juce::File getTonewrightExchangeFolder()
{
    juce::File cache;
    if (const char* cacheHome = std::getenv ("XDG_CACHE_HOME");
        cacheHome != nullptr && juce::File::isAbsolutePath (cacheHome))
        cache = juce::File (cacheHome);
    else
        cache = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");

    return cache.getChildFile ("Orvella").getChildFile ("TonewrightExchange");
}
} // namespace orvella::desktop
