#include "support/HeaderTestFixture.h"

void HeaderTestFixture::SetUp()
{
    presetFolder = CRVPresetManager::getPresetFolder ("HissGarden");
    // Deleting first means each test starts from an empty folder, whatever an earlier test left
    // behind.
    presetFolder.deleteRecursively();
    ASSERT_TRUE (presetFolder.createDirectory());

    // The override lasts the whole test, so every dialog the code under test opens is answered
    // from dialogs; TearDown drops it only after the processor is gone.
    dialogsOverride = std::make_unique<CRVDialogs::ScopedOverride> (dialogs);

    // The buttons get parents because undoText and redoText read the help text of the button's
    // parent, not of the button.
    undoControl.addChildComponent (undoButton);
    redoControl.addChildComponent (redoButton);
}

void HeaderTestFixture::TearDown()
{
    closeEditor();
    processor.reset();
    dialogsOverride.reset();
    presetFolder.deleteRecursively();
}

juce::File HeaderTestFixture::writePreset (const juce::String& name, const std::map<juce::String, float>& values)
{
    // A separate processor writes the file, so the fixture's own processor finds the preset when
    // it is created later and lists the folder.
    CRVHissGardenAudioProcessor writer;

    for (const auto& [id, value] : values)
    {
        auto* p = writer.parameterState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;

        if (p != nullptr)
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    EXPECT_TRUE (writer.presetManager->saveAsPreset (name));
    // Returns the path where the save should have put the file, in the folder with the preset
    // extension, even if the save failed.
    return presetFolder.getChildFile (name + CRVPresetManager::presetFileExtension);
}

void HeaderTestFixture::createProcessor()
{
    processor = std::make_unique<CRVHissGardenAudioProcessor>();
}

void HeaderTestFixture::openEditor()
{
    if (processor == nullptr)
        createProcessor();

    editor.reset (processor->createEditor());
    ASSERT_NE (editor, nullptr);

    auto& r = registry();
    standInControls = r.undoButton == nullptr;

    if (standInControls)
    {
        r.undoButton = &undoButton;
        r.redoButton = &redoButton;
        undoButton.setEnabled (processor->undoManager.canUndo());
        redoButton.setEnabled (processor->undoManager.canRedo());
    }
}

void HeaderTestFixture::closeEditor()
{
    if (processor != nullptr && standInControls)
    {
        registry().undoButton = nullptr;
        registry().redoButton = nullptr;
    }

    editor.reset();
}

void HeaderTestFixture::runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::RangedAudioParameter& HeaderTestFixture::parameter (const juce::String& id) const
{
    auto* p = processor->parameterState.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

float HeaderTestFixture::valueOf (const juce::String& id) const
{
    auto& p = parameter (id);
    // getValue is normalised, so it is converted back to user units, the units that writePreset
    // and editParameter take.
    return p.convertFrom0to1 (p.getValue());
}

void HeaderTestFixture::editParameter (const juce::String& id, float userValue)
{
    CRVParameterSlider* knob = nullptr;

    // The last control with a matching component ID wins; if that control is not a
    // CRVParameterSlider, knob ends up null and the assertion fails.
    for (auto* control : registry().parameterControls)
        if (control->getComponentID() == id)
            knob = dynamic_cast<CRVParameterSlider*> (control);

    ASSERT_NE (knob, nullptr) << "no knob for " << id;

    // A typed value: the attachment begins the step, the knob names it when the edit ends.
    const juce::Slider::ScopedDragNotification edit (*knob->slider);
    // The scoped notification ends when edit leaves scope, after this synchronous change, so the
    // edit closes only once the value is set.
    knob->slider->setValue (userValue, juce::sendNotificationSync);
}

CRVTopPanel& HeaderTestFixture::header() const
{
    auto* found = findComponent<CRVTopPanel> (*editor);
    jassert (found != nullptr);
    return *found;
}

juce::String HeaderTestFixture::undoText() const
{
    auto* button = registry().undoButton;
    return button != nullptr && button->getParentComponent() != nullptr ? button->getParentComponent()->getHelpText()
                                                                          : juce::String();
}

bool HeaderTestFixture::undoEnabled() const
{
    auto* button = registry().undoButton;
    return button != nullptr && button->isEnabled();
}

juce::String HeaderTestFixture::redoText() const
{
    auto* button = registry().redoButton;
    return button != nullptr && button->getParentComponent() != nullptr ? button->getParentComponent()->getHelpText()
                                                                          : juce::String();
}

bool HeaderTestFixture::redoEnabled() const
{
    auto* button = registry().redoButton;
    return button != nullptr && button->isEnabled();
}

juce::StringArray HeaderTestFixture::undoSteps() const
{
    return processor->undoManager.getUndoDescriptions();
}
