#include "kernel/mydsp.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr int numSections = 12;
    constexpr int chunkSize = 64; // samples per pass of each stage through the chain

    // Eleventh root of 1000: the tilt's section poles lie at 20 Hz x ratio^k, k = 0...11.
    constexpr float tiltRatio = 1.87381744f;

    // 62.831852 x ratio^k: the pole tangent arguments times the sample rate.
    constexpr float tiltPoleArgs[] = { 62.831852f, 117.73542f, 220.614685f, 413.391632f,
                                       774.620422f, 1451.49731f, 2719.84082f, 5096.48535f,
                                       9549.88281f, 17894.7363f, 33531.4688f, 62831.8516f };

    // Every tilt pole's tangent argument is held at 0.46 x pi. Below about 43.5 kHz the 20 kHz
    // pole would otherwise reach Nyquist (argument pi/2), where its prewarped frequency turns
    // infinite or negative and the section unstable.
    constexpr float maxTiltArg = 1.44513262f;
    constexpr float halfPi = 1.57079633f;

    // The DC blockers' pole at 48 kHz; its corner (38 Hz) stays put at every other rate.
    constexpr float dcPoleAt48k = 0.995f;

    // Highest cut corner, as a share of the rate. Up to it every corner is exact; above it the
    // high-pass pole would close in on -1 and ring at Nyquist.
    constexpr float cutCornerLimitShare = 0.45f;

    // One-pole cut stages whose -3 dB point is exactly the cut-off. With t = tan (pi f / rate),
    // f held at the corner limit: the high-pass y = 0.5 (2 - w) (s - s') + (1 - w) y' is the
    // bilinear transform of the analog one-pole for w = 2t / (1 + t); the low-pass
    // y = w s + (1 - w) y', which has no zero, is at half power at f for
    // w = 2t (sqrt (1 + 2t^2) - t) / (1 + t^2). For low corners both tend to 2 pi f / rate, the
    // coefficient used for every corner before, which puts high corners far off (and above
    // rate / 2 pi, nowhere). Out of line: they run only while a cut-off glides.
    [[gnu::noinline]] void highPassCoefficients (float cutoff, float halfStep, float limit,
                                                 float& scale, float& decay) noexcept
    {
        const float t = tanf (std::min (std::max (cutoff, 0.0f), limit) * halfStep);
        const float w = 2.0f * t / (1.0f + t);
        scale = 0.5f * (2.0f - w);
        decay = 1.0f - w;
    }

    [[gnu::noinline]] void lowPassCoefficients (float cutoff, float halfStep, float limit,
                                                float& coeff, float& decay) noexcept
    {
        const float t = tanf (std::min (std::max (cutoff, 0.0f), limit) * halfStep);
        const float w = 2.0f * t * (sqrtf (1.0f + 2.0f * t * t) - t) / (1.0f + t * t);
        coeff = w;
        decay = 1.0f - w;
    }

    constexpr int numStages = 4; // in each cut

    struct CutStages
    {
        bool hpOn[numStages], lpOn[numStages];
        float hpIn[numStages], hpOut[numStages], lpOut[numStages];
    };

    // The low-cut then the high-cut cascade on one sample. A stage that is off keeps running on
    // silence, so it is near zero when switched on.
    [[gnu::always_inline]] inline float runCutStages (float y, CutStages& c, float hpScale, float hpDecay,
                                                      float lpCoeff, float lpDecay) noexcept
    {
        for (int j = 0; j < numStages; ++j)
        {
            const float in = c.hpOn[j] ? y : 0.0f;
            const float out = hpScale * (in - c.hpIn[j]) + hpDecay * c.hpOut[j];
            c.hpIn[j] = in;
            c.hpOut[j] = out;

            if (c.hpOn[j])
                y = out;
        }

        for (int j = 0; j < numStages; ++j)
        {
            const float in = c.lpOn[j] ? y : 0.0f;
            const float out = lpCoeff * in + lpDecay * c.lpOut[j];
            c.lpOut[j] = out;

            if (c.lpOn[j])
                y = out;
        }

        return y;
    }

    struct ToneCoefficients
    {
        float zeroSum[numSections];
        float zeroDiff[numSections];
        float sectionGain[numSections];
        float loudness;
    };

    // Everything the tilt and the normalisation need from the smoothed Tone value t. Kept out of
    // line: it runs only while Tone moves, and inlined it crowds the per-sample loops.
    //
    // Section k is the bilinear transform of the shelf (p / b) (s + b) / (s + p), its pole
    // prewarped. A rising tilt's zeros lie below their poles and are prewarped too. A falling
    // tilt's zeros lie above their poles, and below about 80 kHz the top ones lie above Nyquist,
    // where a prewarped zero has no tangent (a glide runs it through infinity and the sections'
    // state bursts out) and squeezes the rest of its shelf into the top octave. Those zeros are
    // placed instead so that the section's gain at Nyquist, p / b, is the analog shelf's gain at
    // that frequency: with rho = ratio^-a the zero over the pole frequency and q the pole
    // frequency over Nyquist, z = t_k rho sqrt ((1 + q^2) / (1 + rho^2 q^2)). Far below Nyquist
    // that is the prewarped zero; at a = 0 it is exactly the pole.
    [[gnu::noinline]] void computeToneCoefficients (float t, const float* poleTan, const float* poleOverNyquistSq,
                                                    float prewarp, float bilinear, float zeroArgBase,
                                                    ToneCoefficients& out) noexcept
    {
        out.loudness = t > 0.0f ? expf (4.28f * t)
                                : 0.1984f * expf (0.7196f * t) + 0.8016f * expf (2.633f * t);

        if (t > 0.0f)
        {
            const float a = t / 2.0f;
            float z[numSections];

            // Independent calls first, arithmetic after: the calls overlap better this way.
            for (int k = 0; k < numSections; ++k)
            {
                const float arg = powf (tiltRatio, static_cast<float> (k) - a) * zeroArgBase;
                z[k] = arg > maxTiltArg ? maxTiltArg : arg;
            }

            for (int k = 0; k < numSections; ++k)
                z[k] = tanf (z[k]);

            for (int k = 0; k < numSections; ++k)
            {
                const float b = prewarp * z[k];
                out.zeroSum[k] = b + bilinear;
                out.zeroDiff[k] = b - bilinear;
                out.sectionGain[k] = poleTan[k] / z[k];
            }

            return;
        }

        const float rho = powf (tiltRatio, -t / 2.0f);
        const float rhoSq = rho * rho;

       #if defined (__SSE2__)
        // The same operations four sections at a time (sqrtf and division round alike in both).
        static_assert (numSections % 4 == 0, "whole vectors of sections");
        const __m128 one = _mm_set1_ps (1.0f), vRho = _mm_set1_ps (rho), vRhoSq = _mm_set1_ps (rhoSq);
        const __m128 vPrewarp = _mm_set1_ps (prewarp), vBilinear = _mm_set1_ps (bilinear);

        for (int k = 0; k < numSections; k += 4)
        {
            const __m128 q2 = _mm_loadu_ps (poleOverNyquistSq + k);
            const __m128 pole = _mm_loadu_ps (poleTan + k);
            const __m128 ratio = _mm_div_ps (_mm_add_ps (one, q2), _mm_add_ps (one, _mm_mul_ps (vRhoSq, q2)));
            const __m128 z = _mm_mul_ps (_mm_mul_ps (pole, vRho), _mm_sqrt_ps (ratio));
            const __m128 b = _mm_mul_ps (vPrewarp, z);
            _mm_storeu_ps (out.zeroSum + k, _mm_add_ps (b, vBilinear));
            _mm_storeu_ps (out.zeroDiff + k, _mm_sub_ps (b, vBilinear));
            _mm_storeu_ps (out.sectionGain + k, _mm_div_ps (pole, z));
        }
       #else
        for (int k = 0; k < numSections; ++k)
        {
            const float q2 = poleOverNyquistSq[k];
            const float z = poleTan[k] * rho * sqrtf ((1.0f + q2) / (1.0f + rhoSq * q2));
            const float b = prewarp * z;
            out.zeroSum[k] = b + bilinear;
            out.zeroDiff[k] = b - bilinear;
            out.sectionGain[k] = poleTan[k] / z;
        }
       #endif
    }

    // One step of the tilt cascade run as a wavefront: section k handles sample step - k, and
    // takes as input what section k - 1 produced on the step before (pipe[k - 1]). Sections whose
    // sample lies outside 0...len-1 are skipped. Descending k keeps pipe[k - 1] from being
    // overwritten before section k has read it.
    inline void tiltWavefrontStep (int step, int len, const float* in, float* w, const ToneCoefficients& co,
                                   const float* poleDiff, const float* poleInvSum,
                                   float* sPrev, float* uPrev, float* pipe) noexcept
    {
        for (int k = numSections - 1; k >= 0; --k)
        {
            const int n = step - k;

            if (n < 0 || n >= len)
                continue;

            const float s = k == 0 ? in[n] : pipe[k - 1];
            const float u = (co.zeroSum[k] * s + co.zeroDiff[k] * sPrev[k] - poleDiff[k] * uPrev[k]) * poleInvSum[k];
            sPrev[k] = s;
            uPrev[k] = u;
            pipe[k] = co.sectionGain[k] * u;

            if (k == numSections - 1)
                w[n] = pipe[k];
        }
    }

    // The tilt over len samples with fixed coefficients. Run sample by sample, the twelve
    // sections form one long dependency chain; as a wavefront all twelve work at once, with the
    // same operations on the same values, so the result is bit for bit the same.
    void tiltWithFixedCoefficients (const float* in, float* w, int len, const ToneCoefficients& co,
                                    const float* poleDiff, const float* poleInvSum,
                                    float* sPrev, float* uPrev) noexcept
    {
        alignas (16) float pipe[numSections] = {};
        const int full = numSections - 1; // from this step on every section has a sample

        if (len <= full)
        {
            for (int step = 0; step < len + full; ++step)
                tiltWavefrontStep (step, len, in, w, co, poleDiff, poleInvSum, sPrev, uPrev, pipe);
            return;
        }

        for (int step = 0; step < full; ++step)
            tiltWavefrontStep (step, len, in, w, co, poleDiff, poleInvSum, sPrev, uPrev, pipe);

       #if defined (__SSE2__)
        // The twelve sections as three vectors of four. Each step's inputs are the previous
        // step's outputs moved up one section, with the new sample entering section 0.
        static_assert (numSections == 12, "three vectors of four sections");
        __m128 A[3], B[3], C[3], D[3], E[3], S[3], U[3], P[3];

        for (int v = 0; v < 3; ++v)
        {
            A[v] = _mm_loadu_ps (co.zeroSum + 4 * v);
            B[v] = _mm_loadu_ps (co.zeroDiff + 4 * v);
            C[v] = _mm_loadu_ps (poleDiff + 4 * v);
            D[v] = _mm_loadu_ps (poleInvSum + 4 * v);
            E[v] = _mm_loadu_ps (co.sectionGain + 4 * v);
            S[v] = _mm_loadu_ps (sPrev + 4 * v);
            U[v] = _mm_loadu_ps (uPrev + 4 * v);
            P[v] = _mm_load_ps (pipe + 4 * v);
        }

        auto shiftIn = [] (__m128 v, __m128 lane0)
        {
            return _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4)), lane0);
        };

        for (int step = full; step < len; ++step)
        {
            const __m128 I0 = shiftIn (P[0], _mm_set_ss (in[step]));
            const __m128 I1 = shiftIn (P[1], _mm_shuffle_ps (P[0], P[0], _MM_SHUFFLE (3, 3, 3, 3)));
            const __m128 I2 = shiftIn (P[2], _mm_shuffle_ps (P[1], P[1], _MM_SHUFFLE (3, 3, 3, 3)));
            const __m128 I[3] = { I0, I1, I2 };

            for (int v = 0; v < 3; ++v)
            {
                U[v] = _mm_mul_ps (_mm_sub_ps (_mm_add_ps (_mm_mul_ps (A[v], I[v]), _mm_mul_ps (B[v], S[v])),
                                               _mm_mul_ps (C[v], U[v])),
                                   D[v]);
                S[v] = I[v];
                P[v] = _mm_mul_ps (E[v], U[v]);
            }

            w[step - full] = _mm_cvtss_f32 (_mm_shuffle_ps (P[2], P[2], _MM_SHUFFLE (3, 3, 3, 3)));
        }

        for (int v = 0; v < 3; ++v)
        {
            _mm_storeu_ps (sPrev + 4 * v, S[v]);
            _mm_storeu_ps (uPrev + 4 * v, U[v]);
            _mm_store_ps (pipe + 4 * v, P[v]);
        }
       #else
        for (int step = full; step < len; ++step)
            tiltWavefrontStep (step, len, in, w, co, poleDiff, poleInvSum, sPrev, uPrev, pipe);
       #endif

        for (int step = len; step < len + full; ++step)
            tiltWavefrontStep (step, len, in, w, co, poleDiff, poleInvSum, sPrev, uPrev, pipe);
    }
}

