#pragma once

#include "kernel/PathBuilder.h"
#include "kernel/UI.h"

#include <map>
#include <string>

/** Maps control paths and bare labels to the kernel's control slots, so controls can be set by name. */
class MapUI : public UI, public PathBuilder
{
public:
    MapUI() = default;
    ~MapUI() override = default;

    void openTabBox (const char* label) override;
    void openHorizontalBox (const char* label) override;
    void openVerticalBox (const char* label) override;
    void closeBox() override;

    void addButton (const char* label, float* zone) override;
    void addCheckButton (const char* label, float* zone) override;
    void addVerticalSlider (const char* label, float* zone, float init, float min, float max, float step) override;
    void addHorizontalSlider (const char* label, float* zone, float init, float min, float max, float step) override;
    void addNumEntry (const char* label, float* zone, float init, float min, float max, float step) override;
    void addHorizontalBargraph (const char* label, float* zone, float min, float max) override;
    void addVerticalBargraph (const char* label, float* zone, float min, float max) override;
    void addSoundfile (const char* label, const char* filename, Soundfile** sfZone) override;
    void declare (float* zone, const char* key, const char* val) override;

    /** Writes value into the control named by its full path or, failing that, its bare label;
        an unknown name is ignored. */
    void setControlValue (const std::string& name, float value);

    /** The slot that setControlValue (name, ...) writes, or nullptr for an unknown name. */
    float* getControlSlot (const std::string& name) const;

    /** The recorded full paths, for inspection. */
    const std::map<std::string, float*>& getPathMap() const noexcept { return pathMap; }
    /** The recorded bare labels, for inspection. */
    const std::map<std::string, float*>& getLabelMap() const noexcept { return labelMap; }

private:
    void addControl (const char* label, float* zone);

    std::map<std::string, float*> pathMap;
    std::map<std::string, float*> labelMap;
};
