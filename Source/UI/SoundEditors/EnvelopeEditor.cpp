#include "EnvelopeEditor.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/ControlAccessibility.h"

#include "../Common/UiRounding.h"
#include "../Common/ValueEditDialog.h"
#include "SoundEditorTexts.h"

namespace orvella::ui
{
namespace
{
constexpr std::array<const char*, envelopeControlCount> captions{ "A", "H", "D1", "S1", "D2", "S2", "R" };
// The longest texts a time and a level field show (digits differ in width: the widest of each form).
const juce::StringArray& longestTexts (EnvelopeControl control)
{
    static const juce::StringArray times{ "888ms", "999ms", "8.8s", "88s", "100s" }, levels{ "100%", "88%" };
    return isTimeControl (control) ? times : levels;
}

juce::String controlText (const EnvelopeShape& shape, EnvelopeControl control)
{
    const auto value = envelopeField (shape, control);
    return isTimeControl (control) ? timeToText (value) : percentToText (value);
}
} // namespace

EnvelopeEditor::EnvelopeEditor()
{
    // The curve and the fields read these from here.
    setAccentColour (palette::ampAccent);
    setTextColour (palette::text);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        controls[i] = std::make_unique<EnvelopeParameterControl> (captions[i]);
        addAndMakeVisible (*controls[i]);
    }
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto control = static_cast<EnvelopeControl> (i);
        auto& field = *controls[i];
        if (isTimeControl (control))
            field.setRawTextHandler ([this, control] (float) { return controlText (shape, control); },
                                     [this, control] (const juce::String& text)
                                     {
                                         shape = applyTimeEntry (shape, control, text);
                                         notifyShapeChanged();
                                     });
        else
            field.setTextConverters ([this, control] (float) { return controlText (shape, control); },
                                     [] (const juce::String& text) -> std::optional<float>
                                     {
                                         if (const auto level = parsePercentEntry (text))
                                             return (float)*level;
                                         return std::nullopt;
                                     });
        field.onValueChange = [this, control] (float v)
        {
            shape = applyControlValue (shape, control, v);
            notifyShapeChanged();
        };
    }
    syncControls();
}

EnvelopeEditor::~EnvelopeEditor() = default;

EnvelopeParameterControl& EnvelopeEditor::getControl (EnvelopeControl control)
{
    return *controls[(size_t)control];
}

void EnvelopeEditor::setShape (const Shape& newShape)
{
    shape = sanitiseShape (newShape);
    syncControls();
    repaint();
}

void EnvelopeEditor::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
}

void EnvelopeEditor::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
}

void EnvelopeEditor::colourChanged()
{
    // The fields hold no colours of their own: they repaint with the editor.
    repaint();
}

void EnvelopeEditor::setMixedValueFlags (const std::array<bool, envelopeControlCount>& mixedFlags)
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->isMixedValue() != mixedFlags[i])
        {
            controls[i]->setMixedValue (mixedFlags[i]);
            controls[i]->repaint();
        }
}

void EnvelopeEditor::notifyShapeChanged()
{
    shape = sanitiseShape (shape);
    syncControls();
    if (onShapeChange)
        onShapeChange (shape);
    repaint();
}

void EnvelopeEditor::syncControls()
{
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto v = envelopeControlValue (shape, static_cast<EnvelopeControl> (i));
        if (!juce::approximatelyEqual (v, controls[i]->getValue()))
        {
            controls[i]->setValue (v, juce::dontSendNotification);
            controls[i]->repaint();
        }
    }
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->setValueText (controlText (shape, static_cast<EnvelopeControl> (i)));
}

EnvelopeGeometry EnvelopeEditor::getGeometry() const
{
    return computeEnvelopeGeometry (shape, getWidth(), getHeight(), getScale());
}

void EnvelopeEditor::resized()
{
    // What each field needs to show its caption and its longest value whole.
    std::array<float, envelopeControlCount> needs{};
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& field = *controls[i];
        const auto font = field.getTextFont();
        auto widest = 0.0f;
        for (const auto& text : longestTexts (static_cast<EnvelopeControl> (i)))
            widest = juce::jmax (widest, font.getStringWidthFloat (text));
        needs[i] = 2.0f * (float)scaledLength (6.0f, getScale()) + font.getStringWidthFloat (field.getLabel()) +
                   (float)scaledLength (3.0f, getScale()) + widest;
    }
    const auto layout = computeEnvelopeLayout (getWidth(), getHeight(), getScale(), needs);
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->setBounds (layout.controls[i]);
}

