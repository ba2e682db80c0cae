#include "Plugin/FileDialogSettings.h"
#include "Plugin/SettingsStore.h"
#include "Plugin/StandaloneAudioSettings.h"

#include "PluginTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvella;

namespace
{
/** HOME pointed at a temporary folder for the test's lifetime. */
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home)
        : previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }
    juce::String previous;
};

juce::String storedAttribute (const char* name)
{
    const auto section = settings::loadSection (FileDialogSettings::sectionName);
    return section != nullptr ? section->getStringAttribute (name) : juce::String ("<no section>");
}
} // namespace

TEST (FileDialogSettings, RemembersTheFolderOfEachPurpose)
{
    test::PluginTestFolder folder;
    const auto instruments = folder.root.getChildFile ("Instruments");
    const auto file = folder.writeText ("Instruments/Piano.sfz", "<region>\n");
    const auto library = folder.root.getChildFile ("Library");
    library.createDirectory();

    struct Row
    {
        FileDialogPurpose purpose;
        juce::File chosen;
        const char* attribute;
        juce::String stored;
    };
    const Row rows[] = {
        { FileDialogPurpose::open, file, "openPath", instruments.getFullPathName() },
        { FileDialogPurpose::library, library, "libraryPath", library.getFullPathName() },
        { FileDialogPurpose::exportFile, file, "exportPath", instruments.getFullPathName() },
        // An empty choice stores nothing but still writes the section.
        { FileDialogPurpose::save, juce::File(), "savePath", "" },
        { (FileDialogPurpose)9, library, "openPath", library.getFullPathName() },
    };
    for (const auto& row : rows)
    {
        EXPECT_TRUE (FileDialogSettings::rememberFolder (row.purpose, row.chosen));
        EXPECT_EQ (storedAttribute (row.attribute), row.stored) << row.attribute;
    }
    EXPECT_EQ (FileDialogSettings::getFolder (FileDialogPurpose::library), library);
    EXPECT_EQ (FileDialogSettings::fileInRememberedFolder (FileDialogPurpose::exportFile, "X.sfz"),
               instruments.getChildFile ("X.sfz"));
}

TEST (FileDialogSettings, AMissingFolderFallsBackToTheDesktopOrHome)
{
    test::PluginTestFolder folder;
    const auto home = folder.root.getChildFile ("home");
    const ScopedHome scopedHome (home);

    // No Desktop folder, as on many Linux systems: the home folder.
    EXPECT_EQ (FileDialogSettings::getFolder (FileDialogPurpose::locateSamples), home);

    const auto gone = folder.root.getChildFile ("Gone");
    gone.createDirectory();
    FileDialogSettings::rememberFolder (FileDialogPurpose::save, gone);
    gone.deleteRecursively();
    EXPECT_EQ (FileDialogSettings::getFolder (FileDialogPurpose::save), home);

    home.getChildFile ("Desktop").createDirectory();
    EXPECT_EQ (FileDialogSettings::getFolder (FileDialogPurpose::save), home.getChildFile ("Desktop"));
}

namespace
{
/** An output device that opens at whatever rate and block size it is asked for. */
class TestDevice : public juce::AudioIODevice
{
public:
    TestDevice()
        : juce::AudioIODevice ("Test Out", "Test Devices")
    {
    }
    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512, 1024 }; }
    int getDefaultBufferSize() override { return 1024; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int block) override
    {
        opened = true;
        sampleRate = rate > 0 ? rate : 44100.0;
        blockSize = block > 0 ? block : 1024;
        activeOutputs = outputs;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false, playing = false;
    double sampleRate = 44100.0;
    int blockSize = 1024;
    juce::BigInteger activeOutputs;
};

class TestDeviceType : public juce::AudioIODeviceType
{
public:
    TestDeviceType()
        : juce::AudioIODeviceType ("Test Devices")
    {
    }
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputs) const override
    {
        return wantInputs ? juce::StringArray() : juce::StringArray ("Test Out");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && !asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return output == "Test Out" ? new TestDevice() : nullptr;
    }
};

std::unique_ptr<juce::AudioDeviceManager> makeManager()
{
    auto manager = std::make_unique<juce::AudioDeviceManager>();
    manager->addAudioDeviceType (std::make_unique<TestDeviceType>());
    return manager;
}
} // namespace

TEST (StandaloneAudioSettings, TheStoredDeviceSetupIsRestored)
{
    test::PluginTestFolder folder;
    {
        auto manager = makeManager();
        manager->initialise (0, 2, nullptr, true);
        auto setup = manager->getAudioDeviceSetup();
        setup.sampleRate = 96000.0;
        setup.bufferSize = 256;
        ASSERT_TRUE (manager->setAudioDeviceSetup (setup, true).isEmpty());
        ASSERT_TRUE (StandaloneAudioSettings::save (*manager));
        manager->closeAudioDevice();
    }

    const auto section = settings::loadSection (StandaloneAudioSettings::sectionName);
    ASSERT_NE (section, nullptr);
    ASSERT_NE (section->getChildByName ("AudioDeviceState"), nullptr);

    // The stored child keeps the file's tag; the device manager is given the one it accepts.
    auto restored = makeManager();
    StandaloneAudioSettings::restore (*restored);
    ASSERT_NE (restored->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (restored->getAudioDeviceSetup().sampleRate, 96000.0);
    EXPECT_EQ (restored->getAudioDeviceSetup().bufferSize, 256);
    EXPECT_EQ (restored->getAudioDeviceSetup().outputChannels.countNumberOfSetBits(), 2);
}

TEST (StandaloneAudioSettings, WithoutAStoredSetupTheDefaultDeviceOpens)
{
    test::PluginTestFolder folder;
    EXPECT_EQ (StandaloneAudioSettings::load(), nullptr);
    auto manager = makeManager();
    StandaloneAudioSettings::restore (*manager);
    ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getName(), "Test Out");
    EXPECT_EQ (StandaloneAudioSettings::asDeviceSetup (nullptr), nullptr);
}
