#include "UI/Groups/EditorPanel.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"

#include "UI/Groups/EditorPanelColours.h"
#include "UI/SoundEditors/EditorSectionLayout.h"

namespace orvella::ui
{
namespace
{
const juce::Colour modulatorGrey = palette::neutralGrey;

// The key source of each section's matrix: amp 9, filter 10, pitch 11.
float keytrackAmountOf (const GroupSoundSettings::EditorMatrix& routes, int keySource)
{
    float sum = 0.0f;
    for (size_t i = 0; i < routes.source.size(); ++i)
        if (routes.source[i] == keySource && routes.destination[i] != 1000)
            sum += juce::jlimit (0.0f, 1.0f, routes.depth[i]) * 2.0f - 1.0f;
    return juce::jlimit (-1.0f, 1.0f, sum);
}
} // namespace

EditorPanel::EditorPanel (juce::Colour background, juce::Colour outline, juce::Colour highlight)
    : SFZPanel (background, outline, highlight)
{
    secondaryTitleOffset = 20;
    amp = makeEditorSection (EditorSectionKind::amp);
    filter = makeEditorSection (EditorSectionKind::filter);
    pitch = makeEditorSection (EditorSectionKind::pitch);
    for (auto* s : { amp.get(), filter.get(), pitch.get() })
        s->addTo (*this);

    lfoSwitcher = std::make_unique<LfoSwitcherPanel> (modulatorGrey);
    keytrackPanel = std::make_unique<KeytrackPanel> (modulatorGrey);
    lfoColumn = std::make_unique<SectionToggleColumn> (5, modulatorGrey);
    keytrackColumn = std::make_unique<SectionToggleColumn> (3, modulatorGrey);
    lfoSwitcher->setTitle ("LFOs");
    keytrackPanel->setTitle ("Key Tracking");
    lfoColumn->setTitle ("LFO Choice");
    keytrackColumn->setTitle ("Key Tracking Choice");
    lfoColumn->onSelectionChanged = [this] (int i)
    {
        lfoSwitcher->setVisibleEditor (i);
        settingsChanged();
    };
    keytrackColumn->onSelectionChanged = [this] (int i)
    {
        keytrackPanel->setVisibleEditor (i);
        settingsChanged();
    };
    modulationPanel = std::make_unique<ModulationPanel> (*lfoSwitcher, *keytrackPanel, *lfoColumn, *keytrackColumn);
    modulationPanel->enableGradientBackground();
    modulationPanel->setGradientSplit (0.5f);

    gearButton = std::make_unique<EditorGearButton>();
    gearButton->setName ("Region Editor");
    gearButton->setClickingTogglesState (true);
    gearButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    gearButton->onClick = [this]
    {
        flags.regionEditorShown = gearButton->getToggleState();
        flags.portamentoShown = false;
        updatePageVisibility();
        resized();
        repaint();
    };
    addAndMakeVisible (*gearButton);

    regionTable = std::make_unique<RegionEditTable>();
    regionTable->onRegionEdited = [this] (const RegionEditState& s)
    {
        if (onRegionStateEdited)
            onRegionStateEdited (s);
    };
    regionTable->onRegionsEdited = [this] (const std::vector<RegionEditState>& s)
    {
        if (onRegionStatesEdited)
            onRegionStatesEdited (s);
    };
    regionTable->onRegionSelected = [this] (const RegionEditState& s)
    {
        if (onRegionFocused)
            onRegionFocused (s);
    };
    addChildComponent (*regionTable);

    fxRack = std::make_unique<FxRackPanel>();
    fxRack->onEffectTypeChanged = [this] (fx::RackType r, int slot, fx::EffectType t)
    {
        if (onFxEffectTypeChanged)
            onFxEffectTypeChanged (r, slot, t);
    };
    fxRack->onAmountChanged = [this] (fx::RackType r, int slot, float a)
    {
        if (onFxAmountChanged)
            onFxAmountChanged (r, slot, a);
    };
    fxRack->onEnabledChanged = [this] (fx::RackType r, int slot, bool on)
    {
        if (onFxSlotEnabledChanged)
            onFxSlotEnabledChanged (r, slot, on);
    };
    fxRack->onParametersChanged = [this] (fx::RackType r, int slot, const float* p)
    {
        if (onFxParametersChanged)
            onFxParametersChanged (r, slot, p);
    };
    addChildComponent (*fxRack);

    portamento = std::make_unique<PortamentoPanel>();
    portamento->onStateChange = [this] (const PortamentoControlState& s)
    {
        if (onPortamentoStateChanged)
            onPortamentoStateChanged (s);
    };
    addChildComponent (*portamento);

    for (auto* s : { amp.get(), filter.get(), pitch.get() })
    {
        s->setValueChangeCallback ([this] { settingsChanged(); });
        s->setEnvelopeChangeCallback ([this] { settingsChanged(); });
        s->setMatrixCallbacks (
            [this]
            {
                updateKeytrackAmounts();
                settingsChanged();
            },
            [this]
            {
                updateKeytrackAmounts();
                settingsChanged();
            });
    }
    filter->setFilterChoiceCallback ([this] (int i) { selectFilter (i); });
    for (int i = 0; i < 5; ++i)
        lfoSwitcher->getEditor (i).onChange = [this] { settingsChanged(); };
    for (int i = 0; i < 3; ++i)
        keytrackPanel->getEditor (i).onChange = [this] { settingsChanged(); };

    updateSectionColours();
    updateKeytrackAmounts();
    updateFilterTypeCaption();
    updateFilterControlsActivity();
    updatePageVisibility();
}

void EditorPanel::updateSectionColours()
{
    const auto c = computeEditorPanelColours (flags.targetEnabled, flags.drumModeActive);
    EditorSection* sections[] = { amp.get(), filter.get(), pitch.get() };
    for (std::size_t i = 0; i < 3; ++i)
        if (sections[i])
        {
            sections[i]->setColours (c.sections[i], c.text);
            sections[i]->setInteractive (flags.targetEnabled);
        }
    if (lfoColumn)
        lfoColumn->setAccentColour (c.text);
    if (keytrackColumn)
        keytrackColumn->setAccentColour (c.keytrackText);
    for (int i = 0; i < 5; ++i)
    {
        if (lfoSwitcher)
        {
            lfoSwitcher->getEditor (i).setTextColour (c.text);
            lfoSwitcher->setEditorAccentColour (i, c.lfos[(std::size_t)i]);
        }
        if (lfoColumn)
            lfoColumn->setButtonAccentColour (i, c.lfos[(std::size_t)i]);
    }
    if (keytrackPanel)
    {
        // Its editors read the text from here.
        keytrackPanel->setColour (SFZLookAndFeel::controlTextColourId, c.keytrackText);
        keytrackPanel->repaint();
    }
    for (int i = 0; i < 3; ++i)
    {
        if (keytrackPanel)
            keytrackPanel->setEditorAccentColour (i, c.keytracks[(std::size_t)i]);
        if (keytrackColumn)
            keytrackColumn->setButtonAccentColour (i, c.keytracks[(std::size_t)i]);
    }
    updateModulatorActivity();
    secondaryTitleColour = c.caption;
    repaint();
}

void EditorPanel::setGroupFxTitle (const juce::String& name)
{
    if (fxRack)
        fxRack->setGroupName (name);
}

void EditorPanel::setFxSlotEffectType (int rack, int slot, int type)
{
    if (fxRack)
        fxRack->setSlotEffectType (rack, slot, (fx::EffectType)type);
}

void EditorPanel::setFxSlotAmount (int rack, int slot, float amount)
{
    if (fxRack)
        fxRack->setSlotAmount (rack, slot, amount);
}

void EditorPanel::setFxSlotEnabled (int rack, int slot, bool on)
{
    if (fxRack)
        fxRack->setSlotEnabled (rack, slot, on);
}

void EditorPanel::setFxSlotParameters (int rack, int slot, const float* values)
{
    if (fxRack && values != nullptr)
        fxRack->setSlotParameters (rack, slot, values);
}

void EditorPanel::selectRegionById (int regionIndex)
{
    if (!regionTable)
        return;
    const auto& rows = regionTable->getRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].regionIndex == regionIndex)
        {
            regionTable->selectRow ((int)i);
            regionTable->scrollToSelectedRow();
            repaint();
            return;
        }
}