void mydsp::buildUserInterface (UI* ui)
{
    ui->openHorizontalBox ("Hiss Garden");

    ui->openVerticalBox ("0x00");
    ui->openHorizontalBox ("0x00");
    ui->addHorizontalSlider ("ALPHA_SMOOTH", &alphaSmooth, 0.999f, 0.997f, 0.999999f, 0.000001f);
    ui->addHorizontalSlider ("TONE", &tone, 0.0f, -2.0f, 2.0f, 0.001f);
    ui->closeBox();
    ui->openHorizontalBox ("Low-Pass/High-Pass");
    ui->addNumEntry ("LOW_CUT_ORDER", &lowCutOrder, 0.0f, 0.0f, 4.0f, 1.0f);
    ui->addHorizontalSlider ("LOW_CUT_FREQ", &lowCutFreq, 200.0f, 20.0f, 20000.0f, 0.001f);
    ui->addHorizontalSlider ("HIGH_CUT_FREQ", &highCutFreq, 2000.0f, 20.0f, 20000.0f, 0.001f);
    ui->addNumEntry ("HIGH_CUT_ORDER", &highCutOrder, 0.0f, 0.0f, 4.0f, 1.0f);
    ui->closeBox();
    ui->closeBox();

    ui->openVerticalBox ("0x00");
    ui->addCheckButton ("GATE", &gate);
    ui->addVerticalSlider ("GAIN", &gain, 0.5f, 0.0f, 1.0f, 0.001f);
    ui->openHorizontalBox ("Envelope");
    ui->addHorizontalSlider ("ATTACK", &attack, 0.005f, 0.0f, 5.0f, 0.001f);
    ui->addHorizontalSlider ("RELEASE", &release, 0.002f, 0.0f, 5.0f, 0.001f);
    ui->closeBox();
    ui->closeBox();

    ui->closeBox();
}

