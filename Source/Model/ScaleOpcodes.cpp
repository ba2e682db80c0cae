#include "Model/ScaleOpcodes.h"

#include "Document/OpcodesFormatting.h"
#include "Document/SfzValueParsers.h"

#include <cmath>

namespace orvella::sfz
{
namespace
{
const char* const centsOpcode = "kelvane_scale_cents";
const char* const noteCentsOpcode = "kelvane_scale_note_cents";
const char* const keyOpcode = "kelvane_scale_key";

/** Splits at commas outside single or double quotes. */
juce::StringArray splitList (const juce::String& text)
{
    juce::StringArray pieces;
    juce::String current;
    juce::juce_wchar quote = 0;

    for (auto character : text)
    {
        if (quote != 0)
        {
            if (character == quote)
                quote = 0;
        }
        else if (character == '"' || character == '\'')
        {
            quote = character;
        }
        else if (character == ',')
        {
            pieces.add (current);
            current.clear();
            continue;
        }

        current += juce::String::charToString (character);
    }

    pieces.add (current);
    return pieces;
}

template <size_t size> std::array<double, size> parseList (const juce::String& text, bool clampToSemitone)
{
    std::array<double, size> values{};
    const auto pieces = splitList (text);

    for (int i = 0; i < juce::jmin ((int)size, pieces.size()); ++i)
    {
        const auto piece = unquoteOpcodeValue (pieces[i]);

        if (piece.isEmpty())
            continue;

        const auto value = piece.getDoubleValue();

        if (std::isfinite (value))
            values[(size_t)i] = clampToSemitone ? juce::jlimit (-100.0, 100.0, value) : value;
    }

    return values;
}

template <size_t size> juce::String joinFixed (const std::array<double, size>& values, bool clampToSemitone)
{
    juce::StringArray parts;

    for (auto value : values)
        parts.add (formatFixed (clampToSemitone ? juce::jlimit (-100.0, 100.0, value) : value, 3));

    return parts.joinIntoString (",");
}

SfzSection* firstGlobal (SfzDocument& document)
{
    for (auto& section : document.sections)
        if (section.type == SfzSectionType::Global)
            return &section;

    return nullptr;
}
} // namespace

std::array<double, 12> parsePitchClassCents (const juce::String& text)
{
    return parseList<12> (text, true);
}

std::array<double, 128> parseNoteCents (const juce::String& text)
{
    return parseList<128> (text, false);
}

bool writeScaleOpcodes (SfzDocument& document, const MicrotuningScale& scale)
{
    if (document.sections.empty())
        return false;

    auto* global = firstGlobal (document);

    if (!scale.isActive())
    {
        if (global != nullptr)
            for (auto* name : { centsOpcode, noteCentsOpcode, keyOpcode })
                global->removeOpcode (name);

        return true;
    }

    if (global == nullptr)
        global = &document.insertSection (0, SfzSectionType::Global, 0);

    global->setOpcode (centsOpcode, joinFixed (scale.pitchClassCents, true));

    if (scale.perNote)
        global->setOpcode (noteCentsOpcode, joinFixed (scale.noteCents, false));
    else
        global->removeOpcode (noteCentsOpcode);

    global->setOpcode (keyOpcode, juce::String (juce::jlimit (0, 127, scale.key)));
    return true;
}

MicrotuningScale readMicrotuningScale (const SfzDocument& document)
{
    MicrotuningScale scale;

    for (const auto& section : document.sections)
    {
        if (section.type != SfzSectionType::Global)
            continue;

        if (!section.hasOpcode (centsOpcode) && !section.hasOpcode (noteCentsOpcode))
            return scale;

        if (section.hasOpcode (centsOpcode))
            scale.pitchClassCents = parsePitchClassCents (section.getOpcode (centsOpcode));

        if (section.hasOpcode (noteCentsOpcode))
        {
            scale.noteCents = parseNoteCents (section.getOpcode (noteCentsOpcode));
            scale.perNote = true;
        }

        scale.enabled = scale.isActive();

        if (section.hasOpcode (keyOpcode))
            if (const auto key = parseNoteNumber (section.getOpcode (keyOpcode)))
                scale.key = juce::jlimit (0, 127, *key);

        return scale;
    }

    return scale;
}
} // namespace orvella::sfz
