#include <gtest/gtest.h>

#include "Library/CrossProcessLock.h"
#include "Library/DownloadServer.h"
#include "Library/LibraryDownloadInstaller.h"
#include "Library/LibraryLocations.h"
#include "LibraryTestFolder.h"
#include "LoopbackHttpServer.h"
#include "SfzLibTestWriter.h"

#include <cstdlib>

using orvella::library::LibraryDownloadInstaller;
using orvella::test::LoopbackHttpServer;
using orvella::test::SfzLibTestWriter;
namespace texts = kelvane::library_download::texts;
using Base = kelvane::library_download::LibraryDownloadInstaller;

namespace
{
const juce::String packagePath ("/Downloads/Orvella/Library.sfzlib");

juce::MemoryBlock makePackage (const juce::String& id, int sampleBytes = 300 * 1024)
{
    juce::MemoryBlock sample;
    sample.setSize ((size_t)sampleBytes, true);

    for (size_t i = 0; i < sample.getSize(); ++i)
        static_cast<char*> (sample.getData())[i] = (char)(i * 7 + (size_t)id.length());

    SfzLibTestWriter writer (id);
    writer.addInstrument ("Keys/Piano.sfz", "<region> sample=../Samples/a.wav\n").addEntry ("Samples/a.wav", sample);
    return writer.build();
}

/** A factory folder that the location file names, a download server and a package to serve. */
struct InstallerFixture
{
    orvella::test::LibraryTestFolder folder;
    orvella::test::RedirectedApplicationData appData{ folder.file ("AppData") };
    juce::File factory = folder.file ("Factory");
    juce::File target = factory.getChildFile ("Library.sfzlib");
    LoopbackHttpServer server;
    juce::MemoryBlock package = makePackage ("new-library");
    juce::MemoryBlock oldPackage = makePackage ("old-library", 1000);

    InstallerFixture()
    {
        pointFactoryAt (factory);
        orvella::library::setDownloadBaseOverride (server.getBase());
    }

    ~InstallerFixture() { orvella::library::setDownloadBaseOverride ({}); }

    void pointFactoryAt (const juce::File& folderToUse) const
    {
        orvella::test::writeLocationFile (folder.file ("AppData"), "location.xml", "KelvaneLibraryLocation",
                                          folderToUse);
        orvella::library::noteUserLocationFileWritten(); // the cache reads it again at once
    }

    void installOldPackage() const
    {
        factory.createDirectory();
        target.replaceWithData (oldPackage.getData(), oldPackage.getSize());
    }

    LoopbackHttpServer::Route serve (const juce::MemoryBlock& body) const
    {
        LoopbackHttpServer::Route route;
        route.body = body;
        return route;
    }

    int partialFiles() const { return factory.findChildFiles (juce::File::findFiles, false, "*.part.sfzlib").size(); }

    bool targetHolds (const juce::MemoryBlock& bytes) const
    {
        juce::MemoryBlock now;
        return target.loadFileAsData (now) && now == bytes;
    }
};

/** Polls until the condition holds; false when it did not within the time. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    for (const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
         juce::Time::getMillisecondCounter() < until;)
    {
        if (condition())
            return true;

        juce::Thread::sleep (2);
    }

    return false;
}

bool waitForResult (const Base& installer)
{
    return waitUntil ([&] { return installer.isFinished(); }, 20000);
}

const juce::String noResult ("(no result)");

/** Waits for the installer's result: empty for an installed package, else the failure text. */
juce::String outcomeOf (const Base& installer)
{
    if (!waitForResult (installer))
        return noResult;

    juce::String message;
    return installer.getResult (message) ? juce::String() : message;
}

bool waitForBytes (const Base& installer)
{
    return waitUntil ([&] { return installer.getBytesDownloaded() > 0; }, 10000);
}

LoopbackHttpServer::Route slowly (LoopbackHttpServer::Route route)
{
    route.chunkBytes = 16 * 1024;
    route.chunkDelayMs = 40;
    return route;
}
} // namespace

