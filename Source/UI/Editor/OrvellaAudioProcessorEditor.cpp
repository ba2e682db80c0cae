#include "UI/Editor/OrvellaAudioProcessorEditor.h"
#include "UI/Common/DisplayRefreshRate.h"
#include "UI/Common/Palette.h"

#include "Library/LibrarySettingsOperations.h"
#include "Library/SettingsFolders.h"
#include "Plugin/SettingsStore.h"
#include "UI/Editor/DrumKeyboardComponent.h"

#include <cmath>

// The processor sits below the interface, so the editor it creates is made here.
juce::AudioProcessorEditor* OrvellaAudioProcessor::createEditor()
{
    return new orvella::ui::OrvellaAudioProcessorEditor (*this);
}

namespace orvella::ui
{
namespace
{
constexpr int designWidth = 1500;
constexpr int designHeight = 1006;
constexpr double aspectRatio = (double)designWidth / (double)designHeight;
} // namespace

int OrvellaAudioProcessorEditor::widthForPercent (int percent) noexcept
{
    const auto clamped =
        juce::jlimit (UiSettings::minimumInterfaceSizePercent, UiSettings::maximumInterfaceSizePercent, percent);
    return juce::jlimit (1000, 2400, (int)std::lround (clamped * designWidth / 100.0));
}

int OrvellaAudioProcessorEditor::heightForWidth (int width) noexcept
{
    return (int)std::lround (width / aspectRatio);
}

int OrvellaAudioProcessorEditor::percentForWidth (int width, bool inVeldraHost) noexcept
{
    const auto percent = (int)std::lround (width * 100.0 / designWidth);
    return inVeldraHost ? juce::jlimit (50, 200, percent)
                        : juce::jlimit (UiSettings::minimumInterfaceSizePercent,
                                        UiSettings::maximumInterfaceSizePercent, percent);
}

int OrvellaAudioProcessorEditor::defaultPercentForUserArea (std::optional<juce::Rectangle<int>> userArea) noexcept
{
    auto width = 2400;
    if (userArea.has_value())
        width = juce::jmin ((int)std::floor ((userArea->getHeight() - 32) * aspectRatio), userArea->getWidth(), 2400);
    const auto percent = (int)std::floor (width * 100.0 / designWidth);
    return juce::jlimit (UiSettings::minimumInterfaceSizePercent, 100, percent);
}

int OrvellaAudioProcessorEditor::defaultInterfaceSizePercent()
{
    std::optional<juce::Rectangle<int>> area;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    return defaultPercentForUserArea (area);
}

OrvellaAudioProcessorEditor::OrvellaAudioProcessorEditor (OrvellaAudioProcessor& ownerProcessor)
    : juce::AudioProcessorEditor (ownerProcessor)
    , audioProcessor (ownerProcessor)
{
    runningInVeldraHost = library_settings::isRunningInVeldraHost();
    fillInUnreportedRefreshRates();
    if (juce::JUCEApplicationBase::isStandaloneApp())
        installTerminationHandler();
    // The process-wide look-and-feel is already the default of the standalone program (made where the
    // processor is created), so the window, its menus and dialogs draw with it before this editor exists.

    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    mainView = std::make_unique<MainView> (DrumKeyboardFactory (&makeDrumListKeyboard));
    wireMainViewCallbacks();
    commands::registerAll (commandManager);
    commandManager.setFirstCommandTarget (this);
    mainView->setCommandManager (&commandManager);
    addAndMakeVisible (*mainView);
    mainView->getLibrary().setLibrarySettings (library_settings::readLibrarySettings (settings::sectionStore()));

    confirmDialog = std::make_unique<SfzConfirmDialog>();
    addChildComponent (*confirmDialog);

    setResizable (true, false);
    if (runningInVeldraHost)
        setResizeLimits (750, 503, 3000, 2012);
    else
        setResizeLimits (1000, 671, 2400, 1610);
    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio (aspectRatio);

    const auto preferences = UiSettings::load();
    int percent = 70;
    if (!runningInVeldraHost)
    {
        if (preferences.interfaceSizePreferenceSet)
            percent = preferences.interfaceSizePercent;
        else
        {
            percent = defaultInterfaceSizePercent();
            saveInterfaceSizePercent (percent);
        }
    }

    shownInterfacePercent = percent;
    mainView->setInterfaceSizePercent (percent);
    mainView->setMidiSelectionOptions (preferences.midiSelectionNotes, preferences.midiSelectionRegions,
                                       preferences.midiSelectionLayers);
    mainView->setSampleLoadingMode ((int)audioProcessor.getSampleLoadingMode());
    mainView->setLibraryPreloadMode ((int)audioProcessor.getLibraryPreloadMode());
    mainView->setSampleInterpolationMode ((int)audioProcessor.getSampleInterpolationMode());
    mainView->setLibraryPreloadAvailable (!runningInVeldraHost);
    if (auto* pool = engine::SharedSamplePool::getInstance())
        mainView->setSampleCacheEnabled (pool->isIdleCacheEnabled());

    lastAudioBlockSeenAt = pollTime();
    lastSeenAudioBlock = audioProcessor.getProcessedBlockCount();
    lastMotionAt = lastAudioBlockSeenAt;
    addMouseListener (&inputWatch, true);
    juce::Desktop::getInstance().addFocusChangeListener (&inputWatch);
    wakePoll();

    {
        const juce::ScopedValueSetter<bool> applying (applyingInterfaceSize, true);
        const auto width = widthForPercent (percent);
        setSize (width, heightForWidth (width));
    }

    refreshInstrumentView();
    lastInstrumentRevision = audioProcessor.getInstrumentRevision();
    // A plug-in's instrument came from the host's project, which holds it: unchanged until the user edits.
    markInstrumentSaved();
    listenToImportJobs();
    mainView->setOutputTrim (audioProcessor.getOutputTrimVolumeDb(), audioProcessor.getOutputTrimPan());
    mainView->publishOutputTrim();

    juce::Component::SafePointer<OrvellaAudioProcessorEditor> safeThis (this);
    // Only the standalone program's command line is the user's; a host's names the host's own files.
    const auto arguments = audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
                               ? juce::JUCEApplicationBase::getCommandLineParameterArray()
                               : juce::StringArray();
    juce::Timer::callAfterDelay (250,
                                 [safeThis, arguments]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->openCommandLineOrStartupInstrument (arguments);
                                 });

