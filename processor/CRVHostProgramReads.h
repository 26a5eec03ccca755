#pragma once

#include <juce_events/juce_events.h>

/**
    The reads of the current program that the VST3 client makes to show it: its program
    parameter's default, and its value when it syncs with a state. The processor announces them
    when a host call makes them due, and each answer to such a read takes one.

    No announced read outlives the host call that made it due. When the host calls on the message
    thread, what is left expires at the next turn of the message loop. A host that calls from a
    thread of its own (the client then runs a message loop of its own, whose turns say nothing
    about the host's) has what is left expire once a short while has passed after the call,
    checked when a read is taken.

    Only host calls, serialised with the message thread, and the message thread itself use it,
    so it needs no synchronisation of its own.
*/
class CRVHostProgramReads
{
public:
    CRVHostProgramReads();
    ~CRVHostProgramReads();

    /** Announces this many reads, replacing any left over. */
    void expect (int reads);

    /** Takes one announced read; false when none is left. */
    bool take() noexcept;

    /** Forgets every announced read. */
    void clear() noexcept;

    /** How long announced reads last when the host calls from a thread other than the message
        thread. */
    static constexpr int offThreadLifetimeMs = 100;

private:
    int pending = 0;
    // Counts announcements, so that the expiry of an earlier one leaves a later one alone.
    unsigned int generation = 0;
    // Millisecond counter after which what is pending no longer counts; 0 for no deadline.
    juce::uint32 deadline = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CRVHostProgramReads)
    JUCE_DECLARE_NON_COPYABLE (CRVHostProgramReads)
};
