#include "LfoEditor.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"

#include "UI/Common/ControlAccessibility.h"
#include "UI/Common/Palette.h"

#include "../Common/UiRounding.h"
#include "SoundEditorTexts.h"

namespace orvella::ui
{
juce::String LfoWaveComboBoxLookAndFeel::stripWaveMenuPrefix (const juce::String& text)
{
    return text.startsWith ("S: ") || text.startsWith ("F: ") ? text.substring (3) : text;
}

LfoEditor::LfoEditor()
    : clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    // The preview and the fields read these from here.
    setColour (SFZLookAndFeel::accentColourId, palette::neutralGrey);
    setColour (SFZLookAndFeel::fieldAccentColourId, palette::neutralGrey);
    setColour (SFZLookAndFeel::controlTextColourId, palette::text);
    waveBox.setLookAndFeel (&waveLookAndFeel);
    configureWaveShapeBox();
    addAndMakeVisible (waveBox);
    for (auto* control : { &rateControl, &delayControl, &attackControl })
    {
        addAndMakeVisible (*control);
    }

    rateControl.setTextConverters ([] (float v) { return formatLfoRate (lfoNormalisedToRate (v)); },
                                   [] (const juce::String& text) { return parseLfoRate (text); });
    delayControl.setTextConverters ([] (float v) { return formatLfoTime (lfoNormalisedToTime (v)); },
                                    [this] (const juce::String& text)
                                    { return parseLfoTime (text, settings.delay >= 1.0f); });
    attackControl.setTextConverters ([] (float v) { return formatLfoTime (lfoNormalisedToTime (v)); },
                                     [this] (const juce::String& text)
                                     { return parseLfoTime (text, settings.attack >= 1.0f); });
    const auto after = [this]
    {
        refreshControls();
        repaint();
        notifyChange();
    };
    rateControl.onValueChange = [this, after] (float v)
    {
        settings.rate = lfoNormalisedToRate (v);
        after();
    };
    delayControl.onValueChange = [this, after] (float v)
    {
        settings.delay = lfoNormalisedToTime (v);
        after();
    };
    attackControl.onValueChange = [this, after] (float v)
    {
        settings.attack = lfoNormalisedToTime (v);
        after();
    };
    animation.snapTo (settings.bipolar);
    refreshControls();
}

LfoEditor::~LfoEditor()
{
    stopTimer();
    waveBox.setLookAndFeel (nullptr);
}

void LfoEditor::configureWaveShapeBox()
{
    juce::PopupMenu sync, free;
    for (int wave = 1; wave <= 8; ++wave)
    {
        sync.addItem (lfoWaveItemId (wave, false), "S: " + lfoWaveName (wave));
        free.addItem (lfoWaveItemId (wave, true), "F: " + lfoWaveName (wave));
    }
    waveBox.getRootMenu()->addSubMenu ("Sync", sync);
    waveBox.getRootMenu()->addSubMenu ("Free", free);
    selectWaveItem();
    waveBox.setJustificationType (juce::Justification::centred);
    waveBox.setScrollWheelEnabled (false);
    waveBox.setTitle ("LFO Wave");
    waveBox.setTooltip ("Sync restarts the LFO on note-on. Free runs independently of note-on.");
    // A chooser's look-and-feel reads its colours from the box alone.
    const auto accentColour = findColour (SFZLookAndFeel::accentColourId);
    const auto textColour = findColour (SFZLookAndFeel::controlTextColourId);
    waveBox.setColour (juce::ComboBox::backgroundColourId, palette::fieldBackground);
    waveBox.setColour (juce::ComboBox::outlineColourId, accentColour.withAlpha ((juce::uint8)140));
    waveBox.setColour (juce::ComboBox::buttonColourId, accentColour.withAlpha ((juce::uint8)89));
    waveBox.setColour (juce::ComboBox::textColourId, textColour.withAlpha ((juce::uint8)240));
    waveBox.onChange = [this]
    {
        const auto id = waveBox.getSelectedId();
        if (id == 0)
            return;
        settings.freeRunning = id > 100;
        settings.waveformChoice = settings.freeRunning ? id - 100 : id;
        repaint();
        notifyChange();
    };
}

