#include "panels/CRVX11Atoms.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
#endif

bool CRVX11Atoms::ensureCreated()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem->getDisplay();

    if (display == nullptr)
        return false;

    using Atoms = juce::XWindowSystemUtilities::Atoms;
    const auto& known = windowSystem->getAtoms();

    const bool complete = known.protocols != None && known.changeState != None && known.state != None
                       && known.windowType != None && known.windowState != None && known.windowStateHidden != None
                       && known.protocolList[Atoms::TAKE_FOCUS] != None && known.protocolList[Atoms::DELETE_WINDOW] != None
                       && known.protocolList[Atoms::PING] != None;

    if (complete)
        return true;

    // The names the framework reads only if they exist (its Atoms constructor).
    static const char* const names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                         "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                         "_NET_WM_STATE_HIDDEN" };

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        for (auto* name : names)
            juce::X11Symbols::getInstance()->xInternAtom (display, name, False);
    }

    // The framework read its atoms when it opened the display, which its VST3 client does when the
    // host creates the first instance, before any of our code runs; it reads them again now that
    // they exist. The object itself is not const: only the accessor is.
    const_cast<Atoms&> (known) = Atoms (display);
    return true;
#else
    return true;
#endif
}