void mydsp::init (int sampleRateToUse)
{
    instanceInit (sampleRateToUse);
}

void mydsp::instanceInit (int sampleRateToUse)
{
    instanceConstants (sampleRateToUse);
    instanceResetUserInterface();
    instanceClear();
}

void mydsp::instanceConstants (int sampleRateToUse)
{
    sampleRate = static_cast<float> (std::clamp (sampleRateToUse, 1, maxSampleRate));

    halfAngularStep = 3.14159274f / sampleRate;
    cutCornerLimit = cutCornerLimitShare * sampleRate;
    bilinear = 1.0f / tanf (0.5f / sampleRate);
    zeroArgBase = 62.831852f / sampleRate;

    for (int k = 0; k < numTiltSections; ++k)
    {
        const float arg = tiltPoleArgs[k] / sampleRate;
        poleTan[k] = tanf (std::min (arg, maxTiltArg));
        const float overNyquist = arg / halfPi;
        poleOverNyquistSq[k] = overNyquist * overNyquist;
    }

    prewarp = 125.663704f / poleTan[0];

    for (int k = 0; k < numTiltSections; ++k)
    {
        const float pole = prewarp * poleTan[k];
        poleInvSum[k] = 1.0f / (pole + bilinear);
        poleDiff[k] = pole - bilinear;
    }

    // Same corner, same gain at Nyquist as at 48 kHz, where these give the literal values.
    dcPole = powf (dcPoleAt48k, 48000.0f / sampleRate);
    const float nyquistScale = (1.0f + dcPole) / (1.0f + dcPoleAt48k);
    dc1Gain = 0.665f * nyquistScale;
    dc2Gain = 0.9975f * nyquistScale;

    envTimeFloor = 1.0f / (0.0010005003f * sampleRate);
    samplePeriod = 1.0f / sampleRate;
    envStep = 1.0 / (double) sampleRate;

    // The envelope's coefficients depend on the rate: none are valid now.
    envTimeCached = envGateCached = std::numeric_limits<float>::quiet_NaN();
}

