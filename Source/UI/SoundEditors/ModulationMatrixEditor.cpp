#include "ModulationMatrixEditor.h"
#include "UI/Common/UiScale.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"
#include "UI/Common/SFZLookAndFeel.h"

#include "../Common/UiRounding.h"
#include "FramedEditorBox.h"
#include "SoundEditorTexts.h"

namespace orvella::ui
{
namespace
{
const juce::Colour inactiveOutline = palette::inactiveChoiceOutline;
const juce::Colour disabledText = palette::disabledText;

int sourceOf (const juce::ComboBox& box) noexcept
{
    const auto id = box.getSelectedId();
    return id == 0 ? modulation_ids::noSource : id;
}

int destinationOf (const juce::ComboBox& box) noexcept
{
    const auto id = box.getSelectedId();
    return id == 0 ? modulation_ids::noDestination : id;
}
} // namespace

ModulationMatrixEditor::RowLayout ModulationMatrixEditor::computeLayout (juce::Rectangle<int> bounds, float scale)
{
    const auto s = clampUiScale (scale);
    const auto P = [s] (float v) { return scaledLength (v, s); };
    RowLayout layout;
    const auto b = P (4.0f);
    const auto innerW = bounds.getWidth() - 2 * b, innerH = bounds.getHeight() - 2 * b;
    if (innerW <= 0 || innerH <= 0)
        return layout;
    layout.empty = false;

    const auto r = juce::jmax (1, innerW - 2 * (P (54.0f) + b));
    const auto dW = r >= P (44.0f) ? juce::jmin (P (88.0f), r) : P (44.0f);
    const auto sW = juce::jmax (1, (innerW - 2 * b - dW) / 2);
    const auto tW = juce::jmax (1, innerW - 2 * b - dW - sW);
    const auto x = bounds.getX(), y = bounds.getY();
    const auto sourceX = x + b, depthX = x + 2 * b + sW, destinationX = x + 3 * b + sW + dW;
    const auto hH = juce::jmin (innerH, P (20.0f));
    layout.sourceHeader = { sourceX, y + b, sW, hH };
    layout.depthHeader = { depthX, y + b, dW, hH };
    layout.destinationHeader = { destinationX, y + b, tW, hH };

    const auto rest = innerH - hH;
    const auto avail = rest - juce::jmin (rest, b);
    if (avail <= 0)
        return layout;
    const auto raw = (avail - 5 * b) / 6;
    const auto rH = raw >= 1 ? juce::jmin (raw, P (26.0f)) : 0;
    if (rH <= 0)
        return layout;
    const auto top = y + 2 * b + hH;
    const auto y0 = top + juce::jmax (0, avail - 5 * b - 6 * rH);
    for (size_t i = 0; i < (size_t)rowCount; ++i)
    {
        const auto rowY = y0 + (int)i * (rH + b);
        layout.visible[i] = true;
        layout.source[i] = { sourceX, rowY, sW, rH };
        layout.depth[i] = { depthX, rowY, dW, rH };
        layout.destination[i] = { destinationX, rowY, tW, rH };
    }
    return layout;
}

std::unique_ptr<juce::AccessibilityHandler> ModulationMatrixEditor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::ignored);
}

