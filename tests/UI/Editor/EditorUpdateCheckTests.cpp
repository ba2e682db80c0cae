#include "EditorTestRig.h"

#include "Library/DownloadServer.h"

#include "../../Library/LoopbackHttpServer.h"
#include "../../Library/SfzLibTestWriter.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;
using State = orvella::ui::OrvellaAudioProcessorEditor::StartupSequenceState;

namespace
{
const juce::String manifestPath ("/Downloads/Orvella/version.txt");

/** Runs the start-up offers, as the poll would, until they stop at a dialog or end. */
void runOffers (EditorTestRig& rig)
{
    uitest::pumpFor (30); // the posted start-up message
    uitest::pumpUntil (
        [&]
        {
            rig.editor->runStartupSequenceStep();
            const auto state = rig.editor->getStartupSequenceState();
            return rig.editor->getConfirmDialog().isVisible() || state == State::Done;
        },
        5000);
}
} // namespace

TEST (EditorUpdateCheck, ANewerVersionIsOfferedOnceBeforeTheLibrary)
{
    struct Row
    {
        int status;
        juce::String manifest;
        juce::String firstTitle;
    };
    const std::vector<Row> rows{
        { 200, "sfz 1.0.1\nlibrary 1.2.0\n", "Update Available" },
        { 200, "sfz 1.0.0\nlibrary 1.2.0\n", "Orvella Library" },
        { 200, "0.9.9\n", "Orvella Library" },
        { 404, "Not Found", "Orvella Library" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.manifest);
        test::LoopbackHttpServer server;
        server.setRoute (manifestPath, test::LoopbackHttpServer::text (row.status, row.manifest));
        library::setDownloadBaseOverride (server.getBase());
        ui::OrvellaAudioProcessorEditor::resetUpdateCheckStateForTests();

        EditorTestRig rig;
        runOffers (rig);
        auto& dialog = rig.editor->getConfirmDialog();
        EXPECT_EQ (dialog.getTitle(), row.firstTitle);
        if (row.firstTitle == "Update Available")
        {
            EXPECT_EQ (dialog.getMessage(), "A newer version of Orvella is available.\n\nInstalled version: 1.0.0"
                                            "\n\nLatest version: 1.0.1");
            dialog.cancel();
            runOffers (rig);
            EXPECT_EQ (dialog.getTitle(), "Orvella Library"); // the library offer follows
            EXPECT_TRUE (dialog.getMessage().endsWith ("\n\nVersion: 1.2.0"));
        }

        // A second editor in the process asks the server nothing.
        EditorTestRig second;
        runOffers (second);
        EXPECT_EQ (server.getHits (manifestPath), 1);
        library::setDownloadBaseOverride ({});
    }
}

TEST (EditorLibraryDownload, ShowsConnectingThenWholePercentsAndInstalls)
{
    ui::OrvellaAudioProcessorEditor::resetUpdateCheckStateForTests();
    for (const bool withLength : { false, true })
    {
        EditorTestRig rig;
        test::SfzLibTestWriter writer ("factory");
        juce::MemoryBlock sample;
        sample.setSize (200 * 1024, true);
        writer.addInstrument ("Keys/Piano.sfz", "<region> sample=../Samples/a.wav\n")
            .addEntry ("Samples/a.wav", sample);
        test::LoopbackHttpServer server;
        test::LoopbackHttpServer::Route route;
        route.body = writer.build();
        route.sendContentLength = withLength;
        route.chunkBytes = 16 * 1024;
        route.chunkDelayMs = 20;
        server.setRoute ("/Downloads/Orvella/Library.sfzlib", route);
        library::setDownloadBaseOverride (server.getBase());

        rig.editor->offerLibraryDownloadWhenReady (true);
        auto& dialog = rig.editor->getConfirmDialog();
        EXPECT_EQ (dialog.getTitle(), "Downloading Library");

        juce::StringArray seen;
        uitest::pumpUntil (
            [&]
            {
                const auto done = rig.editor->offerLibraryDownloadWhenReady (false);
                if (dialog.isVisible())
                    seen.addIfNotAlreadyThere (dialog.getMessage());
                return done;
            },
            10000);
        library::setDownloadBaseOverride ({});

        EXPECT_TRUE (library::LibraryDownloadInstaller::getFactoryPackageFile().existsAsFile());
        EXPECT_TRUE (seen.contains ("Connecting...")) << seen.joinIntoString (" ");
        bool percent = false;
        for (const auto& text : seen)
            percent = percent || (text.endsWith ("%") && text.dropLastCharacters (1).containsOnly ("0123456789"));
        // Without a length the package's own header tells the size, so whole percents follow either way.
        EXPECT_TRUE (percent) << seen.joinIntoString (" ");
    }
}
