/*
 * Gives the raw tests a module opened once and a wrapper for each instance. rawFactory opens the
 * module on first use and keeps it for the program's life; RawVST3Test makes each test start with
 * a fresh preset folder and that factory in place. RawVST3Instance builds a connected component
 * and controller from the factory, finds the program, Level and Tone parameter IDs by their flags
 * and titles, and offers the calls a host makes: state, processing, program choice, program list
 * and editor view. ReportedParameterChanges collects what one process call writes to
 * outputParameterChanges, and the instance's destructor releases every interface it obtained.
 */
#pragma once

// The built bundle driven through its raw IComponent and IEditController, as a host drives it,
// with nothing of JUCE's hosting in between. Needs juce_core and the VST3 SDK's interfaces only.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"
#include "host/StereoBlock.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstring>
#include <map>
#include <vector>

/** The bundle's module, loaded once for the whole program, as a host keeps it. */
inline Steinberg::IPluginFactory* rawFactory()
{
    using namespace Steinberg;
    // Function-local statics live until the program ends, so the tests never close the module.
    static juce::DynamicLibrary library;
    static IPtr<IPluginFactory> instance;

    // A failed open leaves instance null, so the next call tries again.
    if (instance == nullptr)
    {
        const juce::File binary (juce::String (HISSGARDEN_VST3_BINARY_DIR) + "/HissGarden.so");

        if (! library.open (binary.getFullPathName()))
            return nullptr;

        // ModuleEntry gets the native dlopen handle, as a Linux host passes it.
        if (auto* entry = (bool (*) (void*)) library.getFunction ("ModuleEntry"))
            entry (library.getNativeHandle());

        if (auto* get = (IPluginFactory* (*)()) library.getFunction ("GetPluginFactory"))
            instance = owned (get());
    }

    return instance.get();
}

/** A test of the raw bundle: no preset folder at the start and the end, and the module loaded. */
class RawVST3Test : public FreshPresetFolderTest
{
protected:
    void SetUp() override
    {
        FreshPresetFolderTest::SetUp();

        // A failed ASSERT in the base SetUp returns only from that function; HasFatalFailure keeps
        // the factory from being touched after it.
        if (! HasFatalFailure())
            ASSERT_NE (rawFactory(), nullptr);
    }
};

/** The parameter changes a plug-in reports from one process call: the last value of each. */
class ReportedParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    // A parameter reported several times in a block gives its last point; queues with no points
    // are left out.
    std::map<Steinberg::Vst::ParamID, double> lastValues() const
    {
        std::map<Steinberg::Vst::ParamID, double> result;

        for (const auto& queue : queues)
            if (! queue.points.empty())
                result[queue.id] = queue.points.back();

        return result;
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        // An index outside the queues gives null.
        return index >= 0 && index < (Steinberg::int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        // A repeated ID gets its existing queue back, so each parameter has one queue.
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i].id == id)
            {
                index = (Steinberg::int32) i;
                return &queues[i];
            }
        }

        // Room for every parameter from the start: the queues never move.
        if (queues.size() == queues.capacity())
            return nullptr;

        // The capacity of 64 was reserved in the constructor, so this never reallocates and the
        // pointers already handed out stay valid.
        queues.emplace_back();
        queues.back().id = id;
        index = (Steinberg::int32) queues.size() - 1;
        return &queues.back();
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // A 65th distinct parameter ID gets null from addParameterData.
    ReportedParameterChanges() { queues.reserve (64); }

