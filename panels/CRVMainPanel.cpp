#include "panels/CRVMainPanel.h"

#include "panels/CRVBottomPanel.h"
#include "panels/CRVPluginPanel.h"
#include "panels/CRVTopPanel.h"
#include "processor/PluginProcessor.h"
#include "state/CRVControllerManager.h"

CRVMainPanel::CRVMainPanel (CRVHissGardenAudioProcessor* processorToUse)
    : CRVPanelBase (processorToUse)
{
    // The body's controls, then the footer (help label, UNDO, REDO), then the header (preset
    // box, SAVE) register themselves in the widget registry; the header, added last, lies in front.
    buildBody();
    buildFooter();
    buildHeader();

    // Nominal size; the editor's layout replaces it at once.
    setSize (500, 326);
}

CRVMainPanel::~CRVMainPanel()
{
    // No processor-side code may reach a widget of a closed editor.
    if (processor != nullptr && processor->controllerManager != nullptr)
    {
        auto& registry = *processor->controllerManager;
        registry.helpLabel = nullptr;
        registry.undoButton = nullptr;
        registry.redoButton = nullptr;
        registry.presetBox = nullptr;
        registry.saveButton = nullptr;
    }

    body.reset();
    footer.reset();
    header.reset();
}

//==============================================================================
void CRVMainPanel::buildBody()
{
    // The plug-in panel: every parameter control registers itself as it is built.
    body = std::make_unique<CRVPluginPanel> (processor);
    addAndMakeVisible (*body);
}

//==============================================================================
void CRVMainPanel::buildFooter()
{
    // The bottom panel: sets the help label, UNDO and REDO entries of the registry.
    footer = std::make_unique<CRVBottomPanel> (processor);
    addAndMakeVisible (*footer);
}

//==============================================================================
void CRVMainPanel::buildHeader()
{
    // The top panel: its preset display sets the preset box entry, then the header sets SAVE.
    header = std::make_unique<CRVTopPanel> (processor);
    addAndMakeVisible (header.get());
}

//==============================================================================
CRVMainPanel::Layout CRVMainPanel::computeLayout (int width, int height)
{
    const int headerHeight = juce::jmin (height, (int) ((double) height / 6.5));
    const int rest = height - headerHeight;
    const int footerHeight = juce::jmin (rest, 20);

    return { { 0, 0, width, headerHeight },
             { 0, headerHeight, width, rest - footerHeight },
             { 0, height - footerHeight, width, footerHeight } };
}

void CRVMainPanel::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight());

    if (header != nullptr)
        header->setBounds (layout.header);

    if (footer != nullptr)
        footer->setBounds (layout.footer);

    if (body != nullptr)
        body->setBounds (layout.body);
}
