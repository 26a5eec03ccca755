#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "gui/XErrorHandler.h"
#include "gui/XTestInput.h"
#include "host/HostPresetFiles.h"
#include "support/GestureRecorder.h"

#include <memory>
#include <utility>
#include <vector>

// The editor embedded in a host's window, edited with the pointer of the X server: what the host
// learns of an edit comes through the edit controller's component handler only.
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

constexpr unsigned int leftButton = 1, rightButton = 3;

/** The X server's pointer, moved and pressed as a user would, each step followed by a wait. */
struct ServerPointer : XTestInput
{
    void moveTo (juce::Point<int> screen) const
    {
        XTestInput::moveTo (screen);
        runMessageLoopFor (40);
    }

    void button (bool down, unsigned int which = leftButton) const
    {
        XTestInput::button (which, down);
        runMessageLoopFor (40);
    }
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** The built bundle loaded as a host loads it, with its editor in a window of the host. */
class HostedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (pointer.hasXTest()) << "no X server with XTest";

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, getBundle().getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);

        juce::String error;
        instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        closeEditor();
        runMessageLoopFor (100);
        instance.reset();
    }

    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);

        // The editor was made through the host interface with Xlib's default error handling; the
        // top-level window this test puts it in stands where a host's window would, and without a
        // window manager JUCE's property requests on it fail harmlessly until it is gone.
        handler = std::make_unique<xerrors::ScopedHandler>();
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (1000);
    }

    /** Closes the editor as a host does, whatever the pointer is doing. */
    void closeEditor()
    {
        if (editor != nullptr)
        {
            instance->editorBeingDeleted (editor.get());
            editor.reset();
        }

        handler.reset();
    }

    /** A point of the editor, in its coordinates at the default size, on the screen. */
    juce::Point<int> onScreen (juce::Point<int> inEditor) const
    {
        return editor->getScreenPosition() + inEditor;
    }

    /** Presses at the left end of the band's track at the default size, which grabs the low
        thumb where it stands, and drags it right by the pointer's travel, still held; returns
        where the press was. */
    juce::Point<int> holdLowThumbDraggedRight()
    {
        const auto press = onScreen ({ 28, 290 });
        pointer.moveTo (press);
        pointer.button (true);

        for (int dx = 10; dx <= 40; dx += 10)
            pointer.moveTo (press + juce::Point<int> (dx, 0));

        return press;
    }

    ServerPointer pointer;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<xerrors::ScopedHandler> handler;
};

/** The centres of the knobs' sliders in the editor at its default size (500 x 346). */
struct KnobCase
{
    const char* parameterName;
    juce::Point<int> centre;
};

const KnobCase knobs[] = {
    { "Tone", { 80, 150 } },
    { "Level", { 426, 169 } },
    { "Attack", { 398, 276 } },
    { "Release", { 456, 276 } },
};
} // namespace

TEST_F (HostedEditor, TheHostSeesOneEditPairPerParameterOfABandDrag)
{
    auto* low = parameterNamed (*instance, "Low-Cut Frequency");
    auto* high = parameterNamed (*instance, "High-Cut Frequency");
    ASSERT_NE (low, nullptr);
    ASSERT_NE (high, nullptr);
    const auto lowBefore = low->getValue();

    openEditor();
    GestureRecorder lowEdits (*low), highEdits (*high);

    const auto press = holdLowThumbDraggedRight();

    // Released far below the editor's window.
    pointer.moveTo (press + juce::Point<int> (40, 500));
    pointer.button (false);
    runMessageLoopFor (300);

    EXPECT_GT (low->getValue(), lowBefore) << "the drag reached the plug-in";
    EXPECT_EQ (lowEdits.folded(), "BvE");
    EXPECT_EQ (highEdits.folded(), "");
}

// A host closes the editor when it likes: on a close shortcut, a project close, a plug-in removal,
// also while a mouse button is still held on a control. The host lives on and every gesture it
// was told of ends.
TEST_F (HostedEditor, ClosingTheEditorDuringAKnobDragEndsItsGesture)
{
    for (const auto button : { leftButton, rightButton })
    {
        for (const auto& knob : knobs)
        {
            SCOPED_TRACE (juce::String (knob.parameterName) + (button == leftButton ? ", left button" : ", right button"));
            auto* parameter = parameterNamed (*instance, knob.parameterName);
            ASSERT_NE (parameter, nullptr);
            const auto before = parameter->getValue();

            openEditor();
            GestureRecorder edits (*parameter);

            // Upwards with the left button, back down with the right one, each far enough for
            // Tone's next snap point.
            const auto press = onScreen (knob.centre);
            const auto step = juce::Point<int> (0, button == leftButton ? -15 : 15);
            pointer.moveTo (press);
            pointer.button (true, button);

            for (int i = 1; i <= 5; ++i)
                pointer.moveTo (press + step * i);

            EXPECT_NE (parameter->getValue(), before) << "the drag reached the plug-in";
            EXPECT_EQ (edits.folded(), "Bv");

            closeEditor();
            runMessageLoopFor (200);
            EXPECT_EQ (edits.folded(), "BvE");

            // The button comes up where no editor is any more.
            pointer.button (false, button);
            runMessageLoopFor (100);
            EXPECT_EQ (edits.folded(), "BvE");
        }
    }
}

