#include "UI/Groups/GroupItemComponent.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/Palette.h"
#include "UI/Common/SharedPainters.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
namespace
{
const juce::Colour disabledGrey = palette::inactiveGrey;

void styleEditor (juce::TextEditor& editor, const juce::Font& font, float scale)
{
    editor.setFont (font);
    editor.applyFontToAllText (font);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setMultiLine (false, false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (false);
    editor.setBorder ({ 0, 0, 0, 0 });
    editor.setIndents (std::max (2, roundHalfAwayFromZero (3.0 * scale)), 0);
    editor.setColour (juce::TextEditor::backgroundColourId, palette::nameEditor::background);
    editor.setColour (juce::TextEditor::outlineColourId, palette::nameEditor::outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, palette::nameEditor::focusedOutline);
    editor.setColour (juce::TextEditor::highlightColourId, palette::nameEditor::highlight);
    editor.setColour (juce::TextEditor::highlightedTextColourId, palette::text);
}

/** The name label; its editor selects all of the name once it is shown. */
class GroupNameEditableLabel : public juce::Label
{
protected:
    juce::TextEditor* createEditorComponent() override
    {
        auto* nameEditor = juce::Label::createEditorComponent();
        nameEditor->setSelectAllWhenFocused (true);
        styleEditor (*nameEditor, getFont(), findUiScale (*this));
        return nameEditor;
    }

    void editorShown (juce::TextEditor* shownEditor) override
    {
        juce::Label::editorShown (shownEditor);
        styleEditor (*shownEditor, getFont(), findUiScale (*this));
        juce::Component::SafePointer<juce::TextEditor> safe (shownEditor);
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->selectAll();
            });
    }
};

/** The on/off switch drawn as a power sign. */
class GroupEnableSwitch : public juce::Button
{
public:
    GroupEnableSwitch()
        : juce::Button ("Group on off")
    {
    }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        auto colour = getToggleState() ? palette::text : palette::groupRow::switchOff;
        if (down)
            colour = colour.withMultipliedAlpha (0.7f);
        else if (highlighted)
            colour = colour.brighter (0.12f);

        const float w = (float)getWidth(), h = (float)getHeight();
        const float cx = w / 2.0f, cy = h / 2.0f;
        const float r = std::min (w, h) * 0.66f * 0.5f;
        const float t = std::max (2.0f * findUiScale (*this), 1.7f);
        juce::Path ring;
        ring.addCentredArc (cx, cy + 0.12f * r, r, r, 0.0f, juce::MathConstants<float>::pi / 4.0f,
                            juce::MathConstants<float>::pi * 7.0f / 4.0f, true);
        g.setColour (colour);
        g.strokePath (ring, juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.drawLine (cx, cy - 1.02f * r, cx, cy + 0.16f * r, t);
    }
};

bool isInside (const juce::Component* origin, const juce::Component* container)
{
    return origin != nullptr && container != nullptr && (origin == container || container->isParentOf (origin));
}
} // namespace

GroupItemLayout computeGroupItemLayout (int width, int height, float scale, int indentLevel, bool badge)
{
    const auto S = [scale] (float v) { return scaledLength (v, clampUiScale (scale)); };
    GroupItemLayout layout;
    const int margin = S (8.0f);
    juce::Rectangle<int> strip (margin, 0, std::max (0, width - 2 * margin), height);
    strip.removeFromLeft (std::min (S ((float)(std::clamp (indentLevel, 0, 4) * 18)), strip.getWidth()));

    const int q = S (28.0f);
    auto cell = strip.removeFromRight (std::min (q, strip.getWidth()));
    // A cell narrower than the switch (a row squeezed to nothing) shrinks it rather than going negative.
    const int side = cell.getWidth() < q ? cell.getWidth() : q;
    layout.enableSwitch = { cell.getX() + (cell.getWidth() - side) / 2, (height - q) / 2, side, side > 0 ? q : 0 };
    if (badge)
        strip.removeFromRight (std::min (S (46.0f), strip.getWidth()));
    strip.removeFromRight (std::min (S (8.0f), strip.getWidth()));

    const int sideInset = S (2.0f), verticalInset = S (5.0f);
    layout.label = { strip.getX() + sideInset, strip.getY() + verticalInset,
                     std::max (0, strip.getWidth() - 2 * sideInset),
                     std::max (0, strip.getHeight() - 2 * verticalInset) };
    if (badge)
    {
        const int badgeHeight = S (22.0f);
        layout.badge = { layout.enableSwitch.getX() - S (46.0f), (int)((float)(height - badgeHeight) * 0.5f), S (40.0f),
                         badgeHeight };
    }
    return layout;
}

