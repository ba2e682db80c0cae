#include <gtest/gtest.h>

#include "Plugin/OrvellaAudioProcessor.h"

TEST (OrvellaAudioProcessor, HasOneStereoOutputAndNoInput)
{
    OrvellaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Orvella"));
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_TRUE (processor.acceptsMidi());
}
