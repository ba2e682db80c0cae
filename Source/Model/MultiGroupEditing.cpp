#include "Model/MultiGroupEditing.h"
#include "Model/GroupSettingsStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvella
{
namespace
{
/** One field of an edit carried to a target. */
class ChangeRule
{
public:
    explicit ChangeRule (bool relativeIn)
        : relative (relativeIn)
    {
    }

    /** A field that is always set to the new value when it changed. */
    template <typename T> void absolute (T& target, const T& oldValue, const T& newValue) const
    {
        if (!(newValue == oldValue))
            target = newValue;
    }

    /** A field that a relative edit shifts within lo..hi. */
    template <typename T> void ranged (T& target, T oldValue, T newValue, double lo, double hi) const
    {
        if (newValue == oldValue)
            return;

        if (!relative)
        {
            target = newValue;
            return;
        }

        auto value = (double)target + ((double)newValue - (double)oldValue);
        if (!std::isfinite (value))
            return; // a NaN from the editor never reaches the other groups
        value = value < lo ? lo : std::min (value, hi);
        target = (T)value;
    }

private:
    bool relative;
};

void changeEnvelope (const ChangeRule& rule, GroupSoundSettings::EditorEnvelope& t,
                     const GroupSoundSettings::EditorEnvelope& o, const GroupSoundSettings::EditorEnvelope& n)
{
    rule.ranged (t.attack, o.attack, n.attack, 0.0, 100.0);
    rule.ranged (t.attackShape, o.attackShape, n.attackShape, -9.0, 9.0);
    rule.ranged (t.hold, o.hold, n.hold, 0.0, 100.0);
    rule.ranged (t.decay1, o.decay1, n.decay1, 0.0, 100.0);
    rule.ranged (t.decay1Shape, o.decay1Shape, n.decay1Shape, -9.0, 9.0);
    rule.ranged (t.sustain1, o.sustain1, n.sustain1, 0.0, 1.0);
    rule.ranged (t.decay2, o.decay2, n.decay2, 0.0, 100.0);
    rule.ranged (t.decay2Shape, o.decay2Shape, n.decay2Shape, -9.0, 9.0);
    rule.ranged (t.sustain2, o.sustain2, n.sustain2, 0.0, 1.0);
    rule.ranged (t.release, o.release, n.release, 0.0, 100.0);
    rule.ranged (t.releaseShape, o.releaseShape, n.releaseShape, -9.0, 9.0);
}

void changeMatrix (const ChangeRule& rule, GroupSoundSettings::EditorMatrix& t,
                   const GroupSoundSettings::EditorMatrix& o, const GroupSoundSettings::EditorMatrix& n)
{
    for (size_t i = 0; i < 6; ++i)
    {
        rule.absolute (t.source[i], o.source[i], n.source[i]);
        rule.absolute (t.destination[i], o.destination[i], n.destination[i]);
        rule.ranged (t.depth[i], o.depth[i], n.depth[i], 0.0, 1.0);
    }
}

void changeFilter (const ChangeRule& rule, GroupSoundSettings::EditorFilter& t,
                   const GroupSoundSettings::EditorFilter& o, const GroupSoundSettings::EditorFilter& n)
{
    rule.ranged (t.cutoff, o.cutoff, n.cutoff, 20.0, 20000.0);
    rule.ranged (t.resonance, o.resonance, n.resonance, 0.0, 20.0);
    rule.ranged (t.depth, o.depth, n.depth, -100.0, 100.0);
    rule.absolute (t.slope, o.slope, n.slope);
    rule.absolute (t.mode, o.mode, n.mode);
}

bool filterValuesDiffer (const GroupSoundSettings::EditorFilter& a, const GroupSoundSettings::EditorFilter& b)
{
    return a.cutoff != b.cutoff || a.resonance != b.resonance || a.depth != b.depth || a.slope != b.slope ||
           a.mode != b.mode;
}

void clearRegionNotices (GroupSoundSettings& settings, const EnvelopeChangeFlags& changes)
{
    if (changes.ampChanged)
        settings.ampEnvelopeMixed = false;
    if (changes.filterChanged)
        settings.filterEnvelopeMixed = false;
}

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}
} // namespace

