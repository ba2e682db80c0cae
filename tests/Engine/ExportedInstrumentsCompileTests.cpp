#include "Document/SfzReader.h"
#include "../UniqueTempFolder.h"
#include "Engine/InstrumentCompiler.h"

#include <gtest/gtest.h>

using namespace orvella;

namespace
{
const juce::File soundFont ("/usr/share/sounds/sf2/TimGM6mb.sf2");

juce::File findPolyphone()
{
    for (const auto* path : { "/usr/bin/polyphone", "/usr/local/bin/polyphone" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);

    return {};
}
} // namespace

// Real instruments exported by another program: every file must compile, in both modes, to regions.
TEST (ExportedInstrumentsCompile, TimGm6mbExportedByPolyphone)
{
    const auto polyphone = findPolyphone();
    if (polyphone == juce::File() || !soundFont.existsAsFile())
        GTEST_SKIP() << "polyphone or the TimGM6mb sound font is not installed";

    const auto folder =
        orvella::test::makeUniqueTempFolder ("orvella-timgm");
    ASSERT_TRUE (folder.createDirectory());

    juce::ChildProcess process;
    // The exporter needs no display: Qt's offscreen platform, set for the child only.
    const juce::StringArray command{ "/usr/bin/env",
                                     "QT_QPA_PLATFORM=offscreen",
                                     polyphone.getFullPathName(),
                                     "-3",
                                     "-i",
                                     soundFont.getFullPathName(),
                                     "-d",
                                     folder.getFullPathName(),
                                     "-o",
                                     "timgm",
                                     "-c",
                                     "100" };
    ASSERT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    ASSERT_TRUE (process.waitForProcessToFinish (120000));
    EXPECT_EQ (process.getExitCode(), 0u) << process.readAllProcessOutput();

    int files = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.sfz", juce::File::findFiles))
    {
        ++files;
        const auto path = entry.getFile().getFullPathName();
        const auto read = sfz::readSfzFile (path);
        ASSERT_TRUE (read.error.isEmpty()) << path << ": " << read.error;

        const auto tone = sfz::compileInstrument (read.document, InstrumentPlaybackMode::Tone, read.warnings, true);
        const auto drums = sfz::compileInstrument (read.document, InstrumentPlaybackMode::Drums, read.warnings, true);
        EXPECT_FALSE (tone.regions.empty()) << path;
        EXPECT_EQ (tone.regions.size(), drums.regions.size()) << path;
        EXPECT_EQ (tone.structure.regions.size(), tone.regions.size()) << path;
        EXPECT_FALSE (drums.structure.notes.empty()) << path;

        for (const auto& region : tone.regions)
        {
            EXPECT_TRUE (juce::File (region.filePath).existsAsFile()) << path << ": " << region.sampleText;
            EXPECT_LE (region.keyLow, region.keyHigh) << path;
            EXPECT_LE (region.loopStart, region.loopEnd) << path;
        }
    }

    EXPECT_GT (files, 100);
    folder.deleteRecursively();
}
