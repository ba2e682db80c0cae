#include "FX/Nam/NamConfig.h"

namespace orvella::fx::namConfig
{
namespace
{
/** Stacked LSTM cells (gate order input, forget, cell, output) and a linear head on the last
    layer's hidden state. Runs sample by sample. */
class LstmModel final : public NamModel
{
public:
    struct Layer
    {
        Eigen::MatrixXf inputWeights;  // 4H x inputs
        Eigen::MatrixXf hiddenWeights; // 4H x H
        Eigen::VectorXf bias;          // 4H
        Eigen::VectorXf initialHidden, initialCell;
        Eigen::VectorXf hidden, cell, gates;
        Eigen::VectorXf restHidden, restCell;
    };

    LstmModel (double rate, std::vector<Layer> l, Eigen::VectorXf hw, float hb)
        : NamModel (rate), layers (std::move (l)), headWeights (std::move (hw)), headBias (hb)
    {
    }

    void reset() noexcept override
    {
        for (auto& layer : layers)
        {
            layer.hidden = layer.restHidden;
            layer.cell = layer.restCell;
        }
    }

protected:
    void allocate (int) override
    {
        for (auto& layer : layers)
        {
            const auto h = layer.initialHidden.size();
            layer.gates.setZero (4 * h);
            layer.hidden = layer.initialHidden;
            layer.cell = layer.initialCell;
            layer.restHidden = layer.initialHidden;
            layer.restCell = layer.initialCell;
        }
    }

    void clearState() noexcept override
    {
        for (auto& layer : layers)
        {
            layer.hidden = layer.initialHidden;
            layer.cell = layer.initialCell;
        }
    }

    // Half a second of silence lets the state settle from the stored initial state.
    int getPrewarmSamples() const noexcept override { return (int) (getSampleRate() * 0.5); }

    void captureRestState() noexcept override
    {
        for (auto& layer : layers)
        {
            layer.restHidden = layer.hidden;
            layer.restCell = layer.cell;
        }
    }

    void processBlock (const float* input, float* output, int n) noexcept override
    {
        for (int t = 0; t < n; ++t)
        {
            const float x = input[t];
            for (size_t l = 0; l < layers.size(); ++l)
            {
                auto& layer = layers[l];
                const auto h = layer.hidden.size();
                if (l == 0)
                    layer.gates.noalias() = layer.inputWeights.col (0) * x;
                else
                    layer.gates.noalias() = layer.inputWeights * layers[l - 1].hidden;
                layer.gates.noalias() += layer.hiddenWeights * layer.hidden;
                layer.gates += layer.bias;

                auto gates = layer.gates.array();
                auto i = gates.segment (0, h);
                auto f = gates.segment (h, h);
                auto g = gates.segment (2 * h, h);
                auto o = gates.segment (3 * h, h);
                i = 0.5f * ((0.5f * i).tanh() + 1.0f);
                f = 0.5f * ((0.5f * f).tanh() + 1.0f);
                o = 0.5f * ((0.5f * o).tanh() + 1.0f);
                g = g.tanh();
                layer.cell.array() = f * layer.cell.array() + i * g;
                layer.hidden.array() = o * layer.cell.array().tanh();
            }
            output[t] = headBias + headWeights.dot (layers.back().hidden);
        }
    }

private:
    std::vector<Layer> layers;
    Eigen::VectorXf headWeights;
    float headBias;
};
} // namespace

std::unique_ptr<NamModel> createLstm (const NamModelFile& file, juce::String* error)
{
    int inputSize = 0, hidden = 0, numLayers = 0;
    if (! readInt (file.config, "input_size", 1, 1, inputSize, error)
        || ! readInt (file.config, "hidden_size", 1, namLimits::maxHiddenSize, hidden, error)
        || ! readInt (file.config, "num_layers", 1, namLimits::maxLstmLayers, numLayers, error))
        return nullptr;

    long long expected = 0;
    for (int l = 0; l < numLayers; ++l)
    {
        const long long inputs = l == 0 ? inputSize : hidden;
        expected += 4LL * hidden * (inputs + hidden) + 4LL * hidden + 2LL * hidden;
    }
    expected += hidden + 1;
    if (! checkComputeBudget (expected, error) || ! checkWeightCount (file, expected, error))
        return nullptr;

    WeightReader reader (file.weights);
    std::vector<LstmModel::Layer> layers ((size_t) numLayers);
    for (int l = 0; l < numLayers; ++l)
    {
        auto& layer = layers[(size_t) l];
        const int inputs = l == 0 ? inputSize : hidden;
        const Eigen::MatrixXf combined = reader.matrix (4 * hidden, inputs + hidden);
        layer.inputWeights = combined.leftCols (inputs);
        layer.hiddenWeights = combined.rightCols (hidden);
        layer.bias = reader.vector (4 * hidden);
        layer.initialHidden = reader.vector (hidden);
        layer.initialCell = reader.vector (hidden);
    }
    Eigen::VectorXf headWeights = reader.vector (hidden);
    const float headBias = reader.next();
    return std::make_unique<LstmModel> (file.sampleRate, std::move (layers), std::move (headWeights), headBias);
}
} // namespace orvella::fx::namConfig