bool differsBeyondTolerance (double a, double b)
{
    return std::abs (a - b) > 0.000001;
}

bool differsBeyondTolerance (float a, float b)
{
    return std::abs (a - b) > 0.000001f;
}

void markEnvelopeDifferences (const GroupSoundSettings::EditorEnvelope& r, const GroupSoundSettings::EditorEnvelope& o,
                              bool* flags)
{
    const float a[] = { r.attack, r.hold, r.decay1, r.sustain1, r.decay2, r.sustain2, r.release };
    const float b[] = { o.attack, o.hold, o.decay1, o.sustain1, o.decay2, o.sustain2, o.release };
    for (size_t i = 0; i < 7; ++i)
        flags[i] = flags[i] || differsBeyondTolerance (a[i], b[i]);
}

void markRouteDepthDifferences (const GroupSoundSettings::EditorMatrix& r, const GroupSoundSettings::EditorMatrix& o,
                                bool* flags)
{
    for (size_t i = 0; i < 6; ++i)
        flags[i] = flags[i] || differsBeyondTolerance (r.depth[i], o.depth[i]);
}

void markLfoDifferences (const GroupSoundSettings::EditorLfo& r, const GroupSoundSettings::EditorLfo& o, bool* flags)
{
    flags[0] = flags[0] || differsBeyondTolerance (r.rate, o.rate);
    flags[1] = flags[1] || differsBeyondTolerance (r.delay, o.delay);
    flags[2] = flags[2] || differsBeyondTolerance (r.attack, o.attack);
}

MixedValueFlags computeMixedValueFlags (const std::vector<GroupSoundSettings>& items)
{
    MixedValueFlags result;
    if (items.size() < 2)
        return result;

    auto* f = result.values.data();
    const auto& r = items.front();
    const auto mark = [] (bool& flag, double a, double b) { flag = flag || differsBeyondTolerance (a, b); };

    for (size_t k = 1; k < items.size(); ++k)
    {
        const auto& o = items[k];
        mark (f[0], r.volumeDb, o.volumeDb);
        mark (f[1], r.pan, o.pan);
        // 2 and 3 belong to values no control shows; the record does not hold them.
        mark (f[4], r.shownFilter.cutoff, o.shownFilter.cutoff);
        mark (f[5], r.shownFilter.resonance, o.shownFilter.resonance);
        mark (f[6], r.shownFilter.depth, o.shownFilter.depth);
        mark (f[7], r.shownFilter.slope, o.shownFilter.slope);
        mark (f[8], r.coarseTune, o.coarseTune);
        mark (f[9], r.fineTune, o.fineTune);
        mark (f[10], r.pitchEnvelopeDepth, o.pitchEnvelopeDepth);
        mark (f[11], r.ampEnvelopeDelay, o.ampEnvelopeDelay);

        for (size_t i = 0; i < 2; ++i)
        {
            auto* filterFlags = f + MixedValueFlags::filters + 5 * i;
            mark (filterFlags[0], r.filters[i].cutoff, o.filters[i].cutoff);
            mark (filterFlags[1], r.filters[i].resonance, o.filters[i].resonance);
            mark (filterFlags[2], r.filters[i].depth, o.filters[i].depth);
            mark (filterFlags[3], r.filters[i].slope, o.filters[i].slope);
            mark (filterFlags[4], r.filters[i].mode, o.filters[i].mode);
        }

        markEnvelopeDifferences (r.ampEnvelope, o.ampEnvelope, f + MixedValueFlags::envelopes);
        markEnvelopeDifferences (r.filterEnvelopes[0], o.filterEnvelopes[0], f + MixedValueFlags::envelopes + 7);
        markEnvelopeDifferences (r.filterEnvelopes[1], o.filterEnvelopes[1], f + MixedValueFlags::envelopes + 14);
        markEnvelopeDifferences (r.pitchEnvelope, o.pitchEnvelope, f + MixedValueFlags::envelopes + 21);

        markRouteDepthDifferences (r.ampMatrix, o.ampMatrix, f + MixedValueFlags::matrixDepths);
        markRouteDepthDifferences (r.filter1Matrix, o.filter1Matrix, f + MixedValueFlags::matrixDepths + 6);
        markRouteDepthDifferences (r.filter2Matrix, o.filter2Matrix, f + MixedValueFlags::matrixDepths + 12);
        markRouteDepthDifferences (r.pitchMatrix, o.pitchMatrix, f + MixedValueFlags::matrixDepths + 18);

        f[MixedValueFlags::pitchKeytrack] = f[MixedValueFlags::pitchKeytrack] || r.pitchKeytrack != o.pitchKeytrack;
        f[MixedValueFlags::sustainPedal] =
            f[MixedValueFlags::sustainPedal] || r.sustainPedalEnabled != o.sustainPedalEnabled;

        for (size_t i = 0; i < 5; ++i)
            markLfoDifferences (r.lfos[i], o.lfos[i], f + MixedValueFlags::lfos + 3 * i);
    }

    return result;
}

