#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/PopupHost.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
namespace
{
const juce::Colour titleBarColour{ 0xff242424 };

juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

// Brings a menu's lit entry into view through its reader's focus action: what the menu does itself when a
// screen reader moves to an entry, and not when the arrow keys move the light.
void showLitMenuEntry (juce::Component& menu)
{
    for (auto* item : menu.getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->hasFocus (false))
        {
            handler->getActions().invoke (juce::AccessibilityActionType::focus);
            return;
        }
}

struct MenuKeyScroller : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component* menu) override
    {
        if (menu == nullptr || !(key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
            return false;
        juce::Component::SafePointer<juce::Component> safe (menu);
        const auto used = menu->keyPressed (key);
        if (safe != nullptr)
            showLitMenuEntry (*menu);
        return used;
    }
};

juce::Rectangle<float> insetHalfPixel (int width, int height)
{
    return { 0.5f, 0.5f, (float)juce::jmax (width - 1, 0), (float)juce::jmax (height - 1, 0) };
}

// The minimise, maximise and close buttons of the editor's own title bar.
class WindowsTitleBarButton : public juce::Button
{
public:
    explicit WindowsTitleBarButton (int type)
        : juce::Button ("Window control")
        , buttonType (type)
    {
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto isClose = buttonType == juce::DocumentWindow::closeButton;
        auto background = titleBarColour;
        if (down)
            background = juce::Colour (isClose ? 0xff962a2a : 0xff373737);
        else if (highlighted)
            background = juce::Colour (isClose ? 0xffc42b2b : 0xff303030);
        g.fillAll (background);

        g.setColour (juce::Colour (0xffd2d2d2));
        const auto cx = (float)getWidth() / 2.0f;
        const auto cy = (float)getHeight() / 2.0f;
        constexpr float half = 4.5f;
        if (isClose)
        {
            g.drawLine (cx - half, cy - half, cx + half, cy + half, 1.25f);
            g.drawLine (cx - half, cy + half, cx + half, cy - half, 1.25f);
        }
        else if (buttonType == juce::DocumentWindow::minimiseButton)
        {
            g.fillRect (
                juce::Rectangle<float> (cx - half, (float)roundHalfAwayFromZero (cy + half), 2.0f * half, 1.0f));
        }
        else
        {
            g.drawRect (juce::Rectangle<float> (cx - half, cy - half, 2.0f * half, 2.0f * half), 1.25f);
        }
    }

private:
    const int buttonType;
};
} // namespace

SFZLookAndFeel::SFZLookAndFeel()
{
    preloadEmbeddedFonts();
    setDefaultSansSerifTypefaceName (montserratFamily);

    using namespace palette;
    setColour (juce::ResizableWindow::backgroundColourId, windowBackground);
    setColour (juce::DocumentWindow::textColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, palette::popupMenuBackground);
    setColour (juce::ComboBox::backgroundColourId, palette::darkField);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, teal);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::buttonColourId, windowBackground);
    setColour (juce::TextButton::buttonOnColourId, withAlphaByte (teal, 0x6b));
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, withAlphaByte (theme::black, 0xb8));
    setColour (juce::ComboBox::arrowColourId, withAlphaByte (lightTeal, 0xdb));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::ListBox::backgroundColourId, withAlphaByte (windowBackground, 0xfa));
    setColour (juce::ListBox::outlineColourId, theme::black);
    setColour (juce::TextEditor::backgroundColourId, palette::darkField);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, withAlphaByte (theme::black, 0xb8));
    setColour (juce::TextEditor::focusedOutlineColourId, withAlphaByte (teal, 0xdb));
    setColour (juce::ToggleButton::textColourId, text);

    setColour (accentColourId, knobAccent);
    setColour (controlTextColourId, text);
    setColour (fieldAccentColourId, palette::ampAccent);
    setColour (filterToggleAccentColourId, palette::filterAccent);
}

juce::Typeface::Ptr SFZLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = findEmbeddedTypeface (font))
        return embedded;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void SFZLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                    bool isVertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    drawSfzScrollbar (g, x, y, width, height, isVertical, thumbStart, thumbSize, isMouseOver, isMouseDown,
                      palette::teal, palette::lightTeal);
}

void SFZLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    if (button.getComponentID() != portamentoToggleId)
    {
        auto fill = backgroundColour.getAlpha() != 0 ? backgroundColour : palette::windowBackground;
        if (down)
            fill = fill.interpolatedWith (palette::teal, 0.3f);
        else if (highlighted)
            fill = fill.brighter (0.08f);

        const auto area = insetHalfPixel (width, height);
        g.setColour (fill);
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (theme::black.withAlpha (highlighted ? 0.92f : 0.72f));
        g.drawRoundedRectangle (area, 5.0f, 1.0f);
        return;
    }

    const auto scale = findUiScale (button);
    const auto corner = 4.0f * scale;
    const juce::Rectangle<float> area (0.5f, 1.0f, (float)juce::jmax (width - 1, 0), (float)juce::jmax (height - 2, 0));

    const auto on = button.getToggleState();
    const auto top = on ? backgroundColour : juce::Colour (0xff282828);
    const auto bottom = on ? backgroundColour : juce::Colour (0xff141414);
    juce::ColourGradient gradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false);
    gradient.addColour (1.0 / 3.0, top.interpolatedWith (bottom, 2.0f / 3.0f));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, corner);

    if (highlighted || down)
    {
        g.setColour (juce::Colours::white.withAlpha (down ? 0.018f : 0.011f));
        g.fillRoundedRectangle (
            juce::Rectangle<float> (1.5f, 2.0f, (float)juce::jmax (width - 3, 0), (float)juce::jmax (height - 4, 0)),
            juce::jmax (corner - 1.0f, 0.0f));
    }

    drawGlowBorder (g, area, palette::glowOutline, palette::glowHighlight, 1.0f, corner);
}

juce::Font SFZLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return editorFont (juce::jmin ((float)buttonHeight * 0.48f, 14.0f * findUiScale (button)), true);
}

void SFZLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto boxWidth = (float)juce::jmax (juce::jmin (button.getWidth(), 24) - 8, 0);
    const auto boxHeight = (float)juce::jmax (button.getHeight() - 8, 0);

    auto fill = palette::darkField;
    if (down)
        fill = fill.interpolatedWith (palette::teal, 0.22f);
    else if (highlighted)
        fill = juce::Colour (0xff292929);
    g.setColour (fill);
    g.fillRoundedRectangle (4.0f, 4.0f, boxWidth, boxHeight, 4.0f);

    const auto on = button.getToggleState();
    // A box without width or height shows nothing (a degenerate outline would still draw a line).
    if (boxWidth > 0.0f && boxHeight > 0.0f)
    {
        g.setColour (palette::teal.withAlpha (on ? 0.95f : 0.48f));
        g.drawRoundedRectangle (4.5f, 4.5f, juce::jmax (boxWidth - 1.0f, 0.0f), juce::jmax (boxHeight - 1.0f, 0.0f),
                                4.0f, 1.0f);
    }

    if (on)
    {
        juce::Path tick;
        tick.startNewSubPath (4.0f + 0.25f * boxWidth, 4.0f + 0.5f * boxHeight);
        tick.lineTo (4.0f + 0.5f * boxWidth - 1.0f, 4.0f + boxHeight - 0.28f * boxHeight);
        tick.lineTo (4.0f + boxWidth - 0.22f * boxWidth, 4.0f + 0.27f * boxHeight);
        g.setColour (palette::lightTeal);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (textFont (1.0f));
    g.setColour (button.isEnabled() ? palette::text : palette::outlineGrey);
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (28, 0, juce::jmax (button.getWidth() - 28, 0), button.getHeight()),
                      juce::Justification::centredLeft, 1);
}

void SFZLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette::darkField);
    g.fillRoundedRectangle (insetHalfPixel (width, height), 5.0f);
}

void SFZLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto colour = editor.hasKeyboardFocus (true) ? palette::teal : theme::black;
    g.setColour (withAlphaByte (colour, 0xc2));
    g.drawRoundedRectangle (insetHalfPixel (width, height), 5.0f, 1.0f);
}

void SFZLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                   juce::ComboBox& box)
{
    const auto area = insetHalfPixel (width, height);

    auto fill = box.isMouseOverOrDragging (true) ? juce::Colour (0xff292929) : palette::darkField;
    if (isButtonDown)
        fill = fill.interpolatedWith (palette::teal, 0.24f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, 5.0f);

    g.setColour (palette::teal.withAlpha (box.hasKeyboardFocus (false) ? 0.88f : 0.46f));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    const auto w = (float)width;
    const auto midY = (float)height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (w - 20.0f, midY - 2.0f);
    chevron.lineTo (w - 16.0f, midY + 3.0f);
    chevron.lineTo (w - 12.0f, midY - 2.0f);
    g.setColour (withAlphaByte (palette::lightTeal, 0xdb));
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font SFZLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return editorFont (juce::jmin ((float)box.getHeight() * 0.56f, 14.0f * findUiScale (box)), true);
}

juce::Component* SFZLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;
    return findPopupHost (options.getTargetComponent());
}

void SFZLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f));
}

void SFZLookAndFeel::preparePopupMenuWindow (juce::Component& menu)
{
    static MenuKeyScroller scroller;
    menu.addKeyListener (&scroller);
    showLitMenuEntry (menu); // a chooser's current value, which may lie below a scrolling menu's fold
}

juce::PopupMenu::Options SFZLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Without the "must be visible" item JUCE does not shift the list to line the value up with the box, a
    // shift after which a menu at the bottom of its room no longer scrolls to its last entries.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withItemThatMustBeVisible (0);
}

void SFZLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                 int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool)
{
    if (w <= 0 || h <= 0)
        return;

    const auto active = window.isActiveWindow();
    g.setColour (titleBarColour);
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colours::white.withAlpha (active ? 0.08f : 0.05f));
    g.fillRect (0, h - 1, w, 1);

    g.setFont (editorFont (juce::jlimit (12.0f, 15.0f, (float)h * 0.46f)));

    auto textX = titleSpaceX + 10;
    auto textW = juce::jmax (titleSpaceW - 20, 0);
    if (icon != nullptr)
    {
        const auto iconSize = juce::jmin (h - 10, 18);
        if (iconSize > 0)
            g.drawImage (*icon,
                         juce::Rectangle<float> ((float)(titleSpaceX + 8), (float)((h - iconSize) / 2), (float)iconSize,
                                                 (float)iconSize),
                         juce::RectanglePlacement::centred);
        textX = titleSpaceX + 10 + iconSize + 7;
        textW = juce::jmax (titleSpaceW - iconSize - 7 - 20, 0);
    }

    // The application's main window shows no title text.
    const auto name = window.getName();
    if (name == "Orvella")
        return;
    g.setColour (palette::text.withAlpha (active ? 0.9f : 0.58f));
    g.drawFittedText (name, juce::Rectangle<int> (textX, 0, textW, h), juce::Justification::centredLeft, 1);
}

juce::Button* SFZLookAndFeel::createDocumentWindowButton (int buttonType)
{
    return new WindowsTitleBarButton (buttonType);
}

void SFZLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                    int, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                                    juce::Button* closeButton, bool positionTitleBarButtonsOnLeft)
{
    constexpr int size = 32;
    auto place = [titleBarY] (juce::Button* button, int& x, int step)
    {
        if (button == nullptr)
            return;
        button->setBounds (x, titleBarY, size, size);
        x += step;
    };

    if (positionTitleBarButtonsOnLeft)
    {
        auto x = titleBarX;
        place (closeButton, x, size);
        place (minimiseButton, x, size);
        place (maximiseButton, x, size);
    }
    else
    {
        auto x = titleBarX + titleBarW - size;
        place (closeButton, x, -size);
        place (maximiseButton, x, -size);
        place (minimiseButton, x, -size);
    }
}

juce::Colour SFZLookAndFeel::findSetColour (const juce::Component& component, int colourId, juce::Colour fallback)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (colourId))
            return c->findColour (colourId);
    return fallback;
}
} // namespace orvella::ui
