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
#include <vector>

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

/** The item of an open popup menu whose text is this, or null. */
juce::Component* openMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu" && window->isVisible())
            for (auto* item : window->getChildren())
                if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                    return item;

    return nullptr;
}

// The band's labels through its slope menus: whichever menu opened, whether an item was picked
// or the menu went without one, and wherever the pointer went from the menu, each label shows its
// slope once the pointer is off the band and its frequency while the pointer is on it.
TEST (EditorUse, BandLabelsShowTheirSlopesAfterEitherMenu)
{
    ServerInput input;
    ASSERT_TRUE (input.hasXTest()) << "no X server with XTest";
    EditorOnScreen screen;
    auto& processor = screen.processor;
    auto& main = screen.body().getMainSection();
    auto& band = main.getBandControl();

    struct Case
    {
        const char* what;
        CRVLabel* label;
        const char* pick; // nullptr: the menu goes with a click beside it
        bool backOverBand; // the pointer passes over the band on its way from the menu
        const char* lowRest;
        const char* highRest;
    };

    const Case cases[] = {
        { "high-cut menu, 12 dB/Oct", band.highLabel, "12 dB/Oct", false, "LOW-CUT (Off)", "(12 dB/Oct) HIGH-CUT" },
        { "low-cut menu, 24 dB/Oct", band.lowLabel, "24 dB/Oct", false, "LOW-CUT (24 dB/Oct)", "(12 dB/Oct) HIGH-CUT" },
        { "high-cut menu, dismissed", band.highLabel, nullptr, false, "LOW-CUT (24 dB/Oct)", "(12 dB/Oct) HIGH-CUT" },
        { "low-cut menu, dismissed", band.lowLabel, nullptr, false, "LOW-CUT (24 dB/Oct)", "(12 dB/Oct) HIGH-CUT" },
        { "high-cut menu, Off, back over the band", band.highLabel, "Off", true, "LOW-CUT (24 dB/Oct)", "(Off) HIGH-CUT" },
        { "low-cut menu, 6 dB/Oct, back over the band", band.lowLabel, "6 dB/Oct", true, "LOW-CUT (6 dB/Oct)", "(Off) HIGH-CUT" },
    };

    // The band across the middle of the screen, as in a centred window: a menu opens towards the
    // screen's wider side, so the high-cut label's menu opens to the left of the pointer and
    // leaves the label under it.
    const auto screenCentre = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentreX();
    const auto bandCentre = screen.editor->getLocalPoint (&band, band.getLocalBounds().getCentre());
    screen.editor->setTopLeftPosition (screenCentre - bandCentre.x, 40);
    runMessageLoopFor (300);
    ASSERT_LT (EditorOnScreen::onScreen (*band.lowLabel, band.lowLabel->getLocalBounds().getCentre()).x, screenCentre);
    ASSERT_GT (EditorOnScreen::onScreen (*band.highLabel, band.highLabel->getLocalBounds().getCentre()).x, screenCentre);

    // Away from the band: a spot of the MAIN section that reacts to nothing.
    const auto away = EditorOnScreen::onScreen (main, { 4, main.getHeight() - 4 });
    const auto overBand = EditorOnScreen::onScreen (*band.bandSlider, band.bandSlider->getLocalBounds().getCentre());
    int judged = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The pointer comes onto the band, then onto the label, and opens its menu.
        input.moveTo (overBand);
        runMessageLoopFor (100);
        EXPECT_EQ (band.lowLabel->getText(), valueTextOf (processor, *band.lowLabel)) << "hovering";
        EXPECT_EQ (band.highLabel->getText(), valueTextOf (processor, *band.highLabel)) << "hovering";

        input.moveTo (EditorOnScreen::onScreen (*c.label, c.label->getLocalBounds().getCentre()));
        runMessageLoopFor (100);
        input.button (Button3, true);
        input.button (Button3, false);
        runMessageLoopFor (300);

        auto* item = openMenuItem (c.pick != nullptr ? c.pick : "Off");

        if (item == nullptr)
        {
            // The menu closed on its own (an X server quirk): nothing to judge this time.
            juce::PopupMenu::dismissAllActiveMenus();
            runMessageLoopFor (100);
            continue;
        }

        ++judged;

        // The menu has the pointer: the band is not hovered, also when the host moves a cut-off.
        auto* lowCut = processor.parameterState.getParameter ("LOW_CUT_FREQ");
        lowCut->setValueNotifyingHost (lowCut->getValue() < 0.5f ? 0.6f : 0.3f);
        runMessageLoopFor (100);
        EXPECT_TRUE (band.lowLabel->getText().startsWith ("LOW-CUT (")) << "menu open: " << band.lowLabel->getText();
        EXPECT_TRUE (band.highLabel->getText().endsWith (") HIGH-CUT")) << "menu open: " << band.highLabel->getText();

        if (c.pick != nullptr)
        {
            input.moveTo (item->getScreenBounds().getCentre());
            runMessageLoopFor (150);
            input.button (leftButton, true);
            input.button (leftButton, false);
        }
        else
        {
            input.moveTo (away);
            runMessageLoopFor (150);
            input.button (leftButton, true);
            input.button (leftButton, false);
        }

        runMessageLoopFor (300);
        ASSERT_EQ (openMenuItem ("Off"), nullptr) << "the menu is still open";

        if (c.backOverBand)
        {
            input.moveTo (overBand);
            runMessageLoopFor (150);
            EXPECT_EQ (band.lowLabel->getText(), valueTextOf (processor, *band.lowLabel)) << "back over the band";
            EXPECT_EQ (band.highLabel->getText(), valueTextOf (processor, *band.highLabel)) << "back over the band";
        }

        input.moveTo (away);
        runMessageLoopFor (200);
        EXPECT_EQ (band.lowLabel->getText(), c.lowRest) << "off the band";
        EXPECT_EQ (band.highLabel->getText(), c.highRest) << "off the band";
    }

    EXPECT_GE (judged, 4) << "the slope menus kept closing on their own";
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

