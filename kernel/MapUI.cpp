/*
 * Records each control's slot under its full box path and under its bare label as the kernel
 * declares its controls, so setControlValue can find it by either name. Opening a box pushes its
 * label onto the path and closing it pops the label.
 */
#include "kernel/MapUI.h"

void MapUI::openTabBox (const char* label)        { pushLabel (label); }
void MapUI::openHorizontalBox (const char* label) { pushLabel (label); }
void MapUI::openVerticalBox (const char* label)   { pushLabel (label); }
void MapUI::closeBox()                            { popLabel(); }

void MapUI::addButton (const char* label, float* zone)      { addControl (label, zone); }
void MapUI::addCheckButton (const char* label, float* zone) { addControl (label, zone); }

void MapUI::addVerticalSlider (const char* label, float* zone, float, float, float, float)   { addControl (label, zone); }
void MapUI::addHorizontalSlider (const char* label, float* zone, float, float, float, float) { addControl (label, zone); }
void MapUI::addNumEntry (const char* label, float* zone, float, float, float, float)         { addControl (label, zone); }

void MapUI::addHorizontalBargraph (const char* label, float* zone, float, float) { addControl (label, zone); }
void MapUI::addVerticalBargraph (const char* label, float* zone, float, float)   { addControl (label, zone); }

// Sound files and annotations leave no entry.
void MapUI::addSoundfile (const char*, const char*, Soundfile**) {}
void MapUI::declare (float*, const char*, const char*) {}

void MapUI::addControl (const char* label, float* zone)
{
    // Two controls with the same label in different boxes keep distinct paths, but the later one
    // takes over the bare label.
    pathMap[buildPath (label)] = zone;
    labelMap[label] = zone;
}

void MapUI::setControlValue (const std::string& name, float value)
{
    if (auto* slot = getControlSlot (name))
        *slot = value;
}

float* MapUI::getControlSlot (const std::string& name) const
{
    // A full path wins over a bare label that happens to be spelled the same.
    if (auto it = pathMap.find (name); it != pathMap.end())
        return it->second;

    if (auto it = labelMap.find (name); it != labelMap.end())
        return it->second;

    return nullptr;
}
