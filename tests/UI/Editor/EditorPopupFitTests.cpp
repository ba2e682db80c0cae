#include "EditorTestRig.h"

#include "UI/Common/SFZKnob.h"
#include "UI/Common/ValueEditDialog.h"
#include "UI/SoundEditors/EditorSection.h"
#include "UI/SoundEditors/EnvelopePanel.h"
#include "UI/SoundEditors/ModulationMatrixEditor.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::ui::testing;

// Every pop-up of the window opens inside it at every interface size, or scrolls, and each of its entries can
// be reached by the keys: in a host the editor is all the room there is. The editor sits in a window at the
// screen's top-left corner, so below the small window the screen has room that a pop-up must not take.

namespace
{
template <typename Visit> void forEachShowing (juce::Component& c, const Visit& visit)
{
    for (auto* child : c.getChildren())
        if (child->isShowing())
        {
            visit (*child);
            forEachShowing (*child, visit);
        }
}

/** The editor in a window at the screen's top-left corner, holding a Tone instrument of three groups. */
struct PopupFitFixture
{
    explicit PopupFitFixture (int percent)
    {
        juce::String error;
        loaded = rig.openGroupedTone (error);
        rig.editor->setInterfaceSizePercent (percent);
        rig.window.content().setSize (rig.editor->getWidth(), rig.editor->getHeight());
        focused = rig.window.waitUntilFocused();
        uitest::pumpFor (50);
    }

    ~PopupFitFixture()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::closeOpenValueEditor();
        uitest::pumpFor (20);
        // The screen is shared: the next test's window must find the pointer where it was.
        juce::Desktop::setMousePosition (pointerAtStart);
        uitest::pumpFor (10);
    }

    juce::Point<int> inWindow (juce::Component& c, juce::Point<int> local)
    {
        return rig.window.content().getLocalPoint (&c, local);
    }

    /** A click at a point of the window, with the screen's pointer resting there as a user's does (a menu reads
        the pointer to light the entry under it). */
    void clickAt (juce::Point<int> where, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        juce::Desktop::setMousePosition (window.content().localPointToGlobal (where));
        uitest::pumpFor (10);
        window.sendMouse (where, {});
        window.sendMouse (where, button);
        window.sendMouse (where, {});
        uitest::pumpFor (10);
    }

    /** At 160 % the window is larger than the test's screen: it is moved so that the control lies on it. */
    void bringOntoTheScreen (juce::Component& c)
    {
        auto& top = window.content();
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        const auto bounds = c.getScreenBounds();
        if (screen.contains (bounds))
            return;
        auto position = top.getPosition();
        if (bounds.getRight() > screen.getRight() || bounds.getX() < screen.getX())
            position.x = juce::jlimit (screen.getRight() - top.getWidth(), 0,
                                       position.x + screen.getCentreX() - bounds.getCentreX());
        if (bounds.getBottom() > screen.getBottom() || bounds.getY() < screen.getY())
            position.y = juce::jlimit (screen.getBottom() - top.getHeight(), 0,
                                       position.y + screen.getCentreY() - bounds.getCentreY());
        top.setTopLeftPosition (position);
        uitest::pumpFor (20);
    }

    /** Where a pop-up lies outside the editor, or empty. */
    juce::String outside (juce::Component& popup) const
    {
        const auto room = rig.editor->getScreenBounds();
        const auto bounds = popup.getScreenBounds();
        return room.contains (bounds) ? juce::String() : bounds.toString() + " outside " + room.toString();
    }

    const juce::Point<int> pointerAtStart = juce::Desktop::getMousePosition();
    WindowedEditorRig rig;
    uitest::DesktopWindow& window = rig.window;
    bool loaded = false, focused = false;
};

/** The entries of the menu on show that a key can highlight. */
std::vector<juce::Component*> reachableItems (juce::Component& menu)
{
    std::vector<juce::Component*> items;
    for (auto* child : menu.getChildren())
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr &&
                                                             handler->getRole() == juce::AccessibilityRole::menuItem &&
                                                             handler->getActions().contains (juce::AccessibilityActionType::press))
            items.push_back (child);
    return items;
}

bool isHighlighted (juce::Component& item)
{
    auto* handler = item.getAccessibilityHandler();
    return handler != nullptr && handler->getCurrentState().isSelected();
}

