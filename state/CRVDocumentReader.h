#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Reads XML that comes from outside (host state, preset files, the settings file) and refuses,
    before the framework's parser sees it, what that parser cannot take safely: documents larger
    than maxDocumentBytes, text that is not well-formed UTF-8, a DTD, processing instructions
    after the XML declaration, entities other than the predefined ones and complete character
    references, more than maxDocumentElements element tags (which bounds the nesting), and more
    than maxReferencesBetweenQuotes references in what may be one attribute value.

    The checks see the text once, front to back, a byte at a time, holding only a few bytes of
    their own: a text can be checked in pieces, and checking costs no more than parsing.
*/
class CRVDocumentReader
{
public:
    /** The largest document read; a real preset document is about 400 bytes. */
    static constexpr size_t maxDocumentBytes = 1 << 20;

    /** The most element tags a document may open; the system's own document has four. */
    static constexpr int maxDocumentElements = 256;

    /** The most references after a quote before the next quote of the same kind, and so in one
        attribute value; every preset name a file system allows stays below it. */
    static constexpr int maxReferencesBetweenQuotes = 256;

    /** Unwraps the framework's binary XML wrapper as AudioProcessor::getXmlFromBinary() does,
        after the checks; nothing when the data is refused or holds no document. */
    static std::unique_ptr<juce::XmlElement> readWrapped (const void* data, size_t sizeInBytes);

    /** Parses the bytes of an XML file as the framework's file parser does (UTF-8 with or without
        a byte order mark, or UTF-16 with one), after the checks; nothing when refused or unparsable. */
    static std::unique_ptr<juce::XmlElement> readFileText (const void* data, size_t sizeInBytes);

    /** Whether UTF-8 text, which ends at sizeInBytes or at a zero byte, passes every check. */
    static bool mayParse (const void* utf8, size_t sizeInBytes) noexcept;

    //==============================================================================
    /** Checks the next bytes of a text; false once the text is refused. A zero byte ends the text. */
    bool append (const void* bytes, size_t sizeInBytes) noexcept;

    /** Ends the text: whether all that was appended passes every check. */
    bool finish() noexcept;

private:
    enum class Markup : juce::uint8
    {
        text,
        afterOpen,        // just after '<'
        declaration,      // inside what may become "<!DOCTYPE"
        entityName,       // after '&'
        referenceStart,   // after "&#"
        referenceDigits   // after "&#" or "&#x" and at least the marker
    };

    void take (juce::uint8 byte) noexcept;
    void takeCharacter (juce::uint8 character) noexcept;

    bool refused = false, ended = false;

    // UTF-8: continuation bytes still expected and the range the next one must lie in.
    int continuationBytes = 0;
    juce::uint8 low = 0x80, high = 0xbf;

    Markup markup = Markup::text;
    int declarationMatched = 0;
    int entityLength = 0;
    char entity[4] {};
    bool hexReference = false;
    int referenceDigits = 0;

    bool onlyBlanksSoFar = true, instructionSeen = false;
    int elements = 0;
    bool doubleQuoteSeen = false, singleQuoteSeen = false;
    int referencesSinceDoubleQuote = 0, referencesSinceSingleQuote = 0;
};
