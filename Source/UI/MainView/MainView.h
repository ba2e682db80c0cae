#pragma once

#include "Model/GroupRuntimeSettings.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/FileMenuDropdown.h"
#include "UI/Common/OrvellaTitle.h"
#include "UI/Common/SFZPanel.h"
#include "UI/Common/SettingsMenuDropdown.h"
#include "UI/Common/SfzHeaderCommandButton.h"
#include "UI/Common/SfzPerformanceMeter.h"
#include "UI/Common/SfzProjectNameHeader.h"
#include "UI/Common/SfzToast.h"
#include "UI/Common/TonewrightEditButton.h"
#include "UI/Groups/GroupSettingsPanel.h"
#include "UI/MainView/MainViewLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** The editor's one content component: every panel of the window on the 1500 x 1006 design grid, scaled by
    width / 1500. It holds no pointer to the editor, processor or engine; what it asks of them leaves through
    its on... members, which the editor fills and which are skipped while empty. Message thread only. */
class MainView : public juce::Component
{
public:
    /** Catches clicks over the group list while the list is not what the main area edits. */
    class GroupsInteractionOverlay : public juce::Component
    {
    public:
        ~GroupsInteractionOverlay() override { onMouseDown = nullptr; }
        std::function<void (const juce::MouseEvent&)> onMouseDown;
        void mouseDown (const juce::MouseEvent& e) override
        {
            if (onMouseDown)
                onMouseDown (e);
        }
    };

    enum Tab
    {
        editorTab = 0,
        scalesTab = 1,
        libraryTab = 2
    };

    MainView();
    ~MainView() override;

    // Outward callbacks.
    std::function<void (double volumeDb, double pan)> onOutputTrimChanged;
    std::function<void (const GroupRuntimeSettings&)> onGlobalSettingsChanged;

    float getUiScale() const noexcept { return mainViewScale (getWidth()); }
    int scaled (int designLength) const noexcept;

    void setTab (int tab);
    int getCurrentTab() const noexcept { return currentTab; }
    void setLibraryShown (bool shown) { setTab (shown ? libraryTab : editorTab); }
    void setScalesShown (bool shown) { setTab (shown ? scalesTab : editorTab); }
    bool isLibraryShown() const noexcept { return currentTab == libraryTab; }
    bool isScalesShown() const noexcept { return currentTab == scalesTab; }
    void returnToEditor();

    // Global controls.
    void setOutputTrim (double volumeDb, double pan);
    void setGlobalSettings (const GroupRuntimeSettings&);
    double getOutputVolumeDb() const;
    double getOutputPan() const;
    double getPitchBendUpSemitones() const;
    double getPitchBendDownSemitones() const;
    void updateGlobalControlTexts();
    void updatePitchBendTexts();
    void publishOutputTrim();
    void publishPitchBendRange();

    void setOutputVolume (double volumeDb, juce::NotificationType);
    void setOutputPan (double pan, juce::NotificationType);
    /** Controllers 7 (volume) and 10 (pan) move their controls as a user change would. */
    void handleMidiController (int controller, int value);

    // Header and status.
    void setProjectName (const juce::String&);
    juce::String getProjectNameText() const;
    void beginLoadProgress (const juce::String& stage = {});
    void setLoadProgress (double fraction, bool waitingForActivation);
    void clearLoadProgress();
    void showToast (const juce::String& message, bool prominent);
    void setPerformanceMeters (float cpuPercent, float levelLeftDb, float levelRightDb);
    void setMidiActivity (bool active);
    void setCurrentSfzPath (const juce::String& path);

    // What the Settings menu shows.
    void setMidiSelectionOptions (bool notes, bool regions, bool layers);
    void setSampleInterpolationMode (int mode);
    void setSampleCacheEnabled (bool enabled);
    void setLibraryPreloadAvailable (bool available);
    void setLibraryPreloadMode (int mode);
    void setSampleLoadingMode (int mode);
    void setInterfaceSizePercent (int percent);