void LfoEditor::selectWaveItem()
{
    waveBox.setSelectedId (lfoWaveItemId (settings.waveformChoice, settings.freeRunning), juce::dontSendNotification);
}

void LfoEditor::notifyChange()
{
    if (!suppressed && onChange)
        onChange();
}

void LfoEditor::setClock (Clock newClock)
{
    if (newClock)
        clock = std::move (newClock);
}

void LfoEditor::setSettings (const LfoSettings& newSettings)
{
    const juce::ScopedValueSetter<bool> quiet (suppressed, true);
    settings.waveformChoice = newSettings.waveformChoice;
    settings.bipolar = newSettings.bipolar;
    settings.freeRunning = newSettings.freeRunning;
    animation.snapTo (settings.bipolar);
    stopTimer();
    const auto finite = [] (float v, float fallback) { return std::isfinite (v) ? v : fallback; };
    settings.rate = juce::jlimit (0.01f, 20.0f, finite (newSettings.rate, 5.0f));
    settings.delay = juce::jlimit (0.0f, 10.0f, finite (newSettings.delay, 0.0f));
    settings.attack = juce::jlimit (0.0f, 10.0f, finite (newSettings.attack, 0.0f));
    selectWaveItem();
    refreshControls();
    repaint();
}

void LfoEditor::refreshControls()
{
    const std::array<std::pair<EnvelopeParameterControl*, float>, 3> values{ {
        { &rateControl, lfoRateToNormalised (settings.rate) },
        { &delayControl, lfoTimeToNormalised (settings.delay) },
        { &attackControl, lfoTimeToNormalised (settings.attack) },
    } };
    for (const auto& [control, value] : values)
        if (!juce::approximatelyEqual (control->getValue(), value))
        {
            control->setValue (value, juce::dontSendNotification);
            control->repaint();
        }
    rateControl.setValueText (formatLfoRate (settings.rate));
    delayControl.setValueText (formatLfoTime (settings.delay));
    attackControl.setValueText (formatLfoTime (settings.attack));
    selectWaveItem();
}

void LfoEditor::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
    waveLookAndFeel.setAccentColour (colour);
    waveBox.setColour (juce::ComboBox::outlineColourId, colour.withAlpha ((juce::uint8)0x8c));
    waveBox.setColour (juce::ComboBox::buttonColourId, colour.withAlpha ((juce::uint8)0x59));
    waveBox.setColour (juce::PopupMenu::highlightedBackgroundColourId, colour.withAlpha ((juce::uint8)0xb8));
    repaint();
}

void LfoEditor::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
    waveBox.setColour (juce::ComboBox::textColourId, colour.withAlpha ((juce::uint8)0xf0));
    repaint();
}

void LfoEditor::setMixedValueFlags (bool rate, bool delay, bool attack)
{
    const std::array<std::pair<EnvelopeParameterControl*, bool>, 3> mixedFlags{
        { { &rateControl, rate }, { &delayControl, delay }, { &attackControl, attack } }
    };
    for (const auto& [control, flag] : mixedFlags)
        if (control->isMixedValue() != flag)
        {
            control->setMixedValue (flag);
            control->repaint();
        }
}

juce::Rectangle<float> LfoEditor::getPreviewArea() const
{
    return lfoPreviewArea (getWidth(), getHeight(), findUiScale (*this));
}

void LfoEditor::resized()
{
    const auto s = findUiScale (*this);
    const auto innerWidth = roundHalfAwayFromZero (juce::jmax (0.0f, (float)getWidth() - 8.0f * s));
    const auto innerHeight = juce::jmax (0.0f, (float)getHeight() - 8.0f * s);
    const auto x0 = roundHalfAwayFromZero (4.0 * s), y0 = x0;
    const auto rowHeight = roundHalfAwayFromZero (juce::jmin (innerHeight, 26.0f * s));
    auto gap = scaledLength (4.0f, s);
    const auto leftWidth = juce::jmin (innerWidth, juce::jmax (1, (innerWidth - gap) / 2));
    const auto rest = innerWidth - leftWidth;
    gap = juce::jmin (gap, rest);
    const auto rightX = x0 + leftWidth + gap;
    const auto rightWidth = rest - gap;
    const auto bottomY = roundHalfAwayFromZero (4.0f * s + innerHeight - juce::jmin (innerHeight, 26.0f * s));
    waveBox.setBounds (x0, y0, leftWidth, rowHeight);
    rateControl.setBounds (rightX, y0, rightWidth, rowHeight);
    delayControl.setBounds (x0, bottomY, leftWidth, rowHeight);
    attackControl.setBounds (rightX, bottomY, rightWidth, rowHeight);
}