/** A modal dialog as the user met it: its title and, for a name prompt, its field. */
struct SeenDialog
{
    juce::String title, fieldText;
    bool fieldFocused = false, fieldSelected = false;
};

/** Clicks the button, then answers the modal dialogs that follow, in order, as a person at the
    keyboard: for each, types its text (nothing for a notice) and presses Return. Returns what
    each dialog showed when the person met it. */
std::vector<SeenDialog> clickAndAnswerDialogs (ServerInput& input, juce::Component& button, const std::vector<juce::String>& typed)
{
    std::vector<SeenDialog> seen;
    std::atomic<int> ready { -1 }, gone { 0 };
    std::atomic<bool> done { false };
    juce::Component::SafePointer<juce::Component> current;
    bool tracking = false;

    // The message thread watches the dialogs; a thread stands for the user at the keyboard.
    std::function<void()> watch = [&]
    {
        auto* modal = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

        if (tracking && current == nullptr)
        {
            tracking = false;
            ++gone;
        }

        if (modal != nullptr && modal != current.getComponent() && modal->isShowing() && ! tracking
            && seen.size() < typed.size())
        {
            current = modal;
            tracking = true;

            // Given time to arrive, as a person would take before typing.
            juce::Timer::callAfterDelay (400, [&, window = juce::Component::SafePointer<juce::AlertWindow> (modal)]
            {
                if (window == nullptr)
                    return;

                SeenDialog dialog;
                dialog.title = window->getName();

                if (auto* field = window->getTextEditor ("presetName"))
                {
                    dialog.fieldText = field->getText();
                    dialog.fieldFocused = field->hasKeyboardFocus (false);
                    dialog.fieldSelected = field->getHighlightedRegion() == juce::Range<int> (0, dialog.fieldText.length());
                }

                seen.push_back (dialog);
                ready = (int) seen.size() - 1;
            });
        }
        else if (modal == nullptr && gone == (int) typed.size())
        {
            done = true;
        }

        if (! done)
            juce::Timer::callAfterDelay (30, watch);
    };

    std::thread user ([&]
    {
        ServerInput keyboard;

        for (int i = 0; i < (int) typed.size(); ++i)
        {
            for (int wait = 0; wait < 300 && ready < i && ! done; ++wait)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));

            if (ready < i)
                return;

            keyboard.type (typed[(size_t) i]);

            // Return until the dialog goes; a window that did not have the keyboard yet gets it again.
            for (int attempt = 0; attempt < 10 && gone <= i && ! done; ++attempt)
            {
                keyboard.key (XK_Return);
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
            }
        }
    });

    // The pointer stays on the button, over the editor's window.
    input.moveTo (EditorOnScreen::onScreen (button, button.getLocalBounds().getCentre()));
    runMessageLoopFor (100);
    juce::Timer::callAfterDelay (30, watch);
    input.button (leftButton, true);
    input.button (leftButton, false);

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! done && juce::Time::getMillisecondCounter() < deadline)
    {
        runMessageLoopFor (100);

        // A dialog that nobody could answer is closed, so that the test ends and reports it.
        if (juce::Time::getMillisecondCounter() >= deadline - 3000)
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
                modal->exitModalState (0);
    }

    done = true;
    user.join();
    runMessageLoopFor (100);
    return seen;
}

