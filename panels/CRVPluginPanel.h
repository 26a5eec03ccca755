#pragma once

#include "panels/CRVPanelBase.h"

#include <memory>

class CRVPluginLookAndFeel;
class CRVSectionPanel;
class MainSection;
class MasterSection;

/** The editor's body: a radial gradient under a fixed noise texture, the MAIN section on the
    left and the framed MASTER section on the right. */
class CRVPluginPanel : public CRVPanelBase
{
public:
    explicit CRVPluginPanel (CRVHissGardenAudioProcessor* processorToUse);
    ~CRVPluginPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The texture for a panel of the given size: black at alpha 0.02 to 0.05 per pixel, drawn
        from a generator seeded with 42, column by column; a null image for an empty size. */
    static juce::Image makeNoiseTexture (int width, int height);

    /** Width of the MASTER column for a panel of the given size. */
    static int masterColumnWidth (int width, int height) noexcept;

    MainSection& getMainSection() noexcept { return *mainSection; }
    MasterSection& getMasterSection() noexcept { return *masterSection; }
    CRVSectionPanel& getSectionPanel() noexcept { return *sectionPanel; }
    const juce::Image& getNoiseImage() const noexcept { return noiseImage; }

private:
    std::unique_ptr<MainSection> mainSection;
    std::unique_ptr<MasterSection> masterSection;
    std::unique_ptr<CRVSectionPanel> sectionPanel;
    juce::Image noiseImage;
    std::unique_ptr<CRVPluginLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPluginPanel)
};
