#pragma once

#include "panels/CRVPanelBase.h"

#include <memory>

class CRVSectionHeader;

/** Frames a section under a title bar that reads the section's title. */
class CRVSectionPanel : public CRVPanelBase
{
public:
    /** The section stays owned by the caller; the panel only shows it. */
    CRVSectionPanel (CRVHissGardenAudioProcessor* processorToUse, juce::Component* sectionToFrame);
    ~CRVSectionPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    CRVSectionHeader& getHeader() noexcept { return *header; }

private:
    std::unique_ptr<CRVSectionHeader> header;
    juce::Component* section = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVSectionPanel)
};
