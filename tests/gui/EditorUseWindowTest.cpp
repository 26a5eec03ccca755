#include "controls/CRVEditorTables.h"
#include "controls/CRVFooterButtons.h"
#include "controls/CRVParameterDoubleSlider.h"
#include "controls/CRVParameterSlider.h"
#include "panels/CRVPluginPanel.h"
#include "panels/CRVTopPanel.h"
#include "panels/MainSection.h"
#include "panels/MasterSection.h"
#include "processor/PluginProcessor.h"
#include "state/CRVPresetManager.h"
#include "support/ComponentSearch.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

// After the test framework: X11 defines macros (None, Bool) that it uses as names.
#include "XTestInput.h"

#include <atomic>
#include <chrono>
#include <thread>

// The editor used as a person uses it, through the X server's own pointer and keyboard (XTest)
// on a plain X server without a window manager: nothing but the product gives a window the focus.
namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The X server's pointer and keyboard, typing as a user does. */
struct ServerInput : XTestInput
{
    void type (const juce::String& text) const
    {
        for (auto c : text)
        {
            key (c == ' ' ? XK_space : (KeySym) juce::CharacterFunctions::toLowerCase (c),
                 juce::CharacterFunctions::isUpperCase (c));
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }
};

constexpr unsigned int leftButton = 1, wheelUp = 4;

/** The editor in a window of its own on the desktop, as a host without a window manager shows it. */
struct EditorOnScreen
{
    CRVHissGardenAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<xerrors::ScopedHandler> handler;

    EditorOnScreen()
    {
        editor.reset (processor.createEditorIfNeeded());
        editor->setTopLeftPosition (40, 40);
        handler = std::make_unique<xerrors::ScopedHandler>();
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (500);
    }

    ~EditorOnScreen()
    {
        editor->removeFromDesktop();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        runMessageLoopFor (50);
    }

    CRVPluginPanel& body() { return *findComponent<CRVPluginPanel> (*editor); }
    CRVTopPanel& header() { return *findComponent<CRVTopPanel> (*editor); }

    /** Where a point of a component lies on the screen. */
    static juce::Point<int> onScreen (juce::Component& c, juce::Point<int> local)
    {
        return c.localPointToGlobal (local);
    }
};

/** What a knob's label shows for its parameter's current value. */
juce::String valueTextOf (CRVHissGardenAudioProcessor& processor, CRVLabel& label)
{
    const auto index = (int) label.getProperties()[INDEX_PROPERTY];
    auto* parameter = processor.parameterState.getParameter (CRVParameterID[index]);
    return CRVParameterSlider::labelValueText (parameter->convertFrom0to1 (parameter->getValue()), index,
                                               (bool) label.getProperties()[SIGNED_PROPERTY],
                                               label.getProperties()[SUFFIX_PROPERTY].toString());
}
} // namespace

