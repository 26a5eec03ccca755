/*
 * Checks that the plugin editor's preset box, SAVE button and UNDO/REDO buttons and tips agree
 * with the preset files on disk and with the processor's undo history. The PresetTruth fixture
 * rebuilds a fresh processor and editor over a folder holding three preset files before each
 * sequence. It drives the editor through its own button callbacks and through the processor's
 * program and state calls, some of them made from a separate thread. After each step, expectTruth
 * recomputes from the files and the history what should be shown, and expectRoundTrips checks that
 * an UNDO then REDO leaves all of it unchanged.
 */
#include "panels/CRVBottomPanel.h"
#include "state/CRVPresetIdentity.h"
#include "support/HeaderTestFixture.h"

#include <functional>
#include <thread>

// What the editor shows of the presets and the history is what is so: SAVE is enabled exactly
// when a listed preset is current and its file holds other values, the box names the current
// preset (with "*" when modified), UNDO and REDO offer exactly the steps the history holds, and
// an UNDO followed by a REDO (or the other way round) changes nothing of all that.
namespace
{
const juce::StringArray presetNames { "A", "B", "C" };

/** The values the preset files were written with, by name: what "modified" is measured against. */
using Values = std::vector<float>;
} // namespace

// Fixture helpers that act as a user or host would and then measure the result. Every sequence
// must begin with startSequence so that no files, dialog answers or history carry over.
class PresetTruth : public HeaderTestFixture
{
protected:
    /** A new instance with an open editor on a preset folder holding A, B and C only. */
    void startSequence()
    {
        // The editor is closed and the processor reset before the folder is deleted, and queued or
        // recorded dialogs are cleared, so nothing from the previous sequence reaches the new one.
        closeEditor();
        processor.reset();
        dialogs.answers.clear();
        dialogs.shown.clear();
        presetFolder.deleteRecursively();
        ASSERT_TRUE (presetFolder.createDirectory());
        // A and B set the same two parameters, while C sets LOW_CUT_FREQ instead of TONE, so
        // picking C changes a different set of values.
        writePreset ("A", { { "GAIN", 3.0f }, { "TONE", -2.0f } });
        writePreset ("B", { { "GAIN", 5.0f }, { "TONE", 2.0f } });
        writePreset ("C", { { "GAIN", 7.0f }, { "LOW_CUT_FREQ", 300.0f } });
        openEditor();
    }

    CRVBottomPanel& footer() const { return *findComponent<CRVBottomPanel> (*editor); }

    // Selects a preset through the display's updatePreset with the index the preset manager gives
    // for that name, in the same way as the walk's index-based picks.
    void pick (const juce::String& name) { display().updatePreset (presets().getPresetIndex (name)); }
    void undo() { footer().undoCallback(); }
    void redo() { footer().redoCallback(); }
    // INIT and SAVE are sent through the header's buttonClicked with the inner button, the same
    // entry point a mouse click uses.
    void init() { header().buttonClicked (header().initButton->innerButton.get()); }
    void save() { header().buttonClicked (header().saveButton->innerButton.get()); }

    void saveAs (const juce::String& name)
    {
        // The typed name, and a "Yes" for the overwrite question when the name already exists, are
        // queued before the click that raises the dialogs.
        dialogs.typeName (name);

        if (presets().presetNameExists (name))
            dialogs.pressButton ("Yes");

        header().buttonClicked (header().saveAsButton->innerButton.get());
    }

    /** The current values, normalised, in parameter order. */
    Values values() const
    {
        Values result;

        // getValue gives each parameter's normalised value, so this list can be compared element
        // by element with valuesInFile.
        for (auto* p : processor->getParameters())
            result.push_back (p->getValue());

        return result;
    }

