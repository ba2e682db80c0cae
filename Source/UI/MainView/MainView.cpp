#include "UI/MainView/MainView.h"

#include "BinaryData.h"
#include "Library/LibraryFileAccess.h"
#include "Model/GroupSettingsStore.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/MainView/GlobalControlValues.h"

namespace orvella::ui
{
namespace
{
const juce::Colour background (0xff141414);
const juce::Colour accent (0xff008e84);
const juce::Colour accentSecond (0xff7ad6c4);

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
    initialiseCallbacks();
    projectNameHeader.setEditorText (projectName);
    initialiseGlobalControls();
    setSize (1500, 1006);
}

MainView::~MainView()
{
    removeMouseListener (&projectNameHeader);
}

void MainView::setFxPage (int page)
{
    fxPage = page;
}

void MainView::setMainPage (int page)
{
    mainPage = page;
}

void MainView::endLibraryImportPick()
{
    importPickActive = false;
    importPickNote = -1;
}

void MainView::setLibrarySettings (const library_settings::LibrarySettings& settings)
{
    librarySettings = settings;
}

void MainView::handleProgramChange (const library_settings::ProgramChangeAddress&) {}

int MainView::scaled (int designLength) const noexcept
{
    return scaledLength (static_cast<float> (designLength), getUiScale());
}

void MainView::initialiseChildComponents()
{
    setWantsKeyboardFocus (true);

    addAndMakeVisible (headerPanel);
    addAndMakeVisible (groupSettingsPanel);
    addChildComponent (groupsInteractionOverlay);
    groupsInteractionOverlay.onMouseDown = [this] (const juce::MouseEvent&) { returnToEditor(); };
    groupsInteractionOverlay.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    addChildComponent (categoryFilterBox);
    addChildComponent (librarySearchBox);
    addChildComponent (refreshButton);
    addChildComponent (oneClickLoadButton);
    addChildComponent (closeOnLoadButton);
    addAndMakeVisible (externalEditorButton);
    addChildComponent (fileMenu);
    addChildComponent (settingsMenu);
    addChildComponent (toast);
    toast.setInterceptsMouseClicks (false, false);

    categoryFilterBox.setName ("Library category filter");
    categoryFilterBox.setTooltip ("Filter instruments by category");
    categoryFilterBox.addItem ("All Categories", 1);
    categoryFilterBox.setSelectedId (1, juce::dontSendNotification);
    librarySearchBox.setName ("Library search");
    librarySearchBox.setTooltip ("Search instrument names and categories");
    librarySearchBox.setMultiLine (false);
    librarySearchBox.setIndents (8, 0);
    librarySearchBox.setJustification (juce::Justification::centredLeft);
    refreshButton.setTooltip ("Refresh the library after adding, replacing or removing files outside Orvella");

    for (auto* child : std::initializer_list<juce::Component*>{
             &titleComponent, &projectNameHeader, &previousSfzButton, &nextSfzButton, &fileButton, &settingsButton,
             &libraryButton, &cpuMeter, &levelMeter, &sendFxButton, &groupFxButton, &masterFxButton, &scalesButton,
             &logoImage })
        headerPanel.addAndMakeVisible (child);
    headerPanel.addChildComponent (wideLogoImage);

    for (auto* button :
         { &previousSfzButton, &nextSfzButton, &fileButton, &settingsButton, &libraryButton, &sendFxButton,
           &groupFxButton, &masterFxButton, &scalesButton, &refreshButton, &oneClickLoadButton, &closeOnLoadButton })
    {
        button->setHeaderStyle();
        button->setAccentColour (accent);
        button->setSelectedTextColour (accentSecond);
    }

    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    logoImage.setImage (juce::ImageCache::getFromMemory (BinaryData::OrvellaLogo_png, BinaryData::OrvellaLogo_pngSize),
                        placement);
    wideLogoImage.setImage (
        juce::ImageCache::getFromMemory (BinaryData::OrvellaWideLogo_png, BinaryData::OrvellaWideLogo_pngSize),
        placement);
    wideLogoImage.setAlpha (0.5f);
    logoImage.setInterceptsMouseClicks (false, false);
    wideLogoImage.setInterceptsMouseClicks (false, false);

    headerPanel.setTitle ({});
    headerPanel.enableGradientBackground();
    groupSettingsPanel.setTitle ("Group Settings");

    addMouseListener (&projectNameHeader, true);
}

void MainView::initialiseCallbacks()
{
    initialiseSelectionCallbacks();
    initialiseGroupActionCallbacks();
    initialiseSoundEditCallbacks();
    initialiseRegionEditCallbacks();
    initialiseLibraryAndMenuCallbacks();

    projectNameHeader.onNameChanged = [this] (const juce::String& name) { projectName = name; };
    fileButton.onClick = [this] { toggleFileMenu(); };
    settingsButton.onClick = [this] { toggleSettingsMenu(); };
    scalesButton.onClick = [this] { setTab (currentTab == scalesTab ? editorTab : scalesTab); };
    libraryButton.onClick = [this]
    {
        hideFileMenu();
        hideSettingsMenu();
        setTab (currentTab == libraryTab ? editorTab : libraryTab);
    };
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
        label.setFont (juce::Font (montserratFamily, 14.0f * getUiScale(), juce::Font::bold));
        label.setColour (juce::Label::textColourId, juce::Colour (0xc7cccccc));
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    };
    const auto styleGlobalControl = [this] (EnvelopeParameterControl& control, int segment)
    {
        control.setAccentColour (accent);
        control.setTextColours (juce::Colour (0x00cccccc), juce::Colour (0xf0cccccc));
        control.setScale (getUiScale());
        control.setSegment (segment);
    };

