#include "state/CRVDialogs.h"

namespace
{
CRVDialogs* overrideDialogs = nullptr;

/** Gives the text field the keyboard focus once its window can take it. Without a window manager
    nobody focuses a new window, and a window that is not mapped yet cannot take the focus, so the
    field keeps asking for a while after the window appeared. */
void focusWhenShown (juce::Component::SafePointer<juce::TextEditor> field, int attemptsLeft)
{
    if (field == nullptr || field->hasKeyboardFocus (false))
        return;

    field->grabKeyboardFocus();

    if (! field->hasKeyboardFocus (false) && attemptsLeft > 0)
        juce::Timer::callAfterDelay (20, [field, attemptsLeft] { focusWhenShown (field, attemptsLeft - 1); });
}
} // namespace

int CRVDialogRequest::resultForKey (const juce::KeyPress& key) const
{
    for (const auto& b : buttons)
        if (b.key.isValid() && b.key == key)
            return b.result;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
        return 0;

    if (key.isKeyCode (juce::KeyPress::returnKey) && buttons.size() == 1)
        return buttons.front().result;

    return -1;
}

CRVDialogs& CRVDialogs::get()
{
    if (overrideDialogs != nullptr)
        return *overrideDialogs;

    static CRVFrameworkDialogs frameworkDialogs;
    return frameworkDialogs;
}

CRVDialogs::ScopedOverride::ScopedOverride (CRVDialogs& replacement)
    : previous (overrideDialogs)
{
    overrideDialogs = &replacement;
}

CRVDialogs::ScopedOverride::~ScopedOverride()
{
    overrideDialogs = previous;
}

//==============================================================================
std::unique_ptr<juce::AlertWindow> CRVFrameworkDialogs::createAlertWindow (const CRVDialogRequest& request)
{
    auto window = std::make_unique<juce::AlertWindow> (request.title, request.message, request.icon, nullptr);

    if (request.fieldName.isNotEmpty())
    {
        window->addTextEditor (request.fieldName, request.fieldText, request.fieldLabel, false);

        if (auto* editor = window->getTextEditor (request.fieldName))
        {
            if (request.fieldMaxLength > 0)
                editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (request.fieldMaxLength, {}), true);

            // Ahead of the buttons, which come first otherwise: when the window gets the focus,
            // the field takes it, with its text selected so that typing replaces it.
            editor->setExplicitFocusOrder (1);
        }
    }

    for (const auto& b : request.buttons)
        window->addButton (b.text, b.result, b.key);

    return window;
}

int CRVFrameworkDialogs::askName (const CRVDialogRequest& request, juce::String& name)
{
    // The window lives on this stack frame, never inside an editor object that the host may
    // delete while the loop runs.
    auto window = createAlertWindow (request);
    window->enterModalState (true);
    focusWhenShown (window->getTextEditor (request.fieldName), 100);

    const auto result = window->runModalLoop();
    name = window->getTextEditorContents (request.fieldName);
    return result;
}

int CRVFrameworkDialogs::confirm (const CRVDialogRequest& request)
{
    auto window = createAlertWindow (request);
    return window->runModalLoop();
}

void CRVFrameworkDialogs::notify (const CRVDialogRequest& request)
{
    auto window = createAlertWindow (request);
    window->runModalLoop();
}

bool CRVFrameworkDialogs::chooseFile (const CRVChooserRequest& request, juce::File& chosen)
{
    juce::FileChooser chooser (request.title, request.startFolder, request.pattern, true, false, nullptr);

    if (! chooser.browseForFileToOpen())
        return false;

    chosen = chooser.getResult();
    return true;
}

bool CRVFrameworkDialogs::chooseFolder (const CRVChooserRequest& request, juce::File& chosen)
{
    juce::FileChooser chooser (request.title, request.startFolder, request.pattern, true, false, nullptr);

    if (! chooser.browseForDirectory())
        return false;

    chosen = chooser.getResult();
    return true;
}