void mydsp::instanceResetUserInterface()
{
    gate = 0.0f;
    gain = 0.5f;
    attack = 0.005f;
    release = 0.002f;
    tone = 0.0f;
    alphaSmooth = 0.999f;
    lowCutFreq = 200.0f;
    lowCutOrder = 0.0f;
    highCutFreq = 2000.0f;
    highCutOrder = 0.0f;
}

void mydsp::instanceClear()
{
    // Restarting the smoothers from 0 would play White, no cuts and a rising Level on the way back.
    smoothersPending = true;
    gainPrev = highCutPrev = lowCutPrev = 0.0f;
    envPrev = 0.0;
    dc1InPrev = dc1OutPrev = 0.0f;
    tonePrev = 0.0f;
    std::fill (std::begin (tiltInPrev), std::end (tiltInPrev), 0.0f);
    std::fill (std::begin (tiltOutPrev), std::end (tiltOutPrev), 0.0f);
    dc2InPrev = dc2OutPrev = 0.0f;
    std::fill (std::begin (hpInPrev), std::end (hpInPrev), 0.0f);
    std::fill (std::begin (hpOutPrev), std::end (hpOutPrev), 0.0f);
    std::fill (std::begin (lpOutPrev), std::end (lpOutPrev), 0.0f);

    // NaN compares unequal to every value, so the first sample computes the coefficients.
    toneCached = lowCutCached = highCutCached = std::numeric_limits<float>::quiet_NaN();
}

