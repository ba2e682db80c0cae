#pragma once

#include <Eigen/Dense>
#include <juce_core/juce_core.h>

#include <optional>

namespace orvella::fx
{
enum class NamActivation
{
    tanh,
    hardTanh,
    relu,
    leakyRelu,
    sigmoid,
    silu,
    hardSwish
};

/** The activation named in a model file; "Fasttanh" is run as the exact tanh the model was
    trained with. Nothing for an unknown name. */
std::optional<NamActivation> namActivationFromName (const juce::String& name);

using NamMatrixRef = Eigen::Ref<Eigen::MatrixXf, 0, Eigen::OuterStride<>>;

/** Audio thread: applies the activation in place. */
void applyNamActivation (NamActivation activation, NamMatrixRef values) noexcept;

/** Audio thread: the logistic function in place. */
void applyNamSigmoid (NamMatrixRef values) noexcept;
} // namespace orvella::fx
