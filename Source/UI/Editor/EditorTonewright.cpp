#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/MakerWebSite.h"
#include "Library/TonewrightLauncher.h"
#include "Plugin/UiSettings.h"
#include "UI/Editor/ExchangeCopyPool.h"

namespace orvella::ui
{
void OrvellaAudioProcessorEditor::editInTonewright()
{
    if (externalCopyRunning || isJobRunning())
        return;

    auto& engine = audioProcessor.getEngine();
    const juce::File current (currentSfzPath);
    const auto source =
        currentSfzPath.isNotEmpty() && juce::File::isAbsolutePath (currentSfzPath) && current.existsAsFile()
            ? currentSfzPath
            : engine.getSfzPath();

    if (!engine.isFromLibraryPackage())
    {
        openTonewrightFile (source, false);
        return;
    }

    auto name = juce::File::createLegalFileName (juce::File (source).getFileNameWithoutExtension());
    if (name.isEmpty())
        name = "Instrument";

    const auto folder = desktop::getTonewrightExchangeFolder().getChildFile (juce::Uuid().toString());
    const auto destination = folder.getChildFile (name + ".sfz");
    auto task = audioProcessor.makeExportCopyTask (destination);

    externalCopyRunning = true;
    juce::WeakReference<OrvellaAudioProcessorEditor> weakThis (this);
    ExchangeCopyPool::getInstance()->add (
        [weakThis, task = std::move (task), folder, destination]
        {
            folder.createDirectory();
            const auto result = task ? task() : juce::Result::fail ("Nothing to copy.");
            juce::MessageManager::callAsync (
                [weakThis, destination, error = result.getErrorMessage()]
                {
                    auto* editor = weakThis.get();
                    if (editor == nullptr)
                        return; // the copy stays on disk
                    editor->externalCopyRunning = false;
                    if (error.isEmpty())
                        editor->openTonewrightFile (destination.getFullPathName(), true);
                });
        });
}

void OrvellaAudioProcessorEditor::openTonewrightFile (const juce::String& path, bool)
{
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    const auto result = desktop::openInTonewright (file, UiSettings::load().tonewrightProgramPath);

    if (confirmDialog == nullptr)
        return;

    switch (result)
    {
        case desktop::tonewrightOpened:
            break;
        case desktop::tonewrightNotAnSfzFile:
            confirmDialog->showMessage ("Edit in Tonewright",
                                        "Save or export this instrument as an SFZ before opening it in Tonewright.",
                                        "OK");
            break;
        case desktop::tonewrightNotInstalled:
        {
            juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
            confirmDialog->showConfirm ("Tonewright is not installed",
                                        "Install Tonewright to edit this SFZ in Tonewright.", "Download", "Cancel",
                                        [safeThis]
                                        {
                                            if (safeThis != nullptr)
                                                safeThis->openWebPage (library::tonewrightDownloadPage);
                                        });
            break;
        }
        case desktop::tonewrightStartFailed:
            confirmDialog->showMessage ("Edit in Tonewright",
                                        "Could not open Tonewright. Check that the application is installed correctly.",
                                        "OK");
            break;
    }
}
} // namespace orvella::ui
