#pragma once

#include <algorithm>
#include <cmath>

/** The kernel's ten control values, in its units, with its defaults. */
struct ReferenceControls
{
    float gate = 0.0f, gain = 0.5f, attack = 0.005f, release = 0.002f, tone = 0.0f;
    float alphaSmooth = 0.999f, lowCutFreq = 200.0f, lowCutOrder = 0.0f;
    float highCutFreq = 2000.0f, highCutOrder = 0.0f;
};

/** A literal per-sample statement of the noise kernel's chain, used as the reference for the
    kernel's tests and benchmark. Every tilt coefficient and the normalisation are evaluated again
    on every sample. Instantiated with float it must give the kernel's bits exactly; with double
    it is the golden model the kernel is checked against with a tolerance. */
template <typename T>
class ReferenceChain
{
public:
    using Controls = ReferenceControls;

    explicit ReferenceChain (int rate) : rateGiven (rate)
    {
        f = T (std::clamp (rate, 1, 1536000)); // the kernel's own limits
        halfStep = T (3.14159274) / f;
        cornerLimit = T (0.45) * f;
        c = T (1) / tanT (T (0.5) / f);
        X = T (62.831852) / f;

        const T A[12] = { T (62.831852), T (117.73542), T (220.614685), T (413.391632),
                          T (774.620422), T (1451.49731), T (2719.84082), T (5096.48535),
                          T (9549.88281), T (17894.7363), T (33531.4688), T (62831.8516) };

        // Pole tangent arguments held at 0.46 pi; q2 is the squared ratio of the unheld pole
        // frequency to Nyquist.
        for (int k = 0; k < 12; ++k)
        {
            const T arg = A[k] / f;
            poleT[k] = tanT (std::min (arg, T (1.44513262)));
            const T q = arg / T (1.57079633);
            q2[k] = q * q;
        }

        K = T (125.663704) / poleT[0];

        for (int k = 0; k < 12; ++k)
        {
            const T p = K * poleT[k];
            invPPlusC[k] = T (1) / (p + c);
            pMinusC[k] = p - c;
        }

        // DC blockers: the corner and the gain at Nyquist of their 48 kHz values.
        dcPole = powT (T (0.995), T (48000) / f);
        const T scale = (T (1) + dcPole) / (T (1) + T (0.995));
        dcGain1 = T (0.665) * scale;
        dcGain2 = T (0.9975) * scale;

        tMin = T (1) / (T (0.0010005003) * f);
        envStep = 1.0 / (double) f;
    }

    Controls controls;

    /** Back to the state of a new chain; the smoothers start at the controls' values next time. */
    void clear()
    {
        const Controls kept = controls;
        *this = ReferenceChain (rateGiven);
        controls = kept;
    }

