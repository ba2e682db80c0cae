#include "FX/Nam/NamModelFile.h"

#include "Library/RegularFileAccess.h"

#include <algorithm>
#include <cmath>

namespace orvella::fx
{
namespace
{
bool fail (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

std::optional<double> optionalNumber (const nlohmann::json& object, const char* key)
{
    if (! object.is_object())
        return std::nullopt;
    const auto it = object.find (key);
    if (it == object.end() || ! it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

/** Deepest nesting of arrays and objects, counted without parsing; stops counting past the limit. */
int nestingDepth (const std::string& text, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char ch : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{')
        {
            deepest = std::max (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
        else if (ch == ']' || ch == '}')
            --depth;
    }
    return deepest;
}

// Real files nest four levels deep and hold a few hundred values besides the weights.
constexpr int maximumNesting = 32;
constexpr long long maximumOtherValues = 100000;
} // namespace

std::optional<NamModelFile> parseNamModel (const std::string& jsonText, juce::String* error)
{
    if (nestingDepth (jsonText, maximumNesting) > maximumNesting)
    {
        fail (error, "The model file is nested too deeply.");
        return std::nullopt;
    }

    // The weights go straight into a float list instead of the JSON tree, which would take four
    // times the memory; everything else is counted so no file can grow the tree without bound.
    std::vector<float> weightValues;
    std::string rootKey;
    bool inWeights = false, badWeight = false;
    long long otherValues = 0;
    const auto callback = [&] (int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::key && depth == 1)
            rootKey = parsed.get<std::string>();
        if (depth == 1 && rootKey == "weights" && (event == Event::array_start || event == Event::array_end))
        {
            inWeights = event == Event::array_start;
            return true;
        }
        if (inWeights)
        {
            if (event == Event::value && depth == 2 && parsed.is_number())
            {
                const auto value = parsed.get<double>();
                if (std::isfinite (value) && std::abs (value) <= 3.0e38)
                    weightValues.push_back ((float) value);
                else
                    badWeight = true;
            }
            else if (event == Event::value || event == Event::array_start || event == Event::object_start)
            {
                badWeight = true;
            }
            return false;
        }
        return event == Event::key || ++otherValues <= maximumOtherValues;
    };

    const auto root = nlohmann::json::parse (jsonText, callback, false);
    if (otherValues > maximumOtherValues)
    {
        fail (error, "The model file holds too many values.");
        return std::nullopt;
    }
    if (root.is_discarded() || ! root.is_object())
    {
        fail (error, "The model file is not valid JSON.");
        return std::nullopt;
    }

    NamModelFile model;

    if (const auto it = root.find ("version"); it != root.end())
    {
        if (! it->is_string())
        {
            fail (error, "The model file's version is not a text.");
            return std::nullopt;
        }
        model.version = juce::String (it->get<std::string>());
    }

    const auto architecture = root.find ("architecture");
    if (architecture == root.end() || ! architecture->is_string())
    {
        fail (error, "The model file names no architecture.");
        return std::nullopt;
    }
    model.architecture = juce::String (architecture->get<std::string>());

    const auto config = root.find ("config");
    if (config == root.end() || ! config->is_object())
    {
        fail (error, "The model file has no configuration.");
        return std::nullopt;
    }
    model.config = *config;

    const auto weights = root.find ("weights");
    if (weights == root.end() || ! weights->is_array())
    {
        fail (error, "The model file has no weights.");
        return std::nullopt;
    }
    if (badWeight)
    {
        fail (error, "The model file has a weight that is not a finite number.");
        return std::nullopt;
    }
    model.weights = std::move (weightValues);

    if (const auto it = root.find ("sample_rate"); it != root.end() && ! it->is_null())
    {
        const auto rate = optionalNumber (root, "sample_rate");
        if (! rate.has_value() || *rate < 8000.0 || *rate > 768000.0)
        {
            fail (error, "The model file's sample rate is not usable.");
            return std::nullopt;
        }
        model.sampleRate = *rate;
    }

    if (const auto it = root.find ("metadata"); it != root.end() && it->is_object())
    {
        if (const auto name = it->find ("name"); name != it->end() && name->is_string())
            model.name = juce::String (name->get<std::string>());
        model.loudness = optionalNumber (*it, "loudness");
        model.inputLevelDbu = optionalNumber (*it, "input_level_dbu");
        model.outputLevelDbu = optionalNumber (*it, "output_level_dbu");
    }

    return model;
}

std::optional<NamModelFile> readNamModelFile (const juce::File& file, juce::String* error)
{
    if (! orvella::library::isRegularFile (file))
    {
        fail (error, "The model file does not exist.");
        return std::nullopt;
    }
    if (file.getSize() > maximumNamFileBytes)
    {
        fail (error, "The model file is too large.");
        return std::nullopt;
    }

    juce::MemoryBlock data;
    if (! orvella::library::readRegularFile (file, data, maximumNamFileBytes))
    {
        fail (error, "The model file could not be read.");
        return std::nullopt;
    }
    return parseNamModel (std::string (static_cast<const char*> (data.getData()), data.getSize()), error);
}
} // namespace orvella::fx
