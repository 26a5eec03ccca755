#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CRVHeaderLookAndFeel;

/** The vector logo; a right click opens a menu of the maker's web links. */
class CRVLogo : public juce::Component
{
public:
    /** Opens an address; the default hands it to the user's web browser. */
    using LinkLauncher = std::function<void (const juce::URL&)>;

    CRVLogo();
    ~CRVLogo() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The drawn outline; its owner may change its fill. */
    juce::DrawablePath& getDrawable() noexcept { return *logoDrawable; }

    /** The link menu, in the order it is shown. */
    const juce::PopupMenu& getLinkMenu() const noexcept { return *linkMenu; }

    /** The six link addresses, in menu order. */
    static const juce::StringArray& getLinkAddresses();

    /** Replaces the way every logo opens a link (tests); an empty function restores the browser. */
    static void setLinkLauncher (LinkLauncher launcher);

private:
    std::unique_ptr<juce::DrawablePath> logoDrawable;
    std::unique_ptr<juce::PopupMenu> linkMenu;
    std::unique_ptr<CRVHeaderLookAndFeel> menuLookAndFeel;
    juce::URL websiteURL, facebookURL, twitterURL, instagramURL, youtubeURL, soundcloudURL;
    bool menuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVLogo)
};