// Whatever moves a value while the pointer rests on its control (the wheel, the host, undo), the
// text under the pointer is the value the parameter holds.
TEST (EditorUse, TextUnderThePointerFollowsTheWheelTheHostAndUndo)
{
    ServerInput input;
    ASSERT_TRUE (input.hasXTest()) << "no X server with XTest";
    EditorOnScreen screen;
    auto& processor = screen.processor;

    auto& master = screen.body().getMasterSection();
    auto& main = screen.body().getMainSection();
    auto& band = main.getBandControl();

    struct Target
    {
        const char* what;
        juce::Component* under; // what the pointer rests on
        CRVLabel* label;
        const char* parameterID;
        bool wheelMoves;
    };

    const Target targets[] = {
        { "Level", master.getLevelKnob().slider.get(), master.getLevelKnob().label.get(), "GAIN", true },
        { "Attack", master.getAttackKnob().slider.get(), master.getAttackKnob().label.get(), "ATTACK", true },
        { "Release", master.getReleaseKnob().slider.get(), master.getReleaseKnob().label.get(), "RELEASE", true },
        { "Tone", main.getToneKnob().slider.get(), main.getToneKnob().label.get(), "TONE", true },
        // The band's two-thumb slider takes no wheel; its labels must still tell the truth.
        { "low-cut label", band.lowLabel, band.lowLabel, "LOW_CUT_FREQ", false },
        { "high-cut label", band.highLabel, band.highLabel, "HIGH_CUT_FREQ", false },
    };

    for (const auto& t : targets)
    {
        SCOPED_TRACE (t.what);
        auto* parameter = processor.parameterState.getParameter (t.parameterID);
        const auto before = parameter->getValue();

        input.moveTo (EditorOnScreen::onScreen (*t.under, t.under->getLocalBounds().getCentre()));
        runMessageLoopFor (150);
        ASSERT_EQ (t.label->getText(), valueTextOf (processor, *t.label)) << "hovering shows the value";

        for (int notch = 0; notch < 6; ++notch)
        {
            input.button (wheelUp, true);
            input.button (wheelUp, false);
            runMessageLoopFor (60);
        }

        runMessageLoopFor (150);
        EXPECT_EQ (parameter->getValue() != before, t.wheelMoves) << "the wheel";
        EXPECT_EQ (t.label->getText(), valueTextOf (processor, *t.label)) << "after the wheel";

        if (t.wheelMoves)
        {
            // Each notch is an edit of its own; undo takes the last one back.
            const auto afterWheel = parameter->getValue();
            processor.undoManager.undo();
            runMessageLoopFor (150);
            EXPECT_LT (parameter->getValue(), afterWheel) << "undo of the wheel";
            EXPECT_EQ (t.label->getText(), valueTextOf (processor, *t.label)) << "after undo";
        }

        parameter->setValueNotifyingHost (0.8f);
        runMessageLoopFor (150);
        EXPECT_EQ (t.label->getText(), valueTextOf (processor, *t.label)) << "after a change from the host";
    }
}

// The value prompts of the knobs and the band on a plain X server: a double-click on the label
// opens a field that takes what is typed, and Return sets it.
TEST (EditorUse, TypedValuesReachTheirParameters)
{
    ServerInput input;
    ASSERT_TRUE (input.hasXTest()) << "no X server with XTest";
    EditorOnScreen screen;
    auto& processor = screen.processor;
    auto& band = screen.body().getMainSection().getBandControl();

    struct Case
    {
        const char* what;
        CRVLabel* label;
        const char* parameterID;
        const char* typed;
        float expected;
    };

    const Case cases[] = {
        { "Attack", screen.body().getMasterSection().getAttackKnob().label.get(), "ATTACK", "250", 250.0f },
        { "low-cut label", band.lowLabel, "LOW_CUT_FREQ", "500", 500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        input.moveTo (EditorOnScreen::onScreen (*c.label, c.label->getLocalBounds().getCentre()));
        runMessageLoopFor (100);

        for (int click = 0; click < 2; ++click)
        {
            input.button (leftButton, true);
            input.button (leftButton, false);
            runMessageLoopFor (40);
        }

        runMessageLoopFor (200);
        ASSERT_TRUE (c.label->isBeingEdited());
        EXPECT_TRUE (c.label->getCurrentTextEditor()->hasKeyboardFocus (false)) << "the field has no keyboard focus";

        std::thread user ([&c]
        {
            ServerInput keyboard;
            keyboard.type (c.typed);
            keyboard.key (XK_Return);
        });

        const auto deadline = juce::Time::getMillisecondCounter() + 3000;

        while (c.label->isBeingEdited() && juce::Time::getMillisecondCounter() < deadline)
            runMessageLoopFor (50);

        user.join();
        runMessageLoopFor (200);

        auto* parameter = processor.parameterState.getParameter (c.parameterID);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), c.expected);
        EXPECT_EQ (c.label->getText(), valueTextOf (processor, *c.label));
    }
}

