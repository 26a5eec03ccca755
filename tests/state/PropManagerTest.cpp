/*
 * Tests how the processor reads its settings file. The file sits beside the preset folder and sets
 * a slider style and nine random-lock flags. Each case writes a file into a product folder that
 * StateTest has wiped, builds a fresh processor, and checks what propManager (and, for the style,
 * controllerManager) ended up with. A file that is missing, unreadable, hostile, over the size cap
 * or over the key limit must leave every default in place: style 3, with only the first two locks
 * on. Helpers build the same data as XML, as the framework's binary form, and gzip-compressed.
 */
#include "tests/state/StateTestSupport.h"

using namespace statetest;

namespace
{
// Adds the settings file's path and an XML writer on top of StateTest, which deletes the product
// folder before and after each test.
class Settings : public StateTest
{
protected:
    // The file sits directly in the product folder, next to the "presets" folder, as
    // FileLiesBesideThePresetFolder checks.
    static juce::File settingsFile() { return productFolder().getChildFile ("CRVHissGarden.settings"); }

    // Writes the pairs as VALUE elements of a PROPERTIES root, in the given order and with
    // repeated keys kept, so later tests can check which value wins. Keys and values go in as raw
    // text, without escaping.
    static void writeSettings (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");

        for (auto& [key, value] : values)
            text << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";

        // The product folder does not exist at the start of a test, so it is created before the
        // file is written.
        productFolder().createDirectory();
        settingsFile().replaceWithText (text + "</PROPERTIES>\n");
    }
};
} // namespace

TEST_F (Settings, FileLiesBesideThePresetFolder)
{
    EXPECT_EQ (CRVPropManager::getSettingsFile(), productFolder().getChildFile ("CRVHissGarden.settings"));
    EXPECT_EQ (CRVPropManager::getSettingsFile().getSiblingFile ("presets"), presetFolder());
}

TEST_F (Settings, DefaultsWithoutAFile)
{
    CRVHissGardenAudioProcessor processor;
    auto& settings = *processor.propManager;

    // With no file, the style is 3, and the controller manager holds the same value as the
    // settings.
    EXPECT_EQ (settings.sliderStyle, 3);
    EXPECT_EQ (processor.controllerManager->sliderStyle, 3);
    EXPECT_EQ (settings.randomLocks, (juce::Array<bool> { true, true, false, false, false, false, false, false, false }));
}

TEST_F (Settings, SliderStyleTable)
{
    // Each case holds the text written, the number expected and the rotary style it maps to.
    // Values are read as a leading integer, so "2.9" gives 2 and " 1" gives 1, while "abc" and ""
    // give 0. Only 1, 2 and 3 pick a drag style; 0, 4 and -1 all fall back to plain Rotary.
    const std::vector<std::tuple<const char*, int, juce::Slider::SliderStyle>> cases {
        { "1", 1, juce::Slider::RotaryHorizontalDrag },
        { "2", 2, juce::Slider::RotaryVerticalDrag },
        { "3", 3, juce::Slider::RotaryHorizontalVerticalDrag },
        { "0", 0, juce::Slider::Rotary },
        { "4", 4, juce::Slider::Rotary },
        { "-1", -1, juce::Slider::Rotary },
        { "abc", 0, juce::Slider::Rotary },
        { "", 0, juce::Slider::Rotary },
        { "2.9", 2, juce::Slider::RotaryVerticalDrag },
        { " 1", 1, juce::Slider::RotaryHorizontalDrag },
    };

    for (auto& [text, number, style] : cases)
    {
        // Each case overwrites the file and builds a new processor, so no value carries over from
        // the case before.
        writeSettings ({ { "SLIDER_STYLE", text } });
        CRVHissGardenAudioProcessor processor;

        EXPECT_EQ (processor.propManager->sliderStyle, number) << text;
        EXPECT_EQ (processor.controllerManager->sliderStyle, number) << text;
        EXPECT_EQ (CRVControllerManager::rotaryStyleFor (processor.controllerManager->sliderStyle), style) << text;
    }
}