bool envelopeSettingsDiffer (const GroupSoundSettings::EditorEnvelope& a, const GroupSoundSettings::EditorEnvelope& b)
{
    const float x[] = { a.attack, a.attackShape, a.hold,     a.decay1,  a.decay1Shape, a.sustain1,
                        a.decay2, a.decay2Shape, a.sustain2, a.release, a.releaseShape };
    const float y[] = { b.attack, b.attackShape, b.hold,     b.decay1,  b.decay1Shape, b.sustain1,
                        b.decay2, b.decay2Shape, b.sustain2, b.release, b.releaseShape };
    for (size_t i = 0; i < 11; ++i)
        if (!(x[i] == y[i]))
            return true;
    return false;
}

EnvelopeChangeFlags envelopeChangeFlags (const GroupSoundSettings& n, const GroupSoundSettings& o)
{
    EnvelopeChangeFlags flags;
    flags.ampChanged = envelopeSettingsDiffer (n.ampEnvelope, o.ampEnvelope);
    flags.filterChanged = filterValuesDiffer (n.filters[0], o.filters[0]) ||
                          filterValuesDiffer (n.filters[1], o.filters[1]) ||
                          envelopeSettingsDiffer (n.filterEnvelopes[0], o.filterEnvelopes[0]) ||
                          envelopeSettingsDiffer (n.filterEnvelopes[1], o.filterEnvelopes[1]);
    return flags;
}

