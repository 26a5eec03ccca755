#include "controls/CRVParameterDoubleSlider.h"
#include "controls/CRVParameterSlider.h"
#include "panels/CRVLogo.h"
#include "panels/CRVPluginPanel.h"
#include "panels/CRVPresetDisplay.h"
#include "panels/MainSection.h"
#include "panels/MasterSection.h"
#include "panels/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/ComponentSearch.h"
#include "support/GestureRecorder.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace xpointer
{
void moveTo (int screenX, int screenY);
void hold (bool left, bool right);
}

namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int numModalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** Menu windows still shown on the desktop. */
int numVisibleMenuWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    int count = 0;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            ++count;

    return count;
}

const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

/** The editor in a real window; mouse events reach it through its window, as the X server's do. */
struct WindowedEditor
{
    CRVHissGardenAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<xerrors::ScopedHandler> handler;

    WindowedEditor()
    {
        editor.reset (processor.createEditorIfNeeded());

        // The test's own desktop window around the editor, and the framework's pop-ups in it.
        handler = std::make_unique<xerrors::ScopedHandler>();
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->setWantsKeyboardFocus (true);
        runMessageLoopFor (300);
    }

    ~WindowedEditor() { close(); }

    /** Takes the keyboard focus: without a window manager to hand it out, a menu of an
        application without it closes at once. */
    bool takeFocus()
    {
        auto* peer = editor->getPeer();
        for (int i = 0; i < 100 && ! (peer->isFocused() && juce::Process::isForegroundProcess()); ++i)
        {
            peer->grabFocus();
            editor->grabKeyboardFocus();
            runMessageLoopFor (20);
        }

        runMessageLoopFor (200); // let late focus events settle
        return peer->isFocused() && juce::Process::isForegroundProcess();
    }

    void close()
    {
        if (editor == nullptr)
            return;

        editor->removeFromDesktop();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    /** The pointer at a point of component (its own coordinates) with these buttons held. */
    void mouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys buttons)
    {
        const auto onScreen = component.localPointToGlobal (position).roundToInt();
        xpointer::moveTo (onScreen.x, onScreen.y);
        xpointer::hold (buttons.isLeftButtonDown(), buttons.isRightButtonDown());
        runMessageLoopFor (30);
    }

    void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys button)
    {
        mouse (component, position, button);
        mouse (component, position, {});
    }

    CRVParameterDoubleSlider& band()
    {
        return findComponent<CRVPluginPanel> (*editor)->getMainSection().getBandControl();
    }

    CRVParameterSlider& toneKnob()
    {
        return findComponent<CRVPluginPanel> (*editor)->getMainSection().getToneKnob();
    }

    /** Opens a label's editor with a double-click on it; true when the editor has the keyboard
        focus to type into. */
    bool openLabelEditor (juce::Label& label)
    {
        const auto centre = label.getLocalBounds().getCentre().toFloat();
        click (label, centre, left);
        click (label, centre, left);
        runMessageLoopFor (100);

        auto* textEditor = label.getCurrentTextEditor();
        return textEditor != nullptr && textEditor->hasKeyboardFocus (true);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            editor->getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));

        runMessageLoopFor (50);
    }

    void press (int keyCode)
    {
        editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        runMessageLoopFor (200);
    }

    /** Sets a parameter as the host does, in its own units. */
    void setFromHost (const juce::String& id, float userValue)
    {
        auto* p = processor.parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (userValue));
        runMessageLoopFor (200);
    }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        return *processor.parameterState.getParameter (id);
    }

    juce::String undoHelpText() const
    {
        return processor.controllerManager->undoButton->getParentComponent()->getHelpText();
    }
};

} // namespace

