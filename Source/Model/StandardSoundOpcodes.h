#pragma once

#include "Document/SfzStandardScopes.h"
#include "Model/CompiledInstrument.h"

#include <map>
#include <memory>

namespace orvella::sfz
{
/** Reads how regions of a file Orvella did not write sound, as the SFZ format defines each opcode:
    the whole level into the region's volume and pan, the amplitude envelope and the filters into the
    region's own records, and the rest into region.sound. What the headers above a region say is
    parsed once and kept while they stay the same, so a walk over a group reads the group once. Not
    shared between threads. */
class StandardSoundReader
{
public:
    StandardSoundReader();
    ~StandardSoundReader();

    /** The curves the file's controllers may name (readStandardCurves); set before the first read. */
    void setCurves (std::map<int, ControllerCurve> fileCurves) { curves = std::move (fileCurves); }

    void read (const StandardScopes& scopes, engine::CompiledRegion& region);

    struct Values; // the parsed opcodes of one scope chain

private:
    std::unique_ptr<Values> headers;
    std::shared_ptr<const StandardSound::Modulation> headerModulation; // shared by regions adding nothing to it
    std::map<int, ControllerCurve> curves;
    std::shared_ptr<const StandardSound::Equaliser> lastEqualiser;     // shared by the regions that follow it
    OpcodeMap lastGlobal, lastMaster, lastGroup;
    bool primed = false;
};

/** The format's amplitude envelope when a file sets none of its opcodes: no attack, full sustain and
    the 1 ms release, decaying as the format's exponential does. */
GroupRuntimeSettings::Envelope standardAmpEnvelope();

/** The format's filter envelope defaults: every stage 0 and a sustain of 0. */
GroupRuntimeSettings::Envelope standardModulationEnvelope();

/** How far the format's exponential decays and releases fall over their time: by e^-envelopeFall. */
constexpr double envelopeFall = 9.0;

/** Whether envelope `which` (0 amplitude, 1 filter, 2 pitch) decays and releases along the format's
    exponential curve where the file sets no shape for the stage, as players play all three;
    otherwise its stages are straight lines. */
bool decaysExponentially (int which) noexcept;

/** The release shape that plays envelope `which`'s own curve. */
double naturalReleaseShape (int which) noexcept;

/** An envelope as the file gives it in the form the voices play: with `exponential`, decay and release
    fall by e^-9 over the stage's time, else they are linear; the decay is shortened by the sustain
    level where the format's decay runs to zero. Pure; the voices call it at note-on when velocity or a
    controller moves a stage. */
GroupRuntimeSettings::Envelope playedEnvelope (const StandardSound::Envelope& written, bool exponential) noexcept;

/** The opcodes' values that play as the envelope does (playedEnvelope's inverse; a second decay stage,
    which the format has not, is left out). */
StandardSound::Envelope writtenEnvelope (const GroupRuntimeSettings::Envelope& played, bool exponential);

/** The format's filter type of a "fil_type" word; none for a word the format does not name. */
StandardSound::FilterKind filterKindOfWord (const juce::String& word);

/** The word of a filter type; empty for none. */
juce::String wordOfFilterKind (StandardSound::FilterKind kind);

/** The model's filter type that plays the format's type; Off where the model has none. */
FilterType modelFilterTypeOf (StandardSound::FilterKind kind);
} // namespace orvella::sfz
