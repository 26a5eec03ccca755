/*
 * Tests that a host's saved state round-trips every parameter exactly and resets those it does not
 * name, that a restore leaves no undo history, that the restored preset identity shows the same
 * with or without an editor, and that host programs follow the preset list. The HostState fixture
 * owns one processor made by make() and destroyed in TearDown. savePresetAndSelect sets the preset
 * properties the way the preset display does, and restore hands a block over as a host would.
 * Display snapshots the preset widgets and manager fields so two instances can be compared field
 * by field.
 */
#include "tests/state/StateTestSupport.h"
#include "state/CRVPresetIdentity.h"

#include <random>

using namespace statetest;

namespace
{
class HostState : public StateTest
{
protected:
    void TearDown() override
    {
        // The fixture's processor is destroyed before the base fixture's own teardown runs.
        processor.reset();
        StateTest::TearDown();
    }

    // Each call replaces any processor made before, so a reference from an earlier call must not
    // be used after the next one.
    CRVHissGardenAudioProcessor& make()
    {
        processor = std::make_unique<CRVHissGardenAudioProcessor>();
        return *processor;
    }

    /** Saves the current values as a preset and loads it the way the preset display does. */
    static void savePresetAndSelect (CRVHissGardenAudioProcessor& p, const juce::String& name)
    {
        // After saving, the index is looked up by name, and the file at that index supplies the
        // identifier and path hash. The three properties written here are what updatePresetDisplay
        // later matches a preset by, as AFileWithAnotherPathIsNotTheSamePreset shows by changing
        // the hash alone.
        auto& m = *p.presetManager;
        ASSERT_TRUE (m.saveAsPreset (name));
        const auto index = m.getPresetIndex (name);
        m.loadPreset (index);
        p.presetValueTree.setProperty ("Preset File Name", m.currentPresetName, nullptr);
        p.presetValueTree.setProperty ("Preset File ID", CRVPresetManager::getFileIdentifier (m.presetFiles[index]), nullptr);
        p.presetValueTree.setProperty ("Preset File Hash", CRVPresetManager::getPathHash (m.presetFiles[index]), nullptr);
    }

    static void restore (juce::AudioProcessor& p, const juce::MemoryBlock& state)
    {
        // The size is cast to int because setStateInformation takes an int.
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    /** What the editor's preset widgets show. */
    struct Display
    {
        // Every field is copied when the snapshot is built, so later changes to the widgets or the
        // managers leave it as it was.
        explicit Display (const RegistryWidgets& w)
            : selectedId (w.box.getSelectedId()), text (w.box.getText()),
              nothingSelectedText (w.box.getTextWhenNothingSelected()), saveEnabled (w.save.isEnabled()),
              unsaved (w.processor.controllerManager->hasUnsavedChanges),
              presetName (w.processor.presetManager->currentPresetName),
              presetIndex (w.processor.presetManager->currentPresetIndex)
        {
        }

        bool operator== (const Display& o) const
        {
            // Tuple comparison compares all seven fields, so any one difference makes two
            // snapshots unequal.
            return std::tie (selectedId, text, nothingSelectedText, saveEnabled, unsaved, presetName, presetIndex)
                == std::tie (o.selectedId, o.text, o.nothingSelectedText, o.saveEnabled, o.unsaved, o.presetName, o.presetIndex);
        }

        int selectedId;
        juce::String text, nothingSelectedText;
        bool saveEnabled, unsaved;
        juce::String presetName;
        int presetIndex;
    };

    std::unique_ptr<CRVHissGardenAudioProcessor> processor;
};
} // namespace

TEST_F (HostState, RoundTripRestoresEveryParameter)
{
    auto& p = make();
    setParameter (p, "GATE", 1.0f);
    setParameter (p, "GAIN", 0.123f);
    setParameter (p, "ATTACK", 0.66f);
    setParameter (p, "TONE", 0.9f);
    setParameter (p, "LOW_CUT_FREQ", 0.0311f);
    setParameter (p, "HIGH_CUT_ORDER", 0.5f);

    const auto first = stateOf (p);
    // Writing the state twice with nothing changed gives the same bytes.
    EXPECT_EQ (stateOf (p), first);

    setParameter (p, "GAIN", 0.5f);
    const auto second = stateOf (p);
    EXPECT_NE (second, first);

    auto doc = CRVPresetManager::readPresetDocument (second.getData(), second.getSize());
    ASSERT_NE (doc, nullptr);
    // Three children, as in the document built by hand further down: metadata, program and
    // filedata.
    EXPECT_EQ (doc->getNumChildElements(), 3);

    CRVHissGardenAudioProcessor other;
    setParameter (other, "RELEASE", 0.9f); // not in the state's defaults: must return to default
    // RELEASE was moved on the target first, so equal values afterwards show the restore also
    // reset a parameter.
    restore (other, second);
    EXPECT_EQ (parameterValues (other), parameterValues (p));
    // The restored instance writes back the very bytes it was given.
    EXPECT_EQ (stateOf (other), second);
}

// Whatever value a state or a host gave a parameter, the state written next restores exactly what
// the parameter holds (in its own units), and the restored instance writes the same bytes again: a
// save after a restore never drifts.
TEST_F (HostState, EveryHeldValueRoundTripsExactly)
{
    auto& p = make();
    CRVHissGardenAudioProcessor other;

    // Float parameters are read through get(), which gives the value in the parameter's own units;
    // other parameters give their normalised value.
    const auto heldValues = [] (juce::AudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            values.push_back (ranged != nullptr ? ranged->get() : parameter->getValue());
        }

        return values;
    };

