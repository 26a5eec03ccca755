/*
 * Builds the editor's footer: a help label, UNDO and REDO draw buttons and a PANIC button, whose
 * inner buttons all report clicks to this panel. The label and the two inner buttons are handed to
 * the controller manager, which writes history names into them through showHistory. Undo and redo
 * first ask the processor to take the step, then refresh the preset display and those labels.
 * CRVFooterLookAndFeel gives the footer its button boxes and font and is detached from the panel
 * before it is destroyed.
 */
#include "panels/CRVBottomPanel.h"

#include "controls/CRVDrawButton.h"
#include "controls/CRVEditorTables.h"
#include "controls/CRVPanicButton.h"
#include "panels/CRVPresetDisplay.h"
#include "processor/PluginProcessor.h"
#include "resources/CRVFonts.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetIdentity.h"
#include "state/CRVPresetManager.h"


namespace
{
constexpr int undoButtonId = 11;
constexpr int redoButtonId = 13;
}

//==============================================================================
CRVFooterLookAndFeel::CRVFooterLookAndFeel()
    : buttonFont (CRVFonts::createSystemFont ("Helvetica Neue", 12.0f, juce::Font::bold))
{
    setColour (juce::ComboBox::backgroundColourId, RURColour_3);
    setColour (juce::ComboBox::outlineColourId, RURColour_2);
    setColour (juce::ComboBox::arrowColourId, RURColour_1);
    setColour (juce::ComboBox::textColourId, RURColour_1);
    setColour (juce::TextButton::buttonColourId, RURColour_1);
    setColour (juce::TextButton::textColourOnId, RURColour_1);
    setColour (juce::TextButton::textColourOffId, RURColour_1);
}

CRVFooterLookAndFeel::~CRVFooterLookAndFeel() = default;

void CRVFooterLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A disabled button keeps its fill, but its outline drops to half alpha.
    const float alphaFactor = button.isEnabled() ? 1.0f : 0.5f;
    // Inset by 1.5 pixels so the 0.5-pixel outline and the rounded corners stay inside the button.
    const auto bounds = button.getLocalBounds().toFloat().reduced (1.5f);
    constexpr float corner = 6.0f;

    // Pressed wins over hovered, which wins over the resting colour.
    g.setColour (shouldDrawButtonAsDown ? RURColour_6
                                        : shouldDrawButtonAsHighlighted ? RURColour_5 : RURColour_3);
    g.fillRoundedRectangle (bounds, corner);

    g.setColour (SILKSCREEN_COLOUR.withMultipliedAlpha (alphaFactor));
    g.drawRoundedRectangle (bounds, corner, 0.5f);
}

juce::Font CRVFooterLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return buttonFont;
}

juce::Font CRVFooterLookAndFeel::getLabelFont (juce::Label&)
{
    return buttonFont;
}

//==============================================================================
CRVBottomPanel::CRVBottomPanel (CRVHissGardenAudioProcessor* p)
    : CRVPanelBase (p),
      controllerManager (p->controllerManager.get())
{
    // Starts empty; the controller manager writes into it once registered below.
    helpLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    helpLabel->setText ({}, juce::dontSendNotification);
    helpLabel->setColour (juce::Label::textColourId, SILKSCREEN_COLOUR);
    addAndMakeVisible (*helpLabel);

    undoButton = std::make_unique<CRVDrawButton> (p, undoButtonId);
    undoButton->innerButton->addListener (this);
    addAndMakeVisible (*undoButton);

    redoButton = std::make_unique<CRVDrawButton> (p, redoButtonId);
    redoButton->innerButton->addListener (this);
    addAndMakeVisible (*redoButton);

    panicButton = std::make_unique<CRVPanicButton> (p);
    panicButton->innerButton->addListener (this);
    addAndMakeVisible (*panicButton);

    if (controllerManager != nullptr)
    {
        // The manager keeps raw pointers into widgets this panel owns.
        controllerManager->helpLabel = helpLabel.get();
        controllerManager->undoButton = undoButton->innerButton.get();
        controllerManager->redoButton = redoButton->innerButton.get();

        // A reopened editor offers the steps the history holds, with their names.
        controllerManager->showHistory();
    }

    footerLookAndFeel = std::make_unique<CRVFooterLookAndFeel>();
    // Child components without a look-and-feel of their own inherit this one from the panel.
    setLookAndFeel (footerLookAndFeel.get());

    setSize (500, 20);
}

CRVBottomPanel::~CRVBottomPanel()
{
    // Detaches the look-and-feel first: footerLookAndFeel is declared after the buttons, so it is
    // destroyed before them, and they must no longer reach it through the panel.
    setLookAndFeel (nullptr);
}

void CRVBottomPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF000000));
}

void CRVBottomPanel::resized()
{
    const int h = getHeight();
    // The rightmost h pixels stay empty. For example, at 500 by 20, bw is 37 and both margins
    // round to 0, so REDO takes 443 to 480, UNDO 406 to 443, an 18-pixel gap follows, PANIC takes
    // 351 to 388 and the help label 0 to 351.
    auto area = getLocalBounds().withRight (getWidth() - h);

    const int bw = (int) (1.85 * h);
    const int m1 = (int) (bw * 0.01);
    const int m2 = (int) (h * 0.02);

    redoButton->setBounds (area.removeFromRight (bw).reduced (m1, m2));
    undoButton->setBounds (area.removeFromRight (bw).reduced (m1, m2));
    area.removeFromRight (bw / 2);
    panicButton->setBounds (area.removeFromRight (bw).reduced (m1, m2));
    helpLabel->setBounds (area);
}

void CRVBottomPanel::buttonClicked (juce::Button* button)
{
    // Clicks are matched against the inner buttons this panel listens to; PANIC calls
    // releaseResources through the juce::AudioProcessor base.
    if (button == undoButton->innerButton.get())
        undoCallback();
    else if (button == redoButton->innerButton.get())
        redoCallback();
    else if (button == panicButton->innerButton.get())
        static_cast<juce::AudioProcessor*> (processor)->releaseResources();
}

void CRVBottomPanel::undoCallback()
{
    // When the processor takes no step, the preset display and help texts stay as they were.
    if (! processor->undoTransaction())
        return;

    // The preset display is refreshed before the history labels are rewritten.
    processor->updatePresetDisplay();
    controllerManager->showHistory (CRVControllerManager::HistoryLabel::undo);
}

void CRVBottomPanel::redoCallback()
{
    // As with undo, a failed step leaves everything unchanged.
    if (! processor->redoTransaction())
        return;

    processor->updatePresetDisplay();
    controllerManager->showHistory (CRVControllerManager::HistoryLabel::redo);
}

juce::String CRVBottomPanel::getDescription (juce::String description) const
{
    // Preset names are looked up in the processor's preset manager at call time.
    return CRVPresetIdentity::describeStep (description, *processor->presetManager);
}
