/*
 * Builds the editor's body and splits it into two columns. The constructor installs the body
 * look-and-feel, then creates the MAIN section, the MASTER section and the section panel that
 * frames MASTER. resized rebuilds the noise texture at the new size and gives the right column,
 * sized by masterColumnWidth, to the framed MASTER section and the rest to MAIN. paint draws a
 * radial gradient and then stretches the texture over it. The destructor drops the look-and-feel
 * and detaches MASTER from its frame before the owners are reset.
 */
#include "panels/CRVPluginPanel.h"

#include "controls/CRVEditorTables.h"
#include "panels/CRVPluginLookAndFeel.h"
#include "panels/CRVSectionPanel.h"
#include "panels/MainSection.h"
#include "panels/MasterSection.h"

CRVPluginPanel::CRVPluginPanel (CRVHissGardenAudioProcessor* processorToUse)
    : CRVPanelBase (processorToUse)
{
    // Created before any child, so every control of the body is built under it.
    lookAndFeel = std::make_unique<CRVPluginLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    mainSection = std::make_unique<MainSection> (processorToUse);
    masterSection = std::make_unique<MasterSection> (processorToUse);
    sectionPanel = std::make_unique<CRVSectionPanel> (processorToUse, masterSection.get());

    addAndMakeVisible (*mainSection);
    addAndMakeVisible (*sectionPanel);

    // Both sections exist by now, so the resized this triggers can lay them out and build the
    // texture.
    setSize (500, 250);
}

CRVPluginPanel::~CRVPluginPanel()
{
    // Children are told to stop using the look-and-feel before the object is destroyed, so none
    // keeps a pointer to a deleted one.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    noiseImage = {};

    // The section panel only frames the MASTER section; take it out before either goes.
    sectionPanel->removeChildComponent (masterSection.get());
    sectionPanel.reset();
    masterSection.reset();
    mainSection.reset();
}

juce::Image CRVPluginPanel::makeNoiseTexture (int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random;
    // A fixed seed gives the same texture for the same size on every resize and every run.
    random.setSeed (42);

    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixelAt (x, y, juce::Colours::black.withAlpha (random.nextFloat() * 0.03f + 0.02f));

    return image;
}

int CRVPluginPanel::masterColumnWidth (int width, int height) noexcept
{
    // For 500 x 250 the width is 5 + 125 = 130; jmin keeps the column no wider than the panel.
    return juce::jmin (width, width / 100 + height / 2);
}

void CRVPluginPanel::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    g.setGradientFill (juce::ColourGradient (PRIMARY_COLOUR, centre.x, centre.y,
                                             BACKGROUND_GRAD, -100.0f, 0.0f, true));
    g.fillAll();

    // Before the first resized the image is null and only the gradient shows.
    if (noiseImage.isValid())
        g.drawImage (noiseImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void CRVPluginPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    noiseImage = makeNoiseTexture (w, h);

    const auto m = masterColumnWidth (w, h);
    // MASTER sits at the right edge; MAIN takes the remaining width from x = 0.
    sectionPanel->setBounds (w - m, 0, m, h);
    mainSection->setBounds (0, 0, w - m, h);
}