/** Opens nothing: checks the menu on show fits the editor and that Down reaches its last entry, which then lies
    inside the menu's visible area. */
juce::String checkShownMenu (PopupFitFixture& f)
{
    auto* menu = uitest::findShownMenu();
    if (menu == nullptr)
        return "no menu opened";
    if (const auto wrong = f.outside (*menu); wrong.isNotEmpty())
        return "menu " + wrong;
    const auto items = reachableItems (*menu);
    if (items.empty())
        return "a menu without entries";
    auto* last = items.back();
    for (size_t press = 0; press <= items.size() && !isHighlighted (*last); ++press)
        f.window.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    if (!isHighlighted (*last))
        return "Down never reaches \"" + last->getAccessibilityHandler()->getTitle() + "\"";
    uitest::pumpFor (20);
    if (!menu->getScreenBounds().contains (last->getScreenBounds()))
        return "\"" + last->getAccessibilityHandler()->getTitle() + "\" highlighted at " +
               last->getScreenBounds().toString() + " but not shown in " + menu->getScreenBounds().toString();
    return {};
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    uitest::pumpUntil ([] { return uitest::findShownMenu() == nullptr; }, 1000);
    uitest::pumpFor (10);
}
} // namespace

class EditorPopupFit : public ::testing::TestWithParam<int>
{
};

TEST_P (EditorPopupFit, EveryChooserOpensInsideTheWindowAndReachesItsLastEntry)
{
    ORVELLA_REQUIRE_DESKTOP();
    PopupFitFixture f (GetParam());
    ASSERT_TRUE (f.loaded);
    ASSERT_TRUE (f.focused);
    auto& view = f.rig.editor->getMainView();

    juce::StringArray wrong;
    int opened = 0;
    for (const auto tab : { ui::MainView::editorTab, ui::MainView::libraryTab })
    {
        view.setTab (tab);
        uitest::pumpFor (20);
        std::vector<juce::Component::SafePointer<juce::ComboBox>> boxes;
        forEachShowing (*f.rig.editor,
                        [&boxes] (juce::Component& c)
                        {
                            if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box->isEnabled() &&
                                                                               box->getNumItems() > 0 &&
                                                                               !box->getScreenBounds().isEmpty())
                                boxes.emplace_back (box);
                        });
        for (auto& box : boxes)
        {
            if (box == nullptr || !box->isShowing())
                continue;
            const auto name = box->getTitle().isNotEmpty() ? box->getTitle() : box->getName();
            f.bringOntoTheScreen (*box);
            const auto where = f.inWindow (*box, box->getLocalBounds().getCentre());
            f.clickAt (where);
            uitest::pumpUntil ([] { return uitest::findShownMenu() != nullptr; }, 1000);
            ++opened;
            if (const auto problem = checkShownMenu (f); problem.isNotEmpty())
                wrong.add (name + " at " + where.toString() + ": " + problem);
            closeMenus();
        }
    }
    EXPECT_GT (opened, 30) << "the matrices, the group settings and the library's choosers";
    EXPECT_TRUE (wrong.isEmpty()) << wrong.joinIntoString ("\n");
}

