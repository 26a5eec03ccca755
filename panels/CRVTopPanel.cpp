/*
 * Builds the editor's header row: three footer buttons, the preset display, and two draw buttons,
 * all reporting to this panel as their listener. It routes INIT, SAVE and SAVE AS to the preset
 * display's command manager and handles RANDOMIZE and PROPERTIES itself. The constructor hands the
 * SAVE button to the controller manager, disabled and with the unsaved flag cleared; the
 * destructor takes it back only if it is still this panel's. RANDOMIZE sets parameters inside one
 * undo transaction, which is flushed and named only if it recorded something, and draws the two
 * cut-offs through cutOffValueForPosition.
 */
#include "panels/CRVTopPanel.h"

#include "controls/CRVDrawButton.h"
#include "controls/CRVEditorTables.h"
#include "controls/CRVFooterButtons.h"
#include "panels/CRVHeaderLookAndFeel.h"
#include "panels/CRVPresetDisplay.h"
#include "panels/CRVPropertiesWindow.h"
#include "processor/PluginProcessor.h"
#include "state/CRVApplicationCommandManager.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPropManager.h"

#include <cmath>

namespace
{
constexpr int initId = 0;
constexpr int saveId = 1;
constexpr int saveAsId = 2;
constexpr int randomizeId = 6;
constexpr int propertiesId = 8;

// Positions of the two cut-offs in the processor's parameter list.
constexpr int lowCutPosition = 5;
constexpr int highCutPosition = 6;

// Each value is its own complete begin, set, end gesture, so a host records every randomised
// parameter as a finished edit rather than an open drag.
void setParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
} // namespace

CRVTopPanel::CRVTopPanel (CRVHissGardenAudioProcessor* p)
    : CRVPanelBase (p),
      controllerManager (p->controllerManager.get()),
      propManager (p->propManager.get())
{
    initButton = std::make_unique<CRVFooterButtons> (p, initId);
    initButton->innerButton->addListener (this);
    addAndMakeVisible (initButton.get());

    saveButton = std::make_unique<CRVFooterButtons> (p, saveId);
    saveButton->innerButton->addListener (this);
    addAndMakeVisible (saveButton.get());

    saveAsButton = std::make_unique<CRVFooterButtons> (p, saveAsId);
    saveAsButton->innerButton->addListener (this);
    addAndMakeVisible (saveAsButton.get());

    presetDisplay = std::make_unique<CRVPresetDisplay> (p);
    addAndMakeVisible (presetDisplay.get());

    randomizeButton = std::make_unique<CRVDrawButton> (p, randomizeId);
    randomizeButton->innerButton->addListener (this);
    addAndMakeVisible (randomizeButton.get());

    propertiesButton = std::make_unique<CRVDrawButton> (p, propertiesId);
    propertiesButton->innerButton->addListener (this);
    addAndMakeVisible (propertiesButton.get());

    // The window centres and hides itself; read before the header has a look-and-feel, the
    // background is the framework default's. It goes onto the desktop when first shown: a
    // top-level window created while a host opens the editor can end a host that runs without
    // a window manager.
    aboutWindow = std::make_unique<CRVPropertiesWindow> ("About",
                                                         getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                         juce::DocumentWindow::closeButton,
                                                         false);

    lookAndFeel = std::make_unique<CRVHeaderLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    // The controller manager keeps a raw pointer to the inner SAVE button; a fresh header starts
    // with it disabled and with no unsaved changes recorded.
    controllerManager->saveButton = saveButton->innerButton.get();
    saveButton->innerButton->setEnabled (false);
    controllerManager->hasUnsavedChanges = false;

    p->updatePresetDisplay();

    setSize (500, 76);
}

CRVTopPanel::~CRVTopPanel()
{
    // The owned look-and-feel is destroyed with the members after this body, so the component is
    // detached from it first.
    setLookAndFeel (nullptr);

    // Another header may have installed its own button since; clearing the pointer only when it
    // still names this one leaves a newer header's button in place.
    if (controllerManager->saveButton == saveButton->innerButton.get())
        controllerManager->saveButton = nullptr;
}

//==============================================================================
void CRVTopPanel::paint (juce::Graphics& g)
{
    g.fillAll (HEADER_COLOUR);
}

void CRVTopPanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // With the default 500 by 76 size: buttonWidth 50, insetX 2, insetY 15. The three preset
    // buttons fill x 0 to 150. The display is 125 wide, starting at 187. Each icon slot is (76 +
    // 15) / 1.5 = 60, taken from the right: PROPERTIES outermost, RANDOMIZE beside it.
    const auto buttonWidth = width / 10;
    const auto insetX = (int) (buttonWidth * 0.05);
    const auto insetY = (int) (height * 0.2);

    auto area = getLocalBounds();
    initButton->setBounds (area.removeFromLeft (buttonWidth).reduced (insetX, insetY));
    saveButton->setBounds (area.removeFromLeft (buttonWidth).reduced (insetX, insetY));
    saveAsButton->setBounds (area.removeFromLeft (buttonWidth).reduced (insetX, insetY));

    presetDisplay->setBounds (juce::Rectangle<int> ((int) (width * 0.5 - (width / 4) * 0.5), 0, width / 4, height)
                                  .reduced (insetX, insetY));

    const auto iconWidth = (int) ((height + insetY) / 1.5);
    propertiesButton->setBounds (area.removeFromRight (iconWidth).reduced (insetX, insetY));
    randomizeButton->setBounds (area.removeFromRight (iconWidth).reduced (insetX, insetY));
}

void CRVTopPanel::buttonClicked (juce::Button* button)
{
    // INIT, SAVE and SAVE AS all act through the preset display's command manager, so they share
    // its preset handling.
    auto& commands = *presetDisplay->commandManager;

    if (button == initButton->innerButton.get())
        commands.newPresetCallback();
    else if (button == saveButton->innerButton.get())
        commands.savePresetCallback();
    else if (button == saveAsButton->innerButton.get())
        commands.saveAsPresetCallback();
    else if (button == randomizeButton->innerButton.get())
        randomizeParameters (random);
    else if (button == propertiesButton->innerButton.get())
    {
        // The About window goes onto the desktop on the first click, and only where a primary
        // display exists. Each click then flips its visibility.
        const auto hasDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

        if (! aboutWindow->isOnDesktop() && hasDisplay)
            aboutWindow->addToDesktop();

        aboutWindow->setVisible (! aboutWindow->isVisible());
    }
}

//==============================================================================
float CRVTopPanel::cutOffValueForPosition (const juce::NormalisableRange<float>& range, float x)
{
    // The skew that puts 1000 Hz at the middle of the scale, in the precisions the band
    // control's two-thumb slider uses, so both agree on where a cut-off sits.
    const float quotient = (1000.0f - range.start) / (range.end - range.start);
    // Example for a 20 to 20000 Hz range: quotient = 980 / 19980 ≈ 0.049 and its log ≈ -3.015, so
    // skew ≈ 0.230. Then x = 0.5 gives exp(log 0.5 / 0.230) ≈ 0.049, the normalised value of 1000
    // Hz. The result is x raised to 1 / skew. x = 0 gives 0, and x = 1 gives 1.
    const float logQuotient = std::log (quotient);
    const float skew = (float) (std::log (0.5) / (double) logQuotient);
    return std::exp (std::log (x) / skew);
}

void CRVTopPanel::randomizeParameters (juce::Random& rng)
{
    auto& undoManager = processor->undoManager;
    // Held edits are closed before the transaction opens, so they stay out of the randomisation's
    // undo step.
    controllerManager->endHeldEdits();
    processor->beginUndoTransaction();

    const auto& parameters = processor->getParameters();
    const auto& locks = propManager->randomLocks;

    for (auto* parameter : parameters)
    {
        // Locks are looked up by parameter index; an index beyond randomLocks counts as unlocked.
        // Boolean parameters get exactly 0 or 1, and others a uniform value in [0, 1).
        const auto k = parameter->getParameterIndex();

        if (k < locks.size() && locks[k])
            continue;

        setParameter (*parameter, parameter->isBoolean() ? (rng.nextBool() ? 1.0f : 0.0f) : rng.nextFloat());
    }

    // Whatever the locks say, the cut-offs are drawn again as an ordered pair.
    const auto a = rng.nextFloat();
    // Both positions are drawn before the size check, so the number of draws from rng does not
    // depend on how many parameters exist. With a = 0.7 and b = 0.2, the low cut takes position
    // 0.2 and the high cut 0.7.
    const auto b = rng.nextFloat();

    // Index 6 must exist. A parameter that is not a RangedAudioParameter has no range to map
    // through, so the pair is then skipped.
    if (parameters.size() > highCutPosition)
    {
        auto* lowCut = dynamic_cast<juce::RangedAudioParameter*> (parameters[lowCutPosition]);
        auto* highCut = dynamic_cast<juce::RangedAudioParameter*> (parameters[highCutPosition]);

        if (lowCut != nullptr && highCut != nullptr)
        {
            setParameter (*lowCut, cutOffValueForPosition (lowCut->getNormalisableRange(), juce::jmin (a, b)));
            setParameter (*highCut, cutOffValueForPosition (highCut->getNormalisableRange(), juce::jmax (a, b)));
        }
    }

    // Recorded now, so that UNDO undoes exactly this randomisation and a draw that changed
    // nothing leaves no step.
    processor->flushParameterChanges();

    // With nothing recorded, no name is given and the preset is not marked modified.
    if (undoManager.getNumActionsInCurrentTransaction() > 0)
    {
        processor->nameUndoTransaction ("Randomize Parameters.");
        processor->markPresetModified();
    }
}
