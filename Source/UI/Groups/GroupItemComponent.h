#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvella::ui
{
/** The content layout of a group row (row coordinates). */
struct GroupItemLayout
{
    juce::Rectangle<int> label;
    juce::Rectangle<int> enableSwitch;
    juce::Rectangle<int> badge; // empty when the row shows no round-robin badge
};

/** Label, switch and badge space of a row of the given size; the badge only on a group row in round robin. */
GroupItemLayout computeGroupItemLayout (int width, int height, float scale, int indentLevel, bool showsBadge);

/** Gradient colours of a row body: top and bottom by selected, layer and enabled state. */
std::pair<juce::Colour, juce::Colour> groupItemColours (bool selected, bool isLayer, bool enabled);
/** Colour of the row's name by state. */
juce::Colour groupItemNameColour (bool selected, bool isLayer, bool enabled);

/** One row of the group list: a group, or a layer row standing for one round-robin copy. It shows the name
    in a label renamed by double click, an on/off switch and, for a single-copy group, an "RR" badge, and
    hands every action up through its callbacks; selection, menus and order belong to the panel. */
class GroupItemComponent : public juce::Component
{
public:
    GroupItemComponent (int key, juce::String name);
    ~GroupItemComponent() override;

    /** Left press without Ctrl, or with Ctrl and Shift. */
    std::function<void (const juce::MouseEvent&)> onClick;
    std::function<void (bool enabled)> onEnableChanged;
    /** A committed name edit; false refuses it and the old name comes back. */
    std::function<bool (const juce::String& oldName, const juce::String& newName)> onRename;
    std::function<void (juce::Point<int> screenPosition)> onContextMenu;
    /** Ctrl left press without Shift, and the drags and release that follow it. */
    std::function<void (const juce::MouseEvent&)> onDragStart;
    std::function<void (const juce::MouseEvent&)> onDragMove;
    std::function<void (const juce::MouseEvent&)> onDragEnd;

    int key = 0;
    juce::String name;
    bool enabled = true;
    bool selected = false;
    bool isLayer = false;
    int parentKey = 0;
    int roundRobinMode = 0;
    int roundRobinPosition = 0;
    int indentLevel = 0;
    bool dragArmed = false;

    juce::String makeDefaultGroupName() const { return "Group " + juce::String (key); }

    void setGroupName (juce::String newName);
    void setGroupEnabled (bool shouldBeEnabled, bool notify);
    void setSelected (bool);
    void setLayerItem (bool);
    void setRoundRobin (int mode, int position);
    void setIndentLevel (int level);
    void updateNameStyle();
    int scaled (float v) const;
    bool showsBadge() const { return !isLayer && roundRobinMode != 0 && roundRobinPosition > 0; }

    juce::Label& getNameLabel();
    juce::Button& getEnableSwitch();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** An item of the group list, read by its name and whether it is selected; its press selects it as a click
        does. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void pressAsClick();
    void nameEdited();
    void switchClicked();

    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::Button> enableSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupItemComponent)
};
} // namespace orvella::ui
