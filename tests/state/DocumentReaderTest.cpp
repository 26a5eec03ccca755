/*
 * Tests CRVDocumentReader's checks on document text before it is parsed, both in one call
 * (mayParse) and fed in pieces through append and finish, along with its wrapped-binary and
 * file-text readers. A table of edge cases fixes the expected verdicts. A slow whole-text checker
 * serves as the oracle for thousands of random texts. A replacement global operator new counts the
 * bytes allocated on this thread while a measured call runs, to show that checking allocates
 * nothing. The size tests put wrapped documents and file text exactly at the byte cap and one byte
 * over it.
 */
#include "tests/state/StateTestSupport.h"
#include "state/CRVDocumentReader.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>

using namespace statetest;

//==============================================================================
// Bytes allocated through operator new on this thread while counting is on: the framework's
// strings and elements are allocated this way, so a copy of the text shows up here.
namespace
{
// Thread-local, so allocations made by other threads during a measurement are not counted.
thread_local bool countingAllocations = false;
thread_local size_t allocatedBytes = 0;

struct AllocatedBytes
{
    // Zeroes the count, switches counting on only around fn, and returns the total. A nested call
    // would reset the outer count.
    template <typename Fn>
    static size_t during (Fn&& fn)
    {
        allocatedBytes = 0;
        countingAllocations = true;
        fn();
        countingAllocations = false;
        return allocatedBytes;
    }
};
} // namespace

