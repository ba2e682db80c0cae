#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/MakerWebSite.h"
#include "Library/UserManual.h"
#include "Plugin/SettingsStore.h"
#include "UI/Editor/AboutText.h"

namespace orvella::ui
{
void OrvellaAudioProcessorEditor::showAboutDialog()
{
    if (confirmDialog == nullptr)
        return;

    const auto package = findInstalledLibraryPackage (library_settings::readLibrarySettings (settings::sectionStore()));

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    confirmDialog->showWideConfirm ("About Orvella", makeAboutMessage (describeLibraryVersion (package)), "Terms",
                                    "Close",
                                    [safeThis]
                                    {
                                        if (safeThis != nullptr)
                                            safeThis->openWebPage (library::makerTermsPage);
                                    });
}

void OrvellaAudioProcessorEditor::openUserManual()
{
    const auto manual = desktop::findUserManual();

    if (manual.existsAsFile())
    {
        if (!openWebPage (manual.getFullPathName()) && confirmDialog != nullptr)
            confirmDialog->showMessage ("User Manual", "Could not open " + manual.getFileName() + ".", "OK");
        return;
    }

    if (!openWebPage (library::makerHomePage) && confirmDialog != nullptr)
        confirmDialog->showMessage ("User Manual", "Could not open the User Manual page.", "OK");
}
} // namespace orvella::ui
