/*
 * Checks how the preset document is written and read: the exact bytes of the default state, the
 * hash and identifier helpers, where getPreset puts its elements, and how loadPresetForXml applies
 * a program element's attributes. The second half builds hostile blobs and feeds each one both to
 * setStateInformation and, as a preset file, to loadPreset. The expected result is refusal, with
 * nothing changed but the undo history. Documents that sit exactly at, or just under, each size,
 * element and attribute limit must still read. SetUp gives each test a fresh processor; tests that
 * need their own instances build them locally, and GestureCounter and Snapshot record what a load
 * touched.
 */
#include "tests/state/StateTestSupport.h"

using namespace statetest;

namespace
{
class PresetDocument : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        // Built after the base SetUp, so the manager sees the folder state the base prepares.
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
    }

    void TearDown() override
    {
        // The processor is released before the base TearDown, so no manager still holds files when
        // the base cleans up.
        processor.reset();
        StateTest::TearDown();
    }

    CRVPresetManager& manager() { return *processor->presetManager; }

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};

// Counts gestures and value changes per parameter index.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers on every parameter at construction. Declare the counter after the processor it
    // watches, so it is destroyed first and its destructor can still reach the parameters to
    // remove itself.
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { ++changes[index]; }
    // The conditional picks which map to bump: a gesture start goes into begins and an end goes
    // into ends, both keyed by parameter index.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

    juce::AudioProcessor& processor;
    // std::map value-initialises missing entries, so reading an index that saw no event gives 0
    // rather than throwing.
    std::map<int, int> changes, begins, ends;
};
} // namespace

TEST_F (PresetDocument, DefaultStateIsTheExactDocument)
{
    const juce::String text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
        "<crv><metadata name=\"HissGarden\" version=\"1.0.0\" company=\"Corvane\"/>"
        "<program GATE=\"0.0\" GAIN=\"0.800000011920929\" ATTACK=\"0.146744504570961\" RELEASE=\"0.1187099739909172\""
        " TONE=\"0.5000000596046448\" LOW_CUT_FREQ=\"0.009009010158479214\" HIGH_CUT_FREQ=\"0.09909910708665848\""
        " LOW_CUT_ORDER=\"0.0\" HIGH_CUT_ORDER=\"0.0\"/>"
        "<filedata name=\"Untitled\" id=\"0\" hash=\"0\"/></crv>";

    // The defaults are the table defaults snapped to each parameter's grid in float arithmetic,
    // hence the last digits of Tone and the cut-offs.
    const auto state = stateOf (*processor);
    const auto utf8 = text.toStdString();

    // The state is four magic bytes, a four-byte little-endian length, the UTF-8 document, and one
    // trailing zero byte. That is why the size is the text plus 9: a 100-byte document gives a
    // 109-byte blob.
    ASSERT_EQ (state.getSize(), utf8.size() + 9);
    const auto* bytes = static_cast<const juce::uint8*> (state.getData());
    EXPECT_EQ (std::vector<int> (bytes, bytes + 4), (std::vector<int> { 0x56, 0x43, 0x32, 0x21 }));
    // The length field counts only the document text; it excludes the header and the trailing
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) utf8.size());
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 8), utf8.size()), utf8);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);
}

TEST_F (PresetDocument, PathHashAndIdentifiers)
{
    // Pins the framework's 64-bit string hash, since getPathHash depends on it. If the framework
    // changes that hash, this test fails here first.
    EXPECT_EQ (juce::String ("abc").hashCode64(), 999494);
    // A default File, or a missing one, yields 0 for both the path hash and the identifier, never
    // an error.
    EXPECT_EQ (CRVPresetManager::getPathHash (juce::File()), 0);
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (juce::File()), 0);
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (presetFolder().getChildFile ("missing.crvhgpreset")), 0);

    const auto file = writePresetFile ("x.crvhgpreset", wrapText ("<crv/>"));
    // The 64-bit framework identifier is cut to its low 32 bits and then reinterpreted as int, so
    // the stored value may be negative.
    EXPECT_EQ (CRVPresetManager::getFileIdentifier (file), (int) (juce::uint32) file.getFileIdentifier());
    EXPECT_EQ (CRVPresetManager::getPathHash (file), (int) (juce::uint32) (juce::uint64) file.getFullPathName().hashCode64());
}

