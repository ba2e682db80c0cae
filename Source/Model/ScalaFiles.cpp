#include "Model/ScalaFiles.h"

#include "Model/BuiltInTunings.h"

#include "Library/RegularFileAccess.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvella
{
namespace
{
struct LeadingNumber
{
    double value = 0.0;
    bool finite = true;
};

bool startsWithIgnoringCase (juce::String::CharPointerType p, const char* word)
{
    for (; *word != 0; ++word, ++p)
        if (juce::CharacterFunctions::toLowerCase (*p) != (juce::juce_wchar)*word)
            return false;
    return true;
}

// The number a text starts with (sign, digits, point, exponent), 0 when it starts with none.
// "nan", "inf" and numbers beyond a double's range are reported as not finite, so that no
// reader lets them into a scale.
LeadingNumber readLeadingNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    auto start = p;
    if (*p == '+' || *p == '-')
        ++p;

    if (startsWithIgnoringCase (p, "nan") || startsWithIgnoringCase (p, "inf"))
        return { 0.0, false };

    int digits = 0;
    while (p.isDigit())
        ++p, ++digits;
    if (*p == '.')
    {
        ++p;
        while (p.isDigit())
            ++p, ++digits;
    }
    if (digits == 0)
        return {};

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (q.isDigit())
        {
            while (q.isDigit())
                ++q;
            p = q;
        }
    }

    auto number = juce::String (start, p).toStdString();
    if (!number.empty() && number.front() == '+')
        number.erase (0, 1);

    double value = 0.0;
    const auto [end, code] = std::from_chars (number.data(), number.data() + number.size(), value);
    juce::ignoreUnused (end);
    if (code == std::errc::result_out_of_range || !std::isfinite (value))
        return { 0.0, false };
    return { code == std::errc() ? value : 0.0, true };
}

int floorDivide (std::int64_t a, std::int64_t b)
{
    auto q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return (int)q;
}

double degreeCents (const std::vector<double>& degrees, std::int64_t degree)
{
    const auto steps = (std::int64_t)degrees.size() - 1;
    if (degree <= 0 || steps <= 0)
        return 0.0;

    const auto octaves = degree / steps;
    const auto rest = degree % steps;
    return (double)octaves * degrees.back() + (rest != 0 ? degrees[(size_t)rest] : 0.0);
}

double kbmNoteCents64 (const KbmMapping& m, std::int64_t note)
{
    const std::int64_t k = note - (std::int64_t)m.middleNote;
    const std::int64_t size = std::max (1, m.mapSize);
    const std::int64_t octave = floorDivide (k, size);
    const auto position = (size_t)(k - octave * size);

    if (position >= m.mapping.size() || !m.mapping[position].has_value())
        return 100.0 * (double)k;

    const auto octaveCents = degreeCents (m.degrees, m.formalOctaveDegree);
    return (double)octave * octaveCents + degreeCents (m.degrees, *m.mapping[position]);
}

} // namespace

juce::StringArray readScalaLines (const juce::File& file, bool firstLineIsDescription)
{
    juce::StringArray lines;
    juce::MemoryBlock bytes;
    if (!library::readRegularFile (file, bytes, maxScalaFileBytes))
        return lines;

    const auto text = juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize());
    juce::StringArray raw;
    raw.addLines (text);

    auto descriptionWanted = firstLineIsDescription;
    for (auto line : raw)
    {
        const auto comment = line.trimStart().startsWithChar ('!');
        const auto bang = line.indexOfChar ('!');
        if (bang >= 0)
            line = line.substring (0, bang);
        line = line.trim();
        if (line.isNotEmpty() || (descriptionWanted && !comment))
        {
            lines.add (line);
            descriptionWanted = false;
        }
    }
    return lines;
}

juce::String firstScalaToken (const juce::String& line)
{
    juce::StringArray tokens;
    tokens.addTokens (line.trim(), " \t", "\"'");
    tokens.removeEmptyStrings();
    return tokens.isEmpty() ? juce::String() : tokens[0].trim();
}

std::optional<int> parseScalaInteger (const juce::String& line)
{
    const auto token = firstScalaToken (line);
    if (token.isEmpty())
        return std::nullopt;

    const auto text = token.toStdString();
    int value = 0;
    const auto [end, code] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (code != std::errc() || end != text.data() + text.size())
        return std::nullopt;

    // Only the canonical text: no leading zeros, no "-0".
    if (juce::String (value) != token)
        return std::nullopt;
    return value;
}

