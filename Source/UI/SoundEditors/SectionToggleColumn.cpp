#include "SectionToggleColumn.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"

#include "../Common/UiRounding.h"

namespace orvella::ui
{
std::vector<juce::Range<int>> sectionToggleCells (int count, int length, float scale)
{
    std::vector<juce::Range<int>> cells;
    if (count <= 0)
        return cells;
    const auto gap = scaledLength (4.0f, clampUiScale (scale));
    const auto available = length - gap * (count - 1);
    const auto cell = juce::jmax (1, available / count);
    const auto start = juce::jmax (0, (available - count * cell) / 2);
    for (int i = 0; i < count; ++i)
        cells.push_back (juce::Range<int>::withStartAndLength (start + (cell + gap) * i, cell));
    return cells;
}

juce::Colour sectionToggleBackground (bool on, bool highlighted, bool down) noexcept
{
    const auto base = on ? palette::tonewrightButton::topLit : palette::darkField;
    if (!down && !highlighted)
        return base;
    const auto factor = down ? 0.89285713f : 0.9345794f;
    const auto lift = [factor] (juce::uint8 c) { return (juce::uint8) (int)(255.0f - (255.0f - (float)c) * factor); };
    return juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()), base.getAlpha());
}

class SectionToggleColumn::ToggleButton : public juce::Button
{
public:
    explicit ToggleButton (const juce::String& caption)
        : juce::Button (caption)
        , label (caption)
    {
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        // A button's own accent wins over the column's.
        const auto accent = findColour (SFZLookAndFeel::accentColourId, true);
        const auto textColour = findColour (SFZLookAndFeel::controlTextColourId, true);
        const auto scale = findUiScale (*this);
        const auto on = getToggleState();
        const auto w = (float)getWidth(), h = (float)getHeight();
        g.setColour (sectionToggleBackground (on, highlighted, down));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f * scale);
        g.setColour (accent.withAlpha ((juce::uint8) (on ? 0xc7 : 0x6b)));
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 4.0f * scale,
                                1.0f);
        g.setColour (textColour.withAlpha ((juce::uint8) (on ? 0xf0 : 0x7a)));
        g.setFont (bodyFont (scale, juce::Font::bold));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, false);
    }

private:
    juce::String label;
};

std::unique_ptr<juce::AccessibilityHandler> SectionToggleColumn::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

SectionToggleColumn::SectionToggleColumn (int count, juce::Colour accent)
{
    setColour (SFZLookAndFeel::accentColourId, accent);
    setColour (SFZLookAndFeel::controlTextColourId, palette::text);
    count = juce::jlimit (1, 8, count);
    for (int i = 0; i < count; ++i)
    {
        auto button = std::make_unique<ToggleButton> (juce::String (i + 1));
        button->onClick = [this, i] { setSelectedIndex (i, true); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
    updateButtonStates();
}

SectionToggleColumn::~SectionToggleColumn() = default;

juce::Button* SectionToggleColumn::getButton (int index) const
{
    return index >= 0 && index < getNumButtons() ? buttons[(size_t)index].get() : nullptr;
}

void SectionToggleColumn::setSelectedIndex (int index, bool notify)
{
    index = juce::jlimit (0, getNumButtons() - 1, index);
    if (index == selectedIndex)
        return;
    selectedIndex = index;
    updateButtonStates();
    if (notify && onSelectionChanged)
        onSelectionChanged (index);
}

void SectionToggleColumn::updateButtonStates()
{
    for (int i = 0; i < getNumButtons(); ++i)
        buttons[(size_t)i]->setToggleState (i == selectedIndex, juce::dontSendNotification);
}

void SectionToggleColumn::setHorizontal()
{
    if (horizontal)
        return;
    horizontal = true;
    resized();
}

void SectionToggleColumn::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    for (auto& button : buttons)
        button->removeColour (SFZLookAndFeel::accentColourId);
    repaint();
}

void SectionToggleColumn::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
    repaint();
}

void SectionToggleColumn::setButtonAccentColour (int index, juce::Colour colour)
{
    if (index >= 0 && index < getNumButtons())
        buttons[(size_t)index]->setColour (SFZLookAndFeel::accentColourId, colour);
}

void SectionToggleColumn::resized()
{
    const auto cells = sectionToggleCells (getNumButtons(), horizontal ? getWidth() : getHeight(),
                                          findUiScale (*this));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto cell = cells[i];
        if (horizontal)
            buttons[i]->setBounds (cell.getStart(), 0, cell.getLength(), getHeight());
        else
            buttons[i]->setBounds (0, cell.getStart(), getWidth(), cell.getLength());
    }
}
} // namespace orvella::ui