std::pair<juce::Colour, juce::Colour> groupItemColours (bool selected, bool isLayer, bool enabled)
{
    juce::Colour top, bottom;
    if (selected)
    {
        top = palette::plum.brighter (0.12f);
        bottom = palette::plum.darker (0.72f);
    }
    else if (isLayer)
    {
        top = palette::groupRow::layerTop;
        bottom = palette::groupRow::layerBottom;
    }
    else
    {
        top = palette::raisedTop;
        bottom = palette::panelBackground;
    }
    if (!enabled)
    {
        const auto grey = [] (juce::Colour c)
        { return c.withSaturation (0.0f).interpolatedWith (disabledGrey, 0.72f).darker (0.34f); };
        top = grey (top);
        bottom = grey (bottom);
    }
    return { top, bottom };
}

juce::Colour groupItemNameColour (bool selected, bool isLayer, bool enabled)
{
    if (!enabled)
        return palette::outlineGrey;
    return palette::text.withAlpha (selected ? 0.98f : (isLayer ? 0.68f : 0.84f));
}

GroupItemComponent::GroupItemComponent (int rowKey, juce::String rowName)
    : key (rowKey)
{
    name = rowName.isEmpty() ? makeDefaultGroupName() : rowName;

    auto label = std::make_unique<GroupNameEditableLabel>();
    label->setText (name, juce::dontSendNotification);
    label->setEditable (false, true, false);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setInterceptsMouseClicks (true, true);
    label->addMouseListener (this, true);
    label->onTextChange = [this] { nameEdited(); };
    addAndMakeVisible (*label);
    nameLabel = std::move (label);

    auto button = std::make_unique<GroupEnableSwitch>();
    button->setClickingTogglesState (true);
    button->setToggleState (true, juce::dontSendNotification);
    button->onClick = [this] { switchClicked(); };
    addAndMakeVisible (*button);
    enableSwitch = std::move (button);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateNameStyle();
}

GroupItemComponent::~GroupItemComponent()
{
    nameLabel->removeMouseListener (this);
}

juce::Label& GroupItemComponent::getNameLabel()
{
    return *nameLabel;
}

juce::Button& GroupItemComponent::getEnableSwitch()
{
    return *enableSwitch;
}

int GroupItemComponent::scaled (float v) const
{
    return scaledLength (v, findUiScale (*this));
}

void GroupItemComponent::setGroupName (juce::String newName)
{
    newName = newName.trim();
    if (newName.isEmpty())
        newName = makeDefaultGroupName();
    if (newName == name)
        return;
    name = newName;
    nameLabel->setText (name, juce::dontSendNotification);
    updateNameStyle();
    repaint();
}

void GroupItemComponent::setGroupEnabled (bool shouldBeEnabled, bool notify)
{
    if (shouldBeEnabled == enabled)
    {
        enableSwitch->setToggleState (enabled, juce::dontSendNotification);
        return;
    }
    enabled = shouldBeEnabled;
    enableSwitch->setToggleState (enabled, juce::dontSendNotification);
    updateNameStyle();
    if (notify && onEnableChanged)
        onEnableChanged (enabled);
    repaint();
}

void GroupItemComponent::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;
    selected = shouldBeSelected;
    updateNameStyle();
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::rowSelectionChanged);
}

std::unique_ptr<juce::AccessibilityHandler> GroupItemComponent::createAccessibilityHandler()
{
    class ItemReading : public juce::AccessibilityHandler
    {
    public:
        explicit ItemReading (GroupItemComponent& itemToRead)
            : juce::AccessibilityHandler (itemToRead, juce::AccessibilityRole::listItem,
                                          juce::AccessibilityActions().addAction (
                                              juce::AccessibilityActionType::press, [&itemToRead] { itemToRead.pressAsClick(); })),
              item (itemToRead)
        {
        }

        juce::String getTitle() const override { return item.name; }

        juce::AccessibleState getCurrentState() const override
        {
            const auto state = juce::AccessibilityHandler::getCurrentState().withSelectable();
            return item.selected ? state.withSelected() : state;
        }

    private:
        GroupItemComponent& item;
    };
    return std::make_unique<ItemReading> (*this);
}

void GroupItemComponent::setLayerItem (bool layer)
{
    isLayer = layer;
    updateNameStyle();
    repaint();
}

void GroupItemComponent::setRoundRobin (int mode, int position)
{
    roundRobinMode = mode;
    roundRobinPosition = position;
    resized();
    repaint();
}

