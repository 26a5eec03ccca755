#include "panels/CRVAboutPage.h"

#include "controls/CRVEditorTables.h"
#include "panels/CRVLogo.h"

CRVAboutPage::CRVAboutPage()
{
    const juce::String titleText = juce::String ("Corvane") + " " + "HissGarden";
    const juce::String versionText = juce::String ("v") + "1.0.0";
    // The escaped bytes are read as UTF-8, so the symbol arrives as one character.
    const juce::String copyrightText = juce::String (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 Corvane"));

    titleLabel = std::make_unique<juce::Label> ("title", titleText);
    versionLabel = std::make_unique<juce::Label> ("version", versionText);
    copyrightLabel = std::make_unique<juce::Label> ("copyright", copyrightText);

    for (auto* label : { titleLabel.get(), versionLabel.get(), copyrightLabel.get() })
        label->setJustificationType (juce::Justification::centred);

    titleLabel->setFont (juce::Font (25.0f, juce::Font::bold));

    logo = std::make_unique<CRVLogo>();
    logo->getDrawable().setFill (SILKSCREEN_COLOUR);

    for (auto* label : { titleLabel.get(), versionLabel.get(), copyrightLabel.get() })
        label->setColour (juce::Label::textColourId, SILKSCREEN_COLOUR);

    addAndMakeVisible (*titleLabel);
    addAndMakeVisible (*versionLabel);
    addAndMakeVisible (*copyrightLabel);
    addAndMakeVisible (*logo);
}

CRVAboutPage::~CRVAboutPage() = default;

void CRVAboutPage::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CRVAboutPage::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (100);
    area.removeFromRight (100);
    area.removeFromBottom (20);
    // For example, at height 400, 380 pixels remain after the bottom margin, so 140 come off the
    // top; the logo band then spans 140 to 240 and the version 240 to 280.
    area.removeFromTop (area.getHeight() / 2 - 50);

    const auto logoArea = area.removeFromTop (100);
    // The logo is inset 120 pixels on each side and stretched 15 pixels past both band edges; jmax
    // keeps its width at zero when the band is under 240 pixels wide.
    logo->setBounds (logoArea.getX() + 120, logoArea.getY() - 15,
                     juce::jmax (0, logoArea.getWidth() - 240), logoArea.getHeight() + 30);

    versionLabel->setBounds (area.removeFromTop (40));
    // Measured from the whole component, so it overlaps the 20-pixel margin taken from area.
    copyrightLabel->setBounds (getLocalBounds().removeFromBottom (50));
}
