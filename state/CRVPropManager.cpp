#include "state/CRVPropManager.h"
#include "processor/CRVParameterTables.h"
#include "state/CRVDocumentReader.h"
#include "state/CRVFileAccess.h"

#include <cstring>
#include <map>
#include <optional>

namespace
{
constexpr int numHostParameters = 9;

// The framework's properties-file forms: XML, and two binary ones told by their first four bytes.
constexpr juce::uint32 binaryMagic = juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
constexpr juce::uint32 compressedMagic = juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

// The values of one file's keys that the system reads, each key once with the last value given
// for it. Every other key is passed over as soon as it is seen to differ from all of these: a
// file may hold hundreds of long keys that share a long start, and keeping or sorting them would
// compare them whole again and again.
using Values = std::map<juce::String, juce::String>;

const juce::StringArray& keysRead()
{
    static const juce::StringArray keys = []
    {
        juce::StringArray k { "SLIDER_STYLE" };

        for (int row = 0; row < numHostParameters; ++row)
            k.add (CRVParameterID[row] + "_RANDOM_LOCK");

        return k;
    }();

    return keys;
}

// The key of those wanted that these bytes spell, or nullptr.
const juce::String* keyReadFor (const juce::StringArray& wanted, const char* bytes, size_t size)
{
    for (const auto& key : wanted)
        if (key.getNumBytesAsUTF8() == size && std::memcmp (key.toRawUTF8(), bytes, size) == 0)
            return &key;

    return nullptr;
}

const juce::String* keyReadFor (const juce::StringArray& wanted, const juce::String& name)
{
    for (const auto& key : wanted)
        if (key == name)
            return &key;

    return nullptr;
}

// The binary form's body (a count, then each key and value as text ending at a zero byte or at
// the end), read from memory as the framework's properties file reads it from a stream, whose
// string reader takes a byte at a time. That reader keeps whatever bytes it finds, and its UTF-8
// reader skips the bytes a lead byte announces without looking at them: text that is not valid
// UTF-8 refuses the file, and so do more keys than an XML settings file can hold.
bool readBinaryValues (const char* data, size_t size, const juce::StringArray& wanted, Values& values)
{
    if (size < 4)
        return true;

    auto numValues = (int) juce::ByteOrder::littleEndianInt (data);
    size_t position = 4;
    int keys = 0;

    // The next text, as its bytes; false when they are not valid UTF-8.
    const auto readString = [&] (const char*& start, size_t& length)
    {
        start = data + position;
        const auto* zero = static_cast<const char*> (std::memchr (start, 0, size - position));
        const auto* end = zero != nullptr ? zero : data + size;
        position = (size_t) (end - data) + (zero != nullptr ? 1 : 0);
        length = (size_t) (end - start);

        return juce::CharPointer_UTF8::isValidString (start, (int) length);
    };

    while (--numValues >= 0 && position < size)
    {
        const char* key = nullptr;
        const char* value = nullptr;
        size_t keyLength = 0, valueLength = 0;

        if (++keys > CRVPropManager::maxKeys || ! readString (key, keyLength) || ! readString (value, valueLength))
            return false;

        // Never reads past the text's end, not even for an empty text at the very end of the data.
        if (const auto* known = keyReadFor (wanted, key, keyLength))
            values[*known] = juce::String::fromUTF8 (value, (int) valueLength);
    }

    return true;
}

// Tags are matched as the framework's properties file matches them, ignoring case.
void readXmlValues (const juce::XmlElement& document, const juce::StringArray& wanted, Values& values)
{
    if (! document.getTagName().equalsIgnoreCase ("PROPERTIES"))
        return;

    for (auto* element : document.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("VALUE"))
            continue;

        const auto* known = keyReadFor (wanted, element->getStringAttribute ("name"));

        if (known != nullptr)
            values[*known] = element->getFirstChildElement() != nullptr
                               ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : element->getStringAttribute ("val");
    }
}

// The values of the settings file in any of its forms; nothing when it is missing, larger than a
// document may be, expanding to more than maxExpandedBytes (the compressed form), refused by the
// document checks, or holding more keys than an XML settings file can.
std::optional<Values> readSettings (const juce::File& file, const juce::StringArray& wanted)
{
    Values values;
    juce::MemoryBlock data;

    // Anything but a regular file (or a link to one) counts as no settings file.
    if (CRVFileAccess::readRegularFile (file, data, CRVDocumentReader::maxDocumentBytes) != CRVFileAccess::ReadResult::read)
        return {};

    const auto magic = data.getSize() >= 4 ? juce::ByteOrder::littleEndianInt (data.getData()) : 0u;

    if (magic == binaryMagic)
    {
        if (! readBinaryValues (static_cast<const char*> (data.getData()) + 4, data.getSize() - 4, wanted, values))
            return {};
    }
    else if (magic == compressedMagic)
    {
        juce::MemoryInputStream compressed (juce::addBytesToPointer (data.getData(), 4), data.getSize() - 4, false);
        juce::GZIPDecompressorInputStream gzip (compressed);
        juce::MemoryBlock expanded;

        // Taken up to one byte past the limit, so that a larger stream is seen as such.
        gzip.readIntoMemoryBlock (expanded, (ssize_t) CRVPropManager::maxExpandedBytes + 1);

        if (expanded.getSize() > CRVPropManager::maxExpandedBytes)
            return {};

        if (! readBinaryValues (static_cast<const char*> (expanded.getData()), expanded.getSize(), wanted, values))
            return {};
    }
    else if (auto document = CRVDocumentReader::readFileText (data.getData(), data.getSize()))
    {
        readXmlValues (*document, wanted, values);
    }
    else
    {
        return {};
    }

    return values;
}
} // namespace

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

    // The framework's properties file parses its file unguarded as it is built, so it is bound to
    // no file (and so can never write one) and takes the values read here through the checks.
    settingsFile = std::make_unique<juce::PropertiesFile> (juce::File(), options);
    settingsFile->getAllProperties().addMap (readSettings (getSettingsFile(), keysRead()).value_or (Values()));

    sliderStyle = settingsFile->getIntValue ("SLIDER_STYLE", 3);

    for (int row = 0; row < numHostParameters; ++row)
        randomLocks.add (settingsFile->getBoolValue (CRVParameterID[row] + "_RANDOM_LOCK", row < 2));
}

std::optional<juce::StringPairArray> CRVPropManager::readPropertiesFile (const juce::File& file, const juce::StringArray& keys)
{
    auto values = readSettings (file, keys);

    if (! values)
        return {};

    juce::StringPairArray result (false);
    result.addMap (*values);
    return result;
}

juce::File CRVPropManager::getSettingsFile()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/CRVHissGarden.settings");
}
