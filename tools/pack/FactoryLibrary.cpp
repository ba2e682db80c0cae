#include "FactoryLibrary.h"

#include "PackageWriter.h"

#include "Document/SfzWriter.h"
#include "Editing/SfzSampleExport.h"
#include "Import/Sf2PresetConversion.h"
#include "Library/LibraryMetadata.h"
#include "Library/ReleaseVersions.h"
#include "Samples/SampleData.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>
#include <map>

namespace orvella::pack
{
namespace
{
struct FactoryInstrument
{
    int bank;
    int program;
    const char* category;
    const char* name;
};

// General MIDI programs; the drum kit is bank 128 in the SoundFont and GM2's drum bank 120 on MIDI.
const FactoryInstrument instruments[] = {
    { 0, 0, "Pianos", "Grand Piano" },   { 0, 4, "Pianos", "Electric Piano" },    { 0, 16, "Organs", "Drawbar Organ" },
    { 0, 19, "Organs", "Church Organ" }, { 0, 24, "Guitars", "Nylon Guitar" },    { 0, 33, "Basses", "Finger Bass" },
    { 0, 40, "Strings", "Violin" },      { 0, 48, "Strings", "String Ensemble" }, { 0, 56, "Brass", "Trumpet" },
    { 0, 61, "Brass", "Brass Section" }, { 0, 73, "Woodwinds", "Flute" },         { 0, 88, "Pads", "New Age Pad" },
    { 128, 0, "Drums", "Standard Kit" },
};

constexpr int drumBankMsb = 120;

// A SoundFont's 16-bit samples stay 16-bit: the file is a third smaller and not a bit changes.
bool holds16BitValues (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double scaled = (double)audio.getSample (channel, i) * 32768.0;

            if (scaled != std::floor (scaled) || scaled < -32768.0 || scaled > 32767.0)
                return false;
        }

    return true;
}

// One WAV per distinct sound: instruments that play the same SoundFont sample share the file.
class SharedSamples
{
public:
    explicit SharedSamples (const juce::File& folderToUse)
        : folder (folderToUse)
    {
    }

    juce::String add (const engine::Sf2ImportedSample& sample, juce::String& error)
    {
        const auto audio = sample.frames.toFloat();
        juce::MemoryOutputStream bytes;
        bytes.writeInt (sample.sampleRate);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            bytes.write (audio.getReadPointer (channel), sizeof (float) * (size_t)audio.getNumSamples());

        const auto hash = juce::SHA256 (bytes.getData(), bytes.getDataSize()).toHexString();

        if (const auto known = byHash.find (hash); known != byHash.end())
            return known->second;

        auto name = engine::makeSf2SafeSampleName (sample.name);

        if (name.isEmpty())
            name = "Sample";

        auto fileName = name + ".wav";

        for (int n = 2; usedNames.contains (fileName, true); ++n)
            fileName = name + " " + juce::String (n) + ".wav";

        const auto data = engine::makeImportedSampleData (fileName, audio, (double)sample.sampleRate);

        if (!sfz::exportWav (*data, folder.getChildFile (fileName), &error, holds16BitValues (audio) ? 16 : 24))
            return {};

        usedNames.add (fileName);
        byHash.emplace (hash, fileName);
        return fileName;
    }