// Replaces the global allocator for the whole test binary. A size of zero asks malloc for one
// byte, so a successful call never returns null. Failure throws std::bad_alloc, as operator new
// must.
void* operator new (size_t size)
{
    if (countingAllocations)
        allocatedBytes += size;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// The replacement operator new above allocates with malloc, which GCC cannot see from here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete (void* p) noexcept { std::free (p); }
// Both deletes free with std::free to match the malloc in operator new.
void operator delete (void* p, size_t) noexcept { std::free (p); }
#pragma GCC diagnostic pop

//==============================================================================
namespace
{
// For example, repeated ("<a/>", 3) gives "<a/><a/><a/>". The reserve means the loop never
// reallocates.
std::string repeated (const std::string& piece, size_t times)
{
    std::string s;
    s.reserve (piece.size() * times);

    for (size_t i = 0; i < times; ++i)
        s += piece;

    return s;
}

// Feeds the text in pieces of 0 to 4 bytes, zero-length appends included. jmin shortens the last
// piece so it never runs past the end. The verdict must match checking the whole text at once.
bool checkedInPieces (const std::string& text, std::mt19937& random)
{
    CRVDocumentReader checks;
    size_t at = 0;

    while (at < text.size())
    {
        const auto piece = juce::jmin (text.size() - at, (size_t) std::uniform_int_distribution<int> (0, 4) (random));
        checks.append (text.data() + at, piece);
        at += piece;
    }

    return checks.finish();
}

// A document of the system's shape, filled to exactly totalBytes of text by the attributes of an
// extra element: values dense in references (piece) or, for "n", one long plain value.
std::string documentOfSize (size_t totalBytes, const std::string& piece)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"0.25\"/>"
                             "<filedata name=\"Pads &amp; Keys\" id=\"0\" hash=\"0\"/><bulk";
    const std::string tail = "/></crv>";
    // For "n", the value is room - 5 letters inside ` v=""`, whose five characters make up the
    // rest, so the text is exactly totalBytes long.
    const auto room = totalBytes - head.size() - tail.size();
    return head + (piece == "n" ? " v=\"" + std::string (room - 5, 'n') + "\"" : referenceAttributes (room, piece)) + tail;
}

std::string elements (int count)
{
    // The opening "<crv>" plus count - 1 "<a/>" gives exactly count element starts, because
    // closing tags are not counted. count must be at least 1.
    return "<crv>" + repeated ("<a/>", (size_t) count - 1) + "</crv>";
}

// The checks as they were first written, as searches over the whole text, each restarting from
// the start of the text, and the count of attributes: the oracle for the single forward pass (for
// texts with fewer references than a value may hold, the one check it leaves out).
bool referenceVerdict (const std::string& bytes)
{
    // Validates UTF-8 up to the first zero byte; any bytes after it are never looked at.
    size_t i = 0;

    while (i < bytes.size() && bytes[i] != 0)
    {
        const auto lead = (juce::uint8) bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        // low and high bound the first continuation byte. After E0 it must be A0 or more (no
        // overlong forms), after ED at most 9F (no surrogates), after F0 at least 90, and after F4
        // at most 8F (nothing above U+10FFFF). C0, C1, F5 to FF and lone continuation bytes fall
        // to the last branch.
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)  { extra = 2; if (lead == 0xe0) low = 0xa0; if (lead == 0xed) high = 0x9f; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { extra = 3; if (lead == 0xf0) low = 0x90; if (lead == 0xf4) high = 0x8f; }
        else                                    return false;

        // A sequence whose continuation bytes run past the end is refused. A zero byte inside a
        // sequence fails the range check, since it is below 0x80.
        if (i + extra >= bytes.size())
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = (juce::uint8) bytes[i + k];

            if (next < low || next > high)
                return false;

            // Only the first continuation byte has the narrowed range; the rest take 80 to BF.
            low = 0x80;
            high = 0xbf;
        }

        i += extra + 1;
    }

    const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    // Case-insensitive, so "<!doctype" and "<!DocType" are refused too.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    const auto firstInstruction = text.indexOf ("<?");

    // A processing instruction may only come first, after nothing but blanks, and only once. A
    // second "<?" anywhere, even inside a value, refuses the text.
    if (firstInstruction >= 0
        && (text.substring (0, firstInstruction).trim().isNotEmpty() || text.indexOf (firstInstruction + 2, "<?") >= 0))
        return false;

    for (int at = text.indexOfChar ('&'); at >= 0; at = text.indexOfChar (at + 1, '&'))
    {
        auto p = text.getCharPointer() + (at + 1);

        if (*p != '#')
        {
            // Five characters are enough for the longest names, "quot;" and "apos;". Names are
            // matched without regard to case, so "&AMP;" passes.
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

        // For example, "&#x41;" reads two hex digits and ends on ';', so it passes. "&#1a;" stops
        // at 'a', which is not ';'. "&#" at the end stops at the terminator with no digits.
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++digits;
        }

        // At most 8 hex or 12 decimal digits, which are the boundaries the table's longest
        // references test.
        if (digits == 0 || digits > (hex ? 8 : 12) || *p != ';')
            return false;
    }

    // Every attribute stands after a '=' of the text.
    if (text.length() - text.removeCharacters ("=").length() > CRVDocumentReader::maxDocumentAttributes)
        return false;

    int elementStarts = 0;

    // Each '<' not followed by '/', '!' or '?' counts as an element start. This includes a '<' at
    // the very end, which is followed by the terminator, and a '<' before a non-ASCII character.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;

        const auto next = *p;

        if (next != '/' && next != '!' && next != '?' && ++elementStarts > CRVDocumentReader::maxDocumentElements)
            return false;
    }

    return true;
}
} // namespace

