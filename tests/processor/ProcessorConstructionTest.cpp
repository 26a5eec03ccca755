/*
 * Checks what a newly constructed CRVHissGardenAudioProcessor reports: its identity as an
 * output-only generator, the bus layouts it accepts, the nine host parameters it builds from the
 * parameter tables, its state and preset trees, its helper managers, and that parameter edits
 * reach the undo history. Each test builds its own processor, so nothing carries over from one
 * test to the next.
 */
#include "tests/processor/ProcessorTestUtils.h"

#include "processor/CRVParameterTables.h"

using namespace processor_test;

TEST (ProcessorConstruction, IdentityAnswers)
{
    CRVHissGardenAudioProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("HissGarden"));
    // A tail length of zero and a latency of zero are reported to the host before any preparation.
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    // There is no input bus: the processor only generates, on a single stereo output named
    // "Output".
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), juce::String ("Output"));
}

TEST (ProcessorConstruction, BusLayouts)
{
    CRVHissGardenAudioProcessor p;

    auto layoutWithOutput = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };

    // Only one mono or one stereo output is accepted; a 5.1 bus, a disabled bus and a layout with
    // no bus at all are refused.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWithOutput (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWithOutput (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWithOutput (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWithOutput (juce::AudioChannelSet::disabled())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));

    // The host switching to mono really takes effect.
    EXPECT_TRUE (p.setBusesLayout (layoutWithOutput (juce::AudioChannelSet::mono())));
    // Once the mono layout is accepted, the output channel count drops from 2 to 1.
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorConstruction, NineHostParametersFromTheTables)
{
    CRVHissGardenAudioProcessor p;
    const auto& parameters = p.getParameters();
    // Only the host rows become parameters; the oversampling rows of the tables are not among
    // them.
    ASSERT_EQ (parameters.size(), CRVNumHostParameters);

    // Defaults in user units; they match the default column of rows 0 to 8 in the parameter table
    // test.
    const float defaults[] = { 0.0f, 8.0f, 5.0f, 2.0f, 0.0f, 200.0f, 2000.0f, 0.0f, 0.0f };

    for (int row = 0; row < CRVNumHostParameters; ++row)
    {
        SCOPED_TRACE (row);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[row]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), CRVParameterID[row]);
        // getName (100) allows 100 characters, more than the longest label, so the label comes
        // back whole.
        EXPECT_EQ (ranged->getName (100), CRVParameterLabel[row]);
        // No parameter label is set, even for rows whose table suffix is "ms" or "Hz".
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The default is stored normalised, so it is converted back to user units before the
        // comparison.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), defaults[row], 1.0e-3f);
        // The raw value the processor reads starts at the same default as the parameter.
        EXPECT_NEAR (p.parameterState.getRawParameterValue (CRVParameterID[row])->load(), defaults[row], 1.0e-3f);

        // GATE is the only bool parameter; every other host row is a float parameter that carries
        // its table range unchanged.
        if (row == 0)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
        }
        else
        {
            auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (floatParameter, nullptr);
            EXPECT_FLOAT_EQ (floatParameter->range.start, CRVParameterRanges[row].start);
            EXPECT_FLOAT_EQ (floatParameter->range.end, CRVParameterRanges[row].end);
            EXPECT_FLOAT_EQ (floatParameter->range.interval, CRVParameterRanges[row].interval);
            EXPECT_FLOAT_EQ (floatParameter->range.skew, CRVParameterRanges[row].skew);
        }
    }

    // The framework's own value texts apply: decimals follow the interval.
    EXPECT_EQ (p.parameterState.getParameter ("GAIN")->getCurrentValueAsText(), juce::String ("8.000"));
    // Decimals follow the interval: GAIN's 0.001 gives "8.000", ATTACK's 0.01 gives "5.00", and
    // the slope's interval of 1 gives "0".
    EXPECT_EQ (p.parameterState.getParameter ("ATTACK")->getCurrentValueAsText(), juce::String ("5.00"));
    EXPECT_EQ (p.parameterState.getParameter ("LOW_CUT_ORDER")->getCurrentValueAsText(), juce::String ("0"));
}

TEST (ProcessorConstruction, StateTreePresetTreeAndManagers)
{
    CRVHissGardenAudioProcessor p;
    // The parameter tree is typed "CRV", and the preset tree starts as "Untitled" with ID 0 and
    // hash 0, which is what the command tests see after a New.
    EXPECT_EQ (p.parameterState.state.getType().toString(), juce::String ("CRV"));
    EXPECT_EQ (p.presetValueTree.getType().toString(), juce::String ("PresetIndex"));
    EXPECT_EQ (p.presetValueTree.getProperty ("Preset File Name").toString(), juce::String ("Untitled"));
    EXPECT_EQ ((int) p.presetValueTree.getProperty ("Preset File ID"), 0);
    EXPECT_EQ ((int) p.presetValueTree.getProperty ("Preset File Hash"), 0);
    EXPECT_NE (p.presetManager, nullptr);
    EXPECT_NE (p.propManager, nullptr);
    EXPECT_NE (p.controllerManager, nullptr);
    EXPECT_NE (p.osManager, nullptr);
    // The controller manager and the property manager report the same slider style.
    EXPECT_EQ (p.controllerManager->sliderStyle, p.propManager->sliderStyle);
    EXPECT_EQ (p.cpuLoadPercent.load(), 0.0f);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (ProcessorConstruction, ParameterChangesLandInTheUndoHistory)
{
    CRVHissGardenAudioProcessor p;
    // Opens the undo step that the coming change is recorded under.
    p.undoManager.beginNewTransaction ("Level");
    setParameter (p, "GAIN", 3.0f);

    // The parameter state writes into its tree (and so into the undo history) on its timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    // The undo step exists only after the dispatch loop has let the parameter state's timer write
    // into the tree.
    ASSERT_TRUE (p.undoManager.canUndo());
    p.undoManager.undo();
    // Undoing brings GAIN back to its default of 8.
    EXPECT_NEAR (p.parameterState.getRawParameterValue ("GAIN")->load(), 8.0f, 1.0e-4f);
}

TEST (ProcessorConstruction, InstancesAreIndependent)
{
    // Two processors in one process share no parameter values and no undo manager.
    CRVHissGardenAudioProcessor a, b;
    setParameter (a, "TONE", 3.0f);
    EXPECT_NEAR (a.parameterState.getRawParameterValue ("TONE")->load(), 3.0f, 1.0e-4f);
    EXPECT_NEAR (b.parameterState.getRawParameterValue ("TONE")->load(), 0.0f, 1.0e-4f);
    EXPECT_NE (&a.undoManager, &b.undoManager);
}