TEST_F (PresetDocument, GetPresetAppendsAfterExistingChildren)
{
    juce::XmlElement root ("crv");
    root.createNewChildElement ("first");
    // getPreset appends metadata, program and filedata after whatever the element already holds.
    // It does not clear existing children or insert them at the front.
    manager().getPreset (&root);

    ASSERT_EQ (root.getNumChildElements(), 4);
    EXPECT_EQ (root.getChildElement (0)->getTagName(), "first");
    EXPECT_EQ (root.getChildElement (1)->getTagName(), "metadata");
    EXPECT_EQ (root.getChildElement (2)->getTagName(), "program");
    EXPECT_EQ (root.getChildElement (3)->getTagName(), "filedata");
}

TEST_F (PresetDocument, WrittenValuesReadBackExactlyInOneGestureEach)
{
    const std::vector<std::pair<const char*, float>> edits {
        { "GATE", 1.0f }, { "GAIN", 0.3141f }, { "ATTACK", 0.77f }, { "RELEASE", 0.01f }, { "TONE", 0.125f },
        { "LOW_CUT_FREQ", 0.0421f }, { "HIGH_CUT_FREQ", 0.9f }, { "LOW_CUT_ORDER", 0.75f }, { "HIGH_CUT_ORDER", 1.0f } };

    for (auto& [id, value] : edits)
        setParameter (*processor, id, value);

    const auto written = parameterValues (*processor);
    juce::XmlElement root ("crv");
    manager().getPreset (&root);

    CRVHissGardenAudioProcessor other;
    GestureCounter counter (other);
    // The root was empty before getPreset, so child 1 is the program element here.
    other.presetManager->loadPresetForXml (root.getChildElement (1));

    EXPECT_EQ (parameterValues (other), written);

    // There are nine parameters, indices 0 to 8. Each must see exactly one begin, one end and one
    // value change, so the load is a single undoable gesture per parameter, not several steps.
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (counter.begins[i], 1) << i;
        EXPECT_EQ (counter.ends[i], 1) << i;
        EXPECT_EQ (counter.changes[i], 1) << i;
    }
}

TEST_F (PresetDocument, ProgramAttributesTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> attributes;
        // Parameters absent from expected must keep their value from before the load.
        std::map<juce::String, float> expected; // parameters that must change, by ID
    };

    // A number text as long as is read, and one character longer.
    const auto longest = "0.25" + std::string (CRVPresetManager::maxNumberTextLength - 4, '0');
    const auto tooLong = longest + "0";

    const std::vector<Case> cases {
        { "reordered", { { "HIGH_CUT_ORDER", "0.5" }, { "TONE", "0.25" }, { "GATE", "1.0" } },
          { { "HIGH_CUT_ORDER", 0.5f }, { "TONE", 0.25f }, { "GATE", 1.0f } } },
        { "partial", { { "ATTACK", "0.5" } }, { { "ATTACK", 0.5f } } },
        { "extra", { { "FOO", "0.3" }, { "GAIN", "0.25" }, { "crv", "1" } }, { { "GAIN", 0.25f } } },
        { "wrong case", { { "gain", "0.25" }, { "Tone", "0.1" } }, {} },
        { "nan", { { "GAIN", "nan" }, { "TONE", "NaN" } }, {} },
        { "inf", { { "GAIN", "inf" }, { "TONE", "-inf" } }, {} },
        { "overflow", { { "GAIN", "1e999" }, { "TONE", "-1e999" } }, {} },
        { "above range", { { "GAIN", "5" }, { "GATE", "5" } }, { { "GAIN", 1.0f }, { "GATE", 1.0f } } },
        { "below range", { { "TONE", "-3" }, { "GATE", "-0.5" } }, { { "TONE", 0.0f } } },
        { "finite but too large for a float", { { "TONE", "1e300" } }, { { "TONE", 1.0f } } },
        { "not a number", { { "GAIN", "abc" }, { "TONE", "" } }, { { "GAIN", 0.0f }, { "TONE", 0.0f } } },
        { "number with trailing text", { { "TONE", "0.25xyz" } }, { { "TONE", 0.25f } } },
        { "longest number read", { { "TONE", longest.c_str() } }, { { "TONE", 0.25f } } },
        { "longer number not read", { { "TONE", tooLong.c_str() }, { "GAIN", "0.25" } }, { { "GAIN", 0.25f } } },
    };

    for (const auto& c : cases)
    {
        CRVHissGardenAudioProcessor p;
        const auto before = parameterValues (p);

        juce::XmlElement program ("program");
        for (auto& [name, value] : c.attributes)
            program.setAttribute (name, value);

        p.presetManager->loadPresetForXml (&program);

        for (int i = 0; i < p.getParameters().size(); ++i)
        {
            auto* param = p.getParameters()[i];
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;
            const auto value = param->getValue();

            // Whatever the attribute text holds, every parameter must end finite and within the
            // normalised 0 to 1 range.
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << c.what << " " << id;

            if (auto it = c.expected.find (id); it != c.expected.end())
                EXPECT_FLOAT_EQ (value, CRVPresetManager::valueAfterSetting (*param, it->second)) << c.what << " " << id;
            else
                EXPECT_EQ (value, before[(size_t) i]) << c.what << " " << id;
        }
    }
}

