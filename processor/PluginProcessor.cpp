#include "processor/PluginProcessor.h"

CRVHissGardenAudioProcessor::CRVHissGardenAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CRVHissGardenAudioProcessor();
}