TEST_F (HostedEditor, ClosingTheEditorDuringABandDragEndsItsGesture)
{
    auto* low = parameterNamed (*instance, "Low-Cut Frequency");
    auto* high = parameterNamed (*instance, "High-Cut Frequency");
    ASSERT_NE (low, nullptr);
    ASSERT_NE (high, nullptr);
    const auto lowBefore = low->getValue();

    openEditor();
    GestureRecorder lowEdits (*low), highEdits (*high);

    const auto press = holdLowThumbDraggedRight();

    EXPECT_GT (low->getValue(), lowBefore) << "the drag reached the plug-in";
    EXPECT_EQ (lowEdits.folded(), "Bv");

    closeEditor();
    runMessageLoopFor (200);
    pointer.button (false);
    runMessageLoopFor (100);

    EXPECT_EQ (lowEdits.folded(), "BvE");
    EXPECT_EQ (highEdits.folded(), "");

    // The plug-in goes on as before: a new editor edits as the first one did.
    const auto afterClose = low->getValue();
    openEditor();
    pointer.moveTo (press);
    pointer.button (true);
    pointer.moveTo (press + juce::Point<int> (20, 0));
    pointer.button (false);
    runMessageLoopFor (300);

    EXPECT_NE (low->getValue(), afterClose);
    EXPECT_EQ (lowEdits.folded(), "BvEBvE");
}

// The Gate switches on the release of its button: held when the editor goes, it never switches.
TEST_F (HostedEditor, ClosingTheEditorWhileTheGateIsHeldChangesNothing)
{
    auto* gate = parameterNamed (*instance, "Gate");
    ASSERT_NE (gate, nullptr);
    const auto before = gate->getValue();

    openEditor();
    GestureRecorder edits (*gate);

    const auto press = onScreen ({ 427, 112 });
    pointer.moveTo (press);
    pointer.button (true);
    closeEditor();
    runMessageLoopFor (200);
    pointer.button (false);
    runMessageLoopFor (100);

    EXPECT_EQ (gate->getValue(), before);
    EXPECT_EQ (edits.folded(), "");

    // The same press and release in a new editor does switch it, as one complete gesture.
    openEditor();
    pointer.moveTo (press);
    pointer.button (true);
    pointer.button (false);
    runMessageLoopFor (300);

    EXPECT_NE (gate->getValue(), before) << "the press reached the Gate";
    EXPECT_EQ (edits.folded(), "BvE");
}

namespace
{
/** Who hides the editor in the middle of a press: the host, by unmapping its own window that holds
    the editor (its window closes as hosts hide plug-in windows), or someone unmapping the
    editor's own window. */
enum class Hider { hostWindow, editorWindow };

/** The editor embedded in a window of the host, as the VST3 client embeds it. */
class EditorInHostWindow : public HostedEditor
{
protected:
    void TearDown() override
    {
        HostedEditor::TearDown();

        if (hostWindow != 0)
        {
            XDestroyWindow (pointer.display, hostWindow);
            XSync (pointer.display, False);
        }
    }

    void openEditorInHostWindow()
    {
        hostWindow = XCreateSimpleWindow (pointer.display, DefaultRootWindow (pointer.display), 40, 40, 600, 400, 0, 0, 0);
        XMapWindow (pointer.display, hostWindow);
        XSync (pointer.display, False);

        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        handler = std::make_unique<xerrors::ScopedHandler>();
        editor->setVisible (true);
        editor->addToDesktop (0, reinterpret_cast<void*> (hostWindow));
        runMessageLoopFor (1000);
    }

    ::Window windowOf (Hider hider) const
    {
        return hider == Hider::hostWindow ? hostWindow : (::Window) editor->getWindowHandle();
    }

    void setMapped (Hider hider, bool mapped)
    {
        if (mapped)
            XMapWindow (pointer.display, windowOf (hider));
        else
            XUnmapWindow (pointer.display, windowOf (hider));

        XSync (pointer.display, False);
        runMessageLoopFor (300);
    }

    juce::Point<int> onScreen (juce::Point<int> inEditor) const
    {
        return juce::Point<int> (40, 40) + inEditor;
    }

    ::Window hostWindow = 0;
};
} // namespace