    // Three checks per call: values in their own units, normalised values, and the bytes the
    // restored copy writes again.
    const auto expectRoundTrip = [&] (const juce::String& what)
    {
        const auto written = stateOf (p);
        restore (other, written);
        EXPECT_EQ (heldValues (other), heldValues (p)) << what;
        EXPECT_EQ (parameterValues (other), parameterValues (p)) << what;
        EXPECT_EQ (stateOf (other), written) << what;
    };

    expectRoundTrip ("the defaults");

    // A restored value that used to move one grid step at each save.
    restore (p, wrapXml (*documentWithProgram ({ { "LOW_CUT_FREQ", "0.34210000112652779" } })));
    // That value restored and written again must not move, not even by one step.
    expectRoundTrip ("LOW_CUT_FREQ 0.34210000112652779");

    // Every parameter over its whole range, each on a sequence of its own, as a host would set it.
    const auto parameters = p.getParameters();

    for (int round = 0; round < 1500; ++round)
    {
        for (int k = 0; k < parameters.size(); ++k)
        {
            // Each round steps by the fractional golden ratio, and each parameter is offset by k
            // times 0.1234567, which spreads the positions over [0, 1). Round 0, k 0 gives 0.618;
            // round 1 gives fmod(1.236, 1) = 0.236; round 0, k 1 gives 0.7415.
            const auto position = std::fmod ((round + 1) * 0.6180339887498949 + k * 0.1234567, 1.0);
            // Each change is wrapped in a gesture, the way a host sends an automated change.
            parameters[k]->beginChangeGesture();
            parameters[k]->setValueNotifyingHost ((float) position);
            parameters[k]->endChangeGesture();
        }

        expectRoundTrip ("round " + juce::String (round));

        // Stops at the first failing round rather than repeating failures for up to 1500 rounds.
        if (HasFailure())
            break;
    }
}

TEST_F (HostState, RestoreResetsParametersTheDocumentDoesNotName)
{
    auto& p = make();
    setParameter (p, "GAIN", 0.1f);
    setParameter (p, "TONE", 0.1f);
    // The document names only TONE, so GAIN must fall back to its default and the preset identity
    // to Untitled with identifier 0.
    restore (p, wrapXml (*documentWithProgram ({ { "TONE", "0.75" } })));

    EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.75f);
    EXPECT_EQ (parameter (p, "GAIN").getValue(), parameter (p, "GAIN").getDefaultValue());
    EXPECT_EQ (p.presetValueTree.getProperty ("Preset File Name").toString(), "Untitled");
    EXPECT_EQ ((int) p.presetValueTree.getProperty ("Preset File ID"), 0);
}

