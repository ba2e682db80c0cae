#include "Model/EnvelopeOpcodes.h"

#include "Document/OpcodesFormatting.h"

#include <array>
#include <cmath>

namespace orvella::sfz
{
juce::String envelopePrefix (int envelopeNumber)
{
    // Readers build names from these hundreds of times per section: share the texts.
    static const auto table = []
    {
        std::array<juce::String, 100> texts;
        for (int i = 1; i < 100; ++i)
            texts[(size_t)i] = "eg" + twoDigits (i) + "_";
        return texts;
    }();

    return table[(size_t)juce::jlimit (1, 99, envelopeNumber)];
}

juce::String envelopeTargetOpcode (const EnvelopeTarget& target)
{
    static const char* const words[] = { "amplitude", "cutoff", "cutoff2", "pitch" };
    const auto word = target.target >= 0 && target.target <= 3 ? words[target.target] : words[0];
    return envelopePrefix (target.index) + word;
}

double readNumberOr (const SfzSection& section, const juce::String& name, double fallback)
{
    if (!section.hasOpcode (name))
        return fallback;

    if (const auto value = parseDouble (section.getOpcode (name)); value && std::isfinite (*value))
        return *value;

    return fallback;
}

bool hasEnvelope (const SfzSection& section, int envelopeNumber)
{
    return section.hasOpcode (envelopePrefix (envelopeNumber) + "points");
}

void removeEnvelope (SfzSection& section, int envelopeNumber)
{
    const auto prefix = envelopePrefix (envelopeNumber);
    juce::StringArray names;

    for (const auto& opcode : section.opcodes)
        if (opcode.name.startsWith (prefix))
            names.addIfNotAlreadyThere (opcode.name);

    if (!names.isEmpty())
        section.removeOpcodes (names);
}

void writeEnvelope (SfzSection& section, const EnvelopeTarget& target, const GroupRuntimeSettings::Envelope& e)
{
    removeEnvelope (section, target.index);

    const auto prefix = envelopePrefix (target.index);
    const auto number = [] (double value) { return formatNumber (value, 6); };

    section.setOpcode (envelopeTargetOpcode (target), number (target.depth));
    section.setOpcode (prefix + "points", "6");
    section.setOpcode (prefix + "sustain", "4");

    const double times[] = { e.delay, e.attack, e.hold, e.decay1, e.decay2, e.release };
    const double levels[] = { 0.0, 1.0, 1.0, juce::jlimit (0.0, 1.0, e.sustain1), juce::jlimit (0.0, 1.0, e.sustain2),
                              0.0 };

    for (int k = 0; k < 6; ++k)
    {
        section.setOpcode (prefix + "time" + juce::String (k), number (juce::jmax (0.0, times[k])));
        section.setOpcode (prefix + "level" + juce::String (k), number (levels[k]));
    }

    const auto shape = [&] (int point, double value)
    { section.setOpcode (prefix + "shape" + juce::String (point), number (juce::jlimit (-9.0, 9.0, value))); };

    shape (1, e.attackShape);
    shape (3, e.decay1Shape);
    shape (4, e.decay2Shape);
    shape (5, e.releaseShape);
}

void readEnvelope (const SfzSection& section, const EnvelopeTarget& target, GroupRuntimeSettings::Envelope& e,
                   double* depth)
{
    if (!hasEnvelope (section, target.index))
        return;

    const auto prefix = envelopePrefix (target.index);
    const auto time = [&] (int point, double current)
    { return juce::jmax (0.0, readNumberOr (section, prefix + "time" + juce::String (point), current)); };
    const auto level = [&] (int point, double current)
    { return juce::jlimit (0.0, 1.0, readNumberOr (section, prefix + "level" + juce::String (point), current)); };
    const auto shape = [&] (int point)
    { return juce::jlimit (-9.0, 9.0, readNumberOr (section, prefix + "shape" + juce::String (point), 0.0)); };

    e.delay = time (0, e.delay);
    e.attack = time (1, e.attack);
    e.hold = time (2, e.hold);
    e.decay1 = time (3, e.decay1);
    e.decay2 = time (4, e.decay2);
    e.release = time (5, e.release);
    e.sustain1 = level (3, e.sustain1);
    e.sustain2 = level (4, e.sustain2);
    e.attackShape = shape (1);
    e.decay1Shape = shape (3);
    e.decay2Shape = shape (4);
    e.releaseShape = shape (5);

    if (depth != nullptr)
        *depth = readNumberOr (section, envelopeTargetOpcode (target), target.depth);
}
} // namespace orvella::sfz
