#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fixed colours. Several share a value but play different roles, so each role has its own name.
namespace orvella::ui::palette
{
inline const juce::Colour mainPanelGradientTop{ 0xff191919 };
inline const juce::Colour pitchSection{ 0xff2a517f };
inline const juce::Colour sendRackAccent{ 0xffdc7492 };
inline const juce::Colour windowBackground{ 0xff141414 };
inline const juce::Colour neutralGrey{ 0xff565656 };
inline const juce::Colour titleCyan{ 0xff00d2e1 };
inline const juce::Colour masterRackAccent{ 0xffff8c42 };
inline const juce::Colour filterSection{ 0xffa78228 };
inline const juce::Colour editorBackground{ 0xff141414 };
inline const juce::Colour gradientTop{ 0xff1e1e1e };
inline const juce::Colour plum{ 0xff523760 };
inline const juce::Colour outlineGrey{ 0xff4d4d4d };
inline const juce::Colour dangerRed{ 0xffe04848 };
inline const juce::Colour titleGreen{ 0xff49f29b };
inline const juce::Colour text{ 0xffcccccc };
inline const juce::Colour mutedText{ 0xff808080 };
inline const juce::Colour visualiserBackground{ 0xff1e1e1e };
inline const juce::Colour mainPanelBackground{ 0xff171717 };
inline const juce::Colour viewBackground{ 0xff141414 };
inline const juce::Colour teal{ 0xff008e84 };
inline const juce::Colour ampSection{ 0xff7f2a2a };
inline const juce::Colour gradientBottom{ 0xff161616 };
inline const juce::Colour lightTeal{ 0xff7ad6c4 };
} // namespace orvella::ui::palette

// Theme colours derived from the palette once, when the program is loaded.
namespace orvella::ui::theme
{
/** plum brighter by 0.12 (0xff644c71): secondary panel titles. */
extern const juce::Colour panelTitleAccent;
/** plum brighter by 0.34 with its saturation times 1.65 (0xff765588): the Group rack and portamento. */
extern const juce::Colour groupRackAccent;
/** Outlines and shadows of the look-and-feels and dialogs. */
extern const juce::Colour black;
} // namespace orvella::ui::theme

namespace orvella::ui
{
/** An accent as a switched-off control shows it: no saturation, 72 % of the way to 0xff484848,
    its alpha kept. */
juce::Colour greyedAccent (juce::Colour accent);
} // namespace orvella::ui
