#include "panels/CRVLogo.h"
#include "panels/CRVPluginPanel.h"
#include "panels/MainSection.h"
#include "panels/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/ComponentSearch.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::MouseEvent rightClickOn (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    return { juce::Desktop::getInstance().getMainMouseSource(), centre,
             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, centre, now, 1, false };
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** One editor whose logo menu is opened, while a timer closes the editor. Timer callbacks may
    outlive the attempt; they only touch this shared state. */
struct Attempt
{
    CRVHissGardenAudioProcessor processor;
    CRVHissGardenAudioProcessorEditor* editor = nullptr;
    bool focused = false;
    bool menuReturned = false;
    int modalWhenClosing = 0;
    bool editorClosed = false;
    bool menuLeftOpen = false;
    bool logoGone = false;

    void closeEditor()
    {
        if (auto* e = std::exchange (editor, nullptr))
        {
            e->removeFromDesktop();
            processor.editorBeingDeleted (e);
            delete e;
            editorClosed = true;
        }
    }
};

void run (const std::shared_ptr<Attempt>& attempt)
{
    attempt->editor = dynamic_cast<CRVHissGardenAudioProcessorEditor*> (attempt->processor.createEditorIfNeeded());

    // The test's desktop window around the editor; the menu is the framework's pop-up.
    xerrors::ScopedHandler handler;
    attempt->editor->addToDesktop (0);
    attempt->editor->setVisible (true);
    attempt->editor->setWantsKeyboardFocus (true);
    runMessageLoopFor (300);

    // No window manager hands out the focus, and a menu of an application without it closes at once.
    auto* peer = attempt->editor->getPeer();
    for (int i = 0; i < 100 && ! (peer->isFocused() && juce::Process::isForegroundProcess()); ++i)
    {
        peer->grabFocus();
        attempt->editor->grabKeyboardFocus();
        runMessageLoopFor (20);
    }

    runMessageLoopFor (200);   // let late focus events settle
    attempt->focused = peer->isFocused() && juce::Process::isForegroundProcess();

    juce::Component::SafePointer<CRVLogo> logo (&findComponent<CRVPluginPanel> (*attempt->editor)->getMainSection().getLogo());

    juce::Timer::callAfterDelay (300, [attempt]
    {
        attempt->modalWhenClosing = juce::ModalComponentManager::getInstance()->getNumModalComponents();
        attempt->closeEditor();
    });

    juce::Timer::callAfterDelay (3000, [attempt]
    {
        if (! attempt->menuReturned)
            attempt->menuLeftOpen = juce::PopupMenu::dismissAllActiveMenus();
    });

    // Returns when the menu is gone.
    logo->mouseDown (rightClickOn (*logo));
    attempt->menuReturned = true;
    attempt->logoGone = logo == nullptr;

    // A menu that closed on its own (an X server quirk) leaves the editor to the timer.
    for (int i = 0; i < 100 && ! attempt->editorClosed; ++i)
        runMessageLoopFor (20);

    attempt->closeEditor();
    runMessageLoopFor (50);
}
} // namespace

// The link menu runs a modal loop; a host may close the editor meanwhile.
TEST (LogoMenuWindow, ClosingTheEditorDismissesAnOpenLinkMenu)
{
    const int errorsBefore = xerrors::count.load();
    int linksOpened = 0;
    CRVLogo::setLinkLauncher ([&linksOpened] (const juce::URL&) { ++linksOpened; });

    int attemptsWithMenuOpen = 0;

    for (int round = 0; round < 4 && attemptsWithMenuOpen == 0; ++round)
    {
        auto attempt = std::make_shared<Attempt>();
        run (attempt);

        if (! attempt->focused || attempt->modalWhenClosing == 0)
            continue;   // the menu was not open when the editor closed: nothing to judge

        ++attemptsWithMenuOpen;
        SCOPED_TRACE (round);
        EXPECT_TRUE (attempt->editorClosed);
        EXPECT_FALSE (attempt->menuLeftOpen) << "the menu outlived the editor";
        EXPECT_TRUE (attempt->logoGone);
    }

    EXPECT_EQ (attemptsWithMenuOpen, 1) << "the menu never stayed open long enough to close the editor under it";

    runMessageLoopFor (100);
    EXPECT_EQ (linksOpened, 0) << "no item was chosen";
    EXPECT_EQ (xerrors::count.load(), errorsBefore);

    CRVLogo::setLinkLauncher ({});
}
