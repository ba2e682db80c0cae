#include "UI/Editor/OrvellaAudioProcessorEditor.h"

namespace orvella::ui
{
// Every chooser of the editor goes through here, so that tests can answer in its place.

void OrvellaAudioProcessorEditor::setFileChooserLauncher (FileChooserLauncher launcher)
{
    fileChooserLauncher = std::move (launcher);
}

void OrvellaAudioProcessorEditor::launchFileChooser (ChooserFamily family, const FileChooserRequest& request,
                                                     ChooserResult result)
{
    if (fileChooserLauncher)
    {
        fileChooserLauncher (family, request, std::move (result));
        return;
    }

    // A new command of a family replaces, and so closes, that family's previous chooser.
    auto& slot = family == ChooserFamily::load          ? loadChooser
                 : family == ChooserFamily::save        ? saveChooser
                 : family == ChooserFamily::libraryPath ? libraryPathChooser
                                                        : locateSamplesChooser;
    slot = std::make_unique<juce::FileChooser> (request.title, request.initialLocation,
                                                request.patterns.isEmpty() ? juce::String ("*") : request.patterns);

    int chooserFlags = request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode;
    chooserFlags |= request.directories ? juce::FileBrowserComponent::canSelectDirectories
                                        : juce::FileBrowserComponent::canSelectFiles;
    if (request.multiple)
        chooserFlags |= juce::FileBrowserComponent::canSelectMultipleItems;

    const juce::Component::SafePointer<OrvellaAudioProcessorEditor> safe (this);
    slot->launchAsync (chooserFlags,
                       [safe, result = std::move (result)] (const juce::FileChooser& chooser)
                       {
                           if (safe == nullptr)
                               return;
                           juce::Array<juce::File> chosen;
                           for (const auto& file : chooser.getResults())
                               if (file != juce::File())
                                   chosen.add (file);
                           result (chosen);
                       });
}
} // namespace orvella::ui
