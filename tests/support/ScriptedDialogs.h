#pragma once

#include "state/CRVDialogs.h"

#include <deque>
#include <functional>
#include <vector>

/** CRVDialogs that answers from a script and records every dialog it was asked to show.

    Install it with CRVDialogs::ScopedOverride. Each name prompt, question or chooser takes the
    next scripted answer; with none left, prompts and questions are dismissed (Escape) and
    choosers cancelled. Notices take no answer: they are only recorded.
*/
class ScriptedDialogs : public CRVDialogs
{
public:
    enum class Kind { name, question, notice, file, folder };

    struct Answer
    {
        juce::KeyPress key;            // answer by key (Return, Escape), as the user would...
        juce::String button;           // ...or by the text of a button
        juce::String typed;            // the text the name prompt ends with
        bool keepProposal = false;     // leave the prompt's proposal as it is instead of typed
        juce::File file;               // chooser: the chosen file or folder; none = cancelled
        std::function<void()> whileOpen; // runs while the dialog is open (the modal loop)
    };

    struct Shown
    {
        Kind kind;
        CRVDialogRequest dialog;
        CRVChooserRequest chooser;
        int result = 0;
    };

    ScriptedDialogs& pressKey (const juce::KeyPress& key, std::function<void()> whileOpen = {});
    ScriptedDialogs& pressButton (const juce::String& text, std::function<void()> whileOpen = {});
    ScriptedDialogs& typeName (const juce::String& name, const juce::KeyPress& key = juce::KeyPress (juce::KeyPress::returnKey));
    ScriptedDialogs& choose (const juce::File& file, std::function<void()> whileOpen = {});
    ScriptedDialogs& cancelChooser (std::function<void()> whileOpen = {});

    /** Runs while the next notice is shown. */
    std::function<void()> onNotice;

    std::vector<Shown> shown;
    std::deque<Answer> answers;

    /** The dialogs of one kind, in the order shown. */
    std::vector<Shown> ofKind (Kind kind) const;

    int askName (const CRVDialogRequest& request, juce::String& name) override;
    int confirm (const CRVDialogRequest& request) override;
    void notify (const CRVDialogRequest& request) override;
    bool chooseFile (const CRVChooserRequest& request, juce::File& chosen) override;
    bool chooseFolder (const CRVChooserRequest& request, juce::File& chosen) override;

private:
    Answer next();
    int resultOf (const CRVDialogRequest& request, const Answer& answer) const;
    bool choose (Kind kind, const CRVChooserRequest& request, juce::File& chosen);
};
