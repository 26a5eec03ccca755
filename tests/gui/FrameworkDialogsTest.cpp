/*
 * Tests the framework's dialogs by answering each one from inside the modal loop it runs.
 * whenModal arms a timer before the dialog opens; the timer finds the top modal AlertWindow and
 * acts on it as a user would, and the confirm, askName or notify call then returns the window's
 * result. Each test holds an X error handler while its windows are up.
 */
#include "state/CRVDialogs.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** Once the dialog is up, acts on it (as the user would) from the message loop it runs. */
void whenModal (std::function<void (juce::AlertWindow&)> act)
{
    // The 300 ms delay gives the dialog time to become modal; if no AlertWindow is modal when the
    // timer fires, act is not called and the dialog stays open.
    juce::Timer::callAfterDelay (300, [act]
    {
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
            act (*window);
    });
}

void press (juce::AlertWindow& window, int keyCode)
{
    // Goes through the Component base so the window's own key handling runs, as it would for a
    // typed key.
    static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (keyCode));
}

CRVDialogRequest overwriteQuestion()
{
    CRVDialogRequest question;
    question.title = "Preset Name Already Exists";
    question.message = "Overwrite?";
    question.icon = juce::MessageBoxIconType::WarningIcon;
    // No has no key of its own, yet the test below still expects Escape to answer 0.
    question.buttons = { { "Yes", 1, juce::KeyPress (juce::KeyPress::returnKey) }, { "No", 0, {} } };
    return question;
}
} // namespace

TEST (FrameworkDialogs, QuestionsAnswerByKeyAsDescribed)
{
    xerrors::ScopedHandler handler;
    CRVFrameworkDialogs dialogs;
    const auto question = overwriteQuestion();

    whenModal ([] (juce::AlertWindow& w) { press (w, juce::KeyPress::returnKey); });
    EXPECT_EQ (dialogs.confirm (question), 1);

    whenModal ([] (juce::AlertWindow& w) { press (w, juce::KeyPress::escapeKey); });
    EXPECT_EQ (dialogs.confirm (question), 0);

    whenModal ([] (juce::AlertWindow& w) { w.triggerButtonClick ("No"); });
    EXPECT_EQ (dialogs.confirm (question), 0);

    // The request's own description of its keys agrees with the window.
    EXPECT_EQ (question.resultForKey (juce::KeyPress (juce::KeyPress::returnKey)), 1);
    EXPECT_EQ (question.resultForKey (juce::KeyPress (juce::KeyPress::escapeKey)), 0);
    // A key that no button claims gives -1.
    EXPECT_EQ (question.resultForKey (juce::KeyPress ('a')), -1);
}

TEST (FrameworkDialogs, NamePromptKeepsAtMost32Characters)
{
    xerrors::ScopedHandler handler;
    CRVFrameworkDialogs dialogs;

    CRVDialogRequest prompt;
    prompt.title = "Save As...";
    prompt.message = "Enter a name for your preset.";
    prompt.fieldName = "presetName";
    prompt.fieldLabel = "Preset Name: ";
    prompt.fieldText = "Pads_copy";
    prompt.fieldMaxLength = 32;
    prompt.buttons = { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                       { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } };

    juce::String name;
    whenModal ([] (juce::AlertWindow& w) { press (w, juce::KeyPress::returnKey); });
    EXPECT_EQ (dialogs.askName (prompt, name), 1);
    EXPECT_EQ (name, "Pads_copy");

    whenModal ([] (juce::AlertWindow& w)
    {
        auto* editor = w.getTextEditor ("presetName");
        ASSERT_NE (editor, nullptr);
        editor->selectAll();
        // 25 repeats of "a/" is 50 characters; the expected name is the first 32 (16 repeats), so
        // slashes are kept and only the length is cut.
        editor->insertTextAtCaret (juce::String::repeatedString ("a/", 25));
        press (w, juce::KeyPress::returnKey);
    });
    EXPECT_EQ (dialogs.askName (prompt, name), 1);
    EXPECT_EQ (name, juce::String::repeatedString ("a/", 16));

    whenModal ([] (juce::AlertWindow& w) { press (w, juce::KeyPress::escapeKey); });
    EXPECT_EQ (dialogs.askName (prompt, name), 0);
}

TEST (FrameworkDialogs, NoticeClosesWithReturn)
{
    xerrors::ScopedHandler handler;
    CRVFrameworkDialogs dialogs;

    CRVDialogRequest notice;
    notice.title = "Success";
    notice.message = "Preset saved successfully!";
    notice.buttons = { { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };

    bool closed = false;
    whenModal ([&closed] (juce::AlertWindow& w)
    {
        EXPECT_EQ (w.getName(), "Success");
        EXPECT_EQ (w.getNumButtons(), 1);
        // Set before pressing, because Return closes the notice and ends notify; closed being true
        // shows the callback ran while the notice was modal.
        closed = true;
        press (w, juce::KeyPress::returnKey);
    });
    dialogs.notify (notice);
    EXPECT_TRUE (closed);
}
