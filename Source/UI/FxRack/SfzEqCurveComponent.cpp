#include "UI/FxRack/SfzEqCurveComponent.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "FX/EqualiserCurve.h"
#include "UI/Common/EmbeddedFonts.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/ValueEditDialog.h"

#include <cmath>

namespace orvella::ui
{
namespace
{
const double gridFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
const double gridGains[] = { -24, -12, 0, 12, 24 };

const juce::Colour fieldCaptionColour = palette::eqCurve::fieldCaption;
const juce::Colour fieldValueColour = palette::valueText;

bool curveEnabled (const juce::Component& c)
{
    return c.isEnabled();
}
} // namespace

// ---- ParameterEditor ------------------------------------------------------------------------------------

SfzEqCurveComponent::ParameterEditor::ParameterEditor (SfzEqCurveComponent& owner, int bandIndex)
    : curve (owner)
    , band (bandIndex)
    , scale (owner.getScale())
    , numFields (bandIndex < 0 ? 1 : 3)
{
    setWantsKeyboardFocus (true);
    // It lives on the top-level component, so its fields take the curve's scale and accent from here.
    setUiScale (*this, scale);
    setColour (SFZLookAndFeel::fieldAccentColourId, curve.accent);
    const char* labels[] = { "Freq", "Gain", "Q" };

    for (int i = 0; i < numFields; ++i)
    {
        auto field = std::make_unique<EnvelopeParameterControl> (juce::String());
        field->setName (band < 0 ? "Output" : labels[i]);
        field->setTextColours (fieldCaptionColour, fieldValueColour);

        const auto kind = fieldKind (i);
        const float reset = kind == EqField::frequency ? eqFieldProportion (kind, defaultEqBandFrequency (band))
                            : kind == EqField::gain    ? 0.5f
                                                       : eqFieldProportion (kind, defaultEqBandQ);
        field->setDefaultValue (reset);
        field->setTextConverters ([kind] (float p) { return eqFieldEditText (kind, p); },
                                  [kind] (const juce::String& t) { return parseEqFieldText (kind, t); });
        field->onValueChange = [this, i] (float p) { fieldChanged (i, p); };
        addAndMakeVisible (*field);
        fields[(size_t)i] = std::move (field);
    }

    refreshValues();
    const int p8 = scaledLength (8.0f, scale), p92 = scaledLength (92.0f, scale);
    setSize (numFields * p92 + (numFields + 1) * p8,
             2 * p8 + scaledLength (27.0f, scale) + scaledLength (2.0f, scale) + scaledLength (18.0f, scale));
}

SfzEqCurveComponent::ParameterEditor::~ParameterEditor()
{
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

EqField SfzEqCurveComponent::ParameterEditor::fieldKind (int index) const
{
    if (band < 0)
        return EqField::gain;
    return index == 0 ? EqField::frequency : (index == 1 ? EqField::gain : EqField::q);
}

void SfzEqCurveComponent::ParameterEditor::applyAccent (juce::Colour accent)
{
    setColour (SFZLookAndFeel::fieldAccentColourId, accent); // the fields read it from here
    repaint();
}

void SfzEqCurveComponent::ParameterEditor::refreshValues()
{
    const auto s = curve.settings();
    if (band < 0)
    {
        fields[0]->setValue ((float)gainToProportion (s.outputGainDb), juce::dontSendNotification);
        fields[0]->setValueText (formatEqGain (s.outputGainDb));
        return;
    }

    const auto& b = s.bands[(size_t)band];
    fields[0]->setValue (eqFieldProportion (EqField::frequency, b.frequencyHz), juce::dontSendNotification);
    fields[0]->setValueText (formatEqFrequency (b.frequencyHz, false));
    fields[1]->setValue (eqFieldProportion (EqField::gain, b.gainDb), juce::dontSendNotification);
    fields[1]->setValueText (formatEqGain (b.gainDb));
    fields[2]->setValue (eqFieldProportion (EqField::q, b.q), juce::dontSendNotification);
    fields[2]->setValueText (juce::String (b.q, 2));
}

void SfzEqCurveComponent::ParameterEditor::fieldChanged (int index, float p)
{
    if (!curveEnabled (curve))
        return;

    if (band < 0)
    {
        curve.setOutputGain ((float)eqFieldValue (EqField::gain, p));
        refreshValues();
        return;
    }

    auto b = curve.settings().bands[(size_t)band];
    const auto value = (float)eqFieldValue (fieldKind (index), p);
    if (index == 0)
        b.frequencyHz = value;
    else if (index == 1)
        b.gainDb = value;
    else
        b.q = value;

    curve.writeBand (band, b);
    curve.selectedBand = band;
    curve.repaint();
    if (curve.onParametersChanged)
        curve.onParametersChanged (curve.values.data());
    refreshValues();
}

void SfzEqCurveComponent::ParameterEditor::resized()
{
    const int p8 = scaledLength (8.0f, scale), p92 = scaledLength (92.0f, scale);
    const int y =
        p8 + std::min (std::max (0, getHeight() - 2 * p8), scaledLength (2.0f, scale) + scaledLength (18.0f, scale));
    int x = p8;
    int remaining = std::max (0, getWidth() - 2 * p8);
    for (int i = 0; i < numFields; ++i)
    {
        const int w = std::min (p92, remaining);
        fields[(size_t)i]->setBounds (x, y, w, scaledLength (27.0f, scale));
        x += w + p8;
        remaining = std::max (0, remaining - w - p8);
    }
}

void SfzEqCurveComponent::ParameterEditor::paint (juce::Graphics& g)
{
    const auto r =
        juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, getWidth() - 1.0f), std::max (0.0f, getHeight() - 1.0f));
    g.setColour (palette::eqCurve::well);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (curve.accent.withAlpha ((juce::uint8)0xb8));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    g.setFont (captionFont (scale));
    g.setColour (palette::text);
    const int p2 = scaledLength (2.0f, scale), p18 = scaledLength (18.0f, scale);
    for (int i = 0; i < numFields; ++i)
    {
        const auto& f = *fields[(size_t)i];
        if (f.isVisible())
            g.drawText (f.getName(), f.getX(), f.getY() - p2 - p18, f.getWidth(), p18, juce::Justification::centred);
    }
}

