#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a host sees of one parameter: "B" for a gesture begin, "E" for its end, "v" for a value
    inside a gesture and "!" for one outside any gesture. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { events << (open ? "v" : "!"); }

    void parameterGestureChanged (int, bool starting) override
    {
        events << (starting ? "B" : "E");
        open = starting;
    }

    /** The events with runs of values folded into one "v". */
    juce::String folded() const
    {
        juce::String out;

        for (auto c : events)
            if (c != 'v' || ! out.endsWithChar ('v'))
                out << juce::String::charToString (c);

        return out;
    }

    juce::AudioProcessorParameter& parameter;
    juce::String events;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (GestureRecorder)
};
