#include "UI/MainView/MainView.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "BinaryData.h"
#include "Model/GroupSettingsStore.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/MainView/GlobalControlValues.h"

namespace orvella::ui
{
namespace
{

void setVisibleIfChanged (juce::Component& c, bool visible)
{
    if (c.isVisible() != visible)
        c.setVisible (visible);
}

void setSelectedIfChanged (SfzHeaderCommandButton& button, bool selected)
{
    if (button.isSelected() != selected)
        button.setSelected (selected);
}
} // namespace

MainView::MainView (DrumKeyboardFactory keyboardFactory)
    : groupsPanel (std::move (keyboardFactory))
{
    setOpaque (true);
    initialiseChildComponents();

    viewState.defaultPanelState = groupSettingsPanel.getState();
    viewState.defaultSoundSettings = editorPanel.getGroupSoundSettings();
    viewState.currentGroupId = groupsPanel.getSelectedGroupKey();
    viewState.selectedGroupIds = groupsPanel.getSelectedGroupKeys();
    if (viewState.currentGroupId > 0)
    {
        viewState.groupPanelStates[viewState.currentGroupId] = viewState.defaultPanelState;
        viewState.groupSoundSettings[viewState.currentGroupId] = viewState.defaultSoundSettings;
        viewState.groupFxStates[viewState.currentGroupId] = viewState.instrumentFxState;
    }

    initialiseCallbacks();
    setCommandManager (nullptr);
    projectNameHeader.setEditorText (projectName);

    const bool focusedEnabled = groupsPanel.isFocusedGroupEnabled();
    editorPanel.setTargetEnabled (focusedEnabled);
    groupSettingsPanel.setTargetEnabled (focusedEnabled);
    updateSelectionTitles();
    initialiseGlobalControls();
    updateGroupFxButtonText();
    applyModeDefaults (true);
    setSize (1500, 1006);
}

MainView::~MainView()
{
    // The listeners go before any child does, so a click during teardown reaches nothing half destroyed.
    if (commandManager != nullptr)
        commandManager->removeListener (this);
    commandManager = nullptr;
    removeMouseListener (&dropdownDismissListener);
    removeMouseListener (&projectNameHeader);
}

int MainView::scaled (int designLength) const noexcept
{
    return scaledLength (static_cast<float> (designLength), getUiScale());
}

void MainView::initialiseChildComponents()
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (headerPanel);
    addAndMakeVisible (groupSettingsPanel);
    addAndMakeVisible (groupsPanel);
    addChildComponent (groupsInteractionOverlay);
    groupsInteractionOverlay.onPress = [this] { returnToEditor(); };
    groupsInteractionOverlay.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The editor panel owns its modulation panel, but it sits in the right column under the group list.
    addAndMakeVisible (editorPanel);
    if (auto* modulation = editorPanel.getModulationPanel())
        addAndMakeVisible (modulation);

    for (auto* c : std::initializer_list<juce::Component*>{ &microtuningEditor, &libraryBrowser, &categoryFilterBox,
                                                            &librarySearchBox, &refreshButton })
        addChildComponent (c);

    refreshButton.setTooltip (commands::find (commands::refreshLibrary)->description);
    libraryBrowser.onScanStateChanged = [this] { updateLibraryHeaderControls(); };

    categoryFilterBox.setName ("Library category filter");
    categoryFilterBox.setTooltip ("Filter instruments by category");
    categoryFilterBox.clear (juce::dontSendNotification);
    categoryFilterBox.addItem ("All Categories", 1);
    categoryFilterBox.setSelectedId (1, juce::dontSendNotification);

    librarySearchBox.setName ("Library search");
    librarySearchBox.configureEditor = [] (juce::TextEditor& search)
    {
        search.setTitle ("Search Library");
        search.setTooltip ("Search instrument names and categories");
        search.setPasswordCharacter (0);
        search.setMultiLine (false);
        search.setReturnKeyStartsNewLine (false);
        search.setScrollbarsShown (false);
        search.setSelectAllWhenFocused (true);
        search.setIndents (8, 0);
        search.setJustification (juce::Justification::centredLeft);
    };

    addChildComponent (oneClickLoadButton);
    addChildComponent (closeOnLoadButton);
    addAndMakeVisible (externalEditorButton);
    addChildComponent (fileMenu);
    addChildComponent (settingsMenu);
    addChildComponent (toast);
    toast.setInterceptsMouseClicks (false, false);