TEST_F (PresetDocument, DocumentsWithoutProgramElementChangeNothing)
{
    const auto before = parameterValues (*processor);

    juce::XmlElement onlyMetadata ("crv");
    onlyMetadata.createNewChildElement ("metadata");
    // The file is written before the lookup so that the list can find it under the name "m".
    const auto file = writePresetFile ("m.crvhgpreset", wrapXml (onlyMetadata));
    manager().storeLocalPreset();
    // Not a preset: it does not load, and does not become current either.
    EXPECT_FALSE (manager().loadPreset (manager().getPresetIndex ("m")));

    EXPECT_EQ (parameterValues (*processor), before);
    EXPECT_EQ (manager().currentPresetName, "Untitled");
    EXPECT_EQ (manager().currentPresetIndex, -1);
    // A null program element is accepted and changes nothing.
    manager().loadPresetForXml (nullptr);
    EXPECT_EQ (parameterValues (*processor), before);
}

TEST_F (PresetDocument, ProgramElementIsTakenByPositionNotByTag)
{
    auto doc = documentWithProgram ({ { "TONE", "0.25" } });
    // Renaming the second child still lets the restore find it, because the reader takes the
    // element by position, not by tag.
    doc->getChildElement (1)->setTagName ("whatever");
    const auto state = wrapXml (*doc);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.25f);
}

//==============================================================================
// Hostile data, fed both to the state restore and, as a preset file, to the preset loader.
namespace
{
juce::String nested (int depth)
{
    juce::String text ("<crv><metadata/><program GAIN=\"0.1\"/>");
    juce::String open, close;

    for (int i = 0; i < depth; ++i)
        open << "<a>";
    for (int i = 0; i < depth; ++i)
        close << "</a>";

    // Nesting of 30000 levels lies after the program element, so the document is refused as a
    // whole, not merely cut short after the program.
    return text + open + close + "</crv>";
}

// The system's document with Tone 0.25 and the preset name "Pads & Keys", then extraElements
// empty elements and one element whose attributes fill the wrapped document to exactly blobBytes:
// values dense in references (piece) or, for "n", one long plain value.
juce::MemoryBlock documentOfSize (size_t blobBytes, const std::string& piece, int extraElements = 0)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"0.25\"/>"
                             "<filedata name=\"Pads &amp; Keys\" id=\"0\" hash=\"0\"/>"
                             + juce::String::repeatedString ("<e/>", extraElements).toStdString() + "<bulk";
    const std::string tail = "/></crv>";
    // room is what remains for the bulk element's attributes once the 9 bytes of wrapping, head
    // and tail are counted. For "n", the " v=\"" and the closing quote take 5 of those bytes, so a
    // room of 100 holds 95 letters.
    const auto room = blobBytes - 9 - head.size() - tail.size();
    return wrapBytes (head + (piece == "n" ? " v=\"" + std::string (room - 5, 'n') + "\"" : referenceAttributes (room, piece)) + tail);
}

