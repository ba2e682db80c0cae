#include "FX/Nam/NamModel.h"

#include <algorithm>
#include <array>

namespace orvella::fx
{
void NamModel::prepare (int maxBlock)
{
    maximumBlockSize = juce::jlimit (1, namLimits::maxInternalBlock, maxBlock);
    allocate (maximumBlockSize);
    clearState();

    std::array<float, 256> zeros {};
    std::array<float, 256> ignored {};
    for (int remaining = getPrewarmSamples(); remaining > 0;)
    {
        const int n = std::min ({ remaining, (int) zeros.size(), maximumBlockSize });
        processBlock (zeros.data(), ignored.data(), n);
        remaining -= n;
    }
    captureRestState();
    reset();
}

void NamModel::process (const float* input, float* output, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, maximumBlockSize);
        if (n <= 0)
            return;
        processBlock (input + done, output + done, n);
        done += n;
    }
}
} // namespace orvella::fx
