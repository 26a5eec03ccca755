#pragma once

#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"
#include "state/CRVPropManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace statetest
{
/** The product folder that holds "presets" and the settings file, below the test's HOME. */
inline juce::File productFolder()
{
    return CRVPresetManager::getPresetFolder ("HissGarden").getParentDirectory();
}

inline juce::File presetFolder()
{
    return CRVPresetManager::getPresetFolder ("HissGarden");
}

/** Every test starts and ends without a product folder, and never reaches outside HOME. */
class StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv ("XDG_CONFIG_HOME");
        const juce::File home (juce::String (std::getenv ("HOME")));
        ASSERT_TRUE (productFolder().isAChildOf (home)) << productFolder().getFullPathName();
        ASSERT_TRUE (home.getFullPathName().contains ("hissgarden-home-"));
        wipe();
    }

    void TearDown() override { wipe(); }

    static void wipe()
    {
        auto folder = productFolder();
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }
};

/** The bytes of a file; empty when it cannot be read. */
inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** The sorted paths, relative to the folder, of what it holds (and, when recursive, what its
    folders hold). */
inline juce::StringArray namesIn (const juce::File& folder, bool recursive = false)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (folder));

    names.sort (false);
    return names;
}

/** A preset file with the given bytes in the preset folder (created when missing). */
inline juce::File writePresetFile (const juce::String& fileName, const juce::MemoryBlock& bytes)
{
    auto file = presetFolder().getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    file.create();
    file.appendData (bytes.getData(), bytes.getSize());
    return file;
}

/** Attributes " r0=\"...\" r1=..." whose values each hold as many references (piece) as the
    document checks allow in one value, padded with blanks to exactly bytes. */
inline std::string referenceAttributes (size_t bytes, const std::string& piece = "&amp;")
{
    std::string value;

    for (int i = 0; i < CRVDocumentReader::maxReferencesBetweenQuotes; ++i)
        value += piece;

    std::string attributes;

    for (int i = 0;; ++i)
    {
        const auto attribute = " r" + std::to_string (i) + "=\"" + value + "\"";

        if (attributes.size() + attribute.size() > bytes)
            break;

        attributes += attribute;
    }

    attributes.append (bytes - attributes.size(), ' ');
    return attributes;
}

/** The framework's binary XML wrapper around raw text bytes, with a chosen length field. */
inline juce::MemoryBlock wrapBytes (const std::string& utf8, juce::int64 lengthField = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) (lengthField >= 0 ? lengthField : (juce::int64) utf8.size()));
    out.write (utf8.data(), utf8.size());
    out.writeByte (0);
    out.flush();
    return block;
}

/** The framework's binary XML wrapper around a text, with a chosen length field. */
inline juce::MemoryBlock wrapText (const juce::String& text, juce::int64 lengthField = -1)
{
    return wrapBytes (text.toStdString(), lengthField);
}

inline juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline juce::AudioProcessorParameter& parameter (juce::AudioProcessor& processor, const juce::String& id)
{
    auto* p = CRVPresetManager::findParameter (processor, id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

/** Sets a parameter's normalised value the way a control would. */
inline void setParameter (juce::AudioProcessor& processor, const juce::String& id, float normalised)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

inline std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());

    return values;
}

/** Lets timers (the parameter state's among them) run for a while. */
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A state document with a program element built from attribute pairs. */
inline std::unique_ptr<juce::XmlElement> documentWithProgram (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto root = std::make_unique<juce::XmlElement> ("crv");
    root->createNewChildElement ("metadata");
    auto* program = root->createNewChildElement ("program");

    for (auto& [name, value] : attributes)
        program->setAttribute (name, value);

    return root;
}

/** The plain widgets the editor would register, standing in for it in tests. */
struct RegistryWidgets
{
    explicit RegistryWidgets (CRVHissGardenAudioProcessor& p) : processor (p)
    {
        undoControl.addAndMakeVisible (undo);
        redoControl.addAndMakeVisible (redo);
        refreshBox();
        auto& registry = *processor.controllerManager;
        registry.helpLabel = &help;
        registry.undoButton = &undo;
        registry.redoButton = &redo;
        registry.presetBox = &box;
        registry.saveButton = &save;
    }

    ~RegistryWidgets()
    {
        auto& registry = *processor.controllerManager;
        registry.helpLabel = nullptr;
        registry.undoButton = registry.redoButton = registry.saveButton = nullptr;
        registry.presetBox = nullptr;
    }

    /** Lists the presets as the preset display does: item i + 1 is list entry i. */
    void refreshBox()
    {
        box.clear (juce::dontSendNotification);
        const auto& files = processor.presetManager->presetFiles;

        for (int i = 0; i < files.size(); ++i)
            box.addItem (files[i].getFileNameWithoutExtension(), i + 1);
    }

    CRVHissGardenAudioProcessor& processor;
    juce::Label help;
    juce::Component undoControl, redoControl;
    juce::TextButton undo { "UNDO" }, redo { "REDO" }, save { "SAVE" };
    juce::ComboBox box;
};
} // namespace statetest