    headerPanel.addAndMakeVisible (titleComponent);
    headerPanel.addAndMakeVisible (projectNameHeader);

    // Every click anywhere in the view reaches the menus' dismissal and the project name header.
    addMouseListener (&dropdownDismissListener, true);
    addMouseListener (&projectNameHeader, true);

    for (auto* child : std::initializer_list<juce::Component*>{
             &previousSfzButton, &nextSfzButton, &fileButton, &settingsButton, &libraryButton, &cpuMeter, &levelMeter })
        headerPanel.addAndMakeVisible (child);
    cpuMeter.setCompactLayout();
    levelMeter.setCompactLayout();
    for (auto* child : { &sendFxButton, &groupFxButton, &masterFxButton, &scalesButton })
        headerPanel.addAndMakeVisible (child);

    for (auto* button :
         { &previousSfzButton, &nextSfzButton, &fileButton, &settingsButton, &libraryButton, &sendFxButton,
           &groupFxButton, &masterFxButton, &scalesButton, &refreshButton, &oneClickLoadButton, &closeOnLoadButton })
    {
        button->setHeaderStyle();
        button->setAccentColour (palette::teal);
        button->setSelectedTextColour (palette::lightTeal);
    }
    // Each tab's accent and the companion colour of its lit state (the accent brightened).
    const std::pair<SfzHeaderCommandButton*, std::pair<juce::Colour, juce::Colour>> tabColours[] = {
        { &sendFxButton, { palette::sendRackAccent, palette::sendTabLit } },
        { &groupFxButton, { palette::groupTabAccent, palette::groupTabLit } },
        { &masterFxButton, { palette::masterRackAccent, palette::masterTabLit } },
        { &scalesButton, { palette::pitchAccent, palette::scalesTabLit } },
    };
    libraryButton.setToggleable (true);
    for (const auto& [button, colours] : tabColours)
    {
        button->setToggleable (true);
        button->setAccentColour (colours.first);
        button->setSelectedTextColour (colours.second);
    }

    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    logoImage.setImage (juce::ImageCache::getFromMemory (BinaryData::OrvellaLogo_png, BinaryData::OrvellaLogo_pngSize),
                        placement);
    logoImage.setInterceptsMouseClicks (false, false);
    logoImage.setTitle ("Orvella Logo");
    headerPanel.addAndMakeVisible (logoImage);
    wideLogoImage.setImage (
        juce::ImageCache::getFromMemory (BinaryData::OrvellaWideLogo_png, BinaryData::OrvellaWideLogo_pngSize),
        placement);
    wideLogoImage.setAlpha (0.5f);
    wideLogoImage.setInterceptsMouseClicks (false, false);
    wideLogoImage.setAccessible (false); // the word mark already reads the name
    headerPanel.addChildComponent (wideLogoImage);

    headerPanel.setTitle ("Header"); // announced only; the header draws no title
    groupSettingsPanel.setPanelTitle ("Group Settings");
    for (auto* panel : std::initializer_list<SFZPanel*>{ &headerPanel, &groupSettingsPanel })
    {
        panel->setGradientColours (palette::mainPanelGradientTop, palette::mainPanelBackground);
        panel->enableGradientBackground();
    }
    groupsPanel.setPanelTitle ("Groups");
    editorPanel.setPanelTitle ("Editor");
    groupsPanel.enableGradientBackground();
    editorPanel.enableGradientBackground();
}

void MainView::initialiseCallbacks()
{
    initialiseSelectionCallbacks();
    groupsController.initialiseGroupActionCallbacks();
    initialiseSoundEditCallbacks();
    initialiseLibraryAndMenuCallbacks();
    initialiseRegionEditCallbacks();
}

