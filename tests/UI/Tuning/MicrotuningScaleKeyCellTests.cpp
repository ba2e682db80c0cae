#include "UI/Common/UiScale.h"
#include "UI/Common/ValueEditDialog.h"
#include "UI/Tuning/MicrotuningScaleKeyCell.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class KeyCellTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.setSize (300, 600);
        host.addAndMakeVisible (cell);
        cell.setBounds (20, 20, 132, 501);
        cell.onValueChange = [this] { ++changes; };
    }
    void TearDown() override { closeOpenValueEditor(); }

    juce::Component host;
    MicrotuningScaleKeyCell cell{ "C#", true };
    int changes = 0;
};
} // namespace

TEST_F (KeyCellTest, ValuesAreWholeCentsAndLoadingIsSilent)
{
    cell.setValue (13.69, false);
    EXPECT_EQ (cell.getValueText(), "+14");
    EXPECT_EQ (changes, 0);
    cell.setValue (14.2, true);
    EXPECT_EQ (changes, 0);
    cell.setValue (-1500.0, true);
    EXPECT_EQ (cell.getValue(), -1200.0);
    EXPECT_EQ (changes, 1);
    cell.setValue (0.0, false);
    cell.setValue (0.4, true);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (cell.getValueText(), "0");
}

TEST_F (KeyCellTest, DragCallsOncePerWholeCentChange)
{
    MouseDriver mouse (cell);
    mouse.press ({ 60.0f, 300.0f });
    for (int y = 1; y <= 9; ++y)
    {
        mouse.dragTo ({ 60.0f, 300.0f + (float)y });
        mouse.dragTo ({ 60.0f, 300.0f + (float)y });
    }
    mouse.release();
    EXPECT_EQ (cell.getValue(), -10.0);
    EXPECT_EQ (changes, 9); // -1, -2, -3, -4, -6, ... -10: one per new whole value, none for repeats

    cell.setValue (1190.0, false);
    changes = 0;
    mouse.dragVertically ({ 60.0f, 300.0f }, 20.0f);
    EXPECT_EQ (cell.getValue(), 1200.0);

    mouse.doubleClick ({ 60.0f, 300.0f });
    EXPECT_EQ (cell.getValue(), 0.0);
    const int afterReset = changes;
    mouse.doubleClick ({ 60.0f, 300.0f });
    EXPECT_EQ (changes, afterReset);

    cell.setEnabled (false);
    mouse.dragVertically ({ 60.0f, 300.0f }, 90.0f);
    EXPECT_EQ (cell.getValue(), 0.0);
}

TEST_F (KeyCellTest, TypedValuesTakeTheLeadingNumber)
{
    const std::pair<const char*, double> cases[] = { { "+25", 25.0 }, { "-7.6", -8.0 }, { "abc", 0.0 }, { "  ", 0.0 } };
    cell.setValue (3.0, false);
    for (const auto& [text, expected] : cases)
    {
        ASSERT_TRUE (typeIntoValueEditor (cell, cell.getValueBoxBounds().getCentre(), text)) << text;
        EXPECT_EQ (cell.getValue(), expected) << text;
    }
    // Blanks leave the value: the row above kept the 0 of "abc".

    // A right press while the left button is held opens the editor instead of dragging.
    closeOpenValueEditor();
    cell.mouseDown (makeMouseEvent (
        cell, { 60.0f, 300.0f },
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier)));
    ASSERT_NE (ValueEditDialog::getOpenDialog(), nullptr);
    EXPECT_EQ (ValueEditDialog::getOpenDialog()->getEditor().getText(), "0");
}

TEST_F (KeyCellTest, PaintsBothKindsAtEveryScale)
{
    MicrotuningScaleKeyCell white ("C", false);
    for (const float scale : testScales)
    {
        for (auto* c : { &cell, &white })
        {
            setUiScale (*c, scale);
            c->setSize ((int)(132 * scale), (int)(501 * scale));
            c->setValue (-7.0, false);
            const auto image = paintComponent (*c);
            const auto box = c->getValueBoxBounds().toNearestInt();
            EXPECT_TRUE (coloursNear (image.getPixelAt (box.getX() + box.getWidth() / 6, box.getCentreY()),
                                      juce::Colour (0xff1e1e1e), 8));
            if (scale == 1.0f)
                writeSnapshot (image, "KeyCell-" + c->getNoteName());
        }
    }
}