std::vector<std::pair<std::string, juce::MemoryBlock>> hostileBlobs()
{
    std::vector<std::pair<std::string, juce::MemoryBlock>> blobs;
    const auto add = [&] (std::string name, juce::MemoryBlock block) { blobs.emplace_back (std::move (name), std::move (block)); };

    const juce::String validText ("<crv><metadata/><program GAIN=\"0.1\" TONE=\"0.9\"/><filedata name=\"x\" id=\"5\" hash=\"7\"/></crv>");
    const auto valid = wrapText (validText);

    add ("empty", {});
    // Blobs too short to hold the four magic bytes plus the length field, and a header that
    // announces an empty document.
    add ("four zero bytes", juce::MemoryBlock (4, true));
    add ("nine zero bytes", juce::MemoryBlock (9, true));
    add ("header only", wrapText ({}, 0));

    auto wrongMagic = valid;
    // Only the first magic byte is changed, from 0x56 to 0x57; the rest of the blob stays valid.
    static_cast<char*> (wrongMagic.getData())[0] = 0x57;
    add ("wrong magic", wrongMagic);

    add ("negative length", wrapText (validText, 0xffffff00));
    // The length field claims 4000 bytes, but only the first 40 characters of the text follow it.
    add ("length beyond data", wrapText (validText.substring (0, 40), 4000));
    add ("truncated document", wrapText (validText.dropLastCharacters (8)));
    add ("not xml", wrapText ("GAIN=0.1 TONE=0.9"));
    add ("deep nesting", wrapText (nested (30000)));
    add ("nesting in attribute disguise", wrapText ("<crv><metadata/><program GAIN=\"0.1\"/>"
                                                    + juce::String::repeatedString ("<a x=\"/>\">", 30000) + "</crv>"));
    add ("malformed UTF-8", wrapBytes ("<crv><metadata/><program GAIN=\"0.1\"/>\xff\xff</crv>"));
    add ("overlong UTF-8", wrapBytes ("<crv><metadata/><program GAIN=\"0.1\"/>\xc0\xbc</crv>"));
    add ("truncated UTF-8", wrapBytes ("<crv><metadata/><program GAIN=\"0.1\"/></crv>\xe2\x82"));
    add ("processing instruction before text", wrapText ("<crv><metadata/><program GAIN=\"0.1\"/><?pi?>text</crv>"));
    add ("unclosed character reference", wrapText ("<crv><metadata/><program GAIN=\"0.1\"/>&#x4"));
    add ("unknown entity read as markup", wrapText ("<crv>&<metadata/><program GAIN=\"0.1&#x41\"/>;</crv>"));
    add ("entity loop", wrapText ("<!DOCTYPE crv [<!ENTITY a \"&a;\">]><crv><metadata/><program GAIN=\"0.1\"/>&a;</crv>"));
    add ("entity-dense over the size cap", documentOfSize (CRVPresetManager::maxDocumentBytes + 1, "&amp;"));
    // The document holds crv, metadata, program, filedata and bulk (five elements) plus the
    // extras. With maxDocumentElements - 4 extras that makes one more than allowed, while the
    // at-cap test uses - 5 extras to land exactly on the limit.
    add ("one element too many", documentOfSize (4096, "n", CRVDocumentReader::maxDocumentElements - 4));
    add ("too many references in one value", wrapText ("<crv><metadata/><program GAIN=\"0.1\"/><filedata name=\""
                                                       + juce::String::repeatedString ("&amp;", CRVDocumentReader::maxReferencesBetweenQuotes + 1)
                                                       + "\"/></crv>"));

    // More attributes than any document of the system holds: one name repeated, unique names in
    // descending order (each a new entry at the front of the framework's string pool), and
    // attributes spread over many elements.
    const auto overLimit = CRVDocumentReader::maxDocumentAttributes + 1;
    add ("repeated attributes", wrapText ("<crv><metadata/><program GAIN=\"0.1\"" + juce::String::repeatedString (" a=\"\"", overLimit)
                                          + "/><filedata name=\"x\" id=\"5\" hash=\"7\"/></crv>"));
    juce::String descending;
    // Names run from z999999 downward, overLimit of them; for example, 3 names would give z999999,
    // z999998, z999997.
    for (int i = 999999; i > 999999 - overLimit; --i)
        descending << " z" << i << "=\"\"";
    add ("unique attribute names in descending order", wrapText ("<crv><metadata/><program GAIN=\"0.1\"" + descending + "/></crv>"));
    // overLimit / 2 + 1 elements with two attributes each always exceed overLimit: with overLimit
    // 101, that is 51 elements and 102 attributes.
    add ("attributes spread over elements", wrapText ("<crv><metadata/><program GAIN=\"0.1\"/><filedata/>"
                                                      + juce::String::repeatedString ("<e a=\"\" b=\"\"/>", overLimit / 2 + 1) + "</crv>"));

    // A well-formed document, padded past the size cap with a long preset name.
    auto huge = std::make_unique<juce::XmlElement> ("crv");
    huge->createNewChildElement ("metadata");
    huge->createNewChildElement ("program")->setAttribute ("GAIN", 0.1);
    // 1 << 20 letters (1048576) push the wrapped document past maxDocumentBytes. The accepted case
    // below uses 1000000 and asserts that it stays under the cap.
    huge->createNewChildElement ("filedata")->setAttribute ("name", juce::String::repeatedString ("n", 1 << 20));
    add ("huge", wrapXml (*huge));

    return blobs;
}

