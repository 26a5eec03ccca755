#pragma once

// The built bundle driven through its raw IComponent and IEditController, as a host drives it,
// with nothing of JUCE's hosting in between. Needs juce_core and the VST3 SDK's interfaces only.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include "host/HostPresetFiles.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstring>

/** The bundle's module, loaded once for the whole program, as a host keeps it. */
inline Steinberg::IPluginFactory* rawFactory()
{
    using namespace Steinberg;
    static juce::DynamicLibrary library;
    static IPtr<IPluginFactory> instance;

    if (instance == nullptr)
    {
        const juce::File binary (juce::String (HISSGARDEN_VST3_BINARY_DIR) + "/HissGarden.so");

        if (! library.open (binary.getFullPathName()))
            return nullptr;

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

        if (! HasFatalFailure())
            ASSERT_NE (rawFactory(), nullptr);
    }
};

/** One instance as a host makes it: the component, its controller, the two connected. */
class RawVST3Instance
{
public:
    RawVST3Instance()
    {
        using namespace Steinberg;
        auto* f = rawFactory();
        EXPECT_NE (f, nullptr);

        if (f == nullptr)
            return;

        for (int32 i = 0; i < f->countClasses(); ++i)
        {
            PClassInfo info;

            if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, "Audio Module Class") == 0)
                f->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }

        EXPECT_NE (component, nullptr);

        if (component == nullptr)
            return;

        component->initialize (nullptr);

        TUID controllerClass;
        EXPECT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        f->createInstance (controllerClass, Vst::IEditController::iid, (void**) &controller);
        EXPECT_NE (controller, nullptr);

        if (controller == nullptr)
            return;

        controller->initialize (nullptr);
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info;

            if (controller->getParameterInfo (i, info) != kResultOk)
                continue;

            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programID = info.id;
                numPrograms = info.stepCount + 1;
            }

            const auto title = toString (info.title);

            if (title == "Level")
                levelID = info.id;
            else if (title == "Tone")
                toneID = info.id;
        }

        controller->queryInterface (Vst::IUnitInfo::iid, (void**) &unitInfo);
    }

    ~RawVST3Instance()
    {
        closeEditor();

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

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
        return { stream.getData(), (size_t) stream.getSize() };
    }

    void setState (const juce::MemoryBlock& state)
    {
        auto stream = streamOf (state);
        EXPECT_EQ (component->setState (stream.get()), Steinberg::kResultOk);
    }

    void setComponentState (const juce::MemoryBlock& state)
    {
        auto stream = streamOf (state);
        const auto result = controller->setComponentState (stream.get());
        EXPECT_TRUE (result == Steinberg::kResultOk || result == Steinberg::kNotImplemented) << result;
    }

    /** The host's sync of the controller with the component's state. */
    void sync() { setComponentState (getState()); }

    /** The host's program request, through the program parameter. */
    void chooseProgram (int program)
    {
        controller->setParamNormalized (programID, (double) program / (double) (numPrograms - 1));
    }

    /** A program's name as the program parameter shows it. */
    juce::String programName (int program)
    {
        Steinberg::Vst::String128 text {};
        controller->getParamStringByValue (programID, (double) program / (double) (numPrograms - 1), text);
        return toString (text);
    }

    /** The program list's count (-1 without a list) and each program's name in it. */
    juce::StringArray programList (int& count)
    {
        juce::StringArray names;
        count = -1;

        if (unitInfo == nullptr || unitInfo->getProgramListCount() < 1)
            return names;

        Steinberg::Vst::ProgramListInfo info {};

        if (unitInfo->getProgramListInfo (0, info) != Steinberg::kResultOk)
            return names;

        count = info.programCount;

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
        if (view == nullptr)
            view = controller->createView (Steinberg::Vst::ViewType::kEditor);

        EXPECT_NE (view, nullptr);
    }

    void closeEditor()
    {
        if (view != nullptr)
            view->release();

        view = nullptr;
    }

    static juce::String toString (const Steinberg::Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    Steinberg::IPlugView* view = nullptr;
    Steinberg::Vst::ParamID programID = 0, levelID = 0, toneID = 0;
    int numPrograms = 0;

private:
    static Steinberg::IPtr<Steinberg::MemoryStream> streamOf (const juce::MemoryBlock& data)
    {
        auto stream = Steinberg::owned (new Steinberg::MemoryStream());
        stream->write (const_cast<void*> (data.getData()), (Steinberg::int32) data.getSize(), nullptr);
        stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return stream;
    }
};
