#include "tests/processor/ProcessorTestUtils.h"

#include <atomic>
#include <cstdlib>
#include <new>

// This test program replaces the global allocation functions so that a test can count the
// allocations its own thread makes inside a scope.
namespace
{
    thread_local bool countingAllocations = false;
    std::atomic<int> allocationCount { 0 };

    void* allocate (std::size_t size, std::size_t alignment = 0)
    {
        if (countingAllocations)
            allocationCount.fetch_add (1);

        if (size == 0)
            size = 1;

        void* p = nullptr;

        if (alignment > alignof (std::max_align_t))
            p = std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
        else
            p = std::malloc (size);

        return p;
    }

    struct ScopedAllocationCounter
    {
        ScopedAllocationCounter()  { allocationCount = 0; countingAllocations = true; }
        ~ScopedAllocationCounter() { countingAllocations = false; }
        int count() const          { return allocationCount.load(); }
    };
}

void* operator new (std::size_t size)                                          { if (auto* p = allocate (size)) return p; throw std::bad_alloc(); }
void* operator new[] (std::size_t size)                                        { if (auto* p = allocate (size)) return p; throw std::bad_alloc(); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept          { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept        { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)                      { if (auto* p = allocate (size, (std::size_t) a)) return p; throw std::bad_alloc(); }
void* operator new[] (std::size_t size, std::align_val_t a)                    { if (auto* p = allocate (size, (std::size_t) a)) return p; throw std::bad_alloc(); }
void operator delete (void* p) noexcept                                        { std::free (p); }
void operator delete[] (void* p) noexcept                                      { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                           { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                         { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                      { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                    { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept         { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept       { std::free (p); }

using namespace processor_test;

TEST (ProcessBlockAllocation, CounterSeesAllocations)
{
    ScopedAllocationCounter counter;
    auto* block = new std::vector<float> (100);
    delete block;
    EXPECT_GE (counter.count(), 2);
}

TEST (ProcessBlockAllocation, NothingAllocatesAfterPrepare)
{
    for (const auto& layoutSet : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        CRVHissGardenAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (layoutSet);
        ASSERT_TRUE (p.setBusesLayout (layout));

        const auto numChannels = layoutSet.size();
        setParameter (p, "GATE", 1.0f);
        setParameter (p, "TONE", 2.0f);
        p.prepareToPlay (44100.0, 512);

        // Buffers made before counting starts, as a host's would be.
        juce::AudioBuffer<float> regular (numChannels, 512), shorter (numChannels, 33),
                                 empty (numChannels, 0), oversized (numChannels, 1024);
        juce::MidiBuffer midi;

        ScopedAllocationCounter counter;

        for (int round = 0; round < 3; ++round)
        {
            for (auto* buffer : { &regular, &shorter, &empty, &oversized })
                p.processBlock (*buffer, midi);

            p.releaseResources();
        }

        EXPECT_EQ (counter.count(), 0) << numChannels;
    }
}