    int size() const { return usedNames.size(); }

private:
    juce::File folder;
    juce::StringArray usedNames;
    std::map<juce::String, juce::String> byHash;
};

int findPreset (const engine::Sf2PresetList& list, int bank, int program)
{
    for (const auto& preset : list.presets)
        if (preset.bank == bank && preset.program == program)
            return preset.index;

    return -1;
}

bool writeInstrument (const juce::File& soundFont, int presetIndex, const FactoryInstrument& wanted,
                      const juce::File& staging, SharedSamples& samples, juce::String& error)
{
    auto converted = engine::importSf2PresetAsSfz (soundFont, presetIndex);

    if (converted.error.isNotEmpty())
        return (error = juce::String (wanted.name) + ": " + converted.error), false;

    std::map<juce::String, juce::String> sharedNames;

    for (const auto& sample : converted.instrument.samples)
    {
        const auto shared = samples.add (sample, error);

        if (shared.isEmpty())
            return false;

        sharedNames[sample.fileName] = shared;
    }

    auto sections = converted.instrument.document.sections;

    for (auto& section : sections)
    {
        if (section.hasOpcode ("default_path"))
            section.setOpcode ("default_path", "../Samples/");

        for (auto& opcode : section.opcodes)
            if (opcode.name == "sample")
                if (const auto shared = sharedNames.find (opcode.value); shared != sharedNames.end())
                    opcode.value = shared->second;
    }

    converted.instrument.document.setSections (std::move (sections));
    // The import writes the format's own opcodes: the title keeps the layout and the standard reading.
    const auto drums = converted.instrument.kind == InstrumentPlaybackMode::Drums;
    const auto standard = converted.instrument.document.dialect == sfz::SfzDialect::Standard;
    const auto line = juce::String (standard ? (drums ? sfz::dialect_lines::standardDrums : sfz::dialect_lines::standardTone)
                                             : (drums ? sfz::dialect_lines::orvellaDrums : sfz::dialect_lines::orvellaTone));
    const auto title = line.fromFirstOccurrenceOf ("// ", false, false);
    const auto target = staging.getChildFile (wanted.category).getChildFile (juce::String (wanted.name) + ".sfz");
    target.getParentDirectory().createDirectory();
    return sfz::writeSfzFile (converted.instrument.document, target, title, &error);
}
} // namespace

bool buildFactoryLibrary (const juce::File& soundFont, const juce::File& outputFolder, juce::String& error,
                          const juce::File& licence)
{
    const auto list = engine::listSf2Presets (soundFont);

    if (list.error.isNotEmpty())
        return (error = list.error), false;

    const auto staging =
        outputFolder.getSiblingFile (outputFolder.getFileName() + "-staging-" + juce::Uuid().toString());
    struct RemoveOnExit
    {
        juce::File folder;
        ~RemoveOnExit() { folder.deleteRecursively(); }
    } const cleanup{ staging };

    if (!staging.getChildFile ("Samples").createDirectory())
        return (error = "Cannot create " + staging.getFullPathName()), false;

    SharedSamples samples (staging.getChildFile ("Samples"));
    library_settings::LibrarySettings metadata;
    metadata.path = staging;

    for (const auto& wanted : instruments)
    {
        const auto preset = findPreset (list, wanted.bank, wanted.program);

        if (preset < 0)
            return (error = juce::String ("The SoundFont has no preset for ") + wanted.name), false;

        if (!writeInstrument (soundFont, preset, wanted, staging, samples, error))
            return false;

        const auto file = staging.getChildFile (wanted.category).getChildFile (juce::String (wanted.name) + ".sfz");
        const auto path = file.getFullPathName();
        metadata.files.add (path);
        metadata.categories.addIfNotAlreadyThere (wanted.category);
        metadata.fileCategories[path] = wanted.category;
        metadata.programChanges[path] = wanted.bank == 128
                                            ? library_settings::ProgramChangeAddress{ drumBankMsb, 0, wanted.program }
                                            : library_settings::ProgramChangeAddress{ 0, 0, wanted.program };
        metadata.order.add ("/" + file.getRelativePathFrom (staging).replaceCharacter ('\\', '/'));

        if (metadata.startupPatch == juce::File())
            metadata.startupPatch = file;
    }

    if (licence != juce::File() && !licence.copyFileTo (staging.getChildFile ("Licence.txt")))
        return (error = "Cannot read " + licence.getFullPathName()), false;

    metadata.libraryId = factoryLibraryId;
    auto element = library_settings::makeMetadataElement (metadata);
    element->setAttribute ("libraryId", factoryLibraryId);

    if (!element->writeTo (staging.getChildFile (library_settings::metadataFileName)))
        return (error = "Cannot write the library metadata."), false;

    PackageOptions options;
    options.folder = staging;
    options.output = outputFolder.getChildFile ("Library.sfzlib");
    options.libraryId = factoryLibraryId;
    options.releaseVersion = factoryReleaseVersion;

    if (!outputFolder.createDirectory() || !writePackageFromFolder (options, error))
        return false;

    const auto manifest =
        juce::String ("sfz ") + library::installedApplicationVersion + "\nlibrary " + factoryReleaseVersion + "\n";

    if (!outputFolder.getChildFile ("version.txt").replaceWithText (manifest, false, false, "\n"))
        return (error = "Cannot write version.txt."), false;

    return true;
}
} // namespace orvella::pack