TEST_P (EditorPopupFit, MenusFlyOutsAndTheValueEditorStayInsideTheWindow)
{
    ORVELLA_REQUIRE_DESKTOP();
    PopupFitFixture f (GetParam());
    ASSERT_TRUE (f.loaded);
    ASSERT_TRUE (f.focused);
    auto& view = f.rig.editor->getMainView();

    // A group's context menu, opened by a right-click on its row.
    {
        auto& groups = view.getGroupsPanel();
        auto* row = groups.getRow (0);
        ASSERT_NE (row, nullptr);
        const auto at = f.inWindow (*row, row->getLocalBounds().getCentre());
        f.clickAt (at, juce::ModifierKeys::rightButtonModifier);
        uitest::pumpUntil ([] { return uitest::findShownMenu() != nullptr; }, 1000);
        EXPECT_EQ (checkShownMenu (f), juce::String()) << "group menu";
        closeMenus();
    }

    // The File menu with its tallest fly-out open, and the Settings menu with its Preload fly-out.
    {
        const auto click = [&f, &view] (const juce::String& label)
        {
            auto& button = view.getHeaderButton (label);
            f.clickAt (f.inWindow (button, button.getLocalBounds().getCentre()));
        };
        click ("File");
        auto& menu = view.getFileMenu();
        ASSERT_TRUE (menu.isVisible());
        menu.mouseMove (uitest::makeMouseEvent (menu, menu.getLayout().mainRows[4].getCentre().toFloat(), {}));
        ASSERT_EQ (menu.hoveredItem, ui::FileMenuDropdown::importMenu);
        const auto panel = menu.getLayout().importMenu.panel + menu.getScreenPosition();
        EXPECT_TRUE (f.rig.editor->getScreenBounds().contains (panel)) << panel.toString();
        EXPECT_EQ (f.outside (menu), juce::String()) << "File menu";
        click ("Settings");
        auto& settings = view.getSettingsMenu();
        ASSERT_TRUE (settings.isVisible());
        EXPECT_FALSE (menu.isVisible());
        EXPECT_EQ (f.outside (settings), juce::String()) << "Settings menu";
        click ("Settings");
    }

    // The value editor of the knob at the bottom right of the sound page.
    {
        auto* pitch = view.getEditorPanel().getSection (ui::EditorSectionKind::pitch);
        ASSERT_NE (pitch, nullptr);
        ui::SFZKnob* lowest = nullptr;
        for (int i = 0; i < 3; ++i)
            if (auto* knob = pitch->knob (i); knob != nullptr && knob->isShowing() &&
                                              (lowest == nullptr || knob->getScreenBounds().getBottom() >
                                                                        lowest->getScreenBounds().getBottom()))
                lowest = knob;
        ASSERT_NE (lowest, nullptr);
        const auto at = f.inWindow (*lowest, lowest->getLocalBounds().getCentre());
        f.clickAt (at, juce::ModifierKeys::rightButtonModifier);
        auto* dialog = ui::ValueEditDialog::getOpenDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (f.outside (*dialog), juce::String()) << "value editor";
        uitest::closeOpenValueEditor();
    }
}

INSTANTIATE_TEST_SUITE_P (InterfaceSizes, EditorPopupFit, ::testing::Values (67, 100, 160));

namespace
{
/** Pixels of the pop-up's panel, painted in the editor, that differ from the pop-up painted alone over the
    window's background: what of the editor behind shows through it. Compared away from the rounded outline. */
int pixelsShowingThrough (juce::Component& editor, juce::Component& popup, juce::Rectangle<int> panel)
{
    const auto inEditor = uitest::paintComponent (editor);
    const auto alone = uitest::paintComponent (popup, 1.0f, juce::Colour (0xff141414));
    const auto origin = editor.getLocalPoint (&popup, juce::Point<int>());
    int differing = 0;
    for (int y = panel.getY() + 3; y < panel.getBottom() - 3; ++y)
        for (int x = panel.getX() + 3; x < panel.getRight() - 3; ++x)
        {
            if (!uitest::coloursNear (inEditor.getPixelAt (origin.x + x, origin.y + y), alone.getPixelAt (x, y), 2))
                ++differing;
        }
    return differing;
}
} // namespace

// The Library caption and the editor's group title lay under the File menu's first rows and showed through.
TEST (EditorPopups, NothingOfTheEditorShowsThroughAnOpenMenu)
{
    EditorTestRig rig;
    juce::String error;
    ASSERT_TRUE (rig.openGroupedTone (error)) << error;
    auto& view = rig.editor->getMainView();

    uitest::clickCentre (view.getHeaderButton ("File"));
    auto& file = view.getFileMenu();
    ASSERT_TRUE (file.isVisible());
    EXPECT_EQ (pixelsShowingThrough (*rig.editor, file, file.getLayout().mainPanel), 0);
    uitest::writeSnapshot (uitest::paintComponent (*rig.editor), "EditorPopups-FileMenu");

    uitest::clickCentre (view.getHeaderButton ("Settings"));
    auto& settings = view.getSettingsMenu();
    ASSERT_TRUE (settings.isVisible());
    EXPECT_EQ (pixelsShowingThrough (*rig.editor, settings, settings.getLayout().mainPanel), 0);
    uitest::clickCentre (view.getHeaderButton ("Settings"));

    // A chooser's menu opens inside the editor and is painted with it.
    auto* pitch = view.getEditorPanel().getSection (ui::EditorSectionKind::pitch);
    auto& destination = pitch->getMatrixPanel()->getEditor().getDestinationBox (0);
    uitest::clickCentre (destination);
    ASSERT_TRUE (uitest::pumpUntil ([] { return uitest::findShownMenu() != nullptr; }));
    auto* menu = uitest::findShownMenu();
    EXPECT_EQ (menu->getParentComponent(), rig.editor.get());
    EXPECT_EQ (pixelsShowingThrough (*rig.editor, *menu, menu->getLocalBounds()), 0);
    uitest::writeSnapshot (uitest::paintComponent (*rig.editor), "EditorPopups-PitchDestinationMenu");
    juce::PopupMenu::dismissAllActiveMenus();
    uitest::pumpFor (20);
}

