#include "state/CRVPresetManager.h"
#include "processor/PluginProcessor.h"

CRVPresetManager::CRVPresetManager (CRVHissGardenAudioProcessor* p)
    : presetDocument (std::make_unique<juce::XmlElement> ("crv")),
      processor (p)
{
    presetFolderPath = getPresetFolder (processor->getName()).getFullPathName();
    storeLocalPreset();
    setCurrentPresetIndex (-1);
}

CRVPresetManager::~CRVPresetManager() = default;

void CRVPresetManager::storeLocalPreset() {}
void CRVPresetManager::setCurrentPresetIndex (int index)
{
    currentPresetIndex = index;
    currentPresetFile = presetFiles[index];
    presetIsUnmodified = index != -1;
    currentPresetName = index == -1 ? juce::String ("Untitled") : currentPresetFile.getFileNameWithoutExtension();
}
void CRVPresetManager::loadPreset (int) {}
bool CRVPresetManager::savePreset() { return false; }
bool CRVPresetManager::saveAsPreset (juce::String) { return false; }
bool CRVPresetManager::importPreset (juce::File) { return false; }
bool CRVPresetManager::exportPreset (juce::File) { return false; }
int CRVPresetManager::getPresetIndex (const juce::String&) const { return -1; }
bool CRVPresetManager::presetNameExists (const juce::String&) const { return false; }
juce::String CRVPresetManager::getPresetNameFromID (int) const { return "Untitled"; }
void CRVPresetManager::getPreset (juce::XmlElement*) const {}
void CRVPresetManager::loadPresetForXml (const juce::XmlElement*) const {}

std::unique_ptr<juce::XmlElement> CRVPresetManager::readPresetDocument (const void* data, size_t size)
{
    if (size > maxDocumentBytes)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, (int) size);
}

int CRVPresetManager::getFileIdentifier (const juce::File& file)
{
    return file.getFullPathName().isEmpty() ? 0 : (int) (juce::uint32) file.getFileIdentifier();
}

int CRVPresetManager::getPathHash (const juce::File& file)
{
    return (int) (juce::uint32) file.hashCode64();
}

juce::File CRVPresetManager::getPresetFolder (const juce::String& productName)
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/" + productName + "/presets");
}

bool CRVPresetManager::writeDocumentTo (const juce::File&) { return false; }
