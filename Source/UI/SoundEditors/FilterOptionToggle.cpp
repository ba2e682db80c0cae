#include "FilterOptionToggle.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiScale.h"

#include "../Common/SharedPainters.h"
#include "../Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
juce::Colour brightened (juce::Colour c)
{
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) (int)(255.0f - (255.0f - (float)v) / 2.15f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

FilterOptionToggle::FilterOptionToggle()
{
    setRepaintsOnMouseActivity (true);
}

void FilterOptionToggle::setOptions (FilterOptionList newOptions)
{
    options = std::move (newOptions);
    selectedId = validFilterOptionId (options, selectedId);
    repaint();
}

void FilterOptionToggle::setSelectedId (int id, bool notify)
{
    id = validFilterOptionId (options, id);
    if (id == selectedId)
        return;
    selectedId = id;
    repaint();
    if (notify && onChange)
        onChange();
}

void FilterOptionToggle::setOptionEnabled (int id, bool enabled)
{
    for (auto& option : options)
        if (option.id == id)
        {
            if (option.enabled != enabled)
            {
                option.enabled = enabled;
                repaint();
            }
            return;
        }
}

void FilterOptionToggle::setInteractive (bool shouldBeInteractive)
{
    if (interactive == shouldBeInteractive)
        return;
    interactive = shouldBeInteractive;
    setInterceptsMouseClicks (interactive, interactive);
    repaint();
}

void FilterOptionToggle::setDimmed (bool shouldBeDimmed)
{
    dimmed = shouldBeDimmed;
    repaint();
}

void FilterOptionToggle::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::filterToggleAccentColourId, colour);
}

void FilterOptionToggle::colourChanged()
{
    repaint();
}

void FilterOptionToggle::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
}

juce::Rectangle<float> FilterOptionToggle::getCellBounds (int index) const
{
    return filterOptionCellBounds (options, index, getWidth(), getHeight(), findUiScale (*this));
}

float FilterOptionToggle::getLabelHeight() const
{
    return juce::jlimit (9.0f, 16.0f, 12.0f * findUiScale (*this));
}

void FilterOptionToggle::selectAt (int x)
{
    if (options.empty())
        return;
    setSelectedId (filterOptionClicked (options, selectedId, x, getWidth()), true);
}

void FilterOptionToggle::mouseDown (const juce::MouseEvent& e)
{
    selectAt (e.x);
}
void FilterOptionToggle::mouseDrag (const juce::MouseEvent& e)
{
    selectAt (e.x);
}
void FilterOptionToggle::mouseUp (const juce::MouseEvent& e)
{
    selectAt (e.x);
}

void FilterOptionToggle::paint (juce::Graphics& g)
{
    const auto accentColour = findColour (SFZLookAndFeel::filterToggleAccentColourId, true);
    const auto textColour = findColour (SFZLookAndFeel::controlTextColourId, true);
    if (getWidth() <= 0 || getHeight() <= 0 || options.empty())
        return;

    drawAccentPanel (g, getLocalBounds().toFloat(), palette::panelBackground, palette::black,
                     palette::glowHighlight, 1.0f);

    const auto scale = findUiScale (*this);
    const auto lively = interactive && !dimmed;
    const auto selectedIndex = indexOfFilterOption (options, selectedId);
    const auto inset = (float)scaledLength (3.0f, scale);
    const auto highlight = getCellBounds (selectedIndex).reduced (inset);
    if (!highlight.isEmpty())
    {
        if (lively)
            drawGradientPanel (g, highlight, 0.12f);
        else
        {
            g.setColour (palette::quietSelectionFill);
            g.fillRoundedRectangle (highlight, 4.0f * scale);
            g.setColour (palette::quietSelectionOutline);
            g.drawRoundedRectangle (highlight, 4.0f * scale, juce::jmax (scale, 1.0f));
        }
    }

    const auto count = (int)options.size();
    const auto w4 = scaledLength (4.0f, scale);
    if (getHeight() - w4 > w4)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0xbf));
        for (int i = 1; i < count; ++i)
            g.fillRect (roundHalfAwayFromZero ((double)i * getWidth() / count), w4, 1, getHeight() - 2 * w4);
    }

    g.setFont (editorFont (getLabelHeight(), true));
    const auto side = (float)scaledLength (1.0f, scale);
    for (int i = 0; i < count; ++i)
    {
        const auto& option = options[(size_t)i];
        const auto selected = i == selectedIndex;
        juce::Colour colour;
        if (!option.enabled)
            colour = textColour.withAlpha ((juce::uint8)0x40);
        else if (!lively)
            colour = textColour.withAlpha (selected ? 0.42f : 0.28f);
        else
            colour = selected ? brightened (accentColour) : textColour.withAlpha ((juce::uint8)0x9e);
        g.setColour (colour);
        const auto cell = getCellBounds (i);
        g.drawFittedText (option.label, cell.reduced (side, 0.0f).toNearestInt(), juce::Justification::centred, 1);
    }
}

std::unique_ptr<juce::AccessibilityHandler> FilterOptionToggle::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::comboBox, {},
                                              [this]
                                              {
                                                  for (const auto& option : options)
                                                      if (option.id == selectedId)
                                                          return option.label;
                                                  return juce::String();
                                              } });
}
} // namespace orvella::ui
