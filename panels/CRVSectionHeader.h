#pragma once

#include "panels/CRVPanelBase.h"

#include <memory>

/** Colours of a section header's title: dark text on no background, no outline. */
class CRVSectionButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CRVSectionButtonLookAndFeel();
};

/** The title bar above a section: its title centred in the panels' bold font. */
class CRVSectionHeader : public CRVPanelBase
{
public:
    CRVSectionHeader (CRVHissGardenAudioProcessor* processorToUse, const juce::String& title);
    ~CRVSectionHeader() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The title label. */
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }

private:
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<CRVSectionButtonLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVSectionHeader)
};
