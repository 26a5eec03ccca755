#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Reads XML that comes from outside (host state, preset files, the settings file) and refuses,
    before the framework's parser sees it, what that parser cannot take safely: documents larger
    than maxDocumentBytes, text that is not well-formed UTF-8, a DTD, processing instructions
    after the XML declaration, entities other than the predefined ones and complete character
    references, more than maxDocumentElements element tags (which bounds the nesting), more than
    maxDocumentAttributes attributes, and more than maxReferencesBetweenQuotes references in what
    may be one attribute value.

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

    /** The most attributes a document may hold, in all its elements together, and so in any one
        element. The parser takes an attribute only after a '=' of the text, so the checks count
        every '='. The system's own preset documents hold 15 (a program element one per parameter)
        and a preset name is one file name, a settings file holds two per key and rarely a dozen
        keys: the limit is far above them.
        It bounds the names the framework pools as it parses, each of which costs an insertion
        into one sorted array, whose cost grows with the number of names. */
    static constexpr int maxDocumentAttributes = 1024;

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

    /** Calls visit (name, value) for each attribute of the element, in document order, walking
        them once: the framework's getAttributeName (i) and getAttributeValue (i) walk its list of
        attributes from the head at each call, so a loop over i takes the square of their number. */
    static void forEachAttribute (const juce::XmlElement& element,
                                  const std::function<void (const juce::String& name, const juce::String& value)>& visit);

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
    int attributes = 0;
    bool doubleQuoteSeen = false, singleQuoteSeen = false;
    int referencesSinceDoubleQuote = 0, referencesSinceSingleQuote = 0;
};
