#include "controls/CRVDrawButton.h"
#include "panels/CRVPropertiesWindow.h"
#include "panels/CRVTopPanel.h"
#include "panels/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>

namespace xerrors
{
extern std::atomic<int> count;
}

namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

template <typename T>
T* findComponent (juce::Component& root)
{
    if (auto* found = dynamic_cast<T*> (&root))
        return found;

    for (auto* child : root.getChildren())
        if (auto* found = findComponent<T> (*child))
            return found;

    return nullptr;
}
} // namespace

TEST (HeaderWindow, PropertiesTogglesTheAboutWindowWhereItWasLeft)
{
    CRVHissGardenAudioProcessor processor;
    const int errorsBefore = xerrors::count.load();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    runMessageLoopFor (300);

    auto* header = findComponent<CRVTopPanel> (*editor);
    ASSERT_NE (header, nullptr);
    auto& about = *header->aboutWindow;
    auto& properties = *header->propertiesButton->innerButton;

    // Created on the desktop, hidden, centred on the screen.
    ASSERT_TRUE (about.isOnDesktop());
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getName(), "About");
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (about.getBounds().getCentre().getDistanceFrom (screen.getCentre()), 2);

    properties.triggerClick();
    runMessageLoopFor (300);
    EXPECT_TRUE (about.isShowing());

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

    EXPECT_EQ (xerrors::count.load(), errorsBefore);
}