    void toggleFileMenu();
    void hideFileMenu();
    void toggleSettingsMenu();
    void hideSettingsMenu();
    void updateGroupsInteractionOverlay();
    void updateExternalEditorButton();
    void updateLibraryHeaderControls();

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    // The children, for the editor's wiring and for tests.
    EnvelopeParameterControl& getVolumeControl() noexcept { return volumeControl; }
    EnvelopeParameterControl& getPanControl() noexcept { return panControl; }
    EnvelopeParameterControl& getPitchBendUpControl() noexcept { return pitchBendUpControl; }
    EnvelopeParameterControl& getPitchBendDownControl() noexcept { return pitchBendDownControl; }
    /** The header or Library-tab button with that label. */
    SfzHeaderCommandButton& getHeaderButton (const juce::String& label) noexcept;
    GroupsInteractionOverlay& getGroupsInteractionOverlay() noexcept { return groupsInteractionOverlay; }
    FileMenuDropdown& getFileMenu() noexcept { return fileMenu; }
    SettingsMenuDropdown& getSettingsMenu() noexcept { return settingsMenu; }
    juce::Component& getLibrarySearchBox() noexcept { return librarySearchBox; }
    juce::Component& getExternalEditorButton() noexcept { return externalEditorButton; }
    SFZPanel& getHeaderPanel() noexcept { return headerPanel; }
    SfzProjectNameHeader& getProjectNameHeader() noexcept { return projectNameHeader; }
    SfzToast& getToast() noexcept { return toast; }

private:
    // Raised, for the scope of an operation, while the view applies what the engine holds: nothing is
    // published then.
    struct ScopedFlag
    {
        explicit ScopedFlag (bool& f)
            : flag (f)
            , previous (f)
        {
            flag = true;
        }
        ~ScopedFlag() { flag = previous; }
        bool& flag;
        bool previous;
    };

    void initialiseChildComponents();
    void initialiseCallbacks();
    void initialiseGlobalControls();
    void toggleMenu (juce::Component& menu, SfzHeaderCommandButton& button, juce::Component& otherMenu,
                     SfzHeaderCommandButton& otherButton, bool fileMenuBounds);
    void hideMenu (juce::Component& menu, SfzHeaderCommandButton& button);

    SFZPanel headerPanel{ juce::Colour (0xff141414), juce::Colour (0xff050505), juce::Colour (0xcc464646) };
    OrvellaTitle titleComponent;
    juce::Label volumeLabel, panLabel;
    EnvelopeParameterControl volumeControl{ {} }, panControl{ {} };
    juce::Label pitchBendSpacerLabel, pitchBendLabel;
    EnvelopeParameterControl pitchBendUpControl{ {} }, pitchBendDownControl{ {} };
    SfzHeaderCommandButton sendFxButton{ "Send FX" }, groupFxButton{ "Group FX" }, masterFxButton{ "Master FX" },
        scalesButton{ "Scales" };
    SfzProjectNameHeader projectNameHeader;
    SfzHeaderCommandButton previousSfzButton{ "<<" }, nextSfzButton{ ">>" }, fileButton{ "File" },
        settingsButton{ "Settings" }, libraryButton{ "Library" };
    SfzPerformanceMeter cpuMeter{ "CPU", SfzPerformanceMeter::processorLoad },
        levelMeter{ "dB", SfzPerformanceMeter::outputLevel };
    juce::ComboBox categoryFilterBox;
    juce::TextEditor librarySearchBox;
    SfzHeaderCommandButton refreshButton{ "Refresh" }, oneClickLoadButton{ "One click Load" },
        closeOnLoadButton{ "Close on Load" };
    TonewrightEditButton externalEditorButton;
    juce::ImageComponent logoImage, wideLogoImage;
    GroupSettingsPanel groupSettingsPanel;
    GroupsInteractionOverlay groupsInteractionOverlay;
    SfzToast toast;

    juce::String projectName;
    bool applyingState = false;
    int currentTab = editorTab;
    int fxPage = 0;
    bool importPickActive = false;
    bool midiSelectsNotes = true, midiSelectsRegions = true, midiSelectsLayers = true;

    FileMenuDropdown fileMenu;
    juce::String currentSfzPath;
    bool hasCurrentSfzPath = false;
    bool currentSfzPathWritable = true;
    SettingsMenuDropdown settingsMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
} // namespace orvella::ui