    /** The values a preset file's content gives when loaded, read by a processor of its own. */
    static Values valuesInFile (const juce::File& file)
    {
        juce::MemoryBlock data;

        // An unreadable file yields an empty list, which never equals values(), so such a preset
        // counts as modified.
        if (! file.loadFileAsData (data))
            return {};

        // A separate processor reads the file, so loading it leaves the tested processor's
        // parameters and undo history untouched.
        CRVHissGardenAudioProcessor reader;
        reader.setStateInformation (data.getData(), (int) data.getSize());
        Values result;

        for (auto* p : reader.getParameters())
            result.push_back (p->getValue());

        return result;
    }

    /** The preset the host state names: name and file identifier. */
    std::pair<juce::String, int> stateNames() const
    {
        juce::MemoryBlock data;
        processor->getStateInformation (data);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
        // The third child element of the state XML is read as the preset record. If the XML or
        // that child is missing, the result is ("(none)", -1), which never matches a real preset
        // name.
        const auto* filedata = xml != nullptr ? xml->getChildElement (2) : nullptr;

        if (filedata == nullptr)
            return { "(none)", -1 };

        return { filedata->getStringAttribute ("name"), filedata->getStringAttribute ("id").getIntValue() };
    }

    /** Everything UNDO followed by REDO must leave as it was. */
    struct Shown
    {
        // Normalised parameter values at the moment of the snapshot, compared with a tolerance in
        // operator==.
        Values values;
        int current;
        juce::String boxText;
        bool save, undo, redo;
        juce::String undoTip, redoTip;

        bool operator== (const Shown& o) const
        {
            // The parameter state keeps values in the parameters' units: a value that went through
            // the history may come back a rounding step from where it was set.
            const auto sameValues = std::equal (values.begin(), values.end(), o.values.begin(), o.values.end(),
                                                [] (float a, float b) { return std::abs (a - b) < 1.0e-6f; });
            return sameValues && current == o.current && boxText == o.boxText && save == o.save
                && undo == o.undo && redo == o.redo && undoTip == o.undoTip && redoTip == o.redoTip;
        }
    };

    Shown shown() const
    {
        // Takes one snapshot of everything the round trips must preserve: values, current index,
        // box text, the enabled state of the three buttons, and both tooltips.
        return { values(), presets().currentPresetIndex, box().getText(), saveEnabled(),
                 undoEnabled(), redoEnabled(), undoText(), redoText() };
    }

    // Formats a snapshot for failure messages. Values are left out so that the message stays
    // short.
    static std::string describe (const Shown& s)
    {
        juce::String text;
        text << "current " << s.current << ", box '" << s.boxText << "', SAVE " << (int) s.save
             << ", UNDO " << (int) s.undo << " '" << s.undoTip << "', REDO " << (int) s.redo << " '" << s.redoTip << "'";
        return text.toStdString();
    }

    /** The invariants, checked against the files and the history as they are. */
    void expectTruth (const juce::String& context)
    {
        SCOPED_TRACE (context.toStdString());
        // The expected display is derived only from the current index, the file at that index and
        // the live values. A preset counts as listed only if the index is non-negative and its
        // file still exists.
        const auto index = presets().currentPresetIndex;
        const auto file = presets().presetFiles[index];
        const auto listed = index >= 0 && file.existsAsFile();
        // Anything unlisted counts as modified. For example, after picking A and setting GAIN to
        // 4, A's file still holds 3, so A is modified and SAVE must be enabled.
        const auto modified = ! listed || valuesInFile (file) != values();
        const auto name = listed ? file.getFileNameWithoutExtension() : juce::String ("Untitled");

        EXPECT_EQ (saveEnabled(), listed && modified) << "SAVE";
        // A modified preset leaves the box text empty so that the placeholder shows instead. In
        // the example above the box text is "" and the placeholder reads "A*"; an untouched A
        // shows "A" as its text.
        EXPECT_EQ (box().getText(), modified ? juce::String() : name);
        EXPECT_EQ (box().getText().isEmpty() ? box().getTextWhenNothingSelected() : box().getText(),
                   name + (modified ? "*" : ""));
        if (listed)
        {
            // The host state is checked only for listed presets, because an unlisted current
            // preset has no file name to compare against.
            EXPECT_EQ (stateNames().first, name) << "host state";
        }

        auto& history = processor->undoManager;
        EXPECT_EQ (undoEnabled(), history.canUndo());
        EXPECT_EQ (redoEnabled(), history.canRedo());
        // The tooltips must be "Undo " or "Redo " followed by the footer's description of the
        // history's next step, and empty when that step does not exist.
        EXPECT_EQ (undoText(), history.canUndo() ? "Undo " + footer().getDescription (history.getUndoDescription()) : juce::String());
        EXPECT_EQ (redoText(), history.canRedo() ? "Redo " + footer().getDescription (history.getRedoDescription()) : juce::String());

        // Every step in the history must carry a name, so the tooltips can never describe an empty
        // step.
        for (const auto& step : undoSteps())
            EXPECT_TRUE (step.isNotEmpty()) << "a step without a name: " << undoSteps().joinIntoString (" | ");
    }