std::optional<RegionEditState> EditorPanel::getSelectedRegionState() const
{
    if (!regionTable)
        return std::nullopt;
    const auto focus = regionTable->getSelection().focus;
    for (const auto& row : regionTable->getRows())
        if (row.regionIndex == focus)
            return row;
    return std::nullopt;
}

void EditorPanel::regionsRemoved (const std::vector<int>& regionIds)
{
    if (regionTable)
        regionTable->regionsRemoved (regionIds);
    repaint();
}

EditorPanel::~EditorPanel()
{
    portamento.reset();
    fxRack.reset();
    regionTable.reset();
    gearButton.reset();
    modulationPanel.reset();
    keytrackColumn.reset();
    lfoColumn.reset();
    keytrackPanel.reset();
    lfoSwitcher.reset();
    pitch.reset();
    filter.reset();
    amp.reset();
}

EditorSection* EditorPanel::getSection (EditorSectionKind kind) const noexcept
{
    switch (kind)
    {
        case EditorSectionKind::amp:
            return amp.get();
        case EditorSectionKind::filter:
            return filter.get();
        case EditorSectionKind::pitch:
            return pitch.get();
    }
    return nullptr;
}

bool EditorPanel::hitTest (int x, int y)
{
    return editorPanelHits (flags, gearButton != nullptr && gearButton->isVisible(),
                            gearButton != nullptr ? gearButton->getBounds() : juce::Rectangle<int>(), { x, y },
                            SFZPanel::hitTest (x, y));
}

