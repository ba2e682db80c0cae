#pragma once

#include "FX/Nam/NamActivation.h"
#include "FX/Nam/NamModel.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace orvella::fx::namConfig
{
/** Readers of configuration fields; each fails (false, reason in error) on a missing field, a
    wrong type or a value outside [minimum, maximum]. */
bool readInt (const nlohmann::json& object, const char* key, int minimum, int maximum, int& value, juce::String* error);
bool readBool (const nlohmann::json& object, const char* key, bool& value, juce::String* error);
bool readBoolOr (const nlohmann::json& object, const char* key, bool fallback, bool& value, juce::String* error);
bool readActivation (const nlohmann::json& object, const char* key, NamActivation& value, juce::String* error);
bool readIntList (const nlohmann::json& object, const char* key, int minimum, int maximum, size_t maximumCount,
                  std::vector<int>& values, juce::String* error);

bool fail (juce::String* error, const juce::String& text);

/** Reads the flat weight list in order; the caller has checked the total count beforehand. */
class WeightReader
{
public:
    explicit WeightReader (const std::vector<float>& w) : weights (w) {}

    float next() noexcept { return weights[position++]; }

    /** rows x cols, stored row after row. */
    Eigen::MatrixXf matrix (int rows, int cols)
    {
        Eigen::MatrixXf m (rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m (r, c) = next();
        return m;
    }

    Eigen::VectorXf vector (int size)
    {
        Eigen::VectorXf v (size);
        for (int i = 0; i < size; ++i)
            v (i) = next();
        return v;
    }

    /** A convolution weight of shape (out, in, kernel): one out x in matrix per tap. */
    std::vector<Eigen::MatrixXf> convolution (int out, int in, int kernel)
    {
        std::vector<Eigen::MatrixXf> taps ((size_t) kernel, Eigen::MatrixXf (out, in));
        for (int o = 0; o < out; ++o)
            for (int i = 0; i < in; ++i)
                for (int k = 0; k < kernel; ++k)
                    taps[(size_t) k] (o, i) = next();
        return taps;
    }

    size_t used() const noexcept { return position; }

private:
    const std::vector<float>& weights;
    size_t position = 0;
};

bool checkWeightCount (const NamModelFile& file, long long expected, juce::String* error);
bool checkStateBudget (long long floats, juce::String* error);
bool checkComputeBudget (long long multiplyAddsPerSample, juce::String* error);

std::unique_ptr<NamModel> createLinear (const NamModelFile& file, juce::String* error);
std::unique_ptr<NamModel> createConvNet (const NamModelFile& file, juce::String* error);
std::unique_ptr<NamModel> createLstm (const NamModelFile& file, juce::String* error);
std::unique_ptr<NamModel> createWaveNet (const NamModelFile& file, juce::String* error);
} // namespace orvella::fx::namConfig