// The preset box's menu and the band's slope menus are shown without blocking; a host may close
// the editor while one is open.
TEST (MenuOwnerWindow, ClosingTheEditorClosesAnOpenPresetOrSlopeMenu)
{
    const int errorsBefore = xerrors::count.load();

    enum Owner { presetBox, lowLabel, highLabel };

    for (const auto owner : { presetBox, lowLabel, highLabel })
    {
        SCOPED_TRACE (owner);
        bool judged = false;

        for (int round = 0; round < 4 && ! judged; ++round)
        {
            WindowedEditor window;
            window.processor.parameterState.getParameter ("LOW_CUT_ORDER")->setValueNotifyingHost (0.25f);
            window.processor.parameterState.getParameter ("HIGH_CUT_ORDER")->setValueNotifyingHost (0.75f);

            if (! window.takeFocus())
                continue;

            auto& band = window.band();
            juce::Component* target = owner == presetBox ? static_cast<juce::Component*> (findComponent<CRVPresetDisplay> (*window.editor))
                                    : owner == lowLabel ? static_cast<juce::Component*> (band.lowLabel)
                                                        : static_cast<juce::Component*> (band.highLabel);
            band.menuOrder = -1;
            window.click (*target, target->getLocalBounds().getCentre().toFloat(), right);
            runMessageLoopFor (100);

            if (numModalComponents() == 0 || numVisibleMenuWindows() == 0)
                continue; // the menu closed on its own (an X server quirk): nothing to judge

            judged = true;

            if (owner != presetBox)
            {
                EXPECT_EQ (band.menuOrder, owner == lowLabel ? 1 : 3) << "the menu of the label's side";
            }

            window.close();
            EXPECT_EQ (numModalComponents(), 0) << "the menu outlived the editor";
            EXPECT_EQ (numVisibleMenuWindows(), 0) << "the menu outlived the editor";

            runMessageLoopFor (300); // the menu's callback arrives and finds its owner gone
            EXPECT_EQ (numModalComponents(), 0);
            EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the dismissed menu window was not deleted";
        }

        EXPECT_TRUE (judged) << "the menu never stayed open";
    }

    EXPECT_EQ (xerrors::count.load(), errorsBefore);
}

// Band edits with the pointer as the window system moves it: every edit is one host gesture per
// parameter it changes, and the parameters end where the thumbs are.
TEST (BandWindow, DragsAndDoubleClicksThroughTheWindow)
{
    WindowedEditor window;
    auto& band = window.band();
    auto& slider = *band.bandSlider;
    const auto y = (float) slider.getHeight() * 0.5f;

    GestureRecorder low (window.parameter ("LOW_CUT_FREQ")), high (window.parameter ("HIGH_CUT_FREQ"));
    auto lowValue = [&] { return window.processor.parameterState.getRawParameterValue ("LOW_CUT_FREQ")->load(); };
    auto highValue = [&] { return window.processor.parameterState.getRawParameterValue ("HIGH_CUT_FREQ")->load(); };

    // The low thumb 30 pixels to the right and back to the pixel where the drag began.
    const juce::Point<float> lowThumb (slider.getPositionOfValue (slider.getMinValue()), y);
    window.mouse (slider, lowThumb, left);
    window.mouse (slider, lowThumb.translated (15.0f, 0.0f), left);
    window.mouse (slider, lowThumb.translated (30.0f, 0.0f), left);
    runMessageLoopFor (50);
    EXPECT_GT (lowValue(), 250.0f);
    window.mouse (slider, lowThumb, left);
    window.mouse (slider, lowThumb, {});
    runMessageLoopFor (100);

    EXPECT_NEAR (lowValue(), 200.0f, 0.01f);
    EXPECT_NEAR (slider.getMinValue(), 200.0, 0.01);
    EXPECT_EQ (low.folded(), "BvE");

    // The drag is a step where the history recorded one of its moves on the way; UNDO offers
    // exactly what the history holds.
    auto& history = window.processor.undoManager;
    if (history.canUndo())
    {
        EXPECT_EQ (history.getUndoDescription(), "'Low-Cut: 200 --> 200 Hz'");
        EXPECT_EQ (window.undoHelpText(), "Undo 'Low-Cut: 200 --> 200 Hz'");
    }
    else
    {
        EXPECT_EQ (window.undoHelpText(), "");
    }

    // The high thumb dragged far beyond the window and released there.
    const juce::Point<float> highThumb (slider.getPositionOfValue (slider.getMaxValue()), y);
    window.mouse (slider, highThumb, left);
    window.mouse (slider, highThumb.translated (100.0f, 0.0f), left);
    window.mouse (slider, highThumb.translated (900.0f, -400.0f), left);
    window.mouse (slider, highThumb.translated (900.0f, -400.0f), {});
    runMessageLoopFor (100);

    EXPECT_NEAR (highValue(), 20000.0f, 0.01f);
    EXPECT_NEAR (slider.getMaxValue(), 20000.0, 0.01);
    EXPECT_EQ (high.folded(), "BvE");
    EXPECT_EQ (low.folded(), "BvE");

    // A double-click on the band between the thumbs returns the high-cut to its default.
    const juce::Point<float> between (slider.getPositionOfValue (1000.0), y);
    window.click (slider, between, left);
    window.click (slider, between, left);
    runMessageLoopFor (100);

    EXPECT_NEAR (highValue(), 2000.0f, 0.01f);
    EXPECT_EQ (high.folded(), "BvEBvE");
    EXPECT_EQ (low.folded(), "BvE");
    EXPECT_EQ (window.processor.undoManager.getCurrentTransactionName(), "'High-Cut: 20000 --> 2000 Hz'");
}

