#include "panels/CRVBottomPanel.h"

#include "controls/CRVDrawButton.h"
#include "controls/CRVEditorTables.h"
#include "controls/CRVPanicButton.h"
#include "panels/CRVPresetDisplay.h"
#include "processor/PluginProcessor.h"
#include "resources/CRVFonts.h"
#include "state/CRVControllerManager.h"
#include "state/CRVPresetManager.h"

#include <limits>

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
    const float alphaFactor = button.isEnabled() ? 1.0f : 0.5f;
    const auto bounds = button.getLocalBounds().toFloat().reduced (1.5f);
    constexpr float corner = 6.0f;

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
      undoManager (&p->undoManager),
      controllerManager (p->controllerManager.get())
{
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
        controllerManager->helpLabel = helpLabel.get();
        controllerManager->undoButton = undoButton->innerButton.get();
        controllerManager->redoButton = redoButton->innerButton.get();
    }

    undoButton->innerButton->setEnabled (undoManager->canUndo());
    redoButton->innerButton->setEnabled (undoManager->canRedo());

    footerLookAndFeel = std::make_unique<CRVFooterLookAndFeel>();
    setLookAndFeel (footerLookAndFeel.get());

    setSize (500, 20);
}

CRVBottomPanel::~CRVBottomPanel()
{
    setLookAndFeel (nullptr);
}

void CRVBottomPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF000000));
}

void CRVBottomPanel::resized()
{
    const int h = getHeight();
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
    if (button == undoButton->innerButton.get())
        undoCallback();
    else if (button == redoButton->innerButton.get())
        redoCallback();
    else if (button == panicButton->innerButton.get())
        static_cast<juce::AudioProcessor*> (processor)->releaseResources();
}

void CRVBottomPanel::undoCallback()
{
    if (! processor->undoTransaction())
        return;

    processor->updatePresetDisplay();
    updateUndoRedoButtons (true);
}

void CRVBottomPanel::redoCallback()
{
    if (! processor->redoTransaction())
        return;

    processor->updatePresetDisplay();
    updateUndoRedoButtons (false);
}

void CRVBottomPanel::updateUndoRedoButtons (bool showUndoInLabel)
{
    const bool canUndo = undoManager->canUndo();
    const bool canRedo = undoManager->canRedo();

    undoButton->innerButton->setEnabled (canUndo);
    redoButton->innerButton->setEnabled (canRedo);

    if (controllerManager == nullptr)
        return;

    controllerManager->updateUndoTooltip (getDescription (undoManager->getUndoDescription()), canUndo, showUndoInLabel);
    controllerManager->updateRedoTooltip (getDescription (undoManager->getRedoDescription()), canRedo, ! showUndoInLabel);
}

juce::String CRVBottomPanel::getDescription (juce::String description) const
{
    if (! description.contains (CRVPresetDisplay::loadPresetPrefix))
        return description;

    const auto identifier = parseTrailingInt (description);

    if (! identifier.has_value() || processor->presetManager == nullptr)
        return CRVPresetDisplay::loadPresetPrefix + "Untitled";

    return CRVPresetDisplay::loadPresetPrefix + processor->presetManager->getPresetNameFromID (*identifier);
}

std::optional<int> CRVBottomPanel::parseTrailingInt (const juce::String& text)
{
    // String::getTrailingIntValue overflows on INT_MIN and on long digit runs; this reads the
    // same number without undefined behaviour and reports what does not fit an int.
    const auto utf8 = text.toStdString();   // digits and '-' are single bytes in UTF-8
    auto start = utf8.size();

    while (start > 0 && utf8[start - 1] >= '0' && utf8[start - 1] <= '9')
        --start;

    if (start == utf8.size())
        return 0;

    const bool negative = start > 0 && utf8[start - 1] == '-';
    const juce::int64 limit = negative ? -(juce::int64) std::numeric_limits<int>::min()
                                       : (juce::int64) std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (auto i = start; i < utf8.size(); ++i)
    {
        value = value * 10 + (utf8[i] - '0');

        if (value > limit)
            return std::nullopt;
    }

    return (int) (negative ? -value : value);
}