//==============================================================================
TEST (DocumentReader, ChecksTable)
{
    // The longest numeric references accepted, one per base.
    const std::string maxHex = "&#x" + std::string (8, 'F') + ";", maxDecimal = "&#" + std::string (12, '9') + ";";
    const int limit = CRVDocumentReader::maxReferencesBetweenQuotes;
    const auto refs = [] (int count) { return repeated ("&amp;", (size_t) count); };
    const int attributes = CRVDocumentReader::maxDocumentAttributes;
    // Names run down from z999999, so every attribute has a different name and the limit still
    // applies. For example, count 2 gives ` z999999="" z999998=""`.
    const auto uniqueNames = [] (int count)
    {
        std::string names;

        for (int i = 999999; i > 999999 - count; --i)
            names += " z" + std::to_string (i) + "=\"\"";

        return names;
    };

    // Each row holds a name, the text, and whether mayParse accepts it.
    const std::vector<std::tuple<const char*, std::string, bool>> cases {
        { "plain document", "<crv><metadata name=\"a b\"/><program TONE=\"0.5\"/></crv>", true },
        { "empty text", "", true },

        { "declaration after blanks", " \t\r\n<?xml version=\"1.0\"?><crv/>", true },
        { "declaration after text", "x<?xml version=\"1.0\"?><crv/>", false },
        { "declaration after an element", "<crv/><?xml?>", false },
        { "second instruction", "<?xml?><crv><?pi?></crv>", false },
        { "instruction marker in an attribute", "<?xml?><crv a=\"<?\"/>", false },
        { "question mark in text", "<crv>?</crv>", true },

        { "DTD", "<!DOCTYPE crv><crv/>", false },
        { "DTD in lower case", "<crv><!doctype x></crv>", false },
        { "DTD in mixed case", "<!DocType crv><crv/>", false },
        { "DTD word cut short", "<crv><!DOCTYP></crv>", true },
        { "DTD after a false start", "<crv><!DOC<!DOCTYPE></crv>", false },
        { "comment", "<crv><!-- doctype --></crv>", true },
        { "CDATA", "<crv><![CDATA[x]]></crv>", true },

        { "predefined entities", "<crv a=\"&amp;&lt;&gt;&quot;&apos;\"/>", true },
        { "predefined entities in upper case", "<crv a=\"&AMP;&Lt;\"/>", true },
        { "unknown entity", "<crv a=\"&nbsp;\"/>", false },
        { "entity name too long", "<crv a=\"&ampere;\"/>", false },
        { "entity without ';'", "<crv a=\"&amp \"/>", false },
        { "bare ampersand", "<crv>a & b</crv>", false },
        { "empty entity", "<crv>&;</crv>", false },
        { "ampersand at the end", "<crv/>&", false },
        { "entity cut by the end", "<crv/>&am", false },
        { "entity cut by a zero byte", std::string ("<crv/>&am\0p;", 12), false },
        { "double ampersand", "<crv>&&amp;</crv>", false },
        { "character references", "<crv>&#10;&#x41;&#X4a;&#0;</crv>", true },
        { "longest references", "<crv>" + maxHex + maxDecimal + "</crv>", true },
        { "hex reference one digit too long", "<crv>&#x" + std::string (9, '1') + ";</crv>", false },
        { "decimal reference one digit too long", "<crv>&#" + std::string (13, '1') + ";</crv>", false },
        { "reference without digits", "<crv>&#;</crv>", false },
        { "hex reference without digits", "<crv>&#x;</crv>", false },
        { "hex digit in a decimal reference", "<crv>&#1a;</crv>", false },
        { "reference without ';'", "<crv>&#65</crv>", false },
        { "reference cut by the end", "<crv/>&#x4", false },

        { "references up to the limit in a value", "<crv a=\"" + refs (limit) + "\"/>", true },
        { "one reference too many in a value", "<crv a=\"" + refs (limit + 1) + "\"/>", false },
        { "character references count", "<crv a=\"" + repeated ("&#65;", limit + 1) + "\"/>", false },
        { "in a value between single quotes", "<crv a='" + refs (limit + 1) + "'/>", false },
        { "in values of their own", "<crv a=\"" + refs (limit) + "\" b=\"" + refs (limit) + "\" c='" + refs (limit) + "'/>", true },
        { "a quote of the other kind ends no value", "<crv a=\"" + refs (limit / 2) + "'" + refs (limit / 2 + 1) + "\"/>", false },
        { "in text after a value", "<crv a=\"x\">" + refs (limit + 1) + "</crv>", false },
        { "in text before any quote", "<crv>" + refs (4 * limit) + "<a b=\"\"/></crv>", true },

        { "attributes at the limit", "<crv" + repeated (" a=\"\"", (size_t) attributes) + "/>", true },
        { "one attribute too many", "<crv" + repeated (" a=\"\"", (size_t) attributes + 1) + "/>", false },
        { "unique names over the limit", "<crv" + uniqueNames (attributes + 1) + "/>", false },
        { "attributes of all elements count", "<crv>" + repeated ("<a b=\"\" c=\"\"/>", (size_t) attributes / 2 + 1) + "</crv>", false },
        { "every '=' counts", "<crv a=\"" + repeated ("=", (size_t) attributes) + "\"/>", false },
        { "'=' up to the limit", "<crv>" + repeated ("=", (size_t) attributes) + "</crv>", true },

        { "elements at the limit", elements (CRVDocumentReader::maxDocumentElements), true },
        { "one element too many", elements (CRVDocumentReader::maxDocumentElements + 1), false },
        { "element tags in attributes count", "<crv a=\"" + repeated ("<b", 300) + "\"/>", false },
        { "closing tags do not count", "<crv>" + repeated ("</a>", 300) + "</crv>", true },
        { "a final '<' counts", repeated ("<a/>", 255) + "<", true },
        { "a final '<' over the limit", repeated ("<a/>", 256) + "<", false },

        { "UTF-8", "<crv a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"/>", true },
        { "invalid lead byte", "<crv a=\"\xff\"/>", false },
        { "lone continuation byte", "<crv a=\"\x80\"/>", false },
        { "overlong form", "<crv a=\"\xc0\xbc\"/>", false },
        { "overlong three-byte form", "<crv a=\"\xe0\x80\xbc\"/>", false },
        { "surrogate", "<crv a=\"\xed\xa0\x80\"/>", false },
        { "above U+10FFFF", "<crv a=\"\xf4\x90\x80\x80\"/>", false },
        { "sequence cut by the end", "<crv/>\xe2\x82", false },
        { "sequence cut by a zero byte", std::string ("<crv/>\xe2\0\x82", 9), false },
        { "non-ASCII after '<' counts as an element", "<crv>" + repeated ("<\xc3\xa9/>", 256) + "</crv>", false },
        { "non-ASCII in an entity", "<crv>&\xc3\xa9;</crv>", false },

        { "a zero byte ends the text", std::string ("<crv/>\0<!DOCTYPE \xff &", 20), true },
    };

    // A fixed seed keeps the random cuts the same on every run.
    std::mt19937 random (1);

    for (auto& [what, text, accepted] : cases)
    {
        EXPECT_EQ (CRVDocumentReader::mayParse (text.data(), text.size()), accepted) << what;

        // The verdict does not depend on how the text is cut: the checks look at each byte once.
        for (int round = 0; round < 8; ++round)
            EXPECT_EQ (checkedInPieces (text, random), accepted) << what;
    }
}

TEST (DocumentReader, CheckingCopiesNothing)
{
    // Entity-dense text was once checked with a copy of the rest of the text per reference.
    for (const auto& text : { documentOfSize (256 * 1024, "&amp;"), documentOfSize (256 * 1024, "&#x41;"),
                              documentOfSize (256 * 1024, "n") })
    {
        ASSERT_TRUE (CRVDocumentReader::mayParse (text.data(), text.size()));
        // Checks entity-dense and plain texts of 256 KiB and expects not a single byte allocated.
        EXPECT_EQ (AllocatedBytes::during ([&] { CRVDocumentReader::mayParse (text.data(), text.size()); }), 0u);

        // Reading allocates what parsing does (parsing first, so one-time allocations land there).
        const auto blob = wrapBytes (text);
        // Parsing is measured first so that one-time allocations are charged to it and not to
        // reading.
        const auto parsing = AllocatedBytes::during ([&] { juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()); });
        const auto reading = AllocatedBytes::during ([&] { CRVPresetManager::readPresetDocument (blob.getData(), blob.getSize()); });
        EXPECT_GT (parsing, 0u);
        // Reading, checks included, allocates no more than the parse alone.
        EXPECT_LE (reading, parsing);
    }
}

