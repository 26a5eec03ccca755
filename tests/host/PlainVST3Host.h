#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <string>

/**
    The built bundle's module as a plain host meets it: dlopen, ModuleEntry, the factory, one
    audio component with its edit controller, and back out through ModuleExit and dlclose. No
    framework on the host's side, so whatever the module leaves behind is its own.
*/
class PlainVST3Host : private Steinberg::Vst::IHostApplication
{
public:
    PlainVST3Host() = default;
    ~PlainVST3Host();

    /** The shared object inside the built bundle. */
    static std::string modulePath();

    /** Whether the module is mapped in this process (dlopen with RTLD_NOLOAD). */
    static bool isModuleLoaded();

    /** dlopen, ModuleEntry and GetPluginFactory; false with error() set on failure. */
    bool load();

    /** Creates and initialises the component and the controller and connects them. */
    bool createInstance();

    /** Stereo output at 48 kHz: prepares, runs this many blocks of 512 samples, stops. */
    bool process (int numBlocks);

    /** The component's state written and read back, then handed to the controller. */
    bool roundTripState();

    /** The controller's editor view (the caller releases it), or null. */
    Steinberg::IPlugView* createView();

    /** Disconnects, terminates and releases the component and the controller. */
    void destroyInstance();

    /** Releases the factory, calls ModuleExit and dlclose; false when either reports failure. */
    bool unload();

    const std::string& error() const { return lastError; }
    Steinberg::Vst::IEditController* getController() const { return controller; }

private:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    bool fail (const std::string& what);

    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    bool connected = false;
    std::string lastError;

    PlainVST3Host (const PlainVST3Host&) = delete;
    PlainVST3Host& operator= (const PlainVST3Host&) = delete;
};