private:
    struct Queue : Steinberg::Vst::IParamValueQueue
    {
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
        {
            if (index < 0 || index >= (Steinberg::int32) points.size())
                return Steinberg::kResultFalse;

            // Sample offsets are not kept: every point reports offset 0.
            offset = 0;
            value = points[(size_t) index];
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
        {
            // Points are kept in the order added, so the last one is what lastValues reports.
            points.push_back (value);
            index = (Steinberg::int32) points.size() - 1;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID id = 0;
        std::vector<double> points;
    };

    std::vector<Queue> queues;
};

/** One instance as a host makes it: the component, its controller, the two connected. */
class RawVST3Instance
{
public:
    RawVST3Instance()
    {
        using namespace Steinberg;
        // A constructor cannot use fatal assertions, so each check is an EXPECT followed by an
        // early return that leaves the remaining pointers null.
        auto* f = rawFactory();
        EXPECT_NE (f, nullptr);

        if (f == nullptr)
            return;

        for (int32 i = 0; i < f->countClasses(); ++i)
        {
            PClassInfo info;

            // The category is compared as text against the audio component's category.
            if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, "Audio Module Class") == 0)
                f->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }

        EXPECT_NE (component, nullptr);

        if (component == nullptr)
            return;

        // No host context is given, unlike PlainVST3Host, which passes itself.
        component->initialize (nullptr);

        TUID controllerClass;
        EXPECT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        f->createInstance (controllerClass, Vst::IEditController::iid, (void**) &controller);
        EXPECT_NE (controller, nullptr);

        if (controller == nullptr)
            return;

        controller->initialize (nullptr);
        // These queries add references that the destructor releases.
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info;

            if (controller->getParameterInfo (i, info) != kResultOk)
                continue;

            // A program parameter with stepCount 4 gives 5 programs, program p sitting at p / 4
            // normalised.
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programID = info.id;
                numPrograms = info.stepCount + 1;
            }

            // Level and Tone are found by title; an ID whose title is absent stays 0.
            const auto title = toString (info.title);

            if (title == "Level")
                levelID = info.id;
            else if (title == "Tone")
                toneID = info.id;
        }

        // unitInfo stays null when the controller offers no IUnitInfo; programList checks for
        // that.
        controller->queryInterface (Vst::IUnitInfo::iid, (void**) &unitInfo);
    }

    ~RawVST3Instance()
    {
        // The view goes first, before the controller that made it is terminated.
        closeEditor();

        // Only when processBlock set up the processor is processing stopped and the component
        // deactivated.
        if (audioProcessor != nullptr)
        {
            audioProcessor->setProcessing (false);
            component->setActive (false);
            audioProcessor->release();
        }

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // The three query references are dropped before terminate and release.
        for (Steinberg::FUnknown* object : { (Steinberg::FUnknown*) unitInfo, (Steinberg::FUnknown*) controllerPoint,
                                             (Steinberg::FUnknown*) componentPoint })
            if (object != nullptr)
                object->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    juce::MemoryBlock getState()
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), Steinberg::kResultOk);
        // The stream's bytes are copied out before the stream on the stack is gone.
        return { stream.getData(), (size_t) stream.getSize() };
    }

    void setState (const juce::MemoryBlock& state)
    {
        // streamOf gives a stream already rewound to its start.
        auto stream = streamOf (state);
        EXPECT_EQ (component->setState (stream.get()), Steinberg::kResultOk);
    }

    void setComponentState (const juce::MemoryBlock& state)
    {
        auto stream = streamOf (state);
        const auto result = controller->setComponentState (stream.get());
        // kNotImplemented is accepted alongside kResultOk.
        EXPECT_TRUE (result == Steinberg::kResultOk || result == Steinberg::kNotImplemented) << result;
    }

    /** One block of 512 samples at 48 kHz, activating the component first if needed; returns the
        parameter changes the plug-in reported from it, the last value of each. */
    std::map<Steinberg::Vst::ParamID, double> processBlock()
    {
        using namespace Steinberg;

        // The first call sets up and starts processing; later calls reuse that processor until the
        // destructor switches it off.
        if (audioProcessor == nullptr)
        {
            component->queryInterface (Vst::IAudioProcessor::iid, (void**) &audioProcessor);
            EXPECT_NE (audioProcessor, nullptr);

            if (audioProcessor == nullptr)
                return {};

            EXPECT_TRUE (StereoBlock::setUp (*component, *audioProcessor));
            audioProcessor->setProcessing (true);
        }

        ReportedParameterChanges reported;
        StereoBlock block;
        // reported lives only for this call, so its values are copied out as a map before
        // returning.
        block.data.outputParameterChanges = &reported;
        EXPECT_EQ (audioProcessor->process (block.data), kResultOk);
        return reported.lastValues();
    }

    /** The preset a component state names and its Tone value (normalised). */
    static std::pair<juce::String, double> presetAndTone (const juce::MemoryBlock& state)
    {
        // The state begins with the plug-in's wrapped document: magic number, length, text.
        if (state.getSize() < 9)
            return { "(no document)", 0.0 };

        const auto* bytes = static_cast<const char*> (state.getData());
        // The length sits little-endian at bytes 4 to 7 and the text from byte 8, clamped to what
        // the state holds: with 100 bytes and a length of 95, 92 bytes are read.
        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto document = juce::parseXML (juce::String::fromUTF8 (bytes + 8, juce::jmin (length, (int) state.getSize() - 8)));

        // Only the third child is checked, since a second child exists whenever a third does.
        if (document == nullptr || document->getChildElement (2) == nullptr)
            return { "(no document)", 0.0 };

        // The name comes from the third child and TONE from the second; a missing attribute gives
        // an empty name or 0.0.
        return { document->getChildElement (2)->getStringAttribute ("name"),
                 document->getChildElement (1)->getDoubleAttribute ("TONE") };
    }

    /** The preset the component's state names and its Tone value now. */
    std::pair<juce::String, double> presetAndTone() { return presetAndTone (getState()); }

    /** The host's sync of the controller with the component's state. */
    void sync() { setComponentState (getState()); }

    /** The host's program request, through the program parameter. */
    void chooseProgram (int program)
    {
        // Program p of n sits at p / (n - 1): with 5 programs, program 2 is 0.5.
        controller->setParamNormalized (programID, (double) program / (double) (numPrograms - 1));
    }

    /** A program's name as the program parameter shows it. */
    juce::String programName (int program)
    {
        Steinberg::Vst::String128 text {};
        // The same mapping as chooseProgram, so the name shown matches the program chosen.
        controller->getParamStringByValue (programID, (double) program / (double) (numPrograms - 1), text);
        return toString (text);
    }

    /** The program list's count (-1 without a list) and each program's name in it. */
    juce::StringArray programList (int& count)
    {
        juce::StringArray names;
        // -1 tells a missing list apart from an empty one.
        count = -1;

        if (unitInfo == nullptr || unitInfo->getProgramListCount() < 1)
            return names;

        Steinberg::Vst::ProgramListInfo info {};

        if (unitInfo->getProgramListInfo (0, info) != Steinberg::kResultOk)
            return names;

        count = info.programCount;

        // Names come from the first list only; a name the plug-in does not fill stays empty, since
        // text starts zeroed.
        for (Steinberg::int32 i = 0; i < info.programCount; ++i)
        {
            Steinberg::Vst::String128 text {};
            unitInfo->getProgramName (info.id, i, text);
            names.add (toString (text));
        }

        return names;
    }

    /** Every parameter's default and value, the program parameter's among them, inside 0..1. */
    void expectParametersInRange()
    {
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info;
            // A fatal failure here returns from this function at the first parameter whose info
            // cannot be read.
            ASSERT_EQ (controller->getParameterInfo (i, info), Steinberg::kResultOk);
            const auto value = controller->getParamNormalized (info.id);
            EXPECT_GE (info.defaultNormalizedValue, 0.0) << info.id;
            EXPECT_LE (info.defaultNormalizedValue, 1.0) << info.id;
            EXPECT_GE (value, 0.0) << info.id;
            EXPECT_LE (value, 1.0) << info.id;
        }
    }

    /** Opens the plug-in's editor view, as a host does before it shows it in a window. */
    void openEditor()
    {
        // A repeated call keeps the first view.
        if (view == nullptr)
            view = controller->createView (Steinberg::Vst::ViewType::kEditor);

        EXPECT_NE (view, nullptr);
    }

    void closeEditor()
    {
        if (view != nullptr)
            view->release();

        // Cleared so the destructor's closeEditor does not release the view a second time.
        view = nullptr;
    }

    static juce::String toString (const Steinberg::Vst::String128 text)
    {
        // String128 holds 16-bit characters ending in a zero, read here as UTF-16.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    Steinberg::IPlugView* view = nullptr;
    Steinberg::Vst::IAudioProcessor* audioProcessor = nullptr;
    // An ID stays 0 when its parameter is not found.
    Steinberg::Vst::ParamID programID = 0, levelID = 0, toneID = 0;
    int numPrograms = 0;

private:
    static Steinberg::IPtr<Steinberg::MemoryStream> streamOf (const juce::MemoryBlock& data)
    {
        auto stream = Steinberg::owned (new Steinberg::MemoryStream());
        // write copies the bytes into the stream, and the seek rewinds it so the reader starts at
        // the first byte.
        stream->write (const_cast<void*> (data.getData()), (Steinberg::int32) data.getSize(), nullptr);
        stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return stream;
    }
};
