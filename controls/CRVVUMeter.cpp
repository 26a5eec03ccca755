/*
 * Draws the output level as a bar. A 40 ms timer polls a level source, smooths the value with an
 * RMS ballistics filter and repaints, and paint turns the smoothed level into the bar's top
 * through barTop.
 */
#include "controls/CRVVUMeter.h"

#include "controls/CRVEditorTables.h"
#include "processor/PluginProcessor.h"

#include <cmath>

CRVVUMeter::CRVVUMeter (CRVHissGardenAudioProcessor* processor)
    : CRVVUMeter (std::function<float()> ([processor] { return processor != nullptr ? processor->getOutputGainMeterLevel() : 0.0f; }))
{
}

CRVVUMeter::CRVVUMeter (std::function<float()> meterValueSource)
    : meterValue (std::move (meterValueSource))
{
    // The filter runs at the timer's rate: one sample per tick.
    ballisticsFilter = std::make_unique<juce::dsp::BallisticsFilter<float>>();
    // Rate 1000 / 40 = 25 samples per second, one channel, one-sample blocks.
    ballisticsFilter->prepare ({ 1000.0 / timerIntervalMs, 1, 1 });
    ballisticsFilter->setAttackTime (500.0f);
    ballisticsFilter->setReleaseTime (2000.0f);
    ballisticsFilter->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
    ballisticsFilter->reset();

    startTimer (timerIntervalMs);
}

CRVVUMeter::~CRVVUMeter()
{
    stopTimer();
    ballisticsFilter.reset();
}

void CRVVUMeter::timerCallback()
{
    auto value = meterValue != nullptr ? meterValue() : 0.0f;

    // A NaN or infinite reading enters the filter as silence instead.
    if (! std::isfinite (value))
        value = 0.0f;

    level = ballisticsFilter->processSample (0, value);

    // Without this the decaying state never reaches exactly zero and the meter repaints forever.
    ballisticsFilter->snapToZero();

    if (level != 0.0f)
        repaint();
}

int CRVVUMeter::barTop (int height, float levelToShow) noexcept
{
    const auto b = (float) height * levelToShow;
    // The bar reaches the top at level 0.8. For height 100 and level 0.5, b = 50 and top = 100 -
    // 62.5, truncated to 37; above 0.8 the top clamps to 0.
    const auto top = (double) height - 1.25 * (double) b;
    return top > 0.0 ? (int) top : 0;
}

void CRVVUMeter::paint (juce::Graphics& g)
{
    g.fillAll (VU_BACKGROUND_COLOUR);

    const auto w = getWidth();
    const auto h = getHeight();
    const auto m = w / 5;
    const auto t = barTop (h, juce::jlimit (0.0f, 1.0f, level));

    g.setColour (VU_COLOUR);
    g.fillRect (m, t + m, juce::jmax (0, w - 2 * m), juce::jmax (0, h - 2 * m));
}
