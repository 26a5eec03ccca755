#include "controls/CRVFooterButtons.h"
#include "controls/CRVParameterSlider.h"
#include "panels/CRVBottomPanel.h"
#include "panels/CRVPluginPanel.h"
#include "panels/CRVPresetDisplay.h"
#include "panels/CRVTopPanel.h"
#include "panels/MainSection.h"
#include "processor/PluginProcessor.h"
#include "state/CRVPresetManager.h"
#include "support/ComponentSearch.h"
#include "XErrorHandler.h"

#include <gtest/gtest.h>

// After the test framework: X11 defines macros (None, Bool) that it uses as names.
#include "XTestInput.h"

#include <thread>

// A host's worker loads a program while the user drags Tone in a real window: whichever of the
// drag's moves and the load's completion on the message thread comes first, the preset box and
// SAVE follow what the parameters hold against the loaded preset, and the drag after the load is
// an undo step of its own after the load's.
namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Loads a program from a thread of its own (a host's worker), and waits for it, at the first
    change of a slider's value after arming: after the slider has set its parameter. */
struct LoadAtFirstChange : juce::Slider::Listener
{
    LoadAtFirstChange (juce::AudioProcessor& p, juce::Slider& watchedIn, int programIn)
        : processor (p), watched (watchedIn), program (programIn)
    {
        watched.addListener (this);
    }

    ~LoadAtFirstChange() override { watched.removeListener (this); }

    void sliderValueChanged (juce::Slider*) override
    {
        if (! std::exchange (armed, false))
            return;

        std::thread worker ([this] { processor.setCurrentProgram (program); });
        worker.join();
        loaded = true;
    }

    juce::AudioProcessor& processor;
    juce::Slider& watched;
    int program;
    bool armed = false, loaded = false;
};
} // namespace

TEST (HeldEditLoadWindow, ADragAcrossAWorkersLoadIsAnEditOfTheLoadedPreset)
{
    XTestInput input;
    ASSERT_TRUE (input.hasXTest()) << "no X server with XTest";

    const auto folder = CRVPresetManager::getPresetFolder ("HissGarden");
    folder.deleteRecursively();

    {
        CRVHissGardenAudioProcessor writer;
        auto* tone = writer.parameterState.getParameter ("TONE");
        tone->setValueNotifyingHost (tone->convertTo0to1 (3.0f));
        ASSERT_TRUE (writer.presetManager->saveAsPreset ("Beta"));
    }

    CRVHissGardenAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setTopLeftPosition (40, 40);
    xerrors::ScopedHandler handler;
    editor->addToDesktop (0);
    editor->setVisible (true);
    runMessageLoopFor (500);

    auto& slider = *findComponent<CRVPluginPanel> (*editor)->getMainSection().getToneKnob().slider;
    auto& header = *findComponent<CRVTopPanel> (*editor);
    auto& box = *header.presetDisplay->presetBox;
    auto* tone = processor.parameterState.getParameter ("TONE");
    const auto beta = processor.presetManager->getPresetIndex ("Beta");
    ASSERT_GE (beta, 0);

    LoadAtFirstChange worker (processor, slider, beta);
    const auto centre = slider.localPointToGlobal (slider.getLocalBounds().getCentre());

    input.moveTo (centre);
    runMessageLoopFor (100);
    input.button (1, true);
    runMessageLoopFor (100);

    // The moves reach the window together: the load lands at the first, the rest follow before
    // the message thread gets to the load's completion.
    worker.armed = true;

    for (int step = 1; step <= 6; ++step)
        input.moveTo (centre.translated (0, -5 * step));

    runMessageLoopFor (300);
    input.button (1, false);
    runMessageLoopFor (300);

    ASSERT_TRUE (worker.loaded);
    const auto toneNow = tone->convertFrom0to1 (tone->getValue());
    ASSERT_GT (std::abs (toneNow - 3.0f), 1.0e-3f) << "the drag went on after the load";

    EXPECT_EQ (processor.presetManager->currentPresetIndex, beta);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Beta*") << "Tone " << toneNow;
    EXPECT_TRUE (header.saveButton->innerButton->isEnabled());

    const auto steps = processor.undoManager.getUndoDescriptions();
    const auto loadStep = "Load Preset: " + juce::String (CRVPresetManager::getFileIdentifier (folder.getChildFile ("Beta.crvhgpreset")));
    ASSERT_GE (steps.size(), 2) << steps.joinIntoString (" | ");
    EXPECT_TRUE (steps[0].startsWith ("'Tone: ")) << steps.joinIntoString (" | ");
    EXPECT_EQ (steps[1], loadStep) << steps.joinIntoString (" | ");

    // Undoing the edit gives the preset's own values, saved.
    findComponent<CRVBottomPanel> (*editor)->undoCallback();
    EXPECT_NEAR (tone->convertFrom0to1 (tone->getValue()), 3.0f, 1.0e-3f);
    EXPECT_EQ (box.getText(), "Beta");
    EXPECT_FALSE (header.saveButton->innerButton->isEnabled());

    editor->removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    runMessageLoopFor (50);
    folder.deleteRecursively();
}
