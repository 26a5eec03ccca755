#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The host gestures that end while the VST3 client restores a state. The client passes no
    gesture message to the host during a restore, so a gesture that a held edit ends there would
    stay open for the host for good. Such a gesture is opened again, unseen, once the restore has
    written its values, and ended as soon as the host's call has returned, when the host hears of
    it: the host sees one whole gesture, and no parameter ever has two open at once.
*/
class CRVWithheldGestures : private juce::AudioProcessorParameter::Listener,
                            private juce::AsyncUpdater
{
public:
    explicit CRVWithheldGestures (juce::AudioProcessor& processor);
    ~CRVWithheldGestures() override;

    /** Runs endEdits and remembers the parameters whose gestures it ended. A gesture reopened by
        an earlier restore and not yet ended ends here too, and is remembered with them. */
    void collect (const std::function<void()>& endEdits);

    /** Opens the remembered gestures again and ends them once the current message is handled. */
    void reopenUntilAfterThisCall();

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;
    void endReopened();

    juce::AudioProcessor& processor;
    juce::Array<int> ended, reopened;
    bool collecting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVWithheldGestures)
};
