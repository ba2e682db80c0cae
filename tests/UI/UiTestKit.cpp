#include "UiTestKit.h"

#include "UI/Common/DefaultLookAndFeel.h"
#include "UI/Common/ValueEditDialog.h"

#include <cstdlib>
#include <dlfcn.h>

namespace juce
{
// JUCE's own step of the Linux message loop (what runDispatchLoopUntil runs, which this build leaves out).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A bare Xvfb has no window manager, so nothing has made the window-manager atoms that JUCE looks up only
// when they exist; JUCE then sets window properties with atom 0 and X ends the test program. Making them
// before JUCE opens the display (this runs before main) avoids that. The connection stays open until the
// program ends: an X server started without -noreset forgets its atoms when its last client leaves.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using OpenDisplay = void* (*)(const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        if (open == nullptr || intern == nullptr || (display = open (nullptr)) == nullptr)
            return;
        for (const auto* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
               "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS",
               "_NET_SUPPORTED" })
            intern (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (auto close = reinterpret_cast<int (*) (void*)> (dlsym (library, "XCloseDisplay")))
                close (display);
        if (library != nullptr)
            dlclose (library);
    }

private:
    void* library = nullptr;
    void* display = nullptr;
};
const WindowManagerAtoms windowManagerAtoms;
} // namespace

namespace orvella::uitest
{
void UiTest::SetUp()
{
    ui::installDefaultLookAndFeel();
}

juce::Image paintComponent (juce::Component& component, float pixelScale, juce::Colour background)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float)component.getWidth() * pixelScale));
    const auto height = juce::jmax (1, juce::roundToInt ((float)component.getHeight() * pixelScale));
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                        juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (background);
    painter (g);
    return image;
}

::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
        near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour 0x" << actual.toString() << " is not within " << tolerance
                                         << " of 0x" << expected.toString();
}

juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (data.getPixelColour (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background, int tolerance)
{
    return boundsWhere (image, [&] (juce::Colour c) { return !coloursNear (c, background, tolerance); });
}

bool imagesNear (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!coloursNear (da.getPixelColour (x, y), db.getPixelColour (x, y), tolerance))
                return false;
    return true;
}

juce::File artifactFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("test-artifacts");
    folder.createDirectory();
    return folder;
}

void writeSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = artifactFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                                 int numberOfClicks, std::optional<juce::Point<float>> downPosition, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now,
                             downPosition.value_or (position), now, numberOfClicks, wasDragged);
}

MouseDriver::MouseDriver (juce::Component& targetToUse)
    : target (targetToUse)
{
}

void MouseDriver::press (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    downPosition = lastPosition = position;
    heldModifiers = modifiers;
    target.mouseDown (makeMouseEvent (target, position, modifiers));
}

void MouseDriver::dragTo (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    lastPosition = position;
    heldModifiers = modifiers;
    target.mouseDrag (makeMouseEvent (target, position, modifiers, 1, downPosition, true));
}

void MouseDriver::release()
{
    target.mouseUp (
        makeMouseEvent (target, lastPosition, heldModifiers, 1, downPosition, lastPosition != downPosition));
    heldModifiers = {};
}

void MouseDriver::doubleClick (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    press (position, modifiers);
    release();
    target.mouseDoubleClick (makeMouseEvent (target, position, modifiers, 2));
}

void MouseDriver::rightClick (juce::Point<float> position)
{
    press (position, juce::ModifierKeys::rightButtonModifier);
    release();
}

void MouseDriver::dragVertically (juce::Point<float> start, float pixelsUp, juce::ModifierKeys modifiers)
{
    press (start, modifiers);
    dragTo (start.translated (0.0f, -pixelsUp), modifiers);
    release();
}

void clickCentre (juce::Component& component)
{
    MouseDriver mouse (component);
    mouse.press (component.getLocalBounds().getCentre().toFloat());
    mouse.release();
}

::testing::AssertionResult typeIntoValueEditor (juce::Component& control, juce::Point<float> rightClickAt,
                                                const juce::String& text)
{
    MouseDriver (control).rightClick (rightClickAt);
    auto* dialog = ui::ValueEditDialog::getOpenDialog();
    if (dialog == nullptr)
        return ::testing::AssertionFailure() << "no value editor opened";
    dialog->getEditor().setText (text, false);
    dialog->commit();
    return ::testing::AssertionSuccess();
}

void closeOpenValueEditor()
{
    if (auto* dialog = ui::ValueEditDialog::getOpenDialog())
        dialog->cancel();
    pumpFor (10);
}

