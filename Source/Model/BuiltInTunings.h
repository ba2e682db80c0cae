#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace orvella
{
/** One ready-made tuning of the microtuning page's chooser. Program data: the table never changes. */
struct BuiltInTuning
{
    int id = 0; // 1..20, also the chooser's item id
    const char* name = "";
    std::array<double, 12> cents{}; // offsets from equal temperament, index 0 on the reference key
    /** Degrees in cents, first 0, last the period. Exactly 13 entries keep the twelve-key map;
        any other length makes the page step through the degrees key by key. */
    std::vector<double> degrees;
};

/** The 20 tunings in id order. Any thread; built on first use. */
const std::vector<BuiltInTuning>& getBuiltInTunings();

/** The tuning of an id, or none. */
std::optional<BuiltInTuning> findBuiltInTuning (int id);

/** 1 for "Equal", else the id of the first tuning whose name matches exactly (case-sensitive), else 0. */
int findBuiltInTuningIdByName (const juce::String& name);

/** steps + 1 entries i x period / steps. */
std::vector<double> makeEqualDivisionDegrees (double period, int steps);

/** 0, 100 + c1, 200 + c2, ..., 1100 + c11, 1200. */
std::vector<double> degreesFromOffsets (const std::array<double, 12>& offsets);
} // namespace orvella
