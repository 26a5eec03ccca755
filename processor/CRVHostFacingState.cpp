#include "processor/CRVHostFacingState.h"

#include "state/CRVPresetIdentity.h"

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

    const juce::ScopedLock sl (lock);
    identity = { CRVPresetIdentity::getName (followed), CRVPresetIdentity::getFileID (followed),
                 CRVPresetIdentity::getPathHash (followed) };
}

void CRVHostFacingState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    Identity changed { CRVPresetIdentity::getName (tree), CRVPresetIdentity::getFileID (tree),
                       CRVPresetIdentity::getPathHash (tree) };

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

    held = showsProgram ? shown : current;
    return ++generation;
}

bool CRVHostFacingState::isLatest (juce::uint32 given) const
{
    const juce::ScopedLock sl (lock);
    return given == generation;
}
