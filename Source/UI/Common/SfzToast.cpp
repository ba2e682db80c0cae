#include "UI/Common/SfzToast.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>

namespace orvella::ui
{
SfzToast::SfzToast()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

int SfzToast::timerIntervalFor (int durationMs) noexcept
{
    return std::max (durationMs, minimumDurationMs);
}

juce::Rectangle<int> SfzToast::computeBounds (juce::Rectangle<int> view, float scale, bool large)
{
    const auto s = clampUiScale (scale);
    const auto width = std::max (1, std::min (roundHalfAwayFromZero ((large ? 960.0 : 540.0) * s),
                                              view.getWidth() - roundHalfAwayFromZero (24.0 * s)));
    const auto height = scaledLength (large ? 120.0f : 42.0f, s);
    return juce::Rectangle<int> (width, height).withCentre (view.getCentre());
}

void SfzToast::show (const juce::String& text, int durationMs, bool largeBanner)
{
    message = text;
    large = largeBanner;
    setVisible (true);
    toFront (false);
    repaint();
    startTimer (timerIntervalFor (durationMs));
    // The banner takes no focus, so a reader would not meet it on its own.
    juce::AccessibilityHandler::postAnnouncement (message, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

std::unique_ptr<juce::AccessibilityHandler> SfzToast::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::staticText, [this] { return message; } });
}

void SfzToast::timerCallback()
{
    stopTimer();
    setVisible (false);
}

void SfzToast::paint (juce::Graphics& g)
{
    const auto s = getScale();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> area (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));

    g.setColour (palette::windowBackground.withAlpha (static_cast<juce::uint8> (0xf5)));
    g.fillRoundedRectangle (area, 7.0f * s);
    g.setColour (palette::teal.withAlpha (static_cast<juce::uint8> (0xeb)));
    g.drawRoundedRectangle (area, 7.0f * s, std::max (1.25f * s, 1.0f));

    const auto margin = roundHalfAwayFromZero (14.0 * s);
    const juce::Rectangle<int> textArea (margin, 0, std::max (getWidth() - 2 * margin, 0), getHeight());
    g.setFont (editorFont ((large ? 32.0f : 14.0f) * s, true));
    g.setColour (palette::lightTeal);
    if (large)
        g.drawFittedText (message, textArea, juce::Justification::centred, 2, 1.0f);
    else
        g.drawFittedText (message, textArea, juce::Justification::centred, 1, 0.85f);
}
} // namespace orvella::ui
