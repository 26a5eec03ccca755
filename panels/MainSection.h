#pragma once

#include "panels/CRVPanelBase.h"

#include <array>
#include <memory>

class CRVLogo;
class CRVParameterDoubleSlider;
class CRVParameterSlider;

/** The left section of the body: the Tone knob with its painted colour scale, the filter band and the logo. */
class MainSection : public CRVPanelBase
{
public:
    explicit MainSection (CRVHissGardenAudioProcessor* processorToUse);
    ~MainSection() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** One mark of the Tone scale: its tick and its name. */
    struct ToneScaleMark
    {
        juce::Line<float> tick;
        juce::Point<float> anchor;
        juce::Rectangle<float> textBox;
        juce::String text;
        juce::Justification justification { juce::Justification::centred };
    };

    /** The Tone scale around a knob whose rotary slider (width sliderWidth) has its top-left at knobPosition. */
    struct ToneScale
    {
        std::array<ToneScaleMark, 5> marks;
        float tickThickness = 0.0f;
        float fontHeight = 0.0f;
    };

    static ToneScale computeToneScale (juce::Point<int> knobPosition, int sliderWidth,
                                       float rotaryStartAngle, float rotaryEndAngle);

    /** Bounds of the section's children for a section of W x H inside a main panel P wide, whose
        plug-in panel stands at pluginPanelX with width pluginPanelWidth. */
    struct Layout
    {
        juce::Rectangle<int> band, tone, logo;
    };

    static Layout computeLayout (int width, int height, int mainPanelWidth, int pluginPanelX, int pluginPanelWidth);

    CRVParameterSlider& getToneKnob() noexcept { return *toneKnob; }
    CRVParameterDoubleSlider& getBandControl() noexcept { return *bandControl; }
    CRVLogo& getLogo() noexcept { return *logo; }

private:
    std::unique_ptr<CRVParameterSlider> toneKnob;
    std::unique_ptr<CRVParameterDoubleSlider> bandControl;
    std::unique_ptr<CRVLogo> logo;
    juce::Font scaleFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainSection)
};
