#pragma once

// The test kit of the editor's components: painting into images, pixel probes, built mouse events, a message
// pump with a time-out, a window on the (Xvfb) desktop, and PNG snapshots in build/test-artifacts.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvella::uitest
{
/** Base of UI tests: the editor's look-and-feel is the process default, as in the program, so that fonts
    asked for by name are the embedded ones. */
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

/** The scales every scaled size is checked at; 0.75 and 1.25 catch halves rounded the wrong way. */
inline const std::vector<float> testScales{ 0.5f, 0.67f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

// ---- Painting -----------------------------------------------------------------------------------------

/** The component and its children painted into a new image, each pixel of the component pixelScale image
    pixels wide, over the background (transparent by default). */
juce::Image paintComponent (juce::Component&, float pixelScale = 1.0f,
                            juce::Colour background = juce::Colours::transparentBlack);

/** Whatever painter draws into a width x height image over the background. */
juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                        juce::Colour background = juce::Colours::transparentBlack);

// ---- Pixels -------------------------------------------------------------------------------------------

/** Colours equal within tolerance per channel (images store premultiplied colours, so allow 2). */
::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 2);

/** The smallest rectangle holding every pixel for which the test holds; empty when there is none. */
juce::Rectangle<int> boundsWhere (const juce::Image&, const std::function<bool (juce::Colour)>& test);

/** Bounds of every pixel that differs from the background by more than the tolerance in some channel. */
juce::Rectangle<int> inkBounds (const juce::Image&, juce::Colour background = juce::Colours::transparentBlack,
                                int tolerance = 2);

/** Whether two images hold the same pixels within the tolerance. */
bool imagesNear (const juce::Image& a, const juce::Image& b, int tolerance = 2);

// ---- Snapshots ----------------------------------------------------------------------------------------

/** build/test-artifacts beside the test program, created when missing. */
juce::File artifactFolder();

/** Writes the image as <name>.png into the artifact folder for people to look at. */
void writeSnapshot (const juce::Image&, const juce::String& name);

// ---- Mouse --------------------------------------------------------------------------------------------

/** A mouse event of the main mouse source for target, at position in target's coordinates. */
juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                                 int numberOfClicks = 1, std::optional<juce::Point<float>> downPosition = {},
                                 bool wasDragged = false);

/** Plays press, drag, release and double-click on a component by calling its handlers with built events. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target);

    void press (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void dragTo (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void release();
    void doubleClick (juce::Point<float> position,
                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);
    void rightClick (juce::Point<float> position);

    /** Press at start, drag by (0, -pixelsUp) and release, all with the given keys held. */
    void dragVertically (juce::Point<float> start, float pixelsUp,
                         juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

private:
    juce::Component& target;
    juce::Point<float> downPosition;
    juce::Point<float> lastPosition;
    juce::ModifierKeys heldModifiers;
};

/** A left click in the middle of a component, as the kit's mouse makes it (a button needs only be visible). */
void clickCentre (juce::Component&);

// ---- Value editor -------------------------------------------------------------------------------------

/** Right-clicks the control at a position, types the text into the value editor that opens and commits it;
    false when no editor opened. */
::testing::AssertionResult typeIntoValueEditor (juce::Component& control, juce::Point<float> rightClickAt,
                                                const juce::String& text);

/** Cancels the open value editor, if any, and lets it delete itself (for a fixture's TearDown). */
void closeOpenValueEditor();

// ---- Pop-up menus -------------------------------------------------------------------------------------

/** The pop-up menu opened last and still on show (a submenu over its parent), a window of its own or a child
    of the editor it opened in, or nullptr; its children are the items. */
juce::Component* findShownMenu();

/** Picks the item of the pop-up menu on show (a context menu a right-click opened), as a screen reader presses
    it, and waits until the menu has closed and its choice has run; fails when no menu shows in time, or the
    item is missing or disabled (the menu is then dismissed). */
::testing::AssertionResult chooseShownMenuItem (const juce::String& text, int timeoutMs = 2000);

// ---- Message loop -------------------------------------------------------------------------------------

/** Runs the message loop until done() holds or the time-out passes; returns whether done() held. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000);

/** Runs the message loop for a while (posted calls and async updates get their turn). */
void pumpFor (int milliseconds = 30);

// ---- Desktop ------------------------------------------------------------------------------------------

/** A top-level window on the desktop for tests where keyboard focus or global mouse listeners matter.
    Only one exists at a time across the test processes (a lock), since focus is one per display. */
class DesktopWindow
{
public:
    DesktopWindow (int width, int height);
    ~DesktopWindow();

    /** Whether a display is there to open windows on. */
    static bool isAvailable();

    /** The window's content, on which tests place their components. */
    juce::Component& content();

    /** Shows the window and waits until the desktop has given it the focus. */
    bool waitUntilFocused (int timeoutMs = 3000);

    /** A press and release of the left button at a position in the content's coordinates, through the
        window's peer and the main mouse source, as a real click arrives. */
    void click (juce::Point<int> position);

    /** One mouse event through the window's peer at a position in the content's coordinates, with the buttons
        and keys of buttonsAndKeys held: a move, press, drag or release as the held buttons change. */
    void sendMouse (juce::Point<int> position, juce::ModifierKeys buttonsAndKeys);

    /** A key press through the window's peer, as a real one arrives: to the focused component, then up its
        parents; Tab moves the focus when nothing uses it. Whether something used the key. */
    bool pressKey (const juce::KeyPress&);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace orvella::uitest

/** Skips a test that needs the desktop when there is no display. */
#define ORVELLA_REQUIRE_DESKTOP()                                                                                      \
    if (!orvella::uitest::DesktopWindow::isAvailable())                                                                \
    GTEST_SKIP() << "needs a display (run under xvfb-run -a)"
