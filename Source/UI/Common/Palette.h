#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fixed colours. Several share a value but play different roles, so each role has its own name.
namespace orvella::ui::palette
{
inline const juce::Colour mainPanelGradientTop{ 0xff191919 };
inline const juce::Colour sendRackAccent{ 0xffdc7492 };
inline const juce::Colour windowBackground{ 0xff141414 };
inline const juce::Colour neutralGrey{ 0xff565656 };
inline const juce::Colour titleCyan{ 0xff00d2e1 };
inline const juce::Colour masterRackAccent{ 0xffff8c42 };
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
inline const juce::Colour gradientBottom{ 0xff161616 };
inline const juce::Colour lightTeal{ 0xff7ad6c4 };
// The ring round the control that holds the keyboard focus: the editor's accent, lit.
inline const juce::Colour focusRing{ 0xff7ad6c4 };

// Surfaces, outlines and texts that many panels and controls share.
inline const juce::Colour black{ 0xff000000 };
inline const juce::Colour panelBackground{ 0xff141414 };
inline const juce::Colour editorPanelBackground{ 0xff151515 };
inline const juce::Colour glowOutline{ 0xff050505 };
inline const juce::Colour glowHighlight{ 0xcc464646 };
inline const juce::Colour fieldBackground{ 0xff1e1e1e };
inline const juce::Colour darkField{ 0xff181818 };
inline const juce::Colour tableBackground{ 0xff0e0e0e };
inline const juce::Colour rowBackground{ 0xff141414 };
inline const juce::Colour alternateRowBackground{ 0xff1a1a1a };
inline const juce::Colour graphBackground{ 0xff121212 };
inline const juce::Colour shadedPanelTop{ 0xff282828 };
inline const juce::Colour shadedPanelBottom{ 0xff141414 };
inline const juce::Colour raisedTop{ 0xff323232 };
inline const juce::Colour disabledText{ 0xff4d4d4d };
inline const juce::Colour inactiveGrey{ 0xff484848 };
inline const juce::Colour missingSample{ 0xffdfa04d };
inline const juce::Colour trimColumn{ 0xffe05a5a };

// Texts of the fields: values, captions, and the caption a field without one keeps (fully transparent).
inline const juce::Colour valueText{ 0xf0cccccc };
inline const juce::Colour captionText{ 0xc7cccccc };
inline const juce::Colour hiddenCaption{ 0x00cccccc };

// The grid of the LFO and keytrack graphs.
inline const juce::Colour graphGrid{ 0x2e464646 };

// A group's name while it is renamed.
namespace nameEditor
{
    inline const juce::Colour background{ 0xeb181818 };
    inline const juce::Colour outline{ 0x47cccccc };
    inline const juce::Colour focusedOutline{ 0x94523760 };
    inline const juce::Colour highlight{ 0xd1523760 };
} // namespace nameEditor

// A knob's accent until its owner gives it one.
inline const juce::Colour knobAccent{ 0xffffb3b3 };

// The sound-editor sections' accents: amp, filter, pitch.
inline const juce::Colour ampAccent{ 0xff7f2a2a };
inline const juce::Colour filterAccent{ 0xff2a517f };
inline const juce::Colour pitchAccent{ 0xffa78228 };

// The header's tabs: each accent and its lit companion.
inline const juce::Colour sendTabLit{ 0xffe69fb3 };
inline const juce::Colour groupTabAccent{ 0xff765588 };
inline const juce::Colour groupTabLit{ 0xffa089ac };
inline const juce::Colour masterTabLit{ 0xffffa66d };
inline const juce::Colour scalesTabLit{ 0xffbda25f };
inline const juce::Colour importPickLit{ 0xff85728f };

// Note keyboards.
inline const juce::Colour whiteKey{ 0xffe6e6e0 };
inline const juce::Colour keyLabel{ 0xff121212 };
inline const juce::Colour keyLabelOnSelected{ 0xfff2f2f2 };

// The header's command buttons and the Tonewright button.
namespace headerButton
{
    inline const juce::Colour top{ 0xff242424 };
    inline const juce::Colour topLit{ 0xff2c2c2c };
    inline const juce::Colour bottom{ 0xff121212 };
    inline const juce::Colour bottomLit{ 0xff171717 };
    inline const juce::Colour bevelLight{ 0xff505050 };
    inline const juce::Colour bevelDark{ 0xff282828 };
} // namespace headerButton
namespace tonewrightButton
{
    inline const juce::Colour top{ 0xff1e1e1e };
    inline const juce::Colour topLit{ 0xff222222 };
    inline const juce::Colour bottom{ 0xff0a0a0a };
    inline const juce::Colour bottomLit{ 0xff0e0e0e };
    inline const juce::Colour outlineLit{ 0xb8ff5260 };
    inline const juce::Colour bevelLight{ 0xbd606060 };
    inline const juce::Colour bevelDark{ 0x6b2a2a2a };
    inline const juce::Colour bevelDarkLit{ 0x57a4343d };
} // namespace tonewrightButton

// Rows of the group list and the drum layer strip.
namespace groupRow
{
    inline const juce::Colour layerTop{ 0xff262626 };
    inline const juce::Colour layerBottom{ 0xff0e0e0e };
    inline const juce::Colour switchOff{ 0xff606060 };
    inline const juce::Colour glowHighlightOff{ 0x70303030 };
} // namespace groupRow

// The performance meters.
namespace meter
{
    inline const juce::Colour low{ 0xff4ce880 };
    inline const juce::Colour middle{ 0xfff5bc36 };
    inline const juce::Colour high{ 0xffdc4838 };
    inline const juce::Colour cpu{ 0xff3470c4 };
    inline const juce::Colour frame{ 0xff040404 };
} // namespace meter

// The project name header.
namespace projectName
{
    inline const juce::Colour accent{ 0xff78ffdc };
    inline const juce::Colour waiting{ 0xff4ee87e };
    inline const juce::Colour pending{ 0xff808080 };
} // namespace projectName

// The microtuning page's key cells.
namespace keyCell
{
    inline const juce::Colour offTop{ 0xff262626 };
    inline const juce::Colour offBottom{ 0xff181818 };
    inline const juce::Colour blackTop{ 0xff282828 };
    inline const juce::Colour blackBottom{ 0xff0a0a0a };
    inline const juce::Colour whiteTop{ 0xff5a5a5a };
    inline const juce::Colour whiteBottom{ 0xff323232 };
    inline const juce::Colour blackOutline{ 0xff565656 };
    inline const juce::Colour whiteOutline{ 0xff080808 };
    inline const juce::Colour boxOutline{ 0x8ca78228 };
    inline const juce::Colour boxOutlineOff{ 0x704d4d4d };
    inline const juce::Colour valueOff{ 0xdb4d4d4d };
    inline const juce::Colour blackValue{ 0xffe0e0e0 };
    inline const juce::Colour keyboardFrame{ 0xff0a0a0a };
} // namespace keyCell

// The portamento page's keyboards and legend.
namespace portamento
{
    inline const juce::Colour whiteKeyOff{ 0xff2b2b2b };
    inline const juce::Colour blackKeyOff{ 0xff0d0d0d };
    inline const juce::Colour legendOff{ 0xff414141 };
    inline const juce::Colour curveGrid{ 0x0fcccccc };
} // namespace portamento

// The equaliser curve: its band handles, well, grid, scale labels, output handle, readout and fields.
namespace eqCurve
{
    inline const juce::Colour handle{ 0xff696969 };
    inline const juce::Colour handleOff{ 0x9e696969 };
    inline const juce::Colour handleShadow{ 0xe60c0c0e };
    inline const juce::Colour well{ 0xf7141414 };
    inline const juce::Colour gridLine{ 0x38646464 };
    inline const juce::Colour zeroLine{ 0x61969696 };
    inline const juce::Colour scaleText{ 0xd18e8e8e };
    inline const juce::Colour outputHandle{ 0xd10a0a0c };
    inline const juce::Colour readoutBackground{ 0xe608080a };
    inline const juce::Colour fieldCaption{ 0xe0cccccc };
} // namespace eqCurve

// The title panel's radial glow.
inline const juce::Colour glowCentre{ 0xff1e333c };
inline const juce::Colour glowEdge{ 0xff081623 };
// The drop-down lists' translucent backgrounds: the editor's own and the accented choosers'.
inline const juce::Colour popupMenuBackground{ 0xf2181818 };
inline const juce::Colour accentPopupMenuBackground{ 0xf7181818 };

// The veil over an envelope whose regions differ, and its two lines of text.
namespace mixedEnvelope
{
    inline const juce::Colour veil{ 0xbd0c0c0c };
    inline const juce::Colour message{ 0xe6b9b9b9 };
    inline const juce::Colour hint{ 0xe6919191 };
} // namespace mixedEnvelope

// The selected cell of a filter switch that is not lit, and the meters' well bevel (dark to light).
inline const juce::Colour quietSelectionFill{ 0xd1363636 };
inline const juce::Colour quietSelectionOutline{ 0x9e525252 };
inline const juce::Colour meterBevelDark{ 0xcc282828 };
inline const juce::Colour meterBevelLight{ 0xcc505050 };

// The region table's lines, its text when empty, its sorted column and its selected rows.
namespace regionTable
{
    inline const juce::Colour headerLine{ 0x80000000 };
    inline const juce::Colour rowLine{ 0x57000000 };
    inline const juce::Colour emptyText{ 0x73cccccc };
    inline const juce::Colour sortedColumn{ 0x1f008e84 };
    inline const juce::Colour selectedRow{ 0x57008e84 };
} // namespace regionTable

// The envelope graph's grid and the box that shows a dragged handle's value; the shadow under the LFO's wave.
inline const juce::Colour envelopeGrid{ 0x38464646 };
inline const juce::Colour envelopeValueBox{ 0xf5181818 };
inline const juce::Colour lfoWaveShadow{ 0x75000000 };
// The outline and fill of a modulation matrix chooser whose row is switched off.
inline const juce::Colour inactiveChoiceOutline{ 0x94484848 };
inline const juce::Colour inactiveChoiceFill{ 0x2e484848 };

// The group settings' controls when greyed out, and the plum of their lit outlines and buttons.
namespace groupSettings
{
    inline const juce::Colour captionDisabled{ 0xeb4d4d4d };
    inline const juce::Colour outlineEnabled{ 0x9e523760 };
    inline const juce::Colour outlineDisabled{ 0x704d4d4d };
    inline const juce::Colour buttonEnabled{ 0x47523760 };
    inline const juce::Colour buttonDisabled{ 0x1f4d4d4d };
    inline const juce::Colour valueDisabled{ 0xdb4d4d4d };
} // namespace groupSettings

// The drum keyboard: its key edges, the plum over a hovered or held key, and the keys no region plays
// (fill and edge, for black and white keys).
namespace drumKeys
{
    inline const juce::Colour separator{ 0x6b000000 };
    inline const juce::Colour hoverOverlay{ 0x33523760 };
    inline const juce::Colour downOverlay{ 0x5c523760 };
    inline const juce::Colour unavailableBlack{ 0xe0606060 };
    inline const juce::Colour unavailableWhite{ 0xb85c5c5c };
    inline const juce::Colour unavailableBlackEdge{ 0x80161616 };
    inline const juce::Colour unavailableWhiteEdge{ 0x57121212 };
} // namespace drumKeys

// The library row menu's submenu chevron, the start-up instrument's ring and the line above the new category.
inline const juce::Colour menuChevron{ 0xc2cccccc };
inline const juce::Colour startupRing{ 0xe0008e84 };
inline const juce::Colour menuSeparator{ 0xd1000000 };
// The shade over the group list while another tab covers the editor.
inline const juce::Colour dimmedListShade{ 0x66000000 };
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