TEST_F (Settings, KeysAreCaseSensitive)
{
    // Keys in another case are ignored. The style stays 3, lock 0 stays on despite
    // "gate_random_lock" 0, and lock 4 stays off despite "Tone_RANDOM_LOCK" 1.
    writeSettings ({ { "slider_style", "1" }, { "gate_random_lock", "0" }, { "Tone_RANDOM_LOCK", "1" } });
    CRVHissGardenAudioProcessor processor;

    EXPECT_EQ (processor.propManager->sliderStyle, 3);
    EXPECT_TRUE (processor.propManager->randomLocks[0]);
    EXPECT_FALSE (processor.propManager->randomLocks[4]);
}

TEST_F (Settings, RandomLocks)
{
    // The explicit 0s turn the gate and gain locks off. "1" turns the Tone lock (index 4) on. Any
    // nonzero number counts as locked, so "7" turns on index 8. An empty value reads as 0.
    writeSettings ({ { "GATE_RANDOM_LOCK", "0" }, { "GAIN_RANDOM_LOCK", "true" }, { "TONE_RANDOM_LOCK", "1" },
                     { "HIGH_CUT_ORDER_RANDOM_LOCK", "7" }, { "ATTACK_RANDOM_LOCK", "" } });
    CRVHissGardenAudioProcessor processor;

    // "true" does not start with a number, so it reads as 0.
    EXPECT_EQ (processor.propManager->randomLocks,
               (juce::Array<bool> { false, false, false, false, true, false, false, false, true }));
}

TEST_F (Settings, UnreadableFileGivesDefaults)
{
    productFolder().createDirectory();
    // The XML ends mid-element, so the whole file is rejected, and even its SLIDER_STYLE 1 is not
    // used.
    settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"SLIDER_STYLE\" val=\"1\"");
    CRVHissGardenAudioProcessor processor;
    EXPECT_EQ (processor.propManager->sliderStyle, 3);
}

