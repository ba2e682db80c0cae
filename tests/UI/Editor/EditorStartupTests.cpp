#include "EditorTestRig.h"

#include "Library/LibraryDownloadInstaller.h"
#include "Plugin/SettingsStore.h"

#include "../../Library/SfzLibTestWriter.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;

namespace
{
void announceLibraryVersion (ui::OrvellaAudioProcessorEditor& editor, const juce::String& version)
{
    library::UpdateCheckResult result;
    result.outcome = library::UpdateCheckResult::upToDate;
    result.manifestValid = true;
    result.manifestLibraryVersion = version;
    editor.handleUpdateCheckResult (result);
}

/** An installed factory package of that release version; no file for "none". */
void installPackage (const juce::String& version)
{
    if (version == "none")
        return;
    test::SfzLibTestWriter writer ("factory");
    writer.setReleaseVersion (version == "unversioned" ? juce::String() : version);
    writer.addInstrument ("Keys/Piano.sfz", "<region> sample=*sine\n");
    const auto target = library::LibraryDownloadInstaller::getFactoryPackageFile();
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (target.replaceWithData (writer.build().getData(), writer.build().getSize()));
}
} // namespace

TEST (EditorLibraryOffer, OffersAMissingOrOlderLibraryOnce)
{
    struct Row
    {
        juce::String installed, server;
        bool offered;
        juce::String message; // the end of the offer's text
    };
    const std::vector<Row> rows{
        { "none", "1.2.0", true, "\n\nVersion: 1.2.0" },
        { "none", "", true, "to edit." },
        { "1.0.0", "1.0.1", true,
          "New version of Library available.\n\nInstalled version: 1.0.0\nAvailable version: 1.0.1" },
        { "1.10.0", "1.9.9", false, {} },
        { "1.0.0", "1.0.0", false, {} },
        { "unversioned", "2.0.0", false, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.installed + " / " + row.server);
        ui::OrvellaAudioProcessorEditor::resetUpdateCheckStateForTests();
        EditorTestRig rig;
        installPackage (row.installed);
        auto& dialog = rig.editor->getConfirmDialog();
        announceLibraryVersion (*rig.editor, row.server);

        EXPECT_TRUE (rig.editor->offerLibraryDownloadWhenReady (false));
        EXPECT_EQ (dialog.isVisible(), row.offered);
        if (!row.offered)
            continue;
        EXPECT_EQ (dialog.getTitle(), "Orvella Library");
        EXPECT_TRUE (dialog.getMessage().endsWith (row.message)) << dialog.getMessage();

        // Cancel: this processor does not offer again.
        dialog.cancel();
        EXPECT_TRUE (rig.editor->offerLibraryDownloadWhenReady (false));
        EXPECT_FALSE (dialog.isVisible());
    }
}

TEST (EditorLibraryOffer, DoNotRemindHoldsUntilTheServerHasANewerLibrary)
{
    ui::OrvellaAudioProcessorEditor::resetUpdateCheckStateForTests();
    test::PluginTestFolder folder;

    const auto offerShown = [] (const juce::String& server)
    {
        ui::OrvellaAudioProcessorEditor::resetUpdateCheckStateForTests();
        OrvellaAudioProcessor processor;
        std::unique_ptr<ui::OrvellaAudioProcessorEditor> editor (
            static_cast<ui::OrvellaAudioProcessorEditor*> (processor.createEditor()));
        announceLibraryVersion (*editor, server);
        editor->offerLibraryDownloadWhenReady (false);
        const auto shown = editor->getConfirmDialog().isVisible();
        if (shown)
            editor->getConfirmDialog().chooseSecondary(); // "Do Not Remind"
        return shown;
    };

    EXPECT_TRUE (offerShown ("1.2.0"));
    const auto section = settings::loadSection ("LibraryDownload");
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getStringAttribute ("skipFull"), "1");
    EXPECT_EQ (section->getStringAttribute ("skipFullVersion"), "1.2.0");
    EXPECT_FALSE (offerShown ("1.2.0"));
    EXPECT_FALSE (offerShown (""));
    EXPECT_TRUE (offerShown ("1.3.0"));
}
