#include "Library/SettingsFolders.h"
#include "UI/Editor/AboutText.h"
#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

// The standalone program's application: JUCE's own, except that the window's settings (its audio
// device and the plug-in state it keeps) live in the program's settings folder, not in ~/.config.
namespace
{
const char* const windowSettingsName = "standalone";

/** Asks about unsaved changes before `quit` runs, through the editor when there is one. */
void quitAfterAsking (juce::StandaloneFilterWindow& window, std::function<void()> quit)
{
    auto* processor = window.getAudioProcessor();
    auto* editor = processor != nullptr ? dynamic_cast<orvella::ui::OrvellaAudioProcessorEditor*> (
                                              processor->getActiveEditor())
                                        : nullptr;
    if (editor == nullptr)
        quit();
    else
        editor->confirmDiscardChanges (std::move (quit));
}

/** JUCE's window, whose close button asks about unsaved changes first. */
class OrvellaWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override
    {
        // JUCE's own quits at once; the application's quit asks first.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
};

class OrvellaStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Answered before anything of the user's is read or a window is asked for.
        const auto arguments = getCommandLineParameterArray();
        if (arguments.contains ("--help") || arguments.contains ("-h"))
            return endAtOnce (orvella::ui::standaloneHelpText, 0);
        if (arguments.contains ("--version"))
            return endAtOnce ("orvella " + getApplicationVersion() + "\n", 0);
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return endAtOnce (orvella::ui::noDisplayMessage, 1);

        juce::PropertiesFile::Options options;
        options.applicationName = windowSettingsName;
        options.filenameSuffix = ".settings";
        options.folderName = orvella::library_settings::getSettingsFolder().getFullPathName();
        moveEarlierWindowSettings (options.getDefaultFile());
        appProperties.setStorageParameters (options);

        mainWindow = std::make_unique<OrvellaWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // The desktop asking to quit asks about unsaved changes as the close button does; once asked, it quits.
        if (mainWindow != nullptr && !quitting)
        {
            quitAfterAsking (*mainWindow,
                             [this]
                             {
                                 quitting = true;
                                 systemRequestedQuit();
                             });
            return;
        }

        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void endAtOnce (const juce::String& text, int status)
    {
        (status == 0 ? std::cout : std::cerr) << text << std::flush;
        setApplicationReturnValue (status);
        quit();
    }

    // JUCE's default place before; nothing is lost when the new one exists already.
    static void moveEarlierWindowSettings (const juce::File& target)
    {
        const auto earlier = juce::File ("~/.config").getChildFile (juce::String (JucePlugin_Name) + ".settings");

        if (earlier.existsAsFile() && !target.exists() &&
            orvella::library_settings::getApplicationDataFolder() ==
                juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config"))
            earlier.moveFileTo (target);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    bool quitting = false; // the unsaved-changes question was answered
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new OrvellaStandaloneApp();
}
