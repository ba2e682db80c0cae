#include "FX/Nam/NamConfig.h"

namespace orvella::fx::namConfig
{
bool fail (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

namespace
{
const nlohmann::json* field (const nlohmann::json& object, const char* key)
{
    if (! object.is_object())
        return nullptr;
    const auto it = object.find (key);
    return it == object.end() ? nullptr : &*it;
}

bool integerInRange (const nlohmann::json& value, int minimum, int maximum, int& out)
{
    if (value.is_number_integer())
    {
        const auto v = value.get<long long>();
        if (v < minimum || v > maximum)
            return false;
        out = (int) v;
        return true;
    }
    if (value.is_number_float())
    {
        const auto v = value.get<double>();
        if (! (v >= minimum && v <= maximum) || v != (double) (long long) v)
            return false;
        out = (int) v;
        return true;
    }
    return false;
}
} // namespace

bool readInt (const nlohmann::json& object, const char* key, int minimum, int maximum, int& value, juce::String* error)
{
    const auto* v = field (object, key);
    if (v == nullptr || ! integerInRange (*v, minimum, maximum, value))
        return fail (error, "The model's \"" + juce::String (key) + "\" is missing or out of range.");
    return true;
}

bool readBool (const nlohmann::json& object, const char* key, bool& value, juce::String* error)
{
    const auto* v = field (object, key);
    if (v == nullptr || ! v->is_boolean())
        return fail (error, "The model's \"" + juce::String (key) + "\" is missing or not true/false.");
    value = v->get<bool>();
    return true;
}

bool readBoolOr (const nlohmann::json& object, const char* key, bool fallback, bool& value, juce::String* error)
{
    if (field (object, key) == nullptr)
    {
        value = fallback;
        return true;
    }
    return readBool (object, key, value, error);
}

bool readActivation (const nlohmann::json& object, const char* key, NamActivation& value, juce::String* error)
{
    const auto* v = field (object, key);
    if (v == nullptr || ! v->is_string())
        return fail (error, "The model names no activation.");
    const auto activation = namActivationFromName (juce::String (v->get<std::string>()));
    if (! activation.has_value())
        return fail (error, "The model's activation \"" + juce::String (v->get<std::string>()) + "\" is not supported.");
    value = *activation;
    return true;
}

bool readIntList (const nlohmann::json& object, const char* key, int minimum, int maximum, size_t maximumCount,
                  std::vector<int>& values, juce::String* error)
{
    const auto* v = field (object, key);
    if (v == nullptr || ! v->is_array() || v->empty() || v->size() > maximumCount)
        return fail (error, "The model's \"" + juce::String (key) + "\" is missing or has a bad length.");
    values.clear();
    for (const auto& item : *v)
    {
        int n = 0;
        if (! integerInRange (item, minimum, maximum, n))
            return fail (error, "The model's \"" + juce::String (key) + "\" holds a value out of range.");
        values.push_back (n);
    }
    return true;
}

bool checkWeightCount (const NamModelFile& file, long long expected, juce::String* error)
{
    if ((long long) file.weights.size() != expected)
        return fail (error, "The model has " + juce::String ((juce::int64) file.weights.size()) + " weights where its configuration needs "
                                + juce::String ((juce::int64) expected) + ".");
    return true;
}

bool checkStateBudget (long long floats, juce::String* error)
{
    if (floats > namLimits::maxStateFloats)
        return fail (error, "The model needs more memory than an amp model may use.");
    return true;
}

bool checkComputeBudget (long long multiplyAddsPerSample, juce::String* error)
{
    if (multiplyAddsPerSample > namLimits::maxMultiplyAddsPerSample)
        return fail (error, "The model is too large to run in real time.");
    return true;
}
} // namespace orvella::fx::namConfig

namespace orvella::fx
{
std::unique_ptr<NamModel> createNamModel (const NamModelFile& file, juce::String* error)
{
    if (file.architecture == "Linear")
        return namConfig::createLinear (file, error);
    if (file.architecture == "ConvNet")
        return namConfig::createConvNet (file, error);
    if (file.architecture == "LSTM")
        return namConfig::createLstm (file, error);
    if (file.architecture == "WaveNet")
        return namConfig::createWaveNet (file, error);
    namConfig::fail (error, "The model architecture \"" + file.architecture + "\" is not supported.");
    return nullptr;
}
} // namespace orvella::fx
