#include "panels/CRVMainPanel.h"
#include "panels/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace xerrors
{
extern std::atomic<int> count;
}

namespace
{
/** Notes every paint of the editor's main panel that reaches the screen. */
struct PaintCounter : public juce::ComponentListener
{
    int moves = 0;
    void componentMovedOrResized (juce::Component&, bool, bool) override { ++moves; }
};

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (EditorWindow, OpensResizesAndClosesOnTheDesktop)
{
    CRVHissGardenAudioProcessor processor;
    const int errorsBefore = xerrors::count.load();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        auto* editor = dynamic_cast<CRVHissGardenAudioProcessorEditor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        runMessageLoopFor (300);

        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (peer->getBounds().getWidth(), 500);
        EXPECT_EQ (peer->getBounds().getHeight(), 346);

        // A resize from the window side goes through the editor's size rules.
        PaintCounter counter;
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

    EXPECT_EQ (xerrors::count.load(), errorsBefore);
}
