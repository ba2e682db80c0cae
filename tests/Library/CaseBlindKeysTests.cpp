#include "Library/CaseBlindKeys.h"

#include <gtest/gtest.h>

using namespace orvella::library;

namespace
{
int sign (int value)
{
    return (value > 0) - (value < 0);
}
} // namespace

// The keys must answer exactly as juce::String does, for ASCII and for other letters.
TEST (CaseBlindKeys, OrderAndMatchAsJuceStringsDo)
{
    const char* texts[] = { "",          "a",         "A",           "b",          "_",          "Z",
                            "a_b",       "aB",        "Ab",          "abc",        "ab",         "/lib/Bank/P1.sfz",
                            "/lib/bank/p1.SFZ",       "/lib/Bank2/x.sfz",        "Äpfel",      "äpfel",
                            "Zebra",     "Straße",    "STRASSE",     "Σίσυφος",    "σίσυφος",    "Ωmega",
                            "omega",     "日本語",    "9lives",      "~tilde",     "[bracket]" };

    for (const auto* x : texts)
        for (const auto* y : texts)
        {
            const auto a = juce::String::fromUTF8 (x), b = juce::String::fromUTF8 (y);
            EXPECT_EQ (sign (caseBlindSortKey (a).compare (caseBlindSortKey (b))), sign (a.compareIgnoreCase (b)))
                << x << " / " << y;
            EXPECT_EQ (lowerCaseKey (a) == lowerCaseKey (b), a.toLowerCase() == b.toLowerCase()) << x << " / " << y;
        }

    EXPECT_EQ (lowerCaseKey (juce::String::fromUTF8 ("/Lib/ÄPFEL.SFZ")), juce::String::fromUTF8 ("/Lib/ÄPFEL.SFZ").toLowerCase().toStdString());
}