TEST (DocumentReader, WrappedDocumentsAtAndOverTheSizeCap)
{
    constexpr auto cap = CRVDocumentReader::maxDocumentBytes;

    for (const std::string piece : { "n", "&amp;" })
    {
        // The wrapper adds eight header bytes and a zero byte to the text.
        const auto atCap = wrapBytes (documentOfSize (cap - 9, piece));
        // A text of cap - 9 bytes wraps to exactly cap bytes and must be read; the next case wraps
        // to cap + 1 and must be refused.
        ASSERT_EQ (atCap.getSize(), cap);

        auto document = CRVDocumentReader::readWrapped (atCap.getData(), atCap.getSize());
        ASSERT_NE (document, nullptr) << piece;
        // Child 1 is the program element from the document's head, after metadata.
        EXPECT_EQ (document->getChildElement (1)->getStringAttribute ("TONE"), "0.25") << piece;

        const auto overCap = wrapBytes (documentOfSize (cap - 8, piece));
        EXPECT_EQ (CRVDocumentReader::readWrapped (overCap.getData(), overCap.getSize()), nullptr) << piece;
    }

    // The text the length field names is what counts; bytes beyond it are not checked.
    auto beyond = wrapBytes ("<crv/>\xff<!DOCTYPE");
    // Sets the length field to 6, which covers only "<crv/>", so the 0xff byte and the DTD after
    // it go unchecked.
    static_cast<char*> (beyond.getData())[4] = 6;
    EXPECT_NE (CRVDocumentReader::readWrapped (beyond.getData(), beyond.getSize()), nullptr);
}