std::optional<double> parseScalaInterval (const juce::String& line)
{
    const auto token = firstScalaToken (line);
    if (token.isEmpty())
        return std::nullopt;

    const auto slash = token.indexOfChar ('/');
    if (slash < 0 && token.containsChar ('.'))
    {
        const auto cents = readLeadingNumber (token);
        if (!cents.finite)
            return std::nullopt;
        return cents.value;
    }

    if (slash < 0)
    {
        // A whole number is a ratio over 1: "2" is the octave, not 2 cents.
        auto digits = token.trimStart();
        if (digits.startsWithChar ('+') || digits.startsWithChar ('-'))
            digits = digits.substring (1);
        if (!juce::CharacterFunctions::isDigit (digits[0]))
            return readLeadingNumber (token).finite ? std::optional<double> (0.0) : std::nullopt;

        const auto ratio = readLeadingNumber (token);
        if (!ratio.finite || ratio.value <= 0.0)
            return std::nullopt;
        const auto cents = 1200.0 * std::log2 (ratio.value);
        if (!std::isfinite (cents))
            return std::nullopt;
        return cents;
    }

    const auto numerator = readLeadingNumber (token.substring (0, slash).trim());
    const auto denominator = readLeadingNumber (token.substring (slash + 1).trim());
    if (!numerator.finite || !denominator.finite || numerator.value <= 0.0 || denominator.value <= 0.0)
        return std::nullopt;

    const auto cents = 1200.0 * std::log2 (numerator.value / denominator.value);
    if (!std::isfinite (cents))
        return std::nullopt;
    return cents;
}

std::optional<std::vector<double>> parseSclDegrees (const juce::StringArray& lines, juce::String& error)
{
    if (lines.size() < 3)
    {
        error = scala_texts::sclTooFewLines;
        return std::nullopt;
    }

    const auto count = parseScalaInteger (lines[1]);
    if (!count.has_value() || *count < 1)
    {
        error = scala_texts::sclInvalidCount;
        return std::nullopt;
    }

    // In 64 bits: a count near INT_MAX must not wrap past the line count.
    if ((std::int64_t)lines.size() < (std::int64_t)*count + 2)
    {
        error = scala_texts::sclEndedEarly;
        return std::nullopt;
    }

    std::vector<double> degrees;
    degrees.reserve ((size_t)*count + 1);
    degrees.push_back (0.0);
    for (int i = 2; i < *count + 2; ++i)
    {
        const auto interval = parseScalaInterval (lines[i]);
        if (!interval.has_value())
        {
            error = scala_texts::sclInvalidInterval;
            return std::nullopt;
        }
        degrees.push_back (*interval);
    }
    return degrees;
}

ScaleFileResult readSclFile (const juce::File& file, const MicrotuningScale& base)
{
    ScaleFileResult result{ base, {} };
    const auto degrees = parseSclDegrees (readScalaLines (file, true), result.error);
    if (!degrees.has_value())
        return result;

    std::array<double, 12> cents{};
    if (degrees->size() == 13)
    {
        for (int i = 1; i < 12; ++i)
            cents[(size_t)i] = std::clamp ((*degrees)[(size_t)i] - 100.0 * i, -100.0, 100.0);
    }
    else
    {
        for (int i = 1; i < 12; ++i)
        {
            const double target = 100.0 * i;
            double best = 0.0;
            double bestDistance = -1.0;
            for (const auto d : *degrees)
                for (const auto candidate : { d - 1200.0, d, d + 1200.0 })
                {
                    const auto distance = std::abs (candidate - target);
                    if (bestDistance < 0.0 || distance < bestDistance)
                    {
                        best = candidate;
                        bestDistance = distance;
                    }
                }
            cents[(size_t)i] = std::clamp (best - target, -100.0, 100.0);
        }
    }

    auto& scale = result.scale;
    scale.pitchClassCents = cents;
    scale.degreeCents = *degrees;
    scale.perNote = false;
    scale.noteCents.fill (0.0);
    scale.enabled = scale.isActive();
    return result;
}

double kbmNoteCents (const KbmMapping& mapping, int note)
{
    return kbmNoteCents64 (mapping, note);
}