TEST (LibraryDownloadInstaller, InstallsOnlyACompleteValidPackage)
{
    InstallerFixture fixture;

    SfzLibTestWriter folderAndFile ("bad");
    folderAndFile.addInstrument ("a/b.sfz", "<region>").addTextEntry ("a", "x");

    auto withoutLength = fixture.serve (fixture.package);
    withoutLength.sendContentLength = false;
    auto cut = fixture.serve (fixture.package);
    cut.cutAfterBytes = (int)fixture.package.getSize() / 2;
    auto cutWithoutLength = cut;
    cutWithoutLength.sendContentLength = false;
    auto redirect = LoopbackHttpServer::text (302, "");
    redirect.location = fixture.server.getBase() + "elsewhere/Library.sfzlib";
    fixture.server.setRoute ("/elsewhere/Library.sfzlib", fixture.serve (fixture.package));

    const struct
    {
        const char* name;
        LoopbackHttpServer::Route route;
        juce::String message; // empty: installed
    } cases[] = {
        { "with a Content-Length", fixture.serve (fixture.package), {} },
        { "without a Content-Length", withoutLength, {} },
        { "after a redirect", redirect, {} },
        { "not found", LoopbackHttpServer::text (404, "no"), texts::notAvailable },
        { "server error", LoopbackHttpServer::text (500, "no"), texts::cannotDownload },
        { "cut short", cut, texts::interrupted },
        { "cut short without a Content-Length", cutWithoutLength, texts::interrupted },
        { "an entry that is also a folder", fixture.serve (folderAndFile.build()), texts::invalidPackage },
        { "not a package", LoopbackHttpServer::text (200, "<html>maintenance</html>"), texts::invalidPackage },
    };

    for (const auto& c : cases)
    {
        fixture.installOldPackage();
        fixture.server.setRoute (packagePath, c.route);
        LibraryDownloadInstaller installer;
        ASSERT_TRUE (installer.start()) << c.name;
        EXPECT_EQ (outcomeOf (installer), c.message) << c.name;
        EXPECT_TRUE (fixture.targetHolds (c.message.isEmpty() ? fixture.package : fixture.oldPackage)) << c.name;
        EXPECT_EQ (fixture.partialFiles(), 0) << c.name;

        if (c.message.isEmpty())
        {
            EXPECT_EQ (installer.getTotalBytes(), (juce::int64)fixture.package.getSize())
                << c.name << ": the total is known, from the header or from the manifest";
        }
    }

    // Nothing listens on the port.
    orvella::library::setDownloadBaseOverride (
        "http://127.0.0.1:" + juce::String (LoopbackHttpServer::findClosedPort()) + "/");
    LibraryDownloadInstaller refused;
    refused.start();
    EXPECT_EQ (outcomeOf (refused), texts::cannotDownload);
    EXPECT_TRUE (fixture.targetHolds (fixture.oldPackage));
}

TEST (LibraryDownloadInstaller, NoticesChangesMadeDuringTheDownload)
{
    InstallerFixture fixture;
    const auto elsewhere = fixture.folder.file ("Elsewhere");
    juce::MemoryBlock replacement ("someone else's file", 19);

    const struct
    {
        const char* name;
        std::function<void()> change;
        juce::String message;
        bool oldKept;
    } cases[] = {
        { "the location file names another folder", [&] { fixture.pointFactoryAt (elsewhere); }, texts::pathChanged,
          true },
        { "the package was replaced",
          [&] { fixture.target.replaceWithData (replacement.getData(), replacement.getSize()); }, texts::targetChanged,
          false },
    };

    for (const auto& c : cases)
    {
        fixture.pointFactoryAt (fixture.factory);
        fixture.installOldPackage();
        auto route = fixture.serve (fixture.package);
        route.chunkBytes = 64 * 1024;
        route.beforeLastChunk = c.change;
        fixture.server.setRoute (packagePath, route);

        LibraryDownloadInstaller installer;
        installer.start();
        EXPECT_EQ (outcomeOf (installer), c.message) << c.name;
        EXPECT_TRUE (fixture.targetHolds (c.oldKept ? fixture.oldPackage : replacement)) << c.name;
        EXPECT_EQ (fixture.partialFiles(), 0) << c.name;
        EXPECT_FALSE (elsewhere.getChildFile ("Library.sfzlib").exists()) << c.name;
    }
}

TEST (LibraryDownloadInstaller, CancellingEndsQuietlyAndANewStartSupersedes)
{
    InstallerFixture fixture;
    fixture.installOldPackage();
    fixture.server.setRoute (packagePath, slowly (fixture.serve (fixture.package)));

    {
        LibraryDownloadInstaller installer;
        installer.start();
        ASSERT_TRUE (waitForBytes (installer));
        installer.cancel();
        juce::Thread::sleep (200);
        EXPECT_FALSE (installer.isFinished()) << "a cancelled request stores no result";
    }

    EXPECT_TRUE (fixture.targetHolds (fixture.oldPackage));
    EXPECT_EQ (fixture.partialFiles(), 0);

    LibraryDownloadInstaller installer;
    installer.start();
    ASSERT_TRUE (waitForBytes (installer));
    fixture.server.setRoute (packagePath, fixture.serve (fixture.package));
    installer.start(); // the first download is cancelled, the second reports
    EXPECT_EQ (outcomeOf (installer), "");
    EXPECT_TRUE (fixture.targetHolds (fixture.package));
}