TEST_F (HostState, NothingToUndoAfterARestoreOnceTheMessageLoopRan)
{
    auto& p = make();
    p.undoManager.beginNewTransaction ("edit");
    setParameter (p, "GAIN", 0.2f);
    // Running the loop lets the parameter state's timer turn the edit into a history entry;
    // without it the undo check below would have nothing to see.
    runMessageLoop (400);
    ASSERT_TRUE (p.undoManager.canUndo()); // edits reach the history from the parameter state's timer

    CRVHissGardenAudioProcessor source;
    setParameter (source, "GAIN", 0.7f);
    setParameter (source, "TONE", 0.3f);

    // A real state, then four zero bytes. After either one and a run of the loop, no undo or redo
    // may remain. The GAIN check after the loop shows the zero block leaves the values of the
    // first restore in place.
    for (const auto& state : { stateOf (source), juce::MemoryBlock (4, true) })
    {
        restore (p, state);
        runMessageLoop (700);
        EXPECT_FALSE (p.undoManager.canUndo());
        EXPECT_FALSE (p.undoManager.canRedo());
    }

    EXPECT_FLOAT_EQ (parameter (p, "GAIN").getValue(), parameter (source, "GAIN").getValue());
}

TEST_F (HostState, RestoredPresetIdentityIsShownAlikeWithOrWithoutEditor)
{
    auto& p = make();
    setParameter (p, "TONE", 0.6f);
    savePresetAndSelect (p, "Lead");
    savePresetAndSelect (p, "Pads");

    const auto unedited = stateOf (p);
    setParameter (p, "GAIN", 0.31f);
    const auto edited = stateOf (p);
    // Clearing both the index and the stored identifier gives a state that names no preset.
    p.presetManager->setCurrentPresetIndex (-1);
    p.presetValueTree.setProperty ("Preset File ID", 0, nullptr);
    const auto untitled = stateOf (p);

    struct Case { const char* what; juce::MemoryBlock state; bool selected; bool saveEnabled; juce::String name; };
    const std::vector<Case> cases {
        { "unedited", unedited, true, false, "Pads" },
        { "edited", edited, false, true, "Pads" },
        { "no preset", untitled, false, false, "Untitled" },
    };

    for (const auto& c : cases)
    {
        // One instance gets its widgets before the restore, the other only afterwards, followed by
        // an explicit display refresh; both must end up showing the same thing.
        CRVHissGardenAudioProcessor open, closed;

        RegistryWidgets openWidgets (open);
        restore (open, c.state);
        const Display shownOpen (openWidgets);

        restore (closed, c.state);
        // Restoring without widgets does not yet select the preset; that only happens in the
        // updatePresetDisplay call below.
        EXPECT_EQ (closed.presetManager->currentPresetIndex, -1) << c.what;
        RegistryWidgets closedWidgets (closed);
        closed.updatePresetDisplay();
        const Display shownClosed (closedWidgets);

        EXPECT_TRUE (shownOpen == shownClosed) << c.what;
        EXPECT_EQ (shownOpen.presetName, c.name) << c.what;
        EXPECT_EQ (shownOpen.selectedId != 0, c.selected) << c.what;
        EXPECT_EQ (shownOpen.saveEnabled, c.saveEnabled) << c.what;
        // The unsaved flag follows the Save button in every case.
        EXPECT_EQ (shownOpen.unsaved, c.saveEnabled) << c.what;
        // The text shown when nothing is selected is the name plus an asterisk, in every case,
        // even when a preset is selected.
        EXPECT_EQ (shownOpen.nothingSelectedText, c.name + "*") << c.what;

        // Only a selected preset puts its name in the box's text; otherwise the text is empty.
        if (c.selected)
            EXPECT_EQ (shownOpen.text, c.name) << c.what;
        else
            EXPECT_EQ (shownOpen.text, "") << c.what;
    }
}

TEST_F (HostState, UneditedPresetIsNeverReportedModified)
{
    auto& p = make();
    RegistryWidgets widgets (p);
    // The fixed seed makes all 150 rounds of random values the same on every run.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int i = 0; i < 150; ++i)
    {
        for (auto id : { "LOW_CUT_FREQ", "HIGH_CUT_FREQ", "TONE", "GAIN", "ATTACK" })
            setParameter (p, id, unit (random));

        // Saving and reselecting random values must never leave them counted as unsaved, whatever
        // rounding they pass through.
        savePresetAndSelect (p, "Probe");
        widgets.refreshBox();
        p.updatePresetDisplay();
        ASSERT_FALSE (p.controllerManager->hasUnsavedChanges) << "round " << i;
        ASSERT_EQ (widgets.box.getText(), "Probe");

        // A real edit still counts.
        setParameter (p, "LOW_CUT_FREQ", p.getParameters()[5]->getValue() > 0.5f ? 0.1f : 0.9f);
        p.updatePresetDisplay();
        ASSERT_TRUE (p.controllerManager->hasUnsavedChanges) << "round " << i;
    }
}

