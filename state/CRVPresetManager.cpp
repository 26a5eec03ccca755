#include "state/CRVPresetManager.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
const juce::String untitledName { "Untitled" };

// Each element of a document costs the framework's recursive parser (and the element's
// destructor) a few stack frames. Every element starts at a '<' of the text, so this also bounds
// the nesting depth; the system's own document has four elements.
constexpr int maxDocumentElements = 256;

bool mayParseSafely (const juce::String& text)
{
    // A DTD lets entities expand into each other without limit inside the framework's parser.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    // The parser skips a processing instruction as blank space and then steps back over it to
    // read text, without end. Only the XML declaration at the very start is allowed.
    const auto firstInstruction = text.indexOf ("<?");

    if (firstInstruction >= 0
        && (text.substring (0, firstInstruction).trim().isNotEmpty() || text.indexOf (firstInstruction + 2, "<?") >= 0))
        return false;

    // Only the five predefined entities and complete character references, as the framework
    // writes them. The parser re-reads an unknown entity's name as markup, and a reference that
    // is not closed by ';' can carry it past the end of the text.
    for (int at = text.indexOfChar ('&'); at >= 0; at = text.indexOfChar (at + 1, '&'))
    {
        auto p = text.getCharPointer() + (at + 1);

        if (*p != '#')
        {
            const auto rest = juce::String (p).substring (0, 5);

            if (! (rest.startsWithIgnoreCase ("amp;") || rest.startsWithIgnoreCase ("lt;") || rest.startsWithIgnoreCase ("gt;")
                   || rest.startsWithIgnoreCase ("quot;") || rest.startsWithIgnoreCase ("apos;")))
                return false;

            continue;
        }

        ++p;
        const bool hex = (*p == 'x' || *p == 'X');

        if (hex)
            ++p;

        int digits = 0;

        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++digits;
        }

        if (digits == 0 || digits > (hex ? 8 : 12) || *p != ';')
            return false;
    }

    int elementStarts = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;

        const auto next = *p;

        if (next != '/' && next != '!' && next != '?' && ++elementStarts > maxDocumentElements)
            return false;
    }

    return true;
}

// The framework's UTF-8 reader skips the bytes a lead byte announces without looking at them, so
// a malformed sequence can carry its parser past the end of the text. Only well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF) is handed to it; the text ends at a zero.
bool isWellFormedUTF8 (const juce::uint8* text, size_t size)
{
    size_t i = 0;

    while (i < size && text[i] != 0)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)  { extra = 2; if (lead == 0xe0) low = 0xa0; if (lead == 0xed) high = 0x9f; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { extra = 3; if (lead == 0xf0) low = 0x90; if (lead == 0xf4) high = 0x8f; }
        else                                    return false;

        if (i + extra >= size)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = text[i + k];

            if (next < low || next > high)
                return false;

            low = 0x80;
            high = 0xbf;
        }

        i += extra + 1;
    }

    return true;
}

juce::String nameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}
} // namespace

//==============================================================================
CRVPresetManager::CRVPresetManager (CRVHissGardenAudioProcessor* p)
    : presetDocument (std::make_unique<juce::XmlElement> ("crv")),
      processor (p)
{
    presetFolderPath = getPresetFolder (processor->getName()).getFullPathName();
    storeLocalPreset();
    setCurrentPresetIndex (-1);
}

CRVPresetManager::~CRVPresetManager() = default;

//==============================================================================
void CRVPresetManager::storeLocalPreset()
{
    presetFiles.clear();

    const juce::File folder (presetFolderPath);

    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + presetFileExtension,
                                                                juce::File::findFiles, juce::File::FollowSymlinks::yes))
            presetFiles.add (entry.getFile());

    // The list is in directory order, which a rescan may change: keep the index on the same file
    // so that a later Save writes to the current preset and no other (none when it is gone).
    currentPresetIndex = presetFiles.indexOf (currentPresetFile);
}

void CRVPresetManager::setCurrentPresetIndex (int index)
{
    currentPresetIndex = index;
    currentPresetFile = presetFiles[index];

    if (index == -1)
    {
        presetIsUnmodified = false;
        currentPresetName = untitledName;
    }
    else
    {
        presetIsUnmodified = true;
        currentPresetName = nameOf (presetFiles[index]);
    }
}

