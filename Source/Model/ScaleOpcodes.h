#pragma once

#include "Document/SfzDocument.h"
#include "Model/MicrotuningScale.h"

#include <array>

namespace orvella::sfz
{
/** Writes "kelvane_scale_cents", "kelvane_scale_note_cents" (per-note scales only) and
    "kelvane_scale_key" into the first global section, inserting one at the start when there is
    none; an inactive scale removes them instead and creates nothing. False for a document
    without sections. */
bool writeScaleOpcodes (SfzDocument& document, const MicrotuningScale& scale);

/** The scale of the first global section; the default scale when that section has no cents. */
MicrotuningScale readMicrotuningScale (const SfzDocument& document);

/** Comma-separated cents; missing, empty and unreadable pieces give 0. Pitch classes are
    clamped to -100..100, note offsets are not. */
std::array<double, 12> parsePitchClassCents (const juce::String& text);
std::array<double, 128> parseNoteCents (const juce::String& text);
} // namespace orvella::sfz
