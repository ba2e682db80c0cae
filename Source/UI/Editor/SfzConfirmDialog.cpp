#include "UI/Editor/SfzConfirmDialog.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include <cmath>

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
const juce::Colour accent = palette::teal;
const juce::Colour textColour = palette::text;
const juce::Colour panelFill = palette::panelBackground;
const juce::Colour destructiveRed = palette::dangerRed;

float dialogScale (int width) noexcept
{
    return juce::jlimit (0.75f, 1.5f, (float)width / 1500.0f);
}

} // namespace

SfzConfirmDialog::DialogButton::DialogButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SfzConfirmDialog::DialogButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* top = getTopLevelComponent();
    const auto s = dialogScale (top != nullptr ? top->getWidth() : getWidth());
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, (float)getWidth() - 1.0f),
                                    juce::jmax (0.0f, (float)getHeight() - 1.0f));
    const auto corner = 5.0f * s;

    auto fill = panelFill;
    if (down)
        fill = fill.interpolatedWith (accent, 0.28f);
    else if (highlighted)
    {
        const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255 - c) * 0.9259259); };
        fill = juce::Colour (lift (fill.getRed()), lift (fill.getGreen()), lift (fill.getBlue()));
    }
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);

    juce::Colour outline;
    if (emphasised)
        outline = destructiveRed.withAlpha ((juce::uint8) (highlighted ? 224 : 158));
    else if (down)
        outline = accent.withAlpha ((juce::uint8)219);
    else
        outline = juce::Colours::black.withAlpha ((juce::uint8) (highlighted ? 235 : 184));
    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, juce::jmax (s, 1.0f));

    g.setFont (captionFont (s));
    g.setColour (emphasised ? destructiveRed.withAlpha ((juce::uint8) (down ? 199 : 250))
                            : textColour.withAlpha ((juce::uint8)240));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

SfzConfirmDialog::SfzConfirmDialog()
{
    for (auto* button : { &okButton, &secondaryButton, &cancelButton })
        addAndMakeVisible (*button);
    okButton.onClick = [this] { confirm(); };
    secondaryButton.onClick = [this] { chooseSecondary(); };
    cancelButton.onClick = [this] { cancel(); };

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the buttons inside it
    setVisible (false);
}

std::unique_ptr<juce::AccessibilityHandler> SfzConfirmDialog::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::dialogWindow, {}, [this] { return message; } });
}

