#include "UI/Common/SfzProjectNameHeader.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"

#include <algorithm>
#include <cmath>

namespace orvella::ui
{
namespace
{
const juce::Colour accent = palette::projectName::accent;
const juce::Colour waitingFill = palette::projectName::waiting;
const juce::Colour pendingGrey = palette::projectName::pending;

// The painted name is stretched 1.3 times vertically; the editor's font matches it with a narrower width.
constexpr float verticalStretch = 1.3f;
constexpr float editorHorizontalScale = 0.7988166f;

void drawNameText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                   juce::Justification justification, float height, juce::Colour colour, float glow)
{
    if (area.isEmpty() || text.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (projectNameFont (height), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    const auto bounds = path.getBounds();

    auto x = static_cast<float> (area.getX()) - bounds.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (static_cast<float> (area.getWidth()) - bounds.getWidth()) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += static_cast<float> (area.getWidth()) - bounds.getWidth();
    const auto y = static_cast<float> (area.getY()) +
                   (static_cast<float> (area.getHeight()) - verticalStretch * bounds.getHeight()) / 2.0f -
                   verticalStretch * bounds.getY();

    path.applyTransform (juce::AffineTransform::scale (1.0f, verticalStretch).translated (x, y));
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (roundHalfAwayFromZero (glow * 255.0f))));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (path);
}
} // namespace

SfzProjectNameHeader::SfzProjectNameHeader()
{
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        editorLookAndFeel.setColour (id, juce::Colours::transparentBlack);

    // The editor exists only during a rename (see OnDemandTextField); each one is set up alike.
    nameField.configureEditor = [this] (juce::TextEditor& editor)
    {
        editor.setLookAndFeel (&editorLookAndFeel);
        for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                               juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId,
                               juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId })
            editor.setColour (id, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::highlightColourId, accent.withAlpha (static_cast<juce::uint8> (0x52)));
        editor.setColour (juce::CaretComponent::caretColourId, accent);
        editor.setTextToShowWhenEmpty (emptyText, accent.withAlpha (static_cast<juce::uint8> (0x40)));
        editor.setJustification (juce::Justification::centred);
        editor.setBorder (juce::BorderSize<int> (0));
        editor.setIndents (0, roundHalfAwayFromZero (6.0 * getScale()));
        editor.setPopupMenuEnabled (false);
        editor.setSelectAllWhenFocused (false);
        editor.setEscapeAndReturnKeysConsumed (true);
    };
    nameField.setFont (projectNameFont (24.0f));
    nameField.onTextChange = [this] { textEdited(); };
    nameField.onReturnKey = [this] { endEditing(); };
    nameField.onEscapeKey = [this] { endEditing(); };
    nameField.onFocusLost = [this]
    {
        if (nameField.isVisible())
            endEditing();
    };

    addChildComponent (nameField);
    updateScrolling();
}

SfzProjectNameHeader::~SfzProjectNameHeader()
{
    stopTimer();
    if (nameField.hasEditor())
        nameField.getEditor().setLookAndFeel (nullptr);
}

float SfzProjectNameHeader::nameHeightFor (int editorHeight, float scale)
{
    if (editorHeight <= 0)
        return 24.0f;
    const auto limit = 0.68f * static_cast<float> (editorHeight);
    const auto smallest = 11.0f * scale;
    return smallest > limit ? smallest : std::min (24.0f * scale, limit);
}

juce::String SfzProjectNameHeader::getEditorText() const
{
    return nameField.getText().trim();
}

juce::String SfzProjectNameHeader::getDisplayText() const
{
    if (loading && loadingName.isNotEmpty())
        return loadingName;
    const auto text = getEditorText();
    return text.isEmpty() ? juce::String (emptyText) : text;
}

SfzProjectNameHeader::Metrics SfzProjectNameHeader::computeMetrics() const
{
    Metrics m;
    m.nameHeight = nameHeightFor (nameField.getHeight(), getScale());
    const auto font = projectNameFont (m.nameHeight);
    m.glyphWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (getDisplayText())));
    m.textWidth = m.glyphWidth + 2;
    m.gapWidth =
        std::max (1, static_cast<int> (std::ceil (font.getStringWidthFloat (juce::String::repeatedString (" ", 10)))));
    return m;
}