    // Until this arrives, resizes made while the window is being set up are not the user's, and no offer is
    // shown over a window that is not there yet.
    juce::MessageManager::callAsync (
        [safeThis]
        {
            if (safeThis == nullptr)
                return;
            safeThis->resizeTrackingEnabled = true;
            if (safeThis->startupSequenceState == StartupSequenceState::Idle)
                safeThis->startupSequenceState = StartupSequenceState::Ready;
        });
}

OrvellaAudioProcessorEditor::~OrvellaAudioProcessorEditor()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (&inputWatch);
    removeMouseListener (&inputWatch);
    saveStandaloneAudioSettingsAtShutdown();

    // A running import belongs to the processor, which installs it without this editor: nothing waits for it.
    audioProcessor.clearImportJobListener (this);
    if (jobThread.joinable())
        jobThread.join();
    if (versionCheckThread.joinable())
        versionCheckThread.join();

    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (topLevelWindow.get()))
        if (&window->getLookAndFeel() == &lookAndFeel)
            window->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The dialogs and the view draw with lookAndFeel: they go before it.
    sf2PresetDialog.reset();
    confirmDialog.reset();
    commandManager.setFirstCommandTarget (nullptr);
    mainView.reset();
}

void OrvellaAudioProcessorEditor::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    auto* window = dynamic_cast<juce::TopLevelWindow*> (top);
    if (window == nullptr || top == this)
        return;

    topLevelWindow = window;
    if (&window->getLookAndFeel() != &lookAndFeel)
        window->setLookAndFeel (&lookAndFeel);
    window->setColour (juce::ResizableWindow::backgroundColourId, palette::windowBackground);
    if (auto* document = dynamic_cast<juce::DocumentWindow*> (window))
    {
        document->setUsingNativeTitleBar (false);
        document->setTitleBarHeight (32);

        // The standalone wrapper lays its content out in a still tiny window before it sizes the window to
        // the content, which squeezes the editor to its minimum: take the chosen size back.
        const auto width = widthForPercent (shownInterfacePercent);
        if (getWidth() != width)
        {
            const juce::ScopedValueSetter<bool> applying (applyingInterfaceSize, true);
            setSize (width, heightForWidth (width));
        }
    }
}

void OrvellaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void OrvellaAudioProcessorEditor::resized()
{
    for (auto* child :
         { static_cast<juce::Component*> (mainView.get()), static_cast<juce::Component*> (confirmDialog.get()),
           static_cast<juce::Component*> (sf2PresetDialog.get()) })
        if (child != nullptr)
            child->setBounds (getLocalBounds());

    if (!resizeTrackingEnabled || applyingInterfaceSize || mainView == nullptr)
        return;
    shownInterfacePercent = percentForWidth (getWidth(), runningInVeldraHost);
    mainView->setInterfaceSizePercent (shownInterfacePercent);
    interfaceSizeSavePending = !runningInVeldraHost;
    lastResizeTime = pollTime();
}

void OrvellaAudioProcessorEditor::setInterfaceSizePercent (int percent)
{
    percent = juce::jlimit (UiSettings::minimumInterfaceSizePercent, UiSettings::maximumInterfaceSizePercent, percent);
    if (!runningInVeldraHost)
        saveInterfaceSizePercent (percent);
    shownInterfacePercent = percent;
    mainView->setInterfaceSizePercent (percent);

    const juce::ScopedValueSetter<bool> applying (applyingInterfaceSize, true);
    const auto width = widthForPercent (percent);
    setBounds (getX(), getY(), width, heightForWidth (width));
}
} // namespace orvella::ui
