#include "state/CRVPropManager.h"
#include "processor/CRVParameterTables.h"
#include "state/CRVDocumentReader.h"

#include <cstring>

namespace
{
constexpr int numHostParameters = 9;

// The framework's properties-file forms: XML, and two binary ones told by their first four bytes.
constexpr juce::uint32 binaryMagic = juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
constexpr juce::uint32 compressedMagic = juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

// The framework's string reader keeps whatever bytes it finds, and its UTF-8 reader skips the
// bytes a lead byte announces without looking at them: text that is not valid UTF-8 refuses the file.
bool readBinaryValues (juce::InputStream& in, juce::StringPairArray& values)
{
    const auto isValid = [] (const juce::String& text)
    {
        return juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) std::strlen (text.toRawUTF8()));
    };

    juce::StringPairArray read (false);

    for (auto numValues = in.readInt(); --numValues >= 0 && ! in.isExhausted();)
    {
        const auto key = in.readString();
        const auto value = in.readString();

        if (! isValid (key) || ! isValid (value))
            return false;

        if (key.isNotEmpty())
            read.set (key, value);
    }

    values.addArray (read);
    return true;
}

// Tags are matched as the framework's properties file matches them, ignoring case.
void readXmlValues (const juce::XmlElement& document, juce::StringPairArray& values)
{
    if (! document.getTagName().equalsIgnoreCase ("PROPERTIES"))
        return;

    for (auto* element : document.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("VALUE"))
            continue;

        const auto name = element->getStringAttribute ("name");

        if (name.isNotEmpty())
            values.set (name, element->getFirstChildElement() != nullptr
                                  ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : element->getStringAttribute ("val"));
    }
}

// The values of the settings file in any of its forms; none when it is missing, larger than a
// document may be, or refused by the document checks.
void readSettings (const juce::File& file, juce::StringPairArray& values)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || file.getSize() > (juce::int64) CRVDocumentReader::maxDocumentBytes
        || ! file.loadFileAsData (data) || data.getSize() > CRVDocumentReader::maxDocumentBytes)
        return;

    const auto magic = data.getSize() >= 4 ? juce::ByteOrder::littleEndianInt (data.getData()) : 0u;

    if (magic == binaryMagic)
    {
        juce::MemoryInputStream in (data, false);
        in.skipNextBytes (4);
        readBinaryValues (in, values);
    }
    else if (magic == compressedMagic)
    {
        juce::MemoryInputStream compressed (juce::addBytesToPointer (data.getData(), 4), data.getSize() - 4, false);
        juce::GZIPDecompressorInputStream gzip (compressed);
        juce::MemoryBlock expanded;

        // Taken up to one byte past the limit, so that a larger stream is seen as such.
        gzip.readIntoMemoryBlock (expanded, (ssize_t) CRVDocumentReader::maxDocumentBytes + 1);

        if (expanded.getSize() <= CRVDocumentReader::maxDocumentBytes)
        {
            juce::MemoryInputStream in (expanded, false);
            readBinaryValues (in, values);
        }
    }
    else if (auto document = CRVDocumentReader::readFileText (data.getData(), data.getSize()))
    {
        readXmlValues (*document, values);
    }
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
    readSettings (getSettingsFile(), settingsFile->getAllProperties());

    sliderStyle = settingsFile->getIntValue ("SLIDER_STYLE", 3);

    for (int row = 0; row < numHostParameters; ++row)
        randomLocks.add (settingsFile->getBoolValue (CRVParameterID[row] + "_RANDOM_LOCK", row < 2));
}

juce::File CRVPropManager::getSettingsFile()
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/HissGarden/CRVHissGarden.settings");
}
