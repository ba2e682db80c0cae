#include "Document/SfzGroupKeys.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvella
{
juce::String makeGroupKey (int number)
{
    return juce::String (groupKeyPrefix) + juce::String (std::max (number, 1));
}

int parseGroupKey (const juce::String& name)
{
    const auto text = name.trim();

    if (!text.startsWith (groupKeyPrefix))
        return 0;

    const auto digits = text.substring ((int)std::strlen (groupKeyPrefix));

    if (digits.isEmpty() || !digits.containsOnly ("0123456789"))
        return 0;

    // Saturate instead of overflowing on absurdly long digit runs.
    long long value = 0;
    for (auto c : digits)
    {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }

    return value < 1 ? 0 : (int)value;
}

juce::String makeNoteKey (int note)
{
    return juce::String (noteKeyPrefix) + juce::String (note);
}

} // namespace orvella
