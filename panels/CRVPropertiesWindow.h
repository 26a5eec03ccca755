#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CRVAboutPage;

/** The "About" desktop window; closing it only hides it. */
class CRVPropertiesWindow : public juce::DocumentWindow
{
public:
    /** Builds the window 600 x 400 around its About page, centred on the screen and hidden;
        with addToDesktop false its owner puts it on the desktop when it is first shown. */
    CRVPropertiesWindow (const juce::String& name, juce::Colour backgroundColour,
                         int buttonsWanted, bool addToDesktop = true);
    ~CRVPropertiesWindow() override;

    void closeButtonPressed() override;

    /** The page shown in the window. */
    CRVAboutPage& getAboutPage() noexcept { return *aboutPage; }

private:
    std::unique_ptr<CRVAboutPage> aboutPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPropertiesWindow)
};