    /** UNDO then REDO, and REDO then UNDO, each leave everything as it was. */
    void expectRoundTrips (const juce::String& context)
    {
        SCOPED_TRACE (context.toStdString());

        // Each direction is tested only when its button is enabled, because pressing a disabled
        // button would make the check trivially pass.
        if (undoEnabled())
        {
            const auto before = shown();
            undo();
            redo();
            EXPECT_TRUE (shown() == before) << describe (before) << "\n became " << describe (shown());
        }

        if (redoEnabled())
        {
            const auto before = shown();
            redo();
            undo();
            EXPECT_TRUE (shown() == before) << describe (before) << "\n became " << describe (shown());
        }
    }

    /** A host's program request from a thread of its own, then the posted work runs. */
    void requestProgramElsewhere (int program)
    {
        // Joining the thread guarantees that the off-thread call has returned before the message
        // loop runs whatever it posted.
        std::thread host ([this, program] { processor->setCurrentProgram (program); });
        host.join();
        runMessageLoop (20);
    }
};

TEST_F (PresetTruth, Sequences)
{
    // A named action plus the checks specific to it. The shared invariants and round trips run
    // after every case in any event.
    struct Case
    {
        const char* name;
        std::function<void()> run;
        std::function<void()> expect;
    };

    // Builds the path that a preset of the given name takes in the preset folder.
    const auto fileOf = [this] (const juce::String& name)
    {
        return presetFolder.getChildFile (name + CRVPresetManager::presetFileExtension);
    };

    // Program -1, on whatever thread: one outcome.
    const auto noPresetCurrent = [&]
    {
        EXPECT_EQ (presets().currentPresetIndex, -1);
        EXPECT_EQ (box().getTextWhenNothingSelected(), "Untitled*");
        EXPECT_FALSE (saveEnabled());
        // With no current preset, the host state must name "Untitled" with identifier 0, not the
        // preset picked before.
        EXPECT_EQ (stateNames(), std::make_pair (juce::String ("Untitled"), 0));
    };

    const Case cases[] = {
        { "a session reopened after its preset was deleted",
          [&]
          {
              pick ("A");
              // The state is captured while A is current, then restored into a new processor after
              // A's file has been removed, so the state names a preset that has no file.
              juce::MemoryBlock state;
              processor->getStateInformation (state);
              closeEditor();
              processor.reset();
              ASSERT_TRUE (fileOf ("A").deleteFile());
              openEditor();
              processor->setStateInformation (state.getData(), (int) state.getSize());
          },
          [&]
          {
              EXPECT_EQ (box().getTextWhenNothingSelected(), "Untitled*");
              EXPECT_FALSE (saveEnabled());
              editParameter ("GAIN", 4.0f);
              EXPECT_FALSE (saveEnabled()) << "an edit of a preset without a file";
          } },
        { "pick A, pick B, delete A, UNDO",
          [&]
          {
              pick ("A");
              pick ("B");
              ASSERT_TRUE (fileOf ("A").deleteFile());
              // UNDO returns to A, whose file is gone, so A must appear as unlisted rather than
              // keep its old name.
              undo();
          },
          [&]
          {
              EXPECT_EQ (box().getTextWhenNothingSelected(), "Untitled*");
              EXPECT_FALSE (saveEnabled());
          } },
        { "pick A, pick B, rename A, UNDO",
          [&]
          {
              pick ("A");
              pick ("B");
              // Renaming leaves no file under A's name, so the UNDO back to A must not enable SAVE
              // against a file that no longer exists.
              ASSERT_TRUE (fileOf ("A").moveFileTo (fileOf ("A2")));
              undo();
          },
          [&] { EXPECT_FALSE (saveEnabled()); } },
        { "pick A, edit, program -1 on the message thread",
          [&]
          {
              pick ("A");
              editParameter ("GAIN", 6.0f);
              processor->setCurrentProgram (-1);
          },
          noPresetCurrent },
        { "pick A, program -1 on the message thread, reopen the editor",
          [&]
          {
              pick ("A");
              processor->setCurrentProgram (-1);
              closeEditor();
              openEditor();
          },
          noPresetCurrent },
        { "pick A, edit, program -1 from another thread",
          [&]
          {
              pick ("A");
              editParameter ("GAIN", 6.0f);
              requestProgramElsewhere (-1);
          },
          noPresetCurrent },
        { "pick A, Save As N, UNDO, REDO, edit, SAVE",
          [&]
          {
              pick ("A");
              saveAs ("N");
              undo();
              // After the REDO, N must be current again: the box shows "N", SAVE writes N's file,
              // and A's file must stay byte for byte the same.
              redo();
          },
          [&]
          {
              EXPECT_EQ (box().getText(), "N");
              const auto aBefore = fileOf ("A").loadFileAsString();
              editParameter ("GAIN", 9.0f);
              save();
              EXPECT_EQ (fileOf ("A").loadFileAsString(), aBefore) << "A's file is left alone";
              EXPECT_EQ (valuesInFile (fileOf ("N")), values()) << "SAVE wrote N";
          } },
        { "a worker's restore, then a pick before its completion runs",
          [&]
          {
              juce::MemoryBlock state;
              processor->getStateInformation (state);
              // The restore runs on a worker thread, and the pick happens before the message loop
              // runs. The pick must therefore win, leaving B in the box and exactly one history
              // step.
              std::thread host ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
              host.join();
              pick ("B");
              runMessageLoop (20);
          },
          [&]
          {
              EXPECT_EQ (box().getText(), "B");
              EXPECT_EQ (undoSteps().size(), 1) << "the pick keeps its step";
          } },
        { "two worker loads, the first one's values recorded before the second",
          [&]
          {
              std::thread first ([this] { processor->setCurrentProgram (presets().getPresetIndex ("A")); });
              first.join();
              // Flushing between the two loads makes the first load's values reach the history as
              // a step of its own, so two steps are expected after the second load.
              processor->flushParameterChanges();
              requestProgramElsewhere (presets().getPresetIndex ("C"));
          },
          [&]
          {
              EXPECT_EQ (box().getText(), "C");
              EXPECT_EQ (undoSteps().size(), 2) << undoSteps().joinIntoString (" | ");
          } },
        { "Level 8 to 6, 6 to 8, INIT",
          [&]
          {
              editParameter ("GAIN", 6.0f);
              editParameter ("GAIN", 8.0f);
              // Setting GAIN back to 8 and then pressing INIT must leave the top step as the 6 -->
              // 8 edit, so INIT adds no step here.
              init();
          },
          [&]
          {
              EXPECT_TRUE (undoEnabled());
              EXPECT_EQ (undoText(), "Undo 'Level: 6 --> 8'");
          } },
        { "Level 8 to 6, UNDO, INIT",
          [&]
          {
              editParameter ("GAIN", 6.0f);
              undo();
              // After the UNDO, INIT must neither clear the pending REDO nor add an UNDO step of
              // its own.
              init();
          },
          [&]
          {
              EXPECT_TRUE (redoEnabled());
              EXPECT_EQ (redoText(), "Redo 'Level: 8 --> 6'");
              EXPECT_FALSE (undoEnabled());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from the same three files and an empty history.
        startSequence();
        c.run();
        c.expect();
        expectTruth (c.name);
        expectRoundTrips (c.name);
    }
}

// A seeded walk over what a musician and a host do, with the invariants after every event.
TEST_F (PresetTruth, RandomWalksKeepTheDisplayTruthful)
{
    constexpr int sequences = 150;
    constexpr int eventsPerSequence = 20;
    const char* const editable[] = { "GAIN", "TONE" };
    const juce::StringArray saveAsNames { "A", "N", "M" };

    for (int sequence = 0; sequence < sequences; ++sequence)
    {
        // The seed depends only on the sequence number and appears in every failure context, so
        // any failing walk can be replayed.
        juce::Random random (4100 + sequence);
        startSequence();
        juce::MemoryBlock savedState;
        processor->getStateInformation (savedState);
        juce::String log;

        // The walk stops at the first failure, so the log ends at the event that broke an
        // invariant.
        for (int event = 0; event < eventsPerSequence && ! HasFailure(); ++event)
        {
            // Draws a value from 0 to 12. Values 0 and 1 both mean edit, so edits come up twice as
            // often as any other event, and 12 falls to default.
            const auto kind = random.nextInt (13);
            const auto listed = presets().presetFiles.size();

            switch (kind)
            {
                case 0:
                case 1:
                {
                    const auto* id = editable[random.nextInt (2)];
                    // GAIN takes whole values from 0 to 10 and TONE from -6 to 6.
                    const auto value = juce::String (id) == "GAIN" ? (float) random.nextInt (11) : (float) (random.nextInt (13) - 6);
                    log << "edit " << id << "=" << value;
                    editParameter (id, value);
                    break;
                }
                case 2:
                {
                    // The index is drawn from the files listed right now, which includes names
                    // added by Save As earlier in the walk.
                    const auto index = random.nextInt (listed);
                    log << "pick " << index;
                    display().updatePreset (index);
                    break;
                }
                case 3: log << "INIT"; init(); break;
                case 4:
                    log << "SAVE";
                    // SAVE is pressed only when it is enabled, as a user could do, but it is
                    // logged either way.
                    if (saveEnabled())
                        save();
                    break;
                case 5:
                {
                    const auto name = saveAsNames[random.nextInt (saveAsNames.size())];
                    log << "Save As " << name;
                    saveAs (name);
                    break;
                }
                case 6: log << "UNDO"; undo(); break;
                case 7: log << "REDO"; redo(); break;
                case 8: log << "RANDOMIZE"; header().randomizeParameters (random); break;
                case 9:
                {
                    // Draws a program from -1 to getNumPrograms() - 1; with three programs that is
                    // -1, 0, 1 or 2. The value -1 covers the case where no preset is current.
                    const auto program = random.nextInt (processor->getNumPrograms() + 1) - 1;
                    log << "program " << program;
                    processor->setCurrentProgram (program);
                    break;
                }
                case 10:
                {
                    const auto program = random.nextInt (processor->getNumPrograms() + 1) - 1;
                    log << "program elsewhere " << program;
                    requestProgramElsewhere (program);
                    break;
                }
                case 11:
                    log << "restore";
                    processor->setStateInformation (savedState.getData(), (int) savedState.getSize());
                    break;
                default:
                    log << "reopen, keep state";
                    // Reopening first refreshes savedState, so later restores return to this point
                    // rather than to the start of the sequence.
                    processor->getStateInformation (savedState);
                    closeEditor();
                    openEditor();
                    break;
            }

            log << "; ";
            const auto context = "seed " + juce::String (4100 + sequence) + ": " + log;
            expectTruth (context);

            // Round trips run after about one event in three, so the walk also covers long runs of
            // events without interleaved UNDO and REDO.
            if (random.nextInt (3) == 0)
            {
                expectRoundTrips (context);
                log << "(UNDO+REDO) ";
            }
        }

        // Stops at the first failing sequence rather than reporting further sequences built on the
        // same fault.
        if (HasFailure())
            break;
    }
}
