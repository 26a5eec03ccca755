#pragma once

#include "panels/CRVPanelBase.h"

/**
    The editor's root panel: the header on top, the footer at the bottom and the plug-in panel
    (the body) between them.

    While it exists the editor's status widgets are registered with the processor's widget
    registry; its destructor sets those entries back to null.
*/
class CRVMainPanel : public CRVPanelBase
{
public:
    /** Builds the body, the footer and the header, in this order. */
    explicit CRVMainPanel (CRVHissGardenAudioProcessor* processorToUse);
    ~CRVMainPanel() override;

    /** Stacks the header, body and footer over the panel's size. */
    void resized() override;

    /** Bounds of the three strips for a panel of the given size. */
    struct Layout
    {
        juce::Rectangle<int> header, body, footer;
    };

    /** Header trunc(height / 6.5) high (at most the height), footer 20 high (at most the rest), body between. */
    static Layout computeLayout (int width, int height);

private:
    // Each strip is made by its own panel class; until it is built its area stays empty.
    // Declared header, footer, body, so the body goes first when the panel is destroyed.

    /** Top strip: the preset display and the preset commands (CRVTopPanel). */
    std::unique_ptr<juce::Component> header;

    /** Bottom strip: help text, panic/CPU meter, undo and redo (CRVBottomPanel). */
    std::unique_ptr<juce::Component> footer;

    /** Everything between: the MAIN and MASTER sections (CRVPluginPanel). */
    std::unique_ptr<juce::Component> body;

    void buildBody();
    void buildFooter();
    void buildHeader();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVMainPanel)
};
