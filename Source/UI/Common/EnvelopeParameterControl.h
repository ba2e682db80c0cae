#pragma once

#include "UI/Common/DragValueField.h"
#include "UI/Common/Palette.h"

#include <functional>
#include <optional>
#include "UI/Common/UiScale.h"

namespace orvella::ui
{
/** Where a drag value field draws its caption and value (field coordinates). */
struct FieldTextLayout
{
    int inset = 0;
    juce::Rectangle<int> caption;
    juce::Rectangle<int> value;
};

/** The caption takes its text's width (and a small gap) as long as the value text keeps room to be drawn at
    its least squeeze; widths are the texts' drawn widths in the field font. */
FieldTextLayout computeFieldTextLayout (int width, int height, float scale, int segment, const juce::String& caption,
                                        float captionTextWidth, const juce::String& valueText, float valueTextWidth);

/** The compact value field: a caption and a number in a small dark box, holding a normalised value 0..1
    that the user drags vertically, resets with a double-click and types through the value editor. The owner
    converts between the normalised value and what it means, and sets the text shown. Two fields can form
    the halves of one box (segments 1 and 2). Message thread only. */
class EnvelopeParameterControl : public DragValueField
{
public:
    using ValueToText = std::function<juce::String (float)>;
    using TextToValue = std::function<std::optional<float> (const juce::String&)>;
    using RawTextHandler = std::function<void (const juce::String&)>;

    explicit EnvelopeParameterControl (const juce::String& caption);

    /** The new normalised value after a user change. */
    std::function<void (float)> onValueChange;
    /** Press or double-click in click mode. */
    std::function<void()> onClick;

    void setValue (float value, juce::NotificationType);
    float getValue() const { return value; }
    void setValueText (const juce::String&);
    const juce::String& getValueText() const { return valueText; }
    void setLabel (const juce::String&);
    const juce::String& getLabel() const { return caption; }
    void setDefaultValue (float);
    /** Pixels of vertical travel for the whole range (at least 1). */
    void setDragDistance (float pixels);
    /** The scale of the nearest component that holds one (findUiScale); the field draws at it. */
    float getScale() const { return findUiScale (*this); }
    /** Sets the accent on this field alone; without one it takes the nearest ancestor's
        (SFZLookAndFeel::fieldAccentColourId). */
    void setAccentColour (juce::Colour);
    /** Sets the texts' colours on this field alone; without them it draws the nearest ancestor's
        SFZLookAndFeel::controlTextColourId, the caption a little dimmer than the value. */
    void setTextColours (juce::Colour captionColour, juce::Colour valueColour);
    void setMixedValue (bool);
    bool isMixedValue() const { return mixed; }
    /** 0 a box of its own, 1 the left half of a joined pair, 2 the right half. */
    void setSegment (int);
    /** Dragging downward raises the value, and the value fill grows from the right edge: for a range that
        extends downward or to the left. */
    void setInvertedDrag (bool);
    bool isInvertedDrag() const { return invertedDrag; }
    /** Opacity of the accent fill that shows how far the value stands (0, the default, draws none). */
    void setAccentFillOpacity (float);
    float getAccentFillOpacity() const { return accentFillOpacity; }
    /** Presses and double-clicks call onClick instead of changing the value. */
    void setClickMode (bool);
    void setTextConverters (ValueToText, TextToValue);
    /** The handler gets typed text as it is, and sets the value itself. */
    void setRawTextHandler (ValueToText, RawTextHandler);

    /** True while a value editor opened by this field is open; drags and double-clicks then do nothing. */
    bool isEditing() const { return editing; }
    void showValueEditor() override;

    FieldTextLayout getTextLayout() const;
    /** The font of the caption and the value. */
    juce::Font getTextFont() const;
    /** A value wider than its place is drawn narrower down to this share of its width, then cut short. */
    static constexpr float minimumValueSqueeze = 0.72f;

    void paint (juce::Graphics&) override;
    void colourChanged() override;

private:
    void beginDrag() override;
    void dragBy (int pixelsUp, const juce::MouseEvent&) override;
    void resetToDefault() override;
    bool takePress() override;
    bool isAdjustable() const override { return !clickMode && !editing; }
    /** The caption unless the owner set a title; read as the shown text. */
    juce::String getAccessibleTitle() const override { return caption; }
    juce::String getAccessibleValue() const override { return valueText; }
    void commitTypedText (const juce::String&);
    juce::Path makeBoxShape() const;

    juce::String caption;
    juce::String valueText;
    std::optional<juce::Colour> captionColour;
    std::optional<juce::Colour> valueColour;
    float outlineAlpha = 0.55f;
    float value = 0.0f;
    float defaultValue = 0.0f;
    float dragDistance = 180.0f;
    float dragStartValue = 0.0f;
    bool editing = false;
    bool clickMode = false;
    bool mixed = false;
    bool invertedDrag = false;
    float accentFillOpacity = 0.0f;
    int segment = 0;
    ValueToText valueToText;
    TextToValue textToValue;
    RawTextHandler rawTextHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeParameterControl)
};

/** Sets a field's accent, both text colours and enabled state, in that order (the group settings panel's
    way of showing fields it cannot edit). */
void applyFieldStyle (EnvelopeParameterControl& field, bool enabled, juce::Colour accent, juce::Colour captionColour,
                      juce::Colour valueColour);
} // namespace orvella::ui
