#include "Import/Sf2ZoneBands.h"

#include <algorithm>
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

Trait traitOf (Sf2Value v) noexcept
{
    switch (v)
    {
        case Sf2Value::attenuation:
            return { halfDecibelCb, Form::curve, true };
        case Sf2Value::filterCutoff:
            return { fivePercentCents, Form::linear, true };
        case Sf2Value::filterQ:
        case Sf2Value::volumeSustain:
        case Sf2Value::modulationLfoToVolume:
            return { halfDecibelCb, Form::none, false };
        case Sf2Value::pan:
            return { 25.0, Form::none, false };
        case Sf2Value::tune:
            return { 2.0, Form::linear, false };
        case Sf2Value::scaleTuning:
            return { 0.5, Form::none, false };
        case Sf2Value::modulationSustain:
            return { 10.0, Form::none, false };
        case Sf2Value::modulationEnvelopeToPitch:
            return { 5.0, Form::linear, false, 12000.0 };
        case Sf2Value::modulationEnvelopeToCutoff:
            return { fivePercentCents, Form::linear, false, 12000.0 };
        case Sf2Value::modulationLfoToPitch:
        case Sf2Value::vibratoToPitch:
            return { 5.0, Form::none, false };
        case Sf2Value::volumeDelay:
        case Sf2Value::volumeAttack:
        case Sf2Value::volumeHold:
        case Sf2Value::volumeDecay:
        case Sf2Value::volumeRelease:
        case Sf2Value::modulationDelay:
        case Sf2Value::modulationAttack:
        case Sf2Value::modulationHold:
        case Sf2Value::modulationDecay:
        case Sf2Value::modulationRelease:
        case Sf2Value::modulationLfoDelay:
        case Sf2Value::modulationLfoFrequency:
        case Sf2Value::modulationLfoToCutoff:
        case Sf2Value::vibratoDelay:
        case Sf2Value::vibratoFrequency:
        case Sf2Value::count:
            break;
    }
    return { fivePercentCents, Form::none, false }; // times, frequencies and the cutoff's LFO depth
}

/** The generators a value reads. */
std::vector<int> operatorsOf (Sf2Value v)
{
    switch (v)
    {
        case Sf2Value::attenuation:
            return { initialAttenuation };
        case Sf2Value::filterCutoff:
            return { initialFilterFc };
        case Sf2Value::filterQ:
            return { initialFilterQ };
        case Sf2Value::pan:
            return { sf2_op::pan };
        case Sf2Value::tune:
            return { coarseTune, fineTune };
        case Sf2Value::scaleTuning:
            return { sf2_op::scaleTuning };
        case Sf2Value::volumeDelay:
            return { delayVolEnv };
        case Sf2Value::volumeAttack:
            return { attackVolEnv };
        case Sf2Value::volumeHold:
            return { holdVolEnv, keynumToVolEnvHold };
        case Sf2Value::volumeDecay:
            return { decayVolEnv, keynumToVolEnvDecay };
        case Sf2Value::volumeSustain:
            return { sustainVolEnv };
        case Sf2Value::volumeRelease:
            return { releaseVolEnv };
        case Sf2Value::modulationDelay:
            return { delayModEnv };
        case Sf2Value::modulationAttack:
            return { attackModEnv };
        case Sf2Value::modulationHold:
            return { holdModEnv, keynumToModEnvHold };
        case Sf2Value::modulationDecay:
            return { decayModEnv, keynumToModEnvDecay };
        case Sf2Value::modulationSustain:
            return { sustainModEnv };
        case Sf2Value::modulationRelease:
            return { releaseModEnv };
        case Sf2Value::modulationEnvelopeToPitch:
            return { modEnvToPitch };
        case Sf2Value::modulationEnvelopeToCutoff:
            return { modEnvToFilterFc };
        case Sf2Value::modulationLfoDelay:
            return { delayModLfo };
        case Sf2Value::modulationLfoFrequency:
            return { freqModLfo };
        case Sf2Value::modulationLfoToPitch:
            return { modLfoToPitch };
        case Sf2Value::modulationLfoToCutoff:
            return { modLfoToFilterFc };
        case Sf2Value::modulationLfoToVolume:
            return { modLfoToVolume };
        case Sf2Value::vibratoDelay:
            return { delayVibLfo };
        case Sf2Value::vibratoFrequency:
            return { freqVibLfo };
        case Sf2Value::vibratoToPitch:
            return { vibLfoToPitch };
        case Sf2Value::count:
            break;
    }
    return {};
}

