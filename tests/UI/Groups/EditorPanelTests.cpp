#include "UI/Groups/EditorPanel.h"
#include "../UiTestKit.h"

#include <random>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class EditorPanelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel = std::make_unique<EditorPanel> (juce::Colour (0xff151515), juce::Colour (0xff050505),
                                               juce::Colour (0xcc464646));
        panel->setBounds (0, 0, 900, 760);
        panel->onPageChanged = [this] { ++pageChanges; };
        panel->onSoundSettingsChanged = [this] { ++soundChanges; };
    }

    std::unique_ptr<EditorPanel> panel;
    int pageChanges = 0, soundChanges = 0;
};
} // namespace

TEST_F (EditorPanelTest, HostsRealChildrenAndSwitchesPages)
{
    auto* amp = panel->getSection (EditorSectionKind::amp);
    ASSERT_NE (amp, nullptr);
    ASSERT_NE (amp->getEnvelopePanel(), nullptr);
    EXPECT_EQ (amp->getEnvelopePanel()->getParentComponent(), panel.get());
    EXPECT_TRUE (amp->getEnvelopePanel()->isVisible());
    EXPECT_FALSE (amp->getEnvelopePanel()->getBounds().isEmpty());
    EXPECT_TRUE (panel->getModulationPanel()->isVisible());
    EXPECT_EQ (panel->getGearButton()->getName(), "Region Editor");

    clickCentre (*panel->getGearButton());
    EXPECT_TRUE (panel->getGearButton()->getToggleState());
    EXPECT_TRUE (panel->getRegionTable()->isVisible());
    EXPECT_FALSE (amp->getEnvelopePanel()->isVisible());
    EXPECT_EQ (panel->getRegionTable()->getBounds(),
               computeEditorPanelLayout (900, 760, panel->getTitleHeight(), 1.0f).regionTable);

    panel->setPortamentoPageShown (true);
    EXPECT_TRUE (panel->isPortamentoPageVisible());
    EXPECT_FALSE (panel->getRegionTable()->isVisible());
    EXPECT_FALSE (panel->getGearButton()->isVisible());

    panel->setDrumModeActive (true);
    EXPECT_FALSE (panel->isPortamentoPageVisible());
    EXPECT_TRUE (amp->getEnvelopePanel()->isVisible());
    EXPECT_FALSE (panel->getModulationPanel()->isVisible());

    const auto before = pageChanges;
    panel->showFxPage (2);
    EXPECT_TRUE (panel->getFxRack()->isVisible());
    EXPECT_EQ (panel->getFxRack()->getRackType(), 1);
    panel->showFxPage (2);
    EXPECT_EQ (pageChanges, before + 1);
    panel->showFxPage (0);
    EXPECT_EQ (panel->getFxRack()->getRackType(), 1);
    EXPECT_EQ (soundChanges, 0);
}

TEST_F (EditorPanelTest, SwitchedOffGroupLetsClicksThroughExceptTheGear)
{
    panel->setTargetEnabled (false);
    const auto gear = panel->getGearButton()->getBounds();
    EXPECT_FALSE (panel->hitTest (20, 400));
    EXPECT_TRUE (panel->hitTest (gear.getCentreX(), gear.getCentreY()));
    panel->showFxPage (1);
    EXPECT_TRUE (panel->hitTest (20, 400));
}