bool SfzEqCurveComponent::ParameterEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if ((key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey) &&
        !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        dismiss();
        return true;
    }
    return false;
}

void SfzEqCurveComponent::ParameterEditor::listenForDismissal()
{
    juce::Component::SafePointer<ParameterEditor> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr && safe->isVisible() && !safe->listening)
            {
                juce::Desktop::getInstance().addGlobalMouseListener (safe.getComponent());
                safe->listening = true;
            }
        });
}

void SfzEqCurveComponent::ParameterEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* target = e.originalComponent;
    if (target == this || isParentOf (target))
        return;
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<ValueEditDialog*> (c) != nullptr)
            return;
    dismiss();
}

void SfzEqCurveComponent::ParameterEditor::dismiss()
{
    setVisible (false);
    if (listening)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        listening = false;
    }

    juce::Component::SafePointer<ParameterEditor> safe (this);
    juce::Component::SafePointer<SfzEqCurveComponent> owner (&curve);
    juce::MessageManager::callAsync (
        [safe, owner]
        {
            if (safe != nullptr && owner != nullptr && owner->editor.get() == safe.getComponent())
                owner->resetParameterEditor (nullptr);
        });
}

// ---- SfzEqCurveComponent --------------------------------------------------------------------------------

SfzEqCurveComponent::SfzEqCurveComponent()
    : values (fx::getDefaultEffectParameters (fx::EffectType::equaliser))
{
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the handles inside it

    for (int band = 0; band <= fx::numEqBands; ++band) // the OUT box last
    {
        AccessibleControl control;
        control.title = [band]
        { return band == fx::numEqBands ? juce::String ("Output") : "Band " + juce::String (band + 1); };
        control.value = [this, band]
        {
            const auto s = settings();
            return band == fx::numEqBands ? "OUT " + formatEqGain (s.outputGainDb)
                                          : formatEqReadout (s.bands[(size_t)band]);
        };
        control.press = [this, band] { openEditorFor (band == fx::numEqBands ? -1 : band); };
        readerItems.push_back (std::make_unique<ReaderItem> (std::move (control)));
        addAndMakeVisible (*readerItems.back());
    }
}