// A window hidden in the middle of a press never sees the press's release. The press ends when the
// window goes: the host hears the edit's end then, UNDO takes back exactly the drag, and once the
// window is back, the pointer moving over it without a button changes nothing.
TEST_F (EditorInHostWindow, HidingTheWindowDuringAPressEndsIt)
{
    for (const auto hider : { Hider::hostWindow, Hider::editorWindow })
    {
        for (const auto* name : { "Tone", "Gate" })
        {
            SCOPED_TRACE (juce::String (name) + (hider == Hider::hostWindow ? ", host window hidden" : ", editor window hidden"));
            const auto isGate = juce::String (name) == "Gate";
            auto* parameter = parameterNamed (*instance, name);
            ASSERT_NE (parameter, nullptr);
            const auto before = parameter->getValue();

            openEditorInHostWindow();
            GestureRecorder edits (*parameter);

            const auto press = onScreen (isGate ? juce::Point<int> { 427, 112 } : juce::Point<int> { 80, 150 });
            pointer.moveTo (press);
            pointer.button (true);

            if (! isGate)
                for (int i = 1; i <= 4; ++i)
                    pointer.moveTo (press + juce::Point<int> (0, -15 * i));

            const auto held = parameter->getValue();
            EXPECT_EQ (edits.folded(), isGate ? "" : "Bv");

            setMapped (hider, false);
            EXPECT_EQ (edits.folded(), isGate ? "" : "BvE") << "the edit ends as the window goes";

            // Released while hidden, then shown again and hovered from top to bottom.
            pointer.button (false);
            setMapped (hider, true);

            for (int y = 20; y <= 330; y += 30)
                pointer.moveTo (onScreen ({ isGate ? 427 : 80, y }));

            runMessageLoopFor (200);
            EXPECT_EQ (parameter->getValue(), held) << "hovering changed the value";
            EXPECT_EQ (edits.folded(), isGate ? "" : "BvE");

            if (! isGate)
            {
                // UNDO, in the footer, takes back the drag and nothing else.
                pointer.moveTo (onScreen ({ 424, 316 }));
                pointer.button (true);
                pointer.button (false);
                runMessageLoopFor (300);
                EXPECT_EQ (parameter->getValue(), before) << "UNDO takes back the drag";
            }

            closeEditor();
            runMessageLoopFor (100);
            XDestroyWindow (pointer.display, std::exchange (hostWindow, 0));
            XSync (pointer.display, False);

            parameter->setValueNotifyingHost (before);
        }
    }
}

namespace
{
/** The host's program list from two presets that give each knob's parameter and the low cut-off
    values of their own. */
class HostedEditorWithPrograms : public HostedEditor
{
protected:
    void SetUp() override
    {
        presetFolder().getParentDirectory().deleteRecursively();
        writePreset ("Alpha", { { "TONE", 0.25 }, { "GAIN", 0.3 }, { "ATTACK", 0.3 }, { "RELEASE", 0.3 },
                                { "LOW_CUT_FREQ", 0.2 }, { "HIGH_CUT_FREQ", 0.95 } });
        writePreset ("Beta", { { "TONE", 0.75 }, { "GAIN", 0.6 }, { "ATTACK", 0.6 }, { "RELEASE", 0.6 },
                               { "LOW_CUT_FREQ", 0.35 }, { "HIGH_CUT_FREQ", 0.9 } });
        HostedEditor::SetUp();
        ASSERT_EQ (instance->getNumPrograms(), 2);
    }

    void TearDown() override
    {
        HostedEditor::TearDown();
        presetFolder().getParentDirectory().deleteRecursively();
    }

    int programNamed (const juce::String& name) const
    {
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            if (instance->getProgramName (i) == name)
                return i;

        return -1;
    }

    /** The nine parameters of the plug-in as the host sees them. */
    std::vector<float> values() const
    {
        std::vector<float> result;

        for (int i = 0; i < 9; ++i)
            result.push_back (instance->getParameters()[i]->getValue());

        return result;
    }

    juce::MemoryBlock state() const
    {
        juce::MemoryBlock block;
        instance->getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        instance->setStateInformation (block.getData(), (int) block.getSize());
        runMessageLoopFor (200);
    }

    void click (juce::Point<int> inEditor)
    {
        pointer.moveTo (onScreen (inEditor));
        pointer.button (true);
        pointer.button (false);
        runMessageLoopFor (300);
    }

