#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/**
    Held for the whole of a host call that touches the instance's shared state: the parameter
    state's tree, the undo history, the preset manager, the widget registry, the editor.

    A host may call from a thread other than the message thread: on Linux the VST3 client runs a
    message thread of its own until a host attaches its run loop, which hosts do only for a shown
    editor. On such a thread the guard takes the message manager's lock, so the call runs while
    the message thread (the parameter state's timer, the editor) stands still. On the message
    thread, or while this thread already holds the lock, it does nothing.

    Never used on the audio thread. While a guard waits, the message thread must be free to turn:
    code on the message thread never waits for a host thread.
*/
class CRVHostCallGuard
{
public:
    CRVHostCallGuard();
    ~CRVHostCallGuard();

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (CRVHostCallGuard)
};
