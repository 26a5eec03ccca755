#include "state/CRVPropManager.h"
#include "processor/CRVParameterTables.h"

namespace
{
constexpr int numHostParameters = 9;
}

CRVPropManager::CRVPropManager (juce::AudioProcessor*)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "CRVHissGarden";
    options.filenameSuffix = "settings";
    options.folderName = juce::String ("Corvane") + "/" + "HissGarden";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    // Opened by path rather than from the options alone: on Linux the framework would look in a
    // folder of its own instead of beside the preset folder.
    settingsFile = std::make_unique<juce::PropertiesFile> (getSettingsFile(), options);

    sliderStyle = settingsFile->getIntValue ("SLIDER_STYLE", 3);

    for (int row = 0; row < numHostParameters; ++row)
        randomLocks.add (settingsFile->getBoolValue (CRVParameterID[row] + "_RANDOM_LOCK", row < 2));
}

juce::File CRVPropManager::getSettingsFile()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/CRVHissGarden.settings");
}
