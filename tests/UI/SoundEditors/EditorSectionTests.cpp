#include "UI/Common/UiScale.h"
#include "UI/SoundEditors/EditorSection.h"
#include "UI/SoundEditors/EditorSectionLayout.h"
#include "UI/SoundEditors/ModulationPanel.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class EditorSectionTest : public UiTest
{
protected:
    void TearDown() override { closeOpenValueEditor(); }

    std::unique_ptr<EditorSection> makeCounted (EditorSectionKind kind)
    {
        auto section = makeEditorSection (kind);
        section->setValueChangeCallback ([this] { ++changes; });
        section->setEnvelopeChangeCallback ([this] { ++changes; });
        section->setMatrixCallbacks ([this] { ++changes; }, [this] { ++changes; });
        section->setFilterChoiceCallback ([this] (int) { ++changes; });
        section->addTo (host);
        return section;
    }

    juce::Component host;
    int changes = 0;
};
} // namespace

TEST_F (EditorSectionTest, StatesRoundTripSilently)
{
    for (const auto kind : { EditorSectionKind::amp, EditorSectionKind::filter, EditorSectionKind::pitch })
    {
        auto section = makeCounted (kind);
        EditorSectionState state;
        state.value0 = kind == EditorSectionKind::filter ? 2500.0 : -3.0;
        state.value1 = 5.0;
        // The pitch depth beyond its drag range; the filter depth in whole steps.
        state.value2 = kind == EditorSectionKind::pitch ? 60.0 : (kind == EditorSectionKind::filter ? 40.0 : 0.5);
        state.value3 = kind == EditorSectionKind::filter ? 24.0 : 150.0;
        state.option = 1.0;
        state.envelope.attack = 0.3f;
        state.routes.source[2] = 6;
        state.routes.destination[2] = 1;
        state.routes.depth[2] = 0.2f;
        state.toggleIndex = 7;
        state.sustainEnabled = false;
        section->setState (state);
        const auto got = section->getState();
        EXPECT_EQ (changes, 0) << (int)kind;
        EXPECT_DOUBLE_EQ (got.value0, state.value0);
        EXPECT_DOUBLE_EQ (got.value2, state.value2);
        EXPECT_FLOAT_EQ (got.envelope.attack, 0.3f);
        EXPECT_EQ (got.routes.source[2], 6);
        EXPECT_FLOAT_EQ (got.routes.depth[2], 0.2f);
        if (kind == EditorSectionKind::filter)
        {
            EXPECT_DOUBLE_EQ (got.value3, 24.0);
            EXPECT_DOUBLE_EQ (got.option, 1.0);
            EXPECT_EQ (got.toggleIndex, 1);
        }
        if (kind == EditorSectionKind::pitch)
        {
            EXPECT_DOUBLE_EQ (got.value3, 150.0);
        }
        if (kind == EditorSectionKind::amp)
        {
            EXPECT_FALSE (got.sustainEnabled);
        }
    }
}

TEST_F (EditorSectionTest, TheSlopeDecidesWhetherBandPassExists)
{
    auto section = makeCounted (EditorSectionKind::filter);
    auto* type = section->getTypeToggle();
    auto* slope = section->getSlopeToggle();
    type->setSelectedId (filter_options::bandPass, true);
    EXPECT_EQ (changes, 1);
    slope->setSelectedId (24, true);
    EXPECT_EQ (type->getSelectedId(), filter_options::lowPass) << "band-pass becomes low-pass";
    EXPECT_FALSE (type->getOptions()[2].enabled);
    EXPECT_EQ (changes, 2) << "the slope's one callback reports both";
    slope->setSelectedId (12, true);
    EXPECT_TRUE (type->getOptions()[2].enabled);
    EXPECT_EQ (type->getSelectedId(), filter_options::lowPass) << "not selected again";

    struct Row
    {
        double value3;
        double slope;
    };
    for (const auto row : { Row{ 17.6, 24.0 }, Row{ 17.4, 12.0 } })
    {
        EditorSectionState state;
        state.value3 = row.value3;
        state.option = 2.0;
        section->setState (state);
        EXPECT_DOUBLE_EQ (section->getState().value3, row.slope) << row.value3;
        EXPECT_DOUBLE_EQ (section->getState().option, row.slope > 12.0 ? 0.0 : 2.0) << row.value3;
    }
}