void EnvelopeEditor::updateHover (juce::Point<float> position)
{
    const auto hit = hitTestHandle (getGeometry(), position);
    if (hit == hovered)
        return;
    hovered = hit;
    setMouseCursor (hit == EnvelopeCurveHandle::none ? juce::MouseCursor::NormalCursor
                                                     : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void EnvelopeEditor::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
}

void EnvelopeEditor::mouseExit (const juce::MouseEvent&)
{
    hovered = EnvelopeCurveHandle::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void EnvelopeEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = hitTestHandle (getGeometry(), e.position);
    if (e.mods.isRightButtonDown())
    {
        if (isCurveHandle (hit))
            showCurveValueEditor (hit);
        return;
    }
    dragged = hit;
    if (isCurveHandle (hit))
    {
        dragStartCurve = curveValue (shape, hit);
        dragStartScreenY = e.getScreenY();
    }
    if (hit != EnvelopeCurveHandle::none)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void EnvelopeEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || dragged == EnvelopeCurveHandle::none)
        return;
    if (isCurveHandle (dragged))
        shape = applyCurveDrag (shape, dragged, dragStartCurve, e.getScreenY() - dragStartScreenY);
    else
        shape = applyPointDrag (shape, getGeometry(), dragged, e.position);
    notifyShapeChanged();
}

void EnvelopeEditor::mouseUp (const juce::MouseEvent& e)
{
    dragged = EnvelopeCurveHandle::none;
    hovered = EnvelopeCurveHandle::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    updateHover (e.position);
    repaint();
}

void EnvelopeEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto hit = hitTestHandle (getGeometry(), e.position);
    if (!isCurveHandle (hit))
        return;
    shape = resetCurve (shape, hit);
    notifyShapeChanged();
}

void EnvelopeEditor::showCurveValueEditor (EnvelopeCurveHandle handle)
{
    if (!isCurveHandle (handle))
        return;
    const auto g = getGeometry();
    const auto side = scaledLength (24.0f, getScale());
    const auto centre = g.handles[(size_t)handle].roundToInt();
    const auto anchor = juce::Rectangle<int> (side, side).withCentre (centre);
    juce::Component::SafePointer<EnvelopeEditor> safe (this);
    ValueEditDialog::showFor (*this, "Curve", curveValueToText (curveValue (shape, handle)),
                              [safe, handle] (const juce::String& text)
                              {
                                  if (safe == nullptr)
                                      return;
                                  if (const auto value = parseCurveEntry (text))
                                  {
                                      safe->shape = withCurveValue (safe->shape, handle, (float)*value);
                                      safe->notifyShapeChanged();
                                  }
                              },
                              {}, anchor, {});
}

std::unique_ptr<juce::AccessibilityHandler> EnvelopeEditor::createAccessibilityHandler()
{
    const juce::Component::SafePointer<EnvelopeEditor> self (this);
    return makeAccessibilityHandler (*this, { juce::AccessibilityRole::image, {},
                                              [self]
                                              {
                                                  juce::StringArray stages;
                                                  for (int i = 0; self != nullptr && i < envelopeControlCount; ++i)
                                                  {
                                                      auto& control = self->getControl (static_cast<EnvelopeControl> (i));
                                                      stages.add (control.getLabel() + " " + control.getValueText());
                                                  }
                                                  return stages.joinIntoString (", ");
                                              } });
}