TEST_F (Settings, NothingIsEverWritten)
{
    {
        CRVHissGardenAudioProcessor processor;
    }
    // Building a processor with no file must not create the product folder.
    EXPECT_FALSE (productFolder().exists());

    writeSettings ({ { "SLIDER_STYLE", "2" }, { "GATE_RANDOM_LOCK", "0" } });
    const auto before = settingsFile().loadFileAsString();
    const auto modified = settingsFile().getLastModificationTime();
    {
        CRVHissGardenAudioProcessor processor;
        // Timers get time to run here, so any deferred save would happen before the checks below.
        runMessageLoop (100);
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_EQ (settingsFile().getLastModificationTime(), modified);
    // The folder still holds only the settings file; no backup or temporary file is left beside
    // it.
    EXPECT_EQ (productFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
}

//==============================================================================
namespace
{
// Copies size() bytes, so strings with zero bytes inside keep them.
juce::MemoryBlock bytesOf (const std::string& s)
{
    return { s.data(), s.size() };
}

// Builds the framework's binary properties layout: a four-byte tag, then a 32-bit entry count,
// then each key and value as text ending in a zero byte. The tag is "PROP" for the plain form, or
// "CPRP" when the body after it is gzip-compressed.
juce::MemoryBlock binarySettings (const std::vector<std::pair<std::string, std::string>>& values, bool compressed)
{
    juce::MemoryOutputStream body;
    body.writeInt ((int) values.size());

    for (auto& [key, value] : values)
    {
        body.write (key.data(), key.size());
        body.writeByte (0);
        body.write (value.data(), value.size());
        body.writeByte (0);
    }

    juce::MemoryOutputStream file;

    if (compressed)
    {
        file.write ("CPRP", 4);
        // The gzip stream lives only inside this block; its destructor writes the compressed end
        // into file before getMemoryBlock reads it.
        juce::GZIPCompressorOutputStream gzip (file);
        gzip.write (body.getData(), body.getDataSize());
    }
    else
    {
        file.write ("PROP", 4);
        file << body.getMemoryBlock();
    }

    return file.getMemoryBlock();
}

// A settings file that sets SLIDER_STYLE to 1, with filler text (blanks, entities, elements...)
// before its end, padded with blanks to exactly fileBytes when that is given.
std::string settingsText (const std::string& filler, size_t fileBytes = 0)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"SLIDER_STYLE\" val=\"1\"/>\n";
    const std::string tail = "</PROPERTIES>\n";
    auto text = head + filler;

    // fileBytes must be at least the length of head, filler and tail together, or the unsigned
    // subtraction wraps.
    if (fileBytes > 0)
        text.append (fileBytes - text.size() - tail.size(), ' ');

    return text + tail;
}

std::string repeat (const std::string& piece, size_t times)
{
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}
} // namespace

// Every form must give style 1 and Tone lock 4. Lock 0 is not in any of them, so it keeps its
// default of on.
TEST_F (Settings, FileFormsTheFrameworkWrites)
{
    const std::string xml = settingsText ("  <VALUE name=\"TONE_RANDOM_LOCK\" val=\"1\"/>\n");

    juce::MemoryOutputStream utf16;
    // FF FE marks little-endian UTF-16. Each character is then written as one 16-bit unit, which
    // is enough for this ASCII text.
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    for (auto c : juce::String (xml))
        utf16.writeShort ((short) c);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> files {
        { "XML", bytesOf (xml) },
        { "XML with a byte order mark", bytesOf ("\xef\xbb\xbf" + xml) },
        { "XML in UTF-16", utf16.getMemoryBlock() },
        { "tags in another case", bytesOf ("<properties><value name=\"SLIDER_STYLE\" val=\"1\"/><Value name=\"TONE_RANDOM_LOCK\" val=\"1\"/></properties>") },
        { "binary", binarySettings ({ { "SLIDER_STYLE", "1" }, { "TONE_RANDOM_LOCK", "1" } }, false) },
        { "compressed", binarySettings ({ { "SLIDER_STYLE", "1" }, { "TONE_RANDOM_LOCK", "1" } }, true) },
    };

    for (auto& [what, bytes] : files)
    {
        productFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
        CRVHissGardenAudioProcessor processor;

        EXPECT_EQ (processor.propManager->sliderStyle, 1) << what;
        EXPECT_TRUE (processor.propManager->randomLocks[4]) << what;
        EXPECT_TRUE (processor.propManager->randomLocks[0]) << what;
    }

    // A value given as an element reads as its XML text, which is no number.
    writeSettings ({});
    // writeSettings ({}) only creates the folder and an empty file, which this text then replaces.
    settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"SLIDER_STYLE\"><x/></VALUE></PROPERTIES>");
    CRVHissGardenAudioProcessor processor;
    // The value is the element's XML text rather than a number, so the style is 0, not the default
    // 3.
    EXPECT_EQ (processor.propManager->sliderStyle, 0);
}

