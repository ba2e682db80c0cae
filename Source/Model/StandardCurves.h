#pragma once

#include "Document/SfzDocument.h"

#include <array>
#include <map>
#include <optional>

namespace orvella
{
/** The curve a controller goes through before it reaches what it moves, as a file Orvella did not
    write gives it (a `<curve>` header or one of the format's built-in curves): the value at each of
    the controller's 128 steps. A plain value, read on the audio thread through `at`. */
struct ControllerCurve
{
    int number = 0;
    std::array<float, 128> points{};

    /** The value at a fraction (0..1) of the controller's range, straight between its steps. */
    float at (double fraction) const noexcept;
};

namespace sfz
{
/** The format's built-in curves: 0 linear, 1 bipolar, 2 linear inverted, 3 bipolar inverted,
    4 concave, 5 the power fade-in, 6 the power fade-out; none for any other number. */
std::optional<ControllerCurve> builtInCurve (int number);

/** The curve of one `<curve>` header: its vNNN points, v000=0 and v127=1 where it sets none, straight
    between them; none without a curve_index of 0..255. */
std::optional<ControllerCurve> readCurveHeader (const SfzSection& header);

/** The curves a file can name, by number: the built-in ones with the file's headers over them. */
std::map<int, ControllerCurve> readStandardCurves (const SfzDocument& document);
} // namespace sfz
} // namespace orvella