void mydsp::compute (int count, float** inputs, float** outputs)
{
    if (count <= 0)
        return;

    const float* input = inputs[0];
    float* out0 = outputs[0];
    float* out1 = outputs[1];

    if (smoothersPending)
    {
        gainPrev = gain;
        highCutPrev = highCutFreq;
        lowCutPrev = lowCutFreq;
        tonePrev = tone;
        smoothersPending = false;
    }

    // Held for the whole block.
    const float gainIn = 0.001f * gain;
    const float highCutIn = 0.001f * highCutFreq;
    const float lowCutIn = 0.001f * lowCutFreq;

    const float envTime = std::max (std::trunc (gate) != 0.0f ? attack : release, envTimeFloor);

    if (envTime != envTimeCached || gate != envGateCached)
    {
        const double ratio = envStep / ((double) envTime * 0.14471779);
        envPole = std::exp (-ratio);
        envIn = (double) gate * -std::expm1 (-ratio);
        envTimeCached = envTime;
        envGateCached = gate;
    }

    const float toneIn = (1.0f - alphaSmooth) * tone;

    static_assert (numStages == numCutStages);
    CutStages cuts;

    for (int j = 0; j < numCutStages; ++j)
    {
        cuts.hpOn[j] = std::clamp (lowCutOrder - static_cast<float> (j), 0.0f, 1.0f) > 0.0f;
        cuts.lpOn[j] = std::clamp (highCutOrder - static_cast<float> (j), 0.0f, 1.0f) > 0.0f;
    }

    // The loop runs on local copies: the output buffers could otherwise alias the members,
    // forcing every memory back through the object on each store.
    float g1 = gainPrev, fl1 = highCutPrev, fh1 = lowCutPrev;
    double e1 = envPrev;
    float x1 = dc1InPrev, d11 = dc1OutPrev, t1 = tonePrev, v1 = dc2InPrev, d21 = dc2OutPrev;

    float sPrev[numTiltSections], uPrev[numTiltSections];
    std::copy (std::begin (tiltInPrev), std::end (tiltInPrev), sPrev);
    std::copy (std::begin (tiltOutPrev), std::end (tiltOutPrev), uPrev);

    std::copy (std::begin (hpInPrev), std::end (hpInPrev), cuts.hpIn);
    std::copy (std::begin (hpOutPrev), std::end (hpOutPrev), cuts.hpOut);
    std::copy (std::begin (lpOutPrev), std::end (lpOutPrev), cuts.lpOut);

    ToneCoefficients coeffs;
    std::copy (std::begin (zeroSum), std::end (zeroSum), coeffs.zeroSum);
    std::copy (std::begin (zeroDiff), std::end (zeroDiff), coeffs.zeroDiff);
    std::copy (std::begin (sectionGain), std::end (sectionGain), coeffs.sectionGain);
    coeffs.loudness = loudness;
    float toneOfCoeffs = toneCached;

    float hpS = hpScale, hpD = hpDecay, lpC = lpCoeff, lpD = lpDecay;
    float lowCutOfCoeffs = lowCutCached, highCutOfCoeffs = highCutCached;

    const double eP = envPole, eIn = envIn;
    const float alpha = alphaSmooth;
    const float dcP = dcPole, dcG1 = dc1Gain, dcG2 = dc2Gain;

    // Each chunk goes through the chain stage by stage (front end, tilt, back end) rather than
    // sample by sample; every filter is causal, so the values are the same.
    for (int start = 0; start < count; start += chunkSize)
    {
        const int len = std::min (chunkSize, count - start);
        alignas (16) float d1Buf[chunkSize], tBuf[chunkSize], wBuf[chunkSize];
        bool toneSettled = true;

        for (int i = 0; i < len; ++i)
        {
            const double e = eP * e1 + eIn;
            const float x = static_cast<float> (e) * input[start + i];
            const float d1 = dcG1 * (x - x1) + dcP * d11;
            const float t = alpha * t1 + toneIn;

            d1Buf[i] = d1;
            tBuf[i] = t;
            toneSettled = toneSettled && t == toneOfCoeffs;
            e1 = e; x1 = x; d11 = d1; t1 = t;
        }

        if (toneSettled)
        {
            tiltWithFixedCoefficients (d1Buf, wBuf, len, coeffs, poleDiff, poleInvSum, sPrev, uPrev);

            for (int i = 0; i < len; ++i)
                wBuf[i] = wBuf[i] / coeffs.loudness;
        }
        else
        {
            for (int i = 0; i < len; ++i)
            {
                const float t = tBuf[i];

                if (t != toneOfCoeffs)
                {
                    computeToneCoefficients (t, poleTan, poleOverNyquistSq, prewarp, bilinear, zeroArgBase, coeffs);
                    toneOfCoeffs = t;
                }

                float s = d1Buf[i];

                for (int k = 0; k < numTiltSections; ++k)
                {
                    const float u = (coeffs.zeroSum[k] * s + coeffs.zeroDiff[k] * sPrev[k] - poleDiff[k] * uPrev[k])
                                    * poleInvSum[k];
                    sPrev[k] = s;
                    uPrev[k] = u;
                    s = coeffs.sectionGain[k] * u;
                }

                wBuf[i] = s / coeffs.loudness;
            }
        }

        // Once the gain and both cut-offs sit at their smoothers' fixed points (and the stages'
        // coefficients are those of the cut-offs), every sample of the chunk would compute the
        // same values again.
        const bool backEndSettled = 0.999f * g1 + gainIn == g1 && 0.999f * fl1 + highCutIn == fl1
                                    && 0.999f * fh1 + lowCutIn == fh1
                                    && fl1 == highCutOfCoeffs && fh1 == lowCutOfCoeffs;

        if (backEndSettled)
        {
            for (int i = 0; i < len; ++i)
            {
                const float v = wBuf[i];
                const float d2 = dcG2 * (v - v1) + dcP * d21;
                const float o = g1 * runCutStages (d2, cuts, hpS, hpD, lpC, lpD);
                out0[start + i] = o;
                out1[start + i] = o;
                v1 = v; d21 = d2;
            }

            continue;
        }

        for (int i = 0; i < len; ++i)
        {
            const float g = 0.999f * g1 + gainIn;
            const float fl = 0.999f * fl1 + highCutIn;
            const float fh = 0.999f * fh1 + lowCutIn;

            if (fh != lowCutOfCoeffs)
            {
                highPassCoefficients (fh, halfAngularStep, cutCornerLimit, hpS, hpD);
                lowCutOfCoeffs = fh;
            }

            if (fl != highCutOfCoeffs)
            {
                lowPassCoefficients (fl, halfAngularStep, cutCornerLimit, lpC, lpD);
                highCutOfCoeffs = fl;
            }

            const float v = wBuf[i];
            const float d2 = dcG2 * (v - v1) + dcP * d21;
            const float o = g * runCutStages (d2, cuts, hpS, hpD, lpC, lpD);
            out0[start + i] = o;
            out1[start + i] = o;

            g1 = g; fl1 = fl; fh1 = fh; v1 = v; d21 = d2;
        }
    }

    gainPrev = g1; highCutPrev = fl1; lowCutPrev = fh1; envPrev = e1;
    dc1InPrev = x1; dc1OutPrev = d11; tonePrev = t1; dc2InPrev = v1; dc2OutPrev = d21;
    std::copy (sPrev, sPrev + numTiltSections, tiltInPrev);
    std::copy (uPrev, uPrev + numTiltSections, tiltOutPrev);
    std::copy (cuts.hpIn, cuts.hpIn + numCutStages, hpInPrev);
    std::copy (cuts.hpOut, cuts.hpOut + numCutStages, hpOutPrev);
    std::copy (cuts.lpOut, cuts.lpOut + numCutStages, lpOutPrev);
    std::copy (coeffs.zeroSum, coeffs.zeroSum + numTiltSections, zeroSum);
    std::copy (coeffs.zeroDiff, coeffs.zeroDiff + numTiltSections, zeroDiff);
    std::copy (coeffs.sectionGain, coeffs.sectionGain + numTiltSections, sectionGain);
    loudness = coeffs.loudness;
    toneCached = toneOfCoeffs;
    hpScale = hpS; hpDecay = hpD; lpCoeff = lpC; lpDecay = lpD;
    lowCutCached = lowCutOfCoeffs;
    highCutCached = highCutOfCoeffs;
}