TEST_F (Settings, HostileFilesGiveTheDefaults)
{
    constexpr auto cap = CRVDocumentReader::maxDocumentBytes;

    juce::MemoryBlock bomb;
    {
        // Far beyond the size cap once expanded.
        juce::MemoryOutputStream out (bomb, false);
        out.write ("CPRP", 4);
        // Level-9 compression of one repeated byte keeps the file small, as the checks at the end
        // confirm.
        juce::GZIPCompressorOutputStream gzip (out, 9);
        gzip.writeInt (1);
        // 13 bytes: the 12 letters and the zero byte that ends the key.
        gzip.write ("SLIDER_STYLE", 13);
        gzip.writeRepeatedByte ('1', 4 * cap);
        gzip.writeByte (0);
    }

    // Each file sets SLIDER_STYLE 1 before its problem, and each must still give every default.
    // "One element too many" adds 255 extra VALUE elements, one more than
    // LargeFilesUpToTheSizeCapAreRead accepts.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> files {
        { "nested 100 000 deep", bytesOf (settingsText (repeat ("<a>", 100000) + repeat ("</a>", 100000))) },
        { "one element too many", bytesOf (settingsText (repeat ("<VALUE name=\"x\" val=\"0\"/>", 255))) },
        { "DTD", bytesOf ("<!DOCTYPE PROPERTIES>" + settingsText ({})) },
        { "unknown entity", bytesOf (settingsText ("&nbsp;")) },
        { "processing instruction", bytesOf (settingsText ("<?pi?>")) },
        { "malformed UTF-8", bytesOf (settingsText ("\xc0\xbc")) },
        { "over the size cap", bytesOf (settingsText ({}, cap + 1)) },
        { "references over the size cap", bytesOf (settingsText ("<VALUE name=\"x\"" + referenceAttributes (cap - 200) + "/>", cap + 1)) },
        { "too many references in one value", bytesOf (settingsText ("<VALUE name=\"x\" val=\"" + repeat ("&amp;", 257) + "\"/>")) },
        { "compressed beyond the size cap", bomb },
        { "binary with malformed UTF-8", binarySettings ({ { "SLIDER_STYLE", "1" }, { "x", "\xf0" } }, false) },
    };

    for (auto& [what, bytes] : files)
    {
        productFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
        CRVHissGardenAudioProcessor processor;

        EXPECT_EQ (processor.propManager->sliderStyle, 3) << what;
        EXPECT_EQ (processor.propManager->randomLocks,
                   (juce::Array<bool> { true, true, false, false, false, false, false, false, false })) << what;
    }

    // The bomb file itself is under the cap, so it is rejected for its expanded size, not its
    // stored size.
    ASSERT_GT (bomb.getSize(), 4u);
    EXPECT_LT (bomb.getSize(), cap);
}

TEST_F (Settings, LargeFilesUpToTheSizeCapAreRead)
{
    constexpr auto cap = CRVDocumentReader::maxDocumentBytes;

    for (const auto& [what, text] : std::vector<std::pair<const char*, std::string>> {
             { "plain", settingsText ({}, cap) },
             { "dense in references", settingsText ("<VALUE name=\"x\"" + referenceAttributes (cap - 200) + "/>", cap) },
             { "elements up to the limit", settingsText (repeat ("<VALUE name=\"x\" val=\"0\"/>", 254), cap) } })
    {
        productFolder().createDirectory();
        // The text must be exactly cap bytes, so that reading succeeds right at the limit.
        ASSERT_EQ (text.size(), cap) << what;
        ASSERT_TRUE (settingsFile().replaceWithData (text.data(), text.size()));
        CRVHissGardenAudioProcessor processor;
        EXPECT_EQ (processor.propManager->sliderStyle, 1) << what;
    }
}

namespace
{
// A binary settings body with SLIDER_STYLE set to 1 and then count - 1 other keys, the last of
// them the Tone's lock set to 1 (or SLIDER_STYLE again, when repeated), in the form given.
juce::MemoryBlock binarySettingsWithKeys (int count, bool compressed, bool repeated = false)
{
    // For count 3 the entries are SLIDER_STYLE=1, K1=0, TONE_RANDOM_LOCK=1. With repeated, entries
    // 1 to count-1 all set SLIDER_STYLE to i % 3 + 1.
    std::vector<std::pair<std::string, std::string>> values { { "SLIDER_STYLE", "1" } };

    for (int i = 1; i < count; ++i)
        values.emplace_back (repeated ? "SLIDER_STYLE" : i == count - 1 ? "TONE_RANDOM_LOCK" : "K" + std::to_string (i),
                             repeated ? std::to_string (i % 3 + 1) : i == count - 1 ? "1" : "0");

    return binarySettings (values, compressed);
}
} // namespace

