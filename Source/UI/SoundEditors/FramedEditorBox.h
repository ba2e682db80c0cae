#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvella::ui
{
/** The background of the sound editors' framed boxes (envelope, matrix, key tracking, LFOs): a dark
    vertical gradient with a stop at a third, corner 8, and a 1-pixel glow-outline line. */
void drawFramedEditorBox (juce::Graphics&, int width, int height);
} // namespace orvella::ui
