#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "gui/XErrorHandler.h"
#include "support/GestureRecorder.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The editor embedded in a host's window, edited with the pointer of the X server: what the host
// learns of a band drag comes through the edit controller's component handler only.
namespace
{
juce::File getBundle()
{
    return juce::File (HISSGARDEN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The X server's pointer, moved and pressed as a user would. */
struct ServerPointer
{
    ServerPointer() : display (XOpenDisplay (nullptr)) {}
    ~ServerPointer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void moveTo (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (40);
    }

    void button (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (40);
    }

    Display* display;
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}
} // namespace

TEST (VST3HostWindow, TheHostSeesOneEditPairPerParameterOfABandDrag)
{
    ServerPointer pointer;
    ASSERT_NE (pointer.display, nullptr) << "no X server";
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE (XTestQueryExtension (pointer.display, &eventBase, &errorBase, &major, &minor));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, getBundle().getFullPathName());
    ASSERT_EQ (descriptions.size(), 1);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    auto* low = parameterNamed (*instance, "Low-Cut Frequency");
    auto* high = parameterNamed (*instance, "High-Cut Frequency");
    ASSERT_NE (low, nullptr);
    ASSERT_NE (high, nullptr);
    const auto lowBefore = low->getValue();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);

        // The editor was made through the host interface with Xlib's default error handling; the
        // top-level window this test puts it in stands where a host's window would, and without a
        // window manager JUCE's property requests on it fail harmlessly until it is gone.
        auto handler = std::make_unique<xerrors::ScopedHandler>();
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (1000);

        GestureRecorder lowEdits (*low), highEdits (*high);

        // The band's track at the default size: a press at its left end grabs the low thumb where
        // it stands, and a drag moves it by the pointer's travel.
        const auto origin = editor->getScreenPosition();
        const auto press = origin + juce::Point<int> (28, 290);
        pointer.moveTo (press);
        pointer.button (true);

        for (int dx = 10; dx <= 40; dx += 10)
            pointer.moveTo (press + juce::Point<int> (dx, 0));

        // Released far below the editor's window.
        pointer.moveTo (press + juce::Point<int> (40, 500));
        pointer.button (false);
        runMessageLoopFor (300);

        EXPECT_GT (low->getValue(), lowBefore) << "the drag reached the plug-in";
        EXPECT_EQ (lowEdits.folded(), "BvE");
        EXPECT_EQ (highEdits.folded(), "");

        instance->editorBeingDeleted (editor.get());
        editor.reset();
        handler.reset();
    }

    runMessageLoopFor (100);
    instance.reset();
}
