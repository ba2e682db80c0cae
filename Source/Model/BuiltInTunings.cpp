#include "Model/BuiltInTunings.h"

#include <cmath>

namespace orvella
{
namespace
{
using Offsets = std::array<double, 12>;

BuiltInTuning makeTuningFromOffsets (int id, const char* name, const Offsets& offsets)
{
    return { id, name, offsets, degreesFromOffsets (offsets) };
}

std::vector<BuiltInTuning> buildTable()
{
    // 1200 log2 3: the tritave of the Bohlen-Pierce scale.
    constexpr double tritave = 1901.9550008653873;

    std::vector<BuiltInTuning> table;
    table.reserve (20);
    table.push_back ({ 1, "Equal Temperament 12-TET", {}, makeEqualDivisionDegrees (1200.0, 12) });
    table.push_back (makeTuningFromOffsets (
        2, "Pythagorean Tuning", { 0, 13.69, 3.91, 17.6, 7.82, -1.96, 11.73, 1.96, 15.64, 5.87, 19.55, 9.78 }));
    table.push_back (
        makeTuningFromOffsets (3, "Just Intonation Major",
                               { 0, 11.73, 3.91, 15.64, -13.69, -1.96, -9.78, 1.96, 13.69, -15.64, 17.6, -11.73 }));
    table.push_back (
        makeTuningFromOffsets (4, "Quarter-comma Meantone",
                               { 0, -23.46, -6.84, 10.26, -13.69, 3.42, -20.51, -3.42, -27.37, -10.26, 6.84, -17.1 }));
    table.push_back (makeTuningFromOffsets (5, "Werckmeister III", { 0, -10, -8, -6, -4, 0, -10, -2, -8, -6, -4, -2 }));
    table.push_back (makeTuningFromOffsets (
        6, "Kirnberger III", { 0, -9.78, -6.84, 5.87, -3.42, -1.96, -11.73, -3.91, -7.82, -1.71, 3.91, -5.87 }));
    table.push_back (makeTuningFromOffsets (
        7, "Vallotti", { 0, -5.87, -3.91, -1.96, -7.82, -1.96, -7.82, -1.96, -3.91, -5.87, 0, -9.78 }));
    table.push_back (makeTuningFromOffsets (
        8, "Young Temperament", { 0, -7.82, -5.87, -3.91, -7.82, -1.96, -9.78, -3.91, -5.87, -7.82, -1.96, -9.78 }));
    table.push_back ({ 9, "Arabic 24-TET / Quarter Tone", {}, makeEqualDivisionDegrees (1200.0, 24) });
    table.push_back ({ 10,
                       "Bohlen-Pierce",
                       { 0, 46.3, -7.4, 38.9, -14.8, 31.5, -22.1, 24.2, -29.5, 16.8, -36.9, 9.4 },
                       makeEqualDivisionDegrees (tritave, 13) });
    table.push_back (
        makeTuningFromOffsets (11, "Arabic Maqam Rast 12-note", { 0, 0, 0, 0, -50, 0, 0, 0, 0, 0, 0, -50 }));
    table.push_back (
        makeTuningFromOffsets (12, "Arabic Maqam Bayati 12-note", { 0, 50, 0, -50, 0, 0, 0, 0, -50, 0, 0, 0 }));
    table.push_back (
        makeTuningFromOffsets (13, "Arabic Maqam Hijaz 12-note", { 0, 0, -50, 0, 0, 0, 0, 0, 0, -50, 0, 0 }));
    table.push_back (
        makeTuningFromOffsets (14, "Arabic Maqam Saba 12-note", { 0, 50, 0, -50, -50, 0, 0, 0, -50, 0, 0, 0 }));
    table.push_back (
        makeTuningFromOffsets (15, "Turkish Makam Hicaz 12-note", { 0, 12, -10, 8, 0, 0, 0, 0, 8, -10, 0, 0 }));
    table.push_back (
        makeTuningFromOffsets (16, "Turkish Makam Ussak 12-note", { 0, 0, -20, 0, -55, 0, 0, 0, -20, 0, 0, -55 }));
    table.push_back (
        makeTuningFromOffsets (17, "Turkish Makam Segah 12-note", { 0, 0, 0, -35, 0, 0, 0, 0, -35, 0, 0, -35 }));
    table.push_back (
        makeTuningFromOffsets (18, "Israeli Ahava Rabbah 12-note", { 0, 0, -20, 0, 0, 0, 0, 0, 0, -20, 0, 0 }));
    table.push_back (
        makeTuningFromOffsets (19, "Israeli Misheberakh 12-note", { 0, 0, -20, 0, 0, 0, -20, 0, 0, -20, 0, 0 }));
    table.push_back (
        makeTuningFromOffsets (20, "Persian Dastgah Shur 12-note", { 0, 0, -35, 0, 0, 0, 0, 0, -35, 0, 0, -35 }));
    return table;
}
} // namespace

const std::vector<BuiltInTuning>& getBuiltInTunings()
{
    static const std::vector<BuiltInTuning> table = buildTable();
    return table;
}

std::optional<BuiltInTuning> findBuiltInTuning (int id)
{
    for (const auto& tuning : getBuiltInTunings())
        if (tuning.id == id)
            return tuning;
    return std::nullopt;
}

int findBuiltInTuningIdByName (const juce::String& name)
{
    if (name == "Equal")
        return 1;

    for (const auto& tuning : getBuiltInTunings())
        if (name == tuning.name)
            return tuning.id;
    return 0;
}

std::vector<double> makeEqualDivisionDegrees (double period, int steps)
{
    std::vector<double> degrees;
    if (steps < 1)
        return degrees;

    degrees.reserve ((size_t)steps + 1);
    for (int i = 0; i <= steps; ++i)
        degrees.push_back ((double)i * period / (double)steps);
    return degrees;
}

std::vector<double> degreesFromOffsets (const std::array<double, 12>& offsets)
{
    std::vector<double> degrees{ 0.0 };
    for (int i = 1; i < 12; ++i)
        degrees.push_back (100.0 * i + offsets[(size_t)i]);
    degrees.push_back (1200.0);
    return degrees;
}
} // namespace orvella