// The value editor opened beside the pointer, over the next fields (for the Pan knob over the envelope's A
// field), and once outside its panel. It covers what it edits and stays in the panel that holds it.
TEST (EditorPopups, TheValueEditorCoversTheFieldItEditsInsideItsPanel)
{
    EditorTestRig rig;
    juce::String error;
    ASSERT_TRUE (rig.openGroupedTone (error)) << error;
    auto& view = rig.editor->getMainView();
    auto* amp = view.getEditorPanel().getSection (ui::EditorSectionKind::amp);
    auto& envelope = amp->getEnvelopePanel()->getEditor();
    auto& attack = envelope.getControl (ui::EnvelopeControl::attack);
    // A route in the matrix's first row, whose depth is then a live field.
    auto& matrix = amp->getMatrixPanel()->getEditor();
    matrix.getSourceBox (0).setSelectedId (6, juce::sendNotificationSync);      // ModWheel
    matrix.getDestinationBox (0).setSelectedId (1, juce::sendNotificationSync); // Volume
    ASSERT_TRUE (matrix.getDepthControl (0).isEnabled());

    for (const auto percent : { 67, 100, 160 })
    {
        SCOPED_TRACE (percent);
        rig.editor->setInterfaceSizePercent (percent);
        uitest::pumpFor (20);
        const auto inEditor = [&rig] (juce::Component& c, juce::Rectangle<int> area)
        { return rig.editor->getLocalArea (&c, area); };
        const auto open = [&] (juce::Component& clicked, juce::Point<float> at) -> juce::Rectangle<int>
        {
            uitest::MouseDriver (clicked).rightClick (at);
            auto* dialog = ui::ValueEditDialog::getOpenDialog();
            if (dialog == nullptr)
                return {};
            const auto bounds = inEditor (*dialog->getParentComponent(), dialog->getBounds());
            EXPECT_EQ (dialog->getParentComponent(), rig.editor.get());
            uitest::closeOpenValueEditor();
            return bounds;
        };

        // The Pan knob: over its value, clear of the A field beside it.
        auto& pan = *amp->knob (1);
        const auto panValue = inEditor (pan, pan.getLayout().valueText);
        const auto panEditor = open (pan.getSlider(), pan.getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (panEditor.contains (panValue.getCentre())) << panEditor.toString() << " over " << panValue.toString();
        EXPECT_FALSE (panEditor.intersects (inEditor (attack, attack.getLocalBounds()))) << panEditor.toString();

        // A field at the right edge of its panel (the envelope's R), and a matrix's depth.
        for (auto* field : { &envelope.getControl (ui::EnvelopeControl::release),
                             &matrix.getDepthControl (0) })
        {
            const auto fieldArea = inEditor (*field, field->getLocalBounds());
            const auto editor = open (*field, field->getLocalBounds().getCentre().toFloat());
            auto* panel = field->findParentComponentOfClass<ui::SFZPanel>();
            ASSERT_NE (panel, nullptr);
            EXPECT_TRUE (editor.contains (fieldArea.getCentre())) << editor.toString() << " over " << fieldArea.toString();
            EXPECT_TRUE (inEditor (*panel, panel->getLocalBounds()).contains (editor))
                << editor.toString() << " in its panel " << inEditor (*panel, panel->getLocalBounds()).toString();
        }
    }
}
