#include "Library/CaseBlindKeys.h"

namespace orvella::library
{
namespace
{
template <typename Fold> std::string foldedKey (const juce::String& text, char asciiFrom, char asciiTo, Fold fold)
{
    const auto* bytes = text.toRawUTF8();
    std::string key;
    bool ascii = true;

    for (const auto* p = bytes; *p != 0 && ascii; ++p)
        ascii = (unsigned char)*p < 0x80;

    if (ascii)
    {
        key.assign (bytes);

        for (auto& c : key)
            if (c >= asciiFrom && c <= asciiTo)
                c = (char)(c ^ 0x20);

        return key;
    }

    key.reserve (text.getNumBytesAsUTF8());
    char encoded[8];

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = fold (p.getAndAdvance());
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        juce::CharPointer_UTF8 (encoded).write (c);
        key.append (encoded, length);
    }

    return key;
}
} // namespace

std::string caseBlindSortKey (const juce::String& text)
{
    return foldedKey (text, 'a', 'z', [] (juce::juce_wchar c) { return juce::CharacterFunctions::toUpperCase (c); });
}

std::string lowerCaseKey (const juce::String& text)
{
    return foldedKey (text, 'A', 'Z', [] (juce::juce_wchar c) { return juce::CharacterFunctions::toLowerCase (c); });
}
} // namespace orvella::library
