#include "ModulationPanel.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiScale.h"

#include "../Common/UiRounding.h"

namespace orvella::ui
{
LfoSwitcherPanel::LfoSwitcherPanel (juce::Colour accent) : SwitcherPanel (accent)
{
    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->setTitle ("LFO " + juce::String (i + 1));
}

void LfoSwitcherPanel::setStates (const LfoSwitcherState& state)
{
    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->setSettings (state.lfos[i]);
    setVisibleEditor (state.visibleIndex);
}

LfoSwitcherState LfoSwitcherPanel::getStates() const
{
    LfoSwitcherState state;
    for (size_t i = 0; i < editors.size(); ++i)
        state.lfos[i] = editors[i]->getSettings();
    state.visibleIndex = getVisibleEditor();
    return state;
}

void LfoSwitcherPanel::setMixedValueFlags (const std::array<bool, 15>& mixedFlags)
{
    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->setMixedValueFlags (mixedFlags[3 * i], mixedFlags[3 * i + 1], mixedFlags[3 * i + 2]);
}

namespace
{
void placeWithColumn (juce::Rectangle<int> half, int columnWidth, float s, juce::Rectangle<int>& column,
                      juce::Rectangle<int>& panel)
{
    const auto w = juce::jmin (columnWidth, half.getWidth());
    const auto h = juce::jmin (scaledLength (24.0f, s), half.getHeight());
    column = { half.getRight() - w, half.getY(), w, h };
    const auto offset = juce::jmin (h + scaledLength (4.0f, s), half.getHeight());
    panel = half.withTrimmedTop (offset);
}
} // namespace

ModulationPanelLayout computeModulationPanelLayout (juce::Rectangle<int> bounds, int titleHeight, float scale)
{
    const auto s = clampUiScale (scale);
    const auto P = [s] (float v) { return scaledLength (v, s); };
    ModulationPanelLayout layout;
    auto content = bounds.reduced (P (8.0f));
    content.removeFromTop (juce::jmin (titleHeight, content.getHeight()));
    content = content.reduced (P (4.0f));
    content.setSize (juce::jmax (0, content.getWidth()), juce::jmax (0, content.getHeight()));
    layout.content = content;
    if (content.getWidth() <= 0 || content.getHeight() <= 0)
        return layout;

    const auto gap = P (16.0f);
    const auto half = juce::jmax (0, (content.getHeight() - gap) / 2);
    const juce::Rectangle<int> upper (content.getX(), content.getY(), content.getWidth(),
                                      juce::jmin (content.getHeight(), half));
    const auto remaining = content.getHeight() - upper.getHeight();
    const auto lowerGap = juce::jmin (gap, remaining);
    const juce::Rectangle<int> lower (content.getX(), upper.getBottom() + lowerGap, content.getWidth(),
                                      juce::jmin (remaining - lowerGap, half));
    placeWithColumn (upper, P (168.0f), s, layout.lfoColumn, layout.lfoPanel);
    placeWithColumn (lower, P (100.0f), s, layout.keytrackColumn, layout.keytrackPanel);
    return layout;
}

ModulationPanel::ModulationPanel (LfoSwitcherPanel& lfoPanel, KeytrackPanel& keytrackPanel,
                                  SectionToggleColumn& lfoToggles, SectionToggleColumn& keytrackToggles)
    : SFZPanel (palette::panelBackground, palette::glowOutline, palette::glowHighlight)
    , lfos (lfoPanel)
    , keytrack (keytrackPanel)
    , lfoColumn (lfoToggles)
    , keytrackColumn (keytrackToggles)
{
    setPanelTitle ("Modulators");
    repaint();
    lfoColumn.setHorizontal();
    keytrackColumn.setHorizontal();
    addAndMakeVisible (lfoColumn);
    addAndMakeVisible (lfos);
    addAndMakeVisible (keytrackColumn);
    addAndMakeVisible (keytrack);
}

ModulationPanelLayout ModulationPanel::getLayout() const
{
    return computeModulationPanelLayout (getLocalBounds(), getTitleHeight(), getScale());
}

void ModulationPanel::resized()
{
    const auto layout = getLayout();
    lfoColumn.setBounds (layout.lfoColumn);
    lfos.setBounds (layout.lfoPanel);
    keytrackColumn.setBounds (layout.keytrackColumn);
    keytrack.setBounds (layout.keytrackPanel);
}

void ModulationPanel::paint (juce::Graphics& g)
{
    SFZPanel::paint (g);
    const auto content = getLayout().content;
    if (content.isEmpty())
        return;
    const auto s = getScale();
    const auto P = [s] (float v) { return scaledLength (v, s); };
    const auto y = roundHalfAwayFromZero (content.getY() + content.getHeight() / 2.0 + 0.5);
    const auto grey = palette::disabledText;
    juce::ColourGradient fade (grey.withAlpha ((juce::uint8)0), (float)content.getX(), 0.0f,
                               grey.withAlpha ((juce::uint8)0), (float)content.getRight(), 0.0f, false);
    fade.addColour (0.12, grey.withAlpha ((juce::uint8)0x6b));
    fade.addColour (0.88, grey.withAlpha ((juce::uint8)0x6b));
    g.setGradientFill (fade);
    g.fillRect (content.getX(), y, content.getWidth(), 1);

    g.setColour (palette::text.withAlpha ((juce::uint8)0x9e));
    g.setFont (bodyFont (s, juce::Font::bold));
    g.drawText ("LFO", content.getX(), content.getY(), juce::jmax (1, content.getWidth() - P (172.0f)), P (24.0f),
                juce::Justification::centredLeft, false);
    g.drawText ("KEYTRACK", content.getX(), content.getY() + content.getHeight() / 2 + P (8.0f),
                juce::jmax (1, content.getWidth() - P (104.0f)), P (24.0f), juce::Justification::centredLeft, false);
}

EditorGearButton::EditorGearButton()
    : juce::Button ("Region Editor")
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void EditorGearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto s = findUiScale (*this);
    const auto on = getToggleState();
    const juce::Rectangle<float> area (s, s, juce::jmax (0.0f, (float)getWidth() - 2.0f * s),
                                       juce::jmax (0.0f, (float)getHeight() - 2.0f * s));
        const auto icon = on ? palette::teal : palette::text.withAlpha (highlighted ? 0.72f : 0.42f);
    auto fill = on ? palette::teal.withAlpha ((juce::uint8)0x29) : palette::alternateRowBackground;
    if (down)
    {
        const auto lift = [] (juce::uint8 c) { return (juce::uint8) (int)(255.0f - (255.0f - (float)c) / 1.05f); };
        fill = juce::Colour (lift (fill.getRed()), lift (fill.getGreen()), lift (fill.getBlue()), fill.getAlpha());
    }
    g.setColour (fill);
    g.fillRoundedRectangle (area, 4.0f * s);
    g.setColour (icon.withAlpha (down ? 0.95f : 0.72f));
    g.drawRoundedRectangle (area, 4.0f * s, juce::jmax (s, 1.0f));

    const auto centre = area.getCentre();
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.26f;
    juce::Path gear;
    for (int i = 0; i < 16; ++i)
    {
        const auto angle = (float)i * juce::MathConstants<float>::twoPi / 16.0f - juce::MathConstants<float>::halfPi;
        const auto radius = (i % 2 == 0) ? 1.18f * r : r;
        const juce::Point<float> p (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
        if (i == 0)
            gear.startNewSubPath (p);
        else
            gear.lineTo (p);
    }
    gear.closeSubPath();
    g.setColour (icon);
    g.strokePath (gear, juce::PathStrokeType (1.6f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawEllipse (juce::Rectangle<float> (0.84f * r, 0.84f * r).withCentre (centre), 1.6f * s);
}
} // namespace orvella::ui