TEST_F (EditorPanelTest, RandomisedSettingsRoundTripRaisesNoCallback)
{
    std::mt19937 rng (2718);
    const auto uniform = [&rng] (double lo, double hi)
    { return std::uniform_real_distribution<double> (lo, hi) (rng); };
    const auto pick = [&rng] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    const auto envelope = [&]
    {
        GroupSoundSettings::EditorEnvelope e;
        e.attack = (float)uniform (0, 5);
        e.hold = (float)uniform (0, 5);
        e.decay1 = (float)uniform (0, 5);
        e.sustain1 = (float)uniform (0, 1);
        e.release = (float)uniform (0, 5);
        return e;
    };
    const auto routes = [&]
    {
        GroupSoundSettings::EditorMatrix m;
        m.source[0] = 5;
        m.destination[0] = 1;
        m.depth[0] = (float)pick (0, 100) / 100.0f;
        return m;
    };
    for (int round = 0; round < 8; ++round)
    {
        GroupSoundSettings g;
        g.volumeDb = pick (-40, 6);
        g.pan = pick (-100, 100);
        g.ampEnvelopeDelay = pick (0, 50) / 10.0;
        g.coarseTune = pick (-12, 12);
        g.fineTune = pick (-100, 100);
        g.pitchEnvelopeDepth = pick (-12, 12);
        g.pitchKeytrack = pick (0, 200);
        g.sustainPedalEnabled = pick (0, 1) == 1;
        for (auto& f : g.filters)
        {
            f.cutoff = pick (20, 20000);
            f.resonance = pick (0, 2000) / 100.0;
            f.depth = pick (-100, 100);
            f.slope = pick (0, 1) == 1 ? 24.0 : 12.0;
            f.mode = pick (0, 1);
        }
        g.ampEnvelope = envelope();
        g.filterEnvelopes = { envelope(), envelope() };
        g.pitchEnvelope = envelope();
        g.ampMatrix = routes();
        g.filter1Matrix = routes();
        g.filter2Matrix = routes();
        g.pitchMatrix = routes();
        for (auto& l : g.lfos)
        {
            l.waveformChoice = pick (1, 8);
            l.bipolar = pick (0, 1) == 1;
            l.freeRunning = pick (0, 1) == 1;
            l.rate = (float)pick (1, 2000) / 100.0f;
            l.delay = (float)pick (0, 100) / 10.0f;
            l.attack = (float)pick (0, 100) / 10.0f;
        }
        g.keytrackCentres = { (float)pick (0, 127) / 127.0f, (float)pick (0, 127) / 127.0f,
                              (float)pick (0, 127) / 127.0f };
        g.selectedFilter = pick (0, 1);
        g.lfoToggle = pick (0, 4);
        g.keytrackToggle = pick (0, 2);
        g.shownKeytrack = g.keytrackToggle;
        g.ampEnvelopeMixed = pick (0, 1) == 1;
        g.filterEnvelopeMixed = pick (0, 1) == 1;
        const auto& shown = g.filters[(size_t)g.selectedFilter];
        g.shownFilter = { shown.cutoff, shown.resonance, shown.depth, shown.slope };

        SCOPED_TRACE (round);
        panel->setGroupSoundSettings (g);
        const auto back = panel->getGroupSoundSettings();
        EXPECT_EQ (soundChanges, 0);
        EXPECT_DOUBLE_EQ (back.volumeDb, g.volumeDb);
        EXPECT_DOUBLE_EQ (back.pan, g.pan);
        EXPECT_DOUBLE_EQ (back.ampEnvelopeDelay, g.ampEnvelopeDelay);
        EXPECT_DOUBLE_EQ (back.coarseTune, g.coarseTune);
        EXPECT_DOUBLE_EQ (back.fineTune, g.fineTune);
        EXPECT_DOUBLE_EQ (back.pitchEnvelopeDepth, g.pitchEnvelopeDepth);
        EXPECT_EQ (back.pitchKeytrack, g.pitchKeytrack);
        EXPECT_EQ (back.sustainPedalEnabled, g.sustainPedalEnabled);
        for (size_t f = 0; f < 2; ++f)
        {
            EXPECT_DOUBLE_EQ (back.filters[f].cutoff, g.filters[f].cutoff);
            EXPECT_DOUBLE_EQ (back.filters[f].resonance, g.filters[f].resonance);
            EXPECT_DOUBLE_EQ (back.filters[f].depth, g.filters[f].depth);
            EXPECT_DOUBLE_EQ (back.filters[f].slope, g.filters[f].slope);
            EXPECT_DOUBLE_EQ (back.filters[f].mode, g.filters[f].mode);
            EXPECT_FLOAT_EQ (back.filterEnvelopes[f].sustain1, g.filterEnvelopes[f].sustain1);
        }
        EXPECT_DOUBLE_EQ (back.shownFilter.cutoff, g.shownFilter.cutoff);
        EXPECT_FLOAT_EQ (back.ampEnvelope.attack, g.ampEnvelope.attack);
        EXPECT_FLOAT_EQ (back.pitchEnvelope.release, g.pitchEnvelope.release);
        EXPECT_EQ (back.ampMatrix.depth, g.ampMatrix.depth);
        EXPECT_EQ (back.filter1Matrix.depth, g.filter1Matrix.depth);
        EXPECT_EQ (back.filter2Matrix.depth, g.filter2Matrix.depth);
        EXPECT_EQ (back.pitchMatrix.depth, g.pitchMatrix.depth);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (back.lfos[i].waveformChoice, g.lfos[i].waveformChoice);
            EXPECT_EQ (back.lfos[i].bipolar, g.lfos[i].bipolar);
            EXPECT_EQ (back.lfos[i].freeRunning, g.lfos[i].freeRunning);
            EXPECT_FLOAT_EQ (back.lfos[i].rate, g.lfos[i].rate);
            EXPECT_FLOAT_EQ (back.lfos[i].delay, g.lfos[i].delay);
            EXPECT_FLOAT_EQ (back.lfos[i].attack, g.lfos[i].attack);
        }
        EXPECT_EQ (back.keytrackCentres, g.keytrackCentres);
        EXPECT_EQ (back.selectedFilter, g.selectedFilter);
        EXPECT_EQ (back.lfoToggle, g.lfoToggle);
        EXPECT_EQ (back.keytrackToggle, g.keytrackToggle);
        EXPECT_EQ (back.shownKeytrack, g.shownKeytrack);
        EXPECT_EQ (back.ampEnvelopeMixed, g.ampEnvelopeMixed);
        EXPECT_EQ (back.filterEnvelopeMixed, g.filterEnvelopeMixed);
    }
}

