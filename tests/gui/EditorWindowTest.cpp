#include "panels/CRVMainPanel.h"
#include "panels/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/SnapshotSupport.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

namespace
{
/** Counts the layouts of the editor's main panel. */
struct ResizeCounter : public juce::ComponentListener
{
    int moves = 0;
    void componentMovedOrResized (juce::Component&, bool, bool) override { ++moves; }
};

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

// The editor is created as a host creates it, before the host has a window of its own: with
// Xlib's default error handling, so an X error ends the program (and fails the test) as it would
// end a host without a window manager. Only the desktop window that the test then puts the
// editor into is ours to excuse.
TEST (EditorWindow, OpensResizesAndClosesOnTheDesktop)
{
    CRVHissGardenAudioProcessor processor;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        auto* editor = dynamic_cast<CRVHissGardenAudioProcessorEditor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        runMessageLoopFor (100);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0) << "a window opened with the editor";

        xerrors::ScopedHandler handler;

        editor->setOpaque (true);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessageLoopFor (300);

        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1) << "a window beside the editor";
        EXPECT_EQ (peer->getBounds().getWidth(), 500);
        EXPECT_EQ (peer->getBounds().getHeight(), 346);

        // A resize from the window side goes through the editor's size rules.
        ResizeCounter counter;
        editor->getMainPanel()->addComponentListener (&counter);
        editor->setBoundsConstrained (editor->getBounds().withSize (1200, 1200));
        runMessageLoopFor (200);
        EXPECT_EQ (editor->getWidth(), 734);
        EXPECT_EQ (editor->getHeight(), 480);
        EXPECT_EQ (peer->getBounds().getWidth(), 734);
        EXPECT_GE (counter.moves, 1);
        editor->getMainPanel()->removeComponentListener (&counter);

        if (round == 0)
            snapshot::writePng (editor->createComponentSnapshot (editor->getLocalBounds()), "editor-window-734x480");

        editor->removeFromDesktop();
        processor.editorBeingDeleted (editor);
        delete editor;
        runMessageLoopFor (50);

        EXPECT_EQ (processor.controllerManager->helpLabel, nullptr);
        EXPECT_EQ (processor.controllerManager->presetBox, nullptr);
    }

    // The editor put no other window on the desktop, and took none with it.
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
}
