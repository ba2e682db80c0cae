#include "Plugin/OrvellaAudioProcessor.h"

#include "Engine/PreparedProgramCache.h"
#include "Library/LoadTimingLog.h"
#include "Library/SettingsFolders.h"
#include "Plugin/HostPrograms.h"
#include "PluginTestFolder.h"

#include <gtest/gtest.h>

using namespace orvella;

namespace
{
struct CapturedLog : juce::Logger
{
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }
    int count (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        int n = 0;
        for (const auto& line : lines)
            n += line.contains (text) ? 1 : 0;
        return n;
    }
    bool contains (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        return lines.joinIntoString ("\n").contains (text);
    }
    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** The VELDRA host rules for the test's lifetime; the shared pool leaves the host afterwards. */
struct InsideVeldra : test::PluginTestFolder
{
    InsideVeldra() { library_settings::setVeldraHostOverride (true); }
    ~InsideVeldra()
    {
        library_settings::setVeldraHostOverride (std::nullopt);
        if (auto* pool = engine::SharedSamplePool::getInstance())
            pool->setPreloadConfig ({}, engine::profileForMode (engine::fastDisk));
    }
};

/** The host's program preparation, taking its time, so that a record of the pass shows whether it covers it. */
struct SlowPreparation : engine::HostProgramPreparation
{
    explicit SlowPreparation (std::shared_ptr<engine::HostProgramPreparation> real)
        : inner (std::move (real))
    {
    }
    std::shared_ptr<const engine::HostProgramSet> readPrograms (const engine::host_preload::Manifest& manifest,
                                                                const juce::File& factory,
                                                                const juce::File& user) override
    {
        return inner->readPrograms (manifest, factory, user);
    }
    int preparePrograms (uint64_t generation, engine::LibraryPreloadMode mode, const engine::HostProgramSet& programs,
                         const engine::SampleLoadingProfile& profile, const engine::ProgramPassHooks& hooks) override
    {
        juce::Thread::sleep (60);
        return inner->preparePrograms (generation, mode, programs, profile, hooks);
    }
    void requestChanged (const engine::PreloadRequest& request) override { inner->requestChanged (request); }

    std::shared_ptr<engine::HostProgramPreparation> inner;
};

juce::var waitForCompleteStatus (const juce::File& status)
{
    for (int i = 0; i < 200; ++i)
    {
        const auto json = juce::JSON::parse (status.loadFileAsString());
        if ((bool)json.getProperty ("complete", false))
            return json;
        juce::Thread::sleep (50);
    }
    return {};
}
} // namespace