TEST (LibraryDownloadInstaller, WithoutALengthTheManifestTellsTheTotalEarly)
{
    InstallerFixture fixture;
    auto route = slowly (fixture.serve (fixture.package));
    route.sendContentLength = false;
    fixture.server.setRoute (packagePath, route);

    LibraryDownloadInstaller installer;
    installer.start();
    ASSERT_TRUE (waitUntil ([&] { return installer.getTotalBytes() > 0; }, 10000));
    EXPECT_EQ (installer.getTotalBytes(), (juce::int64)fixture.package.getSize());
    EXPECT_LT (installer.getBytesDownloaded(), installer.getTotalBytes()) << "known while the body still comes";
    EXPECT_EQ (outcomeOf (installer), "");
}

TEST (LibraryDownloadInstaller, OneDownloadPerTargetInTheProcess)
{
    InstallerFixture fixture;
    fixture.server.setRoute (packagePath, slowly (fixture.serve (fixture.package)));

    LibraryDownloadInstaller first;
    first.start();
    ASSERT_TRUE (waitForBytes (first));

    LibraryDownloadInstaller second;
    second.start();
    EXPECT_EQ (outcomeOf (second), texts::alreadyRunning);
    EXPECT_FALSE (first.isFinished());
    EXPECT_EQ (fixture.server.getHits (packagePath), 1) << "the second never connected";
}

// Run as a second process by OneDownloadPerTargetOnTheMachine; skipped otherwise.
TEST (LibraryDownloadInstaller, HoldsTheDownloadLockForAnotherProcess)
{
    const auto lockName = juce::SystemStats::getEnvironmentVariable ("ORVELLA_TEST_HOLD_LOCK", {});

    if (lockName.isEmpty())
        GTEST_SKIP() << "only as the second process of another test";

    orvella::library::CrossProcessLock lock (lockName);
    ASSERT_EQ (lock.tryEnter(), orvella::library::CrossProcessLock::Result::acquired);
    const juce::File ready (juce::SystemStats::getEnvironmentVariable ("ORVELLA_TEST_LOCK_READY", {}));
    ready.replaceWithText ("held");

    for (int i = 0; i < 3000 && ready.existsAsFile(); ++i) // released when the file goes, at most 30 s
        juce::Thread::sleep (10);
}

