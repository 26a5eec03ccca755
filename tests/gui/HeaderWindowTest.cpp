#include "controls/CRVDrawButton.h"
#include "panels/CRVPresetDisplay.h"
#include "panels/CRVPropertiesWindow.h"
#include "panels/CRVTopPanel.h"
#include "panels/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/ComponentSearch.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::MouseEvent pressOn (juce::Component& component, juce::ModifierKeys mods)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, centre, now, 1, false);
}
} // namespace

TEST (HeaderWindow, PropertiesTogglesTheAboutWindowWhereItWasLeft)
{
    CRVHissGardenAudioProcessor processor;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // From here on the test puts windows of its own on a desktop without a window manager.
    xerrors::ScopedHandler handler;
    const int errorsBefore = xerrors::count.load();
    editor->addToDesktop (0);
    editor->setVisible (true);
    runMessageLoopFor (300);

    auto* header = findComponent<CRVTopPanel> (*editor);
    ASSERT_NE (header, nullptr);
    auto& about = *header->aboutWindow;
    auto& properties = *header->propertiesButton->innerButton;

    // Built hidden and centred on the screen, but no window of ours on the desktop beyond the
    // editor until PROPERTIES shows it.
    EXPECT_FALSE (about.isOnDesktop());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1);
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getName(), "About");
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (about.getBounds().getCentre().getDistanceFrom (screen.getCentre()), 2);

    properties.triggerClick();
    runMessageLoopFor (300);
    EXPECT_TRUE (about.isShowing());
    EXPECT_LE (about.getBounds().getCentre().getDistanceFrom (screen.getCentre()), 2);

    about.setTopLeftPosition (about.getX() + 40, about.getY() + 30);
    runMessageLoopFor (200);
    const auto placed = about.getBounds();

    properties.triggerClick();
    runMessageLoopFor (200);
    EXPECT_FALSE (about.isVisible());

    properties.triggerClick();
    runMessageLoopFor (300);
    EXPECT_TRUE (about.isShowing());
    EXPECT_EQ (about.getBounds(), placed);

    // The close button only hides it; PROPERTIES brings it back.
    about.closeButtonPressed();
    runMessageLoopFor (100);
    EXPECT_FALSE (about.isVisible());
    properties.triggerClick();
    runMessageLoopFor (300);
    EXPECT_TRUE (about.isShowing());

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    runMessageLoopFor (100);

    // Closing the editor took the About window off the desktop with it.
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_EQ (xerrors::count.load(), errorsBefore);
}

TEST (HeaderWindow, ClicksOnThePresetBox)
{
    CRVHissGardenAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The test's desktop window around the editor; the list and the menu are the framework's pop-ups.
    xerrors::ScopedHandler handler;
    editor->addToDesktop (0);
    editor->setVisible (true);
    runMessageLoopFor (300);

    auto* display = findComponent<CRVPresetDisplay> (*editor);
    ASSERT_NE (display, nullptr);
    auto& box = *display->presetBox;

    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool opensList, opensMenu;
    };

    // On Linux a control-click is an ordinary left click, so it opens the list.
    const Case cases[] = {
        { "left", juce::ModifierKeys::leftButtonModifier, true, false },
        { "right", juce::ModifierKeys::rightButtonModifier, false, true },
        { "control-left", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        display->mouseDown (pressOn (*display, c.mods));
        EXPECT_EQ (box.isPopupActive(), c.opensList);

        // Menus open asynchronously and, without a window manager to give them the focus, close
        // again soon: look for one in short steps.
        bool menuOpened = false;

        for (int step = 0; step < 100 && ! menuOpened; ++step)
        {
            runMessageLoopFor (5);
            menuOpened = juce::PopupMenu::dismissAllActiveMenus();
        }

        EXPECT_EQ (menuOpened, c.opensList || c.opensMenu);
        runMessageLoopFor (200);
        EXPECT_FALSE (box.isPopupActive());
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    runMessageLoopFor (100);
}
