#include "Model/SettingsOpcodeWords.h"

namespace orvella::sfz
{
juce::String triggerWord (TriggerMode trigger)
{
    switch (trigger)
    {
        case TriggerMode::Release:
            return "release";
        case TriggerMode::First:
            return "first";
        case TriggerMode::Legato:
            return "legato";
        case TriggerMode::OneShot:
            return "one_shot";
        default:
            return "attack";
    }
}

TriggerMode triggerFromWord (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();

    if (word == "release")
        return TriggerMode::Release;
    if (word == "first")
        return TriggerMode::First;
    if (word == "legato")
        return TriggerMode::Legato;
    if (word == "one_shot" || word == "oneshot")
        return TriggerMode::OneShot;

    return TriggerMode::Attack;
}

juce::String filterTypeWord (FilterType type)
{
    switch (type)
    {
        case FilterType::LowPass4:
            return "lpf_4p";
        case FilterType::HighPass2:
            return "hpf_2p";
        case FilterType::HighPass4:
            return "hpf_4p";
        case FilterType::BandPass2:
            return "bpf_2p";
        case FilterType::BandPass4:
            return "bpf_4p";
        default:
            return "lpf_2p";
    }
}

FilterType filterTypeFromWord (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();

    if (word == "lpf_1p" || word == "lpf_2p" || word == "lp_2p")
        return FilterType::LowPass2;
    if (word == "lpf_4p" || word == "lp_4p")
        return FilterType::LowPass4;
    if (word == "hpf_1p" || word == "hpf_2p" || word == "hp_2p")
        return FilterType::HighPass2;
    if (word == "hpf_4p" || word == "hp_4p")
        return FilterType::HighPass4;
    if (word == "bpf_1p" || word == "bpf_2p" || word == "bp_2p")
        return FilterType::BandPass2;
    if (word == "bpf_4p" || word == "bp_4p")
        return FilterType::BandPass4;

    return FilterType::Off;
}
} // namespace orvella::sfz
