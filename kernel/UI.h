#pragma once

struct Soundfile;

/** The control-declaration interface a kernel describes its boxes and controls to. */
template <typename REAL>
class UIReal
{
public:
    virtual ~UIReal() = default;

    /** Opens a tab box; its label becomes part of the paths of the controls inside. */
    virtual void openTabBox (const char* label) = 0;
    /** Opens a horizontal box. */
    virtual void openHorizontalBox (const char* label) = 0;
    /** Opens a vertical box. */
    virtual void openVerticalBox (const char* label) = 0;
    /** Closes the innermost open box. */
    virtual void closeBox() = 0;

    /** Declares a momentary button whose value lives at zone. */
    virtual void addButton (const char* label, REAL* zone) = 0;
    /** Declares a toggle whose value lives at zone. */
    virtual void addCheckButton (const char* label, REAL* zone) = 0;
    /** Declares a vertical slider. */
    virtual void addVerticalSlider (const char* label, REAL* zone, REAL init, REAL min, REAL max, REAL step) = 0;
    /** Declares a horizontal slider. */
    virtual void addHorizontalSlider (const char* label, REAL* zone, REAL init, REAL min, REAL max, REAL step) = 0;
    /** Declares a number entry. */
    virtual void addNumEntry (const char* label, REAL* zone, REAL init, REAL min, REAL max, REAL step) = 0;

    /** Declares a horizontal display of the value at zone. */
    virtual void addHorizontalBargraph (const char* label, REAL* zone, REAL min, REAL max) = 0;
    /** Declares a vertical display of the value at zone. */
    virtual void addVerticalBargraph (const char* label, REAL* zone, REAL min, REAL max) = 0;

    /** Declares a sound file input. */
    virtual void addSoundfile (const char* label, const char* filename, Soundfile** sfZone) = 0;

    /** Attaches a key/value annotation to the control at zone (or to the next box when zone is null). */
    virtual void declare (REAL* zone, const char* key, const char* val) = 0;
};

/** The single-precision control-declaration interface used by the kernel. */
class UI : public UIReal<float>
{
public:
    ~UI() override = default;
};
