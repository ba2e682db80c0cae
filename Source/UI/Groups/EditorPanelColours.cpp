#include "UI/Groups/EditorPanelColours.h"

namespace orvella::ui
{
juce::Colour dimmedEditorColour (juce::Colour c) noexcept
{
    return juce::Colour::fromHSV (c.getHue(), 0.0f, c.getBrightness(), c.getFloatAlpha())
        .interpolatedWith (juce::Colour (0xff484848), 0.72f);
}

EditorPanelColours computeEditorPanelColours (bool targetEnabled, bool drumModeActive) noexcept
{
    const auto active = targetEnabled && !drumModeActive;
    const auto dimUnless = [] (bool keep, juce::Colour c) { return keep ? c : dimmedEditorColour (c); };
    const juce::Colour on (0xffcccccc), off (0xff4d4d4d), grey (0xff565656);

    EditorPanelColours c;
    c.sections = { dimUnless (targetEnabled, juce::Colour (0xff7f2a2a)),
                   dimUnless (targetEnabled, juce::Colour (0xff2a517f)),
                   dimUnless (targetEnabled, juce::Colour (0xffa78228)) };
    c.text = targetEnabled ? on : off;
    c.keytrackText = active ? on : off;
    c.caption = targetEnabled ? juce::Colour (0xff523760).brighter (0.12f) : off;
    c.lfos = { c.sections[0], c.sections[1], c.sections[2], dimUnless (targetEnabled, grey),
               dimUnless (targetEnabled, grey) };
    // Dimmed once more on top of the LFOs' dimming: key tracking is also off for drum notes.
    for (std::size_t i = 0; i < c.keytracks.size(); ++i)
        c.keytracks[i] = dimUnless (active, c.lfos[i]);
    return c;
}
} // namespace orvella::ui
