/*
 * Loads the built module by hand and drives one component with its controller. load resolves
 * ModuleEntry and GetPluginFactory with dlsym; createInstance takes the first audio-effect class,
 * creates its controller and cross-connects the two; process and roundTripState exercise audio and
 * state; destroyInstance and unload undo this in reverse order. Each failing step records a
 * message through fail and returns false, so a test can stream error(). The host object itself is
 * the IHostApplication both parts are initialised with, and its counting is fixed at 1, so neither
 * frees it.
 */
#include "PlainVST3Host.h"
#include "StereoBlock.h"

#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>
#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

using namespace Steinberg;

namespace
{
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = IPluginFactory* (*)();

// By the FUnknown convention a successful queryInterface adds a reference, so callers release what
// this returns; a null object or a refusal gives null.
template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}
} // namespace

PlainVST3Host::~PlainVST3Host()
{
    // The instance goes first: the component's and controller's code lives in the module that
    // unload closes.
    destroyInstance();
    unload();
}

std::string PlainVST3Host::modulePath()
{
    return std::string (HISSGARDEN_VST3_BINARY_DIR) + "/HissGarden.so";
}

bool PlainVST3Host::isModuleLoaded()
{
    // With RTLD_NOLOAD dlopen loads nothing and returns a handle only for a module already mapped;
    // that handle still counts as a reference, so it is closed at once.
    auto* handle = ::dlopen (modulePath().c_str(), RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return false;

    ::dlclose (handle);
    return true;
}

bool PlainVST3Host::fail (const std::string& what)
{
    lastError = what;
    return false;
}

bool PlainVST3Host::load()
{
    // RTLD_NOW resolves every symbol here, so an unresolved one fails the load rather than a later
    // call.
    library = ::dlopen (modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return fail (std::string ("dlopen: ") + ::dlerror());

    auto entry = reinterpret_cast<ModuleEntryFunction> (::dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryFunction> (::dlsym (library, "GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr)
        return fail ("the module exports no ModuleEntry or GetPluginFactory");

    // ModuleEntry gets the dlopen handle and runs before the factory is asked for.
    if (! entry (library))
        return fail ("ModuleEntry failed");

    factory = getFactory();
    // True when a factory came back; otherwise fail records the message and the result is false.
    return factory != nullptr || fail ("no factory");
}

bool PlainVST3Host::createInstance()
{
    if (factory == nullptr)
        return fail ("no module loaded");

    // The loop stops at the first class that yields a component; classes of other categories are
    // skipped.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }

    if (component == nullptr || component->initialize (static_cast<Vst::IHostApplication*> (this)) != kResultOk)
        return fail ("no audio component");

    TUID controllerID {};

    if (component->getControllerClassId (controllerID) != kResultOk
        || factory->createInstance (controllerID, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr || controller->initialize (static_cast<Vst::IHostApplication*> (this)) != kResultOk)
        return fail ("no edit controller");

    auto* componentPoint = query<Vst::IConnectionPoint> (component);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller);

    // Each side connects to the other so messages can flow both ways; when either side offers no
    // connection point, createInstance fails.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        connected = true;
    }

    // Only the query references are dropped here; destroyInstance queries the points again to
    // disconnect.
    if (componentPoint != nullptr)
        componentPoint->release();

    if (controllerPoint != nullptr)
        controllerPoint->release();

    return connected || fail ("component and controller cannot be connected");
}

bool PlainVST3Host::process (int numBlocks)
{
    auto* processor = query<Vst::IAudioProcessor> (component);

    if (processor == nullptr)
        return fail ("no audio processor");

    // When setUp fails, processing is never switched on and nothing is deactivated.
    bool ok = StereoBlock::setUp (*component, *processor);

    if (ok)
    {
        processor->setProcessing (true);
        StereoBlock block;

        // Stops at the first block that does not return kResultOk.
        for (int i = 0; i < numBlocks && ok; ++i)
            ok = processor->process (block.data) == kResultOk;

        processor->setProcessing (false);
        component->setActive (false);
    }

    processor->release();
    return ok || fail ("processing failed");
}

bool PlainVST3Host::roundTripState()
{
    // The stream is reference-counted, so it is released at the end rather than deleted.
    auto* stream = new MemoryStream();
    int64 position = 0;

    std::string failed;

    // Each step runs only if the one before succeeded, and the message names the step that failed;
    // the controller's answer is not part of the result.
    if (component->getState (stream) != kResultOk)
        failed = "getState";
    else if (stream->seek (0, IBStream::kIBSeekSet, &position) != kResultOk || component->setState (stream) != kResultOk)
        failed = "setState";
    else if (stream->seek (0, IBStream::kIBSeekSet, &position) == kResultOk)
        controller->setComponentState (stream); // the controller reads its values from the processor

    stream->release();
    return failed.empty() || fail (failed + " failed");
}

IPlugView* PlainVST3Host::createView()
{
    // Without a controller there is no view; otherwise the caller holds the view's reference.
    return controller != nullptr ? controller->createView (Vst::ViewType::kEditor) : nullptr;
}

void PlainVST3Host::destroyInstance()
{
    // Disconnecting comes before terminate, through fresh query references that are released at
    // once.
    if (connected)
    {
        auto* componentPoint = query<Vst::IConnectionPoint> (component);
        auto* controllerPoint = query<Vst::IConnectionPoint> (controller);
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        componentPoint->release();
        controllerPoint->release();
        connected = false;
    }

    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
        controller = nullptr;
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
        component = nullptr;
    }
}

bool PlainVST3Host::unload()
{
    if (library == nullptr)
        return true;

    // The factory's code lives in the module, so it is released before ModuleExit and dlclose.
    if (factory != nullptr)
    {
        factory->release();
        factory = nullptr;
    }

    auto exit = reinterpret_cast<ModuleExitFunction> (::dlsym (library, "ModuleExit"));
    // A missing ModuleExit counts as failure, yet dlclose runs either way so the handle is always
    // dropped; when both fail, the message names ModuleExit.
    const bool exited = exit != nullptr && exit();
    const bool closed = ::dlclose (library) == 0;
    library = nullptr;

    return (exited && closed) || fail (exited ? "dlclose failed" : "ModuleExit failed");
}

tresult PLUGIN_API PlainVST3Host::getName (Vst::String128 name)
{
    const char* text = "Plain host";

    // Copies the terminating zero too (i runs up to strlen), widening each character to TChar.
    for (size_t i = 0; i <= std::strlen (text); ++i)
        name[i] = (Vst::TChar) text[i];

    return kResultOk;
}

// The host makes no objects for the plug-in; the output is cleared so the caller never reads a
// stale pointer.
tresult PLUGIN_API PlainVST3Host::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API PlainVST3Host::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
    {
        *obj = static_cast<Vst::IHostApplication*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
