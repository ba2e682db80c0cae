#include <gtest/gtest.h>

#include "FX/Nam/NamModel.h"

#include "../TestFixtures.h"

using namespace orvella::fx;

namespace
{
const juce::File fixtureFolder = orvella::test::testFixturesFolder().getChildFile ("nam");

std::vector<float> readFloats (const juce::String& name)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (fixtureFolder.getChildFile (name).loadFileAsData (data))
        << fixtureFolder.getChildFile (name).getFullPathName();
    std::vector<float> values (data.getSize() / sizeof (float));
    std::memcpy (values.data(), data.getData(), values.size() * sizeof (float));
    return values;
}
} // namespace

// Published models against outputs recorded with the reference runtime (prewarmed, 64-sample blocks).
TEST (NamFixture, PublicModelsMatchReferenceOutputs)
{
    const auto input = readFloats ("input.f32");
    ASSERT_EQ (input.size(), 48000u);

    struct Case
    {
        const char* model;
        float tolerance; // the reference's own float rounding differs by up to 1.7e-6
    };
    for (const auto& c : { Case{ "linear_10", 1.0e-7f }, Case{ "lstm", 2.0e-6f }, Case{ "wavenet", 2.0e-6f },
                           Case{ "obsidian_wavenet", 1.0e-5f } })
    {
        SCOPED_TRACE (c.model);
        juce::String error;
        const auto file = readNamModelFile (fixtureFolder.getChildFile (juce::String (c.model) + ".nam"), &error);
        ASSERT_TRUE (file.has_value()) << error;
        EXPECT_EQ (file->sampleRate, 48000.0);
        auto model = createNamModel (*file, &error);
        ASSERT_NE (model, nullptr) << error;
        model->prepare (64);

        const auto expected = readFloats (juce::String (c.model) + ".out.f32");
        ASSERT_EQ (expected.size(), input.size());
        std::vector<float> output (input.size());
        for (size_t done = 0; done < input.size(); done += 64)
            model->process (input.data() + done, output.data() + done, 64);

        float worst = 0.0f;
        for (size_t t = 0; t < input.size(); ++t)
            worst = std::max (worst, std::abs (output[t] - expected[t]));
        EXPECT_LT (worst, c.tolerance);
    }
}
