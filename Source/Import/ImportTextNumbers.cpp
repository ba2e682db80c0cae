#include "Import/ImportTextNumbers.h"

#include <cmath>
#include <limits>

namespace orvella::engine
{
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';

    constexpr long long limit = (long long)std::numeric_limits<int>::max() + 1;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (*p - '0'));

    value = negative ? -value : juce::jmin (value, limit - 1);
    return (int)value;
}

double finiteNumber (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

int roundToIntClamped (double value)
{
    if (std::isnan (value))
        return 0;

    const auto limited = juce::jlimit ((double)std::numeric_limits<int>::min(), (double)std::numeric_limits<int>::max(),
                                       std::round (value));
    return (int)limited;
}
} // namespace orvella::engine