TEST_F (EditorSectionTest, TypedKnobTextsAndModes)
{
    auto filter = makeCounted (EditorSectionKind::filter);
    filter->knob (0)->setBounds (0, 0, 80, 100);
    EXPECT_EQ (filter->knob (0)->getValueText(), "20.0 kHz");
    filter->setDimmed (true);
    EXPECT_EQ (filter->knob (0)->getValueText(), "Off");
    EXPECT_NE (filter->knob (1)->getValueText(), "Off");
    EXPECT_NEAR (filter->getMatrixPanel()->getEditor().getAlpha(), 0.38f, 0.005f);
    EXPECT_TRUE (filter->getEnvelopePanel()->isDimmed());
    filter->setDimmed (false);
    EXPECT_EQ (filter->knob (0)->getValueText(), "20.0 kHz");

    auto amp = makeCounted (EditorSectionKind::amp);
    EXPECT_EQ (amp->getState().routes.source[0], 5) << "velocity to volume from the start";
    EXPECT_EQ (amp->knob (0)->getValueText(), "-6.0 dB");
    amp->setSustainMixed (true);
    EXPECT_EQ (amp->getSustainBox()->getSelectedId(), 0);
    EXPECT_EQ (amp->getSustainBox()->getTextWhenNothingSelected(), "Mixed");
    EXPECT_TRUE (amp->getState().sustainEnabled) << "the stored flag while mixed";
    amp->setSustainMixed (false);
    amp->setDrumMode (true);
    EXPECT_EQ (amp->getSustainBox()->getSelectedId(), 0);
    EXPECT_EQ (amp->getSustainBox()->getTextWhenNothingSelected(), "Disabled");
    EXPECT_FALSE (amp->getSustainBox()->isEnabled());
    amp->setDrumMode (false);
    EXPECT_EQ (amp->getSustainBox()->getText(), "Enabled");

    auto pitch = makeCounted (EditorSectionKind::pitch);
    auto* track = pitch->getPitchTrackControl();
    pitch->setDrumMode (true);
    EXPECT_EQ (track->getValueText(), "Normal");
    EXPECT_FALSE (track->isEnabled());
    pitch->setDrumMode (false);
    track->setBounds (0, 0, 80, 26);
    ASSERT_TRUE (typeIntoValueEditor (*track, { 5.0f, 5.0f }, "250"));
    EXPECT_DOUBLE_EQ (pitch->getState().value3, 200.0);
    EXPECT_EQ (changes, 1);
}

TEST_F (EditorSectionTest, EveryLoadingSetterStaysSilent)
{
    // The owners load values through these setters; none may report an edit back.
    struct Row
    {
        const char* what;
        std::function<void (int&)> load;
    };
    const Row rows[] = {
        { "EnvelopeEditor::setShape",
          [] (int& raised)
          {
              EnvelopeEditor editor;
              editor.onShapeChange = [&] (const EnvelopeShape&) { ++raised; };
              EnvelopeShape shape;
              shape.decay2 = 3.0f;
              shape.sustain1 = 3.0f;
              editor.setShape (shape);
          } },
        { "ModulationMatrixEditor::setRoutes",
          [] (int& raised)
          {
              ModulationMatrixEditor editor (ModulationDestinationGroup::filter);
              editor.onRoutesChange = editor.onRoutingChange = [&] { ++raised; };
              ModulationRouteSet set;
              set.source = { 0, 2, 6, 9, 228, 101 };
              set.destination = { 1, 4, 7, 1000, 3, 0 };
              editor.setRoutes (set);
              editor.setFilterIndex (1);
              editor.setLfoAndKeySourcesEnabled (false);
          } },
        { "EditorSection::setState",
          [] (int& raised)
          {
              for (const auto kind : { EditorSectionKind::amp, EditorSectionKind::filter, EditorSectionKind::pitch })
              {
                  auto section = makeEditorSection (kind);
                  section->setValueChangeCallback ([&] { ++raised; });
                  section->setEnvelopeChangeCallback ([&] { ++raised; });
                  section->setMatrixCallbacks ([&] { ++raised; }, [&] { ++raised; });
                  section->setFilterChoiceCallback ([&] (int) { ++raised; });
                  EditorSectionState state;
                  state.value0 = 1e9;
                  state.value3 = 30.0;
                  state.option = 2.0;
                  state.toggleIndex = 1;
                  section->setState (state);
                  section->setDrumMode (true);
                  section->setSustainMixed (true);
              }
          } },
        { "LfoEditor::setSettings",
          [] (int& raised)
          {
              LfoEditor editor;
              editor.onChange = [&] { ++raised; };
              LfoSettings lfo;
              lfo.waveformChoice = 5;
              lfo.freeRunning = true;
              lfo.bipolar = false;
              lfo.rate = 50.0f;
              editor.setSettings (lfo);
          } },
        { "LfoSwitcherPanel::setStates",
          [] (int& raised)
          {
              LfoSwitcherPanel panel (juce::Colours::grey);
              for (int i = 0; i < 5; ++i)
                  panel.getEditor (i).onChange = [&] { ++raised; };
              LfoSwitcherState state;
              state.visibleIndex = 3;
              panel.setStates (state);
          } },
        { "KeytrackPanel::setValues",
          [] (int& raised)
          {
              KeytrackPanel panel (juce::Colours::grey);
              for (int i = 0; i < 3; ++i)
                  panel.getEditor (i).onChange = [&] { ++raised; };
              KeytrackPanelState state;
              state.centres = { 0.0f, 1.0f, 2.0f };
              panel.setValues (state);
              panel.getEditor (0).setTrackAmount (0.5f);
          } },
        { "FilterOptionToggle::setOptions",
          [] (int& raised)
          {
              FilterOptionToggle toggle;
              toggle.onChange = [&] { ++raised; };
              toggle.setOptions (filter_options::types());
              toggle.setSelectedId (2, false);
              toggle.setOptions (filter_options::slopes());
              toggle.setOptionEnabled (12, false);
          } },
        { "SectionToggleColumn::setSelectedIndex",
          [] (int& raised)
          {
              SectionToggleColumn column (5, juce::Colours::grey);
              column.onSelectionChanged = [&] (int) { ++raised; };
              column.setSelectedIndex (3, false);
          } },
    };
    for (const auto& row : rows)
    {
        int raised = 0;
        row.load (raised);
        pumpFor (5);
        EXPECT_EQ (raised, 0) << row.what;
    }
}