TEST_F (HostState, AFileWithAnotherPathIsNotTheSamePreset)
{
    auto& p = make();
    savePresetAndSelect (p, "Mine");
    RegistryWidgets widgets (p);

    // The identifier still matches but the hash is off by one, so the file counts as another
    // preset and the display falls back to Untitled.
    p.presetValueTree.setProperty ("Preset File Hash", (int) p.presetValueTree.getProperty ("Preset File Hash") + 1, nullptr);
    p.updatePresetDisplay();
    EXPECT_EQ (p.presetManager->currentPresetIndex, -1);
    EXPECT_EQ (p.presetManager->currentPresetName, "Untitled");

    // A stored hash of 0 is skipped, and the matching identifier alone brings the name back.
    p.presetValueTree.setProperty ("Preset File Hash", 0, nullptr); // no hash stored: the identifier decides
    p.updatePresetDisplay();
    EXPECT_EQ (p.presetManager->currentPresetName, "Mine");
}

TEST_F (HostState, ProgramsAreThePresetList)
{
    auto& p = make();
    // With no presets saved there are no programs, no current program, and program 0 has an empty
    // name.
    EXPECT_EQ (p.getNumPrograms(), 0);
    EXPECT_EQ (p.getCurrentProgram(), -1);
    EXPECT_EQ (p.getProgramName (0), "");

    setParameter (p, "TONE", 0.1f);
    ASSERT_TRUE (p.presetManager->saveAsPreset ("One"));
    setParameter (p, "TONE", 0.9f);
    ASSERT_TRUE (p.presetManager->saveAsPreset ("Two"));

    EXPECT_EQ (p.getNumPrograms(), 2);
    const auto one = p.presetManager->getPresetIndex ("One");
    EXPECT_EQ (p.getProgramName (one), "One");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (2), "");
    EXPECT_EQ (p.getProgramName (-7), "");

    // Renaming a program through the host is ignored; the preset keeps its file's name.
    p.changeProgramName (one, "Renamed");
    EXPECT_EQ (p.getProgramName (one), "One");

    p.setCurrentProgram (one);
    EXPECT_EQ (p.getCurrentProgram(), one);
    EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.1f);

    // The same index again is ignored, edits and all.
    setParameter (p, "TONE", 0.5f);
    // Choosing the current program again does not reload it, so the edit to 0.5 survives.
    p.setCurrentProgram (one);
    EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.5f);

    for (int outside : { -2, 2, 100 })
    {
        // Indices outside the list change neither the current program nor any value.
        p.setCurrentProgram (outside);
        EXPECT_EQ (p.getCurrentProgram(), one);
        EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.5f);
    }
}

TEST_F (HostState, ProgramChangeNamesTheLoadedPreset)
{
    auto& p = make();
    setParameter (p, "TONE", 0.9f);
    ASSERT_TRUE (p.presetManager->saveAsPreset ("Second"));
    setParameter (p, "TONE", 0.1f);
    savePresetAndSelect (p, "First");

    RegistryWidgets widgets (p);
    const auto second = p.presetManager->getPresetIndex ("Second");
    const auto secondFile = p.presetManager->presetFiles[second];

    p.setCurrentProgram (second);
    // The box's item identifiers are preset indices plus one.
    EXPECT_EQ (widgets.box.getSelectedId(), second + 1);
    EXPECT_EQ (p.presetValueTree.getProperty ("Preset File Name").toString(), "Second");
    EXPECT_EQ ((int) p.presetValueTree.getProperty ("Preset File ID"), CRVPresetManager::getFileIdentifier (secondFile));
    EXPECT_EQ ((int) p.presetValueTree.getProperty ("Preset File Hash"), CRVPresetManager::getPathHash (secondFile));

    // A later refresh (after an undo step, or when an editor opens) keeps the loaded preset.
    p.updatePresetDisplay();
    EXPECT_EQ (p.presetManager->currentPresetName, "Second");
    EXPECT_FALSE (p.controllerManager->hasUnsavedChanges);
    EXPECT_EQ (widgets.box.getText(), "Second");

    // And Save writes to it, not to the preset loaded before.
    const auto firstBytes = p.presetManager->presetFiles[p.presetManager->getPresetIndex ("First")].loadFileAsString();
    setParameter (p, "GAIN", 0.05f);
    // Save goes to the preset the program change loaded, so the first preset's file stays byte for
    // byte as it was.
    ASSERT_TRUE (p.presetManager->savePreset());
    EXPECT_EQ (p.presetManager->presetFiles[p.presetManager->getPresetIndex ("First")].loadFileAsString(), firstBytes);
}

