#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CRVHissGardenAudioProcessor;

/** The output level bar: polls the processor's meter value every 40 ms and smooths it. */
class CRVVUMeter : public juce::Component,
                   public juce::Timer
{
public:
    /** Reads the meter value of the given processor. */
    explicit CRVVUMeter (CRVHissGardenAudioProcessor* processor);

    /** Reads the meter value from any source (tests). */
    explicit CRVVUMeter (std::function<float()> meterValueSource);

    ~CRVVUMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The smoothed value that the bar shows. */
    float getLevel() const noexcept { return level; }

    /** The top of the bar in pixels for a meter of the given height at the given level. */
    static int barTop (int height, float level) noexcept;

    static constexpr int timerIntervalMs = 40;

private:
    float level = 0.0f;
    std::function<float()> meterValue;
    std::unique_ptr<juce::dsp::BallisticsFilter<float>> ballisticsFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVVUMeter)
};
