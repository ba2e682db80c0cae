#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace orvella::ui
{
// The framed boxes that hold several equal editors and show one of them (LFOs, key tracking).

template <typename Editor, size_t count> using SwitcherEditors = std::array<std::unique_ptr<Editor>, count>;

/** Builds the editors in the accent as children of the box; the first stays visible. */
template <typename Editor, size_t count>
void buildSwitcherEditors (juce::Component& box, SwitcherEditors<Editor, count>& editors, juce::Colour accent)
{
    for (size_t i = 0; i < count; ++i)
    {
        editors[i] = std::make_unique<Editor>();
        editors[i]->setAccentColour (accent);
        box.addAndMakeVisible (*editors[i]);
        editors[i]->setVisible (i == 0);
    }
}

/** Shows the editor at the index clamped to the box's range only; returns that index. */
template <typename Editor, size_t count> int showOnlyEditor (SwitcherEditors<Editor, count>& editors, int index)
{
    index = juce::jlimit (0, (int)count - 1, index);
    for (size_t i = 0; i < count; ++i)
        editors[i]->setVisible ((int)i == index);
    return index;
}

template <typename Editor, size_t count>
Editor& switcherEditor (const SwitcherEditors<Editor, count>& editors, int index)
{
    return *editors[(size_t)juce::jlimit (0, (int)count - 1, index)];
}

/** Every editor fills the whole box. */
template <typename Editor, size_t count>
void fillWithEditors (SwitcherEditors<Editor, count>& editors, juce::Rectangle<int> bounds)
{
    for (auto& editor : editors)
        editor->setBounds (bounds);
}
} // namespace orvella::ui
