#include "UI/Common/UiScale.h"
#include "UI/Common/SfzProjectNameHeader.h"
#include "UI/Common/UiRounding.h"
#include "../UiTestKit.h"

using namespace orvella::ui;
using namespace orvella::uitest;

namespace
{
class ProjectNameHeader : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        header.setSize (320, 46);
    }

    SfzProjectNameHeader header;
};

// The plate's own colours: the mint accent, the grey of a pending load and the green of a finished one.
bool isAccentInk (juce::Colour c)
{
    return c.getGreen() > 0xc0 && c.getBlue() > 0xa0 && c.getRed() < 0xa0;
}
bool isGreyInk (juce::Colour c)
{
    return c.getRed() > 0x60 && std::abs (c.getRed() - c.getGreen()) < 8 && std::abs (c.getRed() - c.getBlue()) < 8;
}
bool isWaitingGreenInk (juce::Colour c)
{
    return c.getGreen() > 0xc0 && c.getBlue() < 0xa0 && c.getRed() < 0x70;
}

int maxGreen (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, (int)image.getPixelAt (x, y).getGreen());
    return best;
}
} // namespace

TEST_F (ProjectNameHeader, NameHeightFollowsTheEditorHeightAndScale)
{
    struct Case
    {
        int editorHeight;
        float scale;
        float height;
    };
    const Case cases[] = {
        { 0, 1.0f, 24.0f },   { -5, 2.0f, 24.0f }, { 40, 1.0f, 24.0f }, { 30, 1.0f, 20.4f },
        { 17, 1.0f, 11.56f }, { 16, 1.0f, 11.0f }, { 10, 1.0f, 11.0f }, { 40, 2.0f, 27.2f },
        { 80, 2.0f, 48.0f },  { 20, 0.5f, 12.0f }, { 10, 0.5f, 6.8f },  { 5, 0.5f, 5.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (SfzProjectNameHeader::nameHeightFor (c.editorHeight, c.scale), c.height, 1e-4f)
            << c.editorHeight << " at " << c.scale;

    // The editor sits 12 px in from the sides and 3 px from top and bottom.
    EXPECT_EQ (header.getEditorArea(), juce::Rectangle<int> (12, 3, 296, 40));
    EXPECT_FLOAT_EQ (header.computeMetrics().nameHeight, 24.0f);
}

TEST_F (ProjectNameHeader, AnEmptyNameShowsEmptyFaintlyAndNeverScrolls)
{
    header.setEditorText ("   ");
    EXPECT_EQ (header.getDisplayText(), "Empty");
    EXPECT_FALSE (header.isTimerRunning());
    const auto faint = paintComponent (header);

    header.setEditorText ("  Grand Piano ");
    EXPECT_EQ (header.getEditorText(), "Grand Piano");
    const auto named = paintComponent (header);

    // 0x40 of the mint over the dark plate stays far below the full accent.
    const auto box = header.getEditorArea();
    EXPECT_LT (maxGreen (faint, box), 0x80);
    EXPECT_GT (maxGreen (faint, box), 0x40);
    EXPECT_GT (maxGreen (named, box), 0xe8);
    writeSnapshot (faint, "ProjectNameHeader-empty");
    for (const auto scale : testScales)
    {
        setUiScale (header, scale);
        header.setSize (scaledLength (320.0f, scale), scaledLength (46.0f, scale));
        writeSnapshot (paintComponent (header), "ProjectNameHeader-named-" + juce::String (scale, 2));
    }
}

TEST_F (ProjectNameHeader, LoadProgressFillsTheAccentOnlyLeftOfTheProgressPoint)
{
    header.setEditorText ("Old Name");
    header.setLoadProgress (0.5, false); // not loading: ignored
    EXPECT_FALSE (header.isLoading());
    EXPECT_EQ (header.getLoadProgress(), 0.0);

    header.setProjectName ("  Loading Strings ");
    EXPECT_EQ (header.getDisplayText(), "Loading Strings");
    EXPECT_FALSE (header.isTimerRunning());

    for (const auto progress : { 0.25, 0.5, 0.8 })
    {
        header.setLoadProgress (progress, false);
        const auto image = paintComponent (header);
        const auto fill = header.getProgressFillBounds();
        const auto m = header.computeMetrics();
        EXPECT_EQ (fill.getWidth(), roundHalfAwayFromZero (progress * (m.glyphWidth + 10))) << progress;

        const auto accentInk = boundsWhere (image, isAccentInk);
        const auto greyInk = boundsWhere (image, isGreyInk);
        ASSERT_FALSE (accentInk.isEmpty()) << progress;
        EXPECT_GE (accentInk.getX(), fill.getX()) << progress;
        EXPECT_LE (accentInk.getRight(), fill.getRight()) << progress;
        EXPECT_GT (greyInk.getRight(), fill.getRight()) << progress; // the rest still waits, in grey
        writeSnapshot (image, "ProjectNameHeader-progress-" + juce::String (progress, 2));
    }

    // Clicks are ignored while loading.
    MouseDriver (header).press ({ 160.0f, 20.0f });
    EXPECT_FALSE (header.isEditing());

    // Finished: the whole name in the accent, no grey layer.
    header.setLoadProgress (1.0, false);
    const auto done = paintComponent (header);
    EXPECT_TRUE (boundsWhere (done, isGreyInk).isEmpty());
    EXPECT_FALSE (boundsWhere (done, isAccentInk).isEmpty());

    // Waiting for activation: a faint mint name with the green fill, no grey.
    header.setLoadProgress (0.4, true);
    const auto waiting = paintComponent (header);
    const auto fill = header.getProgressFillBounds();
    const auto green = boundsWhere (waiting, isWaitingGreenInk);
    EXPECT_TRUE (boundsWhere (waiting, isGreyInk).isEmpty());
    ASSERT_FALSE (green.isEmpty());
    EXPECT_LE (green.getRight(), fill.getRight());
    writeSnapshot (waiting, "ProjectNameHeader-waiting");

    header.clearLoadProgress();
    EXPECT_FALSE (header.isLoading());
    EXPECT_TRUE (header.getLoadingName().isEmpty());
    EXPECT_EQ (header.getDisplayText(), "Old Name");
    EXPECT_TRUE (header.getProgressFillBounds().isEmpty());
}

TEST_F (ProjectNameHeader, AWideNameScrollsAfterAPauseAndPausesLongerAtTheWrap)
{
    header.setSize (140, 46);
    header.setEditorText ("A name far too long for this plate");
    const auto m = header.computeMetrics();
    ASSERT_GT (m.textWidth, header.getEditorArea().getWidth());
    ASSERT_TRUE (header.isTimerRunning());
    EXPECT_EQ (header.getTimerInterval(), 120);
    EXPECT_EQ (header.getMarquee().offset, 0);
    EXPECT_EQ (header.getMarquee().pause, 8);

    for (int tick = 0; tick < 8; ++tick)
        header.timerCallback();
    EXPECT_EQ (header.getMarquee().offset, 0);
    EXPECT_EQ (header.getMarquee().pause, 0);

    header.timerCallback();
    EXPECT_EQ (header.getMarquee().offset, 3);
    header.timerCallback();
    EXPECT_EQ (header.getMarquee().offset, 6);
    writeSnapshot (paintComponent (header), "ProjectNameHeader-marquee");

    // Towards the wrap the second copy follows the first after a gap of ten spaces.
    const auto box = header.getEditorArea();
    int moved = 2;
    while (header.getMarquee().offset < m.textWidth + m.gapWidth - box.getWidth() / 2)
    {
        header.timerCallback();
        ++moved;
    }
    const auto image = paintComponent (header);
    const auto firstEnd = box.getX() - header.getMarquee().offset + m.textWidth;
    const auto secondStart = firstEnd + m.gapWidth;
    ASSERT_LT (secondStart, box.getRight() - 4);
    const auto second = boundsWhere (image.getClippedImage (box.withLeft (secondStart)), isAccentInk);
    EXPECT_FALSE (second.isEmpty());
    if (firstEnd + 2 < secondStart - 2 && firstEnd + 2 > box.getX())
    {
        EXPECT_TRUE (
            boundsWhere (image.getClippedImage (box.withLeft (firstEnd + 2).withRight (secondStart - 2)), isAccentInk)
                .isEmpty());
    }
    writeSnapshot (image, "ProjectNameHeader-marquee-wrap");

    // Text and gap go by in steps of 3, then the offset wraps to 0 with a pause of 25 ticks.
    int moves = moved;
    while (header.getMarquee().offset != 0)
    {
        header.timerCallback();
        ++moves;
        ASSERT_LT (moves, 10000);
    }
    EXPECT_EQ (moves, (m.textWidth + m.gapWidth + 2) / 3);
    EXPECT_EQ (header.getMarquee().pause, 25);

    // A name that fits stops the marquee; a rescale resets it.
    header.setEditorText ("Short");
    EXPECT_FALSE (header.isTimerRunning());
    header.setEditorText ("A name far too long for this plate");
    header.timerCallback();
    applyUiScale (header, 1.25f);
    EXPECT_EQ (header.getMarquee().pause, 8);
}

TEST_F (ProjectNameHeader, RenameThroughKeyPressesEndsOnEscapeReturnAndAPressElsewhere)
{
    // The view registers the plate as a listener of all its components, as the main view does; a press on
    // another component reaches the plate's mouseDown with that component as the event's component.
    juce::Component view, elsewhere;
    view.setBounds (0, 0, 600, 200);
    view.addAndMakeVisible (header);
    view.addAndMakeVisible (elsewhere);
    header.setBounds (10, 10, 320, 46);
    elsewhere.setBounds (10, 100, 300, 80);
    view.addMouseListener (&header, true);

    juce::StringArray names;
    header.onNameChanged = [&names] (const juce::String& name) { names.add (name); };
    header.setEditorText ("Pad");
    EXPECT_TRUE (names.isEmpty()); // showing a name does not notify

    auto press = [this] (juce::Component& on) { header.mouseDown (makeMouseEvent (on, { 5.0f, 5.0f }, {})); };
    auto type = [this, &names] (juce::KeyPress key)
    {
        const auto before = names.size();
        header.getEditor().keyPressed (key);
        return pumpUntil ([&] { return names.size() == before + 1; });
    };

    press (header);
    ASSERT_TRUE (header.isEditing());
    EXPECT_EQ (header.getEditor().getCaretPosition(), 3); // after the last character
    EXPECT_FALSE (header.isTimerRunning());
    press (header.getEditor()); // a press inside the editor changes nothing
    EXPECT_TRUE (header.isEditing());

    for (const auto key : { '!', ' ', '2' })
        ASSERT_TRUE (type (juce::KeyPress (key, {}, key))) << key;
    EXPECT_EQ (names.joinIntoString ("|"), "Pad!|Pad!|Pad! 2"); // every keystroke, trimmed

    header.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([this] { return !header.isEditing(); }));
    EXPECT_EQ (header.getEditorText(), "Pad! 2"); // Escape keeps what was typed

    press (header);
    ASSERT_TRUE (header.isEditing());
    header.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    ASSERT_TRUE (pumpUntil ([&] { return names.size() == 4; }));
    EXPECT_EQ (names[3], "Pad!");
    header.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([this] { return !header.isEditing(); }));

    press (header);
    ASSERT_TRUE (header.isEditing());
    press (elsewhere);
    EXPECT_FALSE (header.isEditing());
    EXPECT_EQ (header.getEditorText(), "Pad!");

    // A name set by the owner ends a rename too.
    press (header);
    header.setEditorText ("Strings");
    EXPECT_FALSE (header.isEditing());
    EXPECT_EQ (names.size(), 4);

    view.removeMouseListener (&header);
}