void MainView::initialiseGlobalControls()
{
    for (auto* child : std::initializer_list<juce::Component*>{ &volumeLabel, &volumeControl, &panLabel, &panControl,
                                                                &pitchBendSpacerLabel, &pitchBendLabel,
                                                                &pitchBendUpControl, &pitchBendDownControl })
        headerPanel.addAndMakeVisible (child);

    const auto styleGlobalLabel = [this] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setMinimumHorizontalScale (0.72f);
        label.setFont (captionFont (getUiScale()));
        label.setColour (juce::Label::textColourId, palette::captionText);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    };
    const auto styleGlobalControl = [this] (EnvelopeParameterControl& control, int segment)
    {
        control.setAccentColour (palette::teal);
        control.setAccentFillOpacity (0.3f);
        control.setTextColours (palette::hiddenCaption, palette::valueText);
        control.setSegment (segment);
    };

    styleGlobalLabel (volumeLabel, "Volume");
    styleGlobalLabel (panLabel, "Pan");
    styleGlobalLabel (pitchBendLabel, "Pitch Bend");
    styleGlobalLabel (pitchBendSpacerLabel, {});
    pitchBendSpacerLabel.setAccessible (false);
    volumeControl.setTitle ("Volume");
    panControl.setTitle ("Pan");
    pitchBendDownControl.setTitle ("Pitch Bend Down");
    pitchBendUpControl.setTitle ("Pitch Bend Up");

    const auto trimChanged = [this] (float)
    {
        updateGlobalControlTexts();
        publishOutputTrim();
    };
    styleGlobalControl (volumeControl, 1);
    volumeControl.setValue (volumeZeroDbValue, juce::dontSendNotification);
    volumeControl.setDefaultValue (volumeZeroDbValue);
    volumeControl.setTextConverters ([] (float v) { return formatVolumeText (volumeDbOfValue (v)); }, parseVolumeText);
    volumeControl.onValueChange = trimChanged;

    styleGlobalControl (panControl, 2);
    panControl.setValue (0.5f, juce::dontSendNotification);
    panControl.setDefaultValue (0.5f);
    panControl.setTextConverters ([] (float v) { return formatPanText (panOfValue (v)); }, parsePanText);
    panControl.onValueChange = trimChanged;

    const auto configurePitchBendControl = [&, this] (EnvelopeParameterControl& control, bool isDown)
    {
        styleGlobalControl (control, isDown ? 1 : 2);
        control.setValue (pitchBendStartValue, juce::dontSendNotification);
        control.setDefaultValue (0.0f); // a double-click switches the bend off
        control.setTextConverters ([isDown] (float v) { return formatPitchBendEditText (v, isDown); },
                                   parsePitchBendText);
        control.onValueChange = [this] (float)
        {
            updatePitchBendTexts();
            publishPitchBendRange();
        };
    };
    configurePitchBendControl (pitchBendDownControl, true);
    // The downward range grows as the pointer moves down, and its fill from the pill's middle outwards.
    pitchBendDownControl.setInvertedDrag (true);
    configurePitchBendControl (pitchBendUpControl, false);

    updateGlobalControlTexts();
    updatePitchBendTexts();
}

SfzHeaderCommandButton& MainView::getHeaderButton (const juce::String& label) noexcept
{
    for (auto* button :
         { &previousSfzButton, &nextSfzButton, &fileButton, &settingsButton, &libraryButton, &sendFxButton,
           &groupFxButton, &masterFxButton, &scalesButton, &refreshButton, &oneClickLoadButton, &closeOnLoadButton })
        if (button->getLabel() == label)
            return *button;
    jassertfalse; // no button has that label
    return closeOnLoadButton;
}

// ---- Tabs and pages ---------------------------------------------------------------------------------------

void MainView::setTab (int tab)
{
    if (tab == currentTab)
        return;
    currentTab = tab;
    mainPage = tab;

    bool portamentoShown = false;
    if (tab == editorTab)
    {
        editorPanel.showSoundPage();
        editorPanel.setVisible (true);
        portamentoShown = editorPanel.isPortamentoPageVisible();
    }
    else
    {
        editorPanel.setVisible (false);
    }
    groupSettingsPanel.setPortamentoEditorShown (portamentoShown);
    editorPanel.setLibraryPageShown (tab == libraryTab);

    setVisibleIfChanged (microtuningEditor, tab == scalesTab);
    setVisibleIfChanged (libraryBrowser, tab == libraryTab);
    setSelectedIfChanged (scalesButton, tab == scalesTab);
    setSelectedIfChanged (libraryButton, tab == libraryTab);
    updateLibraryHeaderControls();
    updateExternalEditorButton();
    updateGroupsInteractionOverlay();
    resized();
    repaint();

    if (tab == libraryTab)
    {
        libraryBrowser.toFront (false);
        externalEditorButton.toFront (false);
        libraryBrowser.refreshIfNeeded();
    }
}

void MainView::setMainPage (int page)
{
    setTab (page);
}

