#include "Plugin/OrvellaAudioProcessor.h"
#include "UI/Common/SFZLookAndFeel.h"
#include "../../Plugin/PluginTestFolder.h"

#include <gtest/gtest.h>

TEST (PluginEntry, TheProcessorComesWithTheEditorsLookAndFeelAsTheDefault)
{
    orvella::test::PluginTestFolder folder;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<OrvellaAudioProcessor*> (processor.get()), nullptr);
    EXPECT_NE (dynamic_cast<orvella::ui::SFZLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (juce::Font ("Montserrat", 12.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");
}