juce::Rectangle<int> SfzProjectNameHeader::getProgressFillBounds() const
{
    const auto box = nameField.getBounds();
    const auto m = computeMetrics();
    const auto span = m.glyphWidth + 10;
    const auto x0 = m.textWidth <= box.getWidth() ? box.getX() + box.getWidth() / 2 - span / 2 : box.getX();
    const auto filled = roundHalfAwayFromZero (loadProgress * span);
    if (!loading || filled < 1)
        return {};
    return { x0, box.getY(), filled, box.getHeight() };
}

void SfzProjectNameHeader::setEditorText (const juce::String& text)
{
    nameField.setText (text.trim());
    updateEditorFont();
    endEditing();
}

void SfzProjectNameHeader::setProjectName (const juce::String& name)
{
    loadingName = name.trim();
    loadStage.clear();
    loadProgress = 0.0;
    loading = true;
    waiting = false;
    resetMarquee();
    stopTimer();
    repaint();
}

void SfzProjectNameHeader::setLoadProgress (double progress, bool isWaiting)
{
    if (!loading)
        return;
    progress = std::clamp (progress, 0.0, 1.0);
    if (juce::approximatelyEqual (progress, loadProgress) && isWaiting == waiting)
        return;
    loadProgress = progress;
    waiting = isWaiting;
    repaint();
}

void SfzProjectNameHeader::setLoadStage (const juce::String& stage)
{
    if (!loading || stage.trim() == loadStage)
        return;
    loadStage = stage.trim();
    repaint();
}

void SfzProjectNameHeader::clearLoadProgress()
{
    if (!loading)
        return;
    loading = false;
    waiting = false;
    loadProgress = 0.0;
    loadingName.clear();
    loadStage.clear();
    resetMarquee();
    updateScrolling();
    repaint();
}

float SfzProjectNameHeader::getScale() const
{
    return findUiScale (*this);
}

void SfzProjectNameHeader::resetMarquee()
{
    marquee.reset();
}

void SfzProjectNameHeader::updateEditorFont()
{
    nameField.setFont (projectNameFont (verticalStretch * nameHeightFor (nameField.getHeight(), getScale()))
                           .withHorizontalScale (editorHorizontalScale));
}

