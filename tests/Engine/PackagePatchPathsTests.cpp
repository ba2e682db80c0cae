// A package's patches read only from the package, and from the folder the user located their samples in;
// an SFZ file on disk reads absolute paths as the format allows.

#include "../Library/SfzLibTestWriter.h"
#include "../Samples/SampleTestFiles.h"
#include "Engine/SamplerEngine.h"

#include <gtest/gtest.h>

using namespace orvella;
using namespace orvella::test;

namespace
{
/** The sample file behind each region the engine loaded, "missing" for one it could not load, by key. */
juce::String loadedSamples (const engine::SamplerEngine& engine)
{
    juce::StringArray found;
    for (const auto& region : engine.getInstrumentStructure().regions)
        found.add (juce::String (region.keyLow) + "=" +
                   (region.sampleMissing ? juce::String ("missing") : juce::File (region.samplePath).getFileName()));
    found.sort (true);
    return found.joinIntoString (" ");
}
} // namespace

TEST (PackagePatchPaths, APackagesPatchReadsNothingOutsideThePackage)
{
    TempFolder temp;
    const auto outside = temp.folder.getChildFile ("Elsewhere");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (temp.folder.getChildFile ("Samples").createDirectory());
    ASSERT_TRUE (writeSampleFile (outside.getChildFile ("far.wav"), TestFormat::wav, 1, 2000));
    outside.getChildFile ("more.sfz").replaceWithText ("<region> sample=Elsewhere/far.wav key=70\n");
    ASSERT_TRUE (writeSampleFile (temp / "near.wav", TestFormat::wav, 1, 2000));
    juce::MemoryBlock near;
    (temp / "near.wav").loadFileAsData (near);

    // Absolute paths outside, next to a sample of the package's own.
    const auto text = "#include \"" + outside.getChildFile ("more.sfz").getFullPathName() +
                      "\"\n<region> sample=" + outside.getChildFile ("far.wav").getFullPathName() +
                      " key=60\n<region> sample=Samples/near.wav key=62\n";
    SfzLibTestWriter writer;
    writer.addInstrument ("Keys/Piano.sfz", text).addEntry ("Keys/Samples/near.wav", near);
    const auto package = temp / "Lib.sfzlib";
    ASSERT_TRUE (writer.writeTo (package));
    const juce::File patch (package.getFullPathName() + "/Keys/Piano.sfz");
    const auto onDisk = temp / "Piano.sfz";
    onDisk.replaceWithText (text);
    const auto samplesOnDisk = temp.folder.getChildFile ("Samples");
    ASSERT_TRUE (writeSampleFile (samplesOnDisk.getChildFile ("near.wav"), TestFormat::wav, 1, 2000));

    struct Case
    {
        const char* what;
        juce::File file;
        juce::File locatedFolder;
        const char* loaded;
    };
    const Case cases[] = {
        { "the package's patch", patch, {}, "60=missing 62=near.wav" },
        { "the package's patch with its samples located", patch, outside, "60=far.wav 62=near.wav" },
        { "the same file on disk", onDisk, {}, "60=far.wav 62=near.wav 70=far.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        engine::SamplerEngine engine;
        juce::String error, warnings;
        engine.setSampleLoadingMode (engine::profileForMode (engine::fullLoad), &error);
        ASSERT_TRUE (engine.loadSfzFile (c.file, InstrumentPlaybackMode::Tone, &error, &warnings, {}, c.locatedFolder))
            << error;
        EXPECT_EQ (loadedSamples (engine), juce::String (c.loaded)) << warnings;

        // A host's saved state of it is Orvella's own text: it comes back with the samples it played.
        fx::FxState racks;
        racks.reset();
        const auto state = engine.getStateDocumentText (racks, {});
        engine::SamplerEngine restored;
        restored.setSampleLoadingMode (engine::profileForMode (engine::fullLoad), &error);
        ASSERT_TRUE (restored.loadSfzText (state, c.file, InstrumentPlaybackMode::Tone, &error)) << error;
        EXPECT_EQ (loadedSamples (restored), juce::String (c.loaded));
    }
}
