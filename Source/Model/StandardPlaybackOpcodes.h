#pragma once

#include "Document/SfzStandardScopes.h"
#include "Model/CompiledInstrument.h"
#include "Model/PlaybackInstrument.h"
#include "Model/StandardPlayback.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvella::sfz
{
/** The opcodes the playback of a region reads, each from the nearest level that sets it, found by
    walking each level's opcodes once. What the headers above the regions give is kept while they stay
    the same (the walk's headersVersion), so a group of regions costs one pass over its headers. The
    texts belong to the scopes: use a view only while they stand. One thread. */
class StandardOpcodeView
{
public:
    enum Field : int
    {
        sample,
        lokey,
        hikey,
        lovel,
        hivel,
        pitchKeycenter,
        pitchKeytrack,
        transpose,
        tune,
        offset,
        trigger,
        seqPosition,
        seqLength,
        lorand,
        hirand,
        loopMode,
        loopStart,
        loopEnd,
        switchLowKey,
        switchHighKey,
        switchLast,
        switchLowLast,
        switchHighLast,
        switchDown,
        switchUp,
        switchPrevious,
        switchDefault,
        channelLow,
        channelHigh,
        bendLow,
        bendHigh,
        polyphonyGroup,
        offBy,
        offMode,
        offTime,
        polyphony,
        notePolyphony,
        noteSelfmask,
        delay,
        delayRandom,
        offsetRandom,
        end,
        count,
        programLow,
        programHigh,
        sustainController,
        sostenutoController,
        sustainSwitch,
        sostenutoSwitch,
        sustainLow,
        sostenutoLow,
        loopType,
        direction,
        volumeRouteOfCc7,
        expressionRouteOfCc11,
        panRouteOfCc10,
        fieldCount
    };

    /** Takes the scopes of the next region of a walk. */
    void update (const StandardScopes& scopes, std::uint64_t headersVersion);

    const juce::String* get (Field field) const noexcept { return current[(size_t)field]; }

    bool hasControllerRanges() const noexcept { return (headerFlags | regionFlags) & ccFlag; }
    bool hasFractionRanges() const noexcept { return (headerFlags | regionFlags) & hdccFlag; }
    bool hasCrossfades() const noexcept { return (headerFlags | regionFlags) & crossfadeFlag; }
    bool hasControllerTriggers() const noexcept { return (headerFlags | regionFlags) & triggerFlag; }

private:
    enum : int
    {
        ccFlag = 1,
        hdccFlag = 2,
        crossfadeFlag = 4,
        triggerFlag = 8
    };

    static int take (const OpcodeMap& level, std::array<const juce::String*, fieldCount>& into);

    std::array<const juce::String*, fieldCount> headers{}, current{};
    int headerFlags = 0, regionFlags = 0;
    std::uint64_t version = ~std::uint64_t (0);
};

/** A region's playback record from the opcodes in force, with the format's defaults and ranges for
    whatever no level sets. Pure. */
StandardPlayback readStandardPlayback (const StandardOpcodeView& view, const StandardScopes& scopes);
StandardPlayback readStandardPlayback (const StandardScopes& scopes);

/** The "locc"/"hicc" conditions in force, each controller's range from the nearest level that sets
    an end of it (region over group over master over global). */
std::vector<engine::CcRange> readStandardCcRanges (const StandardScopes& scopes);

/** Adds what one `<control>` header says to the instrument's settings: note and octave offsets,
    set_ccN and set_hdccN, label_ccN. */
void readStandardControl (const SfzSection& control, StandardControl& settings);

/** The loop a region plays once its sample is known: the file's own loop (frames, end exclusive)
    where the region sets no loop mode or points, the whole sample where a looping mode has no
    points at all. Sets loopEnabled, loopStart, loopEnd and resolves an unset mode. */
void resolveStandardLoop (engine::CompiledRegion& region, bool fileHasLoop, std::int64_t fileLoopStart,
                          std::int64_t fileLoopEnd, std::int64_t sampleFrames);

/** The trigger side of a standard group's record from the regions it governs: the trigger they agree
    on, their key and velocity span, one controller condition they share and a choke that makes them
    monophonic; otherwise the format's behaviour (notes of one key ring on, no voice limit unless the
    file sets one). Each region keeps its own conditions, so the record never narrows them. */
void takeStandardTriggerSettings (const std::vector<const engine::PlaybackRegion*>& regions,
                                  GroupRuntimeSettings& settings);

/** The standard opcodes that write the record back, for the save of a standard document. */
void writeStandardPlayback (SfzSection& region, const StandardPlayback& playback);

/** The `<control>` opcodes of the instrument's settings: the note offset, set_ccN and label_ccN. */
void writeStandardControl (SfzSection& control, const StandardControl& settings);
} // namespace orvella::sfz
