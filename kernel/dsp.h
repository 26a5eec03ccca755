#pragma once

#include "kernel/UI.h"

/** Abstract base of a signal-processing kernel. */
class dsp
{
public:
    virtual ~dsp() = default;

    /** Declares the kernel's boxes and controls to ui. */
    virtual void buildUserInterface (UI* ui) = 0;
    /** Prepares the kernel for sampleRate: constants, control defaults, cleared state. */
    virtual void init (int sampleRate) = 0;
    /** Same as init. */
    virtual void instanceInit (int sampleRate) = 0;
    /** Computes everything that depends on the sample rate only. */
    virtual void instanceConstants (int sampleRate) = 0;
    /** Writes every control's default value. */
    virtual void instanceResetUserInterface() = 0;
    /** Zeroes the signal state without touching controls or constants. */
    virtual void instanceClear() = 0;
    /** Renders count samples from inputs into outputs. */
    virtual void compute (int count, float** inputs, float** outputs) = 0;
};