TEST_F (HostState, ProgramChangeWithoutEditorTouchesNoWidget)
{
    auto& p = make();
    ASSERT_TRUE (p.presetManager->saveAsPreset ("Only"));
    ASSERT_TRUE (p.presetManager->saveAsPreset ("Other"));

    const auto target = p.presetManager->getPresetIndex ("Only");
    ASSERT_NE (p.presetManager->currentPresetIndex, target);

    // An editor that has come and gone: the registry names no widget any more.
    {
        // The widgets are destroyed at the end of this scope, so the program change below has no
        // widget to update.
        RegistryWidgets widgets (p);
    }

    p.setCurrentProgram (target);
    EXPECT_EQ (p.presetManager->currentPresetIndex, target);
    EXPECT_EQ (p.presetManager->currentPresetName, "Only");
    EXPECT_EQ (p.presetValueTree.getProperty ("Preset File Name").toString(), "Only");
    EXPECT_EQ ((int) p.presetValueTree.getProperty ("Preset File ID"),
               CRVPresetManager::getFileIdentifier (p.presetManager->presetFiles[target]));
}

// A restored state's preset name is kept only as long as a preset's name can be, so that the
// next state written is one a restore takes, naming the same preset.
TEST_F (HostState, ARestoredNameLongerThanAPresetNameIsCut)
{
    auto& p = make();
    // The name as raw UTF-8: the system itself would write each non-ASCII character as a reference.
    const auto stateNamed = [] (const juce::String& name)
    {
        // The program holds only TONE at 0.25, and the filedata gives identifier 5 and hash 77;
        // the checks below read these back after each restore.
        return wrapText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"0.25\"/><filedata name=\""
                         + name + "\" id=\"5\" hash=\"77\"/></crv>");
    };

    const juce::String e (juce::CharPointer_UTF8 ("\xc3\xa9"));
    // The counts below work out with a limit of 243 bytes. 121 é's take 242 bytes, since a 122nd
    // would need 244. With a leading "a", 1 + 242 = 243 fits exactly. The cut never splits a
    // character.
    const auto a243 = juce::String::repeatedString ("a", CRVPresetManager::maxPresetNameBytes);

    for (const auto& [name, kept] : std::vector<std::pair<juce::String, juce::String>> {
             { a243, a243 },
             { a243 + "b", a243 },
             { juce::String::repeatedString (e, 300), juce::String::repeatedString (e, 121) },
             { "a" + juce::String::repeatedString (e, 300), "a" + juce::String::repeatedString (e, 121) },
             { juce::String::repeatedString ("n", (1 << 20) - 400), juce::String::repeatedString ("n", CRVPresetManager::maxPresetNameBytes) } })
    {
        const auto state = stateNamed (name);
        // Even the name of about a mebibyte keeps the whole document within the document limit, so
        // only the name is cut and the restore itself goes ahead.
        ASSERT_LE (state.getSize(), CRVPresetManager::maxDocumentBytes);
        restore (p, state);
        EXPECT_EQ (CRVPresetIdentity::getName (p.presetValueTree), kept) << name.length();

        const auto written = stateOf (p);
        // TONE is moved first, so getting 0.25 back shows the second restore set it.
        setParameter (p, "TONE", 0.75f);
        restore (p, written);
        EXPECT_EQ (CRVPresetIdentity::getName (p.presetValueTree), kept) << name.length();
        EXPECT_EQ (CRVPresetIdentity::getFileID (p.presetValueTree), 5);
        EXPECT_FLOAT_EQ (parameter (p, "TONE").getValue(), 0.25f);
        // The cut name written again gives identical bytes, so repeated save and restore cycles
        // stay the same.
        EXPECT_EQ (stateOf (p), written);
    }
}
