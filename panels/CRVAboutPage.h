#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CRVLogo;

/** The content of the About window: the logo, the version and the copyright line. */
class CRVAboutPage : public juce::Component
{
public:
    CRVAboutPage();
    ~CRVAboutPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The page's logo, drawn white. */
    CRVLogo& getLogo() noexcept { return *logo; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getVersionLabel() noexcept { return *versionLabel; }
    juce::Label& getCopyrightLabel() noexcept { return *copyrightLabel; }

private:
    std::unique_ptr<CRVLogo> logo;
    std::unique_ptr<juce::Label> titleLabel, versionLabel, copyrightLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVAboutPage)
};
