#include "UI/Tuning/FileChooserLauncher.h"

namespace orvella::ui
{
namespace
{
class DesktopFileChooserLauncher final : public FileChooserLauncher
{
public:
    void chooseFile (Mode mode, const juce::String& title, const juce::String& patterns,
                     std::function<void (const juce::File&)> onChosen) override
    {
        // A new chooser replaces the previous one.
        chooser = std::make_unique<juce::FileChooser> (title, juce::File(), patterns);
        const int flags =
            (mode == Mode::open ? juce::FileBrowserComponent::openMode : juce::FileBrowserComponent::saveMode) |
            juce::FileBrowserComponent::canSelectFiles;
        chooser->launchAsync (flags,
                              [onChosen] (const juce::FileChooser& fc)
                              {
                                  if (onChosen)
                                      onChosen (fc.getResult());
                              });
    }

    void confirmOverwrite (const juce::File& file, std::function<void (bool)> onAnswer) override
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists",
                                            "There's already a file called: " + file.getFullPathName() +
                                                "\n\nAre you sure you want to overwrite it?",
                                            "Overwrite", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create (
                                                [onAnswer] (int result)
                                                {
                                                    if (onAnswer)
                                                        onAnswer (result != 0);
                                                }));
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

std::unique_ptr<FileChooserLauncher> makeDesktopFileChooserLauncher()
{
    return std::make_unique<DesktopFileChooserLauncher>();
}

juce::String bothCasesPattern (const juce::String& extension)
{
    const auto bare = extension.trimCharactersAtStart (".*");
    return "*." + bare.toLowerCase() + ";*." + bare.toUpperCase();
}
} // namespace orvella::ui
