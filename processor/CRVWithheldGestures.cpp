/*
 * Listens to every parameter only while collect runs endEdits, noting each index whose gesture
 * ended. After the restore, reopenUntilAfterThisCall begins those gestures again and posts an
 * async update, whose handler ends them. The required order is collect, then the restore, then
 * reopen.
 */
#include "processor/CRVWithheldGestures.h"

CRVWithheldGestures::CRVWithheldGestures (juce::AudioProcessor& p)
    : processor (p)
{
}

CRVWithheldGestures::~CRVWithheldGestures()
{
    cancelPendingUpdate();
}

void CRVWithheldGestures::collect (const std::function<void()>& endEdits)
{
    // Drops indices left by a collect that was never followed by a reopen.
    ended.clearQuick();

    const auto& parameters = processor.getParameters();

    for (auto* parameter : parameters)
        parameter->addListener (this);

    // One reopened by an earlier restore ends here as unseen as the rest, and is reopened with them.
    collecting = true;
    endReopened();
    endEdits();
    collecting = false;

    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void CRVWithheldGestures::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Gesture starts are ignored, and an index that ends twice is stored once.
    if (collecting && ! gestureIsStarting)
        ended.addIfNotAlreadyThere (parameterIndex);
}

void CRVWithheldGestures::reopenUntilAfterThisCall()
{
    const auto& parameters = processor.getParameters();

    for (auto index : ended)
    {
        // Out-of-range indices give nullptr from the array and are skipped.
        if (auto* parameter = parameters[index]; parameter != nullptr && ! reopened.contains (index))
        {
            parameter->beginChangeGesture();
            reopened.add (index);
        }
    }

    // Cleared so that a later reopen does not begin these gestures a second time.
    ended.clearQuick();

    // The async update is posted only when some gesture is actually open.
    if (! reopened.isEmpty())
        triggerAsyncUpdate();
}

void CRVWithheldGestures::handleAsyncUpdate()
{
    endReopened();
}

void CRVWithheldGestures::endReopened()
{
    // Every reopened gesture ends here, so a still-pending update is cancelled rather than left to
    // run on an emptied list.
    cancelPendingUpdate();
    const auto& parameters = processor.getParameters();

    for (auto index : reopened)
        if (auto* parameter = parameters[index])
            parameter->endChangeGesture();

    reopened.clearQuick();
}