void applyGroupSettingsChange (GroupSoundSettings& t, const GroupSoundSettings& o, const GroupSoundSettings& n,
                               bool relative)
{
    const ChangeRule rule (relative);

    rule.ranged (t.volumeDb, o.volumeDb, n.volumeDb, -120.0, 6.0);
    rule.ranged (t.pan, o.pan, n.pan, -100.0, 100.0);
    rule.ranged (t.shownFilter.cutoff, o.shownFilter.cutoff, n.shownFilter.cutoff, 20.0, 20000.0);
    rule.ranged (t.shownFilter.resonance, o.shownFilter.resonance, n.shownFilter.resonance, 0.0, 20.0);
    rule.ranged (t.shownFilter.depth, o.shownFilter.depth, n.shownFilter.depth, -100.0, 100.0);
    rule.absolute (t.shownFilter.slope, o.shownFilter.slope, n.shownFilter.slope);
    rule.ranged (t.coarseTune, o.coarseTune, n.coarseTune, -12.0, 12.0);
    rule.ranged (t.fineTune, o.fineTune, n.fineTune, -100.0, 100.0);
    rule.ranged (t.pitchEnvelopeDepth, o.pitchEnvelopeDepth, n.pitchEnvelopeDepth, -120.0, 120.0);
    rule.ranged (t.ampEnvelopeDelay, o.ampEnvelopeDelay, n.ampEnvelopeDelay, 0.0, 10.0);

    for (size_t i = 0; i < 2; ++i)
        changeFilter (rule, t.filters[i], o.filters[i], n.filters[i]);

    changeEnvelope (rule, t.ampEnvelope, o.ampEnvelope, n.ampEnvelope);
    for (size_t i = 0; i < 2; ++i)
        changeEnvelope (rule, t.filterEnvelopes[i], o.filterEnvelopes[i], n.filterEnvelopes[i]);
    changeEnvelope (rule, t.pitchEnvelope, o.pitchEnvelope, n.pitchEnvelope);

    changeMatrix (rule, t.ampMatrix, o.ampMatrix, n.ampMatrix);
    changeMatrix (rule, t.filter1Matrix, o.filter1Matrix, n.filter1Matrix);
    changeMatrix (rule, t.filter2Matrix, o.filter2Matrix, n.filter2Matrix);
    changeMatrix (rule, t.pitchMatrix, o.pitchMatrix, n.pitchMatrix);

    rule.ranged (t.pitchKeytrack, o.pitchKeytrack, n.pitchKeytrack, 0.0, 200.0);
    rule.absolute (t.sustainPedalEnabled, o.sustainPedalEnabled, n.sustainPedalEnabled);

    for (size_t i = 0; i < 5; ++i)
    {
        auto& tl = t.lfos[i];
        const auto& ol = o.lfos[i];
        const auto& nl = n.lfos[i];
        rule.absolute (tl.waveformChoice, ol.waveformChoice, nl.waveformChoice);
        rule.absolute (tl.freeRunning, ol.freeRunning, nl.freeRunning);
        rule.ranged (tl.rate, ol.rate, nl.rate, (double)0.01f, 20.0);
        rule.ranged (tl.delay, ol.delay, nl.delay, 0.0, 10.0);
        rule.ranged (tl.attack, ol.attack, nl.attack, 0.0, 10.0);
        // The polarity stays each group's own.
    }

    for (size_t i = 0; i < 3; ++i)
        rule.ranged (t.keytrackCentres[i], o.keytrackCentres[i], n.keytrackCentres[i], 0.0, 1.0);

    rule.absolute (t.shownKeytrack, o.shownKeytrack, n.shownKeytrack);
    rule.absolute (t.ampEnvelopeMixed, o.ampEnvelopeMixed, n.ampEnvelopeMixed);
    rule.absolute (t.filterEnvelopeMixed, o.filterEnvelopeMixed, n.filterEnvelopeMixed);
    rule.absolute (t.selectedFilter, o.selectedFilter, n.selectedFilter);
    rule.absolute (t.lfoToggle, o.lfoToggle, n.lfoToggle);
    rule.absolute (t.keytrackToggle, o.keytrackToggle, n.keytrackToggle);
}