ModulationMatrixEditor::ModulationMatrixEditor (ModulationDestinationGroup destinationGroup)
    : group (destinationGroup)
{
    // Readers name each cell by its section, column and row, not by the choice it shows.
    const auto cellTitle = [this] (const char* column, int row)
    { return soundSectionName ((int)group) + " Modulation " + column + " " + juce::String (row + 1); };
    for (int i = 0; i < rowCount; ++i)
    {
        auto& source = sourceBoxes[(size_t)i];
        source = std::make_unique<TitledComboBox>();
        source->setLookAndFeel (&sourceLookAndFeel);
        source->setJustificationType (juce::Justification::centred);
        source->setScrollWheelEnabled (false);
        fillSourceBox (*source, group, lfoAndKeySources);
        source->setTitle (cellTitle ("Source", i));
        source->onChange = [this, i] { sourceChanged (i); };
        addAndMakeVisible (*source);

        auto& destination = destinationBoxes[(size_t)i];
        destination = std::make_unique<TitledComboBox>();
        destination->setLookAndFeel (&destinationLookAndFeel);
        destination->setJustificationType (juce::Justification::centred);
        destination->setScrollWheelEnabled (false);
        fillDestinationBox (*destination, group, sourceOf (*source), filterIndex);
        destination->setTitle (cellTitle ("Destination", i));
        destination->onChange = [this, i] { destinationChanged (i); };
        addAndMakeVisible (*destination);

        depthControls[(size_t)i] = std::make_unique<EnvelopeParameterControl> ("D");
        depthControls[(size_t)i]->setTitle (cellTitle ("Depth", i));
        configureDepthControl (i);
        addAndMakeVisible (*depthControls[(size_t)i]);
    }
    // Set once the rows exist: a change of these restyles them (colourChanged).
    setColour (SFZLookAndFeel::accentColourId, palette::ampAccent);
    setColour (SFZLookAndFeel::fieldAccentColourId, palette::ampAccent);
    setColour (SFZLookAndFeel::controlTextColourId, palette::text);
    updateRowStates();
}

ModulationMatrixEditor::~ModulationMatrixEditor()
{
    for (auto& box : sourceBoxes)
        box->setLookAndFeel (nullptr);
    for (auto& box : destinationBoxes)
        box->setLookAndFeel (nullptr);
}

void ModulationMatrixEditor::styleChoiceBox (juce::ComboBox& box, bool active)
{
    // A chooser's look-and-feel reads its colours from the box alone, so each box takes them here.
    const auto accentColour = findColour (SFZLookAndFeel::accentColourId, true);
    const auto textColour = findColour (SFZLookAndFeel::controlTextColourId, true);
    box.setColour (juce::ComboBox::backgroundColourId, palette::fieldBackground);
    box.setColour (juce::ComboBox::outlineColourId,
                   active ? accentColour.withAlpha ((juce::uint8)0x8c) : inactiveOutline);
    box.setColour (juce::ComboBox::buttonColourId,
                   active ? accentColour.withAlpha ((juce::uint8)0x59) : palette::inactiveChoiceFill);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::textColourId, active ? textColour.withAlpha ((juce::uint8)0xcc) : disabledText);
    box.setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour.withAlpha ((juce::uint8)0xb8));
}

void ModulationMatrixEditor::configureDepthControl (int row)
{
    auto& control = *depthControls[(size_t)row];
    control.setLabel ("D");
    control.setDefaultValue (0.5f);
    control.setDragDistance (400.0f);
    control.setTextConverters ([this, row] (float) { return matrixDepthToText (depths[(size_t)row]); },
                               [] (const juce::String& text) -> std::optional<float>
                               {
                                   if (const auto depth = parseMatrixDepthEntry (text))
                                       return (float)*depth;
                                   return std::nullopt;
                               });
    const auto value = juce::jlimit (0.0f, 1.0f, depths[(size_t)row]);
    if (!juce::approximatelyEqual (value, control.getValue()))
    {
        control.setValue (value, juce::dontSendNotification);
        control.repaint();
    }
    control.setValueText (matrixDepthToText (depths[(size_t)row]));
    control.onValueChange = [this, row] (float v) { depthChanged (row, v); };
}

void ModulationMatrixEditor::refreshDepthControl (int row)
{
    auto& control = *depthControls[(size_t)row];
    control.setLabel ("D");
    control.setDefaultValue (0.5f);
    control.setDragDistance (400.0f);
    control.setValue (juce::jlimit (0.0f, 1.0f, depths[(size_t)row]), juce::dontSendNotification);
    control.setValueText (matrixDepthToText (depths[(size_t)row]));
    if (control.isMixedValue() != mixed[(size_t)row])
    {
        control.setMixedValue (mixed[(size_t)row]);
        control.repaint();
    }
}

