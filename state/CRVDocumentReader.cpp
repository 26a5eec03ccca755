#include "state/CRVDocumentReader.h"

#include <array>
#include <cstring>

namespace
{
// Bytes that mean nothing to the checks while they are between markup: ASCII other than the
// text's end, '<', '&', '=' and quotes.
constexpr auto quietBytes = []
{
    std::array<bool, 256> quiet {};

    for (int b = 1; b < 0x80; ++b)
        quiet[(size_t) b] = b != '<' && b != '&' && b != '=' && b != '"' && b != '\'';

    return quiet;
}();

constexpr bool isBlank (juce::uint8 c) noexcept      { return c == ' ' || (c >= 9 && c <= 13); }
constexpr bool isDigit (juce::uint8 c) noexcept      { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit (juce::uint8 c) noexcept   { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isLetter (juce::uint8 c) noexcept     { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char toLower (juce::uint8 c) noexcept      { return (char) (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// A DTD lets entities expand into each other without limit inside the framework's parser.
constexpr const char* doctype = "<!doctype";
constexpr int doctypeLength = 9;

// The predefined entities, the only named ones the framework writes. The parser re-reads an
// unknown entity's name as markup, and a reference that is not closed by ';' can carry it past
// the end of the text.
bool isPredefinedEntity (const char* name, int length) noexcept
{
    for (const auto* known : { "amp", "lt", "gt", "quot", "apos" })
        if ((int) std::strlen (known) == length && std::memcmp (known, name, (size_t) length) == 0)
            return true;

    return false;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> CRVDocumentReader::readWrapped (const void* data, size_t sizeInBytes)
{
    constexpr size_t headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || sizeInBytes > maxDocumentBytes)
        return {};

    // The text as the framework's reader will see it, checked before its parser runs.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength > 0
        && ! mayParse (juce::addBytesToPointer (data, headerSize), juce::jmin (sizeInBytes - headerSize, (size_t) declaredLength)))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, (int) sizeInBytes);
}

std::unique_ptr<juce::XmlElement> CRVDocumentReader::readFileText (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes > maxDocumentBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (sizeInBytes >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        const auto text = juce::String::createStringFromData (data, (int) sizeInBytes);
        const auto* utf8 = text.toRawUTF8();

        if (! mayParse (utf8, std::strlen (utf8)))
            return {};

        return juce::parseXML (text);
    }

    if (sizeInBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        sizeInBytes -= 3;
    }

    if (sizeInBytes == 0 || ! mayParse (bytes, sizeInBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (bytes, (int) sizeInBytes));
}

bool CRVDocumentReader::mayParse (const void* utf8, size_t sizeInBytes) noexcept
{
    CRVDocumentReader checks;
    return checks.append (utf8, sizeInBytes) && checks.finish();
}

void CRVDocumentReader::forEachAttribute (const juce::XmlElement& element,
                                          const std::function<void (const juce::String&, const juce::String&)>& visit)
{
    // The framework offers no walk of the attributes, but removing the first one is cheap: a
    // copy gives them up one by one from its head, so each is reached once.
    juce::XmlElement copy (element);

    for (;;)
    {
        const auto name = copy.getAttributeName (0);

        if (name.isEmpty())
            break;

        visit (name, copy.getAttributeValue (0));
        copy.removeAttribute (name);
    }
}

//==============================================================================
bool CRVDocumentReader::append (const void* bytes, size_t sizeInBytes) noexcept
{
    auto* p = static_cast<const juce::uint8*> (bytes);
    const auto* const end = p + sizeInBytes;

    while (p < end && ! refused && ! ended)
    {
        // Plain text between markup only needs to be passed over.
        if (markup == Markup::text && continuationBytes == 0 && ! onlyBlanksSoFar)
        {
            while (p < end && quietBytes[*p])
                ++p;

            if (p == end)
                break;
        }

        take (*p++);
    }

    return ! refused;
}

bool CRVDocumentReader::finish() noexcept
{
    // A text that stops inside a UTF-8 sequence or a reference, or right after '<' (which the
    // parser takes as the start of an element).
    if (continuationBytes > 0)
        refused = true;
    else if (markup == Markup::entityName || markup == Markup::referenceStart || markup == Markup::referenceDigits)
        refused = true;
    else if (markup == Markup::afterOpen && ++elements > maxDocumentElements)
        refused = true;

    ended = true;
    return ! refused;
}

void CRVDocumentReader::take (juce::uint8 byte) noexcept
{
    // The framework's UTF-8 reader skips the bytes a lead byte announces without looking at
    // them, so a malformed sequence can carry its parser past the end of the text. Only
    // well-formed UTF-8 passes: no overlong forms, no surrogates, nothing above U+10FFFF.
    if (continuationBytes > 0)
    {
        if (byte < low || byte > high)
            refused = true;

        low = 0x80;
        high = 0xbf;
        --continuationBytes;
        return;
    }

    if (byte == 0)
    {
        ended = true;
        return;
    }

    if (byte >= 0x80)
    {
        if (byte >= 0xc2 && byte <= 0xdf)       { continuationBytes = 1; }
        else if (byte >= 0xe0 && byte <= 0xef)  { continuationBytes = 2; if (byte == 0xe0) low = 0xa0; if (byte == 0xed) high = 0x9f; }
        else if (byte >= 0xf0 && byte <= 0xf4)  { continuationBytes = 3; if (byte == 0xf0) low = 0x90; if (byte == 0xf4) high = 0x8f; }
        else                                    { refused = true; return; }
    }

    // The lead byte stands for the whole character: no markup character is above ASCII.
    takeCharacter (byte);
}

void CRVDocumentReader::takeCharacter (juce::uint8 c) noexcept
{
    switch (markup)
    {
        case Markup::afterOpen:
            markup = Markup::text;

            // The parser skips a processing instruction as blank space and then steps back over
            // it to read text, without end. Only the XML declaration at the very start is allowed.
            if (c == '?')
            {
                if (instructionSeen || ! onlyBlanksSoFar)
                    refused = true;

                instructionSeen = true;
                onlyBlanksSoFar = false;
                return;
            }

            onlyBlanksSoFar = false;

            // Each element costs the framework's recursive parser (and the element's destructor)
            // a few stack frames; every element starts at a '<' of the text.
            if (c == '!')
            {
                markup = Markup::declaration;
                declarationMatched = 2;
                return;
            }

            if (c != '/' && ++elements > maxDocumentElements)
            {
                refused = true;
                return;
            }

            break;

        case Markup::declaration:
            if (toLower (c) == doctype[declarationMatched])
            {
                if (++declarationMatched == doctypeLength)
                    refused = true;

                return;
            }

            markup = Markup::text;
            break;

        case Markup::entityName:
            if (c == '#' && entityLength == 0)
                markup = Markup::referenceStart;
            else if (c == ';' && isPredefinedEntity (entity, entityLength))
                markup = Markup::text;
            else if (isLetter (c) && entityLength < (int) sizeof (entity))
                entity[entityLength++] = toLower (c);
            else
                refused = true;

            return;

        case Markup::referenceStart:
            hexReference = (c == 'x' || c == 'X');
            referenceDigits = 0;
            markup = Markup::referenceDigits;

            if (hexReference)
                return;

            [[fallthrough]];

        case Markup::referenceDigits:
            if (hexReference ? isHexDigit (c) : isDigit (c))
            {
                if (++referenceDigits > (hexReference ? 8 : 12))
                    refused = true;
            }
            else if (c == ';' && referenceDigits > 0)
            {
                markup = Markup::text;
            }
            else
            {
                refused = true;
            }

            return;

        case Markup::text:
            break;
    }

    if (c == '<')
    {
        markup = Markup::afterOpen;
        return;
    }

    if (c == '&')
    {
        markup = Markup::entityName;
        entityLength = 0;

        // The parser appends each reference in an attribute value to the value on its own,
        // finding the value's end and growing it anew, so its cost grows with the square of
        // their number. A value starts at a quote and holds none of that kind.
        if ((doubleQuoteSeen && ++referencesSinceDoubleQuote > maxReferencesBetweenQuotes)
            || (singleQuoteSeen && ++referencesSinceSingleQuote > maxReferencesBetweenQuotes))
            refused = true;
    }
    else if (c == '"')
    {
        doubleQuoteSeen = true;
        referencesSinceDoubleQuote = 0;
    }
    else if (c == '\'')
    {
        singleQuoteSeen = true;
        referencesSinceSingleQuote = 0;
    }
    else if (c == '=')
    {
        // Every attribute the parser takes stands after a '=' of the text.
        if (++attributes > maxDocumentAttributes)
            refused = true;
    }

    if (! isBlank (c))
        onlyBlanksSoFar = false;
}
