#pragma once

#include "kernel/dsp.h"

/** The noise kernel: gate envelope, DC blockers, twelve-section spectral tilt, loudness
    normalisation, switchable low-cut and high-cut cascades and a smoothed output gain.
    One input channel (white noise), two identical output channels. */
class mydsp : public dsp
{
public:
    mydsp() = default;
    ~mydsp() override = default;

    /** Declares the boxes and the ten controls ("GATE", "GAIN", "TONE", ...) to ui. */
    void buildUserInterface (UI* ui) override;
    /** Highest rate the constants stay precise at: the lowest tilt pole then still lies over a
        thousand float steps inside the unit circle. */
    static constexpr int maxSampleRate = 1536000;

    /** Prepares the kernel for sampleRate (clamped to 1...maxSampleRate). */
    void init (int sampleRate) override;
    /** Constants, control defaults, then cleared state. */
    void instanceInit (int sampleRate) override;
    /** Computes everything that depends on the sample rate only. */
    void instanceConstants (int sampleRate) override;
    /** Writes every control's default value. */
    void instanceResetUserInterface() override;
    /** Zeroes every filter memory and the envelope; controls and constants are kept. The gain,
        Tone and cut-off smoothers restart at the values the controls hold at the next compute, so
        the sound comes back at its chosen setting, faded in only by the envelope. */
    void instanceClear() override;
    /** Renders count samples of inputs[0] into outputs[0] and outputs[1]; allocates nothing. */
    void compute (int count, float** inputs, float** outputs) override;

private:
    static constexpr int numTiltSections = 12;
    static constexpr int numCutStages = 4;

    // Controls.
    float gate = 0.0f;
    float gain = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float tone = 0.0f;
    float alphaSmooth = 0.0f;
    float lowCutFreq = 0.0f;
    float lowCutOrder = 0.0f;
    float highCutFreq = 0.0f;
    float highCutOrder = 0.0f;

    // Constants of the sample rate.
    float sampleRate = 0.0f;
    float halfAngularStep = 0.0f;
    float cutCornerLimit = 0.0f;
    float bilinear = 0.0f;
    float zeroArgBase = 0.0f;
    float poleTan[numTiltSections] = {};
    float poleOverNyquistSq[numTiltSections] = {};
    float prewarp = 0.0f;
    float poleInvSum[numTiltSections] = {};
    float poleDiff[numTiltSections] = {};
    float dcPole = 0.0f;
    float dc1Gain = 0.0f;
    float dc2Gain = 0.0f;
    float envTimeFloor = 0.0f;
    float samplePeriod = 0.0f;
    double envStep = 0.0; // the sample period, for the envelope's pole

    // Signal state (previous sample's values).
    bool smoothersPending = true; // the smoothers start at their controls' values at the next compute
    float gainPrev = 0.0f;
    float highCutPrev = 0.0f;
    float lowCutPrev = 0.0f;
    // In double: in float a slow envelope stops short of its target once each step is below half
    // a float step, and its pole rounds to a few float steps below 1 at high rates.
    double envPrev = 0.0;
    float dc1InPrev = 0.0f;
    float dc1OutPrev = 0.0f;
    float tonePrev = 0.0f;
    float tiltInPrev[numTiltSections] = {};
    float tiltOutPrev[numTiltSections] = {};
    float dc2InPrev = 0.0f;
    float dc2OutPrev = 0.0f;
    float hpInPrev[numCutStages] = {};
    float hpOutPrev[numCutStages] = {};
    float lpOutPrev[numCutStages] = {};

    // Tilt and normalisation coefficients of the smoothed Tone value toneCached (NaN when none).
    // They depend on nothing else, so recomputing them only when that value changes gives the
    // same bits as recomputing them every sample; the smoother settles to a fixed float value.
    float toneCached = 0.0f;
    float zeroSum[numTiltSections] = {};
    float zeroDiff[numTiltSections] = {};
    float sectionGain[numTiltSections] = {};
    float loudness = 1.0f;

    // Cut stage coefficients of the smoothed cut-offs they were computed for (NaN when none),
    // recomputed only when those values change, like the Tone coefficients.
    float lowCutCached = 0.0f;
    float highCutCached = 0.0f;
    float hpScale = 0.0f;
    float hpDecay = 0.0f;
    float lpCoeff = 0.0f;
    float lpDecay = 0.0f;

    // The envelope's pole and input step for the envelope time and gate they were computed for.
    float envTimeCached = 0.0f;
    float envGateCached = 0.0f;
    double envPole = 0.0;
    double envIn = 0.0;
};