void ModulationMatrixEditor::sourceChanged (int row)
{
    auto& source = *sourceBoxes[(size_t)row];
    fillDestinationBox (*destinationBoxes[(size_t)row], group, sourceOf (source), filterIndex);
    if (sourceOf (source) == modulation_ids::noSource)
    {
        const juce::ScopedValueSetter<bool> quiet (suppressed, true);
        depths[(size_t)row] = 0.5f;
        mixed[(size_t)row] = false;
        refreshDepthControl (row);
    }
    updateRowStates();
    if (onRoutingChange)
        onRoutingChange();
    if (!suppressed && onRoutesChange)
        onRoutesChange();
}

void ModulationMatrixEditor::destinationChanged (int)
{
    updateRowStates();
    if (onRoutingChange)
        onRoutingChange();
    if (!suppressed && onRoutesChange)
        onRoutesChange();
}

void ModulationMatrixEditor::depthChanged (int row, float value)
{
    depths[(size_t)row] = juce::jlimit (0.0f, 1.0f, value);
    mixed[(size_t)row] = false;
    refreshDepthControl (row);
    if (!suppressed && onRoutesChange)
        onRoutesChange();
}

void ModulationMatrixEditor::updateRowStates()
{
    const auto textColour = findColour (SFZLookAndFeel::controlTextColourId, true);
    for (size_t i = 0; i < (size_t)rowCount; ++i)
    {
        const auto src = sourceOf (*sourceBoxes[i]);
        const auto dst = destinationOf (*destinationBoxes[i]);
        const bool sourceSet = src != modulation_ids::noSource;
        const bool active = sourceSet && dst != modulation_ids::noDestination;
        styleChoiceBox (*sourceBoxes[i], sourceSet);
        auto& destination = *destinationBoxes[i];
        destination.setEnabled (true);
        destination.setInterceptsMouseClicks (true, true);
        styleChoiceBox (destination, active);

        auto& depth = *depthControls[i];
        depth.setEnabled (active);
        depth.setInterceptsMouseClicks (active, active);
        depth.setMouseCursor (active ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
        // The rows are no components of their own: a switched-off row greys its depth field itself, a live
        // one reads the editor's accent.
        if (active)
            depth.removeColour (SFZLookAndFeel::fieldAccentColourId);
        else
            depth.setAccentColour (inactiveOutline);
        const auto text = active ? textColour.withAlpha (0.8f) : disabledText;
        depth.setTextColours (text, text);
        depth.repaint();
    }
}

void ModulationMatrixEditor::setRoutes (const ModulationRouteSet& routes)
{
    const juce::ScopedValueSetter<bool> quiet (suppressed, true);
    for (size_t i = 0; i < (size_t)rowCount; ++i)
    {
        const auto source = routes.source[i] == 0 ? modulation_ids::noSource : routes.source[i];
        auto& sourceBox = *sourceBoxes[i];
        sourceBox.setSelectedId (source, juce::dontSendNotification);
        auto& destinationBox = *destinationBoxes[i];
        fillDestinationBox (destinationBox, group, sourceOf (sourceBox), filterIndex);
        const auto destination = routes.destination[i] == 0 ? modulation_ids::noDestination : routes.destination[i];
        destinationBox.setSelectedId (destination, juce::dontSendNotification);
        depths[i] = juce::jlimit (0.0f, 1.0f, std::isfinite (routes.depth[i]) ? routes.depth[i] : 0.5f);
        mixed[i] = false;
        refreshDepthControl ((int)i);
    }
    for (int i = 0; i < rowCount; ++i)
        refreshDepthControl (i);
    updateRowStates();
    repaint();
}

ModulationRouteSet ModulationMatrixEditor::getRoutes() const
{
    ModulationRouteSet routes;
    for (size_t i = 0; i < (size_t)rowCount; ++i)
    {
        routes.source[i] = sourceOf (*sourceBoxes[i]);
        routes.destination[i] = destinationOf (*destinationBoxes[i]);
        routes.depth[i] = depths[i];
    }
    return routes;
}

void ModulationMatrixEditor::setAccentColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::accentColourId, colour);
    setColour (SFZLookAndFeel::fieldAccentColourId, colour);
}

void ModulationMatrixEditor::setTextColour (juce::Colour colour)
{
    setColour (SFZLookAndFeel::controlTextColourId, colour);
}