TEST (HostPreload, HostProgramsArePreparedAheadAndTheirLoadsComeFromTheCache)
{
    InsideVeldra folder;
    CapturedLog log;

    const auto instruments = folder.root.getChildFile ("Instruments");
    test::writeLevelWav (instruments.getChildFile ("Lead.wav"), 0.5f, 4800, 48000.0);
    const auto sfz = instruments.getChildFile ("Lead.sfz");
    const juce::String text = "<group> group_label=Lead\n<region> sample=Lead.wav\n";
    sfz.replaceWithText (text);

    PluginStateData state;
    state.sfzPath = sfz.getFullPathName();
    state.documentText = text;
    const auto block = writePluginState (state);
    juce::ValueTree program ("Program");
    juce::ValueTree slots ("PluginSlotsState");
    juce::ValueTree slot ("Slot");
    slot.setProperty ("state", juce::Base64::toBase64 (block.getData(), block.getSize()), nullptr);
    slots.appendChild (slot, nullptr);
    program.appendChild (slots, nullptr);
    auto* programObject = new juce::DynamicObject();
    programObject->setProperty ("pluginState", program.toXmlString());
    const auto programFile = folder.writeText ("Programs/one.json", juce::JSON::toString (juce::var (programObject)));

    const auto settingsFolder = library_settings::getSettingsFile().getParentDirectory();
    settingsFolder.createDirectory();
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("type", "VELDRASFZPreloadManifest");
    manifest->setProperty ("mode", "sampleStart");
    manifest->setProperty ("session", "session-1");
    manifest->setProperty ("programFiles", juce::Array<juce::var>{ programFile.getFullPathName() });
    settingsFolder.getChildFile (engine::host_preload::manifestFileName)
        .replaceWithText (juce::JSON::toString (juce::var (manifest)));

    auto* pool = engine::SharedSamplePool::getInstance();
    pool->setHostProgramPreparation (std::make_shared<SlowPreparation> (engine::makeHostProgramPreparation()));
    kelvane::load_timing::resetForTesting();

    OrvellaAudioProcessor processor; // applies the host's manifest to the shared pool
    const auto status = waitForCompleteStatus (settingsFolder.getChildFile (engine::host_preload::statusFileName));
    ASSERT_TRUE (status.isObject()) << log.lines.joinIntoString ("\n");
    EXPECT_EQ (status.getProperty ("session", {}).toString(), juce::String ("session-1"));
    EXPECT_EQ (status.getProperty ("mode", {}).toString(), juce::String ("sampleStart"));
    EXPECT_EQ ((int)status.getProperty ("ready", -1), 1);
    EXPECT_EQ ((int)status.getProperty ("total", -1), 1);
    EXPECT_TRUE (log.contains ("VELDRA sample preload: manifest contains 1 Program files; parsed 1 SFZ states and 1 "
                               "unique samples (sample starts)"));
    EXPECT_TRUE (log.contains ("VELDRA Program preload: prepared 1 / 1 Programs"));

    // The pass's timing: "preload.programs" is written once the programs are prepared, with their count (a
    // pass that ran before the programs were read counts none).
    ASSERT_TRUE (kelvane::load_timing::flush());
    juce::StringArray records;
    records.addLines (kelvane::load_timing::getLogFile().loadFileAsString());
    auto withProgram = 0;
    for (const auto& line : records)
    {
        const auto record = juce::JSON::parse (line);
        if (record.getProperty ("phase", {}).toString() == "preload.programs" &&
            record.getProperty ("detail", {}).toString() == "1")
        {
            ++withProgram;
            EXPECT_GE ((double)record.getProperty ("duration_ms", 0.0), 60.0);
        }
    }
    EXPECT_EQ (withProgram, 1) << records.joinIntoString ("\n");

    // Selecting the stored program takes the prepared load; another text is prepared on demand.
    juce::String error, warnings;
    ASSERT_TRUE (processor.prepareSfzFileForDeferredActivation (sfz, InstrumentPlaybackMode::Tone, &error, &warnings,
                                                                {}, {}, text))
        << error;
    EXPECT_TRUE (log.contains (engine::PreparedProgramCache::hitLog));
    EXPECT_FALSE (log.contains (engine::PreparedProgramCache::missLog));
    ASSERT_TRUE (processor.prepareSfzFileForDeferredActivation (sfz, InstrumentPlaybackMode::Tone, &error, &warnings,
                                                                {}, {}, text + "// edited\n"))
        << error;
    EXPECT_TRUE (log.contains (engine::PreparedProgramCache::missLog));

    // Leaving the host drops the prepared loads; outside it nothing is looked up or logged.
    library_settings::setVeldraHostOverride (false);
    processor.applySampleLoadingSettings();
    const auto activations = log.count ("VELDRA Program activation");
    ASSERT_TRUE (processor.prepareSfzFileForDeferredActivation (sfz, InstrumentPlaybackMode::Tone, &error, &warnings,
                                                                {}, {}, text))
        << error;
    EXPECT_EQ (log.count ("VELDRA Program activation"), activations);
    library_settings::setVeldraHostOverride (true);
    EXPECT_EQ (engine::PreparedProgramCache::getInstance().find (text, sfz.getFullPathName(), 0), nullptr);
    pool->setHostProgramPreparation (engine::makeHostProgramPreparation());
}