/** The editor on the screen and no preset folder, for Save As through the X server's keyboard. */
class EditorUseSaveAs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.hasXTest()) << "no X server with XTest";
        screen = std::make_unique<EditorOnScreen>();
        folder.deleteRecursively();
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    std::vector<SeenDialog> clickSaveAsAndAnswer (const std::vector<juce::String>& typed)
    {
        return clickAndAnswerDialogs (input, *screen->header().saveAsButton, typed);
    }

    juce::String currentPresetName() const { return screen->processor.presetManager->currentPresetName; }

    ServerInput input;
    std::unique_ptr<EditorOnScreen> screen;
    const juce::File folder = CRVPresetManager::getPresetFolder ("HissGarden");
};

// Save As on a plain X server: the name field has the focus with the proposal selected, typing
// replaces the proposal and Return saves under the typed name.
TEST_F (EditorUseSaveAs, SavesTheTypedName)
{
    const auto seen = clickSaveAsAndAnswer ({ "Bright Hiss", {} });

    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0].title, "Save As...");
    EXPECT_EQ (seen[0].fieldText, "Untitled");
    EXPECT_TRUE (seen[0].fieldFocused) << "the name field has no keyboard focus";
    EXPECT_TRUE (seen[0].fieldSelected) << "the proposed name is not selected";
    EXPECT_EQ (seen[1].title, "Success");
    EXPECT_TRUE (folder.getChildFile ("Bright Hiss.crvhgpreset").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Untitled.crvhgpreset").existsAsFile());
    EXPECT_EQ (currentPresetName(), "Bright Hiss");
}

// A name that cannot be a file name: the notice says why, and the prompt comes back with what was
// typed, focused and selected, so that typing the correction replaces it and Return saves.
TEST_F (EditorUseSaveAs, RefusesASlashAndTakesTheCorrection)
{
    const auto seen = clickSaveAsAndAnswer ({ "Rock/Roll", {}, "Rock and Roll", {} });

    ASSERT_EQ (seen.size(), 4u);
    EXPECT_EQ (seen[0].title, "Save As...");
    EXPECT_EQ (seen[1].title, "Failure");
    EXPECT_EQ (seen[2].title, "Save As...");
    EXPECT_EQ (seen[2].fieldText, "Rock/Roll");
    EXPECT_TRUE (seen[2].fieldFocused) << "the name field has no keyboard focus";
    EXPECT_TRUE (seen[2].fieldSelected) << "the refused name is not selected";
    EXPECT_EQ (seen[3].title, "Success");
    EXPECT_TRUE (folder.getChildFile ("Rock and Roll.crvhgpreset").existsAsFile());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
    EXPECT_EQ (currentPresetName(), "Rock and Roll");
}