void MainView::setFxPage (int page)
{
    if (page != 0)
        setTab (editorTab);
    fxPage = page;
    if (page == 2)
        effectsController.showGroupRack (viewState.currentFxState());
    if (page != editorPanel.getFlags().fxPage)
        editorPanel.showFxPage (page);

    setSelectedIfChanged (sendFxButton, page == 1);
    setSelectedIfChanged (groupFxButton, page == 2);
    setSelectedIfChanged (masterFxButton, page == 3);
    updateExternalEditorButton();
    updateGroupsInteractionOverlay();
}

std::unique_ptr<juce::AccessibilityHandler> MainView::GroupsInteractionOverlay::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::button,
                                              [] { return juce::String ("Back to the Editor"); },
                                              {},
                                              [this]
                                              {
                                                  if (onPress)
                                                      onPress();
                                              } });
}

void MainView::returnToEditor()
{
    if (importPickActive)
        endLibraryImportPick();
    setFxPage (0);
    setTab (editorTab);
    editorPanel.showSoundPage();
    resized();
    repaint();
}

bool MainView::isModulationPanelShown() const
{
    const auto& panelFlags = editorPanel.getFlags();
    return !viewState.drumMode && currentTab == editorTab && fxPage == 0 && !panelFlags.regionEditorShown &&
           !(panelFlags.portamentoShown && !panelFlags.drumModeActive);
}

void MainView::updateExternalEditorButton()
{
    bool shown = currentTab != scalesTab && fxPage == 0;
    if (currentTab == editorTab && editorPanel.isPortamentoPageVisible())
        shown = false;
    setVisibleIfChanged (externalEditorButton, shown);
    if (shown)
        externalEditorButton.toFront (false);
}

void MainView::updateLibraryHeaderControls()
{
    const bool shown = currentTab == libraryTab;
    const bool reading = libraryBrowser.isScanning();
    const auto refreshLabel = reading ? juce::String (juce::CharPointer_UTF8 ("Reading\xe2\x80\xa6")) : "Refresh";
    if (refreshButton.getLabel() != refreshLabel)
        refreshButton.setLabel (refreshLabel);
    for (auto* button : { &refreshButton, &oneClickLoadButton, &closeOnLoadButton })
        if (button->isEnabled() == reading)
            button->setEnabled (!reading);
    const auto& settings = libraryBrowser.getLibrarySettings();
    setSelectedIfChanged (oneClickLoadButton, settings.singleClickLoad);
    setSelectedIfChanged (closeOnLoadButton, settings.closeOnSelect);

    for (auto* c : std::initializer_list<juce::Component*>{ &categoryFilterBox, &librarySearchBox, &refreshButton,
                                                            &oneClickLoadButton, &closeOnLoadButton })
    {
        setVisibleIfChanged (*c, shown);
        if (shown)
            c->toFront (false);
    }
    if (shown)
        externalEditorButton.toFront (false);
}

// ---- Global controls --------------------------------------------------------------------------------------

void MainView::setOutputTrim (double volumeDb, double pan)
{
    volumeControl.setValue (valueOfVolumeDb (volumeDb), juce::dontSendNotification);
    panControl.setValue (valueOfPan (pan), juce::dontSendNotification);
    updateGlobalControlTexts();
}

void MainView::setGlobalSettings (const GroupRuntimeSettings& settings)
{
    pitchBendUpControl.setValue (valueOfPitchBendSemitones (settings.bendUp), juce::dontSendNotification);
    pitchBendDownControl.setValue (valueOfPitchBendSemitones (settings.bendDown), juce::dontSendNotification);
    updatePitchBendTexts();
}

double MainView::getOutputVolumeDb() const
{
    return volumeDbOfValue (volumeControl.getValue());
}

double MainView::getOutputPan() const
{
    return panOfValue (panControl.getValue());
}

double MainView::getPitchBendUpSemitones() const
{
    return pitchBendSemitonesOfValue (pitchBendUpControl.getValue());
}

double MainView::getPitchBendDownSemitones() const
{
    return pitchBendSemitonesOfValue (pitchBendDownControl.getValue());
}

void MainView::updateGlobalControlTexts()
{
    volumeControl.setValueText (formatVolumeText (getOutputVolumeDb()));
    panControl.setValueText (formatPanText (getOutputPan()));
}

void MainView::updatePitchBendTexts()
{
    pitchBendUpControl.setValueText (formatPitchBendText (pitchBendUpControl.getValue(), false));
    pitchBendDownControl.setValueText (formatPitchBendText (pitchBendDownControl.getValue(), true));
}

