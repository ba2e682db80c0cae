#include "Import/Sf2ZoneBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace orvella::engine
{
namespace
{
using namespace sf2_op;

constexpr double fivePercentCents = 84.0; // 1200 log2 (1.05): times and frequencies
constexpr double halfDecibelCb = 5.0;
constexpr double exact = 1.0e-6;
// The search's work is counted in values compared; working one out from the modulators costs about as
// much time as comparing this many.
constexpr size_t workedOutValue = 16;

enum class Form
{
    none,   // followed in bands only
    linear, // a straight line the standard reading follows
    curve   // any shape (the level's velocity curve)
};

struct Trait
{
    double tolerance;
    Form velocity;
    bool keyLinear;
    double widestLine = 9600.0; // the most a line may add at full velocity, as its opcode allows
};

/** How FluidSynth works a value out: a generator and what the note's modulators add to it, the key's
    generator beside it (a hold or decay's scaling, the coarse tune's fine tune), the limits it keeps the
    sum within, and how closely a band must follow it. */
struct Rule
{
    int op;
    int second;
    double low, high;
    Trait trait;
};

const Rule& ruleOf (Sf2Value v) noexcept
{
    constexpr Trait time{ fivePercentCents, Form::none, false };
    constexpr Trait level{ halfDecibelCb, Form::none, false };
    constexpr Trait pitchDepth{ 5.0, Form::none, false };
    // In the order of Sf2Value.
    static const std::array<Rule, (size_t)Sf2Value::count> rules{ {
        { initialAttenuation, -1, 0.0, 1440.0, { halfDecibelCb, Form::curve, true } },
        { initialFilterFc, -1, 1500.0, 13500.0, { fivePercentCents, Form::linear, true } },
        { initialFilterQ, -1, 0.0, 960.0, level },
        { sf2_op::pan, -1, -500.0, 500.0, { 25.0, Form::none, false } },
        { coarseTune, fineTune, -1.0e9, 1.0e9, { 2.0, Form::linear, false } },
        { sf2_op::scaleTuning, -1, 0.0, 1200.0, { 0.5, Form::none, false } },
        { delayVolEnv, -1, -12000.0, 5000.0, time },
        { attackVolEnv, -1, -12000.0, 8000.0, time },
        { holdVolEnv, keynumToVolEnvHold, -12000.0, 5000.0, time },
        { decayVolEnv, keynumToVolEnvDecay, -12000.0, 8000.0, time },
        { sustainVolEnv, -1, 0.0, 1000.0, level },
        { releaseVolEnv, -1, -7200.0, 8000.0, time },
        { delayModEnv, -1, -12000.0, 5000.0, time },
        { attackModEnv, -1, -12000.0, 8000.0, time },
        { holdModEnv, keynumToModEnvHold, -12000.0, 5000.0, time },
        { decayModEnv, keynumToModEnvDecay, -12000.0, 8000.0, time },
        { sustainModEnv, -1, 0.0, 1000.0, { 10.0, Form::none, false } },
        { releaseModEnv, -1, -12000.0, 8000.0, time },
        { modEnvToPitch, -1, -12000.0, 12000.0, { 5.0, Form::linear, false, 12000.0 } },
        { modEnvToFilterFc, -1, -12000.0, 12000.0, { fivePercentCents, Form::linear, false, 12000.0 } },
        { delayModLfo, -1, -12000.0, 5000.0, time },
        { freqModLfo, -1, -16000.0, 4500.0, time },
        { modLfoToPitch, -1, -12000.0, 12000.0, pitchDepth },
        { modLfoToFilterFc, -1, -12000.0, 12000.0, time },
        { modLfoToVolume, -1, -960.0, 960.0, level },
        { delayVibLfo, -1, -12000.0, 5000.0, time },
        { freqVibLfo, -1, -16000.0, 4500.0, time },
        { vibLfoToPitch, -1, -12000.0, 12000.0, pitchDepth },
    } };
    return rules[(size_t)v];
}

/** Whether the value can differ between the notes of a zone. */
bool followsTheNote (const Sf2ZoneSound& s, Sf2Value v)
{
    const auto& rule = ruleOf (v);
    if (sf2NoteModulates (s.modulators, rule.op) || (rule.second >= 0 && sf2NoteModulates (s.modulators, rule.second)))
        return true;
    // A key-scaled stage follows the key through its generator alone.
    return rule.second >= 0 && v != Sf2Value::tune && s.generators[(size_t)rule.second] != 0;
}

/** Whether the value can differ between keys at one velocity: a modulator reads the key, or the key
    scales a stage by an amount. */
bool followsTheKey (const Sf2ZoneSound& s, Sf2Value v)
{
    const auto& rule = ruleOf (v);
    const auto readsTheKey = [&s] (int op)
    {
        return std::any_of (s.modulators.begin(), s.modulators.end(), [op] (const Sf2Modulator& m)
                            { return m.destination == op && (sf2ReadsTheKey (m.source) || sf2ReadsTheKey (m.amountSource)); });
    };
    if (readsTheKey (rule.op) || (rule.second >= 0 && readsTheKey (rule.second)))
        return true;
    if (rule.second < 0 || v == Sf2Value::tune)
        return false;
    return s.generators[(size_t)rule.second] != 0 ||
           std::any_of (s.modulators.begin(), s.modulators.end(),
                        [&rule] (const Sf2Modulator& m) { return m.destination == rule.second; });
}

/** Whether an envelope or LFO moves the cutoff while the note sounds: FluidSynth limits the sum, so the
    still part is then left as it is. */
bool cutoffMoves (const Sf2ZoneSound& s)
{
    if (s.generators[modEnvToFilterFc] != 0 || s.generators[modLfoToFilterFc] != 0)
        return true;
    return std::any_of (s.modulators.begin(), s.modulators.end(),
                        [] (const Sf2Modulator& m)
                        {
                            return (m.destination == modEnvToFilterFc || m.destination == modLfoToFilterFc) &&
                                   isUsableSf2Modulator (m) && sf2ModulatorAmount (m) != 0.0;
                        });
}

/** Values of one measure over a zone, key by key. */
struct Grid
{
    int keyLow = 0, velocityLow = 1, keys = 0, velocities = 0;
    std::vector<double> values;
    bool keyFlat = false; // every key holds the same values: nothing to search over keys

    double at (int key, int velocity) const noexcept
    {
        return values[(size_t)((key - keyLow) * velocities + (velocity - velocityLow))];
    }
};

/** What the bands must keep within tolerance. */
struct Measure
{
    Grid grid;
    Trait trait;
    bool velocityExactEverywhere = false;
};

using Spend = std::function<bool (size_t)>;

bool isStraight (const std::function<double (int)>& f, int from, int to, bool flatOnly, double widest = 0.0)
{
    if (to <= from)
        return true;
    const auto a = f (from);
    const auto slope = flatOnly ? 0.0 : (f (to) - a) / (to - from);
    if (!flatOnly && std::abs (slope * 127.0) > widest)
        return false;
    const auto scale = std::max (1.0, std::abs (a));
    for (int i = from + 1; i <= to; ++i)
        if (std::abs (f (i) - a - slope * (i - from)) > exact * scale)
            return false;
    return true;
}

bool velocityExact (const Measure& m, int key, int from, int to)
{
    if (m.trait.velocity == Form::curve)
        return true;
    return isStraight ([&] (int v) { return m.grid.at (key, v); }, from, to, m.trait.velocity == Form::none,
                       m.trait.widestLine);
}

/** Whether the value follows the key on one line for every velocity of [from, to]. */
bool keyExact (const Measure& m, int keyFrom, int keyTo, int from, int to, const Spend& spend)
{
    if (keyTo <= keyFrom || m.grid.keyFlat)
        return true;
    if (!spend ((size_t)(keyTo - keyFrom) * (size_t)(to - from + 1)))
        return false;
    const auto slope =
        m.trait.keyLinear ? (m.grid.at (keyTo, from) - m.grid.at (keyFrom, from)) / (keyTo - keyFrom) : 0.0;
    for (int v = from; v <= to; ++v)
    {
        const auto a = m.grid.at (keyFrom, v);
        const auto scale = std::max (1.0, std::abs (a));
        for (int k = keyFrom + 1; k <= keyTo; ++k)
            if (std::abs (m.grid.at (k, v) - a - slope * (k - keyFrom)) > exact * scale)
                return false;
    }
    return true;
}

bool keyBandHolds (const Measure& m, int from, int to, const Sf2Band& whole, const Spend& spend)
{
    if (keyExact (m, from, to, whole.velocityLow, whole.velocityHigh, spend))
        return true;
    if (!spend ((size_t)(to - from + 1) * (size_t)(whole.velocityHigh - whole.velocityLow + 1)))
        return false;
    const auto centre = (from + to) / 2;
    const auto tolerance = m.velocityExactEverywhere ? m.trait.tolerance : m.trait.tolerance / 2.0;
    for (int k = from; k <= to; ++k)
        for (int v = whole.velocityLow; v <= whole.velocityHigh; ++v)
            if (std::abs (m.grid.at (k, v) - m.grid.at (centre, v)) > tolerance)
                return false;
    return true;
}

bool velocityBandHolds (const Measure& m, int keyFrom, int keyTo, int from, int to, const Spend& spend)
{
    if (!spend (2 * (size_t)(to - from + 1)))
        return false;
    const auto key = (keyFrom + keyTo) / 2;
    if (velocityExact (m, key, from, to))
        return true;
    const auto tolerance =
        keyExact (m, keyFrom, keyTo, from, to, spend) ? m.trait.tolerance : m.trait.tolerance / 2.0;
    const auto centre = m.grid.at (key, (from + to) / 2);
    for (int v = from; v <= to; ++v)
        if (std::abs (m.grid.at (key, v) - centre) > tolerance)
            return false;
    return true;
}

/** The widest runs from low to high, in order, that `holds` accepts; a single step always holds. */
std::vector<std::pair<int, int>> greedyRuns (int low, int high, const std::function<bool (int, int)>& holds)
{
    std::vector<std::pair<int, int>> runs;
    for (int a = low; a <= high;)
    {
        auto b = a;
        while (b < high && holds (a, b + 1))
            ++b;
        runs.emplace_back (a, b);
        a = b + 1;
    }
    return runs;
}

Grid gridOf (const Sf2Band& whole, const std::function<double (const Sf2Note&)>& f, bool followsKey)
{
    Grid grid;
    grid.keyLow = whole.keyLow;
    grid.velocityLow = whole.velocityLow;
    grid.keys = whole.keyHigh - whole.keyLow + 1;
    grid.velocities = whole.velocityHigh - whole.velocityLow + 1;
    grid.values.reserve ((size_t)(grid.keys * grid.velocities));
    // A value the key does not change is worked out for one key.
    for (int k = whole.keyLow; k <= (followsKey ? whole.keyHigh : whole.keyLow); ++k)
        for (int v = whole.velocityLow; v <= whole.velocityHigh; ++v)
            grid.values.push_back (f ({ k, v }));
    for (int k = whole.keyLow + 1; !followsKey && k <= whole.keyHigh; ++k)
        for (int i = 0; i < grid.velocities; ++i)
            grid.values.push_back (grid.values[(size_t)i]);
    const auto column = grid.values.begin() + grid.velocities;
    grid.keyFlat = true;
    for (auto at = column; at != grid.values.end() && grid.keyFlat; at += grid.velocities)
        grid.keyFlat = std::equal (grid.values.begin(), column, at);
    return grid;
}

} // namespace

double sf2ValueAt (const Sf2ZoneSound& s, Sf2Value v, const Sf2Note& note)
{
    const auto total = [&] (int op) { return s.generators[(size_t)op] + sf2NoteModulation (s.modulators, op, note); };
    const auto& rule = ruleOf (v);

    // FluidSynth scales the generator's attenuation by 0.4 and not what modulators add to it.
    if (v == Sf2Value::attenuation)
        return std::clamp (0.4 * s.generators[initialAttenuation] + sf2NoteModulation (s.modulators, initialAttenuation, note),
                           rule.low, rule.high);
    if (v == Sf2Value::filterCutoff && cutoffMoves (s))
        return total (rule.op);
    if (v == Sf2Value::tune)
        return 100.0 * total (coarseTune) + total (fineTune);
    // A hold or decay scaled by the key's distance from middle C.
    const auto scaled = rule.second >= 0 ? total (rule.second) * (60 - note.key) : 0.0;
    return std::clamp (total (rule.op) + scaled, rule.low, rule.high);
}

Sf2BandValue sf2BandValue (const Sf2ZoneSound& s, Sf2Value v, const Sf2Band& band)
{
    const auto centre = band.centre();
    Sf2BandValue result;
    result.centre = sf2ValueAt (s, v, centre);
    if (!followsTheNote (s, v))
        return result;

    const auto trait = ruleOf (v).trait;
    const auto f = [&] (int key, int velocity) { return sf2ValueAt (s, v, { key, velocity }); };
    if (trait.keyLinear && band.keyHigh > band.keyLow && followsTheKey (s, v))
    {
        const auto slope =
            (f (band.keyHigh, centre.velocity) - f (band.keyLow, centre.velocity)) / (band.keyHigh - band.keyLow);
        auto straight = true;
        for (int velocity = band.velocityLow; velocity <= band.velocityHigh && straight; ++velocity)
            straight = isStraight ([&] (int k) { return f (k, velocity) - slope * (k - band.keyLow); }, band.keyLow,
                                   band.keyHigh, true);
        if (straight)
            result.perKey = slope;
    }
    if (trait.velocity == Form::linear && band.velocityHigh > band.velocityLow &&
        isStraight ([&] (int velocity) { return f (centre.key, velocity); }, band.velocityLow, band.velocityHigh, false,
                    trait.widestLine))
        result.perVelocity = (f (centre.key, band.velocityHigh) - f (centre.key, band.velocityLow)) /
                             (band.velocityHigh - band.velocityLow);
    return result;
}

std::optional<std::vector<Sf2Band>> sf2ZoneBands (const Sf2ZoneSound& s, const Sf2Band& whole,
                                                   const std::function<bool (size_t)>& allow)
{
    // Once refused, every further step is refused and the search winds down.
    auto refused = false;
    const Spend spend = [&] (size_t work) { return !refused && !(refused = !allow (work)); };
    const auto cells = (size_t)(whole.keyHigh - whole.keyLow + 1) * (size_t)(whole.velocityHigh - whole.velocityLow + 1);

    std::vector<Measure> measures;
    const auto add = [&] (Trait trait, bool followsKey, const std::function<double (const Sf2Note&)>& f)
    {
        if (!spend (cells * workedOutValue))
            return;
        Measure m;
        m.trait = trait;
        m.trait.tolerance *= 0.98; // room for the rounding of the written values
        m.grid = gridOf (whole, f, followsKey);
        m.velocityExactEverywhere = true;
        for (int k = whole.keyLow; k <= whole.keyHigh && m.velocityExactEverywhere; ++k)
            m.velocityExactEverywhere = velocityExact (m, k, whole.velocityLow, whole.velocityHigh);
        measures.push_back (std::move (m));
    };

    for (int i = 0; i < (int)Sf2Value::count; ++i)
    {
        const auto v = (Sf2Value)i;
        if (followsTheNote (s, v))
            add (ruleOf (v).trait, followsTheKey (s, v),
                 [&s, v] (const Sf2Note& note) { return sf2ValueAt (s, v, note); });
    }

    // A controller's route whose amount the note scales: one amount per band.
    for (size_t i = 0; i < s.modulators.size(); ++i)
    {
        const auto& m = s.modulators[i];
        if (!sf2ControllerRoute (m, {}) || !sf2NoteSourceValue (m.amountSource, {}) || (m.amountSource & 0x7f) == 0)
            continue;
        // As closely as the generator it moves.
        auto tolerance = fivePercentCents;
        for (int v = 0; v < (int)Sf2Value::count; ++v)
            if (ruleOf ((Sf2Value)v).op == m.destination)
                tolerance = ruleOf ((Sf2Value)v).trait.tolerance;
        add ({ tolerance, Form::none, false }, sf2ReadsTheKey (m.amountSource),
             [&m] (const Sf2Note& note) { return sf2ControllerRoute (m, note)->amount; });
    }

    if (refused)
        return std::nullopt;
    if (measures.empty())
        return std::vector<Sf2Band>{ whole };

    std::vector<Sf2Band> bands;
    const auto keyRuns =
        greedyRuns (whole.keyLow, whole.keyHigh,
                    [&] (int a, int b)
                    {
                        return std::all_of (measures.begin(), measures.end(),
                                            [&] (const Measure& m) { return keyBandHolds (m, a, b, whole, spend); });
                    });
    for (const auto& [keyFrom, keyTo] : keyRuns)
    {
        if (refused)
            return std::nullopt;
        const auto velocityRuns =
            greedyRuns (whole.velocityLow, whole.velocityHigh,
                        [&, a = keyFrom, b = keyTo] (int c, int d)
                        {
                            return std::all_of (measures.begin(), measures.end(), [&] (const Measure& m)
                                                { return velocityBandHolds (m, a, b, c, d, spend); });
                        });
        for (const auto& [velocityFrom, velocityTo] : velocityRuns)
            bands.push_back ({ keyFrom, keyTo, velocityFrom, velocityTo });
    }
    if (refused)
        return std::nullopt;
    return bands;
}
} // namespace orvella::engine