TEST_F (Settings, KeysUpToTheLimitInEveryForm)
{
    constexpr int limit = CRVPropManager::maxKeys;
    // Builds count VALUE elements: SLIDER_STYLE, then K1 to K(count-2), then TONE_RANDOM_LOCK. For
    // count 3 that is SLIDER_STYLE, K1, TONE_RANDOM_LOCK.
    const auto xmlWithKeys = [] (int count)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"SLIDER_STYLE\" val=\"1\"/>";

        for (int i = 1; i < count - 1; ++i)
            text += "<VALUE name=\"K" + std::to_string (i) + "\" val=\"0\"/>";

        return bytesOf (text + "<VALUE name=\"TONE_RANDOM_LOCK\" val=\"1\"/></PROPERTIES>");
    };

    // As many keys as an XML settings file can hold are read in every form; one more, or
    // many more, gives the defaults. Only the keys the system reads are kept.
    for (const auto& [what, bytes, read] : std::vector<std::tuple<const char*, juce::MemoryBlock, bool>> {
             { "XML at the limit", xmlWithKeys (limit), true },
             { "XML over the limit", xmlWithKeys (limit + 1), false },
             { "binary at the limit", binarySettingsWithKeys (limit, false), true },
             { "binary over the limit", binarySettingsWithKeys (limit + 1, false), false },
             { "binary with 100 000 keys", binarySettingsWithKeys (100000, false), false },
             { "compressed at the limit", binarySettingsWithKeys (limit, true), true },
             { "compressed over the limit", binarySettingsWithKeys (limit + 1, true), false },
             { "compressed with 100 000 keys", binarySettingsWithKeys (100000, true), false } })
    {
        productFolder().createDirectory();
        // Every input, even with 100 000 keys, is under the document cap, so only the key limit
        // can be what rejects the larger ones.
        ASSERT_LE (bytes.getSize(), CRVDocumentReader::maxDocumentBytes) << what;
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getSize())) << what;
        CRVHissGardenAudioProcessor processor;

        EXPECT_EQ (processor.propManager->sliderStyle, read ? 1 : 3) << what;

        if (read)
        {
            // The K keys are dropped on reading, so only the two keys the system reads remain.
            EXPECT_EQ (processor.propManager->settingsFile->getAllProperties().getAllKeys(),
                       juce::StringArray ({ "SLIDER_STYLE", "TONE_RANDOM_LOCK" })) << what;
            EXPECT_TRUE (processor.propManager->randomLocks[4]) << what;
        }
        else
        {
            // A rejected file leaves no properties at all; none of its keys is kept.
            EXPECT_EQ (processor.propManager->settingsFile->getAllProperties().size(), 0) << what;
        }
    }
}

TEST_F (Settings, TheLastValueOfAKeyCounts)
{
    // SLIDER_STYLE given as many times as there may be keys; entry i > 0 sets it to i % 3 + 1.
    for (const bool compressed : { false, true })
    {
        const auto bytes = binarySettingsWithKeys (CRVPropManager::maxKeys, compressed, true);
        productFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
        CRVHissGardenAudioProcessor processor;

        // The last entry, i = maxKeys - 1, wins. For example, with 10 keys, 9 % 3 + 1 gives 1. All
        // the entries share one key, so only one property remains.
        EXPECT_EQ (processor.propManager->sliderStyle, (CRVPropManager::maxKeys - 1) % 3 + 1) << compressed;
        EXPECT_EQ (processor.propManager->settingsFile->getAllProperties().size(), 1) << compressed;
    }

    // In XML too, the later SLIDER_STYLE 2 replaces the earlier 1, and the key between them is
    // still read.
    writeSettings ({ { "SLIDER_STYLE", "1" }, { "TONE_RANDOM_LOCK", "1" }, { "SLIDER_STYLE", "2" } });
    CRVHissGardenAudioProcessor processor;
    EXPECT_EQ (processor.propManager->sliderStyle, 2);
    EXPECT_TRUE (processor.propManager->randomLocks[4]);
}

