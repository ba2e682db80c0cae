#include "FX/EffectParameters.h"

#include <cmath>
#include <cstring>

namespace orvella::fx
{
namespace
{
using Unit = EffectParameterUnit;

constexpr EffectParameterDescriptor reverbParameters[] = {
    { "late_pre", "Predelay", 0.0f, 500.0f, 50.0f, Unit::milliseconds, 100.0f, 0 },
    { "time", "Time", 0.1f, 12.0f, 3.3f, Unit::seconds, 2.5f, 0 },
    { "damp", "Damping", 0.0f, 1.0f, 0.35f, Unit::percentage, 0.0f, 0 },
    { "diff", "Diffusion", 0.0f, 1.0f, 0.7f, Unit::percentage, 0.0f, 0 },
    { "mod", "Modulation", 0.0f, 1.0f, 0.3f, Unit::percentage, 0.0f, 0 },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, Unit::percentage, 0.0f, 0 },
};

// Feedback stops short of 100 % so that a delay line can never build up without bound.
constexpr EffectParameterDescriptor delayParameters[] = {
    { "time", "Time", 1.0f, 2000.0f, 500.0f, Unit::milliseconds, 400.0f, 0 },
    { "difference", "Stereo", 0.0f, 100.0f, 10.0f, Unit::milliseconds, 20.0f, 0 },
    { "feedback", "Feedback", 0.0f, 95.0f, 35.0f, Unit::percentage, 0.0f, 0 },
    { "warmth", "Warmth", 0.0f, 12.0f, 3.0f, Unit::decibels, 0.0f, 0 },
    { "mod_amt", "Modulation", 0.0f, 1.0f, 0.1f, Unit::percentage, 0.0f, 0 },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, Unit::percentage, 0.0f, 0 },
};

