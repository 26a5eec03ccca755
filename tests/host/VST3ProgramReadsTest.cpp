// The VST3 client reads the current program to show it (its program parameter's default, and its
// value when the controller syncs with a state) and before passing a host's program request on.
// Seen through the bundle's raw IComponent and IEditController, in the orders hosts use.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>

#include "host/HostPresetFiles.h"
#include "processor/CRVHostProgramReads.h"

#include <cstring>
#include <functional>

namespace
{
using namespace Steinberg;

/** The bundle's module, loaded once for the whole program, as a host keeps it. */
IPluginFactory* factory()
{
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

/** One instance as a host makes it: the component, its controller, the two connected. */
class RawInstance
{
public:
    RawInstance()
    {
        auto* f = factory();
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

            if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programID = info.id;
                numPrograms = info.stepCount + 1;
            }
        }
    }

    ~RawInstance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (FUnknown* object : { (FUnknown*) controllerPoint, (FUnknown*) componentPoint })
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
        MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return { stream.getData(), (size_t) stream.getSize() };
    }

    void setState (const juce::MemoryBlock& state)
    {
        auto stream = streamOf (state);
        EXPECT_EQ (component->setState (stream.get()), kResultOk);
    }

    void setComponentState (const juce::MemoryBlock& state)
    {
        auto stream = streamOf (state);
        const auto result = controller->setComponentState (stream.get());
        EXPECT_TRUE (result == kResultOk || result == kNotImplemented) << result;
    }

    /** The host's sync of the controller with the component's state. */
    void sync() { setComponentState (getState()); }

    /** The host's program request, through the program parameter. */
    void chooseProgram (int program)
    {
        controller->setParamNormalized (programID, (double) program / (double) (numPrograms - 1));
    }

    juce::String programName (int program)
    {
        Vst::String128 text {};
        controller->getParamStringByValue (programID, (double) program / (double) (numPrograms - 1), text);
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    /** The name of the preset the component's state names. */
    juce::String presetInState()
    {
        const auto state = getState();
        const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        if (document == nullptr || document->getChildElement (2) == nullptr)
            return "(no document)";

        return document->getChildElement (2)->getStringAttribute ("name");
    }

    /** Every parameter's default and value, the program parameter's among them, inside 0..1. */
    void expectParametersInRange()
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info;
            ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);
            const auto value = controller->getParamNormalized (info.id);
            EXPECT_GE (info.defaultNormalizedValue, 0.0) << info.id;
            EXPECT_LE (info.defaultNormalizedValue, 1.0) << info.id;
            EXPECT_GE (value, 0.0) << info.id;
            EXPECT_LE (value, 1.0) << info.id;
        }
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::ParamID programID = 0;
    int numPrograms = 0;

private:
    static IPtr<MemoryStream> streamOf (const juce::MemoryBlock& data)
    {
        auto stream = owned (new MemoryStream());
        stream->write (const_cast<void*> (data.getData()), (int32) data.getSize(), nullptr);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        return stream;
    }
};

/** Later, as a host's next event is: the host calls from a thread other than the client's message
    thread here, so the reads a call made due last only a short while after it. */
void later()
{
    juce::Thread::sleep (4 * CRVHostProgramReads::offThreadLifetimeMs);
}

class VST3ProgramReads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv ("XDG_CONFIG_HOME");
        ASSERT_TRUE (presetFolder().getFullPathName().contains ("hissgarden-home-"));
        presetFolder().getParentDirectory().deleteRecursively();
        ASSERT_NE (factory(), nullptr);
    }

    void TearDown() override
    {
        presetFolder().getParentDirectory().deleteRecursively();
    }
};
} // namespace

TEST_F (VST3ProgramReads, ProgramZeroLoadsAndTheProgramParameterStaysInRange)
{
    struct Order
    {
        const char* name;
        std::function<void (RawInstance&)> run;
    };

    const Order orders[] = {
        { "the usual sync at start", [] (RawInstance& p) { p.sync(); } },
        { "a first getState with no sync", [] (RawInstance& p) { p.getState(); later(); } },
        { "setState with no setComponentState", [] (RawInstance& p)
          {
              p.sync();
              const auto state = p.getState();
              later();
              p.setState (state);
              later();
          } },
        { "a second sync later", [] (RawInstance& p)
          {
              p.sync();
              later();
              p.sync();
              EXPECT_EQ (p.numPrograms == 0 ? 0.0 : p.controller->getParamNormalized (p.programID), 0.0);
          } },
    };

    for (int presets : { 0, 1, 2, 5 })
    {
        presetFolder().deleteRecursively();

        for (int i = 0; i < presets; ++i)
            writePreset ("Preset " + juce::String (i), 0.1 + 0.2 * i);

        for (const auto& order : orders)
        {
            SCOPED_TRACE (juce::String (presets) + " presets, " + order.name);
            RawInstance instance;
            ASSERT_NE (instance.controller, nullptr);
            EXPECT_EQ (instance.numPrograms, presets > 1 ? presets : 0);
            instance.expectParametersInRange();

            order.run (instance);
            instance.expectParametersInRange();
            EXPECT_EQ (instance.presetInState(), "Untitled") << "a preset was loaded without being asked for";

            if (presets < 2)
                continue;

            later();

            const auto first = instance.programName (0);
            ASSERT_TRUE (first.startsWith ("Preset "));
            instance.chooseProgram (0);
            EXPECT_EQ (instance.presetInState(), first);
            instance.expectParametersInRange();
        }
    }
}