TEST (DocumentReader, FileTextForms)
{
    const auto text = juce::String::fromUTF8 ("<PROPERTIES><VALUE name=\"k\" val=\"\xc3\xa9\"/></PROPERTIES>");
    const auto utf8 = text.toStdString();

    const auto read = [] (const juce::MemoryBlock& bytes) { return CRVDocumentReader::readFileText (bytes.getData(), bytes.getSize()); };
    const auto block = [] (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); };

    // Writes a byte order mark (ff fe for little-endian, fe ff for big-endian), then one 16-bit
    // unit per character. Every character here is in the basic plane, so one unit each is enough.
    const auto utf16 = [&] (bool bigEndian)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) (bigEndian ? 0xfe : 0xff));
        out.writeByte ((char) (bigEndian ? 0xff : 0xfe));

        for (auto c : text)
            bigEndian ? out.writeShortBigEndian ((short) c) : out.writeShort ((short) c);

        return out.getMemoryBlock();
    };

    // All four encodings must produce the same document, with the é intact.
    for (const auto& [what, bytes] : std::vector<std::pair<const char*, juce::MemoryBlock>> {
             { "UTF-8", block (utf8) }, { "UTF-8 with byte order mark", block ("\xef\xbb\xbf" + utf8) },
             { "UTF-16 little-endian", utf16 (false) }, { "UTF-16 big-endian", utf16 (true) } })
    {
        auto document = read (bytes);
        ASSERT_NE (document, nullptr) << what;
        EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("val"), juce::String::fromUTF8 ("\xc3\xa9")) << what;
    }

    // The same checks, whatever the encoding.
    const juce::String dtd ("<!DOCTYPE PROPERTIES><PROPERTIES/>");
    EXPECT_EQ (read (block (dtd.toStdString())), nullptr);
    EXPECT_EQ (read (block ("\xef\xbb\xbf" + dtd.toStdString())), nullptr);
    juce::MemoryOutputStream dtd16;
    dtd16.writeByte ((char) 0xff);
    dtd16.writeByte ((char) 0xfe);
    for (auto c : dtd)
        dtd16.writeShort ((short) c);
    EXPECT_EQ (read (dtd16.getMemoryBlock()), nullptr);

    // An unpaired surrogate in UTF-16 is not text.
    juce::MemoryOutputStream surrogate;
    surrogate.writeByte ((char) 0xff);
    surrogate.writeByte ((char) 0xfe);
    for (auto c : juce::String ("<a b=\""))
        surrogate.writeShort ((short) c);
    // A lone high surrogate between ordinary characters, which no UTF-16 decoder can pair.
    surrogate.writeShort ((short) 0xd800);
    for (auto c : juce::String ("\"/>"))
        surrogate.writeShort ((short) c);
    EXPECT_EQ (read (surrogate.getMemoryBlock()), nullptr);

    // maxDocumentBytes - 4 spaces plus "<a/>" is exactly the cap and is read; one more space makes
    // it one byte over and it is refused.
    EXPECT_NE (read (block (repeated (" ", CRVDocumentReader::maxDocumentBytes - 4) + "<a/>")), nullptr);
    EXPECT_EQ (read (block (repeated (" ", CRVDocumentReader::maxDocumentBytes - 3) + "<a/>")), nullptr);
    // An empty block yields no document.
    EXPECT_EQ (read ({}), nullptr);
}

