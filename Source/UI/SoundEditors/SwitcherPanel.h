#pragma once

#include "UI/Common/SFZPanel.h"

#include <array>
#include <memory>

namespace orvella::ui
{
/** The framed box that holds several equal editors and shows one at a time (the LFOs, the key tracking). It
    builds the editors, shows, accents, greys, scales and lays them out; a subclass adds what their values are.
    Defined for the two boxes there are, in SwitcherPanel.cpp. */
template <typename Editor, size_t count> class SwitcherPanel : public SFZPanel
{
public:
    explicit SwitcherPanel (juce::Colour accent);

    /** Shows the editor at the index clamped to the box's range, and only it. */
    void setVisibleEditor (int index);
    int getVisibleEditor() const noexcept { return visibleIndex; }
    /** The editor at the index clamped to the box's range. */
    Editor& getEditor (int index) const;
    void setEditorAccentColour (int index, juce::Colour);
    /** Greyed, the box and its editors take no clicks. */
    void setEnabledLook (bool);

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    std::array<std::unique_ptr<Editor>, count> editors;

private:
    int visibleIndex = 0;
    bool enabledLook = true;
    std::array<juce::Colour, count> editorAccents;
};

/** The accent outline a switcher box draws inside its frame, in the shown editor's accent. */
void drawSwitcherBox (juce::Graphics&, int width, int height, juce::Colour accent, bool enabledLook);
} // namespace orvella::ui
