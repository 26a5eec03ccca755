#include "panels/PluginEditor.h"

#include "panels/CRVMainPanel.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"
#include "support/SnapshotSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** Opens an editor the way a host does and closes it again, as no host owns it here. */
struct OpenEditor
{
    explicit OpenEditor (CRVHissGardenAudioProcessor& p)
        : processor (p),
          editor (dynamic_cast<CRVHissGardenAudioProcessorEditor*> (p.createEditorIfNeeded()))
    {
    }

    ~OpenEditor() { close(); }

    void close()
    {
        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor);
            delete editor;
            editor = nullptr;
        }
    }

    CRVHissGardenAudioProcessor& processor;
    CRVHissGardenAudioProcessorEditor* editor;
};

void expectRegistryOnlyInside (const CRVControllerManager& registry, const juce::Component* editor)
{
    const juce::Component* entries[] = { registry.helpLabel, registry.undoButton, registry.redoButton,
                                         registry.presetBox, registry.saveButton };

    for (auto* entry : entries)
    {
        if (editor == nullptr)
        {
            EXPECT_EQ (entry, nullptr);
        }
        else if (entry != nullptr)
        {
            EXPECT_TRUE (editor->isParentOf (entry)) << entry->getName();
        }
    }

    if (editor == nullptr)
    {
        EXPECT_TRUE (registry.parameterControls.isEmpty());
        EXPECT_TRUE (registry.rotarySliders.isEmpty());
    }
}
} // namespace

TEST (Editor, OpensWithItsSizeRules)
{
    CRVHissGardenAudioProcessor processor;
    ASSERT_TRUE (processor.hasEditor());

    OpenEditor open (processor);
    auto* editor = open.editor;
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor);

    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 346);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 166);
    EXPECT_EQ (constrainer->getMinimumHeight(), 275);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1500);
    EXPECT_EQ (constrainer->getMaximumHeight(), 480);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 1.5294117647058825);
    EXPECT_GT (constrainer->getFixedAspectRatio(), 26.0 / 17.0);

    ASSERT_NE (editor->getMainPanel(), nullptr);
    EXPECT_EQ (editor->getMainPanel()->getBounds(), editor->getLocalBounds());
}

TEST (Editor, HostResizesKeepTheRatioWithinTheLimits)
{
    CRVHissGardenAudioProcessor processor;
    OpenEditor open (processor);
    auto* editor = open.editor;
    ASSERT_NE (editor, nullptr);

    struct Case { int requestW, requestH, w, h; };

    const Case cases[] = {
        { 2000, 2000, 734, 480 },  // largest size with the ratio
        { 1500, 480, 734, 480 },
        { 10, 10, 421, 275 },      // smallest
        { 166, 275, 421, 275 },
        { 0, 0, 421, 275 },
    };

    for (const auto& c : cases)
    {
        editor->setBoundsConstrained ({ 0, 0, c.requestW, c.requestH });
        EXPECT_EQ (editor->getWidth(), c.w) << c.requestW << "x" << c.requestH;
        EXPECT_EQ (editor->getHeight(), c.h) << c.requestW << "x" << c.requestH;
        EXPECT_EQ (editor->getMainPanel()->getBounds(), editor->getLocalBounds());
    }

    // In between, any size the constrainer allows keeps 26:17 to within a pixel.
    for (int h : { 300, 346, 400, 460 })
    {
        editor->setBoundsConstrained ({ 0, 0, 2 * h, h });
        EXPECT_LE (editor->getHeight(), 480);
        EXPECT_GE (editor->getHeight(), 275);
        EXPECT_NEAR ((double) editor->getWidth(), editor->getHeight() * 26.0 / 17.0, 1.0);
    }
}

TEST (Editor, SnapshotsAtDefaultAndLargestSize)
{
    CRVHissGardenAudioProcessor processor;
    OpenEditor open (processor);
    auto* editor = open.editor;
    ASSERT_NE (editor, nullptr);

    struct Case { int w, h; const char* name; };

    for (const auto& c : { Case { 500, 346, "editor-500x346" }, Case { 734, 480, "editor-734x480" }, Case { 421, 275, "editor-421x275" } })
    {
        editor->setSize (c.w, c.h);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);

        const auto file = snapshot::writePng (image, c.name);
        EXPECT_TRUE (file.existsAsFile()) << c.name;

        // Every strip is painted inside its area of the layout.
        const auto layout = CRVMainPanel::computeLayout (c.w, c.h);
        for (auto* child : editor->getMainPanel()->getChildren())
        {
            const auto b = child->getBounds();
            EXPECT_TRUE (b == layout.header || b == layout.body || b == layout.footer) << b.toString();
        }
    }
}

