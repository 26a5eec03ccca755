#include "tests/processor/ProcessorTestUtils.h"

#include <atomic>
#include <thread>

using namespace processor_test;

// The panic button calls releaseResources on the message thread while the host renders; under
// ThreadSanitizer this test shows that the clearing never races with a running block.
TEST (PanicRace, ReleaseFromAnotherThreadWhileBlocksRender)
{
    CRVHissGardenAudioProcessor p;
    setParameter (p, "GATE", 1.0f);
    setParameter (p, "ATTACK", 0.0f);
    p.prepareToPlay (48000.0, 128);

    std::atomic<bool> audioStarted { false }, audioDone { false }, allFinite { true };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        for (int block = 0; block < 3000; ++block)
        {
            p.processBlock (buffer, midi);
            audioStarted = true;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > 4.0f)
                        allFinite = false;
        }

        audioDone = true;
    });

    while (! audioStarted)
        std::this_thread::yield();

    int panics = 0;
    float meterSum = 0.0f, loadSum = 0.0f;

    while (! audioDone)
    {
        p.releaseResources();
        meterSum += p.getOutputGainMeterLevel();
        loadSum += p.cpuLoadPercent.load();
        ++panics;
        std::this_thread::yield();
    }

    audioThread.join();

    EXPECT_GT (panics, 0);
    EXPECT_TRUE (allFinite.load());
    EXPECT_TRUE (std::isfinite (meterSum));
    EXPECT_TRUE (std::isfinite (loadSum));

    // The last request is honoured by the next block: its envelope starts from silence again.
    p.releaseResources();
    const auto block = renderBlock (p, 2, 128);
    EXPECT_LT (std::abs (block.getSample (0, 0)), 0.05 * rms (block.getReadPointer (0) + 96, 32));
}

// A host may prepare from a thread of its own while the panic button resets the oversampler bank
// on the message thread: the two never work on the bank at once.
TEST (PanicRace, ReleaseWhileTheHostPreparesFromItsThread)
{
    CRVHissGardenAudioProcessor p;
    p.prepareToPlay (48000.0, 128);

    std::atomic<bool> hostStarted { false }, hostDone { false };
    std::atomic<int> panicsWhilePreparing { 0 };

    // The host goes on preparing until enough panics fell among its prepares, however fast
    // either side runs.
    std::thread hostThread ([&]
    {
        hostStarted = true;

        for (int turn = 0; turn < 200 || (panicsWhilePreparing < 50 && turn < 100000); ++turn)
            p.prepareToPlay (turn % 2 == 0 ? 44100.0 : 96000.0, turn % 3 == 0 ? 64 : 1024);

        hostDone = true;
    });

    while (! hostDone)
    {
        const bool preparing = hostStarted;
        p.releaseResources();

        if (preparing && ! hostDone)
            ++panicsWhilePreparing;

        std::this_thread::yield();
    }

    hostThread.join();
    EXPECT_GE (panicsWhilePreparing, 50);

    const auto block = renderBlock (p, 2, 1024);
    EXPECT_TRUE (std::isfinite (block.getMagnitude (0, 1024)));
}