void ModulationMatrixEditor::colourChanged()
{
    const auto accent = findColour (SFZLookAndFeel::accentColourId, true);
    sourceLookAndFeel.setAccentColour (accent);
    destinationLookAndFeel.setAccentColour (accent);
    updateRowStates();
    repaint();
}

void ModulationMatrixEditor::setFilterIndex (int index)
{
    index = juce::jlimit (0, 1, index);
    if (index == filterIndex)
        return;
    filterIndex = index;
    refreshDestinationBoxes();
}

void ModulationMatrixEditor::setLfoAndKeySourcesEnabled (bool enabled)
{
    if (enabled == lfoAndKeySources)
        return;
    lfoAndKeySources = enabled;
    for (auto& box : sourceBoxes)
    {
        const auto remembered = sourceOf (*box);
        fillSourceBox (*box, group, lfoAndKeySources);
        box->setSelectedId (remembered, juce::dontSendNotification);
        if (box->getSelectedId() == 0)
            box->setSelectedId (modulation_ids::noSource, juce::dontSendNotification);
    }
    refreshDestinationBoxes();
    updateRowStates();
}

void ModulationMatrixEditor::setMixedDepthFlags (const std::array<bool, rowCount>& mixedFlags)
{
    mixed = mixedFlags;
    for (size_t i = 0; i < (size_t)rowCount; ++i)
        if (depthControls[i]->isMixedValue() != mixedFlags[i])
        {
            depthControls[i]->setMixedValue (mixedFlags[i]);
            depthControls[i]->repaint();
        }
}

void ModulationMatrixEditor::refreshDestinationBoxes()
{
    for (size_t i = 0; i < (size_t)rowCount; ++i)
        fillDestinationBox (*destinationBoxes[i], group, sourceOf (*sourceBoxes[i]), filterIndex);
    updateRowStates();
}

void ModulationMatrixEditor::resized()
{
    const auto scale = findUiScale (*this);
    const auto layout = computeLayout (getLocalBounds(), scale);
    for (size_t i = 0; i < (size_t)rowCount; ++i)
    {
        const auto visible = layout.visible[i];
        sourceBoxes[i]->setVisible (visible);
        depthControls[i]->setVisible (visible);
        destinationBoxes[i]->setVisible (visible);
        sourceBoxes[i]->setBounds (visible ? layout.source[i] : juce::Rectangle<int>());
        depthControls[i]->setBounds (visible ? layout.depth[i] : juce::Rectangle<int>());
        destinationBoxes[i]->setBounds (visible ? layout.destination[i] : juce::Rectangle<int>());
    }
}

void ModulationMatrixEditor::paint (juce::Graphics& g)
{
    const auto scale = findUiScale (*this);
    const auto layout = computeLayout (getLocalBounds(), scale);
    if (layout.empty)
        return;
    g.setColour (findColour (SFZLookAndFeel::controlTextColourId, true));
    g.setFont (captionFont (scale));
    g.drawText ("Source", layout.sourceHeader, juce::Justification::centred, false);
    g.drawText ("Depth", layout.depthHeader, juce::Justification::centred, false);
    g.drawText ("Destination", layout.destinationHeader, juce::Justification::centred, false);
}

ModulationMatrixPanel::ModulationMatrixPanel (juce::Colour accent, ModulationDestinationGroup group)
    : SFZPanel (palette::panelBackground, palette::glowOutline, palette::glowHighlight)
    , editor (group)
{
    editor.setAccentColour (accent);
    addAndMakeVisible (editor);
}

std::unique_ptr<ModulationMatrixPanel> ModulationMatrixPanel::create (juce::Colour accent,
                                                                      ModulationDestinationGroup group)
{
    return std::make_unique<ModulationMatrixPanel> (accent, group);
}

void ModulationMatrixPanel::setDimmed (bool dimmed)
{
    const auto alpha = dimmed ? 0.38f : 1.0f;
    if (!juce::approximatelyEqual (editor.getAlpha(), alpha))
        editor.setAlpha (alpha);
}

void ModulationMatrixPanel::resized()
{
    editor.setBounds (getLocalBounds());
}

void ModulationMatrixPanel::paint (juce::Graphics& g)
{
    drawFramedEditorBox (g, getWidth(), getHeight());
}
} // namespace orvella::ui