    // The footer's UNDO and REDO buttons at the size the host gives the editor.
    void clickUndo() { click ({ 424, 316 }); }
    void clickRedo() { click ({ 461, 316 }); }
};

void expectValues (const std::vector<float>& actual, const std::vector<float>& expected, const char* when)
{
    SCOPED_TRACE (when);
    ASSERT_EQ (actual.size(), expected.size());

    // Undo and redo go through the parameter state's tree in the parameters' own units.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "parameter " << i;
}

/** A control held with the left button: where it is pressed and each step of the drag, in the
    editor at its default size; each direction keeps clear of the parameter's ends. */
struct HeldCase
{
    const char* parameterName;
    juce::Point<int> press, step;
};

const HeldCase heldCases[] = {
    { "Tone", { 80, 150 }, { 0, -12 } },
    { "Level", { 426, 169 }, { 0, 12 } },
    { "Attack", { 398, 276 }, { 0, -12 } },
    { "Release", { 456, 276 }, { 0, -12 } },
    { "Low-Cut Frequency", { 28, 290 }, { 10, 0 } },
};

enum class HostCall { programChange, restore };
} // namespace

// A host may change the program or restore a state while the user still holds a control. The
// held edit ends there as a release would: the host sees it as one whole gesture and the load as
// one of its own, the rest of the press changes nothing, and UNDO and REDO step through the drag
// and the load one at a time; a restore leaves nothing to undo.
TEST_F (HostedEditorWithPrograms, AHostLoadEndsTheHeldEditFirst)
{
    const auto alpha = programNamed ("Alpha"), beta = programNamed ("Beta");
    ASSERT_GE (alpha, 0);
    ASSERT_GE (beta, 0);

    const auto untitled = state();
    instance->setCurrentProgram (beta);
    runMessageLoopFor (100);
    const auto betaState = state();

    // The host reads all values anew after a restore.
    restore (betaState);
    const auto betaValues = values();
    ASSERT_NEAR (betaValues[4], 0.75f, 1.0e-6f);

    openEditor();

    for (const auto call : { HostCall::programChange, HostCall::restore })
    {
        for (const auto& held : heldCases)
        {
            SCOPED_TRACE (juce::String (held.parameterName) + (call == HostCall::programChange ? ", program change" : ", restore"));
            restore (untitled);
            auto* parameter = parameterNamed (*instance, held.parameterName);
            ASSERT_NE (parameter, nullptr);
            const auto start = values();
            GestureRecorder edits (*parameter);

            const auto press = onScreen (held.press);
            pointer.moveTo (press);
            pointer.button (true);

            for (int i = 1; i <= 3; ++i)
                pointer.moveTo (press + held.step * i);

            const auto dragged = values();
            ASSERT_NE (parameter->getValue(), start[(size_t) parameter->getParameterIndex()]) << "the drag reached the plug-in";
            ASSERT_EQ (edits.folded(), "Bv");

            // The program the host is not shown: a request for the one it is shown since the
            // restore changes nothing.
            if (call == HostCall::programChange)
                instance->setCurrentProgram (instance->getCurrentProgram() == alpha ? beta : alpha);
            else
                instance->setStateInformation (betaState.getData(), (int) betaState.getSize());

            runMessageLoopFor (200);
            const auto loaded = values();

            if (call == HostCall::restore)
                expectValues (loaded, betaValues, "restored");

            for (int i = 4; i <= 6; ++i)
                pointer.moveTo (press + held.step * i);

            pointer.button (false);
            runMessageLoopFor (300);
            expectValues (values(), loaded, "released");

            const auto gestures = edits.folded();

            if (call == HostCall::programChange)
            {
                EXPECT_EQ (gestures, "BvEBvE");

                clickUndo();
                expectValues (values(), dragged, "the load undone");
                clickUndo();
                expectValues (values(), start, "the drag undone");
                clickRedo();
                expectValues (values(), dragged, "the drag redone");
                clickRedo();
                expectValues (values(), loaded, "the load redone");
            }
            else
            {
                EXPECT_EQ (gestures, "BvE");

                clickUndo();
                expectValues (values(), loaded, "nothing to undo");
                clickRedo();
                expectValues (values(), loaded, "nothing to redo");
            }
        }
    }
}

// The Gate switches at the release of its button: held through a program change, it never does.
TEST_F (HostedEditorWithPrograms, TheGateHeldThroughAProgramChangeNeverSwitches)
{
    auto* gate = parameterNamed (*instance, "Gate");
    ASSERT_NE (gate, nullptr);
    const auto before = gate->getValue();

    openEditor();
    GestureRecorder edits (*gate);

    const auto press = onScreen ({ 427, 112 });
    pointer.moveTo (press);
    pointer.button (true);
    instance->setCurrentProgram (programNamed ("Alpha"));
    runMessageLoopFor (200);
    pointer.moveTo (press + juce::Point<int> (1, 1));
    pointer.button (false);
    runMessageLoopFor (300);

    EXPECT_EQ (gate->getValue(), before);
    EXPECT_EQ (edits.folded(), "");

    // The next press and release switches it, as one whole gesture.
    pointer.button (true);
    pointer.button (false);
    runMessageLoopFor (300);

    EXPECT_NE (gate->getValue(), before) << "the press reached the Gate";
    EXPECT_EQ (edits.folded(), "BvE");
}
