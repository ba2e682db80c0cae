#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
/** A narrow vertical meter with a read-out on top (message thread): mode 0 shows the audio thread's load
    ("CPU"), mode 1 the stereo output level ("dB"). It has no timer: peak hold, fall and the overload lamp move
    only while the editor's polls keep calling setLevels or setCpuLoad. */
class SfzPerformanceMeter : public juce::Component
{
public:
    enum Mode
    {
        processorLoad = 0,
        outputLevel = 1
    };

    /** Milliseconds of a monotonic clock; the high-resolution counter unless a test steps its own. */
    using Clock = std::function<double()>;

    /** Where the meter draws, for a mode, a size and a UI scale. */
    struct Layout
    {
        juce::Rectangle<int> readout;    // the value text, above the well
        juce::Rectangle<int> well;       // the strip below the text; empty when nothing is drawn
        juce::Rectangle<float> inner;    // the well less its margin: where the bars are
        juce::Rectangle<float> leftBar;  // output level only
        juce::Rectangle<float> rightBar; // output level only
        juce::Rectangle<float> gap;      // between the two bars
        std::array<float, 3> tickY{};    // -6, -18 and -36 dB
        int shadowOffset = 1, frameThickness = 1;
        float stroke = 1.0f; // max (scale, 1): the bar gap and tick thickness
    };

    static Layout computeLayout (int mode, int width, int height, float scale);
    static constexpr std::array<float, 3> tickLevels{ -6.0f, -18.0f, -36.0f };

    SfzPerformanceMeter (const juce::String& caption, int mode);

    void setClock (Clock);
    void setCompactLayout();

    /** Output level in dB per channel; inputs are clamped to -60..+6 (not finite counts as -60). */
    void setLevels (float leftDb, float rightDb);

    /** Audio-thread load in percent, averaged over windows of 300 ms. */
    void setCpuLoad (float percent);

    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getValueText() const noexcept { return valueText; }
    float getFillFraction() const noexcept { return fillFraction; }
    float getCpuAverage() const noexcept { return cpuAverage; }
    bool isOverloadLit() const noexcept { return overloadLit; }
    /** Empty and unlit: nothing it shows will move until a new reading does. */
    bool isAtRest() const noexcept { return fillFraction <= 0.0f && !overloadLit; }
    float getDisplayedLeft() const noexcept { return displayedLeft; }
    float getDisplayedRight() const noexcept { return displayedRight; }
    bool isCompactLayout() const noexcept { return compact; }
    /** The scale of the nearest component that holds one (findUiScale). */
    float getScale() const { return findUiScale (*this); }

    void paint (juce::Graphics&) override;
    /** A read-only bar titled by what it measures, its value the read-out. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void setFillFraction (float);
    void setValueText (const juce::String&);
    void setOverloadLit (bool);

    juce::String caption;
    juce::String valueText;
    int mode = processorLoad;
    bool compact = false;
    float fillFraction = 0.0f;
    float cpuAverage = 0.0f;
    float cpuSum = 0.0f;
    int cpuSamples = 0;
    double cpuWindowStart = -1.0;
    float displayedLeft = -60.0f, displayedRight = -60.0f;
    double lastLevelTime = -1.0;
    double peakHoldUntil = -1.0;
    double overloadUntil = -1.0;
    bool overloadLit = false;
    Clock clock;
};

/** One level bar: its colour at a given height is fixed (green to -20 dB, amber towards -10, red towards 0);
    flat red at half alpha while the overload lamp is lit. */
void drawLevelBar (juce::Graphics&, juce::Rectangle<float> bar, float levelDb, bool overloadLit);
} // namespace orvella::ui
