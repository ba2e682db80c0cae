#include "UI/Common/EnvelopeParameterControl.h"
#include "UI/Common/IntegerDragControl.h"
#include "UI/Common/SfzClickableComponent.h"
#include "UI/Common/SfzPerformanceMeter.h"
#include "UI/MainView/MainView.h"
#include "UI/SoundEditors/EnvelopeEditor.h"
#include "UI/SoundEditors/FilterOptionToggle.h"
#include "UI/SoundEditors/KeytrackEditor.h"
#include "UI/SoundEditors/LfoEditor.h"
#include "../UiTestKit.h"
#include "GroupEntryBuilder.h"
#include "MainViewFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <typeinfo>

using namespace orvella;
using namespace orvella::ui;
using namespace orvella::ui::testing;
using namespace orvella::uitest;

namespace
{
class MainViewAccessibilityTest : public MainViewFixture
{
protected:
    // The view at its design size in a window that has the keyboard focus.
    bool showInWindow()
    {
        window = std::make_unique<DesktopWindow> (1500, 1006);
        view.setBounds (0, 0, 1500, 1006);
        window->content().addAndMakeVisible (view);
        return window->waitUntilFocused();
    }

    std::unique_ptr<DesktopWindow> window;
};

void visitShowing (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible())
        {
            visit (*child);
            visitShowing (*child, visit);
        }
}

bool isControl (juce::Component& c)
{
    // A viewport takes the focus only to scroll what it holds.
    if (dynamic_cast<juce::Viewport*> (&c) != nullptr)
        return false;
    return c.getWantsKeyboardFocus() || dynamic_cast<juce::Button*> (&c) != nullptr
           || dynamic_cast<juce::Slider*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
           || dynamic_cast<SfzClickableComponent*> (&c) != nullptr
           || dynamic_cast<EnvelopeParameterControl*> (&c) != nullptr
           || dynamic_cast<IntegerDragControl*> (&c) != nullptr || dynamic_cast<FilterOptionToggle*> (&c) != nullptr
           || dynamic_cast<EnvelopeEditor*> (&c) != nullptr || dynamic_cast<LfoEditor*> (&c) != nullptr
           || dynamic_cast<KeytrackEditor*> (&c) != nullptr || dynamic_cast<SfzPerformanceMeter*> (&c) != nullptr;
}

// A stock combo box's reader is named by the choice it shows, which says nothing about what it chooses.
bool hasItsOwnTitle (juce::Component& c, juce::AccessibilityHandler& handler)
{
    return dynamic_cast<juce::ComboBox*> (&c) == nullptr
           || (c.getTitle().isNotEmpty() && handler.getTitle() == c.getTitle());
}

// Whether a reader meets the component: it and its ancestors up to the view are accessible, and none is passed
// over (an ignored role, or a stock list's unused row).
bool isReadAloud (juce::Component& c, juce::Component& top)
{
    for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
    {
        if (!p->isAccessible())
            return false;
        if (auto* handler = p->getAccessibilityHandler();
            handler != nullptr && p == &c
            && (handler->getRole() == juce::AccessibilityRole::ignored || handler->getCurrentState().isIgnored()))
            return false;
        else if (handler != nullptr && p != &c && handler->getCurrentState().isIgnored())
            return false;
    }
    return true;
}

juce::String describe (juce::Component& c)
{
    return juce::String (typeid (c).name()) + " \"" + c.getComponentID() + "\" in " + typeid (*c.getParentComponent()).name() + " at " + c.getScreenBounds().toString();
}
} // namespace

