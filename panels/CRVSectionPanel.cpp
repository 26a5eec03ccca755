/*
 * Frames one section under a header titled with the section's getTitle. The section is shown as a
 * child but never deleted here, since the destructor resets only the header. The header's height
 * follows the parent's height, so layout reruns whenever the hierarchy changes.
 */
#include "panels/CRVSectionPanel.h"

#include "controls/CRVEditorTables.h"
#include "panels/CRVSectionHeader.h"

CRVSectionPanel::CRVSectionPanel (CRVHissGardenAudioProcessor* processorToUse, juce::Component* sectionToFrame)
    : CRVPanelBase (processorToUse), section (sectionToFrame)
{
    // With no section the header gets an empty title.
    header = std::make_unique<CRVSectionHeader> (processorToUse, section != nullptr ? section->getTitle() : juce::String());
    addAndMakeVisible (*header);

    if (section != nullptr)
        addAndMakeVisible (*section);
}

CRVSectionPanel::~CRVSectionPanel()
{
    header.reset();
}

void CRVSectionPanel::paint (juce::Graphics& g)
{
    CRVPanelBase::paint (g);
    g.setColour (SHADE_COLOUR);
    g.drawRect (getLocalBounds().toFloat(), 1.5f);
}

void CRVSectionPanel::resized()
{
    // The header's height follows the plug-in panel; until the panel has one, there is nothing to lay out.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    // A 250 px parent gives a 27 px header; jmin keeps it within the panel's own height.
    const auto headerHeight = juce::jmin (h, parent->getHeight() / 9);

    header->setBounds (0, 0, w, headerHeight);

    if (section != nullptr)
        section->setBounds (0, headerHeight, w, h - headerHeight);
}

void CRVSectionPanel::parentHierarchyChanged()
{
    resized();
}