std::unique_ptr<juce::AccessibilityHandler> SfzEqCurveComponent::createAccessibilityHandler()
{
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::group, [] { return juce::String ("Equaliser"); } });
}

void SfzEqCurveComponent::placeReaderItems()
{
    const auto s = settings();
    const auto reach = 13.0f * getScale(); // as far as a click finds a handle
    for (int b = 0; b < fx::numEqBands; ++b)
    {
        const auto p = eqBandPosition (s.bands[(size_t)b], getWidth(), getHeight());
        readerItems[(size_t)b]->setBounds (
            juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (p).getSmallestIntegerContainer());
    }
    readerItems.back()->setBounds (eqOutputHandleBounds (getWidth(), getHeight(), getScale()).getSmallestIntegerContainer());
}

void SfzEqCurveComponent::openEditorFor (int band)
{
    // What a right-click on a handle (or on the OUT box, band -1) does.
    if (!curveEnabled (*this))
        return;
    if (band < 0)
    {
        openParameterEditor (-1, eqOutputHandleBounds (getWidth(), getHeight(), getScale()).getCentre());
        return;
    }
    selectedBand = band;
    openParameterEditor (band, eqBandPosition (settings().bands[(size_t)band], getWidth(), getHeight()));
    repaint();
}

SfzEqCurveComponent::~SfzEqCurveComponent()
{
    resetParameterEditor (nullptr);
}

void SfzEqCurveComponent::setParameters (const float* newValues)
{
    if (newValues == nullptr)
        return;
    std::copy (newValues, newValues + fx::numEffectParameters, values.begin());
    if (editor != nullptr)
        editor->refreshValues();
    placeReaderItems();
    repaint();
}

void SfzEqCurveComponent::setAccentColour (juce::Colour colour)
{
    accent = colour;
    if (editor != nullptr)
        editor->applyAccent (colour);
    repaint();
}

float SfzEqCurveComponent::getScale() const
{
    return findUiScale (*this);
}

void SfzEqCurveComponent::resized()
{
    placeReaderItems();
    if (editor != nullptr && !juce::approximatelyEqual (findUiScale (*editor), getScale()))
        resetParameterEditor (nullptr);
}

void SfzEqCurveComponent::resetParameterEditor (std::unique_ptr<ParameterEditor> newEditor)
{
    auto old = std::move (editor);
    editor = std::move (newEditor);
    old.reset(); // its destructor leaves the desktop's mouse listeners first
}

void SfzEqCurveComponent::openParameterEditor (int band, juce::Point<float> point)
{
    auto* top = getTopLevelComponent();
    resetParameterEditor (std::make_unique<ParameterEditor> (*this, band));

    const auto p = top->getLocalPoint (this, point).roundToInt();
    const int ew = editor->getWidth(), eh = editor->getHeight();
    const int tw = std::max (0, top->getWidth() - 4), th = std::max (0, top->getHeight() - 4);
    auto place = [] (int v, int limit) { return v < 2 ? 2 : std::min (v, limit); };
    const int x = place (p.x - ew / 2, std::max (0, tw - ew) + 2);
    const int y = place (p.y + (int)(16.0f * getScale()), std::max (0, th - eh) + 2);

    if (top != this)
        top->addAndMakeVisible (*editor);
    editor->setBounds (x, y, std::min (ew, tw), std::min (eh, th));
    editor->toFront (false);
    if (editor->isShowing())
        editor->grabKeyboardFocus();
    editor->listenForDismissal();
}

void SfzEqCurveComponent::writeBand (int band, const fx::EqBandSettings& b)
{
    const auto first = (size_t)band * 4;
    values[first] = b.on ? 1.0f : 0.0f;
    values[first + 1] = std::clamp (b.frequencyHz, 20.0f, 20000.0f);
    values[first + 2] = std::clamp (b.gainDb, -24.0f, 24.0f);
    values[first + 3] = std::clamp (b.q, 0.2f, 10.0f);
}

