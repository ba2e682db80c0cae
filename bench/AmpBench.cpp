#include "BenchRegistry.h"

#include "FX/Nam/NamModel.h"

#include <chrono>
#include <cmath>
#include <random>

namespace
{
using json = nlohmann::json;

/** A WaveNet of the standard size (16 then 8 channels, 10 + 10 dilated layers), random weights. */
std::unique_ptr<orvella::fx::NamModel> makeStandardWaveNet()
{
    const std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    json first { { "input_size", 1 }, { "condition_size", 1 }, { "head_size", 8 }, { "channels", 16 }, { "kernel_size", 3 },
                 { "dilations", dilations }, { "activation", "Tanh" }, { "gated", false }, { "head_bias", false } };
    json second { { "input_size", 16 }, { "condition_size", 1 }, { "head_size", 1 }, { "channels", 8 }, { "kernel_size", 3 },
                  { "dilations", dilations }, { "activation", "Tanh" }, { "gated", false }, { "head_bias", true } };

    std::mt19937 gen (1);
    std::normal_distribution<float> dist (0.0f, 0.15f);
    std::vector<float> weights (13802);
    for (auto& w : weights)
        w = dist (gen);

    orvella::fx::NamModelFile file;
    file.architecture = "WaveNet";
    file.config = { { "layers", { first, second } }, { "head", nullptr }, { "head_scale", 0.02 } };
    file.weights = std::move (weights);
    return orvella::fx::createNamModel (file);
}
} // namespace

ORVELLA_BENCH (amp)
{
    auto model = makeStandardWaveNet();
    if (model == nullptr)
    {
        std::cerr << "amp: could not build the benchmark model\n";
        return;
    }

    constexpr double rate = 48000.0;
    constexpr int seconds = 10;
    std::vector<float> input ((size_t) (rate * seconds)), output (input.size());
    for (size_t t = 0; t < input.size(); ++t)
        input[t] = 0.4f * (float) std::sin (2.0 * 3.14159265 * 110.0 * (double) t / rate);

    for (const int blockSize : { 64, 512 })
    {
        model->prepare (blockSize);
        double best = 1.0e9;
        for (int round = 0; round < 3; ++round)
        {
            model->reset();
            const auto start = std::chrono::steady_clock::now();
            for (size_t done = 0; done < input.size(); done += (size_t) blockSize)
            {
                const int n = (int) std::min ((size_t) blockSize, input.size() - done);
                model->process (input.data() + done, output.data() + done, n);
            }
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min (best, elapsed.count() / seconds);
        }
        const auto name = "amp_wavenet_standard_block" + std::to_string (blockSize);
        orvella::bench::report (name + "_cost_per_second", best * 1000.0, "ms");
        orvella::bench::report (name + "_core_load", best * 100.0, "%");
    }
}
