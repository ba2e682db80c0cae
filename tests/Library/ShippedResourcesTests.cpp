#include "Library/DownloadServer.h"
#include "Library/ShippedResources.h"
#include "LibraryTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvella::library
{
using test::LibraryTestFolder;

TEST (ShippedResources, ABuiltOrAnInstalledProgramFindsItsFiles)
{
    const struct
    {
        const char* program;
        std::vector<const char*> present; // made before the look-up
        const char* name;
        const char* expected;
    } cases[] = {
        // A build: beside the program, or in the bundle's resources.
        { "build/Standalone/Orvella", { "build/Standalone/NAM models" }, "NAM models", "build/Standalone/NAM models" },
        { "build/Orvella.vst3/Contents/x86_64-linux/Orvella.so", { "build/Orvella.vst3/Contents/Resources/factory-library" },
          "factory-library", "build/Orvella.vst3/Contents/Resources/factory-library" },
        // An install: PREFIX/share/orvella for PREFIX/bin and PREFIX/lib/vst3.
        { "usr/bin/orvella", { "usr/share/orvella/NAM models" }, "NAM models", "usr/share/orvella/NAM models" },
        { "usr/bin/orvella-render", { "usr/share/orvella/NAM models" }, "NAM models", "usr/share/orvella/NAM models" },
        { "usr/lib/vst3/Orvella.vst3/Contents/x86_64-linux/Orvella.so", { "usr/share/orvella/factory-library" },
          "factory-library", "usr/share/orvella/factory-library" },
        // The program's or the bundle's own files win over the installed ones.
        { "usr/bin/orvella", { "usr/bin/NAM models", "usr/share/orvella/NAM models" }, "NAM models", "usr/bin/NAM models" },
        { "usr/lib/vst3/Orvella.vst3/Contents/x86_64-linux/Orvella.so",
          { "usr/lib/vst3/Orvella.vst3/Contents/Resources/NAM models", "usr/share/orvella/NAM models" }, "NAM models",
          "usr/lib/vst3/Orvella.vst3/Contents/Resources/NAM models" },
        // Nothing anywhere, or a layout that is no install: the place beside the program.
        { "usr/bin/orvella", {}, "NAM models", "usr/bin/NAM models" },
        { "opt/tools/orvella", { "opt/share/orvella/NAM models" }, "NAM models", "opt/tools/NAM models" },
        { "plugins/vst3/Orvella.vst3/Contents/x86_64-linux/Orvella.so", { "share/orvella/NAM models" }, "NAM models",
          "plugins/vst3/Orvella.vst3/Contents/x86_64-linux/NAM models" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        LibraryTestFolder folder;
        for (const auto* path : c.present)
            ASSERT_TRUE (folder.file (path).createDirectory());
        EXPECT_EQ (findShippedResource (folder.file (c.program), c.name), folder.file (c.expected));
    }
}

TEST (ShippedResources, TheShippedFactoryLibraryIsTheDownloadBaseUntilTheEnvironmentNamesAnother)
{
    LibraryTestFolder folder;
    const auto prefix = folder.file ("My Programs/usr");
    const auto program = prefix.getChildFile ("bin/orvella");
    const auto shipped = prefix.getChildFile ("share/orvella/factory-library");
    setRunningProgramFileOverride (program);
    ::unsetenv (downloadBaseEnvironmentVariable);

    EXPECT_EQ (getDownloadBase(), compiledDownloadBase) << "no shipped library: the server";

    folder.writeText ("My Programs/usr/share/orvella/factory-library/Downloads/Orvella/version.txt", "sfz 1.0.0\n");
    EXPECT_EQ (getDownloadBase(), compiledDownloadBase) << "a release manifest alone is no library";

    folder.writeText ("My Programs/usr/share/orvella/factory-library/Downloads/Orvella/Library.sfzlib", "SFZLIB01");
    EXPECT_EQ (getDownloadBase(), juce::URL (shipped).toString (false) + "/");

    // The address reads back as the file, space and all.
    DownloadConnection manifest (releaseManifestName, 1000);
    ASSERT_TRUE (manifest.connect());
    EXPECT_EQ (manifest.getStatusCode(), 200);
    EXPECT_EQ (manifest.getStream()->readEntireStreamAsString(), "sfz 1.0.0\n");

    ::setenv (downloadBaseEnvironmentVariable, "https://mirror.example/", 1);
    EXPECT_EQ (getDownloadBase(), "https://mirror.example/");
    ::unsetenv (downloadBaseEnvironmentVariable);

    setRunningProgramFileOverride ({});
}
} // namespace orvella::library