#define ORVELLA_EQ_BAND(n, bandName, defaultHz)                                                   \
    { "eq" #n "_on", bandName " On", 0.0f, 1.0f, 1.0f, Unit::onOff, 0.0f, 0 },                   \
    { "eq" #n "_freq", bandName " Freq", 20.0f, 20000.0f, defaultHz, Unit::frequency, 1000.0f, 0 }, \
    { "eq" #n "_gain", bandName " Gain", -24.0f, 24.0f, 0.0f, Unit::decibels, 0.0f, 0 },          \
    { "eq" #n "_q", bandName " Q", 0.2f, 10.0f, 0.63f, Unit::plain, 1.0f, 0 }

constexpr EffectParameterDescriptor equaliserParameters[] = {
    ORVELLA_EQ_BAND (1, "Band 1", 80.0f),
    ORVELLA_EQ_BAND (2, "Band 2", 200.0f),
    ORVELLA_EQ_BAND (3, "Band 3", 500.0f),
    ORVELLA_EQ_BAND (4, "Band 4", 1250.0f),
    ORVELLA_EQ_BAND (5, "Band 5", 3500.0f),
    ORVELLA_EQ_BAND (6, "Band 6", 8000.0f),
    { "output", "Output", -24.0f, 24.0f, 0.0f, Unit::decibels, 0.0f, 0 },
};

#undef ORVELLA_EQ_BAND

constexpr EffectParameterDescriptor phaserParameters[] = {
    { "rate", "Rate", 0.05f, 10.0f, 1.5f, Unit::frequency, 1.5f, 1 },
    { "depth", "Depth", 0.0f, 1.0f, 0.5f, Unit::percentage, 0.0f, 0 },
    { "low", "Low Limit", 20.0f, 5000.0f, 150.0f, Unit::frequency, 400.0f, 0 },
    { "high", "High Limit", 200.0f, 20000.0f, 3600.0f, Unit::frequency, 3000.0f, 0 },
    { "feedback", "Feedback", 0.0f, 0.95f, 0.2f, Unit::percentage, 0.0f, 0 },
    { "width", "Width", 0.0f, 1.0f, 0.1f, Unit::percentage, 0.0f, 0 },
};

constexpr EffectParameterDescriptor chorusParameters[] = {
    { "rate", "Rate", 0.01f, 5.0f, 0.4f, Unit::frequency, 0.8f, 2 },
    { "depth", "Depth", 0.0f, 10.0f, 2.5f, Unit::milliseconds, 0.0f, 2 },
    { "delay", "Delay", 0.5f, 30.0f, 5.0f, Unit::milliseconds, 6.0f, 2 },
    { "phase", "Phase", 0.0f, 180.0f, 90.0f, Unit::plain, 0.0f, 0 },
    { "warmth", "Warmth", 0.0f, 12.0f, 3.0f, Unit::plain, 0.0f, 0 },
    { "mix", "Mix", 0.0f, 100.0f, 50.0f, Unit::percentage, 0.0f, 0 },
};

constexpr EffectParameterDescriptor compressorParameters[] = {
    { "threshold", "Threshold", -60.0f, 0.0f, -20.0f, Unit::decibels, 0.0f, 0 },
    { "ratio", "Ratio", 1.0f, 20.0f, 3.0f, Unit::plain, 4.0f, 0 },
    { "attack", "Attack", 0.1f, 100.0f, 2.0f, Unit::milliseconds, 10.0f, 1 },
    { "release", "Release", 10.0f, 2000.0f, 200.0f, Unit::milliseconds, 250.0f, 0 },
    { "makeup", "Makeup", 0.0f, 24.0f, 0.0f, Unit::decibels, 0.0f, 0 },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, Unit::percentage, 0.0f, 0 },
};

constexpr const char* amplifierModelNames[] = { "Model A", "Model B", "Model C", "Model D", "Model E", "Model F" };
constexpr int numAmplifierModels = (int) (sizeof (amplifierModelNames) / sizeof (amplifierModelNames[0]));

constexpr EffectParameterDescriptor amplifierParameters[] = {
    { "model", "Model", 0.0f, (float) (numAmplifierModels - 1), 0.0f, Unit::choice, 0.0f, 0, amplifierModelNames, numAmplifierModels },
    { "drive", "Input", -24.0f, 24.0f, 0.0f, Unit::decibels, 0.0f, 0 },
    { "low", "Low", -12.0f, 12.0f, 0.0f, Unit::decibels, 0.0f, 0 },
    { "mid", "Mid", -12.0f, 12.0f, 0.0f, Unit::decibels, 0.0f, 0 },
    { "high", "High", -12.0f, 12.0f, 0.0f, Unit::decibels, 0.0f, 0 },
    { "output", "Output", -24.0f, 24.0f, 0.0f, Unit::decibels, 0.0f, 0 },
};

template <size_t N>
constexpr EffectParameterTable tableOf (const EffectParameterDescriptor (&descriptors)[N]) noexcept
{
    static_assert (N <= (size_t) numEffectParameters, "an effect has at most numEffectParameters parameters");
    return { descriptors, (int) N };
}

static_assert (sizeof (equaliserParameters) / sizeof (equaliserParameters[0]) == (size_t) numEffectParameters);

float sanitised (float value, const EffectParameterDescriptor& descriptor) noexcept
{
    if (! std::isfinite (value))
        return descriptor.defaultValue;

    return value < descriptor.minimum ? descriptor.minimum : (value > descriptor.maximum ? descriptor.maximum : value);
}
} // namespace

EffectParameterTable getEffectParameterDescriptors (EffectType type) noexcept
{
    switch (type)
    {
        case EffectType::reverb:     return tableOf (reverbParameters);
        case EffectType::delay:      return tableOf (delayParameters);
        case EffectType::equaliser:  return tableOf (equaliserParameters);
        case EffectType::phaser:     return tableOf (phaserParameters);
        case EffectType::chorus:     return tableOf (chorusParameters);
        case EffectType::compressor: return tableOf (compressorParameters);
        case EffectType::amplifier:  return tableOf (amplifierParameters);
        case EffectType::none:
        default:                     return {};
    }
}

EffectParameterValues getDefaultEffectParameters (EffectType type) noexcept
{
    EffectParameterValues values {};
    const auto table = getEffectParameterDescriptors (type);

    for (int i = 0; i < table.size; ++i)
        values[(size_t) i] = table[i].defaultValue;

    return values;
}

int findEffectParameterIndex (EffectType type, const char* identifier) noexcept
{
    if (identifier == nullptr)
        return -1;

    const auto table = getEffectParameterDescriptors (type);

    for (int i = 0; i < table.size; ++i)
        if (std::strcmp (table[i].identifier, identifier) == 0)
            return i;

    return -1;
}

EqSettings eqSettingsFromParameters (const float* values) noexcept
{
    const auto table = tableOf (equaliserParameters);
    EqSettings settings;

    for (int band = 0; band < numEqBands; ++band)
    {
        const int first = band * 4;
        const float on = values[first];
        auto& out = settings.bands[(size_t) band];
        out.on = std::isfinite (on) ? on >= 0.5f : table[first].defaultValue >= 0.5f;
        out.frequencyHz = sanitised (values[first + 1], table[first + 1]);
        out.gainDb = sanitised (values[first + 2], table[first + 2]);
        out.q = sanitised (values[first + 3], table[first + 3]);
    }

    settings.outputGainDb = sanitised (values[eqOutputParameterIndex], table[eqOutputParameterIndex]);
    return settings;
}

EqSettings eqSettingsFromParameters (const EffectParameterValues& values) noexcept
{
    return eqSettingsFromParameters (values.data());
}
} // namespace orvella::fx