// Everything a restore or load may touch, to compare before and after.
struct Snapshot
{
    explicit Snapshot (CRVHissGardenAudioProcessor& p)
        : values (parameterValues (p)),
          tree (p.presetValueTree.createCopy()),
          index (p.presetManager->currentPresetIndex),
          name (p.presetManager->currentPresetName)
    {
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && tree.isEquivalentTo (o.tree) && index == o.index && name == o.name;
    }

    std::vector<float> values;
    juce::ValueTree tree;
    int index;
    juce::String name;
};
} // namespace

TEST_F (PresetDocument, HostileStateIsRefusedAndOnlyClearsTheUndoHistory)
{
    for (auto& [what, blob] : hostileBlobs())
    {
        CRVHissGardenAudioProcessor p;
        // Two edits within one transaction give the undo manager something to undo. The test then
        // checks that a refused restore still clears both undo and redo.
        p.undoManager.beginNewTransaction();
        setParameter (p, "GAIN", 0.42f);
        setParameter (p, "TONE", 0.1f);
        p.parameterState.copyState();
        ASSERT_TRUE (p.undoManager.canUndo()) << what;

        const Snapshot before (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_TRUE (Snapshot (p) == before) << what;
        EXPECT_FALSE (p.undoManager.canUndo()) << what;
        EXPECT_FALSE (p.undoManager.canRedo()) << what;
    }
}

TEST_F (PresetDocument, HostilePresetFileChangesNoParameter)
{
    for (auto& [what, blob] : hostileBlobs())
    {
        // wipe leaves the hostile file as the folder's only preset, so it sits at index 0 and the
        // size check below holds.
        wipe();
        writePresetFile ("hostile.crvhgpreset", blob);

        CRVHissGardenAudioProcessor p;
        setParameter (p, "GAIN", 0.42f);
        const auto before = parameterValues (p);
        ASSERT_EQ (p.presetManager->presetFiles.size(), 1) << what;

        // A file that holds no preset does not load: it does not even become current.
        EXPECT_FALSE (p.presetManager->loadPreset (0)) << what;
        EXPECT_EQ (parameterValues (p), before) << what;
        EXPECT_EQ (p.presetManager->currentPresetIndex, -1) << what;
        EXPECT_EQ (p.presetManager->currentPresetName, "Untitled") << what;

        // The display refresh reads the same file, still finds it by its identifier, and shows
        // it in the box and on SAVE alike.
        RegistryWidgets widgets (p);
        // Naming the file by its identifier makes the display refresh select it even though it
        // never loaded.
        p.presetValueTree.setProperty ("Preset File ID", CRVPresetManager::getFileIdentifier (p.presetManager->presetFiles[0]), nullptr);
        p.updatePresetDisplay();
        EXPECT_EQ (parameterValues (p), before) << what;
        EXPECT_EQ (p.presetManager->currentPresetIndex, 0) << what;
        EXPECT_EQ (p.presetManager->currentPresetName, "hostile") << what;
        EXPECT_TRUE (widgets.box.getText().startsWith ("hostile")) << what;
        // Whether SAVE is enabled follows the controller's unsaved-changes flag, whatever the file
        // held.
        EXPECT_EQ (widgets.save.isEnabled(), p.controllerManager->hasUnsavedChanges) << what;
    }
}

TEST_F (PresetDocument, ReaderAcceptsOrdinaryVariations)
{
    const std::vector<std::pair<std::string, juce::String>> documents {
        { "comments and blanks", "<?xml version=\"1.0\"?>\n<!-- saved by hand -->\n<crv>\n  <metadata/>\n  <program TONE='0.25'/>\n</crv>\n" },
        { "extra siblings", "<crv><metadata/><program TONE=\"0.25\"/><filedata/>" + juce::String::repeatedString ("<extra/>", 40) + "</crv>" },
        { "nested a little", "<crv><metadata><a><b><c/></b></a></metadata><program TONE=\"0.25\"/></crv>" },
        { "character references", "<crv><metadata name=\"a&#10;b&#x41;&amp;&LT;&quot;&apos;&gt;\"/><program TONE=\"0.25\"/></crv>" },
    };

    for (auto& [what, text] : documents)
    {
        CRVHissGardenAudioProcessor p;
        const auto blob = wrapText (text);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.25f) << what;
    }

    // Just under the size cap still reads.
    auto big = documentWithProgram ({ { "TONE", "0.25" } });
    big->createNewChildElement ("filedata")->setAttribute ("name", juce::String::repeatedString ("n", 1000000));
    const auto blob = wrapXml (*big);
    // The guard ensures the "just under" case really is under the cap; a longer framework encoding
    // of the name would otherwise turn this into an over-cap test.
    ASSERT_LT (blob.getSize(), CRVPresetManager::maxDocumentBytes);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.25f);
}