SfzConfirmDialog::~SfzConfirmDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void SfzConfirmDialog::visibilityChanged()
{
    if (isVisible())
        juce::Desktop::getInstance().addFocusChangeListener (this);
    else
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void SfzConfirmDialog::globalFocusChanged (juce::Component* focused)
{
    // Anything of its own window: in the standalone program the window's Options button takes the
    // focus first.
    auto* window = getTopLevelComponent();

    if (focused != nullptr && focused != this && !isParentOf (focused) && isShowing() && window != this &&
        (window == focused || window->isParentOf (focused)))
        grabKeyboardFocus();
}

void SfzConfirmDialog::beginShow (juce::String newTitle, juce::String newMessage)
{
    wideLayout = destructiveStyle = progressStyle = false;
    okButton.emphasised = false;
    okButton.repaint();
    setTitle (newTitle);
    message = std::move (newMessage);
    onConfirm = nullptr;
    onSecondary = nullptr;
    onCancel = nullptr;
}

void SfzConfirmDialog::setButtons (const juce::String& ok, const juce::String& secondary, const juce::String& cancel)
{
    okButton.setButtonText (ok);
    okButton.setVisible (ok.isNotEmpty());
    secondaryButton.setButtonText (secondary);
    secondaryButton.setVisible (secondary.isNotEmpty());
    cancelButton.setButtonText (cancel);
    cancelButton.setVisible (cancel.isNotEmpty());
}

void SfzConfirmDialog::finishShow()
{
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
    resized();
    repaint();
}

void SfzConfirmDialog::showMessage (juce::String t, juce::String m, juce::String buttonText)
{
    beginShow (std::move (t), std::move (m));
    setButtons (buttonText, {}, {});
    finishShow();
}

void SfzConfirmDialog::showConfirm (juce::String t, juce::String m, juce::String confirmText, juce::String cancelText,
                                    std::function<void()> callback)
{
    beginShow (std::move (t), std::move (m));
    onConfirm = std::move (callback);
    setButtons (confirmText, {}, cancelText);
    finishShow();
}

void SfzConfirmDialog::showDestructiveConfirm (juce::String t, juce::String m, juce::String confirmText,
                                               juce::String cancelText, std::function<void()> callback)
{
    showConfirm (std::move (t), std::move (m), std::move (confirmText), std::move (cancelText), std::move (callback));
    destructiveStyle = true;
    okButton.emphasised = true;
    okButton.repaint();
    resized();
    repaint();
}

void SfzConfirmDialog::showWideConfirm (juce::String t, juce::String m, juce::String confirmText,
                                        juce::String cancelText, std::function<void()> callback)
{
    beginShow (std::move (t), std::move (m));
    onConfirm = std::move (callback);
    setButtons (confirmText, {}, {});
    // A wide confirmation always offers a way out, whatever its text.
    cancelButton.setButtonText (cancelText);
    cancelButton.setVisible (true);
    wideLayout = true;
    finishShow();
}

void SfzConfirmDialog::showChoice (juce::String t, juce::String m, juce::String primaryText, juce::String secondaryText,
                                   juce::String cancelText, std::function<void()> onPrimary,
                                   std::function<void()> secondary)
{
    beginShow (std::move (t), std::move (m));
    onConfirm = std::move (onPrimary);
    onSecondary = std::move (secondary);
    setButtons ({}, {}, {});
    for (auto* button : { &okButton, &secondaryButton, &cancelButton })
        button->setVisible (true);
    okButton.setButtonText (primaryText);
    secondaryButton.setButtonText (secondaryText);
    cancelButton.setButtonText (cancelText);
    finishShow();
}

void SfzConfirmDialog::showCancellable (juce::String t, juce::String m, juce::String cancelText,
                                        std::function<void()> callback)
{
    beginShow (std::move (t), std::move (m));
    onCancel = std::move (callback);
    setButtons ({}, {}, {});
    cancelButton.setButtonText (cancelText);
    cancelButton.setVisible (true);
    progressStyle = true;
    finishShow();
}

void SfzConfirmDialog::setProgress (int percent)
{
    if (!progressStyle)
        return;
    message = percent < 0 ? juce::String ("Connecting...") : juce::String (juce::jmin (percent, 100)) + "%";
    repaint();
}

void SfzConfirmDialog::close()
{
    onConfirm = nullptr;
    onSecondary = nullptr;
    onCancel = nullptr;
    wideLayout = destructiveStyle = progressStyle = false;
    okButton.emphasised = false;
    okButton.repaint();
    setVisible (false);
}

void SfzConfirmDialog::confirm()
{
    auto callback = std::move (onConfirm);
    onConfirm = nullptr;
    close();
    if (callback)
        callback();
}

void SfzConfirmDialog::chooseSecondary()
{
    auto callback = std::move (onSecondary);
    onSecondary = nullptr;
    close();
    if (callback)
        callback();
}

void SfzConfirmDialog::cancel()
{
    if (!cancelButton.isVisible())
        return;
    auto callback = std::move (onCancel);
    onCancel = nullptr;
    close();
    if (callback)
        callback();
}

bool SfzConfirmDialog::keyPressed (const juce::KeyPress& key)
{
    if (!isVisible() || progressStyle || key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey && okButton.isVisible() && !destructiveStyle)
    {
        confirm();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey && cancelButton.isVisible())
    {
        cancel();
        return true;
    }

    return false;
}

SfzConfirmDialog::Layout SfzConfirmDialog::computeLayout (int width, int height, bool wide, bool destructive,
                                                          bool okShown, bool secondaryShown, bool cancelShown,
                                                          int minimumPanelHeight)
{
    const auto s = dialogScale (width);
    const auto S = [s] (int v) { return scaledLength ((float)v, s); };

    Layout layout;
    const auto W =
        wide ? juce::jmin (S (760), width - S (80)) : juce::jmin (S (destructive ? 410 : 420), width - S (40));
    const auto H =
        juce::jmin (juce::jmax (S (wide ? 500 : (destructive ? 154 : 194)), minimumPanelHeight), height - S (60));
    const auto x = width / 2 - W / 2;
    const auto y = height / 2 - H / 2;
    layout.panel = { x, y, W, H };

    const auto px = S (24);
    const auto py = destructive ? S (13) : S (18);
    const auto cw = juce::jmax (0, W - 2 * px);
    const auto ih = juce::jmax (0, H - 2 * py);
    const auto bh = juce::jmin (ih, destructive ? S (32) : S (34));
    const auto top = y + py + ih - bh;
    const auto left = x + px;

    const auto bw = okShown && secondaryShown && cancelShown ? S (96) : S (112);
    const auto gap = S (10);
    auto right = left + cw;
    auto remaining = cw;
    const auto take = [&] (int wanted)
    {
        const auto w = juce::jmin (remaining, wanted);
        remaining -= w;
        right -= w;
        return juce::Rectangle<int> (right, top, w, bh);
    };

    if (secondaryShown)
    {
        layout.cancel = take (bw);
        take (gap);
        layout.secondary = take (bw);
        take (gap);
        layout.ok = take (bw);
    }
    else if (okShown && cancelShown)
    {
        layout.ok = take (destructive ? S (200) : bw);
        take (gap);
        layout.cancel = take (destructive ? S (92) : bw);
    }
    else if (okShown)
        layout.ok = take (juce::jmin (cw, bw));
    else if (cancelShown)
        layout.cancel = take (juce::jmin (cw, bw));
    return layout;
}

void SfzConfirmDialog::resized()
{
    auto layout = computeLayout (getWidth(), getHeight(), wideLayout, destructiveStyle, okButton.isVisible(),
                                 secondaryButton.isVisible(), cancelButton.isVisible());

    // A message longer than the panel holds makes the panel taller, so no line is cut off.
    if (!progressStyle && !wideLayout && message.isNotEmpty())
    {
        const auto s = dialogScale (getWidth());
        const auto S = [s] (int v) { return scaledLength ((float)v, s); };
        juce::GlyphArrangement text;
        text.addJustifiedText (textFont (s), message, 0.0f, 0.0f,
                               (float)juce::jmax (1, layout.panel.getWidth() - 2 * S (24)),
                               juce::Justification::topLeft);
        const auto textHeight = (int)std::ceil (text.getBoundingBox (0, -1, true).getHeight());
        const auto inset = destructiveStyle ? S (15) : S (20);
        const auto needed = 2 * inset + S (25) + S (8) + textHeight + (destructiveStyle ? S (42) : S (48)) + S (6);
        if (needed > layout.panel.getHeight())
            layout = computeLayout (getWidth(), getHeight(), wideLayout, destructiveStyle, okButton.isVisible(),
                                    secondaryButton.isVisible(), cancelButton.isVisible(), needed);
    }

    panelBounds = layout.panel;
    okButton.setBounds (layout.ok);
    secondaryButton.setBounds (layout.secondary);
    cancelButton.setBounds (layout.cancel);
}

void SfzConfirmDialog::paint (juce::Graphics& g)
{
    const auto s = dialogScale (getWidth());
    const auto S = [s] (int v) { return scaledLength ((float)v, s); };
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8)87));

    const auto panel = panelBounds.toFloat();
    const juce::Rectangle<float> outline (panel.getX() + 0.5f, panel.getY() + 0.5f,
                                          juce::jmax (panel.getWidth() - 1.0f, 0.0f),
                                          juce::jmax (panel.getHeight() - 1.0f, 0.0f));
    g.setColour (panelFill.withAlpha ((juce::uint8)247));
    g.fillRoundedRectangle (outline, 6.0f * s);
    g.setColour (accent);
    g.drawRoundedRectangle (outline, 6.0f * s, juce::jmax (1.5f * s, 1.5f));

    const auto inset = destructiveStyle ? S (15) : S (20);
    const auto textLeft = panelBounds.getX() + S (24);
    const auto textWidth = juce::jmax (0, panelBounds.getWidth() - 2 * S (24));
    auto available = juce::jmax (0, panelBounds.getHeight() - 2 * inset);
    available -= juce::jmin (available, destructiveStyle ? S (42) : S (48));
    juce::Rectangle<int> area (textLeft, panelBounds.getY() + inset, textWidth, available);

    g.setFont (editorFont (16.0f * s, true));
    g.setColour (textColour.withAlpha ((juce::uint8)245));
    g.drawText (getTitle(), area.removeFromTop (juce::jmin (area.getHeight(), S (25))), juce::Justification::centredLeft,
                false);
    area.removeFromTop (juce::jmin (area.getHeight(), S (8)));

    const juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (area);
    g.setFont (textFont (s));
    g.setColour (textColour.withAlpha ((juce::uint8)199));
    if (progressStyle)
        g.drawText (message, area, juce::Justification::centred, false);
    else
        g.drawFittedText (message, area, juce::Justification::topLeft, wideLayout ? 28 : 12, wideLayout ? 0.82f : 0.9f);
}
} // namespace orvella::ui
