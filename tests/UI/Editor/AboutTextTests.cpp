#include "UI/Editor/AboutText.h"

#include "../../UniqueTempFolder.h"

#include <gtest/gtest.h>

using namespace orvella;

TEST (AboutText, NamesTheLibraryVersionAndTheLicences)
{
    const auto folder = test::makeUniqueTempFolder ("orvella-about");
    const auto notAPackage = folder.getChildFile ("Library.sfzlib");
    notAPackage.replaceWithText ("not a package");

    EXPECT_EQ (ui::describeLibraryVersion (folder.getChildFile ("missing.sfzlib")), "Not installed");
    EXPECT_EQ (ui::describeLibraryVersion (notAPackage), "Unknown (unversioned library)");

    const auto message = ui::makeAboutMessage ("1.4.2");
    EXPECT_TRUE (message.startsWith ("Orvella\n\nVersion " + ui::getProgramVersion() + "\nLibrary: 1.4.2\n\n"));
    for (const auto* name : { "JUCE", "VST3", "Montserrat", "nlohmann", "Eigen", "FLAC", "Vorbis", "zlib",
                              ORVELLA_VENDOR_NAME, ORVELLA_VENDOR_URL, ORVELLA_VENDOR_EMAIL })
        EXPECT_TRUE (message.contains (name)) << name;
    // The wide dialog holds 28 lines.
    EXPECT_LE (juce::StringArray::fromLines (message).size(), 28);
    folder.deleteRecursively();
}