TEST_F (PresetDocument, DocumentsAtTheSizeCapAreRead)
{
    // Dense in references, holding as many elements as allowed, and plain.
    for (const auto& [what, piece, extraElements] : std::vector<std::tuple<const char*, std::string, int>> {
             { "references", "&amp;", 0 }, { "character references", "&#x41;", 0 },
             { "elements", "n", CRVDocumentReader::maxDocumentElements - 5 }, { "plain", "n", 0 } })
    {
        wipe();
        const auto blob = documentOfSize (CRVPresetManager::maxDocumentBytes, piece, extraElements);
        // Confirms documentOfSize filled the blob to the cap exactly, so a refusal here means the
        // boundary itself is refused.
        ASSERT_EQ (blob.getSize(), CRVPresetManager::maxDocumentBytes);

        CRVHissGardenAudioProcessor p;
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.25f) << what;
        // The name comes back unescaped: "&amp;" in the filedata attribute reads as "&".
        EXPECT_EQ (p.presetValueTree.getProperty ("Preset File Name").toString(), "Pads & Keys") << what;

        // The same document as a preset file, loaded and then compared by the display refresh.
        writePresetFile ("big.crvhgpreset", blob);
        CRVHissGardenAudioProcessor q;
        q.presetManager->loadPreset (0);
        EXPECT_FLOAT_EQ (parameter (q, "TONE").getValue(), 0.25f) << what;

        RegistryWidgets widgets (q);
        q.presetValueTree.setProperty ("Preset File ID", CRVPresetManager::getFileIdentifier (q.presetManager->presetFiles[0]), nullptr);
        q.updatePresetDisplay();
        // Combo box IDs here are the list index plus one, so ID 1 is the first and only preset.
        // SAVE stays disabled because the file matches the current values.
        EXPECT_EQ (widgets.box.getSelectedId(), 1) << what;
        EXPECT_FALSE (widgets.save.isEnabled()) << what;
    }
}