TEST_F (EditorPanelTest, LoadClampsAndDerivedDisplays)
{
    struct Case
    {
        float rate, centre;
        double cutoff;
        int filterIndex;
        juce::String note;
        float loadedRate;
        bool open;
        int shownFilter;
    };
    const Case cases[] = {
        { 0.0f, 0.5f, 19999.0, 0, "E4", 0.01f, true, 0 },
        // the Cutoff knob moves in whole hertz
        { 50.0f, 2.0f, 19998.0, 5, "G9", 20.0f, false, 1 },
        { 3.0f, 0.0f, 20000.0, -1, "C-1", 3.0f, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        GroupSoundSettings g;
        g.lfos[0].rate = c.rate;
        g.keytrackCentres[0] = c.centre;
        g.selectedFilter = c.filterIndex;
        g.filters[(size_t)c.shownFilter].cutoff = c.cutoff;
        panel->setGroupSoundSettings (g);
        const auto back = panel->getGroupSoundSettings();
        EXPECT_FLOAT_EQ (back.lfos[0].rate, c.loadedRate);
        EXPECT_EQ (back.selectedFilter, c.shownFilter);
        EXPECT_EQ (panel->isShownFilterOpen(), c.open);
        EXPECT_EQ (panel->getKeytrackPanel()->getEditor (0).getCentreControl().getValueText(), c.note);
        EXPECT_EQ (panel->getSection (EditorSectionKind::filter)->getEnvelopePanel()->getParentComponent(),
                   panel.get());
    }
    EXPECT_EQ (soundChanges, 0);
}

TEST_F (EditorPanelTest, FilterSwitchKeepsBothFiltersAndReportsOnce)
{
    GroupSoundSettings g;
    g.filters[0].cutoff = 500.0;
    g.filters[1].cutoff = 3000.0;
    panel->setGroupSoundSettings (g);
    panel->selectFilter (1);
    EXPECT_EQ (soundChanges, 1);
    panel->selectFilter (0);
    const auto back = panel->getGroupSoundSettings();
    EXPECT_DOUBLE_EQ (back.filters[0].cutoff, 500.0);
    EXPECT_DOUBLE_EQ (back.filters[1].cutoff, 3000.0);
    EXPECT_DOUBLE_EQ (back.shownFilter.cutoff, 500.0);
}

TEST_F (EditorPanelTest, KeytrackAmountSumsKeyRoutesClamped)
{
    struct Case
    {
        std::array<float, 3> depths;
        std::array<int, 3> destinations;
        float amount;
    };
    const Case cases[] = {
        { { 1.0f, 1.0f, 0.5f }, { 1, 2, 1000 }, 1.0f },     // two full routes clamp to 1, not 2
        { { 1.0f, 0.25f, 0.5f }, { 1, 1, 1000 }, 0.5f },    // 1 + (-0.5)
        { { 0.0f, 1.0f, 1.0f }, { 1, 1000, 1000 }, -1.0f }, // routes to no destination do not count
        { { -3.0f, 0.5f, 0.5f }, { 2, 1, 1 }, -1.0f },      // a depth below 0 counts as 0
    };
    for (const auto& c : cases)
    {
        GroupSoundSettings g;
        for (size_t i = 0; i < 3; ++i)
        {
            g.filter1Matrix.source[i] = 10; // the filter matrix's Key source
            g.filter1Matrix.destination[i] = c.destinations[i];
            g.filter1Matrix.depth[i] = c.depths[i];
        }
        panel->setGroupSoundSettings (g);
        EXPECT_FLOAT_EQ (panel->getKeytrackPanel()->getEditor (1).getTrackAmount(), c.amount);
        EXPECT_FLOAT_EQ (panel->getKeytrackPanel()->getEditor (0).getTrackAmount(), 0.0f);
    }
}

TEST_F (EditorPanelTest, MixedFlagsMarkControlsAndFollowTheShownFilter)
{
    MixedValueFlags m;
    m.values[MixedValueFlags::volume] = true;
    m.values[MixedValueFlags::filters + 5] = true; // filter 2 cutoff
    m.values[MixedValueFlags::fineTune] = true;
    m.values[MixedValueFlags::lfos + 3] = true; // LFO 2 rate
    panel->setMixedValueFlags (m);
    const auto* amp = panel->getSection (EditorSectionKind::amp);
    const auto* filter = panel->getSection (EditorSectionKind::filter);
    const auto* pitch = panel->getSection (EditorSectionKind::pitch);
    struct Case
    {
        const SFZKnob* knob;
        bool mixed;
    };
    for (const auto& c : { Case{ amp->knob (0), true }, Case{ amp->knob (1), false }, Case{ filter->knob (0), false },
                           Case{ pitch->knob (1), true }, Case{ pitch->knob (0), false } })
        EXPECT_EQ (c.knob->isMixedValue(), c.mixed);

    panel->selectFilter (1);
    EXPECT_TRUE (filter->knob (0)->isMixedValue());
    panel->selectFilter (0);
    EXPECT_FALSE (filter->knob (0)->isMixedValue());
}

TEST_F (EditorPanelTest, DrumModeDropsKeyRoutesAndRegionFocusIsForwarded)
{
    GroupSoundSettings g;
    g.filter1Matrix.source[0] = 10; // Key
    g.filter1Matrix.destination[0] = 1;
    panel->setGroupSoundSettings (g);
    panel->setDrumModeActive (true);
    EXPECT_EQ (panel->getGroupSoundSettings().filter1Matrix.source[0], 1);

    std::vector<RegionEditState> rows (3);
    for (int i = 0; i < 3; ++i)
        rows[(size_t)i].regionIndex = 10 + i;
    panel->setRegionRows (rows);
    std::vector<int> focused;
    panel->onRegionFocused = [&focused] (const RegionEditState& s) { focused.push_back (s.regionIndex); };
    panel->selectRegionById (99);
    EXPECT_TRUE (focused.empty());
    EXPECT_FALSE (panel->getSelectedRegionState().has_value());
    panel->selectRegionById (11);
    EXPECT_EQ (focused, std::vector<int> ({ 11 }));
    ASSERT_TRUE (panel->getSelectedRegionState().has_value());
    EXPECT_EQ (panel->getSelectedRegionState()->regionIndex, 11);
    EXPECT_EQ (soundChanges, 0);
}

TEST_F (EditorPanelTest, ScaleReachesTheGearAndThePages)
{
    applyUiScale (*panel, 2.0f);
    const auto l = computeEditorPanelLayout (900, 760, panel->getTitleHeight(), 2.0f);
    EXPECT_EQ (panel->getGearButton()->getBounds(), l.gearButton);
    EXPECT_EQ (panel->getPortamentoPanel()->getBounds(), l.page);
    EXPECT_EQ (panel->getFxRack()->getBounds(), l.page);
    applyUiScale (*panel, 9.0f);
    EXPECT_FLOAT_EQ (panel->getScale(), 2.0f);
}

namespace
{
template <typename T> std::vector<T*> descendantsOfType (juce::Component& parent)
{
    std::vector<T*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        for (auto* deeper : descendantsOfType<T> (*child))
            found.push_back (deeper);
    }
    return found;
}
} // namespace

