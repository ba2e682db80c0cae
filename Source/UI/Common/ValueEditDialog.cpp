#include "UI/Common/ValueEditDialog.h"
#include "UI/Common/Fonts.h"

#include "UI/Common/Palette.h"
#include "UI/Common/PopupHost.h"
#include "UI/Common/SFZPanel.h"
#include "UI/Common/UiRounding.h"
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
namespace
{
constexpr int popupHeight = 26;
constexpr int margin = 6;

juce::Component::SafePointer<ValueEditDialog>& openDialog()
{
    static juce::Component::SafePointer<ValueEditDialog> dialog;
    return dialog;
}

juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

/** Where a value popup may lie, in the host's coordinates: inside the panel that holds the field (the nearest
    titled panel around it), and a few pixels inside the host. */
juce::Rectangle<int> valuePopupRoom (juce::Component& target, juce::Component& host)
{
    auto room = host.getLocalBounds().reduced (host.getWidth() > 2 * margin ? margin : 0,
                                               host.getHeight() > 2 * margin ? margin : 0);
    if (auto* panel = target.findParentComponentOfClass<SFZPanel>(); panel != nullptr && panel != &host)
        room = room.getIntersection (host.getLocalArea (panel, panel->getLocalBounds()));
    return room;
}
} // namespace

juce::Rectangle<int> computeValuePopupBounds (juce::Rectangle<int> area, juce::Rectangle<int> room, float scale)
{
    const auto width = juce::jlimit (scaledLength (76.0f, scale), scaledLength (220.0f, scale), area.getWidth());
    const auto height = scaledLength ((float)popupHeight, scale);
    juce::Rectangle<int> bounds (width, height);
    bounds.setCentre (area.getCentre());
    // Kept inside the room, its left and top edges first when it is smaller than the field.
    bounds.setX (juce::jmax (room.getX(), juce::jmin (bounds.getX(), room.getRight() - width)));
    bounds.setY (juce::jmax (room.getY(), juce::jmin (bounds.getY(), room.getBottom() - height)));
    return bounds;
}

juce::Rectangle<int> computeMovePromptBounds (int hostWidth, int hostHeight)
{
    return { hostWidth / 2 - 140, hostHeight / 2 - 60, 280, 120 };
}

MovePromptLayout computeMovePromptLayout (int width, int height)
{
    const auto innerWidth = juce::jmax (width - 24, 0);
    const auto innerHeight = juce::jmax (height - 24, 0);
    const auto titleHeight = juce::jmin (innerHeight, 24);
    const auto gap = juce::jmin (innerHeight - titleHeight, 4);
    const auto editorHeight = juce::jmin (innerHeight - titleHeight - gap, 28);
    const auto rest = innerHeight - titleHeight - gap - editorHeight;
    const auto buttonGap = juce::jmin (rest, 10);
    const auto buttonY = 12 + titleHeight + gap + editorHeight + buttonGap;
    const auto buttonHeight = rest - buttonGap;
    const auto cancelWidth = juce::jmin (innerWidth, 120);
    const auto betweenButtons = juce::jmin (innerWidth - cancelWidth, 8);

    MovePromptLayout layout;
    layout.title = { 12, 12, innerWidth, titleHeight };
    layout.editor = { 12, 12 + titleHeight + gap, innerWidth, editorHeight };
    layout.cancel = { 12, buttonY, cancelWidth, buttonHeight };
    layout.move = { 12 + cancelWidth + betweenButtons, buttonY, innerWidth - cancelWidth - betweenButtons,
                    buttonHeight };
    return layout;
}

ValueEditDialog::ValueEditDialog (const juce::String& initialText, CommitFunction commitFunction,
                                  CancelFunction cancelFunction, Validator validatorFunction)
    : onCommit (std::move (commitFunction))
    , validator (std::move (validatorFunction))
    , onCancel (std::move (cancelFunction))
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setFocusContainerType (FocusContainerType::focusContainer); // a screen reader finds the field inside it

    editor.setFont (captionFont (1.0f));
    editor.setText (initialText, juce::dontSendNotification);
    editor.setSelectAllWhenFocused (true);
    editor.setJustification (juce::Justification::centred);
    editor.setIndents (4, 0);
    editor.setColour (juce::TextEditor::backgroundColourId, palette::darkField);
    editor.setColour (juce::TextEditor::textColourId, palette::text);
    editor.setColour (juce::TextEditor::highlightColourId, withAlphaByte (palette::text, 0x33));
    editor.setColour (juce::TextEditor::highlightedTextColourId, palette::text);
    editor.setColour (juce::TextEditor::outlineColourId, withAlphaByte (theme::black, 0xb8));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, withAlphaByte (palette::teal, 0xb8));
    editor.onReturnKey = [this] { commit(); };
    editor.onEscapeKey = [this] { cancel(); };
    editor.onFocusLost = [this]
    {
        if (ready && validator == nullptr)
            commit();
    };
    addAndMakeVisible (editor);
}

std::unique_ptr<juce::AccessibilityHandler> ValueEditDialog::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

ValueEditDialog::~ValueEditDialog()
{
    // The editor gives its focus away as it is destroyed; that must not commit a half-destroyed dialog.
    closing = true;
    editor.onFocusLost = nullptr;
    stopListening();
    if (openDialog() == this)
        openDialog() = nullptr;
    if (auto* watched = host.getComponent())
        watched->removeComponentListener (this);
}

