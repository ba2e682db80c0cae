#include "UI/Common/DragValueField.h"
#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "UI/Common/UiScale.h"
#include "UI/Tuning/MicrotuningScaleKeyCell.h"
#include "../UiTestKit.h"

#include <functional>
#include <memory>

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
// The three dragged value fields, each with a way to read and set its value.
struct FieldKind
{
    const char* name;
    std::function<std::unique_ptr<DragValueField>()> make;
    std::function<double (DragValueField&)> read;
    std::function<void (DragValueField&)> moveAway; // off the value a double-click resets to
};

const FieldKind kinds[] = {
    { "integer", [] { auto f = std::make_unique<IntegerDragControl>(); f->setRange (1, 100); return f; },
      [] (DragValueField& f) { return (double)static_cast<IntegerDragControl&> (f).getValue(); },
      [] (DragValueField& f) { static_cast<IntegerDragControl&> (f).setValue (40, juce::dontSendNotification); } },
    { "envelope", [] { return std::make_unique<EnvelopeParameterControl> ("A"); },
      [] (DragValueField& f) { return (double)static_cast<EnvelopeParameterControl&> (f).getValue(); },
      [] (DragValueField& f) { static_cast<EnvelopeParameterControl&> (f).setValue (0.4f, juce::dontSendNotification); } },
    { "key cell", [] { return std::make_unique<MicrotuningScaleKeyCell> ("C", false); },
      [] (DragValueField& f) { return static_cast<MicrotuningScaleKeyCell&> (f).getValue(); },
      [] (DragValueField& f) { static_cast<MicrotuningScaleKeyCell&> (f).setValue (40.0, false); } },
};

using Place = std::function<void (juce::Component& outer, juce::Component& inner, juce::Component& field)>;

// The field inside two plain components, each the field's size; place sets what the case is about.
juce::Image paintPlaced (const FieldKind& kind, const Place& place)
{
    juce::Component outer, inner;
    auto field = kind.make();
    kind.moveAway (*field);
    for (auto* c : { &outer, &inner, static_cast<juce::Component*> (field.get()) })
        c->setSize (90, 40);
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (*field);
    place (outer, inner, *field);
    return paintComponent (outer);
}

class DragValueFieldTest : public UiTest
{
protected:
    void TearDown() override { closeOpenValueEditor(); }
};
} // namespace

