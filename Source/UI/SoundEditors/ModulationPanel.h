#pragma once

#include "../Common/SFZPanel.h"
#include "KeytrackEditor.h"
#include "LfoEditor.h"
#include "SectionToggleColumn.h"
#include "SwitcherPanel.h"

#include <array>
#include <memory>

namespace orvella::ui
{
struct LfoSwitcherState
{
    std::array<LfoSettings, 5> lfos;
    int visibleIndex = 0;
};

/** The framed box holding the five LFO editors, one visible at a time. */
class LfoSwitcherPanel : public SwitcherPanel<LfoEditor, 5>
{
public:
    explicit LfoSwitcherPanel (juce::Colour accent);

    void setStates (const LfoSwitcherState&);
    LfoSwitcherState getStates() const;
    void setMixedValueFlags (const std::array<bool, 15>&);
};

/** Where the modulators frame puts its four children. */
struct ModulationPanelLayout
{
    juce::Rectangle<int> content, lfoColumn, lfoPanel, keytrackColumn, keytrackPanel;
};

ModulationPanelLayout computeModulationPanelLayout (juce::Rectangle<int> bounds, int titleHeight, float scale);

/** The "Modulators" frame: LFOs above, key tracking below, each with its numbered column at the top
    right. It does not own its children; the editor panel keeps them alive longer. */
class ModulationPanel : public SFZPanel
{
public:
    ModulationPanel (LfoSwitcherPanel&, KeytrackPanel&, SectionToggleColumn& lfoColumn,
                     SectionToggleColumn& keytrackColumn);

    ModulationPanelLayout getLayout() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    LfoSwitcherPanel& lfos;
    KeytrackPanel& keytrack;
    SectionToggleColumn& lfoColumn;
    SectionToggleColumn& keytrackColumn;
};

/** The gear button that switches the editor panel to its region page: a toggle, teal when on. */
class EditorGearButton : public juce::Button
{
public:
    EditorGearButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace orvella::ui