void SfzEqCurveComponent::commitParameters()
{
    placeReaderItems();
    repaint();
    if (onParametersChanged)
        onParametersChanged (values.data());
}

void SfzEqCurveComponent::setOutputGain (float gainDb)
{
    values[(size_t)fx::eqOutputParameterIndex] = std::clamp (gainDb, -24.0f, 24.0f);
    repaint();
    if (onParametersChanged)
        onParametersChanged (values.data());
}

void SfzEqCurveComponent::mouseDown (const juce::MouseEvent& e)
{
    if (!curveEnabled (*this))
        return;

    const auto s = settings();
    const int b = findEqBandAt (s, e.position, getWidth(), getHeight(), getScale());
    const auto outBox = eqOutputHandleBounds (getWidth(), getHeight(), getScale());

    if (e.mods.isRightButtonDown())
    {
        if (b >= 0)
            openEditorFor (b);
        else if (outBox.contains (e.position))
            openEditorFor (-1);
        else
        {
            resetParameterEditor (nullptr);
            if (onContextMenuRequested)
                onContextMenuRequested (e.getScreenPosition());
        }
        return;
    }

    draggedBand = selectedBand = b;
    draggingOutput = false;
    if (b < 0 && outBox.contains (e.position))
    {
        draggingOutput = true;
        dragStartY = e.position.y;
        dragStartGain = values[(size_t)fx::eqOutputParameterIndex];
    }
    repaint();
}

void SfzEqCurveComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!curveEnabled (*this))
        return;

    if (draggingOutput)
    {
        readoutShown = false;
        setOutputGain (eqOutputDragGain (dragStartGain, dragStartY, e.position.y, getHeight()));
        return;
    }
    if (draggedBand < 0)
        return;

    const auto [frequency, gain] = eqDragTarget (e.position, getWidth(), getHeight());
    auto band = settings().bands[(size_t)draggedBand];
    band.frequencyHz = frequency;
    band.gainDb = gain;
    values[(size_t)draggedBand * 4 + 1] = frequency;
    values[(size_t)draggedBand * 4 + 2] = gain;

    readoutShown = true;
    readoutAnchor = eqBandPosition (band, getWidth(), getHeight());
    readoutText = formatEqReadout (band);
    commitParameters();
}

void SfzEqCurveComponent::mouseUp (const juce::MouseEvent&)
{
    draggedBand = -1;
    draggingOutput = false;
    readoutShown = false;
    repaint();
}

void SfzEqCurveComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!curveEnabled (*this))
        return;

    const int b = findEqBandAt (settings(), e.position, getWidth(), getHeight(), getScale());
    if (b >= 0)
    {
        writeBand (b, { true, defaultEqBandFrequency (b), 0.0f, defaultEqBandQ });
        selectedBand = b;
        commitParameters();
    }
    else if (eqOutputHandleBounds (getWidth(), getHeight(), getScale()).contains (e.position))
        setOutputGain (0.0f);
}

void SfzEqCurveComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!curveEnabled (*this))
        return;

    const int b = findEqBandAt (settings(), e.position, getWidth(), getHeight(), getScale());
    if (b < 0)
        return;

    auto band = settings().bands[(size_t)b];
    band.q = std::clamp ((float)(band.q * std::pow (1.35, (double)wheel.deltaY)), 0.2f, 10.0f);
    values[(size_t)b * 4 + 3] = band.q;
    selectedBand = b;
    commitParameters();
}

void SfzEqCurveComponent::visibilityChanged()
{
    if (!isVisible())
        resetParameterEditor (nullptr);
}

void SfzEqCurveComponent::enablementChanged()
{
    if (!isEnabled())
        resetParameterEditor (nullptr);
    repaint();
}