void EditorPanel::paint (juce::Graphics& g)
{
    SFZPanel::paint (g);
    const auto page = editorPanelPageOf (flags);
    if (page == EditorPanelPage::fx || page == EditorPanelPage::portamento)
        return;
    const auto l = computeEditorPanelLayout (getWidth(), getHeight(), getTitleHeight(), getScale());
    if (l.sectionContent.getWidth() <= 0 || l.sectionContent.getHeight() <= 0)
        return;
    paintSectionRowLabels (g, l.sectionContent, getScale(), flags.targetEnabled);
}

void EditorPanel::resized()
{
    const auto l = computeEditorPanelLayout (getWidth(), getHeight(), getTitleHeight(), getScale());
    if (gearButton)
        gearButton->setBounds (l.gearButton);
    if (l.sectionContent.getWidth() > 0 && l.sectionContent.getHeight() > 0)
        layoutEditorSections (l.sectionContent, getScale(), amp.get(), filter.get(), pitch.get());
    if (regionTable)
        regionTable->setBounds (l.regionTable);
    if (fxRack)
        fxRack->setBounds (l.page);
    if (portamento)
        portamento->setBounds (l.page);
}

void EditorPanel::setTargetEnabled (bool enabled)
{
    if (flags.targetEnabled == enabled)
        return;
    flags.targetEnabled = enabled;
    updateMouseInterception();
    updateSectionColours();
}

void EditorPanel::updateModulatorActivity()
{
    // Key tracking and glide have nothing to act on for a switched-off group or a drum note.
    const auto active = flags.targetEnabled && !flags.drumModeActive;
    if (keytrackPanel)
        keytrackPanel->setEnabledLook (active);
    if (keytrackColumn)
    {
        keytrackColumn->setEnabled (active);
        keytrackColumn->setInterceptsMouseClicks (active, active);
    }
    if (portamento)
        portamento->setControlsEnabled (active);
}

void EditorPanel::setDrumModeActive (bool drums)
{
    if (flags.drumModeActive == drums)
        return;
    flags.drumModeActive = drums;
    for (auto* s : { amp.get(), filter.get(), pitch.get() })
        if (s)
        {
            s->setDrumMode (drums);
            s->setMatrixLfoAndKeySourcesEnabled (!drums);
        }
    updatePageVisibility();
    updateMouseInterception();
    updateSectionColours();
}

void EditorPanel::showSoundPage()
{
    flags.regionEditorShown = false;
    flags.portamentoShown = false;
    flags.fxPage = 0;
    if (gearButton)
        gearButton->setToggleState (false, juce::dontSendNotification);
    applyPageChange();
}