SoundChangeResult applyChangesToGroups (SoundSettingsMaps maps, bool drumMode, int currentNote,
                                        const std::vector<int>& selectedNotes, const std::vector<int>& selectedGroupIds,
                                        int currentGroupId, const GroupSoundSettings& newSettings, bool relative)
{
    const auto drumDefault = GroupSettingsStore::newNoteSoundSettings (maps.defaults);
    const auto stored =
        [] (const std::unordered_map<int, GroupSoundSettings>& map, int key, const GroupSoundSettings& fallback)
    {
        const auto it = map.find (key);
        return it != map.end() ? it->second : fallback;
    };

    GroupSoundSettings oldSettings;
    if (drumMode)
        oldSettings = stored (maps.noteSoundSettings, currentNote, drumDefault);
    else
        oldSettings =
            currentGroupId > 0 ? stored (maps.groupSoundSettings, currentGroupId, maps.defaults) : maps.defaults;

    const auto changes = envelopeChangeFlags (newSettings, oldSettings);
    SoundChangeResult result{ newSettings, changes.ampChanged || changes.filterChanged };
    clearRegionNotices (result.settings, changes);

    const auto applyTo =
        [&] (std::unordered_map<int, GroupSoundSettings>& settingsMap, std::unordered_map<int, bool>& ampOverrides,
             std::unordered_map<int, bool>& filterOverrides, int key, const GroupSoundSettings& fallback)
    {
        if (drumMode && settingsMap.find (key) == settingsMap.end())
            ampOverrides.try_emplace (key, true); // a new drum note's amplitude envelope is its own
        auto target = stored (settingsMap, key, fallback);
        applyGroupSettingsChange (target, oldSettings, newSettings, relative);
        clearRegionNotices (target, changes);
        settingsMap[key] = target;
        if (changes.ampChanged)
            ampOverrides[key] = true;
        if (changes.filterChanged)
            filterOverrides[key] = true;
    };

    if (drumMode)
    {
        for (const auto note : selectedNotes)
            applyTo (maps.noteSoundSettings, maps.noteAmpEnvelopeOverrides, maps.noteFilterEnvelopeOverrides, note,
                     drumDefault);
    }
    else
    {
        for (const auto id : selectedGroupIds)
            if (id > 0)
                applyTo (maps.groupSoundSettings, maps.groupAmpEnvelopeOverrides, maps.groupFilterEnvelopeOverrides, id,
                         maps.defaults);

        if (currentGroupId > 0 && !contains (selectedGroupIds, currentGroupId))
            applyTo (maps.groupSoundSettings, maps.groupAmpEnvelopeOverrides, maps.groupFilterEnvelopeOverrides,
                     currentGroupId, maps.defaults);
    }

    return result;
}

void repairRange (int& low, int& high, int newLow, int oldLow)
{
    if (high >= low)
        return;
    if (newLow == oldLow)
        low = high;
    else
        high = low;
}

void applyCrossfadeChange (GroupPanelState& t, const GroupPanelState& o, const GroupPanelState& n, bool relative)
{
    const ChangeRule rule (relative);
    rule.ranged (t.ccCrossfadePercent, o.ccCrossfadePercent, n.ccCrossfadePercent, 0.0, 100.0);
    rule.absolute (t.ccCrossfadeCurve, o.ccCrossfadeCurve, n.ccCrossfadeCurve);
    rule.absolute (t.xfinSet, o.xfinSet, n.xfinSet);
    rule.ranged (t.xfinLow, o.xfinLow, n.xfinLow, 0.0, 127.0);
    rule.ranged (t.xfinHigh, o.xfinHigh, n.xfinHigh, 0.0, 127.0);
    rule.absolute (t.xfoutSet, o.xfoutSet, n.xfoutSet);
    rule.ranged (t.xfoutLow, o.xfoutLow, n.xfoutLow, 0.0, 127.0);
    rule.ranged (t.xfoutHigh, o.xfoutHigh, n.xfoutHigh, 0.0, 127.0);
}

