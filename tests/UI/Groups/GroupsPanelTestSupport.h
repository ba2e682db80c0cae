#pragma once

#include "UI/Groups/GroupsPanel.h"

#include "../CommandTestKit.h"
#include "../UiTestKit.h"

#include <memory>

// Structures and a laid-out panel for the groups panel's tests.
namespace orvella::uitest
{
inline InstrumentStructure::RoundRobinCopy makeCopy (juce::String label, int mode, int position,
                                                     std::vector<int> regions)
{
    InstrumentStructure::RoundRobinCopy c;
    c.label = std::move (label);
    c.mode = mode;
    c.position = position;
    c.regions = std::move (regions);
    return c;
}

/** Groups by (name, id); each gets one region of its own unless it has copies. */
inline InstrumentStructure makeStructure (std::vector<std::pair<juce::String, int>> groups,
                                          std::vector<std::vector<InstrumentStructure::RoundRobinCopy>> copies = {})
{
    InstrumentStructure s;
    int region = 0;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        InstrumentStructure::GroupEntry g;
        g.name = groups[i].first;
        g.groupId = groups[i].second;
        if (i < copies.size() && !copies[i].empty())
            g.roundRobinCopies = copies[i];
        else
            g.regions = { region++ };
        s.groups.push_back (g);
    }
    return s;
}

inline std::vector<juce::String> rowNames (const ui::GroupsPanel& panel)
{
    std::vector<juce::String> names;
    for (int i = 0; i < panel.getNumRows(); ++i)
        names.push_back (panel.getRow (i)->name);
    return names;
}

class GroupsPanelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        panel = std::make_unique<ui::GroupsPanel>();
        // The panel sits under a stand-in for the editor and the main view, which perform every command the
        // panel does not.
        host = std::make_unique<CommandHost> (panel.get(), CommandHost::idsNotOwnedBy (ui::commands::Owner::groupList));
        host->addAndMakeVisible (*panel);
        panel->setClock ([this] { return clockMs; });
        panel->setBounds (0, 0, 300, 600);
        panel->onSelectionChanged = [this] (int, bool, const std::vector<int>&) { ++selectionReports; };
    }

    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys ctrl{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier };
    const juce::ModifierKeys shift{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

    /** The commands the stand-in performed, by name. */
    std::vector<juce::String> performed() const { return host->recorder.performedNames(); }

    double clockMs = 5000.0;
    std::unique_ptr<CommandHost> host; // before the panel, which goes first
    std::unique_ptr<ui::GroupsPanel> panel;
    int selectionReports = 0;
};
} // namespace orvella::uitest