void EnvelopeEditor::paint (juce::Graphics& g)
{
    const auto accentColour = findColour (SFZLookAndFeel::accentColourId, true);
    const auto geometry = getGeometry();
    const auto& graph = geometry.layout.graph;
    if (graph.getWidth() <= 1.0f || graph.getHeight() <= 1.0f)
        return;
    const auto s = getScale();

    g.setColour (palette::envelopeGrid);
    for (int i = 1; i <= 6; ++i)
        g.fillRect (roundHalfAwayFromZero (graph.getX() + graph.getWidth() * (float)i / 7.0f), (int)graph.getY(), 1,
                    (int)graph.getHeight());
    for (int i = 1; i <= 3; ++i)
        g.fillRect ((int)graph.getX(), roundHalfAwayFromZero (graph.getY() + graph.getHeight() * (float)i / 4.0f),
                    (int)graph.getWidth(), 1);

    const auto path = buildEnvelopePath (shape, geometry);
    const auto releaseEnd = plotToPixel (geometry.layout.plot, geometry.axis.releaseEndX, 0.0f);
    auto fill = path;
    fill.lineTo (releaseEnd.x, graph.getBottom());
    fill.lineTo (geometry.layout.plot.getX(), graph.getBottom());
    fill.closeSubPath();
    g.setColour (accentColour.withAlpha ((juce::uint8)0x2e));
    g.fillPath (fill);

    const juce::PathStrokeType shadow (4.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType line (2.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x7a));
    g.strokePath (path, shadow);
    g.setColour (accentColour);
    g.strokePath (path, line);

    // Guides: where the release starts and the sustain level it starts from.
    const auto releaseStart = plotToPixel (geometry.layout.plot, geometry.axis.releaseStart, shape.sustain2);
    const auto decay2End = plotToPixel (geometry.layout.plot, geometry.axis.decay2X, shape.sustain2);
    const float dashes[] = { 5.0f, 5.0f };
    g.setColour (accentColour.withAlpha ((juce::uint8)0x38));
    g.drawDashedLine ({ releaseStart.x, graph.getY(), releaseStart.x, graph.getBottom() }, dashes, 2, 1.0f);
    g.drawDashedLine ({ decay2End, releaseStart }, dashes, 2, 1.0f);

    for (int i = 0; i < 10; ++i)
    {
        const auto handle = static_cast<EnvelopeCurveHandle> (i);
        const auto a = geometry.alphas[(size_t)i];
        if (a <= 0.001f)
            continue;
        const bool curve = isCurveHandle (handle);
        const bool isDragged = handle == dragged, isHovered = handle == hovered;
        const auto base = curve ? 7.5f : 5.0f;
        const auto r = (base + (isDragged ? 1.0f : (isHovered ? 0.5f : 0.0f))) * s;
        const auto centre = geometry.handles[(size_t)i];
        if (!curve)
        {
            g.setColour (juce::Colours::black.withAlpha (0.72f * a));
            g.fillEllipse (juce::Rectangle<float> (2.0f * (r + 1.0f), 2.0f * (r + 1.0f)).withCentre (centre));
        }
        g.setColour (accentColour.withAlpha (a * (isDragged ? 1.0f : (isHovered ? 0.96f : 0.82f))));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre),
                       curve ? s : (isDragged ? 2.1f : 1.6f));
        if (!curve && isDragged)
        {
            g.setColour (accentColour.withAlpha (0.78f * a));
            g.fillEllipse (juce::Rectangle<float> (4.0f * s, 4.0f * s).withCentre (centre));
        }
    }

    if (isCurveHandle (dragged) && geometry.alphas[(size_t)dragged] > 0.05f)
    {
        const auto text = curveValueToText (curveValue (shape, dragged));
        const auto font = bodyFont (s, juce::Font::bold);
        const auto boxWidth = juce::jmax (std::ceil ((float)font.getStringWidth (text)) + 18.0f * s, 48.0f * s);
        const auto boxHeight = 26.0f * s;
        const auto handle = geometry.handles[(size_t)dragged];
        auto centreY = juce::jmax (handle.y - 24.0f * s, graph.getY() + 13.0f * s);
        auto x = handle.x - boxWidth / 2.0f;
        auto y = centreY - boxHeight / 2.0f;
        x = juce::jmax (graph.getX(), juce::jmin (x, graph.getX() + juce::jmax (0.0f, graph.getWidth() - boxWidth)));
        y = juce::jmax (graph.getY(), juce::jmin (y, graph.getY() + juce::jmax (0.0f, graph.getHeight() - boxHeight)));
        const juce::Rectangle<float> box (x, y, juce::jmin (boxWidth, graph.getWidth()),
                                          juce::jmin (boxHeight, graph.getHeight()));
        g.setColour (palette::envelopeValueBox);
        g.fillRoundedRectangle (box, 4.0f * s);
        g.setColour (accentColour.withAlpha ((juce::uint8)0xdb));
        g.drawRoundedRectangle (box, 4.0f * s, 1.2f * s);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xe0));
        g.setFont (font);
        g.drawText (text, box.toNearestInt(), juce::Justification::centred, false);
    }
}
} // namespace orvella::ui