bool CRVPresetManager::loadPreset (int index)
{
    juce::MemoryBlock data;

    // Read and understood before anything changes.
    if (! readPresetFile (presetFiles[index], data))
        return false;

    const auto document = readPresetDocument (data.getData(), data.getSize());
    const auto* program = findProgram (document.get());

    if (program == nullptr)
        return false;

    setCurrentPresetIndex (index);
    loadPresetForXml (program);
    return true;
}

bool CRVPresetManager::savePreset()
{
    if (! juce::isPositiveAndBelow (currentPresetIndex, presetFiles.size()))
        return false;

    return writeDocumentTo (presetFiles.getReference (currentPresetIndex));
}

bool CRVPresetManager::saveAsPreset (juce::String name)
{
    if (! isUsablePresetName (name))
        return false;

    const juce::File folder (presetFolderPath);
    const auto target = folder.getChildFile (name + presetFileExtension);

    if (target.getParentDirectory() != folder)
        return false;

    if (! folder.createDirectory())
        return false;

    if (! writeDocumentTo (target))
        return false;

    // The new file is the current preset at once, so that a SAVE or an export right after
    // writes this file and no other.
    currentPresetFile = target;
    storeLocalPreset();
    currentPresetName = name;
    presetIsUnmodified = true;
    return true;
}

bool CRVPresetManager::importPreset (juce::File source)
{
    juce::MemoryBlock data;

    if (! readPresetFile (source, data))
        return false;

    if (findProgram (readPresetDocument (data.getData(), data.getSize()).get()) == nullptr)
        return false;

    const juce::File folder (presetFolderPath);

    if (! folder.createDirectory())
        return false;

    const auto destination = folder.getChildFile (source.getFileName());

    if (destination != source && ! writeFileSafely (destination, data))
        return false;

    storeLocalPreset();
    loadPreset (getPresetIndex (nameOf (source)));
    return true;
}

bool CRVPresetManager::exportPreset (juce::File destinationFolder)
{
    const auto destination = juce::File (destinationFolder.getFullPathName() + "/" + currentPresetName + presetFileExtension);

    // The file on disk is exported, not the current values.
    juce::MemoryBlock data;

    if (! readPresetFile (currentPresetFile, data) || data.isEmpty())
        return false;

    return destination == currentPresetFile || writeFileSafely (destination, data);
}

int CRVPresetManager::getPresetIndex (const juce::String& name) const
{
    int found = -1;

    for (int i = 0; i < presetFiles.size(); ++i)
        if (nameOf (presetFiles.getReference (i)) == name)
            found = i;

    return found;
}

bool CRVPresetManager::presetNameExists (const juce::String& name) const
{
    return getPresetIndex (name) != -1;
}

juce::String CRVPresetManager::getPresetNameFromID (int fileID) const
{
    auto name = untitledName;

    // 0 is what a file that cannot be examined reports, so it names no file.
    if (fileID == 0)
        return name;

    for (const auto& file : presetFiles)
        if (getFileIdentifier (file) == fileID)
            name = nameOf (file);

    return name;
}

//==============================================================================
void CRVPresetManager::getPreset (juce::XmlElement* root) const
{
    auto* metadata = new juce::XmlElement ("metadata");
    metadata->setAttribute ("name", "HissGarden");
    metadata->setAttribute ("version", "1.0.0");
    metadata->setAttribute ("company", "Corvane");

    auto* program = new juce::XmlElement ("program");

    for (auto* parameter : processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            program->setAttribute (withID->paramID, (double) parameter->getValue());

    const auto file = presetFiles[currentPresetIndex];
    auto* filedata = new juce::XmlElement ("filedata");
    filedata->setAttribute ("name", currentPresetName);
    filedata->setAttribute ("id", getFileIdentifier (file));
    filedata->setAttribute ("hash", getPathHash (file));

    root->addChildElement (metadata);
    root->addChildElement (program);
    root->addChildElement (filedata);
}

void CRVPresetManager::loadPresetForXml (const juce::XmlElement* element) const
{
    if (element == nullptr)
        return;

    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        auto* parameter = findParameter (*processor, element->getAttributeName (i));
        const auto value = parseNormalisedValue (element->getAttributeValue (i));

        if (parameter == nullptr || ! value.has_value())
            continue;

        parameter->beginChangeGesture();
        parameter->setValue (*value);
        parameter->sendValueChangedMessageToListeners (*value);
        parameter->endChangeGesture();
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> CRVPresetManager::readPresetDocument (const void* data, size_t sizeInBytes)
{
    constexpr size_t headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || sizeInBytes > maxDocumentBytes)
        return {};

    // The text as the framework's reader will see it, checked before its parser runs.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength > 0)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data) + headerSize;
        const auto textSize = juce::jmin (sizeInBytes - headerSize, (size_t) declaredLength);

        if (! isWellFormedUTF8 (bytes, textSize))
            return {};

        if (! mayParseSafely (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) textSize)))
            return {};
    }

    return juce::AudioProcessor::getXmlFromBinary (data, (int) sizeInBytes);
}

