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
        fileChooserLauncher (family, request, std::move (result));
}
} // namespace orvella::ui