TEST_F (EditorSectionTest, PaintsItsPanelsAtSeveralScales)
{
    auto filter = makeEditorSection (EditorSectionKind::filter);
    for (const auto scale : { 0.75f, 1.0f, 1.5f })
    {
        setUiScale (*filter->getTypeToggle(), scale);
        filter->getTypeToggle()->setBounds (0, 0, 90, 22);
        filter->setDimmed (false);
        const auto lively = paintComponent (*filter->getTypeToggle());
        filter->setDimmed (true);
        EXPECT_FALSE (imagesNear (lively, paintComponent (*filter->getTypeToggle()))) << scale;
    }
}

TEST_F (EditorSectionTest, RowsAreLaidOutInsideTheSoundArea)
{
    auto amp = makeEditorSection (EditorSectionKind::amp);
    auto filter = makeEditorSection (EditorSectionKind::filter);
    auto pitch = makeEditorSection (EditorSectionKind::pitch);
    const juce::Rectangle<int> area (0, 0, 1100, 620);
    layoutEditorSections (area, 1.0f, amp.get(), filter.get(), pitch.get());

    // Row height (620 - 20) / 3 = 200; knobs min ((200 - 8) / 2, 115) = 96 at x 24 + 58.
    EXPECT_EQ (amp->knob (0)->getBounds(), juce::Rectangle<int> (82, 20 + 15 + 0 + 4, 96, 96));
    EXPECT_EQ (pitch->knob (1)->getX(), 82);
    for (auto* section : { amp.get(), filter.get(), pitch.get() })
    {
        const auto envelope = section->getEnvelopePanel()->getBounds();
        const auto matrix = section->getMatrixPanel()->getBounds();
        EXPECT_FALSE (envelope.isEmpty());
        EXPECT_FALSE (matrix.isEmpty());
        EXPECT_LE (envelope.getRight(), section->knob (2)->getX()) << "envelope, then the third knob";
        EXPECT_LE (section->knob (2)->getRight(), matrix.getX());
        EXPECT_LE (matrix.getRight(), area.getRight() - 24);
    }
    EXPECT_FALSE (filter->getFilterChoice()->getBounds().isEmpty());

    layoutEditorSections ({ 0, 0, 240, 620 }, 1.0f, amp.get(), filter.get(), pitch.get());
    EXPECT_TRUE (amp->getEnvelopePanel()->getBounds().isEmpty() || amp->knob (2)->getBounds().isEmpty());
    EXPECT_EQ (amp->knob (0)->getX(), 82) << "the first knobs keep their places";

    const auto labels = paintImage (1100, 620,
                                    [] (juce::Graphics& g) {
                                        paintSectionRowLabels (g, { 0, 0, 1100, 620 }, 1.0f, true);
                                    });
    const auto off = paintImage (1100, 620,
                                 [] (juce::Graphics& g) {
                                     paintSectionRowLabels (g, { 0, 0, 1100, 620 }, 1.0f, false);
                                 });
    EXPECT_FALSE (imagesNear (labels, off));
    const auto grey = greyedAccent (juce::Colour (0xff7f2a2a));
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    writeSnapshot (labels, "SectionRowLabels");
}
