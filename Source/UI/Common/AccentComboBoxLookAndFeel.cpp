#include "UI/Common/AccentComboBoxLookAndFeel.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
namespace
{
juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}
} // namespace

AccentComboBoxLookAndFeel::AccentComboBoxLookAndFeel()
{
    setAccentColour (palette::pitchAccent);
}

void AccentComboBoxLookAndFeel::setAccentColour (juce::Colour newAccent)
{
    accent = newAccent;
    setColour (juce::ComboBox::backgroundColourId, palette::fieldBackground);
    setColour (juce::ComboBox::outlineColourId, withAlphaByte (accent, 0x9e));
    setColour (juce::ComboBox::buttonColourId, withAlphaByte (accent, 0x38));
    setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::textColourId, withAlphaByte (palette::text, 0xf0));
    setColour (juce::PopupMenu::backgroundColourId, palette::accentPopupMenuBackground);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, withAlphaByte (accent, 0xad));
    setColour (juce::PopupMenu::textColourId, withAlphaByte (palette::text, 0xf0));
    setColour (juce::PopupMenu::highlightedTextColourId, palette::text);
}

float AccentComboBoxLookAndFeel::getMenuScale (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
        lastMenuTarget = target;
    return lastMenuTarget != nullptr ? findUiScale (*lastMenuTarget) : 1.0f;
}

void AccentComboBoxLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                               bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                               bool isMouseDown)
{
    drawSfzScrollbar (g, x, y, width, height, isVertical, thumbStart, thumbSize, isMouseOver, isMouseDown,
                      accent.brighter (0.35f), accent.brighter (0.8f));
}

void AccentComboBoxLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                    const juce::PopupMenu::Options& options)
{
    const auto scale = getMenuScale (options);
    const juce::Rectangle<float> area (0.5f, 0.5f, (float)juce::jmax (width - 1, 0), (float)juce::jmax (height - 1, 0));
    // Filled solid although the colour is not (an opaque colour would make JUCE paint the corners white):
    // nothing of the editor shows through the entries.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f));
    g.fillRoundedRectangle (area, 5.0f * scale);
    g.setColour (withAlphaByte (accent, 0x70));
    g.drawRoundedRectangle (area, 5.0f * scale, juce::jmax (scale, 1.0f));
}

void AccentComboBoxLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                              bool isHighlighted, const juce::PopupMenu::Item& item,
                                                              const juce::PopupMenu::Options& options)
{
    const auto scale = getMenuScale (options);
    const auto menuText = findColour (juce::PopupMenu::textColourId);
    const auto isActive = item.isEnabled;
    const auto isTicked = item.isTicked;
    // An empty submenu opens nothing, so it gets no arrow (as JUCE's own items).
    const auto hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);
    const auto* textColour = item.colour != juce::Colour() ? &item.colour : nullptr;
    const auto text = getMenuItemText (item.text);
    const auto& shortcutKeyText = item.shortcutKeyDescription;

    if (item.isSeparator)
    {
        g.setColour (withAlphaByte (menuText, 0x38));
        g.fillRect (area.getX() + 8, area.getY() + area.getHeight() / 2, juce::jmax (area.getWidth() - 16, 0), 1);
        return;
    }

    const juce::Rectangle<int> row (area.getX(), area.getY() + 2, area.getWidth(),
                                    juce::jmax (area.getHeight() - 4, 0));
    const auto lit = isHighlighted && isActive;
    if (lit)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (juce::Rectangle<float> ((float)row.getX() + 4.0f, (float)row.getY(),
                                                        (float)juce::jmax (row.getWidth() - 8, 0),
                                                        (float)row.getHeight()),
                                4.0f * scale);
    }

    juce::Colour colour;
    if (lit)
        colour = findColour (juce::PopupMenu::highlightedTextColourId).withAlpha (1.0f);
    else
        colour = (isTicked ? accent : (textColour != nullptr ? *textColour : menuText))
                     .withMultipliedAlpha (isActive ? 1.0f : 0.42f);

    g.setFont (captionFont (scale));
    g.setColour (colour);

    const auto fullTextWidth = juce::jmax (area.getWidth() - 28, 0);
    auto textWidth = fullTextWidth;
    if (hasSubMenu)
        textWidth = juce::jmax (textWidth - roundHalfAwayFromZero (16.0 * scale), 0);
    if (shortcutKeyText.isNotEmpty())
        textWidth = juce::jmax (textWidth - roundHalfAwayFromZero (42.0 * scale), 0);

    const auto textX = area.getX() + 14;
    g.drawText (text, juce::Rectangle<int> (textX, row.getY(), textWidth, row.getHeight()),
                juce::Justification::centredLeft, false);

    if (shortcutKeyText.isNotEmpty())
        g.drawText (shortcutKeyText, juce::Rectangle<int> (textX, row.getY(), fullTextWidth, row.getHeight()),
                    juce::Justification::centredRight, false);

    if (hasSubMenu)
    {
        const auto ax = (float)area.getRight() - 4.0f - 10.0f * scale;
        const auto cy = (float)row.getCentreY();
        juce::Path arrow;
        arrow.startNewSubPath (ax - 2.5f * scale, cy - 5.0f * scale);
        arrow.lineTo (ax + 2.5f * scale, cy);
        arrow.lineTo (ax - 2.5f * scale, cy + 5.0f * scale);
        g.strokePath (arrow,
                      juce::PathStrokeType (1.4f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

juce::Font AccentComboBoxLookAndFeel::getPopupMenuFont()
{
    return captionFont (getMenuScale ({}));
}

void AccentComboBoxLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                                      int, int& idealWidth, int& idealHeight,
                                                                      const juce::PopupMenu::Options& options)
{
    const auto scale = getMenuScale (options);
    if (isSeparator)
    {
        idealWidth = 1;
        idealHeight = juce::jmax (6, roundHalfAwayFromZero (6.0 * scale));
        return;
    }
    idealHeight = juce::jmax (24, roundHalfAwayFromZero (28.0 * scale));
    const auto characters = static_cast<double> (getMenuItemText (text).length());
    idealWidth = juce::jmax (roundHalfAwayFromZero (characters * 8.5 * scale) + roundHalfAwayFromZero (34.0 * scale),
                             roundHalfAwayFromZero (118.0 * scale));
}

int AccentComboBoxLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options)
{
    const auto border = roundHalfAwayFromZero (4.0 * getMenuScale (options));
    return border < 2 ? 1 : border;
}

void AccentComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                              int, int, juce::ComboBox& box)
{
    const auto scale = findUiScale (box);
    const juce::Rectangle<float> area (0.5f, 1.0f, (float)width - 1.0f, (float)height - 2.0f);
    auto fill = box.findColour (juce::ComboBox::backgroundColourId);
    if (isButtonDown)
        fill = fill.interpolatedWith (box.findColour (juce::ComboBox::buttonColourId), 0.16f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, 4.0f * scale);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f * scale, juce::jmax (scale, 1.0f));
}

juce::Font AccentComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return editorFont (juce::jmin ((float)box.getHeight() * 0.58f, 14.0f * findUiScale (box)), true);
}

void AccentComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, juce::jmax (box.getWidth() - 2, 1), juce::jmax (box.getHeight() - 2, 1));
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (1.0f);
}

void AccentComboBoxLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                          juce::TextEditor& editor)
{
    juce::LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
}

void AccentComboBoxLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                       juce::TextEditor& editor)
{
    juce::LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
}
} // namespace orvella::ui
