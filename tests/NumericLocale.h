#pragma once

#include <clocale>
#include <cstdio>
#include <string>

namespace orvella::test
{
/** Sets LC_NUMERIC to a comma-decimal locale (as a host may) for the object's life and puts the old one
    back. Debian's locales-all (scripts/setup) provides it; active() says whether one was found. */
class CommaDecimalLocale
{
public:
    CommaDecimalLocale()
    {
        if (const auto* current = std::setlocale (LC_NUMERIC, nullptr))
            previous = current;
        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;

        char text[16] = {};
        std::snprintf (text, sizeof (text), "%.1f", 1.5);
        comma = std::string (text) == "1,5";
    }

    ~CommaDecimalLocale() { std::setlocale (LC_NUMERIC, previous.c_str()); }

    CommaDecimalLocale (const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator= (const CommaDecimalLocale&) = delete;

    /** True when printf writes "1,5" for 1.5 now. */
    bool active() const noexcept { return comma; }

private:
    std::string previous = "C";
    bool comma = false;
};
} // namespace orvella::test