bool CRVPresetManager::readPresetFile (const juce::File& file, juce::MemoryBlock& destination)
{
    destination.reset();

    if (! file.existsAsFile())
        return false;

    // Refused without reading, so the file counts as readable but holding no document.
    if (file.getSize() > (juce::int64) maxDocumentBytes)
        return true;

    return file.loadFileAsData (destination);
}

std::optional<float> CRVPresetManager::parseNormalisedValue (const juce::String& text)
{
    const auto value = text.getDoubleValue();

    if (! std::isfinite (value))
        return {};

    return (float) juce::jlimit (0.0, 1.0, value);
}

float CRVPresetManager::valueAfterSetting (const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // A float parameter stores the value in its own units, snapped to its interval, and reports it
    // back normalised; other parameters keep what they were given.
    if (auto* ranged = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
        return ranged->convertTo0to1 (ranged->convertFrom0to1 (normalisedValue));

    return normalisedValue;
}

juce::AudioProcessorParameter* CRVPresetManager::findParameter (juce::AudioProcessor& owner, const juce::String& parameterID)
{
    for (auto* parameter : owner.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withID->paramID == parameterID)
                return parameter;

    return nullptr;
}

const juce::XmlElement* CRVPresetManager::findProgram (const juce::XmlElement* document)
{
    if (document == nullptr || ! document->hasTagName ("crv"))
        return nullptr;

    return document->getChildElement (1);
}

bool CRVPresetManager::isUsablePresetName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".."
        && ! name.containsAnyOf ("/\\");
}

int CRVPresetManager::getFileIdentifier (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return 0;

    return (int) (juce::uint32) (file.getFileIdentifier() & 0xffffffffu);
}

int CRVPresetManager::getPathHash (const juce::File& file)
{
    return (int) (juce::uint32) ((juce::uint64) file.hashCode64() & 0xffffffffu);
}

juce::File CRVPresetManager::getPresetFolder (const juce::String& productName)
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/" + productName + "/presets");
}

//==============================================================================
bool CRVPresetManager::writeDocumentTo (const juce::File& target)
{
    presetDocument->deleteAllChildElements();
    getPreset (presetDocument.get());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*presetDocument, block);
    return writeFileSafely (target, block);
}

namespace
{
// A short write (a full disk, a file size limit) is not always reported by the stream, so what
// counts is what reads back.
bool writeAndVerify (const juce::File& file, const juce::MemoryBlock& data)
{
    {
        juce::FileOutputStream out (file, 8192);

        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return false;

        if (! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    juce::MemoryBlock written;
    return file.loadFileAsData (written) && written == data;
}

bool holds (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock content;
    return file.loadFileAsData (content) && content == data;
}
} // namespace

bool CRVPresetManager::writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    if (data.isEmpty() || target.isDirectory())
        return false;

    if (! target.existsAsFile())
    {
        // Named so that the preset list ignores it until it is complete.
        const juce::TemporaryFile temporary (target, target.getSiblingFile (target.getFileName() + ".tmp")
                                                             .getNonexistentSibling (false));
        return writeAndVerify (temporary.getFile(), data) && temporary.overwriteTargetFileWithTemporary();
    }

    juce::MemoryBlock previous;

    if (! target.loadFileAsData (previous))
        return false;

    // Rewritten in place, never deleted and created anew, so that the file keeps its identifier;
    // until the new content is verified, a verified copy of the old one lies beside it.
    const auto backup = target.getSiblingFile (target.getFileName() + ".backup").getNonexistentSibling (false);

    if (! writeAndVerify (backup, previous))
    {
        backup.deleteFile();
        return false;
    }

    if (writeAndVerify (target, data))
    {
        backup.deleteFile();
        return true;
    }

    if (holds (target, previous) || writeAndVerify (target, previous))
        backup.deleteFile();

    return false;
}