    styleGlobalLabel (volumeLabel, "Volume");
    styleGlobalLabel (panLabel, "Pan");
    styleGlobalLabel (pitchBendLabel, "Pitch Bend");
    styleGlobalLabel (pitchBendSpacerLabel, {});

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

// ---- Tabs -------------------------------------------------------------------------------------------------

void MainView::setTab (int tab)
{
    if (tab == currentTab)
        return;
    currentTab = tab;

    setSelectedIfChanged (scalesButton, tab == scalesTab);
    setSelectedIfChanged (libraryButton, tab == libraryTab);
    updateLibraryHeaderControls();
    updateExternalEditorButton();
    updateGroupsInteractionOverlay();
    resized();
    repaint();
    if (tab == libraryTab)
        externalEditorButton.toFront (false);
}

void MainView::returnToEditor()
{
    importPickActive = false;
    fxPage = 0;
    setTab (editorTab);
    resized();
    repaint();
}

void MainView::updateGroupsInteractionOverlay()
{
    const bool shown =
        currentTab == scalesTab || (currentTab == libraryTab && !importPickActive) || fxPage == 1 || fxPage == 3;
    setVisibleIfChanged (groupsInteractionOverlay, shown);
    groupsInteractionOverlay.setInterceptsMouseClicks (shown, shown);
    if (shown)
        groupsInteractionOverlay.toFront (false);
}

void MainView::updateExternalEditorButton()
{
    const bool shown = currentTab != scalesTab && fxPage == 0;
    setVisibleIfChanged (externalEditorButton, shown);
    if (shown)
        externalEditorButton.toFront (false);
}

void MainView::updateLibraryHeaderControls()
{
    const bool shown = currentTab == libraryTab;
    for (auto* c : std::initializer_list<juce::Component*>{ &categoryFilterBox, &librarySearchBox, &refreshButton,
                                                            &oneClickLoadButton, &closeOnLoadButton })
    {
        setVisibleIfChanged (*c, shown);
        if (shown)
            c->toFront (false);
    }
}

// ---- Menus ------------------------------------------------------------------------------------------------

void MainView::toggleMenu (juce::Component& menu, SfzHeaderCommandButton& button, juce::Component& otherMenu,
                           SfzHeaderCommandButton& otherButton, bool fileMenuBounds)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;
    if (menu.isVisible())
    {
        hideMenu (menu, button);
        return;
    }
    hideMenu (otherMenu, otherButton);
    const auto layout = computeLayout (getLocalBounds(), getUiScale());
    menu.setBounds (fileMenuBounds ? layout.fileMenu : layout.settingsMenu);
    menu.toFront (false);
    menu.setVisible (true);
    button.setHighlighted (true);
}