/** Whether the value can differ between the notes of a zone. */
bool followsTheNote (const Sf2ZoneSound& s, Sf2Value v)
{
    const auto ops = operatorsOf (v);
    for (const auto op : ops)
        if (sf2NoteModulates (s.modulators, op))
            return true;
    // A key-scaled stage follows the key through its generator alone.
    return ops.size() == 2 && v != Sf2Value::tune && s.generators[(size_t)ops[1]] != 0;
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
bool keyExact (const Measure& m, int keyFrom, int keyTo, int from, int to)
{
    if (keyTo <= keyFrom)
        return true;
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

bool keyBandHolds (const Measure& m, int from, int to, const Sf2Band& whole)
{
    if (keyExact (m, from, to, whole.velocityLow, whole.velocityHigh))
        return true;
    const auto centre = (from + to) / 2;
    const auto tolerance = m.velocityExactEverywhere ? m.trait.tolerance : m.trait.tolerance / 2.0;
    for (int k = from; k <= to; ++k)
        for (int v = whole.velocityLow; v <= whole.velocityHigh; ++v)
            if (std::abs (m.grid.at (k, v) - m.grid.at (centre, v)) > tolerance)
                return false;
    return true;
}

bool velocityBandHolds (const Measure& m, int keyFrom, int keyTo, int from, int to)
{
    const auto key = (keyFrom + keyTo) / 2;
    if (velocityExact (m, key, from, to))
        return true;
    const auto tolerance = keyExact (m, keyFrom, keyTo, from, to) ? m.trait.tolerance : m.trait.tolerance / 2.0;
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

Grid gridOf (const Sf2Band& whole, const std::function<double (const Sf2Note&)>& f)
{
    Grid grid;
    grid.keyLow = whole.keyLow;
    grid.velocityLow = whole.velocityLow;
    grid.keys = whole.keyHigh - whole.keyLow + 1;
    grid.velocities = whole.velocityHigh - whole.velocityLow + 1;
    grid.values.reserve ((size_t)(grid.keys * grid.velocities));
    for (int k = whole.keyLow; k <= whole.keyHigh; ++k)
        for (int v = whole.velocityLow; v <= whole.velocityHigh; ++v)
            grid.values.push_back (f ({ k, v }));
    return grid;
}

double keyed (int base, int perKey, double highest, const Sf2Note& note, const std::function<double (int)>& total)
{
    return std::clamp (total (base) + total (perKey) * (60 - note.key), -12000.0, highest);
}
} // namespace

double sf2ValueAt (const Sf2ZoneSound& s, Sf2Value v, const Sf2Note& note)
{
    const auto total = [&] (int op) { return s.generators[(size_t)op] + sf2NoteModulation (s.modulators, op, note); };
    const auto within = [&] (int op, double low, double high) { return std::clamp (total (op), low, high); };

    switch (v)
    {
        // FluidSynth scales the generator's attenuation by 0.4 and not what modulators add to it.
        case Sf2Value::attenuation:
            return std::clamp (0.4 * s.generators[initialAttenuation] +
                                   sf2NoteModulation (s.modulators, initialAttenuation, note),
                               0.0, 1440.0);
        case Sf2Value::filterCutoff:
            return cutoffMoves (s) ? total (initialFilterFc) : within (initialFilterFc, 1500.0, 13500.0);
        case Sf2Value::filterQ:
            return within (initialFilterQ, 0.0, 960.0);
        case Sf2Value::pan:
            return within (sf2_op::pan, -500.0, 500.0);
        case Sf2Value::tune:
            return 100.0 * total (coarseTune) + total (fineTune);
        case Sf2Value::scaleTuning:
            return within (sf2_op::scaleTuning, 0.0, 1200.0);
        case Sf2Value::volumeDelay:
            return within (delayVolEnv, -12000.0, 5000.0);
        case Sf2Value::volumeAttack:
            return within (attackVolEnv, -12000.0, 8000.0);
        case Sf2Value::volumeHold:
            return keyed (holdVolEnv, keynumToVolEnvHold, 5000.0, note, total);
        case Sf2Value::volumeDecay:
            return keyed (decayVolEnv, keynumToVolEnvDecay, 8000.0, note, total);
        case Sf2Value::volumeSustain:
            return within (sustainVolEnv, 0.0, 1000.0);
        case Sf2Value::volumeRelease:
            return within (releaseVolEnv, -7200.0, 8000.0);
        case Sf2Value::modulationDelay:
            return within (delayModEnv, -12000.0, 5000.0);
        case Sf2Value::modulationAttack:
            return within (attackModEnv, -12000.0, 8000.0);
        case Sf2Value::modulationHold:
            return keyed (holdModEnv, keynumToModEnvHold, 5000.0, note, total);
        case Sf2Value::modulationDecay:
            return keyed (decayModEnv, keynumToModEnvDecay, 8000.0, note, total);
        case Sf2Value::modulationSustain:
            return within (sustainModEnv, 0.0, 1000.0);
        case Sf2Value::modulationRelease:
            return within (releaseModEnv, -12000.0, 8000.0);
        case Sf2Value::modulationEnvelopeToPitch:
            return within (modEnvToPitch, -12000.0, 12000.0);
        case Sf2Value::modulationEnvelopeToCutoff:
            return within (modEnvToFilterFc, -12000.0, 12000.0);
        case Sf2Value::modulationLfoDelay:
            return within (delayModLfo, -12000.0, 5000.0);
        case Sf2Value::modulationLfoFrequency:
            return within (freqModLfo, -16000.0, 4500.0);
        case Sf2Value::modulationLfoToPitch:
            return within (modLfoToPitch, -12000.0, 12000.0);
        case Sf2Value::modulationLfoToCutoff:
            return within (modLfoToFilterFc, -12000.0, 12000.0);
        case Sf2Value::modulationLfoToVolume:
            return within (modLfoToVolume, -960.0, 960.0);
        case Sf2Value::vibratoDelay:
            return within (delayVibLfo, -12000.0, 5000.0);
        case Sf2Value::vibratoFrequency:
            return within (freqVibLfo, -16000.0, 4500.0);
        case Sf2Value::vibratoToPitch:
            return within (vibLfoToPitch, -12000.0, 12000.0);
        case Sf2Value::count:
            break;
    }
    return 0.0;
}

Sf2BandValue sf2BandValue (const Sf2ZoneSound& s, Sf2Value v, const Sf2Band& band)
{
    const auto centre = band.centre();
    Sf2BandValue result;
    result.centre = sf2ValueAt (s, v, centre);
    if (!followsTheNote (s, v))
        return result;

    const auto trait = traitOf (v);
    const auto f = [&] (int key, int velocity) { return sf2ValueAt (s, v, { key, velocity }); };
    if (trait.keyLinear && band.keyHigh > band.keyLow)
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

std::vector<Sf2Band> sf2ZoneBands (const Sf2ZoneSound& s, const Sf2Band& whole)
{
    std::vector<Measure> measures;
    const auto add = [&] (Trait trait, const std::function<double (const Sf2Note&)>& f)
    {
        Measure m;
        m.trait = trait;
        m.trait.tolerance *= 0.98; // room for the rounding of the written values
        m.grid = gridOf (whole, f);
        m.velocityExactEverywhere = true;
        for (int k = whole.keyLow; k <= whole.keyHigh && m.velocityExactEverywhere; ++k)
            m.velocityExactEverywhere = velocityExact (m, k, whole.velocityLow, whole.velocityHigh);
        measures.push_back (std::move (m));
    };

    for (int i = 0; i < (int)Sf2Value::count; ++i)
    {
        const auto v = (Sf2Value)i;
        if (followsTheNote (s, v))
            add (traitOf (v), [&s, v] (const Sf2Note& note) { return sf2ValueAt (s, v, note); });
    }

    // A controller's route whose amount the note scales: one amount per band.
    for (size_t i = 0; i < s.modulators.size(); ++i)
    {
        const auto& m = s.modulators[i];
        if (!sf2ControllerRoute (m, {}) || !sf2NoteSourceValue (m.amountSource, {}) || (m.amountSource & 0x7f) == 0)
            continue;
        const auto trait =
            traitOf (m.destination == initialAttenuation ? Sf2Value::attenuation : Sf2Value::filterCutoff);
        add ({ trait.tolerance, Form::none, false },
             [&m] (const Sf2Note& note) { return sf2ControllerRoute (m, note)->amount; });
    }

    if (measures.empty())
        return { whole };

    std::vector<Sf2Band> bands;
    const auto keyRuns =
        greedyRuns (whole.keyLow, whole.keyHigh,
                    [&] (int a, int b)
                    {
                        return std::all_of (measures.begin(), measures.end(),
                                            [&] (const Measure& m) { return keyBandHolds (m, a, b, whole); });
                    });
    for (const auto& [keyFrom, keyTo] : keyRuns)
    {
        const auto velocityRuns =
            greedyRuns (whole.velocityLow, whole.velocityHigh,
                        [&, a = keyFrom, b = keyTo] (int c, int d)
                        {
                            return std::all_of (measures.begin(), measures.end(),
                                                [&] (const Measure& m) { return velocityBandHolds (m, a, b, c, d); });
                        });
        for (const auto& [velocityFrom, velocityTo] : velocityRuns)
            bands.push_back ({ keyFrom, keyTo, velocityFrom, velocityTo });
    }
    return bands;
}
} // namespace orvella::engine