    /** Renders count samples; the controls are read once, at the start. */
    void render (int count, const float* input, T* output)
    {
        const Controls k = controls;

        if (count <= 0)
            return;

        // After a clear the smoothers start where their controls are.
        if (pending)
        {
            g = T (k.gain);
            fl = T (k.highCutFreq);
            fh = T (k.lowCutFreq);
            t = T (k.tone);
            pending = false;
        }

        const T gIn = T (0.001) * T (k.gain);
        const T lIn = T (0.001) * T (k.highCutFreq);
        const T hIn = T (0.001) * T (k.lowCutFreq);

        // The envelope runs in double: its pole and step from the exact exponential.
        const T time = std::max (std::trunc (k.gate) != 0.0f ? T (k.attack) : T (k.release), tMin);
        const double ratio = envStep / ((double) time * 0.14471779);
        const double P = std::exp (-ratio);
        const double eIn = (double) k.gate * -std::expm1 (-ratio);
        const T tIn = (T (1) - T (k.alphaSmooth)) * T (k.tone);

        bool hpOn[4], lpOn[4];

        for (int j = 1; j <= 4; ++j)
        {
            hpOn[j - 1] = T (k.lowCutOrder) - T (j - 1) > T (0);
            lpOn[j - 1] = T (k.highCutOrder) - T (j - 1) > T (0);
        }

        for (int n = 0; n < count; ++n)
        {
            g = T (0.999) * g + gIn;
            fl = T (0.999) * fl + lIn;
            fh = T (0.999) * fh + hIn;
            e = P * e + eIn;

            const T x = T (e) * T (input[n]);
            d1 = dcGain1 * (x - xPrev) + dcPole * d1;
            xPrev = x;

            t = T (k.alphaSmooth) * t + tIn;
            const T a = t / T (2);

            // Rising: prewarped zeros. Falling: each zero placed so that its section's gain at
            // Nyquist is the analog shelf's there.
            const T rho = powT (T (1.87381744), -a);
            T s = d1;

            for (int i = 0; i < 12; ++i)
            {
                const T z = t > T (0) ? tanT (std::min (powT (T (1.87381744), T (i) - a) * X, T (1.44513262)))
                                      : poleT[i] * rho * sqrtT ((T (1) + q2[i]) / (T (1) + rho * rho * q2[i]));
                const T b = K * z;
                const T u = ((b + c) * s + (b - c) * sPrev[i] - pMinusC[i] * uPrev[i]) * invPPlusC[i];
                sPrev[i] = s;
                uPrev[i] = u;
                s = (poleT[i] / z) * u;
            }

            const T G = t > T (0) ? expT (T (4.28) * t)
                                  : T (0.1984) * expT (T (0.7196) * t) + T (0.8016) * expT (T (2.633) * t);
            const T v = s / G;
            d2 = dcGain2 * (v - vPrev) + dcPole * d2;
            vPrev = v;

            // Each stage at half power at its cut-off, which is held at 0.45 x rate: the high-pass
            // bilinear, the low-pass (no zero) solved for it; with t = tan (pi f / rate).
            const T th = tanT (std::min (std::max (fh, T (0)), cornerLimit) * halfStep);
            const T wh = T (2) * th / (T (1) + th);
            T y = d2;

            for (int j = 0; j < 4; ++j)
            {
                const T in = hpOn[j] ? y : T (0);
                hpY[j] = T (0.5) * (T (2) - wh) * (in - hpS[j]) + (T (1) - wh) * hpY[j];
                hpS[j] = in;

                if (hpOn[j])
                    y = hpY[j];
            }

            const T tl = tanT (std::min (std::max (fl, T (0)), cornerLimit) * halfStep);
            const T wl = T (2) * tl * (sqrtT (T (1) + T (2) * tl * tl) - tl) / (T (1) + tl * tl);

            for (int j = 0; j < 4; ++j)
            {
                const T in = lpOn[j] ? y : T (0);
                lpY[j] = wl * in + (T (1) - wl) * lpY[j];

                if (lpOn[j])
                    y = lpY[j];
            }

            output[n] = g * y;
        }
    }

private:
    static float tanT (float v) { return tanf (v); }
    static double tanT (double v) { return std::tan (v); }
    static float powT (float b, float e) { return powf (b, e); }
    static double powT (double b, double e) { return std::pow (b, e); }
    static float expT (float v) { return expf (v); }
    static float sqrtT (float v) { return sqrtf (v); }
    static double sqrtT (double v) { return std::sqrt (v); }
    static double expT (double v) { return std::exp (v); }

    int rateGiven;
    T f {}, halfStep {}, cornerLimit {}, c {}, X {}, K {}, tMin {}, dcPole {}, dcGain1 {}, dcGain2 {};
    T poleT[12] {}, q2[12] {}, invPPlusC[12] {}, pMinusC[12] {};
    double envStep {};

    bool pending = true;
    double e {};
    T g {}, fl {}, fh {}, xPrev {}, d1 {}, t {}, vPrev {}, d2 {};
    T sPrev[12] {}, uPrev[12] {}, hpS[4] {}, hpY[4] {}, lpY[4] {};
};