// Typing into a band label with the keyboard focus that a window gives: the editor keeps what is
// typed through a click inside it and a change of the same cut-off from elsewhere, and Return
// applies it.
TEST (BandWindow, ALabelEditorKeepsWhatIsTypedUntilReturn)
{
    bool judged = false;

    for (int round = 0; round < 4 && ! judged; ++round)
    {
        WindowedEditor window;

        if (! window.takeFocus())
            continue;

        auto& band = window.band();
        auto& label = *band.lowLabel;
        const auto centre = label.getLocalBounds().getCentre().toFloat();
        window.click (label, centre, left);
        window.click (label, centre, left);
        runMessageLoopFor (100);

        auto* editor = label.getCurrentTextEditor();
        if (editor == nullptr || ! editor->hasKeyboardFocus (true))
            continue; // no focus to type into: nothing to judge

        judged = true;
        auto* peer = window.editor->getPeer();
        auto type = [&] (const juce::String& text)
        {
            for (auto c : text)
                peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));

            runMessageLoopFor (50);
        };

        type ("35x0");
        EXPECT_EQ (editor->getText(), "350");

        window.click (*editor, editor->getLocalBounds().getCentre().toFloat(), left);
        runMessageLoopFor (100);
        ASSERT_TRUE (label.isBeingEdited()) << "a click inside the editor closed it";

        window.parameter ("LOW_CUT_FREQ").setValueNotifyingHost (window.processor.parameterState.getParameter ("LOW_CUT_FREQ")->convertTo0to1 (500.0f));
        runMessageLoopFor (200);
        ASSERT_TRUE (label.isBeingEdited()) << "a value from elsewhere closed it";
        EXPECT_EQ (editor->getText(), "350");

        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        runMessageLoopFor (200);

        EXPECT_FALSE (label.isBeingEdited());
        EXPECT_NEAR (window.processor.parameterState.getRawParameterValue ("LOW_CUT_FREQ")->load(), 350.0f, 0.01f);
        EXPECT_EQ (window.processor.undoManager.getCurrentTransactionName(), "'Low-Cut: 500 --> 350 Hz'");
    }

    EXPECT_TRUE (judged) << "the editor never had the keyboard focus";
}