TEST (LibraryDownloadInstaller, OneDownloadPerTargetOnTheMachine)
{
    InstallerFixture fixture;
    fixture.installOldPackage();
    fixture.server.setRoute (packagePath, fixture.serve (fixture.package));

    const auto key = orvella::library::resolveLinkedPath (fixture.target).getFullPathName().toLowerCase();
    const auto ready = fixture.folder.file ("lock-ready");
    ::setenv ("ORVELLA_TEST_HOLD_LOCK", Base::makeLockName (key).toRawUTF8(), 1);
    ::setenv ("ORVELLA_TEST_LOCK_READY", ready.getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess holder;
    juce::StringArray command;
    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.add ("--gtest_filter=LibraryDownloadInstaller.HoldsTheDownloadLockForAnotherProcess");
    const bool started = holder.start (command, 0);
    ::unsetenv ("ORVELLA_TEST_HOLD_LOCK");
    ::unsetenv ("ORVELLA_TEST_LOCK_READY");
    ASSERT_TRUE (started);

    ASSERT_TRUE (waitUntil ([&] { return ready.existsAsFile(); }, 20000)) << "the second process never took the lock";

    {
        LibraryDownloadInstaller installer;
        installer.start();
        EXPECT_EQ (outcomeOf (installer), texts::otherProcess);
        EXPECT_EQ (fixture.server.getHits (packagePath), 0);
    }

    ready.deleteFile();
    EXPECT_TRUE (holder.waitForProcessToFinish (30000));

    // A lock file that cannot be opened stops the download instead of counting as a lock.
    const auto lockFile = orvella::library::CrossProcessLock (Base::makeLockName (key)).getLockFile();
    lockFile.deleteFile();
    ASSERT_TRUE (lockFile.createDirectory());
    {
        LibraryDownloadInstaller blocked;
        blocked.start();
        EXPECT_EQ (outcomeOf (blocked), texts::notCompleted);
    }
    lockFile.deleteRecursively();

    LibraryDownloadInstaller afterwards;
    afterwards.start();
    EXPECT_EQ (outcomeOf (afterwards), "") << "the lock went with the other process";
    EXPECT_EQ (fixture.partialFiles(), 0);
}

TEST (LibraryDownloadInstaller, CopiesAChosenPackage)
{
    InstallerFixture fixture;
    const auto chosen = fixture.folder.writeBytes ("Chosen/Library.sfzlib", fixture.package);
    const auto broken = fixture.folder.writeText ("Chosen/Broken.sfzlib", "SFZLIB01");

    const struct
    {
        const char* name;
        juce::String source;
        juce::String message;
        const juce::MemoryBlock* result;
    } cases[] = {
        { "another package", chosen.getFullPathName(), {}, &fixture.package },
        { "the installed package itself is only checked", fixture.target.getFullPathName(), {}, &fixture.oldPackage },
        { "a missing file", fixture.folder.file ("Chosen/None.sfzlib").getFullPathName(), texts::cannotReadSource,
          &fixture.oldPackage },
        { "a relative path", "Chosen/Library.sfzlib", texts::cannotReadSource, &fixture.oldPackage },
        { "a broken package", broken.getFullPathName(), texts::invalidPackage, &fixture.oldPackage },
    };

    for (const auto& c : cases)
    {
        fixture.installOldPackage();
        LibraryDownloadInstaller installer;
        installer.start (c.source);
        EXPECT_EQ (outcomeOf (installer), c.message) << c.name;
        EXPECT_TRUE (fixture.targetHolds (*c.result)) << c.name;
        EXPECT_EQ (fixture.partialFiles(), 0) << c.name;
    }

    EXPECT_EQ (fixture.server.getHits (packagePath), 0) << "nothing was downloaded";
}

TEST (LibraryDownloadInstaller, ValidatesAndSizesPartialPackages)
{
    orvella::test::LibraryTestFolder folder;
    const auto package = makePackage ("sized", 5000);
    const auto file = folder.writeBytes ("p.sfzlib", package);
    juce::String message;
    EXPECT_TRUE (Base::validateLibraryPackage (file, message));
    EXPECT_EQ (message, "");
    EXPECT_EQ (Base::readExpectedPackageSize (file), (juce::int64)package.getSize());

    // The manifest alone tells the size; a header cut inside the manifest does not.
    const auto manifestEnd = (size_t)package.getSize() - 5000;
    juce::MemoryBlock head (package.getData(), manifestEnd);
    EXPECT_EQ (Base::readExpectedPackageSize (folder.writeBytes ("head.sfzlib", head)), (juce::int64)package.getSize());
    juce::MemoryBlock cutManifest (package.getData(), 40);
    EXPECT_EQ (Base::readExpectedPackageSize (folder.writeBytes ("cut.sfzlib", cutManifest)), 0);
    EXPECT_FALSE (Base::validateLibraryPackage (folder.file ("head.sfzlib"), message));
    EXPECT_EQ (message, texts::invalidPackage);

    EXPECT_EQ (Base::makeFileSignature (folder.file ("missing")), "0:0:0");
    EXPECT_TRUE (Base::makeFileSignature (file).startsWith ("1:" + juce::String (package.getSize()) + ":"));
    EXPECT_EQ (Base::makeLockName ("abc"), "KelvaneLibraryDownload-f4046");
}

// The owner starts, restarts, cancels and destroys installers while their workers copy; file URLs keep
// the network layer out, so the sanitizers look at the installer's own hand-over.
TEST (LibraryDownloadInstallerStress, OwnerCallsRaceTheWorker)
{
    InstallerFixture fixture;
    fixture.installOldPackage();
    const auto package = makePackage ("stress", 2 * 1024 * 1024);
    fixture.folder.writeBytes ("Served/Downloads/Orvella/Library.sfzlib", package);
    orvella::library::setDownloadBaseOverride (juce::URL (fixture.folder.file ("Served")).toString (false));
    juce::Random random (42);

    for (int round = 0; round < 40; ++round)
    {
        LibraryDownloadInstaller installer;
        installer.start();
        juce::Thread::sleep (random.nextInt (4));

        switch (round % 3)
        {
            case 0:
                installer.cancel();
                break;
            case 1:
                installer.start();
                juce::Thread::sleep (random.nextInt (4));
                break;
            default:
                break; // destroyed while it runs
        }

        juce::ignoreUnused (installer.getBytesDownloaded(), installer.getTotalBytes(), installer.isFinished());
    }

    EXPECT_EQ (fixture.partialFiles(), 0);

    LibraryDownloadInstaller last;
    last.start();
    EXPECT_EQ (outcomeOf (last), "");
    EXPECT_TRUE (fixture.targetHolds (package));
}
