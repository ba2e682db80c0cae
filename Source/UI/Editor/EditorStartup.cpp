#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/DownloadServer.h"
#include "Library/MakerWebSite.h"
#include "Library/ReleaseVersions.h"
#include "Library/SettingsFolders.h"
#include "Plugin/SettingsStore.h"

namespace orvella::ui
{
namespace
{
constexpr std::uint8_t fullLibraryOfferFlag = 1;

// One check per process, shared by every editor; message thread only.
struct ProcessUpdateState
{
    bool started = false;
    bool completed = false;
    juce::String announcedLibraryVersion;
};

ProcessUpdateState& processUpdateState()
{
    static ProcessUpdateState state;
    return state;
}

} // namespace

juce::File OrvellaAudioProcessorEditor::findInstalledLibraryPackage (const library_settings::LibrarySettings& settings)
{
    const auto target = library::LibraryDownloadInstaller::getFactoryPackageFile();
    if (target.existsAsFile())
        return target;

    const auto& factory = settings.factoryPath;
    if (factory.existsAsFile() && factory.getFileName() == target.getFileName())
        return factory;

    if (factory.isDirectory())
        for (const auto& entry :
             juce::RangedDirectoryIterator (factory, true, target.getFileName(), juce::File::findFiles))
            return entry.getFile();

    return target;
}

void OrvellaAudioProcessorEditor::resetUpdateCheckStateForTests()
{
    processUpdateState() = {};
}

void OrvellaAudioProcessorEditor::runStartupSequenceStep()
{
    if (libraryDownloadInProgress)
    {
        offerLibraryDownloadWhenReady (false);
        return;
    }

    const auto dialogHidden = confirmDialog == nullptr || !confirmDialog->isVisible();

    switch (startupSequenceState)
    {
        case StartupSequenceState::Idle:
        case StartupSequenceState::Done:
            break;

        case StartupSequenceState::Ready:
            if (dialogHidden)
            {
                startupSequenceState = StartupSequenceState::AwaitingUpdateCheck;
                startVersionCheckIfNeeded();
            }
            break;

        case StartupSequenceState::AwaitingUpdateCheck:
            if (!versionCheckDone)
            {
                startVersionCheckIfNeeded();
            }
            else if (dialogHidden)
            {
                if (pendingUpdateTitle.isNotEmpty())
                {
                    startupSequenceState = StartupSequenceState::UpdateOfferShown;
                    auto title = std::exchange (pendingUpdateTitle, {});
                    auto message = std::exchange (pendingUpdateMessage, {});
                    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
                    confirmDialog->showConfirm (title, message, "Download", "Cancel",
                                                [safeThis]
                                                {
                                                    if (safeThis != nullptr)
                                                        safeThis->openWebPage (library::makerHomePage);
                                                });
                }
                else
                {
                    startupSequenceState = StartupSequenceState::LibraryOffer;
                }
            }
            break;

        case StartupSequenceState::UpdateOfferShown:
            if (dialogHidden)
                startupSequenceState = StartupSequenceState::LibraryOffer;
            break;

        case StartupSequenceState::LibraryOffer:
            if (dialogHidden && offerLibraryDownloadWhenReady (false))
                startupSequenceState = StartupSequenceState::Done;
            break;
    }
}

void OrvellaAudioProcessorEditor::startVersionCheckIfNeeded()
{
    if (isJobRunning())
        return;

    auto& state = processUpdateState();
    if (state.started)
    {
        versionCheckDone = state.completed;
        return;
    }

    state.started = true;
    startVersionCheck();
}

void OrvellaAudioProcessorEditor::startVersionCheck()
{
    if (versionCheckStarted.exchange (true))
        return;

    if (versionCheckThread.joinable())
        versionCheckThread.join();

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    try
    {
        versionCheckThread = std::thread (
            [safeThis]
            {
                auto result = library::runVersionCheck();
                juce::MessageManager::callAsync (
                    [safeThis, result]
                    {
                        if (safeThis != nullptr)
                            safeThis->handleUpdateCheckResult (result);
                        else
                        {
                            // The editor closed first: the process still learns what the server said.
                            auto& state = processUpdateState();
                            if (result.manifestValid)
                                state.announcedLibraryVersion = result.manifestLibraryVersion;
                            state.completed = true;
                        }
                    });
            });
    }
    catch (const std::system_error&)
    {
        // No thread, no check: the start-up offers go on as after a failed check.
        versionCheckStarted = false;
        processUpdateState().completed = true;
        versionCheckDone = true;
    }
}

void OrvellaAudioProcessorEditor::handleUpdateCheckResult (const library::UpdateCheckResult& result)
{
    auto& state = processUpdateState();
    if (result.manifestValid)
        state.announcedLibraryVersion = result.manifestLibraryVersion;
    state.completed = true;

    versionCheckStarted = false;
    versionCheckDone = true;

    if (result.outcome == library::UpdateCheckResult::newerAvailable)
    {
        pendingUpdateTitle = "Update Available";
        pendingUpdateMessage =
            "A newer version of Orvella is available.\n\nInstalled version: " + result.installedVersion;
        if (result.latestVersion.isNotEmpty())
            pendingUpdateMessage << "\n\nLatest version: " << result.latestVersion;
    }
}

bool OrvellaAudioProcessorEditor::offerLibraryDownloadWhenReady (bool userRequested)
{
    if (confirmDialog == nullptr)
        return true;

    if (libraryDownloadInProgress)
    {
        if (libraryDownloadInstaller == nullptr)
            return false;

        if (!libraryDownloadInstaller->isFinished())
        {
            const auto total = libraryDownloadInstaller->getTotalBytes();
            const auto percent = total >= 1 ? (int)juce::jlimit<juce::int64> (
                                                  0, 100, libraryDownloadInstaller->getBytesDownloaded() * 100 / total)
                                            : -1;
            confirmDialog->setProgress (percent);
            return false;
        }

        libraryDownloadInProgress = false;
        juce::String message;
        const auto succeeded = libraryDownloadInstaller->getResult (message);
        libraryDownloadInstaller.reset();
        confirmDialog->close();

        if (succeeded)
        {
            if (mainView != nullptr)
                mainView->getLibrary().setLibrarySettings (
                    library_settings::readLibrarySettings (settings::sectionStore()));
            if (message.isNotEmpty())
                confirmDialog->showMessage ("Library", message, "OK");
            // A first run ends with something to play: the new library's start-up instrument, once it is read.
            loadStartupLibraryPatchIfConfigured();
        }
        else
        {
            confirmDialog->showMessage (
                "Library Download",
                message.isNotEmpty() ? message : juce::String ("The library download has not completed."), "OK");
        }
        return true;
    }

    if (!userRequested)
    {
        if (runningInVeldraHost)
            return true;
        if (isJobRunning())
            return false;
    }

    if (confirmDialog->isVisible())
        return false;

    if (userRequested)
    {
        beginLibraryDownload (true);
        return true;
    }

    const auto serverVersion = processUpdateState().announcedLibraryVersion;
    if (const auto section = settings::loadSection ("LibraryDownload"))
        if (section->getBoolAttribute ("skipFull") &&
            (serverVersion.isEmpty() || section->getStringAttribute ("skipFullVersion") == serverVersion))
            return true;

    const auto package = findInstalledLibraryPackage (library_settings::readLibrarySettings (settings::sectionStore()));
    juce::String message;

    if (!package.existsAsFile())
    {
        message = "Install the Orvella factory library: pianos, organs, guitars, basses, strings, brass, woodwinds, "
                  "pads and a drum kit, ready to play and to edit.";
        if (serverVersion.isNotEmpty())
            message << "\n\nVersion: " << serverVersion;
    }
    else
    {
        const auto installedVersion = library::readPackageReleaseVersion (package);
        if (!library::isNewerVersion (serverVersion, installedVersion))
            return true;
        message = "New version of Library available.\n\nInstalled version: " + installedVersion +
                  "\nAvailable version: " + serverVersion;
    }

    if ((audioProcessor.libraryOfferFlags.fetch_or (fullLibraryOfferFlag) & fullLibraryOfferFlag) != 0)
        return true;

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    confirmDialog->showChoice (
        "Orvella Library", message, "Download", "Do Not Remind", "Cancel",
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->beginLibraryDownload (true);
        },
        [serverVersion]
        {
            auto section = settings::loadSection ("LibraryDownload");
            if (section == nullptr)
                section = std::make_unique<juce::XmlElement> ("LibraryDownload");
            section->setAttribute ("skipFull", "1");
            section->setAttribute ("skipFullVersion", serverVersion);
            settings::saveSection (*section);
        });
    return true;
}

void OrvellaAudioProcessorEditor::beginLibraryDownload (bool)
{
    if (confirmDialog == nullptr)
        return;

    libraryDownloadInstaller = std::make_unique<library::LibraryDownloadInstaller>();
    if (!libraryDownloadInstaller->start())
    {
        libraryDownloadInstaller.reset();
        confirmDialog->showMessage ("Library Download", "Could not start the library download.", "OK");
        return;
    }

    libraryDownloadInProgress = true;
    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    confirmDialog->showCancellable ("Downloading Library", "Connecting...", "Cancel",
                                    [safeThis]
                                    {
                                        if (safeThis == nullptr)
                                            return;
                                        safeThis->libraryDownloadInProgress = false;
                                        safeThis->libraryDownloadInstaller.reset();
                                    });
}

bool OrvellaAudioProcessorEditor::openWebPage (const juce::String& address)
{
    return desktop::openWithDesktop (address, *programLauncher);
}
} // namespace orvella::ui