void EditorPanel::showFxPage (int page)
{
    if (page == flags.fxPage)
        return;
    flags.fxPage = page;
    const auto rack = editorPanelRackOfFxPage (page);
    if (fxRack && rack >= 0 && fxRack->getRackType() != rack)
    {
        fxRack->setRackType (rack);
        fxRack->updateTitles();
        fxRack->applyRackStyle();
        fxRack->refreshSlots();
    }
    applyPageChange();
}

void EditorPanel::setPortamentoPageShown (bool shown)
{
    flags.portamentoShown = shown;
    if (shown)
    {
        flags.regionEditorShown = false;
        flags.fxPage = 0;
        if (gearButton)
            gearButton->setToggleState (false, juce::dontSendNotification);
    }
    applyPageChange();
}

void EditorPanel::setLibraryPageShown (bool shown)
{
    if (flags.libraryPageShown == shown)
        return;
    flags.libraryPageShown = shown;
    applyPageChange();
}

void EditorPanel::grabPageKeyboardFocus()
{
    if (!isShowing() && !isOnDesktop())
        return;
    if (regionTable && regionTable->isShowing())
        regionTable->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void EditorPanel::applyPageChange()
{
    updatePageVisibility();
    updateMouseInterception();
    repaint();
}

bool EditorPanel::isPortamentoPageVisible() const
{
    return portamento != nullptr && portamento->isVisible();
}

void EditorPanel::updatePageVisibility()
{
    const auto v = editorPanelVisibilityOf (flags);
    for (auto* s : { amp.get(), filter.get(), pitch.get() })
        if (s)
            s->setVisible (v.sections);
    if (modulationPanel)
        modulationPanel->setVisible (v.modulationPanel);
    if (regionTable)
        regionTable->setVisible (v.regionTable);
    if (fxRack)
        fxRack->setVisible (v.fxRack);
    if (portamento)
        portamento->setVisible (v.portamento);
    if (gearButton)
    {
        gearButton->setVisible (v.gearButton);
        gearButton->toFront (false);
    }
    showSecondaryTitle = v.secondaryCaption;
    repaint();
    if (onPageChanged)
        onPageChanged();
}

void EditorPanel::updateMouseInterception()
{
    const auto i = editorPanelInterceptionOf (flags);
    setInterceptsMouseClicks (i.panel, i.panel);
    if (modulationPanel)
        modulationPanel->setInterceptsMouseClicks (i.modulationPanel, i.modulationPanel);
}

void EditorPanel::setPortamentoState (const PortamentoControlState& state)
{
    if (portamento)
        portamento->setState (state);
}

void EditorPanel::setRegionRows (std::vector<RegionEditState> rows)
{
    if (regionTable)
        regionTable->setRows (std::move (rows));
    repaint();
}

void EditorPanel::settingsChanged()
{
    if (loading)
        return;
    updateFilterControlsActivity();
    if (onSoundSettingsChanged)
        onSoundSettingsChanged();
}

void EditorPanel::updateKeytrackAmounts()
{
    if (!keytrackPanel)
        return;
    const EditorSection* sections[] = { amp.get(), filter.get(), pitch.get() };
    for (int i = 0; i < 3; ++i)
        if (sections[i])
            keytrackPanel->getEditor (i).setTrackAmount (keytrackAmountOf (sections[i]->getState().routes, 9 + i));
}

void EditorPanel::updateFilterControlsActivity()
{
    if (!filter)
        return;
    // A cutoff at the top of its range means no filtering: its controls are drawn inactive.
    filterOpen = isFilterOpenAt (filter->getState().value0);
    filter->setDimmed (filterOpen);
}

void EditorPanel::updateFilterTypeCaption()
{
    if (filter)
        filter->setEnvelopeCaption (shownFilter == 0 ? "SVF" : "Ladder");
}

void EditorPanel::storeShownFilterState()
{
    if (!filter)
        return;
    const auto s = filter->getState();
    const auto f = (size_t)juce::jlimit (0, 1, shownFilter);
    storedFilters[f] = { s.value0, s.value1, s.value2, s.value3, s.option };
    storedEnvelopes[f] = s.envelope;
    storedRoutes[f] = s.routes;
}

void EditorPanel::setResonanceInDecibels (bool decibels)
{
    if (filter)
        filter->setResonanceInDecibels (decibels);
}

void EditorPanel::showStoredFilter (int f)
{
    if (!filter)
        return;
    const juce::ScopedValueSetter<bool> quiet (loading, true);
    f = juce::jlimit (0, 1, f);
    auto s = filter->getState();
    const auto& v = storedFilters[(size_t)f];
    s.value0 = v.cutoff;
    s.value1 = v.resonance;
    s.value2 = v.depth;
    s.value3 = v.slope;
    s.option = v.mode;
    s.envelope = storedEnvelopes[(size_t)f];
    s.routes = storedRoutes[(size_t)f];
    s.toggleIndex = f;
    filter->setState (s);
    setMixedValueFlags (mixedFlags);
    updateFilterTypeCaption();
    updateFilterControlsActivity();
}

void EditorPanel::setMixedValueFlags (const MixedValueFlags& flagsIn)
{
    mixedFlags = flagsIn;
    const auto& m = mixedFlags;
    using F = MixedValueFlags;
    const auto depthFlags = [&m] (std::size_t first)
    {
        std::array<bool, 6> d{};
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = m[first + i];
        return d;
    };
    const auto envelopeFlags = [&m] (std::size_t envelope)
    {
        std::array<bool, envelopeControlCount> e{};
        for (std::size_t i = 0; i < e.size(); ++i)
            e[i] = m[F::envelopes + envelope * e.size() + i];
        return e;
    };
    const auto setEnvelopeFlags = [] (EditorSection& section, const std::array<bool, envelopeControlCount>& e)
    {
        if (auto* envelope = section.getEnvelopePanel())
            envelope->getEditor().setMixedValueFlags (e);
    };
    if (amp)
    {
        amp->setMixedValueFlags ({ m[F::volume], m[F::pan], m[F::ampEnvelopeDelay], false },
                                 depthFlags (F::matrixDepths));
        amp->setSustainMixed (m[F::sustainPedal]);
        setEnvelopeFlags (*amp, envelopeFlags (0));
    }
    if (filter)
    {
        const auto f = (std::size_t)juce::jlimit (0, 1, shownFilter);
        const auto first = F::filters + f * 5;
        filter->setMixedValueFlags ({ m[first], m[first + 1], m[first + 2], m[first + 3] },
                                    depthFlags (F::matrixDepths + 6 * (1 + f)));
        setEnvelopeFlags (*filter, envelopeFlags (1 + f));
    }
    if (pitch)
    {
        pitch->setMixedValueFlags ({ m[F::coarseTune], m[F::fineTune], m[F::pitchEnvelopeDepth], m[F::pitchKeytrack] },
                                   depthFlags (F::matrixDepths + 18));
        setEnvelopeFlags (*pitch, envelopeFlags (3));
    }
    if (lfoSwitcher)
    {
        std::array<bool, 15> l{};
        for (std::size_t i = 0; i < l.size(); ++i)
            l[i] = m[F::lfos + i];
        lfoSwitcher->setMixedValueFlags (l);
    }
}

void EditorPanel::selectFilter (int f)
{
    storeShownFilterState();
    shownFilter = juce::jlimit (0, 1, f);
    showStoredFilter (shownFilter);
    updateFilterTypeCaption();
    if (!loading)
    {
        updateFilterControlsActivity();
        if (onSoundSettingsChanged)
            onSoundSettingsChanged();
    }
}

void EditorPanel::setEnvelopeOverrideFlags (bool ampFlag, bool filterFlag)
{
    if (amp)
        amp->setEnvelopeMismatch (ampFlag);
    if (filter)
        filter->setEnvelopeMismatch (filterFlag);
}

void EditorPanel::setGroupSoundSettings (const GroupSoundSettings& g, juce::NotificationType notification)
{
    loadGroupSoundSettings (g);
    if (notification != juce::dontSendNotification && onSoundSettingsChanged)
        onSoundSettingsChanged();
}

void EditorPanel::loadGroupSoundSettings (const GroupSoundSettings& g)
{
    const juce::ScopedValueSetter<bool> quiet (loading, true);
    if (amp)
    {
        EditorSectionState s;
        s.value0 = g.volumeDb;
        s.value1 = g.pan;
        s.value2 = g.ampEnvelopeDelay;
        s.sustainEnabled = g.sustainPedalEnabled;
        s.envelope = g.ampEnvelope;
        s.routes = g.ampMatrix;
        amp->setState (s);
    }
    storedFilters = g.filters;
    storedEnvelopes = g.filterEnvelopes;
    storedRoutes = { g.filter1Matrix, g.filter2Matrix };
    shownFilter = juce::jlimit (0, 1, g.selectedFilter);
    showStoredFilter (shownFilter);
    if (pitch)
    {
        EditorSectionState s;
        s.value0 = g.coarseTune;
        s.value1 = g.fineTune;
        s.value2 = g.pitchEnvelopeDepth;
        s.value3 = juce::jlimit (0, 200, g.pitchKeytrack);
        s.envelope = g.pitchEnvelope;
        s.routes = g.pitchMatrix;
        pitch->setState (s);
    }
    setEnvelopeOverrideFlags (g.ampEnvelopeMixed, g.filterEnvelopeMixed);
    if (lfoSwitcher)
    {
        LfoSwitcherState s;
        s.lfos = g.lfos;
        s.visibleIndex = g.lfoToggle;
        lfoSwitcher->setStates (s);
    }
    if (keytrackPanel)
    {
        KeytrackPanelState s;
        s.centres = g.keytrackCentres;
        s.visibleIndex = g.shownKeytrack;
        keytrackPanel->setValues (s);
    }
    // The selector columns' pages, not the panels' own visible fields, decide what is finally shown.
    if (lfoColumn)
        lfoColumn->setSelectedIndex (juce::jlimit (0, lfoColumn->getNumButtons() - 1, g.lfoToggle), false);
    if (lfoSwitcher)
        lfoSwitcher->setVisibleEditor (g.lfoToggle);
    if (keytrackColumn)
        keytrackColumn->setSelectedIndex (juce::jlimit (0, keytrackColumn->getNumButtons() - 1, g.keytrackToggle),
                                          false);
    if (keytrackPanel)
        keytrackPanel->setVisibleEditor (g.keytrackToggle);
    updateSectionColours();
    updateFilterControlsActivity();
    updateKeytrackAmounts();
}

GroupSoundSettings EditorPanel::getGroupSoundSettings()
{
    GroupSoundSettings g;
    if (amp)
    {
        const auto s = amp->getState();
        g.volumeDb = s.value0;
        g.pan = s.value1;
        g.ampEnvelopeDelay = s.value2;
        g.sustainPedalEnabled = s.sustainEnabled;
        g.ampEnvelope = s.envelope;
        g.ampMatrix = s.routes;
    }
    if (auto* e = amp ? amp->getEnvelopePanel() : nullptr)
        g.ampEnvelopeMixed = e->hasEnvelopeOverride();
    if (filter)
    {
        storeShownFilterState();
        const auto s = filter->getState();
        g.shownFilter = { s.value0, s.value1, s.value2, s.value3 };
        g.filters = storedFilters;
        g.filterEnvelopes = storedEnvelopes;
        g.filter1Matrix = storedRoutes[0];
        g.filter2Matrix = storedRoutes[1];
        g.selectedFilter = shownFilter;
    }
    if (auto* e = filter ? filter->getEnvelopePanel() : nullptr)
        g.filterEnvelopeMixed = e->hasEnvelopeOverride();
    if (pitch)
    {
        const auto s = pitch->getState();
        g.coarseTune = s.value0;
        g.fineTune = s.value1;
        g.pitchEnvelopeDepth = s.value2;
        g.pitchKeytrack = juce::jlimit (0, 200, juce::roundToInt (s.value3));
        g.pitchEnvelope = s.envelope;
        g.pitchMatrix = s.routes;
    }
    if (lfoSwitcher)
    {
        const auto s = lfoSwitcher->getStates();
        g.lfos = s.lfos;
    }
    if (keytrackPanel)
    {
        const auto s = keytrackPanel->getValues();
        g.keytrackCentres = s.centres;
        g.shownKeytrack = s.visibleIndex;
    }
    if (lfoColumn)
        g.lfoToggle = lfoColumn->getSelectedIndex();
    if (keytrackColumn)
        g.keytrackToggle = keytrackColumn->getSelectedIndex();
    return g;
}
} // namespace orvella::ui
