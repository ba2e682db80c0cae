#include "UI/Editor/OrvellaAudioProcessorEditor.h"

#include "Library/SettingsFolders.h"
#include "Plugin/StandaloneAudioSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace orvella::ui
{
namespace
{
// SIGTERM (a session ending, a service manager, a test) would end the standalone program at once, losing
// the device set-up and the plug-in state that closing the window saves: the poll asks for a normal quit.
std::atomic<bool> terminationRequested{ false };

extern "C" void requestTermination (int)
{
    terminationRequested.store (true);
}
} // namespace

void OrvellaAudioProcessorEditor::installTerminationHandler()
{
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        struct sigaction action = {};
                        action.sa_handler = requestTermination;
                        sigemptyset (&action.sa_mask);
                        sigaction (SIGTERM, &action, nullptr);
                    });
}

void OrvellaAudioProcessorEditor::quitIfTerminationRequested()
{
    if (!terminationRequested.exchange (false))
        return;
    // A session ending or a service manager waits for no answer to the unsaved-changes question.
    const juce::ScopedValueSetter<bool> withoutQuestions (quittingWithoutQuestions, true);
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void OrvellaAudioProcessorEditor::saveInterfaceSizePercent (int percent)
{
    UiSettings::update (
        [percent] (UiSettings& preferences)
        {
            preferences.interfaceSizePercent = juce::jlimit (UiSettings::minimumInterfaceSizePercent,
                                                             UiSettings::maximumInterfaceSizePercent, percent);
            preferences.interfaceSizePreferenceSet = true;
        });
}

void OrvellaAudioProcessorEditor::onSampleLoadingModeChosen (engine::SampleLoadingMode mode)
{
    UiSettings::update ([mode] (UiSettings& preferences) { preferences.sampleLoading = mode; });
    mainView->setSampleLoadingMode ((int)mode);

    // After a failed switch the engine already holds the new profile while the processor keeps its old
    // mode; both are compared, so choosing either mode again brings them back together.
    const auto profile = engine::profileForMode (mode);
    const auto engineProfile = audioProcessor.getEngine().getSampleLoadingProfile();
    if (mode == audioProcessor.getSampleLoadingMode() && engineProfile.mode == profile.mode &&
        engineProfile.preloadFrames == profile.preloadFrames && engineProfile.pageCacheBytes == profile.pageCacheBytes)
        return;

    juce::String error;
    if (!audioProcessor.getEngine().setSampleLoadingMode (profile, &error))
        return;
    audioProcessor.setSampleLoadingMode (mode);
    audioProcessor.applySampleLoadingSettings();
}

void OrvellaAudioProcessorEditor::onLibraryPreloadModeChosen (engine::LibraryPreloadMode mode)
{
    const auto effective = library_settings::isRunningInVeldraHost() ? engine::LibraryPreloadMode::off : mode;
    if (effective != audioProcessor.getLibraryPreloadMode())
    {
        audioProcessor.setLibraryPreloadMode (effective);
        audioProcessor.applySampleLoadingSettings();
    }
    UiSettings::update ([mode] (UiSettings& preferences) { preferences.libraryPreload = mode; });
}

void OrvellaAudioProcessorEditor::onSampleCacheChosen (bool enabled)
{
    OrvellaAudioProcessor::setSampleCacheEnabled (enabled);
    UiSettings::update ([enabled] (UiSettings& preferences) { preferences.sampleCacheEnabled = enabled; });
}

void OrvellaAudioProcessorEditor::onSampleInterpolationChosen (engine::SampleInterpolationMode mode)
{
    UiSettings::update ([mode] (UiSettings& preferences) { preferences.sampleInterpolation = mode; });
    mainView->setSampleInterpolationMode ((int)mode);
    audioProcessor.setSampleInterpolationMode (mode);
}

//==================================================================================================
juce::AudioDeviceManager* OrvellaAudioProcessorEditor::findStandaloneDeviceManager() const
{
    if (!juce::JUCEApplicationBase::isStandaloneApp())
        return nullptr;
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        return &holder->deviceManager;
    return nullptr;
}

void OrvellaAudioProcessorEditor::restoreStandaloneAudioSettings()
{
    if (standaloneAudioRestored)
        return;
    auto* manager = findStandaloneDeviceManager();
    if (manager == nullptr)
        return; // the holder is made after the first editor poll in some starts: the next poll tries again
    StandaloneAudioSettings::restore (*manager);
    standaloneAudioRestored = true;
}

void OrvellaAudioProcessorEditor::saveStandaloneAudioSettingsAtShutdown()
{
    if (!standaloneAudioRestored)
        return;
    if (auto* manager = findStandaloneDeviceManager())
        StandaloneAudioSettings::saveAndCloseMidiInputs (*manager);
    standaloneAudioRestored = false;
}
} // namespace orvella::ui