// Save As on a plain X server: the name field has the focus with the proposal selected, typing
// replaces the proposal and Return saves under the typed name.
TEST (EditorUse, SaveAsSavesTheTypedName)
{
    ServerInput input;
    ASSERT_TRUE (input.hasXTest()) << "no X server with XTest";
    EditorOnScreen screen;
    auto& presets = *screen.processor.presetManager;
    const auto folder = CRVPresetManager::getPresetFolder ("HissGarden");
    folder.deleteRecursively();

    // The message thread watches the dialogs; a thread stands for the user at the keyboard.
    enum Stage { waiting, prompt, notice, finished };
    std::atomic<int> stage { waiting };
    bool promptSeen = false, fieldFocused = false, proposalSelected = false;
    juce::String proposal, noticeTitle;

    std::function<void()> watch = [&]
    {
        auto* modal = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

        if (modal != nullptr && modal->getName() == "Save As..." && ! promptSeen)
        {
            auto* field = modal->getTextEditor ("presetName");

            if (field != nullptr && modal->isShowing())
            {
                promptSeen = true;

                // Given time to arrive, as a person would take before typing.
                juce::Timer::callAfterDelay (400, [&, field = juce::Component::SafePointer<juce::TextEditor> (field)]
                {
                    if (field == nullptr)
                        return;

                    proposal = field->getText();
                    fieldFocused = field->hasKeyboardFocus (false);
                    proposalSelected = field->getHighlightedRegion() == juce::Range<int> (0, proposal.length());
                    stage = prompt;
                });
            }
        }
        else if (modal != nullptr && (modal->getName() == "Success" || modal->getName() == "Failure") && stage != notice)
        {
            noticeTitle = modal->getName();
            stage = notice;
        }
        else if (modal == nullptr && stage == notice)
        {
            stage = finished;
        }

        if (stage != finished)
            juce::Timer::callAfterDelay (30, watch);
    };

    std::thread user ([&]
    {
        ServerInput keyboard;
        const auto until = [&stage] (int wanted)
        {
            for (int i = 0; i < 300 && stage != wanted; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            return stage == wanted;
        };

        if (until (prompt))
        {
            keyboard.type ("Bright Hiss");
            keyboard.key (XK_Return);
        }

        if (until (notice))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));

            // The notice closes with Return; a stuck one is closed for the test to end.
            for (int i = 0; i < 10 && stage == notice; ++i)
            {
                keyboard.key (XK_Return);
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
            }
        }
    });

    // The user clicks SAVE AS; the pointer stays on the button, over the editor's window.
    auto& saveAs = *screen.header().saveAsButton;
    input.moveTo (EditorOnScreen::onScreen (saveAs, saveAs.getLocalBounds().getCentre()));
    runMessageLoopFor (100);
    juce::Timer::callAfterDelay (30, watch);
    input.button (leftButton, true);
    input.button (leftButton, false);

    const auto deadline = juce::Time::getMillisecondCounter() + 15000;

    while (stage != finished && juce::Time::getMillisecondCounter() < deadline)
    {
        runMessageLoopFor (100);

        // A dialog that nobody could answer is closed, so that the test ends and reports it.
        if (juce::Time::getMillisecondCounter() >= deadline - 3000)
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
                modal->exitModalState (0);
    }

    stage = finished;
    user.join();
    runMessageLoopFor (100);

    EXPECT_EQ (proposal, "Untitled");
    EXPECT_TRUE (fieldFocused) << "the name field has no keyboard focus";
    EXPECT_TRUE (proposalSelected) << "the proposed name is not selected";
    EXPECT_EQ (noticeTitle, "Success");
    EXPECT_TRUE (folder.getChildFile ("Bright Hiss.crvhgpreset").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Untitled.crvhgpreset").existsAsFile());
    EXPECT_EQ (presets.currentPresetName, "Bright Hiss");

    folder.deleteRecursively();
}
