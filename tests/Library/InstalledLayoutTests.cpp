#include "FX/Processors/AmplifierFxProcessor.h"
#include "Library/DownloadServer.h"
#include "Library/ShippedResources.h"
#include "Library/UserManual.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvella::library
{
/** Run by the install tests (tests/Install/InstallTests.sh) with ORVELLA_TEST_INSTALLED_PROGRAM naming
    an installed program, and left out of the ordinary run. */
TEST (InstalledLayout, TheInstalledProgramFindsItsModelsManualAndFactoryLibrary)
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("ORVELLA_TEST_INSTALLED_PROGRAM", {});
    if (!juce::File::isAbsolutePath (named))
        GTEST_SKIP() << "ORVELLA_TEST_INSTALLED_PROGRAM names no installed program";

    const juce::File program (named);
    ASSERT_TRUE (program.existsAsFile());
    const auto share = program.getParentDirectory().getSiblingFile ("share").getChildFile ("orvella");
    ::unsetenv (fx::AmplifierFxProcessor::modelFolderEnvironmentVariable);
    ::unsetenv (downloadBaseEnvironmentVariable);
    setRunningProgramFileOverride (program);

    EXPECT_EQ (fx::AmplifierFxProcessor::getModelFolder(), share.getChildFile (fx::AmplifierFxProcessor::modelFolderName));
    fx::AmplifierFxProcessor amplifier;
    amplifier.setModelChoice (0);
    amplifier.prepare (48000.0, 256, 2);
    EXPECT_TRUE (amplifier.hasModel());
    EXPECT_TRUE (amplifier.hasImpulseResponse());

    const auto manual = desktop::findUserManual();
    EXPECT_EQ (manual, share.getChildFile (desktop::userManualFileName));
    EXPECT_TRUE (manual.existsAsFile());

    EXPECT_EQ (getDownloadBase(), juce::URL (share.getChildFile (factoryLibraryFolderName)).toString (false) + "/");
    DownloadConnection package (factoryPackageName, 1000);
    ASSERT_TRUE (package.connect());
    EXPECT_EQ (package.getStatusCode(), 200);
    EXPECT_GT (package.getTotalLength(), 10 * 1024 * 1024) << "the whole factory library";

    setRunningProgramFileOverride ({});
}
} // namespace orvella::library
