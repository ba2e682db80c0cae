#include "Plugin/UiSettings.h"

#include "PluginTestFolder.h"
#include "Plugin/SettingsStore.h"

#include <gtest/gtest.h>

namespace orvella
{
namespace
{
UiSettings parse (const juce::String& attributes)
{
    const auto xml = juce::parseXML ("<UiSettings " + attributes + "/>");
    return UiSettings::fromXml (xml.get());
}
} // namespace

TEST (UiSettings, WithoutASettingsFileEveryFieldHasItsDefault)
{
    test::PluginTestFolder folder;
    const auto settings = UiSettings::load();
    EXPECT_EQ (settings.interfaceSizePercent, 100);
    EXPECT_FALSE (settings.interfaceSizePreferenceSet);
    EXPECT_EQ (settings.sampleLoading, engine::fastDisk);
    EXPECT_EQ (settings.libraryPreload, engine::LibraryPreloadMode::off);
    EXPECT_FALSE (settings.sampleCacheEnabled);
    EXPECT_EQ (settings.sampleInterpolation, engine::SampleInterpolationMode::Normal);
    EXPECT_TRUE (settings.midiSelectionNotes && settings.midiSelectionRegions && settings.midiSelectionLayers);
}

TEST (UiSettings, InterfaceSizeIsClampedAndAnOldMinimumCountsAsNoChoice)
{
    const struct
    {
        const char* attributes;
        int percent;
        bool set;
    } cases[] = {
        { "interfaceSizePercent=\"250\" interfaceSizePreferenceSet=\"1\" interfaceSizePersistenceVersion=\"2\"", 160,
          true },
        { "interfaceSizePercent=\"12\" interfaceSizePreferenceSet=\"1\"", 67, false },
        { "interfaceSizePercent=\"big\"", 67, false },
        { "interfaceSizePercent=\"120px\" interfaceSizePreferenceSet=\"1\"", 120, true },
        { "interfaceSizePercent=\"67\" interfaceSizePreferenceSet=\"1\"", 67, false },
        { "interfaceSizePercent=\"67\" interfaceSizePreferenceSet=\"1\" interfaceSizePersistenceVersion=\"1\"", 67,
          false },
        { "interfaceSizePercent=\"67\" interfaceSizePreferenceSet=\"1\" interfaceSizePersistenceVersion=\"2\"", 67,
          true },
        { "interfaceSizePreferenceSet=\"1\"", 100, true },
    };

    for (const auto& c : cases)
    {
        const auto settings = parse (c.attributes);
        EXPECT_EQ (settings.interfaceSizePercent, c.percent) << c.attributes;
        EXPECT_EQ (settings.interfaceSizePreferenceSet, c.set) << c.attributes;
    }
}

TEST (UiSettings, EnumerationsReadTrimmedInAnyCase)
{
    EXPECT_EQ (parse ("sampleLoading=\" FullLoad \"").sampleLoading, engine::fullLoad);
    EXPECT_EQ (parse ("sampleLoading=\"SLOWDISK\"").sampleLoading, engine::slowDisk);
    EXPECT_EQ (parse ("sampleLoading=\"ssd\"").sampleLoading, engine::fastDisk);
    EXPECT_EQ (parse ("libraryPreload=\"sampleStarts\"").libraryPreload, engine::LibraryPreloadMode::sampleStarts);
    EXPECT_EQ (parse ("libraryPreload=\" FullLibrary\"").libraryPreload, engine::LibraryPreloadMode::fullLibrary);
    EXPECT_EQ (parse ("libraryPreload=\"all\"").libraryPreload, engine::LibraryPreloadMode::off);
    EXPECT_EQ (parse ("sampleInterpolation=\"HIGH\"").sampleInterpolation, engine::SampleInterpolationMode::High);
    EXPECT_EQ (parse ("sampleInterpolation=\"cubic\"").sampleInterpolation, engine::SampleInterpolationMode::Normal);
    EXPECT_FALSE (parse ("midiSelectionNotes=\"0\" midiSelectionLayers=\"0\"").midiSelectionNotes);
    EXPECT_TRUE (parse ("midiSelectionNotes=\"0\"").midiSelectionRegions);
}

TEST (UiSettings, SaveWritesEveryFieldAndLoadReadsItBack)
{
    test::PluginTestFolder folder;
    UiSettings settings;
    settings.interfaceSizePercent = 140;
    settings.interfaceSizePreferenceSet = true;
    settings.sampleCacheEnabled = true;
    settings.sampleLoading = engine::slowDisk;
    settings.libraryPreload = engine::LibraryPreloadMode::fullLibrary;
    settings.sampleInterpolation = engine::SampleInterpolationMode::High;
    settings.midiSelectionRegions = false;
    ASSERT_TRUE (UiSettings::save (settings));

    const auto section = settings::loadSection ("UiSettings");
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getStringAttribute ("sampleLoading"), juce::String ("slowDisk"));
    EXPECT_EQ (section->getStringAttribute ("libraryPreload"), juce::String ("fullLibrary"));
    EXPECT_EQ (section->getStringAttribute ("sampleInterpolation"), juce::String ("high"));
    EXPECT_EQ (section->getStringAttribute ("interfaceSizePersistenceVersion"), juce::String ("2"));

    const auto loaded = UiSettings::load();
    EXPECT_EQ (loaded.interfaceSizePercent, 140);
    EXPECT_TRUE (loaded.interfaceSizePreferenceSet);
    EXPECT_TRUE (loaded.sampleCacheEnabled);
    EXPECT_EQ (loaded.sampleLoading, engine::slowDisk);
    EXPECT_EQ (loaded.libraryPreload, engine::LibraryPreloadMode::fullLibrary);
    EXPECT_EQ (loaded.sampleInterpolation, engine::SampleInterpolationMode::High);
    EXPECT_TRUE (loaded.midiSelectionNotes);
    EXPECT_FALSE (loaded.midiSelectionRegions);
}

TEST (UiSettings, UnsetSizeWritesNoSizeAttributesAndOutOfRangeEnumsWriteTheFirstName)
{
    UiSettings settings;
    settings.interfaceSizePercent = 150;
    settings.sampleLoading = (engine::SampleLoadingMode)9;
    settings.libraryPreload = (engine::LibraryPreloadMode)-3;
    settings.sampleInterpolation = (engine::SampleInterpolationMode)5;
    const auto xml = settings.toXml();

    EXPECT_FALSE (xml->hasAttribute ("interfaceSizePercent"));
    EXPECT_FALSE (xml->hasAttribute ("interfaceSizePreferenceSet"));
    EXPECT_FALSE (xml->hasAttribute ("interfaceSizePersistenceVersion"));
    EXPECT_EQ (xml->getStringAttribute ("sampleLoading"), juce::String ("fastDisk"));
    EXPECT_EQ (xml->getStringAttribute ("libraryPreload"), juce::String ("off"));
    EXPECT_EQ (xml->getStringAttribute ("sampleInterpolation"), juce::String ("normal"));
    EXPECT_EQ (UiSettings::fromXml (xml.get()).interfaceSizePercent, 100);
}
} // namespace orvella