void MainView::hideMenu (juce::Component& menu, SfzHeaderCommandButton& button)
{
    menu.setVisible (false);
    button.setHighlighted (false);
}

void MainView::toggleFileMenu()
{
    toggleMenu (fileMenu, fileButton, settingsMenu, settingsButton, true);
}

void MainView::hideFileMenu()
{
    hideMenu (fileMenu, fileButton);
}

void MainView::toggleSettingsMenu()
{
    toggleMenu (settingsMenu, settingsButton, fileMenu, fileButton, false);
}

void MainView::hideSettingsMenu()
{
    hideMenu (settingsMenu, settingsButton);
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
    if (applyingState || onOutputTrimChanged == nullptr)
        return;
    onOutputTrimChanged (getOutputVolumeDb(), getOutputPan());
}

void MainView::publishPitchBendRange()
{
    if (applyingState || onGlobalSettingsChanged == nullptr)
        return;
    onGlobalSettingsChanged (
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
    currentSfzPathWritable = !library::isFactoryLibraryPath (juce::File::createFileWithoutCheckingPath (path));
    fileMenu.saveEnabled = currentSfzPathWritable;
    fileMenu.repaint();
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
    headerPanel.setScale (s);
    groupSettingsPanel.setScale (s);
    projectNameHeader.setScale (std::max (0.1f, s));
    for (auto* button :
         { &refreshButton, &oneClickLoadButton, &closeOnLoadButton, &previousSfzButton, &nextSfzButton, &fileButton,
           &settingsButton, &libraryButton, &sendFxButton, &groupFxButton, &masterFxButton, &scalesButton })
        button->setScale (s);
    librarySearchBox.applyFontToAllText (juce::Font (montserratFamily, 12.0f * s, juce::Font::plain));
    externalEditorButton.setScale (s);
    fileMenu.setScale (s);
    settingsMenu.setScale (s);
    toast.setScale (s);
    titleComponent.setScale (s);
    cpuMeter.setScale (s);
    levelMeter.setScale (s);
    for (auto* control : { &volumeControl, &panControl, &pitchBendUpControl, &pitchBendDownControl })
        control->setScale (s);

    // The modulation panel is not part of the view yet, so the group list's column stays whole.
    const auto layout = computeLayout (getLocalBounds(), s, { false, toast.isLarge() });
    const auto& h = layout.header;
    headerPanel.setBounds (h.headerPanel);
    groupSettingsPanel.setBounds (h.groupSettingsPanel);
    groupsInteractionOverlay.setBounds (layout.groupsPanel);
    updateGroupsInteractionOverlay();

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

    const juce::Font captionFont (montserratFamily, 14.0f * s, juce::Font::bold);
    for (auto* label : { &volumeLabel, &panLabel, &pitchBendLabel })
        label->setFont (captionFont);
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
    repaint();
}

void MainView::paint (juce::Graphics& g)
{
    g.fillAll (background);
    if (currentTab != libraryTab)
        return;

    const auto area = computeHeaderLayout (getLocalBounds(), getUiScale()).editorArea.toFloat();
    juce::ColourGradient gradient (juce::Colour (0xff1e1e1e), area.getCentreX(), area.getY(), juce::Colour (0xff161616),
                                   area.getCentreX(), area.getBottom(), false);
    gradient.addColour (0.4, juce::Colour (0xff161616));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, 8.0f);
    drawGlowBorder (g, area, juce::Colour (0xff050505), juce::Colour (0xcc464646), 1.0f, 8.0f);
}

void MainView::paintOverChildren (juce::Graphics& g)
{
    if (!groupsInteractionOverlay.isVisible())
        return;
    g.setColour (juce::Colour (0x66000000));
    g.fillRoundedRectangle (groupsInteractionOverlay.getBounds().toFloat(), 8.0f);
}
} // namespace orvella::ui