// One mouse for the three fields: drag up raises, a double-click resets, a right-click's press drags nothing
// and a disabled field ignores the mouse.
TEST_F (DragValueFieldTest, TheFieldsShareOneMouse)
{
    enum class Gesture
    {
        dragUp,
        doubleClick,
        rightPressThenDrag,
        dragWhileDisabled
    };
    struct Row
    {
        const char* name;
        Gesture gesture;
        int direction; // +1 raised, 0 unchanged, -1 back to the default
    };
    const Row rows[] = {
        { "drag up", Gesture::dragUp, 1 },
        { "double-click", Gesture::doubleClick, -1 },
        { "right press then drag", Gesture::rightPressThenDrag, 0 },
        { "disabled", Gesture::dragWhileDisabled, 0 },
    };

    for (const auto& kind : kinds)
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << kind.name << ": " << row.name);
            juce::Component host;
            host.setSize (300, 200);
            auto field = kind.make();
            host.addAndMakeVisible (*field);
            field->setBounds (50, 50, 60, 60);
            const auto resetValue = kind.read (*field);
            kind.moveAway (*field);
            const auto start = kind.read (*field);

            MouseDriver mouse (*field);
            switch (row.gesture)
            {
                case Gesture::dragUp:
                    mouse.press ({ 30.0f, 40.0f });
                    mouse.dragTo ({ 30.0f, 10.0f });
                    mouse.release();
                    break;
                case Gesture::doubleClick:
                    mouse.doubleClick ({ 30.0f, 30.0f });
                    break;
                case Gesture::rightPressThenDrag:
                    mouse.press ({ 30.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
                    closeOpenValueEditor();
                    mouse.dragTo ({ 30.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
                    mouse.release();
                    break;
                case Gesture::dragWhileDisabled:
                    field->setEnabled (false);
                    mouse.press ({ 30.0f, 40.0f });
                    mouse.dragTo ({ 30.0f, 10.0f });
                    mouse.release();
                    break;
            }

            const auto end = kind.read (*field);
            if (row.direction > 0)
                EXPECT_GT (end, start);
            else if (row.direction < 0)
                EXPECT_DOUBLE_EQ (end, resetValue);
            else
                EXPECT_DOUBLE_EQ (end, start);
        }
}

TEST_F (DragValueFieldTest, EachFieldDrawsAtTheScaleOfTheNearestComponentThatSetsOne)
{
    for (const auto& kind : kinds)
        for (const auto scale : { 0.67f, 1.6f })
        {
            const auto onItself = paintPlaced (kind, [&] (auto&, auto&, auto& f) { setUiScale (f, scale); });
            const auto fromTwoUp = paintPlaced (kind, [&] (auto& o, auto&, auto&) { setUiScale (o, scale); });
            const auto nearerWins = paintPlaced (kind,
                                                 [&] (auto& o, auto& i, auto&)
                                                 {
                                                     setUiScale (o, 1.0f);
                                                     setUiScale (i, scale);
                                                 });
            const auto unscaled = paintPlaced (kind, [] (auto&, auto&, auto&) {});
            EXPECT_FALSE (imagesNear (onItself, unscaled, 0)) << kind.name << " at " << scale;
            EXPECT_TRUE (imagesNear (fromTwoUp, onItself, 0)) << kind.name << " at " << scale;
            EXPECT_TRUE (imagesNear (nearerWins, onItself, 0)) << kind.name << " at " << scale;
        }
}

TEST_F (DragValueFieldTest, TheAccentComesFromTheNearestComponentThatSetsOne)
{
    constexpr auto id = SFZLookAndFeel::fieldAccentColourId;
    const juce::Colour accent (0xff3fa0d0), other (0xffd0a03f);
    for (const auto& kind : { kinds[0], kinds[1] }) // the key cell draws in the keyboard's colours
    {
        const auto onItself = paintPlaced (kind, [&] (auto&, auto&, auto& f) { f.setColour (id, accent); });
        const auto fromTwoUp = paintPlaced (kind, [&] (auto& o, auto&, auto&) { o.setColour (id, accent); });
        const auto nearerWins = paintPlaced (kind,
                                             [&] (auto& o, auto& i, auto&)
                                             {
                                                 o.setColour (id, other);
                                                 i.setColour (id, accent);
                                             });
        const auto lookAndFeelDefault = paintPlaced (kind, [] (auto&, auto&, auto&) {});
        EXPECT_FALSE (imagesNear (onItself, lookAndFeelDefault, 0)) << kind.name;
        EXPECT_TRUE (imagesNear (fromTwoUp, onItself, 0)) << kind.name;
        EXPECT_TRUE (imagesNear (nearerWins, onItself, 0)) << kind.name;
    }
}

// A field without text colours of its own draws the nearest component's; ones set on the field win.
TEST_F (DragValueFieldTest, TheTextColourComesFromTheNearestComponentUnlessTheFieldHasItsOwn)
{
    constexpr auto id = SFZLookAndFeel::controlTextColourId;
    const juce::Colour text (0xff40d080), other (0xffd04080);
    const auto& kind = kinds[1];
    const auto own = [] (juce::Component& f, juce::Colour c)
    { static_cast<EnvelopeParameterControl&> (f).setTextColours (c.withAlpha (0.88f), c.withAlpha (0.94f)); };

    const auto onItself = paintPlaced (kind, [&] (auto&, auto&, auto& f) { f.setColour (id, text); });
    const auto fromTwoUp = paintPlaced (kind, [&] (auto& o, auto&, auto&) { o.setColour (id, text); });
    const auto nearerWins = paintPlaced (kind,
                                         [&] (auto& o, auto& i, auto&)
                                         {
                                             o.setColour (id, other);
                                             i.setColour (id, text);
                                         });
    const auto ownWins = paintPlaced (kind,
                                      [&] (auto& o, auto&, auto& f)
                                      {
                                          o.setColour (id, other);
                                          own (f, text);
                                      });
    const auto lookAndFeelDefault = paintPlaced (kind, [] (auto&, auto&, auto&) {});
    const auto ownDefault = paintPlaced (kind, [&] (auto&, auto&, auto& f) { own (f, palette::text); });
    EXPECT_FALSE (imagesNear (onItself, lookAndFeelDefault, 0));
    EXPECT_TRUE (imagesNear (fromTwoUp, onItself, 0));
    EXPECT_TRUE (imagesNear (nearerWins, onItself, 0));
    EXPECT_TRUE (imagesNear (ownWins, onItself, 0));
    EXPECT_TRUE (imagesNear (ownDefault, lookAndFeelDefault, 0)) << "the default is the palette's text";
}
