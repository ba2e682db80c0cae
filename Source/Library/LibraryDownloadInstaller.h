#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvella::library
{
class DownloadConnection;
}

namespace kelvane::library_download
{
/** Puts the factory package "Library.sfzlib" in place: downloads it from the download server (or
    copies a package the user chose) into a ".part.sfzlib" file beside the target, checks that it is
    complete and valid and that nothing changed meanwhile, and only then renames it over the target,
    so the old package stays until the new one is whole. One download per target runs at a time in
    the process and on the machine; a second fails at once.

    Threads: the owner (the editor's message thread) constructs, starts, cancels, polls and destroys;
    one worker thread runs the requests. The progress values are atomics read without a lock. */
class LibraryDownloadInstaller
{
public:
    /** Takes the file and the message text; returns false with the message set to refuse it. */
    using Validator = std::function<bool (const juce::File& package, juce::String& message)>;

    explicit LibraryDownloadInstaller (Validator validator = {});
    virtual ~LibraryDownloadInstaller();

    /** Cancels what runs and queues a new request for the current factory package; an empty source
        downloads, otherwise the package file at source is copied. False while shutting down. */
    bool start (const juce::String& sourcePath = {});

    /** Ends the running request quietly (no result is stored) and aborts a blocked connection. */
    void cancel();

    bool isFinished() const noexcept { return finished.load(); }
    juce::int64 getBytesDownloaded() const noexcept { return bytesDownloaded.load(); }
    juce::int64 getTotalBytes() const noexcept { return totalBytes.load(); }

    /** Once finished: whether it succeeded, and the failure text (empty on success). */
    bool getResult (juce::String& message) const;

    /** "Library.sfzlib" in the factory library folder that its location file names. */
    static juce::File getFactoryPackageFile();

    /** Every check a package must pass before it is installed; the message says why not. */
    static bool validateLibraryPackage (const juce::File& package, juce::String& message);

    /** The size the complete package will have, once its header and manifest are there; else 0. */
    static juce::int64 readExpectedPackageSize (const juce::File& partialPackage);

    /** "1" or "0" (a file is there), ":", its size, ":", its modification time in ms. */
    static juce::String makeFileSignature (const juce::File& file);

    /** "KelvaneLibraryDownload-" and the hash of the lower-cased resolved target path. */
    static juce::String makeLockName (const juce::String& targetKey);

private:
    struct Request
    {
        juce::File target;
        juce::int64 id = 0;
        juce::String source;
    };

    struct Outcome
    {
        bool succeeded = false;
        juce::String message;
        bool report = true; // false for a request that was cancelled or superseded
    };

    void workerLoop();
    Outcome runRequest (const Request& request);
    Outcome transfer (const Request& request, const juce::File& resolvedTarget);
    bool isCurrent (juce::int64 id) const noexcept { return generation.load() == id; }
    void publishConnection (std::shared_ptr<orvella::library::DownloadConnection> connection);

    Validator validator;

    mutable std::mutex stateMutex;
    Request pending;
    bool requestPending = false;
    bool shuttingDown = false;
    bool succeeded = false;
    juce::String resultMessage;
    std::condition_variable wake;

    std::mutex streamMutex;
    std::shared_ptr<orvella::library::DownloadConnection> currentConnection;

    std::atomic<juce::int64> generation{ 0 };
    std::atomic<bool> finished{ false };
    std::atomic<juce::int64> bytesDownloaded{ 0 };
    std::atomic<juce::int64> totalBytes{ -1 };

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (LibraryDownloadInstaller)
};

namespace texts
{
inline const juce::String invalidFolder = "Invalid library folder.";
inline const juce::String alreadyRunning = "A library download is already running.";
inline const juce::String otherProcess = "Orvella or VELDRA is already downloading this library.";
inline const juce::String cannotCreateFolder = "Could not create the library folder.";
inline const juce::String cannotReadSource = "Could not read the selected library.";
inline const juce::String notAvailable = "This library is not available for download yet.";
inline const juce::String cannotDownload = "Could not download the library. Check your connection and try again.";
inline const juce::String cannotWriteFolder = "Could not write to the library folder.";
inline const juce::String cannotWrite = "Could not write the library. Check available disk space.";
inline const juce::String interrupted = "The library download was interrupted. Please try again.";
inline const juce::String sourceChanged = "The source library changed during installation. Please try again.";
inline const juce::String invalidPackage = "The Factory Library is incomplete or is not a valid SFZ library.";
inline const juce::String pathChanged =
    "The Library Path changed during download. Please try again in the new location.";
inline const juce::String targetChanged = "The library file changed during download. The existing file was kept.";
inline const juce::String cannotInstall = "Could not install the library.";
inline const juce::String notCompleted = "The library download could not be completed. Please try again.";
} // namespace texts
} // namespace kelvane::library_download

namespace orvella::library
{
/** The installer the program uses: a package must also open through the archive cache. */
class LibraryDownloadInstaller : public kelvane::library_download::LibraryDownloadInstaller
{
public:
    LibraryDownloadInstaller();
    ~LibraryDownloadInstaller() override;
};
} // namespace orvella::library