void LfoEditor::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    const auto area = getPreviewArea();
    if (!(e.position.x >= area.getX() && e.position.x < area.getRight() && e.position.y >= area.getY() &&
          e.position.y < area.getBottom()))
        return;
    flipPolarity();
}

void LfoEditor::flipPolarity()
{
    settings.bipolar = !settings.bipolar;
    animation.begin (settings.bipolar, clock());
    startTimer (16);
    repaint();
    notifyChange();
}

std::unique_ptr<juce::AccessibilityHandler> LfoEditor::createAccessibilityHandler()
{
    const juce::Component::SafePointer<LfoEditor> self (this);
    return makeAccessibilityHandler (
        *this, { juce::AccessibilityRole::group, {},
                 [self]
                 {
                     if (self == nullptr)
                         return juce::String();
                     return self->waveBox.getText() + (self->settings.bipolar ? ", bipolar" : ", unipolar");
                 },
                 [self]
                 {
                     if (self != nullptr)
                         self->flipPolarity();
                 } });
}

void LfoEditor::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (getPreviewArea().contains (e.position) ? juce::MouseCursor::PointingHandCursor
                                                           : juce::MouseCursor::NormalCursor);
}

void LfoEditor::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LfoEditor::timerCallback()
{
    const auto running = animation.advance (clock());
    repaint (getPreviewArea().getSmallestIntegerContainer());
    if (!running)
        stopTimer();
}

void LfoEditor::paint (juce::Graphics& g)
{
    const auto accentColour = findColour (SFZLookAndFeel::accentColourId, true);
    const auto preview = getPreviewArea();
    if (preview.getWidth() <= 1.0f || preview.getHeight() <= 1.0f)
        return;
    const auto s = findUiScale (*this);
    if (animation.pulse > 0.0f)
    {
        g.setColour (accentColour.withAlpha (juce::jmin (animation.pulse, 1.0f) * 0.1f));
        g.fillRoundedRectangle (preview, 5.0f * s);
    }
    g.setColour (palette::graphGrid);
    for (int i = 1; i <= 3; ++i)
        g.fillRect (roundHalfAwayFromZero (preview.getX() + (float)i * 0.25f * preview.getWidth()), (int)preview.getY(),
                    1, (int)preview.getHeight());
    for (int j = 1; j <= 2; ++j)
        g.fillRect ((int)preview.getX(), roundHalfAwayFromZero (preview.getY() + (float)j * preview.getHeight() / 3.0f),
                    (int)preview.getWidth(), 1);

    const auto geometry = computeLfoPreview (settings, preview, s);
    const auto zeroY = lfoZeroLineY (geometry, animation.morph, s);
    const float dashes[] = { 6.0f * s, 3.0f * s };
    g.setColour (accentColour.withAlpha ((juce::uint8)148));
    g.drawDashedLine ({ geometry.innerLeft, zeroY, geometry.innerLeft + geometry.innerWidth, zeroY }, dashes, 2,
                      1.35f * s);

    const auto path = buildLfoPreviewPath (settings, geometry);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (geometry.innerLeft, geometry.innerTop, geometry.innerWidth, geometry.innerHeight)
                .toNearestInt());
        g.setColour (palette::lfoWaveShadow);
        g.strokePath (path,
                      juce::PathStrokeType (4.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (accentColour);
        g.strokePath (path,
                      juce::PathStrokeType (2.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    if (animation.pulse > 0.0f)
    {
        g.setColour (accentColour.withAlpha (animation.pulse * 0.34f));
        g.drawRoundedRectangle (preview.reduced (0.75f * s), 5.0f * s, 1.25f * s);
    }
}
} // namespace orvella::ui