void SfzProjectNameHeader::updateScrolling()
{
    if (loading || (nameField.isVisible() && nameField.hasKeyboardFocus (true)))
    {
        stopTimer();
        return;
    }

    if (nameField.getWidth() < computeMetrics().textWidth)
    {
        if (!isTimerRunning())
            startTimer (marqueeIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void SfzProjectNameHeader::timerCallback()
{
    const auto m = computeMetrics();
    marquee.tick (m.textWidth, m.gapWidth);
    repaint();
}

void SfzProjectNameHeader::resized()
{
    nameField.setBounds (12, 3, std::max (0, getWidth() - 24), std::max (0, getHeight() - 6));
    nameField.setTransform ({});
    if (nameField.hasEditor())
        nameField.getEditor().setIndents (0, roundHalfAwayFromZero (6.0 * getScale()));
    updateEditorFont();
    resetMarquee();
    updateScrolling();
}

std::unique_ptr<juce::AccessibilityHandler> SfzProjectNameHeader::createAccessibilityHandler()
{
    AccessibleControl reading;
    reading.role = juce::AccessibilityRole::label;
    reading.title = [] { return juce::String ("Instrument Name"); };
    reading.value = [this]
    {
        if (!loading || loadStage.isEmpty())
            return getDisplayText();
        return getDisplayText() + ", " + loadStage;
    };
    reading.press = [this]
    {
        if (!loading && !isEditing())
            beginEditing();
    };
    return makeAccessibilityHandler (*this, std::move (reading));
}

void SfzProjectNameHeader::mouseDown (const juce::MouseEvent& e)
{
    if (loading)
        return;

    auto* source = e.eventComponent;
    if (source == &nameField || nameField.isParentOf (source))
        return;

    if (source != this && !isParentOf (source))
    {
        // Only a rename in progress has anything to end; other presses in the view leave the marquee alone.
        if (isEditing())
            endEditing();
        return;
    }

    beginEditing();
}

void SfzProjectNameHeader::beginEditing()
{
    const auto hadFocus = nameField.hasKeyboardFocus (true);
    stopTimer();
    updateEditorFont();
    nameField.setVisible (true);
    nameField.toFront (false);
    auto& editor = nameField.getEditor();
    editor.grabKeyboardFocus();
    if (!hadFocus)
        editor.moveCaretToEnd();
    repaint();
}

void SfzProjectNameHeader::endEditing()
{
    // Giving the focus away reports a focus loss, which would end the rename a second time.
    if (endingEdit)
        return;
    const juce::ScopedValueSetter<bool> guard (endingEdit, true);

    if (nameField.hasEditor())
    {
        auto& editor = nameField.getEditor();
        editor.setCaretPosition (editor.getCaretPosition());
        if (editor.hasKeyboardFocus (true))
            editor.giveAwayKeyboardFocus();
    }
    nameField.setVisible (false);
    resetMarquee();
    updateScrolling();
    repaint();
}

void SfzProjectNameHeader::textEdited()
{
    if (onNameChanged)
        onNameChanged (getEditorText());
    updateEditorFont();
    resetMarquee();
    updateScrolling();
    repaint();
}

void SfzProjectNameHeader::setChangedMark (bool shown)
{
    if (changedMark == shown)
        return;
    changedMark = shown;
    repaint();
}

juce::Rectangle<float> SfzProjectNameHeader::getChangedMarkBounds() const
{
    if (!changedMark || loading)
        return {};
    // In the plate's left margin, clear of the name and its marquee.
    const auto size = 7.0f * getScale();
    const auto box = nameField.getBounds().toFloat();
    return { std::max (2.0f, box.getX() - size - 3.0f * getScale()), getHeight() * 0.5f - size * 0.5f, size, size };
}

void SfzProjectNameHeader::paint (juce::Graphics& g)
{
    drawDefaultShadedPanel (g, getLocalBounds().toFloat());

    if (const auto mark = getChangedMarkBounds(); !mark.isEmpty())
    {
        g.setColour (accent);
        g.fillEllipse (mark);
    }

    const auto box = nameField.getBounds();
    if (box.isEmpty())
        return;

    const auto m = computeMetrics();
    const auto text = getDisplayText();
    const auto f = m.nameHeight;
    const auto fits = m.textWidth <= box.getWidth();

    if (loading && loadStage.isNotEmpty())
    {
        // Small, along the plate's bottom edge, under the name.
        const auto stageFont = bodyFont (0.55f * getScale(), 0);
        const auto height = (int)std::ceil (stageFont.getHeight());
        g.setFont (stageFont);
        g.setColour (pendingGrey);
        g.drawText (loadStage, getLocalBounds().reduced (12, 1).removeFromBottom (height),
                    juce::Justification::centredBottom, true);
    }

    if (loading)
    {
        const auto textArea =
            fits ? box : juce::Rectangle<int> (box.getX(), box.getY(), m.glyphWidth + 10, box.getHeight());
        const auto justification = fits ? juce::Justification::centred : juce::Justification::centredLeft;

        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (box);
        if (waiting)
            drawNameText (g, textArea, text, justification, f, accent.withAlpha (static_cast<juce::uint8> (0x2e)),
                          0.025f);
        else if (loadProgress < 1.0)
            drawNameText (g, textArea, text, justification, f, pendingGrey, 0.025f);

        const auto fill = getProgressFillBounds();
        if (!fill.isEmpty())
        {
            g.reduceClipRegion (fill);
            if (waiting)
                drawNameText (g, textArea, text, justification, f, waitingFill, 0.11f);
            else
                drawNameText (g, textArea, text, justification, f, accent, 0.08f);
        }
        return;
    }

    if (fits)
    {
        const auto alpha = getEditorText().isEmpty() ? 0x40 : 0xff;
        drawNameText (g, box, text, juce::Justification::centred, f,
                      accent.withAlpha (static_cast<juce::uint8> (alpha)), 0.08f);
        return;
    }

    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (box);
    const auto x = box.getX() - marquee.offset;
    drawNameText (g, { x, box.getY(), m.glyphWidth + 10, box.getHeight() }, text, juce::Justification::centredLeft, f,
                  accent, 0.08f);
    const auto secondX = x + m.textWidth + m.gapWidth;
    if (secondX < box.getRight())
        drawNameText (g, { secondX, box.getY(), m.glyphWidth + 10, box.getHeight() }, text,
                      juce::Justification::centredLeft, f, accent, 0.08f);
}
} // namespace orvella::ui