void GroupItemComponent::setIndentLevel (int level)
{
    indentLevel = std::clamp (level, 0, 4);
    resized();
    repaint();
}

void GroupItemComponent::updateNameStyle()
{
    const auto wanted = captionFont (findUiScale (*this));
    if (nameLabel->getFont() != wanted)
        nameLabel->setFont (wanted);
    nameLabel->setColour (juce::Label::textColourId, groupItemNameColour (selected, isLayer, enabled));
    nameLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    nameLabel->setColour (juce::TextEditor::textColourId, palette::text);
    nameLabel->setColour (juce::TextEditor::backgroundColourId, palette::nameEditor::background);
    nameLabel->setColour (juce::TextEditor::outlineColourId, palette::nameEditor::outline);
    nameLabel->setColour (juce::TextEditor::focusedOutlineColourId, palette::nameEditor::focusedOutline);
    nameLabel->setColour (juce::TextEditor::highlightColourId, palette::nameEditor::highlight);
    nameLabel->setColour (juce::TextEditor::highlightedTextColourId, palette::text);
}

void GroupItemComponent::resized()
{
    updateNameStyle(); // the name's font follows the scale
    const auto layout =
        computeGroupItemLayout (getWidth(), getHeight(), findUiScale (*this), indentLevel, showsBadge());
    nameLabel->setBounds (layout.label);
    enableSwitch->setBounds (layout.enableSwitch);
}

void GroupItemComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto [top, bottom] = groupItemColours (selected, isLayer, enabled);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float)getHeight(), false));
    g.fillRoundedRectangle (bounds, 8.0f);
    drawGlowBorder (g, bounds, palette::glowOutline, enabled ? palette::glowHighlight : palette::groupRow::glowHighlightOff,
                    1.0f, 8.0f);

    if (!showsBadge())
        return;
    const auto scale = findUiScale (*this);
    const auto badge = computeGroupItemLayout (getWidth(), getHeight(), scale, indentLevel, true).badge.toFloat();
    g.setColour (palette::plum.withAlpha (enabled ? 0.6f : 0.2f));
    g.drawRoundedRectangle (badge, 3.0f * scale, std::max (scale, 1.0f));
    g.setColour (enabled ? palette::text : palette::outlineGrey);
    g.setFont (editorFont (11.0f * scale, true));
    g.drawText ("RR" + juce::String (roundRobinPosition), badge, juce::Justification::centred, true);
}

void GroupItemComponent::mouseDown (const juce::MouseEvent& e)
{
    if (isInside (e.originalComponent, enableSwitch.get()) ||
        isInside (e.originalComponent, nameLabel->getCurrentTextEditor()))
        return;

    if (e.mods.isRightButtonDown())
    {
        if (onContextMenu)
            onContextMenu (e.getScreenPosition());
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    if (e.mods.isCommandDown() && !e.mods.isShiftDown() && onDragStart)
    {
        dragArmed = true;
        setViewportIgnoreDragFlag (true);
        onDragStart (e);
        return;
    }
    if (onClick)
        onClick (e);
}

void GroupItemComponent::pressAsClick()
{
    // A plain left click in the row, so that the list selects it as it would for the mouse.
    if (!onClick)
        return;
    const auto centre = getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    onClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                               juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                               juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, this, this,
                               now, centre, now, 1, false));
}

void GroupItemComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragArmed && onDragMove)
        onDragMove (e);
}

void GroupItemComponent::mouseUp (const juce::MouseEvent& e)
{
    if (!dragArmed)
        return;
    dragArmed = false;
    setViewportIgnoreDragFlag (false);
    // The handler may rebuild the list and so delete this row: call a copy, touch nothing afterwards.
    auto handler = onDragEnd;
    if (handler)
        handler (e);
}

void GroupItemComponent::nameEdited()
{
    auto text = nameLabel->getText().trim();
    if (text.isEmpty())
        text = makeDefaultGroupName();
    if (nameLabel->getText() != text)
        nameLabel->setText (text, juce::dontSendNotification);
    const auto oldName = name;
    name = text;
    if (onRename && !onRename (oldName, text))
    {
        name = oldName;
        nameLabel->setText (oldName, juce::dontSendNotification);
    }
    updateNameStyle();
}

void GroupItemComponent::switchClicked()
{
    // The switch has already toggled itself; the row takes its state as a user change.
    setGroupEnabled (enableSwitch->getToggleState(), true);
}
} // namespace orvella::ui
