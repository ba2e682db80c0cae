#pragma once

#include "FX/EffectTypes.h"

namespace orvella::fx
{
/** How an editor shows and types a parameter's value. The numbers are part of the editor's contract. */
enum class EffectParameterUnit : int
{
    plain = 0,
    percentage = 1, // a 0..1 range is shown times 100
    frequency = 2,
    milliseconds = 3,
    seconds = 4,
    decibels = 5,
    onOff = 6,
    choice = 7
};

/** One parameter of an effect: its stored identifier (effect rack opcodes, defaults file), what the
    editors show, and the range the processors clamp to. Tables are static and never change. */
struct EffectParameterDescriptor
{
    const char* identifier = "";
    const char* label = "";
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    EffectParameterUnit unit = EffectParameterUnit::plain;
    float skewCentre = 0.0f; // the value at mid-travel; skews the mapping only when strictly inside the range
    int decimals = 0;        // for frequencies and milliseconds; 0 shows the compact form
    const char* const* choiceNames = nullptr;
    int numChoices = 0;
};

/** A view of one effect's descriptor table, in parameter order. Empty for none and unknown types. */
struct EffectParameterTable
{
    const EffectParameterDescriptor* descriptors = nullptr;
    int size = 0;

    bool empty() const noexcept { return size == 0; }
    const EffectParameterDescriptor* begin() const noexcept { return descriptors; }
    const EffectParameterDescriptor* end() const noexcept { return descriptors + size; }
    const EffectParameterDescriptor& operator[] (int index) const noexcept { return descriptors[index]; }
};

/** Any thread, never fails: 6 descriptors for most effects, 25 for the equaliser, none otherwise. */
EffectParameterTable getEffectParameterDescriptors (EffectType type) noexcept;

/** The table's default values in order, 0 beyond the table; all 0 for none and unknown types. */
EffectParameterValues getDefaultEffectParameters (EffectType type) noexcept;

/** The index of a parameter identifier in a type's table (exact match), or -1. */
int findEffectParameterIndex (EffectType type, const char* identifier) noexcept;

constexpr int numEqBands = 6;
constexpr int eqOutputParameterIndex = 24; // after six bands of {on, frequency, gain, Q}

struct EqBandSettings
{
    bool on = true;
    float frequencyHz = 1000.0f;
    float gainDb = 0.0f;
    float q = 0.63f;
};

/** The equaliser's parameters as bands; see eqSettingsFromParameters. */
struct EqSettings
{
    std::array<EqBandSettings, numEqBands> bands {};
    float outputGainDb = 0.0f;
};

/** Reads the 25 equaliser values: a band is on at 0.5 or more; frequency, gain, Q and output gain
    are clamped to 20..20000 Hz, -24..24 dB, 0.2..10 and -24..24 dB. A non-finite value gives the
    parameter's default. Real-time safe. */
EqSettings eqSettingsFromParameters (const EffectParameterValues& values) noexcept;
EqSettings eqSettingsFromParameters (const float* values) noexcept;
} // namespace orvella::fx
