#include <gtest/gtest.h>

#include "FX/Nam/NamModel.h"

#include <cmath>
#include <random>

using namespace orvella::fx;
using json = nlohmann::json;

namespace
{
constexpr double rate = 48000.0;

std::vector<float> randomWeights (size_t count, unsigned seed, float scale = 0.5f)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-scale, scale);
    std::vector<float> w (count);
    for (auto& v : w)
        v = dist (gen);
    return w;
}

std::vector<float> testSignal (int n)
{
    std::vector<float> x ((size_t) n);
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    for (int t = 0; t < n; ++t)
        x[(size_t) t] = 0.6f * (float) std::sin (0.031 * t) + noise (gen);
    return x;
}

std::string modelText (const std::string& architecture, const json& config, const std::vector<float>& weights)
{
    json j;
    j["version"] = "0.5.4";
    j["architecture"] = architecture;
    j["config"] = config;
    j["weights"] = weights;
    j["sample_rate"] = rate;
    return j.dump();
}

std::unique_ptr<NamModel> build (const std::string& text, juce::String* error = nullptr)
{
    juce::String parseError;
    const auto file = parseNamModel (text, &parseError);
    if (! file.has_value())
    {
        if (error != nullptr)
            *error = parseError;
        return nullptr;
    }
    return createNamModel (*file, error);
}

std::vector<float> run (NamModel& model, const std::vector<float>& input, int blockSize)
{
    std::vector<float> out (input.size());
    for (size_t done = 0; done < input.size();)
    {
        const auto n = std::min ((size_t) blockSize, input.size() - done);
        model.process (input.data() + done, out.data() + done, (int) n);
        done += n;
    }
    return out;
}

double sigmoid (double x) { return 1.0 / (1.0 + std::exp (-x)); }

// A weight cursor over the flat list, for the references below.
struct Cursor
{
    const std::vector<float>& w;
    size_t i = 0;
    double next() { return w[i++]; }
};

using Signal = std::vector<std::vector<double>>; // [channel][time]

/** Causal dilated convolution over a whole signal, zero before time 0. Weight order (out, in, k). */
Signal convolve (const Signal& x, int outChannels, int kernel, int dilation, Cursor& c, bool bias)
{
    const size_t inChannels = x.size(), length = x[0].size();
    Signal y ((size_t) outChannels, std::vector<double> (length, 0.0));
    std::vector<double> w ((size_t) outChannels * inChannels * (size_t) kernel);
    for (auto& v : w)
        v = c.next();
    for (int o = 0; o < outChannels; ++o)
        for (size_t i = 0; i < inChannels; ++i)
            for (int k = 0; k < kernel; ++k)
            {
                const double weight = w[((size_t) o * inChannels + i) * (size_t) kernel + (size_t) k];
                const long delay = (long) (kernel - 1 - k) * dilation;
                for (size_t t = (size_t) delay; t < length; ++t)
                    y[(size_t) o][t] += weight * x[i][t - (size_t) delay];
            }
    if (bias)
        for (int o = 0; o < outChannels; ++o)
        {
            const double b = c.next();
            for (auto& v : y[(size_t) o])
                v += b;
        }
    return y;
}

/** The model's answer to input that was silent before it: run after a long silent lead-in. */
std::vector<float> withLeadIn (const std::vector<float>& input, size_t leadIn,
                               const std::function<std::vector<double> (const std::vector<double>&)>& reference)
{
    std::vector<double> padded (leadIn, 0.0);
    padded.insert (padded.end(), input.begin(), input.end());
    const auto full = reference (padded);
    return std::vector<float> (full.begin() + (long) leadIn, full.end());
}

struct Case
{
    const char* name;
    std::string text;
    std::function<std::vector<double> (const std::vector<double>&)> reference;
    size_t leadIn;
};

Case linearCase()
{
    const auto w = randomWeights (7, 1); // 6 taps and a bias
    return { "Linear", modelText ("Linear", { { "receptive_field", 6 }, { "bias", true } }, w),
             [w] (const std::vector<double>& x) {
                 std::vector<double> y (x.size());
                 for (size_t t = 0; t < x.size(); ++t)
                 {
                     y[t] = w[6];
                     for (size_t k = 0; k < 6 && k <= t; ++k)
                         y[t] += w[k] * x[t - k];
                 }
                 return y;
             },
             0 };
}