void ValueEditDialog::showFor (juce::Component& target, const juce::String& title, const juce::String& initialText,
                               CommitFunction onCommit, CancelFunction onCancel, juce::Rectangle<int> anchor,
                               Validator validator)
{
    if (auto* open = openDialog().getComponent(); open != nullptr && !open->closing)
        open->cancel();

    auto* hostComponent = findPopupHost (&target);
    if (hostComponent == nullptr)
        hostComponent = target.getTopLevelComponent();
    const auto hasValidator = validator != nullptr;
    auto* dialog = new ValueEditDialog (initialText, std::move (onCommit), std::move (onCancel), std::move (validator));
    openDialog() = dialog;
    // The control's own name says more than the generic prompt ("Value").
    const auto readerTitle = target.getTitle().isNotEmpty() ? target.getTitle() : title;
    dialog->setTitle (readerTitle);
    dialog->editor.setTitle (readerTitle);

    if (hasValidator)
        dialog->editor.setInputRestrictions (9, "0123456789");

    hostComponent->addAndMakeVisible (dialog);
    dialog->watchHost (*hostComponent);

    const auto hostWidth = hostComponent->getWidth();
    const auto hostHeight = hostComponent->getHeight();
    const auto area = hostComponent->getLocalArea (&target, anchor.isEmpty() ? target.getLocalBounds() : anchor);
    const auto scale = findUiScale (target);
    dialog->editor.setFont (captionFont (scale));
    dialog->setBounds (computeValuePopupBounds (area, valuePopupRoom (target, *hostComponent), scale));

    if (hasValidator)
    {
        dialog->titleLabel.setText (title, juce::dontSendNotification);
        dialog->titleLabel.setColour (juce::Label::textColourId, palette::text);
        dialog->addAndMakeVisible (dialog->titleLabel);
        dialog->addAndMakeVisible (dialog->cancelButton);
        dialog->addAndMakeVisible (dialog->moveButton);
        dialog->moveButton.onClick = [dialog] { dialog->commit(); };
        dialog->cancelButton.onClick = [dialog] { dialog->cancel(); };
        dialog->setBounds (computeMovePromptBounds (hostWidth, hostHeight));
    }

    dialog->toFront (false);
    dialog->focusEditor();
}

ValueEditDialog* ValueEditDialog::getOpenDialog()
{
    auto* dialog = openDialog().getComponent();
    return dialog != nullptr && !dialog->closing ? dialog : nullptr;
}

void ValueEditDialog::watchHost (juce::Component& hostComponent)
{
    host = &hostComponent;
    hostComponent.addComponentListener (this);
}

void ValueEditDialog::componentBeingDeleted (juce::Component& component)
{
    // A dialog left open when its editor closes would otherwise outlive it, still listening to the mouse.
    if (&component == host.getComponent())
        delete this;
}

void ValueEditDialog::stopListening()
{
    if (!listening)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    listening = false;
}

void ValueEditDialog::commit()
{
    if (closing)
        return;

    const auto text = editor.getText().trim();
    if (validator != nullptr && !validator (text))
    {
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
        refused = true;
        editor.selectAll();
        editor.grabKeyboardFocus();
        repaint();
        return;
    }

    // Closed before the callback runs, so that a focus change it causes cannot commit a second time.
    const auto callback = onCommit;
    closeAsync();
    if (callback != nullptr)
        callback (text);
}

void ValueEditDialog::cancel()
{
    if (closing)
        return;
    const auto callback = onCancel;
    closeAsync();
    if (callback != nullptr)
        callback();
}

void ValueEditDialog::closeAsync()
{
    closing = true;
    stopListening();
    if (openDialog() == this)
        openDialog() = nullptr;

    juce::Component::SafePointer<ValueEditDialog> safe (this);
    juce::MessageManager::callAsync ([safe] { delete safe.getComponent(); });
}

void ValueEditDialog::focusEditor()
{
    grabKeyboardFocus();
    editor.grabKeyboardFocus();
    editor.selectAll();

    juce::Component::SafePointer<ValueEditDialog> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            auto* dialog = safe.getComponent();
            if (dialog == nullptr || dialog->closing)
                return;
            dialog->ready = true;
            if (!dialog->listening)
            {
                juce::Desktop::getInstance().addGlobalMouseListener (dialog);
                dialog->listening = true;
            }
        });
}

void ValueEditDialog::mouseDown (const juce::MouseEvent& event)
{
    auto* clicked = event.eventComponent;
    if (clicked == this || isParentOf (clicked))
    {
        editor.grabKeyboardFocus();
        return;
    }
    cancel();
}

void ValueEditDialog::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, (float)getWidth() - 1.0f, (float)getHeight() - 1.0f);
    g.setColour (withAlphaByte (palette::windowBackground, 0xf7));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (withAlphaByte (palette::teal, 0xb8));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

void ValueEditDialog::paintOverChildren (juce::Graphics& g)
{
    // The editor-wide look-and-feel draws text editor outlines in its own colours, so a refusal is drawn here.
    if (!refused)
        return;
    const auto area = editor.getBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colours::red);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}

bool ValueEditDialog::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const auto plain = !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        commit();
        return true;
    }
    return false;
}

void ValueEditDialog::resized()
{
    if (!isMovePrompt())
    {
        editor.setBounds (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
        return;
    }
    const auto layout = computeMovePromptLayout (getWidth(), getHeight());
    titleLabel.setBounds (layout.title);
    editor.setBounds (layout.editor);
    cancelButton.setBounds (layout.cancel);
    moveButton.setBounds (layout.move);
}
} // namespace orvella::ui
