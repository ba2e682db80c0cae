#include "FX/Nam/NamConfig.h"
#include "FX/Nam/NamHistory.h"

namespace orvella::fx::namConfig
{
namespace
{
/** A finite impulse response: weights[k] multiplies the sample k steps back. */
class LinearModel final : public NamModel
{
public:
    LinearModel (double rate, const std::vector<float>& weights, int receptiveField, bool hasBias)
        : NamModel (rate), taps ((int) receptiveField)
    {
        // Reversed, so the newest sample meets weights[0] at the end of a contiguous window.
        for (int k = 0; k < receptiveField; ++k)
            taps (receptiveField - 1 - k) = weights[(size_t) k];
        bias = hasBias ? weights[(size_t) receptiveField] : 0.0f;
    }

    void reset() noexcept override { history.clear(); }

protected:
    void allocate (int blockSize) override { history.allocate (1, (int) taps.size() - 1, blockSize); }
    void clearState() noexcept override { history.clear(); }
    int getPrewarmSamples() const noexcept override { return 0; }
    void captureRestState() noexcept override {}

    void processBlock (const float* input, float* output, int n) noexcept override
    {
        const int length = (int) taps.size();
        history.ensureRoom (n);
        history.block (n) = Eigen::Map<const Eigen::RowVectorXf> (input, n);
        for (int t = 0; t < n; ++t)
        {
            const auto window = history.delayed (length - 1 - t, length);
            output[t] = bias + window.row (0).dot (taps.transpose());
        }
        history.commit (n);
    }

private:
    Eigen::VectorXf taps;
    float bias = 0.0f;
    NamHistory history;
};
} // namespace

std::unique_ptr<NamModel> createLinear (const NamModelFile& file, juce::String* error)
{
    int receptiveField = 0;
    bool hasBias = false;
    if (! readInt (file.config, "receptive_field", 1, namLimits::maxLinearReceptiveField, receptiveField, error)
        || ! readBool (file.config, "bias", hasBias, error)
        || ! checkComputeBudget (receptiveField, error)
        || ! checkWeightCount (file, (long long) receptiveField + (hasBias ? 1 : 0), error)
        || ! checkStateBudget (namHistoryFloats (1, receptiveField, namLimits::maxInternalBlock), error))
        return nullptr;
    return std::make_unique<LinearModel> (file.sampleRate, file.weights, receptiveField, hasBias);
}
} // namespace orvella::fx::namConfig
