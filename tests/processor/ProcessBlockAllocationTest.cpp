#include "tests/processor/ProcessorTestUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// This test program replaces the C allocation functions (through which operator new allocates too,
// and from which the framework's buffers come) so that a test can count the allocations its own
// thread makes inside a scope. They forward to the C library's own allocator.
namespace
{
    thread_local bool countingAllocations = false;
    std::atomic<int> allocationCount { 0 };

    void note() noexcept
    {
        if (countingAllocations)
            allocationCount.fetch_add (1);
    }

    struct ScopedAllocationCounter
    {
        ScopedAllocationCounter()  { allocationCount = 0; countingAllocations = true; }
        ~ScopedAllocationCounter() { countingAllocations = false; }
        int count() const          { return allocationCount.load(); }
    };
}

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)                      { note(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)       { note(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)            { note(); return __libc_realloc (p, size); }
    void* aligned_alloc (std::size_t a, std::size_t size) { note(); return __libc_memalign (a, size); }
    void* memalign (std::size_t a, std::size_t size)     { note(); return __libc_memalign (a, size); }

    int posix_memalign (void** p, std::size_t a, std::size_t size)
    {
        note();
        *p = __libc_memalign (a, size);
        return *p != nullptr ? 0 : ENOMEM;
    }
}

using namespace processor_test;

TEST (ProcessBlockAllocation, CounterSeesAllocations)
{
    ScopedAllocationCounter counter;
    auto* block = new std::vector<float> (100);
    delete block;
    EXPECT_GE (counter.count(), 2);

    // The framework's buffers allocate with malloc.
    juce::HeapBlock<float> heap;
    heap.malloc (100);
    EXPECT_GE (counter.count(), 3);
}

// Hosts pass buffers of any channel count (the layout says mono or stereo, the buffer may hold more):
// no block of any of them allocates.
TEST (ProcessBlockAllocation, NothingAllocatesAfterPrepare)
{
    for (const auto& layoutSet : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        CRVHissGardenAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (layoutSet);
        ASSERT_TRUE (p.setBusesLayout (layout));

        setParameter (p, "GATE", 1.0f);
        setParameter (p, "TONE", 2.0f);
        p.prepareToPlay (44100.0, 512);

        for (int numChannels : { layoutSet.size(), 0, 1, 2, 3, 4, 8, 40 })
        {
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

            EXPECT_EQ (counter.count(), 0) << layoutSet.size() << " output channels, buffers of " << numChannels;
        }
    }
}
