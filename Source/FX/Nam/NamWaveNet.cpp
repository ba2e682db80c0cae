#include "FX/Nam/NamConfig.h"
#include "FX/Nam/NamHistory.h"

namespace orvella::fx::namConfig
{
namespace
{
/** Arrays of dilated residual layers. Each layer adds its activation to the array's head sum and
    passes x + 1x1(activation) to the next layer; the next array takes the last layer's output as
    input, the first array's input as condition and the previous array's head as its head sum.
    Frames are matrix columns, so every convolution tap over a block is one matrix product. */
class WaveNetModel final : public NamModel
{
public:
    struct Layer
    {
        int dilation = 1;
        std::vector<Eigen::MatrixXf> taps; // mid x channels each; the last tap is the current frame
        Eigen::VectorXf convBias;          // mid
        Eigen::MatrixXf mixer;             // mid x condition
        Eigen::MatrixXf pointwise;         // channels x channels
        Eigen::VectorXf pointwiseBias;     // channels
        NamHistory input;
        Eigen::VectorXf rest;
    };

    struct LayerArray
    {
        int channels = 0;
        int headSize = 0;
        int kernelSize = 0;
        bool gated = false;
        NamActivation activation {};
        Eigen::MatrixXf rechannel;     // channels x inputs
        std::vector<Layer> layers;
        Eigen::MatrixXf headRechannel; // head x channels
        Eigen::VectorXf headBias;      // head, or empty
        Eigen::MatrixXf z;             // mid x block
        Eigen::MatrixXf headSum;       // channels x block
        Eigen::MatrixXf output;        // channels x block: the last layer's output
        Eigen::MatrixXf head;          // head x block
    };

    WaveNetModel (double rate, std::vector<LayerArray> a, float scale)
        : NamModel (rate), arrays (std::move (a)), headScale (scale)
    {
    }

    void reset() noexcept override
    {
        for (auto& array : arrays)
            for (auto& layer : array.layers)
                layer.input.fill (layer.rest);
    }

protected:
    void allocate (int blockSize) override
    {
        for (auto& array : arrays)
        {
            for (auto& layer : array.layers)
            {
                layer.input.allocate (array.channels, (array.kernelSize - 1) * layer.dilation, blockSize);
                layer.rest.setZero (array.channels);
            }
            array.z.setZero (array.gated ? 2 * array.channels : array.channels, blockSize);
            array.headSum.setZero (array.channels, blockSize);
            array.output.setZero (array.channels, blockSize);
            array.head.setZero (array.headSize, blockSize);
        }
    }

    void clearState() noexcept override
    {
        for (auto& array : arrays)
            for (auto& layer : array.layers)
                layer.input.clear();
    }

    int getPrewarmSamples() const noexcept override
    {
        int field = 1;
        for (const auto& array : arrays)
            for (const auto& layer : array.layers)
                field += (array.kernelSize - 1) * layer.dilation;
        return field;
    }

    void captureRestState() noexcept override
    {
        for (auto& array : arrays)
            for (auto& layer : array.layers)
                layer.rest = layer.input.newest();
    }

    void processBlock (const float* input, float* output, int n) noexcept override
    {
        const Eigen::Map<const Eigen::RowVectorXf> condition (input, n);

        for (size_t a = 0; a < arrays.size(); ++a)
        {
            auto& array = arrays[a];
            for (auto& layer : array.layers)
                layer.input.ensureRoom (n);

            if (a == 0)
            {
                array.layers.front().input.block (n).noalias() = array.rechannel * condition;
                array.headSum.leftCols (n).setZero();
            }
            else
            {
                const auto& previous = arrays[a - 1];
                array.layers.front().input.block (n).noalias() = array.rechannel * previous.output.leftCols (n);
                array.headSum.leftCols (n) = previous.head.leftCols (n);
            }

            runLayers (array, condition, n);

            array.head.leftCols (n).noalias() = array.headRechannel * array.headSum.leftCols (n);
            if (array.headBias.size() > 0)
                array.head.leftCols (n).colwise() += array.headBias;
        }

        Eigen::Map<Eigen::RowVectorXf> (output, n) = headScale * arrays.back().head.row (0).head (n);
    }

private:
    static void runLayers (LayerArray& array, const Eigen::Map<const Eigen::RowVectorXf>& condition, int n) noexcept
    {
        const int channels = array.channels;
        const int lastTap = array.kernelSize - 1;
        auto z = array.z.leftCols (n);

        for (size_t l = 0; l < array.layers.size(); ++l)
        {
            auto& layer = array.layers[l];
            const auto current = layer.input.block (n);

            z.noalias() = layer.taps[(size_t) lastTap] * current;
            for (int k = 0; k < lastTap; ++k)
                z.noalias() += layer.taps[(size_t) k] * layer.input.delayed ((lastTap - k) * layer.dilation, n);
            z.noalias() += layer.mixer * condition;
            z.colwise() += layer.convBias;

            auto activated = z.topRows (channels);
            applyNamActivation (array.activation, activated);
            if (array.gated)
            {
                auto gate = z.bottomRows (channels);
                applyNamSigmoid (gate);
                activated.array() *= gate.array();
            }

            array.headSum.leftCols (n) += activated;

            auto next = (l + 1 < array.layers.size()) ? array.layers[l + 1].input.block (n) : array.output.leftCols (n);
            next = current;
            next.noalias() += layer.pointwise * activated;
            next.colwise() += layer.pointwiseBias;
            layer.input.commit (n);
        }
    }

