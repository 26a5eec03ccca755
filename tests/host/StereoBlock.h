/*
 * Holds one 512-sample, 32-bit stereo output block for raw VST3 host tests. setUp prepares the
 * component and processor for that block size, and the constructor points a ProcessData at two
 * float vectors that the object owns.
 */
#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <vector>

/** One block of stereo output, 512 samples at 48 kHz, as the raw host tests process. */
struct StereoBlock
{
    static constexpr Steinberg::int32 size = 512;

    /** Stereo output, its bus active, set up for blocks of this size, the component active. */
    static bool setUp (Steinberg::Vst::IComponent& component, Steinberg::Vst::IAudioProcessor& processor)
    {
        using namespace Steinberg;
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, size, 48000.0 };

        /* Each step runs only if the one before succeeded, so the component is activated only
           after its arrangement and setup are accepted. */
        return processor.setBusArrangements (nullptr, 0, &stereo, 1) == kResultTrue
            && component.activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
            && processor.setupProcessing (setup) == kResultOk
            && component.setActive (true) == kResultOk;
    }

    StereoBlock()
    {
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = size;
        data.numOutputs = 1;
        data.outputs = &output;
    }

    /* A copy would leave channels pointing at the source's vectors and data.outputs pointing at
       the source's output. */
    StereoBlock (const StereoBlock&) = delete;
    StereoBlock& operator= (const StereoBlock&) = delete;

    std::vector<float> left = std::vector<float> (size), right = std::vector<float> (size);
    /* Works only because left and right are declared first, so they exist before their data() is
       taken. */
    float* channels[2] { left.data(), right.data() };
    Steinberg::Vst::AudioBusBuffers output {};
    Steinberg::Vst::ProcessData data;
};
