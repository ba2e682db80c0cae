#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
/** The editor's transient message banner (message thread): a dark card with a teal outline that shows one
    short text for a while and then hides itself. It takes no clicks, so work goes on underneath. Its owner
    sizes and centres it (computeBounds) and shows it for displayDurationMs. */
class SfzToast : public juce::Component, public juce::Timer
{
public:
    static constexpr int minimumDurationMs = 250;
    static constexpr int normalDurationMs = 2200;
    static constexpr int largeDurationMs = 3500;

    SfzToast();

    /** Shows the message for max (durationMs, 250) ms, replacing whatever is showing and restarting the time. */
    void show (const juce::String& message, int durationMs, bool large = false);

    const juce::String& getMessage() const noexcept { return message; }
    bool isLarge() const noexcept { return large; }
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const { return findUiScale (*this); }

    static int timerIntervalFor (int durationMs) noexcept;
    static int displayDurationMs (bool large) noexcept { return large ? largeDurationMs : normalDurationMs; }

    /** The banner's place in a view: 540 x 42 (960 x 120 large) scaled, never wider than the view less a margin,
        centred. */
    static juce::Rectangle<int> computeBounds (juce::Rectangle<int> view, float scale, bool large);

    /** Reads as the message it shows; showing one also announces it to a screen reader. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    juce::String message;
    bool large = false;
};
} // namespace orvella::ui