Case lstmCase()
{
    const int h = 4;
    const auto w = randomWeights ((size_t) (4 * h * (1 + h) + 4 * h + 2 * h + h + 1), 2);
    return { "LSTM", modelText ("LSTM", { { "input_size", 1 }, { "hidden_size", h }, { "num_layers", 1 } }, w),
             [w, h] (const std::vector<double>& x) {
                 Cursor c { w };
                 std::vector<double> m ((size_t) (4 * h * (1 + h))), b ((size_t) (4 * h)), hid ((size_t) h), cell ((size_t) h);
                 for (auto& v : m)
                     v = c.next();
                 for (auto& v : b)
                     v = c.next();
                 for (auto& v : hid)
                     v = c.next();
                 for (auto& v : cell)
                     v = c.next();
                 std::vector<double> head ((size_t) h);
                 for (auto& v : head)
                     v = c.next();
                 const double headBias = c.next();
                 std::vector<double> y (x.size()), z ((size_t) (4 * h));
                 for (size_t t = 0; t < x.size(); ++t)
                 {
                     for (int r = 0; r < 4 * h; ++r)
                     {
                         z[(size_t) r] = b[(size_t) r] + m[(size_t) (r * (1 + h))] * x[t];
                         for (int j = 0; j < h; ++j)
                             z[(size_t) r] += m[(size_t) (r * (1 + h) + 1 + j)] * hid[(size_t) j];
                     }
                     y[t] = headBias;
                     for (int j = 0; j < h; ++j)
                     {
                         const double i = sigmoid (z[(size_t) j]), f = sigmoid (z[(size_t) (h + j)]);
                         const double g = std::tanh (z[(size_t) (2 * h + j)]), o = sigmoid (z[(size_t) (3 * h + j)]);
                         cell[(size_t) j] = f * cell[(size_t) j] + i * g;
                         hid[(size_t) j] = o * std::tanh (cell[(size_t) j]);
                         y[t] += head[(size_t) j] * hid[(size_t) j];
                     }
                 }
                 return y;
             },
             24000 };
}

Case waveNetCase (bool gated)
{
    struct Shape
    {
        int in, channels, head, kernel;
        std::vector<int> dilations;
        bool headBias;
    };
    const std::vector<Shape> shapes { { 1, 4, 3, 3, { 1, 2, 4 }, false }, { 4, 3, 1, 2, { 1, 8 }, true } };
    json layers = json::array();
    size_t count = 1;
    for (const auto& s : shapes)
    {
        layers.push_back ({ { "input_size", s.in }, { "condition_size", 1 }, { "head_size", s.head },
                            { "channels", s.channels }, { "kernel_size", s.kernel }, { "dilations", s.dilations },
                            { "activation", "Tanh" }, { "gated", gated }, { "head_bias", s.headBias } });
        const size_t c = (size_t) s.channels, mid = gated ? 2 * c : c;
        count += c * (size_t) s.in + (size_t) s.head * c + (s.headBias ? (size_t) s.head : 0);
        count += s.dilations.size() * (mid * c * (size_t) s.kernel + mid + mid + c * c + c);
    }
    const auto w = randomWeights (count, gated ? 4 : 3);
    const json config { { "layers", layers }, { "head", nullptr }, { "head_scale", 0.3 } };
    return { gated ? "WaveNetGated" : "WaveNet", modelText ("WaveNet", config, w),
             [w, shapes, gated] (const std::vector<double>& input) {
                 Cursor c { w };
                 const Signal condition { input };
                 Signal x = condition, head;
                 for (const auto& s : shapes)
                 {
                     x = convolve (x, s.channels, 1, 1, c, false); // rechannel
                     Signal sum = head.empty() ? Signal ((size_t) s.channels, std::vector<double> (input.size(), 0.0)) : head;
                     for (const int d : s.dilations)
                     {
                         const int mid = gated ? 2 * s.channels : s.channels;
                         auto z = convolve (x, mid, s.kernel, d, c, true);
                         const auto mixed = convolve (condition, mid, 1, 1, c, false);
                         Signal act ((size_t) s.channels, std::vector<double> (input.size()));
                         for (int ch = 0; ch < s.channels; ++ch)
                             for (size_t t = 0; t < input.size(); ++t)
                             {
                                 double a = std::tanh (z[(size_t) ch][t] + mixed[(size_t) ch][t]);
                                 if (gated)
                                     a *= sigmoid (z[(size_t) (ch + s.channels)][t] + mixed[(size_t) (ch + s.channels)][t]);
                                 act[(size_t) ch][t] = a;
                                 sum[(size_t) ch][t] += a;
                             }
                         const auto mixedBack = convolve (act, s.channels, 1, 1, c, true);
                         for (int ch = 0; ch < s.channels; ++ch)
                             for (size_t t = 0; t < input.size(); ++t)
                                 x[(size_t) ch][t] += mixedBack[(size_t) ch][t];
                     }
                     head = convolve (sum, s.head, 1, 1, c, s.headBias);
                 }
                 const double scale = c.next();
                 std::vector<double> y (input.size());
                 for (size_t t = 0; t < y.size(); ++t)
                     y[t] = scale * head[0][t];
                 return y;
             },
             64 };
}