TEST_F (PresetDocument, AttributesUpToTheLimitAreRead)
{
    // Every attribute the checks allow, counting those of the XML declaration and of filedata:
    // Tone named many times, and names of no parameter.
    const juce::String head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program");
    const juce::String tail ("/><filedata name=\"Pads\" id=\"0\" hash=\"0\"/></crv>");
    // Five slots go to the attributes the template already has: version and encoding in the
    // declaration, and name, id and hash on filedata. The generated ones then bring the total to
    // exactly maxDocumentAttributes.
    const int room = CRVDocumentReader::maxDocumentAttributes - 5;
    juce::String attributes;

    for (int i = 0; i < room; ++i)
        attributes << (i % 2 == 0 ? juce::String (" TONE=\"") + juce::String (i % 100) + "e-2\"" : " z" + juce::String (room - i) + "=\"1\"");

    // The last Tone attribute is the one of i = room - 1 (room is odd).
    ASSERT_EQ (room % 2, 1);
    // Tone attributes are applied in document order, so the last one wins. With room odd, that is
    // i = room - 1, whose value is ((room - 1) % 100) / 100.
    const auto expected = CRVPresetManager::valueAfterSetting (parameter (*processor, "TONE"), (float) ((room - 1) % 100) / 100.0f);

    for (const auto& [what, text, accepted] : std::vector<std::tuple<const char*, juce::String, bool>> {
             { "at the limit", head + attributes + tail, true },
             { "one more", head + attributes + " x=\"\"" + tail, false } })
    {
        setParameter (*processor, "TONE", 0.5f);
        GestureCounter counter (*processor);
        const auto blob = wrapText (text);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        if (accepted)
        {
            // Each Tone attribute applied in document order, each in one gesture.
            EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), expected) << what;
            // (room + 1) / 2 attributes name Tone (for example, room 9 gives i = 0, 2, 4, 6, 8,
            // five of them), and the test expects one gesture more than that on Tone's index 4.
            EXPECT_EQ (counter.begins[4], 1 + (room + 1) / 2) << what;
            EXPECT_EQ (processor->presetValueTree.getProperty ("Preset File Name").toString(), "Pads") << what;
        }
        else
        {
            EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.5f) << what;
            // A refused document must not begin any gesture at all, not even one that is then left
            // unchanged.
            EXPECT_EQ (counter.begins[4], 0) << what;
        }
    }
}

TEST_F (PresetDocument, AttributesAreWalkedOnce)
{
    // A program element built in memory, past what the checks let through: applying it and
    // comparing it walk its attributes once each, at the cost of parsing them, not of the square
    // of their number.
    constexpr int count = 100000;

    // Built in a stream, which grows by a share of its size: appending to a string would copy the
    // whole text at each of the appends and cost more than everything the test measures.
    juce::MemoryOutputStream stream;
    stream << "<program";

    // Every tenth attribute is Tone, starting at i = 0, so index count - 10 = 99990 is a Tone as
    // well.
    for (int i = 0; i < count; ++i)
        stream << (i % 10 == 0 ? " TONE=\"0.25\"" : " a=\"\"");

    stream << "/>";
    const auto text = stream.toString();
    const auto parseStarted = juce::Time::getMillisecondCounterHiRes();
    const auto program = juce::parseXML (text);
    // Parsing time serves as the yardstick, so the bound scales with the machine running the test.
    const auto parsing = juce::Time::getMillisecondCounterHiRes() - parseStarted;
    ASSERT_NE (program, nullptr);

    juce::StringArray names;
    const auto walkStarted = juce::Time::getMillisecondCounterHiRes();
    // forEachAttribute must list duplicate names as many times as they appear and in document
    // order, which is what the name checks below rely on.
    CRVDocumentReader::forEachAttribute (*program, [&] (const juce::String& name, const juce::String&) { names.add (name); });
    manager().loadPresetForXml (program.get());
    const auto walking = juce::Time::getMillisecondCounterHiRes() - walkStarted;

    ASSERT_EQ (names.size(), count);
    EXPECT_EQ (names[0], "TONE");
    EXPECT_EQ (names[1], "a");
    EXPECT_EQ (names[count - 10], "TONE");
    // The framework keeps all 100000 attributes even where names repeat, so the walk sees them
    // all.
    EXPECT_EQ (program->getNumAttributes(), count);
    EXPECT_FLOAT_EQ (parameter (*processor, "TONE").getValue(), 0.25f);

    // Walking from the head for each attribute takes thousands of times as long.
    EXPECT_LT (walking, 50.0 * parsing + 100.0) << "walking " << walking << " ms, parsing " << parsing << " ms";
}