void MainView::publishOutputTrim()
{
    if (applyingState || listener == nullptr)
        return;
    listener->outputTrimChanged (getOutputVolumeDb(), getOutputPan());
}

void MainView::publishPitchBendRange()
{
    if (applyingState || listener == nullptr)
        return;
    listener->globalSettingsChanged (
        GroupSettingsStore::bendRangeSettings (getPitchBendUpSemitones(), getPitchBendDownSemitones()));
}

void MainView::setOutputVolume (double volumeDb, juce::NotificationType notification)
{
    volumeControl.setValue (valueOfVolumeDb (volumeDb), notification);
    updateGlobalControlTexts();
}

void MainView::setOutputPan (double pan, juce::NotificationType notification)
{
    panControl.setValue (valueOfPan (pan), notification);
    updateGlobalControlTexts();
}

void MainView::handleMidiController (int controller, int value)
{
    if (controller == 7)
    {
        volumeControl.setValue (volumeValueOfController (value), juce::sendNotificationSync);
        updateGlobalControlTexts();
    }
    else if (controller == 10)
    {
        setOutputPan (panOfController (value), juce::sendNotificationSync);
    }
}

// ---- Header and status ------------------------------------------------------------------------------------

void MainView::setProjectName (const juce::String& name)
{
    projectName = name.trim();
    projectNameHeader.setEditorText (projectName);
}

juce::String MainView::getProjectNameText() const
{
    return projectNameHeader.getEditorText().trim();
}

void MainView::beginLoadProgress (const juce::String& stage)
{
    projectNameHeader.setProjectName (stage.trim());
}

void MainView::setLoadProgress (double fraction, bool waitingForActivation)
{
    projectNameHeader.setLoadProgress (fraction, waitingForActivation);
}

void MainView::setLoadStage (const juce::String& stage)
{
    projectNameHeader.setLoadStage (stage);
}

void MainView::clearLoadProgress()
{
    if (projectNameHeader.isLoading())
        projectNameHeader.clearLoadProgress();
}

void MainView::showToast (const juce::String& message, bool prominent)
{
    toast.setBounds (SfzToast::computeBounds (getLocalBounds(), getUiScale(), prominent));
    toast.show (message, SfzToast::displayDurationMs (prominent), prominent);
}

void MainView::setPerformanceMeters (float cpuPercent, float levelLeftDb, float levelRightDb)
{
    cpuMeter.setCpuLoad (cpuPercent);
    levelMeter.setLevels (levelLeftDb, levelRightDb);
}

void MainView::setMidiActivity (bool active)
{
    if (!wideLogoImage.isVisible())
        return;
    const auto alpha = active ? 0.7f : 0.5f;
    if (!juce::approximatelyEqual (wideLogoImage.getAlpha(), alpha))
        wideLogoImage.setAlpha (alpha);
}

void MainView::setCurrentSfzPath (const juce::String& path)
{
    if (hasCurrentSfzPath && path == currentSfzPath)
        return;
    hasCurrentSfzPath = true;
    currentSfzPath = path;
    externalEditorButton.setEnabled (true);
    externalEditorButton.setAlpha (1.0f);
    externalEditorButton.setTooltip (TonewrightEditButton::captionText);
}

void MainView::setMidiSelectionOptions (bool notes, bool regions, bool layers)
{
    midiSelectsNotes = notes;
    midiSelectsRegions = regions;
    midiSelectsLayers = layers;
    settingsMenu.setMidiSelectionOptions (notes, regions, layers);
}

void MainView::setSampleInterpolationMode (int mode)
{
    settingsMenu.setInterpolationMode (mode);
}

void MainView::setSampleCacheEnabled (bool enabled)
{
    if (settingsMenu.isSampleCacheEnabled() != enabled)
        settingsMenu.setSampleCacheEnabled (enabled);
}

void MainView::setLibraryPreloadAvailable (bool available)
{
    settingsMenu.setPreloadAvailable (available);
}

void MainView::setLibraryPreloadMode (int mode)
{
    settingsMenu.setLibraryPreloadMode (mode);
}

void MainView::setSampleLoadingMode (int mode)
{
    settingsMenu.setSampleLoadingMode (mode);
}

void MainView::setInterfaceSizePercent (int percent)
{
    settingsMenu.setInterfaceSize (percent);
}

// ---- Layout and painting ----------------------------------------------------------------------------------

