#include "state/CRVPropManager.h"

CRVPropManager::CRVPropManager (juce::AudioProcessor*)
{
    for (int row = 0; row < 9; ++row)
        randomLocks.add (row < 2);
}

juce::File CRVPropManager::getSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support/Corvane/HissGarden/CRVHissGarden.settings");
}
