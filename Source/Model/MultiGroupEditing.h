#pragma once

#include "Model/GroupPanelState.h"
#include "Model/GroupSoundSettings.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace orvella
{
/** Which sound-editor controls show values that differ within a selection. */
struct MixedValueFlags
{
    static constexpr std::size_t count = 91;

    // First flag of each block; see computeMixedValueFlags for the layout.
    enum Index : std::size_t
    {
        volume = 0,
        pan = 1,
        shownFilter = 4,
        coarseTune = 8,
        fineTune = 9,
        pitchEnvelopeDepth = 10,
        ampEnvelopeDelay = 11,
        filters = 12,      // 5 per filter: cutoff, resonance, depth, slope, mode
        envelopes = 22,    // 7 per envelope: attack, hold, decay1, sustain1, decay2, sustain2, release
        matrixDepths = 50, // 6 per matrix: amp, filter 1, filter 2, pitch
        pitchKeytrack = 74,
        sustainPedal = 75,
        lfos = 76 // 3 per LFO: rate, delay, fade
    };

    std::array<bool, count> values{};

    bool operator[] (std::size_t i) const { return values[i]; }
};

/** |a - b| > 0.000001. */
bool differsBeyondTolerance (double a, double b);
bool differsBeyondTolerance (float a, float b);

/** Marks the seven compared values of an envelope (shapes are not compared). */
void markEnvelopeDifferences (const GroupSoundSettings::EditorEnvelope& reference,
                              const GroupSoundSettings::EditorEnvelope& other, bool* flags);

/** Marks the six route depths (sources and destinations are not compared). */
void markRouteDepthDifferences (const GroupSoundSettings::EditorMatrix& reference,
                                const GroupSoundSettings::EditorMatrix& other, bool* flags);

/** Marks rate, delay and fade. */
void markLfoDifferences (const GroupSoundSettings::EditorLfo& reference, const GroupSoundSettings::EditorLfo& other,
                         bool* flags);

/** The first item is the reference; a flag, once set by any item, stays set. */
MixedValueFlags computeMixedValueFlags (const std::vector<GroupSoundSettings>& items);

/** Exact comparison of the eleven values; a NaN counts as different. */
bool envelopeSettingsDiffer (const GroupSoundSettings::EditorEnvelope& a, const GroupSoundSettings::EditorEnvelope& b);

struct EnvelopeChangeFlags
{
    bool ampChanged = false;
    bool filterChanged = false; // a filter value or a filter envelope changed
};

EnvelopeChangeFlags envelopeChangeFlags (const GroupSoundSettings& newSettings, const GroupSoundSettings& oldSettings);

/** Carries the edit old -> new of the edited item to the target: every changed field is set to the
    new value, or, for a relative edit of a field with a range, shifted by the same amount and kept in
    its range. Unchanged fields keep the target's own value. */
void applyGroupSettingsChange (GroupSoundSettings& target, const GroupSoundSettings& oldSettings,
                               const GroupSoundSettings& newSettings, bool relative);

/** The settings store's maps that a multi-group sound edit reads and writes. */
struct SoundSettingsMaps
{
    std::unordered_map<int, GroupSoundSettings>& groupSoundSettings;
    std::unordered_map<int, GroupSoundSettings>& noteSoundSettings;
    std::unordered_map<int, bool>& groupAmpEnvelopeOverrides;
    std::unordered_map<int, bool>& groupFilterEnvelopeOverrides;
    std::unordered_map<int, bool>& noteAmpEnvelopeOverrides;
    std::unordered_map<int, bool>& noteFilterEnvelopeOverrides;
    const GroupSoundSettings& defaults;
};

struct SoundChangeResult
{
    GroupSoundSettings settings; // what the edited item keeps
    bool envelopesChanged = false;
};

/** Carries one sound edit to every selected group (Tone, ids above 0, and the current group once) or
    drum note, and marks edited envelopes as overriding their regions'. */
SoundChangeResult applyChangesToGroups (SoundSettingsMaps maps, bool drumMode, int currentNote,
                                        const std::vector<int>& selectedNotes, const std::vector<int>& selectedGroupIds,
                                        int currentGroupId, const GroupSoundSettings& newSettings, bool relative);

/** The range repair of a relative edit: when high < low, the end the edit did not move follows. */
void repairRange (int& low, int& high, int newLow, int oldLow);

/** The change rule for the eight crossfade fields alone. */
void applyCrossfadeChange (GroupPanelState& target, const GroupPanelState& oldState, const GroupPanelState& newState,
                           bool relative);

/** The change rule for every panel field; a relative edit repairs the key, controller and velocity ranges. */
void applyPanelStateChange (GroupPanelState& target, const GroupPanelState& oldState, const GroupPanelState& newState,
                            bool relative);

struct PanelStateMaps
{
    std::unordered_map<int, GroupPanelState>& groupPanelStates;
    std::unordered_map<int, GroupPanelState>& notePanelStates;
    const GroupPanelState& defaults;
};

/** Carries one panel edit to the selected groups or drum notes. Drum notes keep their keys. */
void applyPanelChangesToGroups (PanelStateMaps maps, bool drumMode, const std::vector<int>& selectedNotes,
                                const std::vector<int>& selectedGroupIds, int currentGroupId,
                                const GroupPanelState& oldState, const GroupPanelState& newState, bool relative);
} // namespace orvella