// A screen reader reads each control by its role and title; a blank one is a control the user cannot find.
TEST_F (MainViewAccessibilityTest, EveryVisibleControlReportsARoleAndATitle)
{
    ORVELLA_REQUIRE_DESKTOP();
    ASSERT_TRUE (showInWindow());

    for (auto* panel : std::initializer_list<juce::Component*>{ &view.getHeaderPanel(), &view.getGroupsPanel(),
                                                                &view.getGroupSettingsPanel(),
                                                                &view.getEditorPanel() })
    {
        auto* handler = panel->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
        EXPECT_TRUE (handler->getTitle().isNotEmpty()) << describe (*panel);
    }

    int controls = 0;
    juce::StringArray blank;
    std::map<juce::String, juce::AccessibilityRole> roleByTitle;
    visitShowing (view,
                  [&] (juce::Component& c)
                  {
                      if (!isControl (c))
                          return;
                      ++controls;
                      auto* handler = c.getAccessibilityHandler();
                      if (handler == nullptr || handler->getRole() == juce::AccessibilityRole::unspecified
                          || handler->getTitle().trim().isEmpty() || !hasItsOwnTitle (c, *handler))
                          blank.add (describe (c));
                      else
                          roleByTitle.emplace (handler->getTitle(), handler->getRole());
                  });
    EXPECT_GT (controls, 50);
    EXPECT_TRUE (blank.isEmpty()) << blank.size() << " blank:\n" << blank.joinIntoString ("\n");

    // Matrix cells by section, column and row; graphs and meters by what they show.
    using Role = juce::AccessibilityRole;
    const std::pair<const char*, Role> named[] = {
        { "Amp Modulation Source 1", Role::comboBox },   { "Filter Modulation Destination 6", Role::comboBox },
        { "Pitch Modulation Depth 3", Role::slider },    { "Amp Envelope", Role::image },
        { "Pitch Envelope", Role::image },               { "LFO 1", Role::group },
        { "LFO Wave", Role::comboBox },                  { "Amp Key Tracking", Role::image },
        { "Output Level", Role::progressBar },           { "Processor Load", Role::progressBar },
    };
    for (const auto& [title, role] : named)
    {
        const auto found = roleByTitle.find (title);
        ASSERT_NE (found, roleByTitle.end()) << title;
        EXPECT_EQ (found->second, role) << title;
    }

    // The LFO reads its wave and polarity, and the reader's press flips the polarity as a click on the preview.
    LfoEditor* lfo = nullptr;
    visitShowing (view,
                  [&lfo] (juce::Component& c)
                  {
                      if (lfo == nullptr)
                          lfo = dynamic_cast<LfoEditor*> (&c);
                  });
    ASSERT_NE (lfo, nullptr);
    auto* lfoReader = lfo->getAccessibilityHandler();
    ASSERT_TRUE (lfoReader != nullptr && lfoReader->getValueInterface() != nullptr);
    const auto wasBipolar = lfo->getSettings().bipolar;
    const auto valueBefore = lfoReader->getValueInterface()->getCurrentValueAsString();
    EXPECT_TRUE (valueBefore.startsWith (lfo->getWaveBox().getText())) << valueBefore;
    ASSERT_TRUE (lfoReader->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_NE (lfo->getSettings().bipolar, wasBipolar);
    EXPECT_NE (lfoReader->getValueInterface()->getCurrentValueAsString(), valueBefore);

    auto& next = view.getHeaderButton (">>");
    auto* handler = next.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), ">>");
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (recorder.callsNamed ("Next Instrument").size(), 1u) << "the reader's press is a click";

    // The page tabs tell which one is showing.
    view.setTab (MainView::libraryTab);
    auto* library = view.getHeaderButton ("Library").getAccessibilityHandler();
    auto* scales = view.getHeaderButton ("Scales").getAccessibilityHandler();
    ASSERT_TRUE (library != nullptr && scales != nullptr);
    EXPECT_EQ (library->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_TRUE (library->getCurrentState().isChecked());
    EXPECT_TRUE (scales->getCurrentState().isCheckable());
    EXPECT_FALSE (scales->getCurrentState().isChecked());
    EXPECT_FALSE (handler->getCurrentState().isCheckable()) << ">> is a command, not a tab";

    // The group list is a list of its rows, each read by its name and whether it is selected.
    view.setTab (MainView::editorTab);
    InstrumentStructure structure;
    auto pad = makeGroupEntry ("Pad", 1, { "Pad" });
    pad.regions = { 0 };
    auto lead = makeGroupEntry ("Lead", 2, { "Lead" });
    lead.regions = { 1 };
    structure.groups = { pad, lead };
    for (int i = 0; i < 2; ++i)
    {
        RegionEditState region;
        region.regionIndex = i;
        region.name = i == 0 ? "Pad hit" : "Lead hit";
        region.samplePath = "s" + juce::String (i) + ".wav";
        structure.regions.push_back (region);
    }
    view.setInstrumentStructure (structure);
    auto& groups = view.getGroupsPanel();
    auto* list = groups.getListContent().getAccessibilityHandler();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getRole(), Role::list);
    EXPECT_EQ (list->getTitle(), "Group List");
    ASSERT_EQ (groups.getNumRows(), 2);
    const auto readRow = [&] (int index) { return groups.getRow (index)->getAccessibilityHandler(); };
    ASSERT_TRUE (readRow (0) != nullptr && readRow (1) != nullptr);
    EXPECT_EQ (readRow (1)->getRole(), Role::listItem);
    EXPECT_EQ (readRow (1)->getTitle(), "Lead");
    EXPECT_EQ (readRow (1)->getParent(), list) << "the rows are the list's items";
    auto* leadRow = groups.getRow (1);
    window->click (view.getLocalArea (leadRow, leadRow->getLocalBounds().withWidth (40)).getCentre());
    EXPECT_EQ (groups.getSelectedGroupName(), "Lead");
    EXPECT_TRUE (readRow (1)->getCurrentState().isSelected());
    EXPECT_TRUE (readRow (0)->getCurrentState().isSelectable());
    EXPECT_FALSE (readRow (0)->getCurrentState().isSelected());
    // A reader's press does what a click does: the row alone is selected.
    ASSERT_TRUE (readRow (0)->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (groups.getSelectedGroupName(), "Pad");
    EXPECT_TRUE (readRow (0)->getCurrentState().isSelected());
    EXPECT_FALSE (readRow (1)->getCurrentState().isSelected());
    window->click (view.getLocalArea (leadRow, leadRow->getLocalBounds().withWidth (40)).getCentre());

    // The region page: the focusable table is a group that holds the stock table of the group's regions.
    auto& gear = *view.getEditorPanel().getGearButton();
    window->click (view.getLocalArea (&gear, gear.getLocalBounds()).getCentre());
    auto* regions = view.getEditorPanel().getRegionTable();
    ASSERT_TRUE (regions != nullptr && regions->isShowing());
    auto* regionsReader = regions->getAccessibilityHandler();
    ASSERT_NE (regionsReader, nullptr);
    EXPECT_EQ (regionsReader->getRole(), Role::group);
    EXPECT_EQ (regionsReader->getTitle(), "Region Table");
    auto* stock = regions->getList().getAccessibilityHandler();
    ASSERT_NE (stock, nullptr);
    EXPECT_EQ (stock->getParent(), regionsReader);
    EXPECT_EQ (stock->getRole(), Role::table);
    ASSERT_NE (stock->getTableInterface(), nullptr);
    EXPECT_EQ (stock->getTableInterface()->getNumRows(), 1);
    ASSERT_NE (stock->getTableInterface()->getRowHandler (0), nullptr);
    EXPECT_EQ (stock->getTableInterface()->getRowHandler (0)->getTitle(), "Lead hit");
}