// A right click inside an open label editor is that editor's: its Cut/Copy/Paste menu opens
// alone, what is typed stays until Return, and the menu goes when the editor closes.
TEST (BandWindow, ARightClickInsideALabelEditorOpensOnlyItsMenu)
{
    const int errorsBefore = xerrors::count.load();
    bool judged = false;

    for (int round = 0; round < 4 && ! judged; ++round)
    {
        WindowedEditor window;

        if (! window.takeFocus())
            continue;

        auto& band = window.band();
        auto& label = *band.lowLabel;
        band.menuOrder = -1;

        if (! window.openLabelEditor (label))
            continue; // no focus to type into: nothing to judge

        window.type ("35");
        auto* textEditor = label.getCurrentTextEditor();
        window.click (*textEditor, textEditor->getLocalBounds().getCentre().toFloat(), right);
        runMessageLoopFor (100);

        if (numVisibleMenuWindows() == 0)
            continue; // the menu closed on its own (an X server quirk): nothing to judge

        judged = true;
        EXPECT_EQ (numVisibleMenuWindows(), 1) << "one menu, the editor's";
        EXPECT_EQ (band.menuOrder, -1) << "no slope menu";

        // The menu goes without a pick; the editor keeps its text and applies it on Return.
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopFor (100);
        ASSERT_TRUE (label.isBeingEdited());
        EXPECT_EQ (label.getCurrentTextEditor()->getText(), "35");

        window.editor->getPeer()->grabFocus();
        label.getCurrentTextEditor()->grabKeyboardFocus();
        window.press (juce::KeyPress::returnKey);
        EXPECT_FALSE (label.isBeingEdited());
        EXPECT_NEAR (window.processor.parameterState.getRawParameterValue ("LOW_CUT_FREQ")->load(), 35.0f, 0.01f);

        // The editor's menu open when the host closes the editor.
        if (window.openLabelEditor (label))
        {
            auto* reopened = label.getCurrentTextEditor();
            window.click (*reopened, reopened->getLocalBounds().getCentre().toFloat(), right);
            runMessageLoopFor (100);
            const auto menuWasOpen = numVisibleMenuWindows() == 1;

            window.close();
            runMessageLoopFor (300);

            if (menuWasOpen)
            {
                EXPECT_EQ (numModalComponents(), 0) << "the menu outlived the editor";
                EXPECT_EQ (numVisibleMenuWindows(), 0) << "the menu outlived the editor";
            }

            EXPECT_NEAR (window.processor.parameterState.getRawParameterValue ("LOW_CUT_FREQ")->load(), 35.0f, 0.01f)
                << "closing the editor applied nothing";
        }
    }

    EXPECT_TRUE (judged) << "the menu never stayed open";
    EXPECT_EQ (xerrors::count.load(), errorsBefore);
}

// A label editor closed without a new value (Escape, or Return on the label's own text) shows
// the value as it is now, though the host moved it while the editor was open, with the pointer
// still on the label; with the pointer gone, the label is back at rest.
TEST (LabelWindow, AnEditorClosedWithoutAValueShowsWhatIsCurrent)
{
    enum Control { band, tone, level };

    struct Case
    {
        Control control;
        const char* id;
        float outside;
        int key;
        bool pointerStays;
        const char* shown;
    };

    const Case cases[] = {
        { band, "LOW_CUT_FREQ", 500.0f, juce::KeyPress::escapeKey, true, "500.0 Hz" },
        { band, "LOW_CUT_FREQ", 900.0f, juce::KeyPress::escapeKey, false, "LOW-CUT (Off)" },
        { tone, "TONE", 3.0f, juce::KeyPress::escapeKey, true, "+3.0 dB/Oct" },
        { tone, "TONE", -3.0f, juce::KeyPress::escapeKey, false, "TONE" },
        // Level's label shows the bare value, as its editor does: Return applies nothing.
        { level, "GAIN", 6.0f, juce::KeyPress::returnKey, true, "6.0" },
        { level, "GAIN", 7.0f, juce::KeyPress::returnKey, false, "LEVEL" },
    };

    bool judged = false;

    for (int round = 0; round < 4 && ! judged; ++round)
    {
        WindowedEditor window;

        if (! window.takeFocus())
            continue;

        auto& body = *findComponent<CRVPluginPanel> (*window.editor);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " to " + juce::String (c.outside)
                          + (c.key == juce::KeyPress::escapeKey ? ", Escape" : ", Return")
                          + (c.pointerStays ? ", pointer over" : ", pointer away"));

            auto& label = c.control == band ? static_cast<juce::Label&> (*body.getMainSection().getBandControl().lowLabel)
                        : c.control == tone ? static_cast<juce::Label&> (*body.getMainSection().getToneKnob().label)
                                            : static_cast<juce::Label&> (*body.getMasterSection().getLevelKnob().label);

            if (! window.openLabelEditor (label))
                break; // no focus to type into: nothing to judge

            judged = true;
            window.setFromHost (c.id, c.outside);
            ASSERT_TRUE (label.isBeingEdited()) << "the host's value closed the editor";

            if (! c.pointerStays)
            {
                auto& logo = body.getMainSection().getLogo();
                window.mouse (logo, logo.getLocalBounds().getCentre().toFloat(), {});
                runMessageLoopFor (100);
            }

            window.press (c.key);
            EXPECT_FALSE (label.isBeingEdited());
            EXPECT_EQ (label.getText(), c.shown);
            EXPECT_NEAR (window.processor.parameterState.getRawParameterValue (c.id)->load(), c.outside, 0.01f)
                << "nothing was applied";
        }
    }

    EXPECT_TRUE (judged) << "the editor never had the keyboard focus";
}