void MainView::resized()
{
    const auto s = getUiScale();
    const auto scaleChanged = setUiScale (*this, s);
    const auto searchFont = smallFont (s);
    librarySearchBox.setFont (searchFont);

    const auto layout = computeLayout (getLocalBounds(), s, { isModulationPanelShown(), toast.isLarge() });
    const auto& h = layout.header;
    headerPanel.setBounds (h.headerPanel);
    groupSettingsPanel.setBounds (h.groupSettingsPanel);
    groupsPanel.setBounds (layout.groupsPanel);
    if (auto* modulation = editorPanel.getModulationPanel())
        modulation->setBounds (layout.modulationPanel);
    groupsInteractionOverlay.setBounds (layout.groupsPanel);
    updateGroupsInteractionOverlay();
    editorPanel.setBounds (h.editorArea);
    microtuningEditor.setBounds (h.editorArea);
    libraryBrowser.setBounds (layout.libraryTable);

    toast.setBounds (layout.toast);
    if (toast.isVisible())
        toast.toFront (false);
    closeOnLoadButton.setBounds (layout.closeOnLoadButton);
    oneClickLoadButton.setBounds (layout.oneClickLoadButton);
    refreshButton.setBounds (layout.refreshButton);
    externalEditorButton.setBounds (layout.externalEditorButton);
    librarySearchBox.setBounds (layout.librarySearchBox);
    categoryFilterBox.setBounds (layout.categoryFilterBox);

    titleComponent.setBounds (h.title);
    projectNameHeader.setBounds (h.projectName);
    previousSfzButton.setBounds (h.previousButton);
    nextSfzButton.setBounds (h.nextButton);
    fileButton.setBounds (h.fileButton);
    settingsButton.setBounds (h.settingsButton);
    libraryButton.setBounds (h.libraryButton);
    cpuMeter.setBounds (h.cpuMeter);
    levelMeter.setBounds (h.levelMeter);
    setVisibleIfChanged (cpuMeter, !h.cpuMeter.isEmpty());
    setVisibleIfChanged (levelMeter, !h.levelMeter.isEmpty());
    sendFxButton.setBounds (h.sendFxButton);
    groupFxButton.setBounds (h.groupFxButton);
    masterFxButton.setBounds (h.masterFxButton);
    scalesButton.setBounds (h.scalesButton);
    logoImage.setBounds (h.logoImage);
    wideLogoImage.setBounds (h.wideLogoImage);

    const auto labelFont = captionFont (s);
    volumeLabel.setFont (labelFont);
    panLabel.setFont (labelFont);
    if (pitchBendLabel.getFont() != labelFont)
    {
        pitchBendLabel.setFont (labelFont);
        pitchBendLabel.repaint();
    }
    volumeLabel.setBounds (h.volumeLabel);
    volumeControl.setBounds (h.volumeControl);
    panLabel.setBounds (h.panLabel);
    panControl.setBounds (h.panControl);
    pitchBendSpacerLabel.setBounds (h.pitchBendSpacerLabel);
    pitchBendLabel.setBounds (h.pitchBendLabel);
    pitchBendDownControl.setBounds (h.pitchBendDownControl);
    pitchBendUpControl.setBounds (h.pitchBendUpControl);

    if (fileMenu.isVisible())
        fileMenu.setBounds (layout.fileMenu);
    if (settingsMenu.isVisible())
        settingsMenu.setBounds (layout.settingsMenu);

    updateExternalEditorButton();
    if (scaleChanged)
        layOutDescendantsAgain (*this);
    repaint();
}

void MainView::paint (juce::Graphics& g)
{
    g.fillAll (palette::viewBackground);
    if (currentTab != libraryTab)
        return;

    const auto area = computeHeaderLayout (getLocalBounds(), getUiScale()).editorArea.toFloat();
    juce::ColourGradient gradient (palette::gradientTop, area.getCentreX(), area.getY(), palette::gradientBottom,
                                   area.getCentreX(), area.getBottom(), false);
    gradient.addColour (0.4, palette::gradientBottom);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, 8.0f);
    drawGlowBorder (g, area, palette::glowOutline, palette::glowHighlight, 1.0f, 8.0f);
}

void MainView::paintOverChildren (juce::Graphics& g)
{
    if (!groupsInteractionOverlay.isVisible())
        return;
    g.setColour (palette::dimmedListShade);
    g.fillRoundedRectangle (groupsInteractionOverlay.getBounds().toFloat(), 8.0f);
}
} // namespace orvella::ui