// Tab walks the header, the group list and the editor panel; Return presses the focused header button.
TEST_F (MainViewAccessibilityTest, TabMovesTheFocusThroughTheMainViewAndReturnPresses)
{
    ORVELLA_REQUIRE_DESKTOP();
    ASSERT_TRUE (showInWindow());
    view.grabKeyboardFocus();

    auto& header = view.getHeaderPanel();
    std::vector<juce::Component*> areas{ &header, &view.getGroupsPanel(), &view.getEditorPanel() };
    std::set<juce::Component*> reached;
    juce::Component* firstFocused = nullptr;
    for (int press = 0; press < 400 && reached.size() < areas.size(); ++press)
    {
        // Another test's window on the shared display can take the focus for a moment.
        ASSERT_TRUE (window->waitUntilFocused());
        window->pressKey (juce::KeyPress (juce::KeyPress::tabKey));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        if (firstFocused == nullptr)
            firstFocused = focused;
        for (auto* area : areas)
            if (area->isParentOf (focused))
                reached.insert (area);
    }
    EXPECT_EQ (reached.size(), areas.size());
    ASSERT_NE (firstFocused, nullptr);
    EXPECT_TRUE (header.isParentOf (firstFocused)) << "the header comes first";

    auto& next = view.getHeaderButton (">>");
    ASSERT_TRUE (window->waitUntilFocused());
    next.grabKeyboardFocus();
    ASSERT_TRUE (next.hasKeyboardFocus (false));
    EXPECT_TRUE (window->pressKey (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (recorder.callsNamed ("Next Instrument").size(), 1u);

    // A click leaves the focus where it was, so the main view's own keys keep reaching it.
    ASSERT_TRUE (window->waitUntilFocused());
    view.grabKeyboardFocus();
    window->click (view.getLocalArea (&header, next.getBounds()).getCentre());
    EXPECT_EQ (recorder.callsNamed ("Next Instrument").size(), 2u);
    EXPECT_TRUE (view.hasKeyboardFocus (false));
}

// Containers, the word mark and the name plate too: on every page, a reader that lands on anything showing hears
// what it is.
TEST_F (MainViewAccessibilityTest, NothingShowingReadsAsBlank)
{
    ORVELLA_REQUIRE_DESKTOP();
    ASSERT_TRUE (showInWindow());

    const std::pair<const char*, std::function<void()>> pages[] = {
        { "a tone instrument", [this] { view.setInstrumentStructure (makeToneStructure ({ makeGroupEntry ("Keys", 1) })); } },
        { "the region page", [this] { view.getEditorPanel().getGearButton()->triggerClick(); } },
        { "the glide page", [this] { view.getEditorPanel().setPortamentoPageShown (true); } },
        { "a drum kit",
          [this]
          {
              view.setPlaybackMode (InstrumentPlaybackMode::Drums);
              auto kit = makeDrumKit ({ 36, 38 });
              for (int id : { 1, 2 })
              {
                  InstrumentStructure::LayerEntry layer;
                  layer.groupId = id;
                  layer.groupIds = { id };
                  kit.notes[0].layers.push_back (layer);
              }
              view.setInstrumentStructure (kit);
              view.selectDrumNotes (36, { 36 });
          } },
        { "the scales tab", [this] { view.setScalesShown (true); } },
        { "the library tab", [this] { view.setLibraryShown (true); } },
        { "a message", [this] { view.getToast().show ("Saved", SfzToast::normalDurationMs); } },
    };
    for (const auto& [page, show] : pages)
    {
        show();
        pumpFor();
        juce::StringArray blank;
        int read = 0;
        visitShowing (view,
                      [&] (juce::Component& c)
                      {
                          // JUCE's own scrolling frame reads as nothing; what it holds reads on its own.
                          if (!isReadAloud (c, view) || dynamic_cast<juce::Viewport*> (&c) != nullptr)
                              return;
                          auto* handler = c.getAccessibilityHandler();
                          ++read;
                          if (handler == nullptr || handler->getRole() == juce::AccessibilityRole::unspecified
                              || handler->getTitle().trim().isEmpty())
                              blank.add (describe (c));
                      });
        EXPECT_GT (read, 20) << page;
        EXPECT_TRUE (blank.isEmpty()) << page << ": " << blank.size() << " blank:\n" << blank.joinIntoString ("\n");
    }
}

// The name plate reads the instrument's name, and a reader's press starts a rename as a click on it does.
TEST_F (MainViewAccessibilityTest, TheNamePlateReadsTheNameAndAPressRenames)
{
    ORVELLA_REQUIRE_DESKTOP();
    ASSERT_TRUE (showInWindow());
    auto& plate = view.getProjectNameHeader();
    plate.setEditorText ("Felt Piano");

    auto* handler = plate.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::label);
    EXPECT_EQ (handler->getTitle(), "Instrument Name");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Felt Piano");

    EXPECT_FALSE (plate.isEditing());
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (plate.isEditing());

    // While a load runs the plate shows the loading name and what the load does, and a press does nothing.
    plate.setEditorText ("Felt Piano");
    plate.setProjectName ("Grand");
    plate.setLoadStage ("Loading samples: 3 / 12");
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Grand, Loading samples: 3 / 12");
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_FALSE (plate.isEditing());
}