TEST_F (Settings, BinaryTextsMayEndWithTheFile)
{
    // The framework's reader ends a text at a zero byte or at the end of the data; a count larger
    // than the entries present reads those present.
    const auto file = [] (const std::string& body, bool compressed)
    {
        juce::MemoryOutputStream out;
        out.write (compressed ? "CPRP" : "PROP", 4);

        if (compressed)
        {
            juce::GZIPCompressorOutputStream gzip (out);
            gzip.write (body.data(), body.size());
        }
        else
        {
            out.write (body.data(), body.size());
        }

        return out.getMemoryBlock();
    };

    // A little-endian count of 5, more than any body below holds.
    const std::string count ("\x05\x00\x00\x00", 4);

    // Each case holds the body after the tag, the style expected and the number of properties
    // kept. A count cut to two bytes leaves no complete count, so nothing is read.
    for (const auto& [what, body, style, keys] : std::vector<std::tuple<const char*, std::string, int, int>> {
             { "value without its zero byte", count + std::string ("SLIDER_STYLE\0" "2", 14), 2, 1 },
             { "key at the very end", count + std::string ("SLIDER_STYLE\0" "2\0" "TONE_RANDOM_LOCK", 32), 2, 2 },
             { "key and its zero byte at the very end", count + std::string ("SLIDER_STYLE\0" "1\0" "TONE_RANDOM_LOCK\0", 33), 1, 2 },
             { "nothing after the count", count, 3, 0 },
             { "count cut short", std::string ("\x05\x00", 2), 3, 0 } })
    {
        // Each body is tried both plain and compressed; the two must give the same result.
        for (const bool compressed : { false, true })
        {
            const auto bytes = file (body, compressed);
            productFolder().createDirectory();
            ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getSize()));
            CRVHissGardenAudioProcessor processor;

            EXPECT_EQ (processor.propManager->sliderStyle, style) << what << compressed;
            EXPECT_EQ (processor.propManager->settingsFile->getAllProperties().size(), keys) << what << compressed;

            // What the framework's own properties file reads from the same file.
            juce::PropertiesFile::Options options;
            // doNotSave stops the framework's object from writing the file back while it is
            // compared.
            options.doNotSave = true;
            juce::PropertiesFile framework (settingsFile(), options);
            // Whatever the processor keeps must equal what the framework itself reads from the
            // same bytes.
            EXPECT_EQ (framework.getAllProperties(), processor.propManager->settingsFile->getAllProperties()) << what << compressed;
        }
    }
}

TEST_F (Settings, CompressedFilesExpandUpToTheirLimit)
{
    // SLIDER_STYLE 1 and one more key whose value fills the expanded body to exactly bytes.
    const auto compressed = [] (size_t bytes)
    {
        // The expanded body starts with a count of 2, then SLIDER_STYLE=1 and a key K.
        const std::string head ("\x02\x00\x00\x00" "SLIDER_STYLE\0" "1\0" "K\0", 22);
        juce::MemoryOutputStream body;
        body.write (head.data(), head.size());
        // Fills the rest with 'v' and ends with a zero byte, so the body is exactly bytes long, as
        // the next line checks.
        body.writeRepeatedByte ('v', bytes - head.size() - 1);
        body.writeByte (0);
        EXPECT_EQ (body.getDataSize(), bytes);

        juce::MemoryOutputStream file;
        file.write ("CPRP", 4);
        {
            // Scoped, so the gzip stream finishes its output before the file's bytes are taken.
            juce::GZIPCompressorOutputStream gzip (file);
            gzip.write (body.getData(), body.getDataSize());
        }
        return file.getMemoryBlock();
    };

    // A body of exactly maxExpandedBytes after expansion is read; one byte more rejects the whole
    // file.
    for (const auto& [bytes, read] : std::vector<std::pair<size_t, bool>> {
             { CRVPropManager::maxExpandedBytes, true }, { CRVPropManager::maxExpandedBytes + 1, false } })
    {
        const auto file = compressed (bytes);
        productFolder().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (file.getData(), file.getSize()));
        CRVHissGardenAudioProcessor processor;
        EXPECT_EQ (processor.propManager->sliderStyle, read ? 1 : 3) << bytes;
    }
}