void SfzEqCurveComponent::paint (juce::Graphics& g)
{
    const auto scale = getScale();
    const int W = getWidth(), H = getHeight();
    const float w = (float)std::max (0, W - 1), h = (float)std::max (0, H - 1);
    const auto s = settings();
    const bool enabled = isEnabled();

    g.setGradientFill (juce::ColourGradient::vertical (palette::raisedTop.interpolatedWith (accent, 0.03f), 0.0f,
                                                       palette::panelBackground.interpolatedWith (accent, 0.03f),
                                                       (float)H));
    g.fillRect (getLocalBounds());

    g.setColour (palette::eqCurve::gridLine);
    for (const auto f : gridFrequencies)
        g.fillRect ((float)roundHalfAwayFromZero (frequencyToProportion (f) * w), 0.0f, 1.0f, h);
    for (const auto gain : gridGains)
        g.fillRect (0.0f, (float)roundHalfAwayFromZero (h - gainToProportion (gain) * h), w, 1.0f);
    g.setColour (palette::eqCurve::zeroLine);
    g.fillRect (0.0f, (float)roundHalfAwayFromZero (h - h / 2.0f), w, 1.0f);

    if (h >= eqLabelMinimumHeight * scale)
    {
        g.setColour (palette::eqCurve::scaleText);
        g.setFont (graphFont (scale));
        for (const auto f : gridFrequencies)
        {
            const auto x = (float)frequencyToProportion (f) * w;
            const auto box = juce::Rectangle<float> (
                (float)roundHalfAwayFromZero (std::clamp (x - 22.0f * scale, 0.0f, std::max (0.0f, w - 44.0f * scale))),
                (float)roundHalfAwayFromZero (h - 15.0f * scale), (float)roundHalfAwayFromZero (44.0f * scale),
                (float)roundHalfAwayFromZero (14.0f * scale));
            const auto justification = f == 20.0      ? juce::Justification::centredLeft
                                       : f == 20000.0 ? juce::Justification::centredRight
                                                      : juce::Justification::centred;
            g.drawText (formatEqFrequency (f, true), box, justification, true);
        }
    }

    juce::Path path;
    const auto points = computeEqCurvePoints (s, W, H);
    for (size_t k = 0; k < points.size(); ++k)
        k == 0 ? path.startNewSubPath (points[k]) : path.lineTo (points[k]);
    const auto stroke = enabled ? accent : accent.withSaturation (0.0f);
    g.setColour (stroke.withAlpha (0.96f));
    g.strokePath (path, juce::PathStrokeType (std::max (2.0f * scale, 1.4f)));

    const float r = 7.0f * scale;
    for (int b = 0; b < fx::numEqBands; ++b)
    {
        const auto& band = s.bands[(size_t)b];
        const auto c = eqBandPosition (band, W, H);
        g.setColour (palette::eqCurve::handleShadow);
        g.fillEllipse (juce::Rectangle<float> (2.0f * (r + 2.0f), 2.0f * (r + 2.0f)).withCentre (c));
        g.setColour ((band.on && enabled ? palette::eqCurve::handle : palette::eqCurve::handleOff));
        const auto disc = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c);
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xe6));
        g.setFont (graphFont (scale, true));
        g.drawText (juce::String (b + 1), disc, juce::Justification::centred, false);
        if (b == selectedBand)
        {
            g.setColour (accent);
            g.drawEllipse (juce::Rectangle<float> (2.0f * (r + 3.0f), 2.0f * (r + 3.0f)).withCentre (c),
                           std::max (1.0f, 1.4f * scale));
        }
    }

    const auto outBox = eqOutputHandleBounds (W, H, scale);
    g.setColour (palette::eqCurve::outputHandle);
    g.fillRoundedRectangle (outBox, 4.0f * scale);
    g.setColour (accent.withAlpha ((juce::uint8)0xdb));
    g.drawRoundedRectangle (outBox, 4.0f * scale, std::max (scale, 1.0f));
    g.setColour (palette::valueText);
    g.setFont (captionFont (scale));
    g.drawText ("OUT " + formatEqGain (s.outputGainDb), outBox, juce::Justification::centred, false);

    if (readoutShown && readoutText.isNotEmpty())
    {
        const auto box = eqReadoutBounds (readoutAnchor, readoutText.length(), W, H, scale);
        g.setColour (palette::eqCurve::readoutBackground);
        g.fillRoundedRectangle (box, 4.0f * scale);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xe0));
        g.setFont (editorFont (10.0f * scale));
        g.drawText (readoutText, box, juce::Justification::centred, false);
    }
}
} // namespace orvella::ui
