#include <gtest/gtest.h>

#include "Library/DownloadServer.h"
#include "Library/ShippedResources.h"

#include <cstdlib>

using namespace orvella::library;

TEST (DownloadServer, TheBaseAddressComesFromTheOverrideTheEnvironmentOrTheBuild)
{
    // A program that ships no factory library.
    setRunningProgramFileOverride (juce::File ("/nonexistent/bin/orvella"));

    const struct
    {
        const char* environment; // null: unset
        const char* expected;
    } cases[] = {
        { nullptr, compiledDownloadBase },
        { "https://mirror.example/base", "https://mirror.example/base/" },
        { " HTTP://127.0.0.1:8080/ ", "HTTP://127.0.0.1:8080/" },
        { "file:///srv/orvella", "file:///srv/orvella/" },
        { "ftp://mirror.example/", compiledDownloadBase },
        { "/srv/orvella", compiledDownloadBase },
        { "", compiledDownloadBase },
    };

    for (const auto& c : cases)
    {
        if (c.environment == nullptr)
            ::unsetenv (downloadBaseEnvironmentVariable);
        else
            ::setenv (downloadBaseEnvironmentVariable, c.environment, 1);

        EXPECT_EQ (getDownloadBase(), c.expected) << (c.environment == nullptr ? "unset" : c.environment);
    }

    ::setenv (downloadBaseEnvironmentVariable, "https://mirror.example/", 1);
    setDownloadBaseOverride ("http://127.0.0.1:1");
    EXPECT_EQ (makeDownloadAddress ("version.txt"), "http://127.0.0.1:1/Downloads/Orvella/version.txt");
    setDownloadBaseOverride ({});
    EXPECT_EQ (makeDownloadAddress ("Library.sfzlib"), "https://mirror.example/Downloads/Orvella/Library.sfzlib");
    ::unsetenv (downloadBaseEnvironmentVariable);
    setRunningProgramFileOverride ({});
}

TEST (DownloadServer, AFileAddressAnswersLikeAServer)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvella-download-" + juce::Uuid().toString());
    folder.getChildFile ("Downloads/Orvella").createDirectory();
    folder.getChildFile ("Downloads/Orvella/version.txt").replaceWithText ("sfz 1.0.0");
    setDownloadBaseOverride (juce::URL (folder).toString (false));

    DownloadConnection present ("version.txt", 1000);
    ASSERT_TRUE (present.connect());
    EXPECT_EQ (present.getStatusCode(), 200);
    EXPECT_EQ (present.getTotalLength(), 9);
    ASSERT_NE (present.getStream(), nullptr);
    EXPECT_EQ (present.getStream()->readEntireStreamAsString(), "sfz 1.0.0");

    DownloadConnection missing ("Library.sfzlib", 1000);
    EXPECT_TRUE (missing.connect());
    EXPECT_EQ (missing.getStatusCode(), 404);
    EXPECT_EQ (missing.getStream(), nullptr);

    DownloadConnection cancelled ("version.txt", 1000);
    cancelled.cancel();
    EXPECT_FALSE (cancelled.connect()) << "a cancelled connection never connects";

    setDownloadBaseOverride ({});
    folder.deleteRecursively();
}