// Each numbered button of a switcher box shows that box's editor and no other, and reports the change once.
TEST_F (EditorPanelTest, SelectorButtonsShowOneEditorOfTheirBox)
{
    ORVELLA_REQUIRE_DESKTOP();
    // The panel owns the modulators frame; the main view places it beside the panel.
    auto& modulators = *panel->getModulationPanel();
    DesktopWindow window (320, 420);
    window.content().addAndMakeVisible (modulators);
    modulators.setBounds (0, 0, 320, 420);
    ASSERT_TRUE (window.waitUntilFocused());

    const auto lfoBoxes = descendantsOfType<LfoSwitcherPanel> (modulators);
    const auto columns = descendantsOfType<SectionToggleColumn> (modulators);
    ASSERT_EQ (lfoBoxes.size(), 1u);
    ASSERT_NE (panel->getKeytrackPanel(), nullptr);
    const auto columnWith = [&] (int buttons) -> SectionToggleColumn*
    {
        for (auto* column : columns)
            if (column->getNumButtons() == buttons && column->isShowing())
                return column;
        return nullptr;
    };

    struct Box
    {
        const char* name;
        SectionToggleColumn* column;
        std::function<int()> shown;
        std::function<bool (int)> editorVisible;
        int count;
    };
    auto& lfos = *lfoBoxes.front();
    auto& keytrack = *panel->getKeytrackPanel();
    const Box boxes[] = {
        { "LFOs", columnWith (5), [&] { return lfos.getVisibleEditor(); },
          [&] (int i) { return lfos.getEditor (i).isVisible(); }, 5 },
        { "key tracking", columnWith (3), [&] { return keytrack.getVisibleEditor(); },
          [&] (int i) { return keytrack.getEditor (i).isVisible(); }, 3 },
    };
    for (const auto& box : boxes)
    {
        ASSERT_NE (box.column, nullptr) << box.name;
        // From the last button down, so every click changes the shown editor.
        for (int pressed = box.count - 1; pressed >= 0; --pressed)
        {
            const auto before = soundChanges;
            auto* button = box.column->getButton (pressed);
            ASSERT_NE (button, nullptr);
            window.click (modulators.getLocalArea (button, button->getLocalBounds()).getCentre());
            EXPECT_EQ (box.column->getSelectedIndex(), pressed) << box.name;
            EXPECT_EQ (box.shown(), pressed) << box.name;
            for (int i = 0; i < box.count; ++i)
                EXPECT_EQ (box.editorVisible (i), i == pressed) << box.name << " editor " << i << " after " << pressed;
            EXPECT_EQ (soundChanges, before + 1) << box.name;
        }
    }
    window.content().removeChildComponent (&modulators);
}

