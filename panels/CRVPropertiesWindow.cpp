#include "panels/CRVPropertiesWindow.h"

#include "panels/CRVAboutPage.h"

CRVPropertiesWindow::CRVPropertiesWindow (const juce::String& name, juce::Colour backgroundColour,
                                          int buttonsWanted, bool addToDesktop)
    : juce::DocumentWindow (name, backgroundColour, buttonsWanted, addToDesktop)
{
    setResizable (false, false);

    // The window only shows the page; this object alone deletes it, so the window's own
    // content clean-up can never delete it a second time.
    aboutPage = std::make_unique<CRVAboutPage>();
    setContentNonOwned (aboutPage.get(), false);

    setSize (600, 400);

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        setCentreRelative (0.5f, 0.5f);

    setVisible (false);
}

CRVPropertiesWindow::~CRVPropertiesWindow()
{
    clearContentComponent();
    aboutPage.reset();
}

void CRVPropertiesWindow::closeButtonPressed()
{
    setVisible (false);
}
