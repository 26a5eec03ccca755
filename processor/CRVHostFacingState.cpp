/*
 * Keeps the preset identity and program numbers that the host sees behind one critical section,
 * and each change advances a generation counter. follow listens to a preset tree and recomputes
 * the whole identity on each property change there. presetBecameCurrent, programLoaded and
 * restored move current, shown and held. shown takes only non-negative programs, so it keeps the
 * last listed one.
 */
#include "processor/CRVHostFacingState.h"

#include "state/CRVPresetIdentity.h"

namespace
{
CRVHostFacingState::Identity identityIn (const juce::ValueTree& presetValueTree)
{
    return { CRVPresetIdentity::getName (presetValueTree), CRVPresetIdentity::getFileID (presetValueTree),
             CRVPresetIdentity::getPathHash (presetValueTree) };
}
} // namespace

CRVHostFacingState::CRVHostFacingState (bool showsProgramIn)
    : showsProgram (showsProgramIn)
{
}

CRVHostFacingState::~CRVHostFacingState()
{
    followed.removeListener (this);
}

void CRVHostFacingState::follow (const juce::ValueTree& presetValueTree)
{
    followed.removeListener (this);
    followed = presetValueTree;
    followed.addListener (this);

    // The identity is read before the lock is taken, so nothing is called while it is held.
    auto followedIdentity = identityIn (followed);
    const juce::ScopedLock sl (lock);
    identity = std::move (followedIdentity);
}

void CRVHostFacingState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    auto changed = identityIn (tree);

    const juce::ScopedLock sl (lock);
    identity = std::move (changed);
    ++generation;
}

CRVHostFacingState::Identity CRVHostFacingState::getIdentity() const
{
    const juce::ScopedLock sl (lock);
    return identity;
}

int CRVHostFacingState::getCurrentProgram() const
{
    const juce::ScopedLock sl (lock);
    return showsProgram ? shown : current;
}

bool CRVHostFacingState::requestChangesSomething (int program) const
{
    const juce::ScopedLock sl (lock);
    return program != held;
}

void CRVHostFacingState::presetBecameCurrent (int program)
{
    const juce::ScopedLock sl (lock);

    // A repeat of the current program returns before the generation moves, so earlier posted work
    // stays latest.
    if (program == current)
        return;

    current = program;
    held = program;

    if (program >= 0)
        shown = program;

    ++generation;
}

juce::uint32 CRVHostFacingState::programLoaded (const Identity& loaded, int program)
{
    const juce::ScopedLock sl (lock);
    identity = loaded;
    current = held = program;

    if (program >= 0)
        shown = program;

    return ++generation;
}

juce::uint32 CRVHostFacingState::restored (const Identity& restoredIdentity, int program)
{
    const juce::ScopedLock sl (lock);
    identity = restoredIdentity;
    current = program;

    if (program >= 0)
        shown = program;

    // With a program parameter, the shown program is held. For example, restored(-1) after shown 3
    // leaves held at 3.
    held = showsProgram ? shown : current;
    return ++generation;
}

bool CRVHostFacingState::isLatest (juce::uint32 given) const
{
    const juce::ScopedLock sl (lock);
    return given == generation;
}
