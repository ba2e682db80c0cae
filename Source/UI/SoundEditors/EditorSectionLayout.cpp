#include "EditorSectionLayout.h"
#include "UI/Common/Fonts.h"
#include "UI/Common/Palette.h"

#include "../Common/UiRounding.h"

namespace orvella::ui
{
namespace
{
void place (juce::Component* c, juce::Rectangle<int> bounds)
{
    if (c != nullptr)
        c->setBounds (bounds);
}
} // namespace

int editorKnobSize (int areaHeight, float scale)
{
    const auto P = [s = clampUiScale (scale)] (float v) { return scaledLength (v, s); };
    const auto rowH = juce::jmax (0, areaHeight - P (20.0f)) / 3;
    return juce::jmax (P (24.0f), juce::jmin ((rowH - P (8.0f)) / 2, P (115.0f)));
}

juce::Rectangle<int> editorToggleColumnBounds (int x, int areaY, int rowHeight, int rowOffset, float scale)
{
    const auto P = [s = clampUiScale (scale)] (float v) { return scaledLength (v, s); };
    const auto T = P (20.0f);
    const auto hc =
        juce::jmin (2 * P (24.0f) + P (4.0f), juce::jmax (0, rowHeight - P (8.0f) - P (26.0f) - T - P (4.0f)));
    if (hc <= 0)
        return {};
    return { x, areaY + P (26.0f) + 2 * T + P (4.0f) + rowOffset, P (28.0f), hc };
}

void layoutEditorSectionRow (juce::Rectangle<int> inner, EnvelopePanel* envelope, juce::Component* knobC,
                             juce::Component* rowControl, juce::Component* caption, juce::Component* typeToggle,
                             juce::Component* matrix, int a, int b, int c, int d, int e, float scale)
{
    const auto P = [s = clampUiScale (scale)] (float v) { return scaledLength (v, s); };
    const auto u = P (12.0f);
    const auto span = juce::jmax (0, c + d - b);
    const auto l = span - P (20.0f) > 0 ? span - P (20.0f) : span;
    const auto o = roundHalfAwayFromZero (l * 1.7777778);
    const auto right = inner.getRight();
    const auto w80 = d * 80 / 100;
    const auto w10 = (d - w80) / 2;
    const bool thirdColumn = knobC != nullptr || rowControl != nullptr || typeToggle != nullptr;

    const auto room = matrix != nullptr ? right - P (8.0f) - (thirdColumn ? d + 2 * u : u + w10) - o - a - u - d
                                        : right - P (8.0f) - a - 2 * u - 2 * d;
    const auto C = juce::jlimit (0, juce::jmax (0, o * 7 / 5), room);
    place (envelope, C > 0 && l > 0 ? juce::Rectangle<int> (a + u + d, b, C, l) : juce::Rectangle<int>());

    const auto J = a + 2 * u + d + C;
    if (right < 2 * (d + u) + a + C)
    {
        for (auto* comp : { knobC, rowControl, caption, typeToggle })
            place (comp, {});
    }
    else
    {
        place (knobC, { J, b + e, d, d });
        int cw = d, ch = roundHalfAwayFromZero (l * 0.4);
        if (caption != nullptr)
        {
            cw = juce::jmax (1, d - P (24.0f));
            ch = P (28.0f);
        }
        else if (typeToggle != nullptr)
        {
            cw = w80;
            ch = juce::jmax (P (18.0f), roundHalfAwayFromZero (l * 0.18));
        }
        const juce::Rectangle<int> control (J + (d - cw) / 2, b + l - ch, cw, ch);
        place (rowControl, control);
        place (caption, { control.getX(), control.getY() - P (2.0f) - P (18.0f), cw, P (18.0f) });
        place (typeToggle, { control.getX(), control.getY() - P (5.0f) - ch, cw, ch });
    }

    const auto mx = a + C + (thirdColumn ? 2 * d + 3 * u : d + 2 * u + w10);
    const bool fits = C > 0 && l > 0 && o > 0 && !(right - P (8.0f) < o + mx);
    place (matrix, fits ? juce::Rectangle<int> (mx, b, o, l) : juce::Rectangle<int>());
}

void layoutEditorSections (juce::Rectangle<int> area, float scale, EditorSection* amp, EditorSection* filter,
                           EditorSection* pitch)
{
    const auto s = clampUiScale (scale);
    for (auto* section : { amp, filter, pitch })
    {
        if (section == nullptr)
            continue;
        for (auto* label : { section->getSustainLabel(), section->getPitchTrackLabel() })
            if (label != nullptr)
                label->setFont (captionFont (s));
    }
    const auto P = [s] (float v) { return scaledLength (v, s); };
    const auto m = P (24.0f);
    const auto innerWidth = juce::jmax (0, area.getWidth() - 2 * m);
    if (innerWidth <= 0 || area.getHeight() <= 0)
        return;
    const auto innerX = area.getX() + m;
    const auto T = P (20.0f);
    const auto rowH = juce::jmax (0, area.getHeight() - T) / 3;
    const auto K = juce::jmax (P (24.0f), juce::jmin ((rowH - P (8.0f)) / 2, P (115.0f)));
    const auto E = juce::jmax (0, (rowH - 2 * K - P (8.0f)) / 2);
    const auto knobX = innerX + P (58.0f);
    const juce::Rectangle<int> inner (innerX, area.getY(), innerWidth, area.getHeight());

    EditorSection* sections[] = { amp, filter, pitch };
    for (int r = 0; r < 3; ++r)
    {
        auto* section = sections[r];
        if (section == nullptr)
            continue;
        const auto rowTop = area.getY() + T + r * rowH;
        const auto yA = rowTop + P (15.0f) + E;
        const auto yB = rowTop + E + K + P (8.0f) + P (5.0f);
        place (section->knob (0), { knobX, yA + P (4.0f), K, K });
        place (section->knob (1), { knobX, yB + P (4.0f), K, K });

        juce::Component* rowControl = section->getSlopeToggle();
        if (rowControl == nullptr)
            rowControl = section->getPitchTrackControl();
        if (rowControl == nullptr)
            rowControl = section->getSustainBox();
        juce::Component* caption = section->getPitchTrackLabel();
        if (caption == nullptr)
            caption = section->getSustainLabel();
        layoutEditorSectionRow (inner, section->getEnvelopePanel(), section->knob (2), rowControl, caption,
                                section->getTypeToggle(), section->getMatrixPanel(), knobX, yA, yB, K, P (4.0f), s);

        if (section->getKind() != EditorSectionKind::filter)
        {
            for (auto* comp : { rowControl, caption })
                if (comp != nullptr)
                    comp->setBounds (comp->getBounds().translated (0, -P (30.0f)));
        }
        else if (auto* choice = section->getFilterChoice())
        {
            choice->setBounds (editorToggleColumnBounds (innerX + P (8.0f), area.getY(), rowH, rowH, s));
        }
    }
}

void drawFadingLine (juce::Graphics& g, float x, float y, float width, juce::Colour colour)
{
    if (width <= 0.0f)
        return;
    const auto ramp = juce::jmin (width / 2.0f, 50.0f) / width;
    const auto middle = colour.withMultipliedAlpha (0.7f);
    juce::ColourGradient gradient (middle.withAlpha (0.0f), x, y, middle.withAlpha (0.0f), x + width, y, false);
    gradient.addColour (ramp, middle);
    gradient.addColour (1.0 - ramp, middle);
    g.setGradientFill (gradient);
    g.fillRect (x, y, width, 1.0f);
}

void paintSectionRowLabels (juce::Graphics& g, juce::Rectangle<int> area, float scale, bool enabled)
{
    const auto s = clampUiScale (scale);
    const auto P = [s] (float v) { return scaledLength (v, s); };
    const auto m = P (24.0f);
    const auto cw = area.getWidth() - 2 * m;
    if (cw <= 0 || area.getHeight() <= 0)
        return;
    const auto x0 = area.getX() + m;
    const auto T = P (20.0f);
    const auto rowH = juce::jmax (0, area.getHeight() - T) / 3;
    const juce::Colour colours[] = { palette::ampAccent, palette::filterAccent, palette::pitchAccent };
    const char* captions[] = { "AMP", "FILTER", "PITCH" };
    const auto font = titleFont (s);
    for (int i = 0; i < 3; ++i)
    {
        const auto colour = enabled ? colours[i] : greyedAccent (colours[i]);
        const auto y = (float)area.getY() + (float)T + 0.5f + (float)(i * rowH);
        drawFadingLine (g, (float)x0, y, (float)cw, colour);
        g.setColour (colour);
        g.setFont (font);
        g.drawText (captions[i], x0 + 8, roundHalfAwayFromZero (y + (float)T), juce::jmax (0, cw - 16),
                    juce::jmax (0, roundHalfAwayFromZero (font.getHeight() + 4.0f)), juce::Justification::topLeft,
                    false);
    }
}
} // namespace orvella::ui
