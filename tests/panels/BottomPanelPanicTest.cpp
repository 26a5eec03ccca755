#include "controls/CRVPanicButton.h"
#include "panels/CRVBottomPanel.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// PANIC is pressed on the message thread while the host's audio thread renders; the processor
// must serialise the clearing with the block. Run under ThreadSanitizer this reports any race.
TEST (BottomPanelPanic, PanicAndLoadReadoutWhileAnotherThreadRenders)
{
    CRVHissGardenAudioProcessor processor;
    processor.parameterState.getParameter ("GATE")->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (48000.0, 64);

    auto footer = std::make_unique<CRVBottomPanel> (&processor);
    auto* panic = dynamic_cast<CRVPanicButton*> (footer->findChildWithID ("PANIC"));
    ASSERT_NE (panic, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        allFinite = false;

            ++blocks;
        }
    });

    // Keep pressing until the audio thread has rendered plenty of blocks around the presses.
    for (int presses = 0; presses < 500 || blocks.load() < 500; ++presses)
    {
        footer->buttonClicked (panic->innerButton.get());
        panic->timerCallback();
        std::this_thread::yield();
    }

    stop = true;
    audioThread.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_TRUE (panic->innerButton->getButtonText().endsWith ("%"));

    auto& registry = *processor.controllerManager;
    registry.helpLabel = nullptr;
    registry.undoButton = nullptr;
    registry.redoButton = nullptr;
}
