#pragma once

#include "UI/Common/OnDemandTextField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvella::ui
{
/** The ticks of the name plate's marquee: a pause, then 3 px per tick until the text and its gap have gone
    by, then a longer pause at the wrap. */
struct NameMarquee
{
    static constexpr int stepPixels = 3;
    static constexpr int startPauseTicks = 8;
    static constexpr int wrapPauseTicks = 25;

    void reset() noexcept
    {
        offset = 0;
        pause = startPauseTicks;
    }

    void tick (int textWidth, int gapWidth) noexcept
    {
        if (pause > 0)
        {
            --pause;
            return;
        }
        offset += stepPixels;
        if (offset >= textWidth + gapWidth)
        {
            offset = 0;
            pause = wrapPauseTicks;
        }
    }

    int offset = 0;
    int pause = 0;
};

/** The name plate in the editor's header (message thread): the instrument's name in the embedded Bitcount face,
    renamed in place by clicking it, scrolled like a marquee when too long, and filled from the left with the
    load progress while an instrument loads. The name is edited in a TextEditor whose own text is invisible:
    the plate paints the glyphs and the editor adds only caret and selection, laid over them with the same
    metrics. The owner registers the plate as a mouse listener of its whole view, so that a press elsewhere
    ends a rename. */
class SfzProjectNameHeader : public juce::Component, public juce::Timer
{
public:
    static constexpr int marqueeIntervalMs = 120;
    static constexpr const char* emptyText = "Empty";

    /** Sizes of the painted name for the current text, editor size and scale. */
    struct Metrics
    {
        float nameHeight = 24.0f;
        int glyphWidth = 0; // ceil of the display text's width
        int textWidth = 0;  // glyphWidth + 2
        int gapWidth = 1;   // ten spaces, between marquee copies
    };

    SfzProjectNameHeader();
    ~SfzProjectNameHeader() override;

    /** Every keystroke of a rename, with the trimmed name. */
    std::function<void (const juce::String&)> onNameChanged;

    /** Shows a name (trimmed) without notifying and ends a rename. */
    void setEditorText (const juce::String&);
    juce::String getEditorText() const;

    /** Enters the loading display for the instrument being loaded. */
    void setProjectName (const juce::String&);
    /** Only while loading; waiting means loaded and waiting to be switched in. */
    void setLoadProgress (double progress, bool waiting);
    /** Only while loading: what the load is doing ("Loading samples: 3 / 12"), drawn small under the name. */
    void setLoadStage (const juce::String&);
    /** Marks the name as that of an instrument with changes not saved: a dot before it. */
    void setChangedMark (bool);
    bool isChangedMarkShown() const noexcept { return changedMark; }
    /** Where the mark is drawn; empty while it is not. */
    juce::Rectangle<float> getChangedMarkBounds() const;
    void clearLoadProgress();

    /** The scale of the nearest component that holds one (findUiScale); resized() follows it. */
    float getScale() const;
    bool isLoading() const noexcept { return loading; }
    bool isWaiting() const noexcept { return waiting; }
    double getLoadProgress() const noexcept { return loadProgress; }
    const juce::String& getLoadingName() const noexcept { return loadingName; }
    const juce::String& getLoadStage() const noexcept { return loadStage; }
    bool isEditing() const { return nameField.isVisible(); }
    const NameMarquee& getMarquee() const noexcept { return marquee; }
    /** The rename's editor, made now if no rename is under way. */
    juce::TextEditor& getEditor() { return nameField.getEditor(); }
    /** Where the name is edited (and drawn), in the plate's coordinates. */
    juce::Rectangle<int> getEditorArea() const { return nameField.getBounds(); }

    /** The loading name while loading, else the edited name, else "Empty". */
    juce::String getDisplayText() const;
    Metrics computeMetrics() const;
    /** Where the load progress is drawn in the accent (empty below one pixel). */
    juce::Rectangle<int> getProgressFillBounds() const;

    /** Height of the painted name for an editor height and scale. */
    static float nameHeightFor (int editorHeight, float scale);

    /** Reads as the instrument's name; a reader's press begins a rename, as a click does. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Presses on the plate begin a rename; presses elsewhere in the owner's view end one. */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    void beginEditing();
    void endEditing();
    void resetMarquee();
    void updateScrolling();
    void updateEditorFont();
    void textEdited();

    juce::LookAndFeel_V4 editorLookAndFeel;
    OnDemandTextField nameField;
    NameMarquee marquee;
    juce::String loadingName, loadStage;
    double loadProgress = 0.0;
    bool loading = false;
    bool waiting = false;
    bool endingEdit = false;
    bool changedMark = false;
};
} // namespace orvella::ui