juce::Component* findShownMenu()
{
    // A menu is modal while it shows, whether a window of its own or a child of the editor it opened in; the
    // first modal one is the one opened last.
    for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
        if (auto* modal = juce::Component::getCurrentlyModalComponent (i);
            modal != nullptr && modal->isVisible() && modal->getName() == "menu")
            return modal;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing() &&
                                                     window->getName() == "menu")
            return window;
    return nullptr;
}

::testing::AssertionResult chooseShownMenuItem (const juce::String& text, int timeoutMs)
{
    if (!pumpUntil ([] { return findShownMenu() != nullptr; }, timeoutMs))
        return ::testing::AssertionFailure() << "no menu shows (for " << text << ")";
    auto* menu = findShownMenu();
    juce::StringArray offered;
    for (auto* item : menu->getChildren())
    {
        auto* handler = item->getAccessibilityHandler();
        if (handler == nullptr || handler->getTitle().isEmpty())
            continue;
        offered.add (handler->getTitle());
        if (handler->getTitle() != text)
            continue;
        if (!handler->getActions().invoke (juce::AccessibilityActionType::press))
        {
            juce::PopupMenu::dismissAllActiveMenus();
            pumpFor (10);
            return ::testing::AssertionFailure() << text << " is disabled";
        }
        if (!pumpUntil ([] { return findShownMenu() == nullptr; }, timeoutMs))
            return ::testing::AssertionFailure() << "the menu stays open after " << text;
        pumpFor (10); // the choice runs after the menu has gone
        return ::testing::AssertionSuccess();
    }
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor (10);
    return ::testing::AssertionFailure() << "no item " << text << " among " << offered.joinIntoString (", ");
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

struct DesktopWindow::Impl
{
    juce::InterProcessLock lock{ "orvella-ui-test-desktop" };
    juce::Component window;
};

DesktopWindow::DesktopWindow (int width, int height)
    : impl (std::make_unique<Impl>())
{
    impl->lock.enter (120000);
    impl->window.setOpaque (true);
    impl->window.setSize (width, height);
    impl->window.setWantsKeyboardFocus (true);
    impl->window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    impl->window.setVisible (true);
}

DesktopWindow::~DesktopWindow()
{
    impl->window.removeFromDesktop();
    pumpFor (10);
    impl->lock.exit();
}

bool DesktopWindow::isAvailable()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty() &&
           juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::Component& DesktopWindow::content()
{
    return impl->window;
}

bool DesktopWindow::waitUntilFocused (int timeoutMs)
{
    auto& window = impl->window;
    const auto windowSystemFocus = pumpUntil (
        [&window]
        {
            auto* peer = window.getPeer();
            if (peer == nullptr || !window.isShowing())
                return false;
            if (!peer->isFocused())
                peer->grabFocus();
            return peer->isFocused();
        },
        timeoutMs);
    if (!windowSystemFocus)
        return false;

    // The window system's focus event may still be on its way, and when it comes it hands JUCE's focus to the
    // window, taking it from whatever a test has focused by then: let it arrive first.
    pumpUntil ([&window] { return window.hasKeyboardFocus (true); }, 250);
    if (!window.hasKeyboardFocus (true))
        window.grabKeyboardFocus();
    return window.hasKeyboardFocus (true);
}

void DesktopWindow::click (juce::Point<int> position)
{
    auto* peer = impl->window.getPeer();
    if (peer == nullptr)
        return;
    const auto at = position.toFloat();
    const auto send = [peer, at] (juce::ModifierKeys modifiers)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    send ({});
    send (juce::ModifierKeys::leftButtonModifier);
    send ({});
    pumpFor (10);
}

void DesktopWindow::sendMouse (juce::Point<int> position, juce::ModifierKeys buttonsAndKeys)
{
    auto* peer = impl->window.getPeer();
    if (peer == nullptr)
        return;
    // The mouse source reads the held keys from the current modifiers, as the peer sets them for a real event.
    const auto before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = buttonsAndKeys;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), buttonsAndKeys,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    juce::ModifierKeys::currentModifiers = before.withoutMouseButtons();
}

bool DesktopWindow::pressKey (const juce::KeyPress& key)
{
    auto* peer = impl->window.getPeer();
    if (peer == nullptr)
        return false;
    const auto used = peer->handleKeyPress (key);
    pumpFor (10);
    return used;
}
} // namespace orvella::uitest
