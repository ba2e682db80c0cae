#include "FX/Nam/NamConfig.h"
#include "FX/Nam/NamHistory.h"

namespace orvella::fx::namConfig
{
namespace
{
/** A stack of dilated causal convolutions of kernel 2, each followed by an optional batch norm
    (folded into a scale and an offset) and the activation, then a 1x1 head to one output. */
class ConvNetModel final : public NamModel
{
public:
    struct Block
    {
        int dilation = 1;
        Eigen::MatrixXf previousTap, currentTap; // channels x inputs
        Eigen::VectorXf offset;                  // bias, or the folded batch norm's offset
        Eigen::VectorXf scale;                   // batch norm scale (empty when none)
        NamHistory input;
    };

    ConvNetModel (double rate, std::vector<Block> b, NamActivation a, Eigen::VectorXf hw, float hb)
        : NamModel (rate), blocks (std::move (b)), activation (a), headWeights (std::move (hw)), headBias (hb)
    {
    }

    void reset() noexcept override
    {
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i].input.fill (restFrames[i]);
    }

protected:
    void allocate (int blockSize) override
    {
        for (auto& block : blocks)
            block.input.allocate ((int) block.currentTap.cols(), block.dilation, blockSize);
        scratch.setZero (headWeights.size(), blockSize);
        restFrames.assign (blocks.size(), Eigen::VectorXf());
        for (size_t i = 0; i < blocks.size(); ++i)
            restFrames[i].setZero (blocks[i].input.channels());
    }

    void clearState() noexcept override
    {
        for (auto& block : blocks)
            block.input.clear();
    }

    int getPrewarmSamples() const noexcept override
    {
        int field = 1;
        for (const auto& block : blocks)
            field += block.dilation;
        return field;
    }

    void captureRestState() noexcept override
    {
        for (size_t i = 0; i < blocks.size(); ++i)
            restFrames[i] = blocks[i].input.newest();
    }

    void processBlock (const float* input, float* output, int n) noexcept override
    {
        for (auto& block : blocks)
            block.input.ensureRoom (n);

        blocks.front().input.block (n) = Eigen::Map<const Eigen::RowVectorXf> (input, n);

        for (size_t i = 0; i < blocks.size(); ++i)
        {
            auto& block = blocks[i];
            auto out = scratch.leftCols (n);
            out.noalias() = block.currentTap * block.input.block (n);
            out.noalias() += block.previousTap * block.input.delayed (block.dilation, n);
            if (block.scale.size() > 0)
                out.array().colwise() *= block.scale.array();
            out.colwise() += block.offset;
            applyNamActivation (activation, out);
            block.input.commit (n);

            if (i + 1 < blocks.size())
                blocks[i + 1].input.block (n) = out;
        }

        Eigen::Map<Eigen::RowVectorXf> (output, n).noalias() = headWeights.transpose() * scratch.leftCols (n);
        Eigen::Map<Eigen::RowVectorXf> (output, n).array() += headBias;
    }

private:
    std::vector<Block> blocks;
    NamActivation activation;
    Eigen::VectorXf headWeights;
    float headBias;
    Eigen::MatrixXf scratch;
    std::vector<Eigen::VectorXf> restFrames;
};
} // namespace

std::unique_ptr<NamModel> createConvNet (const NamModelFile& file, juce::String* error)
{
    int channels = 0;
    bool batchnorm = false;
    NamActivation activation {};
    std::vector<int> dilations;
    if (! readInt (file.config, "channels", 1, namLimits::maxChannels, channels, error)
        || ! readIntList (file.config, "dilations", 1, namLimits::maxDilation, namLimits::maxLayers, dilations, error)
        || ! readBool (file.config, "batchnorm", batchnorm, error)
        || ! readActivation (file.config, "activation", activation, error))
        return nullptr;

    long long expected = 0;
    long long state = 0;
    for (size_t i = 0; i < dilations.size(); ++i)
    {
        const long long inputs = i == 0 ? 1 : channels;
        expected += channels * inputs * 2 + (batchnorm ? 4LL * channels + 1 : channels);
        state += namHistoryFloats (inputs, dilations[i], namLimits::maxInternalBlock);
    }
    expected += channels + 1;
    state += (long long) channels * namLimits::maxInternalBlock;
    if (! checkComputeBudget (expected, error) || ! checkWeightCount (file, expected, error) || ! checkStateBudget (state, error))
        return nullptr;

    WeightReader reader (file.weights);
    std::vector<ConvNetModel::Block> blocks (dilations.size());
    for (size_t i = 0; i < dilations.size(); ++i)
    {
        auto& block = blocks[i];
        block.dilation = dilations[i];
        auto taps = reader.convolution (channels, i == 0 ? 1 : channels, 2);
        block.previousTap = std::move (taps[0]);
        block.currentTap = std::move (taps[1]);
        if (! batchnorm)
        {
            block.offset = reader.vector (channels);
            continue;
        }
        const Eigen::VectorXf mean = reader.vector (channels);
        const Eigen::VectorXf variance = reader.vector (channels);
        const Eigen::VectorXf weight = reader.vector (channels);
        const Eigen::VectorXf bias = reader.vector (channels);
        const float epsilon = reader.next();
        if (! ((variance.array() + epsilon) > 0.0f).all())
        {
            fail (error, "The model has a batch norm with a variance that is not positive.");
            return nullptr;
        }
        block.scale = (weight.array() / (variance.array() + epsilon).sqrt()).matrix();
        block.offset = (bias.array() - block.scale.array() * mean.array()).matrix();
    }
    Eigen::VectorXf headWeights = reader.vector (channels);
    const float headBias = reader.next();
    return std::make_unique<ConvNetModel> (file.sampleRate, std::move (blocks), activation, std::move (headWeights), headBias);
}
} // namespace orvella::fx::namConfig