Case convNetCase (bool batchnorm)
{
    const int channels = 3;
    const std::vector<int> dilations { 1, 2, 4 };
    size_t count = (size_t) channels + 1;
    for (size_t i = 0; i < dilations.size(); ++i)
        count += (size_t) (channels * (i == 0 ? 1 : channels) * 2) + (batchnorm ? 4 * channels + 1 : channels);
    auto w = randomWeights (count, batchnorm ? 6 : 5);
    if (batchnorm)
    {
        // Running variances and epsilons must be positive.
        size_t at = 0;
        for (size_t i = 0; i < dilations.size(); ++i)
        {
            at += (size_t) (channels * (i == 0 ? 1 : channels) * 2);
            for (int k = 0; k < channels; ++k)
                w[at + (size_t) (channels + k)] = 0.5f + std::abs (w[at + (size_t) (channels + k)]);
            at += 4 * channels;
            w[at++] = 1.0e-5f;
        }
    }
    const json config { { "channels", channels }, { "dilations", dilations }, { "batchnorm", batchnorm }, { "activation", "ReLU" } };
    return { batchnorm ? "ConvNetBatchNorm" : "ConvNet", modelText ("ConvNet", config, w),
             [w, channels, dilations, batchnorm] (const std::vector<double>& input) {
                 Cursor c { w };
                 Signal x { input };
                 for (const int d : dilations)
                 {
                     x = convolve (x, channels, 2, d, c, ! batchnorm);
                     if (batchnorm)
                     {
                         std::vector<double> mean ((size_t) channels), var ((size_t) channels), g ((size_t) channels), b ((size_t) channels);
                         for (auto* v : { &mean, &var, &g, &b })
                             for (auto& e : *v)
                                 e = c.next();
                         const double eps = c.next();
                         for (int ch = 0; ch < channels; ++ch)
                             for (auto& v : x[(size_t) ch])
                                 v = (v - mean[(size_t) ch]) / std::sqrt (var[(size_t) ch] + eps) * g[(size_t) ch] + b[(size_t) ch];
                     }
                     for (auto& row : x)
                         for (auto& v : row)
                             v = std::max (0.0, v);
                 }
                 const auto y = convolve (x, 1, 1, 1, c, true);
                 return y[0];
             },
             64 };
}
} // namespace

TEST (NamModel, MatchesDirectComputationAtEveryBlockSize)
{
    const auto input = testSignal (3000);
    for (const auto& modelCase : { linearCase(), lstmCase(), waveNetCase (false), waveNetCase (true), convNetCase (false), convNetCase (true) })
    {
        SCOPED_TRACE (modelCase.name);
        juce::String error;
        auto model = build (modelCase.text, &error);
        ASSERT_NE (model, nullptr) << error;
        model->prepare (512);

        const auto expected = withLeadIn (input, modelCase.leadIn, modelCase.reference);
        for (const int blockSize : { 1, 37, 512, 3000 })
        {
            SCOPED_TRACE (blockSize);
            model->reset();
            const auto output = run (*model, input, blockSize);
            float worst = 0.0f;
            for (size_t t = 0; t < input.size(); ++t)
                worst = std::max (worst, std::abs (output[t] - expected[t]));
            EXPECT_LT (worst, 1.0e-5f);
        }
    }
}

