/*
 * Builds one processor and checks the name it reports.
 */
#include "processor/PluginProcessor.h"
#include <gtest/gtest.h>

TEST (Smoke, ProcessorConstructs)
{
    CRVHissGardenAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("HissGarden"));
}