void applyPanelStateChange (GroupPanelState& t, const GroupPanelState& o, const GroupPanelState& n, bool relative)
{
    const ChangeRule rule (relative);
    rule.absolute (t.triggerChoice, o.triggerChoice, n.triggerChoice);
    rule.absolute (t.overlapChoice, o.overlapChoice, n.overlapChoice);
    rule.absolute (t.polyphonyChoice, o.polyphonyChoice, n.polyphonyChoice);
    rule.absolute (t.polyphony, o.polyphony, n.polyphony);
    rule.absolute (t.roundRobinChoice, o.roundRobinChoice, n.roundRobinChoice);
    rule.ranged (t.roundRobinPosition, o.roundRobinPosition, n.roundRobinPosition, 1.0,
                 (double)std::numeric_limits<int>::max());
    rule.absolute (t.exclusiveGroupChoice, o.exclusiveGroupChoice, n.exclusiveGroupChoice);
    rule.ranged (t.centerKey, o.centerKey, n.centerKey, 0.0, 127.0);
    rule.ranged (t.keyLow, o.keyLow, n.keyLow, 0.0, 127.0);
    rule.ranged (t.keyHigh, o.keyHigh, n.keyHigh, 0.0, 127.0);
    rule.ranged (t.ccNumber, o.ccNumber, n.ccNumber, -1.0, 127.0);
    rule.ranged (t.ccLow, o.ccLow, n.ccLow, 0.0, 127.0);
    rule.ranged (t.ccHigh, o.ccHigh, n.ccHigh, 0.0, 127.0);
    applyCrossfadeChange (t, o, n, relative);
    rule.ranged (t.velocityLow, o.velocityLow, n.velocityLow, 1.0, 127.0);
    rule.ranged (t.velocityHigh, o.velocityHigh, n.velocityHigh, 1.0, 127.0);
    rule.ranged (t.transpose, o.transpose, n.transpose, -24.0, 24.0);
    rule.absolute (t.portamentoTypeChoice, o.portamentoTypeChoice, n.portamentoTypeChoice);
    rule.absolute (t.portamentoVelocityChoice, o.portamentoVelocityChoice, n.portamentoVelocityChoice);
    rule.absolute (t.portamentoReferenceManual, o.portamentoReferenceManual, n.portamentoReferenceManual);
    rule.ranged (t.portamentoReferenceMs, o.portamentoReferenceMs, n.portamentoReferenceMs, 0.1, 5000.0);
    rule.ranged (t.portamentoMs, o.portamentoMs, n.portamentoMs, 0.0, 500.0);
    rule.absolute (t.portamentoModeChoice, o.portamentoModeChoice, n.portamentoModeChoice);
    rule.ranged (t.portamentoCurve, o.portamentoCurve, n.portamentoCurve, -100.0, 100.0);
    rule.ranged (t.portamentoLimit, o.portamentoLimit, n.portamentoLimit, 0.0, 127.0);
    for (size_t i = 0; i < 4; ++i)
        rule.ranged (t.sends[i], o.sends[i], n.sends[i], 0.0, 1.0);
    rule.ranged (t.portamentoVelocityTimeDepth, o.portamentoVelocityTimeDepth, n.portamentoVelocityTimeDepth, -100.0,
                 100.0);

    if (relative)
    {
        repairRange (t.keyLow, t.keyHigh, n.keyLow, o.keyLow);
        repairRange (t.ccLow, t.ccHigh, n.ccLow, o.ccLow);
        repairRange (t.velocityLow, t.velocityHigh, n.velocityLow, o.velocityLow);
    }
}

void applyPanelChangesToGroups (PanelStateMaps maps, bool drumMode, const std::vector<int>& selectedNotes,
                                const std::vector<int>& selectedGroupIds, int currentGroupId,
                                const GroupPanelState& oldState, const GroupPanelState& newState, bool relative)
{
    if (drumMode)
    {
        const auto drumDefault = GroupSettingsStore::newNotePanelState (maps.defaults);

        for (const auto note : selectedNotes)
        {
            const auto it = maps.notePanelStates.find (note);
            auto target = it != maps.notePanelStates.end() ? it->second : drumDefault;
            const auto centre = target.centerKey, low = target.keyLow, high = target.keyHigh;

            applyPanelStateChange (target, oldState, newState, relative);

            if (high < low)
                target.centerKey = target.keyLow = target.keyHigh = std::clamp (note, 0, 127);
            else
            {
                target.centerKey = centre;
                target.keyLow = low;
                target.keyHigh = high;
            }
            maps.notePanelStates[note] = target;
        }
        return;
    }

    const auto applyTo = [&] (int id)
    {
        const auto it = maps.groupPanelStates.find (id);
        auto target = it != maps.groupPanelStates.end() ? it->second : maps.defaults;
        applyPanelStateChange (target, oldState, newState, relative);
        maps.groupPanelStates[id] = target;
    };

    for (const auto id : selectedGroupIds)
        if (id > 0)
            applyTo (id);

    if (currentGroupId > 0 && !contains (selectedGroupIds, currentGroupId))
        applyTo (currentGroupId);
}
} // namespace orvella