TEST (Editor, ClosingClearsTheRegistryEntries)
{
    CRVHissGardenAudioProcessor processor;
    auto& registry = *processor.controllerManager;

    // Stand-ins for widgets that the strips register; they outlive the editor here.
    juce::Label label;
    juce::TextButton undo, redo, save;
    juce::ComboBox box;

    {
        OpenEditor open (processor);
        ASSERT_NE (open.editor, nullptr);

        registry.helpLabel = &label;
        registry.undoButton = &undo;
        registry.redoButton = &redo;
        registry.presetBox = &box;
        registry.saveButton = &save;
        registry.hasUnsavedChanges = true;
    }

    EXPECT_EQ (registry.helpLabel, nullptr);
    EXPECT_EQ (registry.undoButton, nullptr);
    EXPECT_EQ (registry.redoButton, nullptr);
    EXPECT_EQ (registry.presetBox, nullptr);
    EXPECT_EQ (registry.saveButton, nullptr);
    EXPECT_TRUE (registry.hasUnsavedChanges);  // kept for the next editor
}

TEST (Editor, ReopeningLeavesTheRegistryOnTheLiveEditorOnly)
{
    CRVHissGardenAudioProcessor processor;
    auto& registry = *processor.controllerManager;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        {
            OpenEditor open (processor);
            ASSERT_NE (open.editor, nullptr);
            expectRegistryOnlyInside (registry, open.editor);

            // All three strips are built, and all five entries are set.
            EXPECT_EQ (open.editor->getMainPanel()->getNumChildComponents(), 3);
            EXPECT_NE (registry.helpLabel, nullptr);
            EXPECT_NE (registry.undoButton, nullptr);
            EXPECT_NE (registry.redoButton, nullptr);
            EXPECT_NE (registry.presetBox, nullptr);
            EXPECT_NE (registry.saveButton, nullptr);

            // A restore of the host state while the editor is open reaches only its widgets.
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
            expectRegistryOnlyInside (registry, open.editor);
        }

        expectRegistryOnlyInside (registry, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), nullptr);

        // With no editor, restoring the state and changing the program touch no widget.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        processor.setCurrentProgram (0);
        expectRegistryOnlyInside (registry, nullptr);
    }
}

TEST (Editor, TinySizesLayOutAndPaintSafely)
{
    // Below the size limits only a host that ignores them can get here, but nothing may divide
    // by a zero size or make an empty image: a strip without room paints nothing.
    CRVHissGardenAudioProcessor processor;
    OpenEditor open (processor);
    auto* editor = open.editor;
    ASSERT_NE (editor, nullptr);

    for (auto [w, h] : { std::pair { 10, 10 }, { 500, 20 }, { 500, 6 }, { 3, 3 }, { 1, 1 }, { 0, 0 }, { 500, 346 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        editor->setSize (w, h);

        auto* mainPanel = editor->getMainPanel();
        EXPECT_EQ (mainPanel->getBounds(), juce::Rectangle<int> (w, h));

        const auto layout = CRVMainPanel::computeLayout (w, h);
        for (auto* child : mainPanel->getChildren())
        {
            const auto b = child->getBounds();
            EXPECT_TRUE (b == layout.header || b == layout.body || b == layout.footer) << b.toString();
        }

        snapshot::render (*editor);
    }
}

// A window may be painted while the editor in it is being destroyed (a host that destroyed its
// window before removing the editor paints on its way out): at each moment a component of the
// editor goes, a paint of the window reaches none of the editor's panels.
TEST (Editor, APaintWhileTheEditorIsDestroyedReachesNoPanel)
{
    CRVHissGardenAudioProcessor processor;
    juce::Component window;
    window.setSize (CRVHissGardenAudioProcessorEditor::defaultWidth, CRVHissGardenAudioProcessorEditor::defaultHeight);

    auto* editor = dynamic_cast<CRVHissGardenAudioProcessorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window.addAndMakeVisible (editor);

    struct PaintWhenDeleted : juce::ComponentListener
    {
        explicit PaintWhenDeleted (juce::Component& w) : window (w) {}

        void componentBeingDeleted (juce::Component& component) override
        {
            component.removeComponentListener (this);
            snapshot::render (window);
            ++paints;
        }

        juce::Component& window;
        int paints = 0;
    } painter (window);

    std::function<void (juce::Component&)> watch = [&] (juce::Component& c)
    {
        c.addComponentListener (&painter);

        for (auto* child : c.getChildren())
            watch (*child);
    };

    watch (*editor->getMainPanel());
    const auto watched = painter.paints;
    ASSERT_EQ (watched, 0);

    processor.editorBeingDeleted (editor);
    delete editor;

    // Each panel, section, control and label painted the window once as it went.
    EXPECT_GT (painter.paints, 50);
    EXPECT_EQ (window.getNumChildComponents(), 0);
}
