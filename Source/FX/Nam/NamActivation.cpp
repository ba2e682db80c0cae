#include "FX/Nam/NamActivation.h"

namespace orvella::fx
{
std::optional<NamActivation> namActivationFromName (const juce::String& name)
{
    if (name == "Tanh" || name == "Fasttanh")
        return NamActivation::tanh;
    if (name == "Hardtanh")
        return NamActivation::hardTanh;
    if (name == "ReLU")
        return NamActivation::relu;
    if (name == "LeakyReLU")
        return NamActivation::leakyRelu;
    if (name == "Sigmoid")
        return NamActivation::sigmoid;
    if (name == "SiLU")
        return NamActivation::silu;
    if (name == "Hardswish")
        return NamActivation::hardSwish;
    return std::nullopt;
}

void applyNamSigmoid (NamMatrixRef values) noexcept
{
    // sigmoid(x) = (tanh(x/2) + 1) / 2, which uses Eigen's vectorised tanh.
    values.array() = 0.5f * ((0.5f * values.array()).tanh() + 1.0f);
}

void applyNamActivation (NamActivation activation, NamMatrixRef values) noexcept
{
    auto a = values.array();
    switch (activation)
    {
        case NamActivation::tanh:
            a = a.tanh();
            break;
        case NamActivation::hardTanh:
            a = a.max (-1.0f).min (1.0f);
            break;
        case NamActivation::relu:
            a = a.max (0.0f);
            break;
        case NamActivation::leakyRelu:
            a = a.max (0.01f * a);
            break;
        case NamActivation::sigmoid:
            applyNamSigmoid (values);
            break;
        case NamActivation::silu:
            a = a * (0.5f * ((0.5f * a).tanh() + 1.0f));
            break;
        case NamActivation::hardSwish:
            a = a * (a + 3.0f).max (0.0f).min (6.0f) * (1.0f / 6.0f);
            break;
    }
}
} // namespace orvella::fx