ScaleFileResult readKbmFile (const juce::File& file, const MicrotuningScale& base)
{
    ScaleFileResult result{ base, {} };
    const auto lines = readScalaLines (file);

    if (lines.size() < 4)
    {
        result.error = scala_texts::kbmNoMiddleNote;
        return result;
    }

    const auto middle = parseScalaInteger (lines[3]);
    if (!middle.has_value())
    {
        result.error = scala_texts::kbmInvalidMiddleNote;
        return result;
    }

    if (lines.size() < 7)
    {
        result.error = scala_texts::kbmTooFewFields;
        return result;
    }

    const auto mapSize = parseScalaInteger (lines[0]);
    const auto firstNote = parseScalaInteger (lines[1]);
    const auto lastNote = parseScalaInteger (lines[2]);
    const auto referenceNote = parseScalaInteger (lines[4]);
    const auto frequencyToken = firstScalaToken (lines[5]);
    const auto frequency = readLeadingNumber (frequencyToken);
    const auto formalOctave = parseScalaInteger (lines[6]);

    // The map size sizes the mapping table: refused above maxKbmMapSize before anything is allocated.
    if (!mapSize || !firstNote || !lastNote || !referenceNote || !formalOctave || *mapSize < 1 ||
        *mapSize > maxKbmMapSize || frequencyToken.isEmpty() || !frequency.finite || frequency.value <= 0.0)
    {
        result.error = scala_texts::kbmInvalidFields;
        return result;
    }

    KbmMapping mapping;
    mapping.middleNote = *middle;
    mapping.mapSize = *mapSize;
    mapping.formalOctaveDegree = *formalOctave;
    mapping.degrees = base.degreeCents;
    if (mapping.degrees.size() < 2)
        mapping.degrees = degreesFromOffsets (base.pitchClassCents);

    if (!base.isActive() && mapping.degrees.size() <= 13)
    {
        result.error = scala_texts::kbmNeedsScale;
        return result;
    }

    mapping.mapping.assign ((size_t)*mapSize, std::nullopt);
    for (int i = 0; i < *mapSize && i + 7 < lines.size(); ++i)
    {
        const auto token = firstScalaToken (lines[i + 7]).toLowerCase();
        if (token == "x")
            continue;
        if (const auto degree = parseScalaInteger (token))
            mapping.mapping[(size_t)i] = *degree;
    }

    const auto reference = kbmNoteCents64 (mapping, *referenceNote);
    const auto shift = 1200.0 * std::log2 (frequency.value / 440.0);

    auto& scale = result.scale;
    for (int n = 0; n < 128; ++n)
        if (*firstNote <= n && n <= *lastNote)
            scale.noteCents[(size_t)n] = kbmNoteCents64 (mapping, n) - reference + shift - 100.0 * (n - 69);

    scale.perNote = true;
    scale.key = std::clamp (*middle, 0, 127);
    scale.degreeCents = mapping.degrees;
    scale.enabled = scale.isActive();
    return result;
}

juce::String formatSclCents (double cents)
{
    if (!std::isfinite (cents))
        cents = 0.0;

    const auto whole = std::round (cents);
    if (std::abs (cents - whole) < 1.0e-6)
        return juce::String ((juce::int64)whole) + ".0";

    auto text = juce::String (cents, 6);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text << "0";
    return text;
}

bool writeSclFile (const juce::File& file, const MicrotuningScale& scale, juce::String* error)
{
    if (error != nullptr)
        error->clear();

    if (file.getFullPathName().isEmpty())
    {
        if (error != nullptr)
            *error = scala_texts::sclNoExportFile;
        return false;
    }

    juce::StringArray lines{ "! " + file.getFileName(), "! Exported from Orvella", "Orvella microtuning" };
    const auto& degrees = scale.degreeCents;

    if (degrees.size() >= 2)
    {
        lines.add (juce::String ((int)degrees.size() - 1));
        lines.add ("!");
        for (size_t i = 1; i < degrees.size(); ++i)
            lines.add (" " + formatSclCents (degrees[i]));
    }
    else
    {
        lines.add ("12");
        lines.add ("!");
        for (int i = 1; i < 12; ++i)
        {
            const auto offset = scale.perNote ? scale.getNoteOffset (scale.key + i) - scale.getNoteOffset (scale.key)
                                              : scale.pitchClassCents[(size_t)i];
            lines.add (" " + formatSclCents (100.0 * i + offset));
        }
        lines.add (" 1200.0");
    }

    const auto text = lines.joinIntoString ("\r\n") + "\r\n";

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    const auto utf8 = text.toStdString();
    const bool written = temporary.getFile().replaceWithData (utf8.data(), utf8.size());

    // overwriteTargetFileWithTemporary retries the move (5 times, 100 ms apart); the temporary
    // file is deleted with its owner.
    if (!written || !temporary.overwriteTargetFileWithTemporary())
    {
        if (error != nullptr)
            *error = scala_texts::sclWriteFailed;
        return false;
    }
    return true;
}
} // namespace orvella
