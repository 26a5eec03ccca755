#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One button of a modal dialog: its text, the result it returns and its shortcut key. */
struct CRVDialogButton
{
    juce::String text;
    int result = 0;
    juce::KeyPress key;
};

/** A modal question, notice or name prompt, described as data. */
struct CRVDialogRequest
{
    juce::String title;
    juce::String message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    std::vector<CRVDialogButton> buttons;

    /** The name prompt's text field (unused by questions and notices). */
    juce::String fieldName;
    juce::String fieldLabel;
    juce::String fieldText;
    int fieldMaxLength = 0; // 0: no limit

    /** The result the dialog gives for a key, as the framework's alert window does: a button
        registered for the key, else 0 for Escape, else the only button for Return; -1 when the
        key does nothing. */
    int resultForKey (const juce::KeyPress& key) const;
};

/** A file or folder chooser, described as data. */
struct CRVChooserRequest
{
    juce::String title;
    juce::File startFolder;
    juce::String pattern;
};

/** The one way the editor talks to the user through modal dialogs and file choosers.

    Every call may run a nested message loop in the product: the caller must assume that any
    component or object of the editor may have been deleted when the call returns.
*/
class CRVDialogs
{
public:
    virtual ~CRVDialogs() = default;

    /** Asks for a name; returns the chosen button's result and leaves the typed text in name. */
    virtual int askName (const CRVDialogRequest& request, juce::String& name) = 0;

    /** Asks a question; returns the chosen button's result (0 when dismissed). */
    virtual int confirm (const CRVDialogRequest& request) = 0;

    /** Shows a notice and waits until it is closed. */
    virtual void notify (const CRVDialogRequest& request) = 0;

    /** Lets the user pick an existing file; false when cancelled. */
    virtual bool chooseFile (const CRVChooserRequest& request, juce::File& chosen) = 0;

    /** Lets the user pick an existing folder; false when cancelled. */
    virtual bool chooseFolder (const CRVChooserRequest& request, juce::File& chosen) = 0;

    /** The dialogs in use: the framework-backed ones unless a ScopedOverride is alive. */
    static CRVDialogs& get();

    /** Replaces the dialogs in use for its lifetime (tests script the user's answers this way). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (CRVDialogs& replacement);
        ~ScopedOverride();

    private:
        CRVDialogs* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};

/** CRVDialogs backed by the framework's AlertWindow and FileChooser, run as modal loops. */
class CRVFrameworkDialogs : public CRVDialogs
{
public:
    int askName (const CRVDialogRequest& request, juce::String& name) override;
    int confirm (const CRVDialogRequest& request) override;
    void notify (const CRVDialogRequest& request) override;
    bool chooseFile (const CRVChooserRequest& request, juce::File& chosen) override;
    bool chooseFolder (const CRVChooserRequest& request, juce::File& chosen) override;

    /** Builds the alert window for a request (with its text field when the request names one). */
    static std::unique_ptr<juce::AlertWindow> createAlertWindow (const CRVDialogRequest& request);
};
