#include "panels/CRVLogo.h"

#include "controls/CRVEditorTables.h"
#include "panels/CRVHeaderLookAndFeel.h"
#include "panels/CRVLogoPathData.h"

namespace
{
CRVLogo::LinkLauncher& linkLauncher()
{
    static CRVLogo::LinkLauncher launcher;
    return launcher;
}

void openLink (const juce::URL& url)
{
    if (auto& launcher = linkLauncher())
        launcher (url);
    else
        url.launchInDefaultBrowser();
}
} // namespace

const juce::StringArray& CRVLogo::getLinkAddresses()
{
    static const juce::StringArray addresses {
        "https://www.corvane.example/",
        "https://www.facebook.com/corvane",
        "https://twitter.com/",
        "https://www.instagram.com/corvane/",
        "https://www.youtube.com/c/corvane/about",
        "https://soundcloud.com/corvane"
    };
    return addresses;
}

void CRVLogo::setLinkLauncher (LinkLauncher launcher)
{
    linkLauncher() = std::move (launcher);
}

CRVLogo::CRVLogo()
{
    const auto& addresses = getLinkAddresses();
    websiteURL = juce::URL (addresses[0]);
    facebookURL = juce::URL (addresses[1]);
    twitterURL = juce::URL (addresses[2]);
    instagramURL = juce::URL (addresses[3]);
    youtubeURL = juce::URL (addresses[4]);
    soundcloudURL = juce::URL (addresses[5]);

    logoDrawable = std::make_unique<juce::DrawablePath>();
    juce::Path outline;
    outline.loadPathFromData (CRVLogoPathData::pathData, sizeof (CRVLogoPathData::pathData));
    logoDrawable->setPath (outline);
    logoDrawable->setFill (SHADE_COLOUR.darker (0.4f));

    menuLookAndFeel = std::make_unique<CRVHeaderLookAndFeel>();
    linkMenu = std::make_unique<juce::PopupMenu>();

    // Each action holds its own copy of the address: it runs after the menu has closed, possibly
    // after this logo has gone.
    const auto addLink = [this] (const juce::String& text, const juce::URL& url)
    {
        linkMenu->addItem (text, [url] { openLink (url); });
    };

    addLink ("Visit Website", websiteURL);
    linkMenu->addSeparator();
    addLink ("Visit Facebook", facebookURL);
    addLink ("Visit Twitter", twitterURL);
    addLink ("Visit Instagram", instagramURL);
    addLink ("Visit Youtube", youtubeURL);
    addLink ("Visit SoundCloud", soundcloudURL);

    linkMenu->setLookAndFeel (menuLookAndFeel.get());
}

CRVLogo::~CRVLogo()
{
    // A menu still open would outlive its look-and-feel and the editor it belongs to.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();

    linkMenu->setLookAndFeel (nullptr);
}

void CRVLogo::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        return;

    // The menu runs a modal loop, during which the host may close the editor and delete this logo.
    juce::Component::SafePointer<CRVLogo> safeThis (this);
    menuShowing = true;
    linkMenu->show();

    if (safeThis != nullptr)
        safeThis->menuShowing = false;
}

void CRVLogo::paint (juce::Graphics& g)
{
    logoDrawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void CRVLogo::resized()
{
}