TEST (DocumentReader, AgreesWithTheWholeTextChecks)
{
    // Texts strung together from pieces that meet the checks' edges.
    const std::vector<std::string> pieces {
        "<", ">", "/", "!", "?", "<?", "<?xml?>", "<!", "<!DOCTYPE", "<!doctype", "DOC", "TYPE", "<a>", "</a>", "<a/>",
        "&", "&amp;", "&AMP;", "&lt;", "&gt", "&quot;", "&apos;", "&ap", "amp;", ";", "#", "&#", "&#x", "&#X", "x", "1",
        "9", "f", "12345678", "123456789", " ", "\t", "\n", "\r", "text", "\"", "=", "\xc3\xa9", "\xe2\x82\xac",
        "\xf0\x9f\x8e\xb5", "\xc3", "\x82", "\xff", "\xc0\xbc", "\xed\xa0\x80", "\xf4\x90\x80\x80",
        std::string (1, '\0'), repeated ("<e/>", 60),
        repeated (" a=\"\"", (size_t) CRVDocumentReader::maxDocumentAttributes / 2) };

    std::mt19937 random (7);
    int accepted = 0, refused = 0, overAttributeLimit = 0;

    // Each round joins 0 to 24 random pieces, so texts range from empty to a few kilobytes.
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const auto count = std::uniform_int_distribution<int> (0, 24) (random);

        for (int i = 0; i < count; ++i)
            text += pieces[(size_t) std::uniform_int_distribution<int> (0, (int) pieces.size() - 1) (random)];

        const auto expected = referenceVerdict (text);
        // On failure the text is printed in hex, because it may hold zero bytes and invalid UTF-8.
        ASSERT_EQ (CRVDocumentReader::mayParse (text.data(), text.size()), expected) << juce::String::toHexString (text.data(), (int) text.size());
        ASSERT_EQ (checkedInPieces (text, random), expected) << juce::String::toHexString (text.data(), (int) text.size());
        ++(expected ? accepted : refused);

        // Three copies of the half-limit attribute run are enough to exceed the limit; this tally
        // shows that such texts came up.
        if (std::count (text.begin(), text.end(), '=') > CRVDocumentReader::maxDocumentAttributes)
            ++overAttributeLimit;
    }

    // Both verdicts came up often enough to mean something.
    EXPECT_GT (accepted, 1000);
    EXPECT_GT (refused, 1000);
    EXPECT_GT (overAttributeLimit, 10);
}
