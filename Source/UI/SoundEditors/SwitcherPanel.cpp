#include "UI/SoundEditors/SwitcherPanel.h"

#include "UI/Common/Palette.h"
#include "UI/SoundEditors/FramedEditorBox.h"
#include "UI/SoundEditors/KeytrackEditor.h"
#include "UI/SoundEditors/LfoEditor.h"

namespace orvella::ui
{
template <typename Editor, size_t count>
SwitcherPanel<Editor, count>::SwitcherPanel (juce::Colour accent)
    : SFZPanel (palette::panelBackground, palette::glowOutline, palette::glowHighlight)
{
    editorAccents.fill (accent);
    for (size_t i = 0; i < count; ++i)
    {
        editors[i] = std::make_unique<Editor>();
        editors[i]->setAccentColour (accent);
        addAndMakeVisible (*editors[i]);
        editors[i]->setVisible (i == 0);
    }
}

template <typename Editor, size_t count> void SwitcherPanel<Editor, count>::setVisibleEditor (int index)
{
    visibleIndex = juce::jlimit (0, (int)count - 1, index);
    for (size_t i = 0; i < count; ++i)
        editors[i]->setVisible ((int)i == visibleIndex);
    repaint();
}

template <typename Editor, size_t count> Editor& SwitcherPanel<Editor, count>::getEditor (int index) const
{
    return *editors[(size_t)juce::jlimit (0, (int)count - 1, index)];
}

template <typename Editor, size_t count>
void SwitcherPanel<Editor, count>::setEditorAccentColour (int index, juce::Colour colour)
{
    if (index < 0 || index >= (int)count)
        return;
    editorAccents[(size_t)index] = colour;
    editors[(size_t)index]->setAccentColour (colour);
    repaint();
}

template <typename Editor, size_t count> void SwitcherPanel<Editor, count>::setEnabledLook (bool enabled)
{
    if (enabled == enabledLook)
        return;
    enabledLook = enabled;
    setEnabled (enabled);
    for (auto& editor : editors)
        editor->setEnabled (enabled);
    setInterceptsMouseClicks (enabled, enabled);
    repaint();
}

template <typename Editor, size_t count> void SwitcherPanel<Editor, count>::paint (juce::Graphics& g)
{
    drawSwitcherBox (g, getWidth(), getHeight(), editorAccents[(size_t)visibleIndex], enabledLook);
}

template <typename Editor, size_t count> void SwitcherPanel<Editor, count>::resized()
{
    for (auto& editor : editors)
        editor->setBounds (getLocalBounds());
}

void drawSwitcherBox (juce::Graphics& g, int width, int height, juce::Colour accent, bool enabledLook)
{
    drawFramedEditorBox (g, width, height);
    g.setColour ((enabledLook ? accent : palette::disabledText).withAlpha ((juce::uint8)0x6b));
    g.drawRoundedRectangle (1.5f, 1.5f, (float)juce::jmax (0, width - 3), (float)juce::jmax (0, height - 3), 7.0f,
                            1.0f);
}

template class SwitcherPanel<KeytrackEditor, 3>;
template class SwitcherPanel<LfoEditor, 5>;
} // namespace orvella::ui
