#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    What a host's calls read and write of an instance, from any thread: the identity of the
    current preset as a state names it, which of the host's programs is current, the program the
    host is shown, and the program whose request changes nothing.

    One short lock guards it. It is never held while calling into the host or waiting for a
    message loop, and nothing is called while it is held. The message thread's own record of the
    identity (the preset value tree) is followed: each change made there is copied here.

    Every change counts as one generation; work posted to the message thread by a host call
    compares its generation with the latest, so a later change is never undone by earlier work.
*/
class CRVHostFacingState : private juce::ValueTree::Listener
{
public:
    struct Identity
    {
        juce::String name { "Untitled" };
        int fileID = 0;
        int pathHash = 0;
    };

    /** showsProgram: the host has a program parameter, which shows getCurrentProgram(). */
    explicit CRVHostFacingState (bool showsProgram);
    ~CRVHostFacingState() override;

    /** Copies each change of this preset value tree (made on the message thread) here. */
    void follow (const juce::ValueTree& presetValueTree);

    Identity getIdentity() const;

    /** With a program parameter the program the host is shown, always one of its programs;
        without one the current program, -1 for none. */
    int getCurrentProgram() const;

    /** Whether a host's request for this program changes anything: false for the program held,
        the current one, or after a restore the one the host was shown since. */
    bool requestChangesSomething (int program) const;

    /** The current preset is now this host program (-1: none, or one the host does not list).
        A listed one is shown and held; none releases the hold. No change, no effect. */
    void presetBecameCurrent (int program);

    /** A host program was loaded with this identity (-1: none made current, the host still shown
        what it was shown); returns the new generation. */
    juce::uint32 programLoaded (const Identity& identity, int program);

    /** A state was restored with this identity, which names this host program (-1 for none):
        the host is shown it, or, for none, still what it was shown before; a request for what
        it is shown changes nothing. Returns the new generation. */
    juce::uint32 restored (const Identity& identity, int program);

    /** Whether no change came after the one that gave this generation. */
    bool isLatest (juce::uint32 generation) const;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const bool showsProgram;
    juce::ValueTree followed;

    mutable juce::CriticalSection lock;
    Identity identity;
    int current = -1, shown = 0, held = -1;
    juce::uint32 generation = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVHostFacingState)
};
