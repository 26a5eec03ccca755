#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Drawing style of the editor's body: knobs, the two-thumb band slider, the Gate button and
    every label of the body.
*/
class CRVPluginLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Builds the button font and installs the body's colours. */
    CRVPluginLookAndFeel();
    ~CRVPluginLookAndFeel() override;

    /** The Gate button's body: a dark rounded square with a radial glow in the state colour. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** "Times New Roman" 12 plain, whatever the button. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** Only a rounded background box. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    /** Text with a shade pass underneath. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The label's own border. */
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    /** Bar fill for bar styles; track, value track and bar thumbs for the others. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** Arc track, value arc, layered face and pointer. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** One bar thumb at position p along the track, centred on q across it (orientation 0 horizontal, 1 vertical). */
    void drawLinearThumb (juce::Graphics&, float p, float q, float trackWidth, int orientation);

    //==============================================================================
    /** The knob's measurements for an area of the given size. */
    struct KnobGeometry
    {
        float margin, lineWidth, radius, arcRadius, faceRadius;
        juce::Point<float> centre;
        juce::Rectangle<float> bounds;
    };

    static KnobGeometry getKnobGeometry (int x, int y, int width, int height);

    /** A thumb's rounded rectangle, its corner size and its square inner rectangle. */
    struct ThumbGeometry
    {
        juce::Rectangle<float> outer, inner;
        float cornerSize;
    };

    static ThumbGeometry getThumbGeometry (float p, float q, float trackWidth, int orientation);

    /** Track width of a linear slider whose parent has the given size: 0.6 x (min side div 6). */
    static float getTrackWidth (int parentWidth, int parentHeight);

    /** The Gate button's outer and inner rounded rectangles and their corner size. */
    struct ButtonGeometry
    {
        juce::Rectangle<float> outer, inner;
        float cornerSize;
    };

    static ButtonGeometry getButtonGeometry (int width, int height);

private:
    juce::Font buttonFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPluginLookAndFeel)
};
