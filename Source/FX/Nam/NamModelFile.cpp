#include "FX/Nam/NamModelFile.h"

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
} // namespace

std::optional<NamModelFile> parseNamModel (const std::string& jsonText, juce::String* error)
{
    const auto root = nlohmann::json::parse (jsonText, nullptr, false);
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
    model.weights.reserve (weights->size());
    for (const auto& w : *weights)
    {
        if (! w.is_number())
        {
            fail (error, "The model file has a weight that is not a number.");
            return std::nullopt;
        }
        const auto value = w.get<double>();
        if (! std::isfinite (value) || std::abs (value) > 3.0e38)
        {
            fail (error, "The model file has a weight that is not finite.");
            return std::nullopt;
        }
        model.weights.push_back ((float) value);
    }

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
    if (! file.existsAsFile())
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
    if (! file.loadFileAsData (data) || (juce::int64) data.getSize() > maximumNamFileBytes)
    {
        fail (error, "The model file could not be read.");
        return std::nullopt;
    }
    return parseNamModel (std::string (static_cast<const char*> (data.getData()), data.getSize()), error);
}
} // namespace orvella::fx
