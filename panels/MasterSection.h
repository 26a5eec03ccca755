#pragma once

#include "panels/CRVPanelBase.h"

#include <memory>

class CRVParameterSlider;
class CRVParameterToggleButton;
class CRVVUMeter;

/** The right section of the body: Gate, Level, the ENVELOPE box with Attack and Release, and the level meter. */
class MasterSection : public CRVPanelBase
{
public:
    explicit MasterSection (CRVHissGardenAudioProcessor* processorToUse);
    ~MasterSection() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** Bounds of the section's children for a section of W x H in a plug-in panel P wide,
        under a section header hh high. */
    struct Layout
    {
        juce::Rectangle<int> meter, envelopeBox, envelopeLabel, attack, release, gate, level;
        int envelopeCornerSize = 0;
        int labelFontHeight = 0;
    };

    static Layout computeLayout (int width, int height, int pluginPanelWidth, int headerHeight);

    CRVParameterToggleButton& getGateToggle() noexcept { return *gateToggle; }
    CRVParameterSlider& getLevelKnob() noexcept { return *levelKnob; }
    CRVParameterSlider& getAttackKnob() noexcept { return *attackKnob; }
    CRVParameterSlider& getReleaseKnob() noexcept { return *releaseKnob; }
    CRVVUMeter& getLevelMeter() noexcept { return *levelMeter; }
    juce::Label& getEnvelopeLabel() noexcept { return *envelopeLabel; }
    juce::Rectangle<int> getEnvelopeBox() const noexcept { return envelopeBox; }

private:
    std::unique_ptr<CRVParameterToggleButton> gateToggle;
    std::unique_ptr<CRVParameterSlider> levelKnob;
    std::unique_ptr<CRVParameterSlider> attackKnob;
    std::unique_ptr<CRVParameterSlider> releaseKnob;
    std::unique_ptr<CRVVUMeter> levelMeter;
    std::unique_ptr<juce::Label> envelopeLabel;
    juce::Rectangle<int> envelopeBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSection)
};