TEST (NamModel, RefusesMalformedAndOversizedModels)
{
    const auto linear = [] (int rf, size_t weights) {
        return modelText ("Linear", { { "receptive_field", rf }, { "bias", false } }, std::vector<float> (weights, 0.1f));
    };
    const auto wave = [] (int channels, int kernel, std::vector<int> dilations, long long weights) {
        json layer { { "input_size", 1 }, { "condition_size", 1 }, { "head_size", 1 }, { "channels", channels },
                     { "kernel_size", kernel }, { "dilations", dilations }, { "activation", "Tanh" }, { "gated", false },
                     { "head_bias", false } };
        return modelText ("WaveNet", { { "layers", { layer } }, { "head", nullptr }, { "head_scale", 0.02 } },
                          std::vector<float> ((size_t) weights, 0.01f));
    };
    // A WaveNet of one channel whose weights match, but whose dilations would need gigabytes of history.
    const std::vector<int> huge (64, 65536);
    const long long hugeWeights = 1 + 1 + 64 * (32 + 1 + 1 + 1 + 1) + 1;

    const std::string valid = linear (4, 4);
    const std::string deep = std::string (100000, '[') + std::string (100000, ']');
    std::string crowded = R"({"architecture": "Linear", "config": {"receptive_field": 1, "bias": false}, "weights": [1], "metadata": [)";
    for (int i = 0; i < 200000; ++i)
        crowded += "0,";
    crowded += "0]}";
    const std::vector<std::pair<const char*, std::string>> cases {
        { "not JSON", "{ \"architecture\": " },
        { "truncated", valid.substr (0, valid.size() / 2) },
        { "no architecture", R"({"config": {}, "weights": []})" },
        { "unknown architecture", modelText ("Transformer", json::object(), {}) },
        { "too few weights", linear (4, 3) },
        { "too many weights", linear (4, 5) },
        { "negative size", linear (-4, 0) },
        { "absurd receptive field", linear (2000000000, 4) },
        { "nested too deeply", deep },
        { "too many values besides weights", crowded },
        { "nested weights", R"({"architecture": "Linear", "config": {"receptive_field": 1, "bias": false}, "weights": [[1]]})" },
        { "weight not a number", R"({"architecture": "Linear", "config": {"receptive_field": 1, "bias": false}, "weights": ["x"]})" },
        { "absurd channels", wave (1000000000, 3, { 1 }, 10) },
        { "history beyond budget", wave (1, 32, huge, hugeWeights) },
        { "unknown activation", R"({"architecture": "ConvNet", "config": {"channels": 1, "dilations": [1], "batchnorm": false, "activation": "Swoosh"}, "weights": [1, 1, 0, 1, 0]})" },
        { "lstm size as text", modelText ("LSTM", { { "input_size", 1 }, { "hidden_size", "3" }, { "num_layers", 1 } }, {}) },
        { "too heavy to run", modelText ("LSTM", { { "input_size", 1 }, { "hidden_size", 512 }, { "num_layers", 8 } }, {}) },
        { "stereo lstm", modelText ("LSTM", { { "input_size", 2 }, { "hidden_size", 1 }, { "num_layers", 1 } }, std::vector<float> (20, 0.0f)) },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        juce::String error;
        EXPECT_EQ (build (text, &error), nullptr);
        EXPECT_FALSE (error.isEmpty());
    }
    ASSERT_NE (build (valid), nullptr);
}

TEST (NamModel, ReadsFileFieldsAndDefaultsTheRate)
{
    json j = json::parse (modelText ("Linear", { { "receptive_field", 1 }, { "bias", false } }, { 1.0f }));
    j["metadata"] = { { "name", "Clean" }, { "loudness", -18.5 }, { "input_level_dbu", 12.0 } };
    j["sample_rate"] = 44100;
    auto file = parseNamModel (j.dump());
    ASSERT_TRUE (file.has_value());
    EXPECT_EQ (file->version, juce::String ("0.5.4"));
    EXPECT_EQ (file->architecture, juce::String ("Linear"));
    EXPECT_EQ (file->sampleRate, 44100.0);
    EXPECT_EQ (file->name, juce::String ("Clean"));
    EXPECT_EQ (file->loudness, -18.5);
    EXPECT_EQ (file->inputLevelDbu, 12.0);
    EXPECT_FALSE (file->outputLevelDbu.has_value());

    j.erase ("sample_rate");
    file = parseNamModel (j.dump());
    ASSERT_TRUE (file.has_value());
    EXPECT_EQ (file->sampleRate, 48000.0);

    j["sample_rate"] = -1;
    EXPECT_FALSE (parseNamModel (j.dump()).has_value());
}
