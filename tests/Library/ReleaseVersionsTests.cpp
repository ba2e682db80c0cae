#include <gtest/gtest.h>

#include "Library/DownloadServer.h"
#include "Library/ReleaseVersions.h"
#include "Library/UpdateCheck.h"
#include "LibraryTestFolder.h"
#include "LoopbackHttpServer.h"
#include "SfzLibTestWriter.h"

using namespace orvella::library;
using orvella::test::LoopbackHttpServer;

namespace
{
struct DownloadBase
{
    explicit DownloadBase (const juce::String& base) { setDownloadBaseOverride (base); }
    ~DownloadBase() { setDownloadBaseOverride ({}); }
};

const juce::String manifestPath ("/Downloads/Orvella/version.txt");
} // namespace

TEST (ReleaseVersions, ParsesThreeNumbersOnly)
{
    const struct
    {
        const char* text;
        bool parses;
        int major = 0, minor = 0, patch = 0;
    } cases[] = {
        { "1.2.3", true, 1, 2, 3 },
        { "01.2.003", true, 1, 2, 3 },
        { "2147483647.0.0", true, 2147483647, 0, 0 },
        { "0.0.0", true, 0, 0, 0 },
        { "2147483648.0.0", false },
        { "12345678901.0.0", false },
        { "1.2", false },
        { "1.2.3.4", false },
        { "1..3", false },
        { "1.2.", false },
        { "-1.2.3", false },
        { "+1.2.3", false },
        { "1.2.3a", false },
        { "v1.2.3", false },
        { " 1.2.3", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        int major = -1, minor = -1, patch = -1;
        ASSERT_EQ (parseReleaseVersion (c.text, major, minor, patch), c.parses) << c.text;

        if (c.parses)
        {
            EXPECT_EQ (std::make_tuple (major, minor, patch), std::make_tuple (c.major, c.minor, c.patch)) << c.text;
        }
    }
}

TEST (ReleaseVersions, ComparesNumberByNumber)
{
    const struct
    {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        { "1.10.0", "1.9.9", true }, { "1.9.9", "1.10.0", false }, { "2.0.0", "1.99.99", true },
        { "1.0.1", "1.0.0", true },  { "1.0.0", "1.0.0", false },  { "01.0.0", "1.0.0", false },
        { "1.0", "0.0.1", false },   { "1.0.0", "x", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST (ReleaseVersions, ReadsTheReleaseManifest)
{
    const juce::String bom = juce::String::charToString (0xfeff);
    const auto longLine = "1.2.0" + juce::String::repeatedString (" ", maxReleaseManifestCharacters - 5);

    const struct
    {
        const char* name;
        juce::String text;
        bool valid;
        const char* application;
        const char* library;
    } cases[] = {
        { "a single version", "1.2.0", true, "1.2.0", "" },
        { "named lines", "sfz 1.0.0\nlibrary 2.1.0\n", true, "1.0.0", "2.1.0" },
        { "CR, LF and CR LF mixed, blank lines, padding", "\r\n  SFZ\t 1.0.1 \r\rlibrary  2.0.0\n\n", true, "1.0.1",
          "2.0.0" },
        { "byte-order marks first", bom + bom + "sfz 1.0.0", true, "1.0.0", "" },
        { "16,384 characters", longLine, true, "1.2.0", "" },
        { "16,384 characters after a byte-order mark", bom + longLine, true, "1.2.0", "" },
        { "16,385 characters", longLine + " ", false, "", "" },
        { "only a library line", "library 1.0.0", false, "", "" },
        { "a two-part version", "sfz 1.0\nlibrary 1.0.0", false, "", "" },
        { "two sfz lines", "sfz 1.0.0\nsfz 1.0.1", false, "", "" },
        { "another name", "sfz 1.0.0\nplugin 1.0.0", false, "", "" },
        { "a name of two words", "sfz app 1.0.0", false, "", "" },
        { "a bare word", "sfz", false, "", "" },
        { "empty", "", false, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto manifest = parseReleaseManifest (c.text);
        EXPECT_EQ (manifest.valid, c.valid) << c.name;
        EXPECT_EQ (manifest.applicationVersion, c.application) << c.name;
        EXPECT_EQ (manifest.libraryVersion, c.library) << c.name;
    }
}

TEST (ReleaseVersions, ReadsTheInstalledPackagesRelease)
{
    orvella::test::LibraryTestFolder folder;

    const auto packageWithRelease = [&] (const juce::String& name, const juce::var& release)
    {
        orvella::test::SfzLibTestWriter writer;
        writer.addInstrument ("A.sfz", "<region>");
        auto manifest = writer.buildManifest();

        if (release.isVoid())
            manifest.getDynamicObject()->removeProperty ("releaseVersion");
        else
            manifest.getDynamicObject()->setProperty ("releaseVersion", release);

        const auto bytes =
            orvella::test::SfzLibTestWriter::assemble (juce::JSON::toString (manifest), writer.buildDataRegion());
        return folder.writeBytes (name, bytes);
    };

    EXPECT_EQ (readPackageReleaseVersion (packageWithRelease ("a.sfzlib", "2.3.4")), "2.3.4");
    EXPECT_EQ (readPackageReleaseVersion (packageWithRelease ("b.sfzlib", "2.3")), "");
    EXPECT_EQ (readPackageReleaseVersion (packageWithRelease ("c.sfzlib", juce::var())), "");
    EXPECT_EQ (readPackageReleaseVersion (folder.writeText ("d.sfzlib", "SFZLIB01 not a package")), "");
    EXPECT_EQ (readPackageReleaseVersion (folder.file ("missing.sfzlib")), "");
}

TEST (UpdateCheck, ReportsEachOutcomeFromTheServer)
{
    LoopbackHttpServer server;
    const DownloadBase base (server.getBase());

    const struct
    {
        const char* name;
        LoopbackHttpServer::Route route;
        int outcome;
        const char* detail;
        int status;
        const char* latest;
    } cases[] = {
        { "a newer release", LoopbackHttpServer::text (200, "1.2.0\n"), 0, "", 200, "1.2.0" },
        { "the installed release", LoopbackHttpServer::text (200, "sfz 1.0.0\nlibrary 2.1.0"), 1, "", 200, "1.0.0" },
        { "an older release", LoopbackHttpServer::text (200, "sfz 0.9.9"), 1, "", 200, "0.9.9" },
        { "not found", LoopbackHttpServer::text (404, "sfz 9.0.0"), 2, "HTTP 404", 404, "" },
        { "server error", LoopbackHttpServer::text (500, ""), 2, "HTTP 500", 500, "" },
        { "an invalid manifest", LoopbackHttpServer::text (200, "sfz 1.0"), 3,
          "Server returned an invalid release manifest.", 200, "" },
    };

    for (const auto& c : cases)
    {
        server.setRoute (manifestPath, c.route);
        const auto result = runVersionCheck();
        EXPECT_EQ (result.outcome, c.outcome) << c.name;
        EXPECT_EQ (result.detail, c.detail) << c.name;
        EXPECT_EQ (result.httpStatusCode, c.status) << c.name;
        EXPECT_EQ (result.latestVersion, c.latest) << c.name;
        EXPECT_EQ (result.installedVersion, "1.0.0") << c.name;
    }

    EXPECT_EQ (server.getHits (manifestPath), (int)std::size (cases));
    EXPECT_EQ (runVersionCheck().manifestLibraryVersion, "") << "the last route had none";

    server.setRoute (manifestPath, LoopbackHttpServer::text (200, "sfz 1.0.0\nlibrary 2.1.0"));
    const auto withLibrary = runVersionCheck();
    EXPECT_TRUE (withLibrary.manifestValid);
    EXPECT_EQ (withLibrary.manifestLibraryVersion, "2.1.0");

    const auto malformedInstalled = runVersionCheck ("1.0");
    EXPECT_EQ (malformedInstalled.outcome, 4);
    EXPECT_EQ (malformedInstalled.detail, "Installed version isn't in x.y.z format.");
}

TEST (UpdateCheck, ANoReplyAndAHugeBodyAreHandledWithoutReadingIt)
{
    {
        const DownloadBase base ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::findClosedPort()) + "/");
        const auto refused = runVersionCheck();
        EXPECT_EQ (refused.outcome, 2);
        EXPECT_EQ (refused.detail, "Could not connect to the update server.");
        EXPECT_EQ (refused.httpStatusCode, 0);
    }

    LoopbackHttpServer server;
    const DownloadBase base (server.getBase());
    auto huge = LoopbackHttpServer::text (200, "1.2.0\n");
    huge.body.setSize (64 * 1024 * 1024, true); // mostly zero bytes
    huge.chunkBytes = 64 * 1024;
    server.setRoute (manifestPath, huge);

    const auto result = runVersionCheck();
    EXPECT_EQ (result.outcome, 3);
    EXPECT_LT (server.getBytesSent (manifestPath), (juce::int64)huge.body.getSize())
        << "the check hung up after the longest valid manifest";

    const DownloadBase fileBase (juce::URL (juce::File ("/nonexistent-orvella-folder")).toString (false));
    EXPECT_EQ (runVersionCheck().detail, "HTTP 404") << "a file URL without the manifest";
}