    std::vector<LayerArray> arrays;
    float headScale;
};

struct ArrayShape
{
    int inputSize = 0, conditionSize = 0, headSize = 0, channels = 0, kernelSize = 0;
    bool gated = false, headBias = false;
    NamActivation activation {};
    std::vector<int> dilations;
};

bool readArrayShape (const nlohmann::json& json, ArrayShape& shape, juce::String* error)
{
    using namespace namLimits;
    return readInt (json, "input_size", 1, maxChannels, shape.inputSize, error)
           && readInt (json, "condition_size", 1, 1, shape.conditionSize, error)
           && readInt (json, "head_size", 1, maxChannels, shape.headSize, error)
           && readInt (json, "channels", 1, maxChannels, shape.channels, error)
           && readInt (json, "kernel_size", 1, maxKernelSize, shape.kernelSize, error)
           && readIntList (json, "dilations", 1, maxDilation, (size_t) maxLayers, shape.dilations, error)
           && readActivation (json, "activation", shape.activation, error)
           && readBoolOr (json, "gated", false, shape.gated, error)
           && readBool (json, "head_bias", shape.headBias, error);
}
} // namespace

std::unique_ptr<NamModel> createWaveNet (const NamModelFile& file, juce::String* error)
{
    const auto& config = file.config;
    const auto layersIt = config.find ("layers");
    if (layersIt == config.end() || ! layersIt->is_array() || layersIt->empty()
        || layersIt->size() > (size_t) namLimits::maxLayerArrays)
    {
        fail (error, "The model's \"layers\" are missing or too many.");
        return nullptr;
    }
    if (const auto head = config.find ("head"); head != config.end() && ! head->is_null())
    {
        fail (error, "The model's post-network head is not supported.");
        return nullptr;
    }
    const auto scaleIt = config.find ("head_scale");
    if (scaleIt == config.end() || ! scaleIt->is_number() || ! std::isfinite (scaleIt->get<double>()))
    {
        fail (error, "The model has no usable \"head_scale\".");
        return nullptr;
    }

    std::vector<ArrayShape> shapes (layersIt->size());
    long long expected = 1; // head_scale, the last weight
    long long state = 0;
    const long long block = namLimits::maxInternalBlock;
    for (size_t a = 0; a < shapes.size(); ++a)
    {
        auto& s = shapes[a];
        if (! readArrayShape ((*layersIt)[a], s, error))
            return nullptr;

        // Each array must fit the one before: its input is that array's channels, its head sum
        // starts from that array's head; the first array reads the mono input.
        const bool fits = a == 0 ? s.inputSize == 1
                                 : s.inputSize == shapes[a - 1].channels && s.channels == shapes[a - 1].headSize;
        if (! fits)
        {
            fail (error, "The model's layer arrays do not fit together.");
            return nullptr;
        }

        const long long c = s.channels, mid = s.gated ? 2LL * s.channels : s.channels;
        expected += c * s.inputSize;
        for (const int d : s.dilations)
        {
            expected += mid * c * s.kernelSize + mid + mid * s.conditionSize + c * c + c;
            state += namHistoryFloats (c, (long long) (s.kernelSize - 1) * d, block);
        }
        expected += (long long) s.headSize * c + (s.headBias ? s.headSize : 0);
        state += (mid + 2 * c + s.headSize) * block;
    }
    if (shapes.back().headSize != 1)
    {
        fail (error, "The model's last layer array does not end in one output.");
        return nullptr;
    }
    // Every weight but the head scale is used about once per sample.
    if (! checkComputeBudget (expected, error) || ! checkWeightCount (file, expected, error) || ! checkStateBudget (state, error))
        return nullptr;

    WeightReader reader (file.weights);
    std::vector<WaveNetModel::LayerArray> arrays (shapes.size());
    for (size_t a = 0; a < shapes.size(); ++a)
    {
        const auto& s = shapes[a];
        auto& array = arrays[a];
        const int mid = s.gated ? 2 * s.channels : s.channels;
        array.channels = s.channels;
        array.headSize = s.headSize;
        array.kernelSize = s.kernelSize;
        array.gated = s.gated;
        array.activation = s.activation;
        array.rechannel = reader.matrix (s.channels, s.inputSize);
        array.layers.resize (s.dilations.size());
        for (size_t l = 0; l < s.dilations.size(); ++l)
        {
            auto& layer = array.layers[l];
            layer.dilation = s.dilations[l];
            layer.taps = reader.convolution (mid, s.channels, s.kernelSize);
            layer.convBias = reader.vector (mid);
            layer.mixer = reader.matrix (mid, s.conditionSize);
            layer.pointwise = reader.matrix (s.channels, s.channels);
            layer.pointwiseBias = reader.vector (s.channels);
        }
        array.headRechannel = reader.matrix (s.headSize, s.channels);
        if (s.headBias)
            array.headBias = reader.vector (s.headSize);
    }
    const float headScale = reader.next();
    return std::make_unique<WaveNetModel> (file.sampleRate, std::move (arrays), headScale);
}
} // namespace orvella::fx::namConfig
