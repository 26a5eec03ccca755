/*
 * Answers the dialogs that the code under test opens. The builder methods queue answers, and each
 * askName, confirm or chooser call takes the front one through next. Every dialog shown is
 * recorded in shown with its result. next runs an answer's whileOpen hook before the answer is
 * used, as if the user acted while the modal dialog was up; an empty queue yields an Escape
 * answer. Notices take no answer and run onNotice once.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs& ScriptedDialogs::pressKey (const juce::KeyPress& key, std::function<void()> whileOpen)
{
    Answer a;
    a.key = key;
    // keepProposal leaves a name prompt's proposed text as it is, so only the key decides the
    // outcome.
    a.keepProposal = true;
    a.whileOpen = std::move (whileOpen);
    answers.push_back (std::move (a));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::pressButton (const juce::String& text, std::function<void()> whileOpen)
{
    Answer a;
    a.button = text;
    a.keepProposal = true;
    a.whileOpen = std::move (whileOpen);
    answers.push_back (std::move (a));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::typeName (const juce::String& name, const juce::KeyPress& key)
{
    Answer a;
    a.key = key;
    // keepProposal stays false here, so the prompt ends with name instead of its proposal.
    a.typed = name;
    answers.push_back (std::move (a));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::choose (const juce::File& file, std::function<void()> whileOpen)
{
    Answer a;
    a.file = file;
    a.whileOpen = std::move (whileOpen);
    answers.push_back (std::move (a));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelChooser (std::function<void()> whileOpen)
{
    // An empty File is what choose reads as a cancelled chooser.
    return choose (juce::File(), std::move (whileOpen));
}

std::vector<ScriptedDialogs::Shown> ScriptedDialogs::ofKind (Kind kind) const
{
    std::vector<Shown> result;

    for (const auto& s : shown)
        if (s.kind == kind)
            result.push_back (s);

    return result;
}

ScriptedDialogs::Answer ScriptedDialogs::next()
{
    if (answers.empty())
    {
        Answer dismissed;
        // An unscripted prompt or question is dismissed with Escape and keeps its proposal.
        dismissed.key = juce::KeyPress (juce::KeyPress::escapeKey);
        dismissed.keepProposal = true;
        return dismissed;
    }

    auto a = std::move (answers.front());
    answers.pop_front();

    // The hook runs when the answer is taken, before the caller uses it, so it acts while the
    // dialog still counts as open.
    if (a.whileOpen)
        a.whileOpen();

    return a;
}

int ScriptedDialogs::resultOf (const CRVDialogRequest& request, const Answer& answer) const
{
    if (answer.button.isNotEmpty())
    {
        for (const auto& b : request.buttons)
            if (b.text == answer.button)
                return b.result;

        // A button the dialog lacks fails the test, and the result then falls back to the answer's
        // key.
        ADD_FAILURE() << "the dialog \"" << request.title << "\" has no button \"" << answer.button << "\"";
    }

    // A negative result from resultForKey is clamped to 0.
    return juce::jmax (0, request.resultForKey (answer.key));
}

int ScriptedDialogs::askName (const CRVDialogRequest& request, juce::String& name)
{
    const auto a = next();
    auto typed = a.keepProposal ? request.fieldText : a.typed;

    // The text is cut to the field's maximum length, and 0 or less means no limit: with a limit of
    // 4, typing Garden gives Gard.
    if (request.fieldMaxLength > 0)
        typed = typed.substring (0, request.fieldMaxLength);

    name = typed;
    // A name prompt is recorded with an empty chooser request; choosers are recorded the other way
    // round.
    shown.push_back ({ Kind::name, request, {}, resultOf (request, a) });
    return shown.back().result;
}

int ScriptedDialogs::confirm (const CRVDialogRequest& request)
{
    const auto a = next();
    shown.push_back ({ Kind::question, request, {}, resultOf (request, a) });
    return shown.back().result;
}

void ScriptedDialogs::notify (const CRVDialogRequest& request)
{
    shown.push_back ({ Kind::notice, request, {}, 0 });

    // exchange clears onNotice before the hook runs, so a hook fires for one notice only, and a
    // hook that sets onNotice again arms it for the next notice.
    if (auto hook = std::exchange (onNotice, nullptr))
        hook();
}

bool ScriptedDialogs::choose (Kind kind, const CRVChooserRequest& request, juce::File& chosen)
{
    Answer a;

    // The check keeps next from supplying its Escape default; a default Answer has an empty file,
    // so an unscripted chooser counts as cancelled.
    if (! answers.empty())
        a = next();

    const bool picked = a.file != juce::File();
    // The recorded result is 1 for a pick and 0 for a cancel.
    shown.push_back ({ kind, {}, request, picked ? 1 : 0 });

    if (picked)
        chosen = a.file;

    return picked;
}

bool ScriptedDialogs::chooseFile (const CRVChooserRequest& request, juce::File& chosen)
{
    return choose (Kind::file, request, chosen);
}

bool ScriptedDialogs::chooseFolder (const CRVChooserRequest& request, juce::File& chosen)
{
    return choose (Kind::folder, request, chosen);
}
