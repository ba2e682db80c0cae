#include "Model/StandardCurves.h"

#include "Document/SfzValueParsers.h"

#include <algorithm>
#include <cmath>

namespace orvella
{
float ControllerCurve::at (double fraction) const noexcept
{
    const auto position = std::isfinite (fraction) ? std::clamp (fraction, 0.0, 1.0) * 127.0 : 0.0;
    const auto step = std::min (126, (int)position);
    const auto t = (float)(position - step);
    return points[(size_t)step] + (points[(size_t)step + 1] - points[(size_t)step]) * t;
}

namespace sfz
{
namespace
{
template <typename Shape>
ControllerCurve curveOf (int number, Shape&& shape)
{
    ControllerCurve curve;
    curve.number = number;
    for (int i = 0; i < 128; ++i)
        curve.points[(size_t)i] = (float)shape (i / 127.0);
    return curve;
}
} // namespace

std::optional<ControllerCurve> builtInCurve (int number)
{
    switch (number)
    {
        case 0: return curveOf (0, [] (double x) { return x; });
        case 1: return curveOf (1, [] (double x) { return 2.0 * x - 1.0; });
        case 2: return curveOf (2, [] (double x) { return 1.0 - x; });
        case 3: return curveOf (3, [] (double x) { return 1.0 - 2.0 * x; });
        case 4: return curveOf (4, [] (double x) { return x * x; });
        case 5: return curveOf (5, [] (double x) { return std::sqrt (x); });
        case 6: return curveOf (6, [] (double x) { return std::sqrt (1.0 - x); });
        default: break;
    }
    return std::nullopt;
}

std::optional<ControllerCurve> readCurveHeader (const SfzSection& header)
{
    const auto index = parseInteger (header.getOpcode ("curve_index"));
    if (!index || *index < 0 || *index > 255)
        return std::nullopt;

    std::array<std::optional<float>, 128> set{};
    for (const auto& opcode : header.opcodes)
    {
        const auto& name = opcode.name;
        if (name.length() < 2 || name[0] != 'v' || !name.substring (1).containsOnly ("0123456789"))
            continue;
        const auto step = name.substring (1).getIntValue();
        const auto value = parseDouble (opcode.value);
        if (step >= 0 && step <= 127 && value && std::isfinite (*value))
            set[(size_t)step] = (float)*value;
    }
    if (!set.front())
        set.front() = 0.0f;
    if (!set.back())
        set.back() = 1.0f;

    ControllerCurve curve;
    curve.number = *index;
    int last = 0;
    for (int i = 1; i < 128; ++i)
    {
        if (!set[(size_t)i])
            continue;
        const auto from = *set[(size_t)last], to = *set[(size_t)i];
        for (int j = last; j <= i; ++j)
            curve.points[(size_t)j] = from + (to - from) * (float)(j - last) / (float)(i - last);
        last = i;
    }
    return curve;
}

std::map<int, ControllerCurve> readStandardCurves (const SfzDocument& document)
{
    std::map<int, ControllerCurve> curves;
    for (int number = 0; number <= 6; ++number)
        curves[number] = *builtInCurve (number);
    for (const auto& section : document.sections)
        if (section.type == SfzSectionType::Unknown && section.headerName.equalsIgnoreCase ("curve"))
            if (auto curve = readCurveHeader (section))
                curves[curve->number] = *curve;
    return curves;
}
} // namespace sfz
} // namespace orvella