// The LFO texts grey with a switched-off group; the key-tracking ones with drum mode as well.
TEST_F (EditorPanelTest, ModulatorTextsGreyWithTheGroupAndKeyTrackingWithDrumMode)
{
    auto& modulators = *panel->getModulationPanel();
    const auto lfoBoxes = descendantsOfType<LfoSwitcherPanel> (modulators);
    ASSERT_EQ (lfoBoxes.size(), 1u);
    ASSERT_NE (panel->getKeytrackPanel(), nullptr);
    auto& lfoField = lfoBoxes.front()->getEditor (0).getDelayControl();
    auto& keytrackField = panel->getKeytrackPanel()->getEditor (1).getCentreControl();
    // The brightest pixel inside the outline: the texts.
    const auto textInk = [] (EnvelopeParameterControl& field)
    {
        field.setSize (120, 26);
        const auto image = paintComponent (field).getClippedImage (field.getLocalBounds().reduced (4));
        int brightest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                brightest = juce::jmax (brightest, c.getRed() + c.getGreen() + c.getBlue());
            }
        return brightest;
    };
    const auto lfoLively = textInk (lfoField), keytrackLively = textInk (keytrackField);

    struct Case
    {
        const char* name;
        bool targetEnabled, drums;
        bool lfoGreyed, keytrackGreyed;
    };
    const Case cases[] = {
        { "switched-off group", false, false, true, true },
        { "drum mode", true, true, false, true },
        { "back on", true, false, false, false },
    };
    for (const auto& c : cases)
    {
        panel->setTargetEnabled (c.targetEnabled);
        panel->setDrumModeActive (c.drums);
        EXPECT_EQ (textInk (lfoField) < lfoLively - 90, c.lfoGreyed) << c.name;
        EXPECT_EQ (textInk (keytrackField) < keytrackLively - 90, c.keytrackGreyed) << c.name;
    }
}
