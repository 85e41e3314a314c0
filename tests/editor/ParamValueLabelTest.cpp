/*
 * These tests check ParamValueLabel against a real processor's parameters. formatValue shows "Hz"
 * values in whole hertz up to 1000 and in kHz with two decimals above that; every other unit gets
 * one decimal. The fixture attaches the one label by parameter ID. Typing goes through setText
 * with synchronous notification, which parses the text, passes it through valueMapper if one is
 * set, snaps it to the range, stores it and shows the stored value again. The Gestures listener
 * records the host-side events, so a test can check that one edit is one gesture.
 */
#include "editor/ui/ParamValueLabel.h"

#include "processor/KSGrelvaneAudioProcessor.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using grelvane::test::param;
using grelvane::test::plainValue;
using grelvane::test::setPlain;
using grelvane::ui::ParamValueLabel;

TEST(ParamValueLabel, FormatsValuesByTheirUnit)
{
    // Halves go to the even neighbour: 20.5 shows 20 Hz and 21.5 shows 22 Hz. 999.7 rounds to
    // "1000 Hz", but 1000.4 is above 1000 and shows in kHz.
    const struct
    {
        float value;
        const char* unit;
        const char* text;
    } cases[] = {
        {1000.0f, "Hz", "1000 Hz"},    {1000.4f, "Hz", "1.00 kHz"}, {999.7f, "Hz", "1000 Hz"},
        {20.5f, "Hz", "20 Hz"},        {21.5f, "Hz", "22 Hz"},      {12000.0f, "Hz", "12.00 kHz"},
        {19999.0f, "Hz", "20.00 kHz"}, {-3.0f, "dB", "-3.0 dB"},    {50.0f, "%", "50.0 %"},
        {23.96f, "dB", "24.0 dB"},     {20.0f, "hz", "20.0 hz"}, // only "Hz" itself is a frequency
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParamValueLabel::formatValue(c.value, c.unit), juce::String(c.text))
            << c.value << " " << c.unit;
}

// A processor's parameters, as the editor's labels see them.
class ParamValueLabelTest : public testing::Test
{
protected:
    // Returns the label so that a test can set valueMapper in the same expression.
    ParamValueLabel& attach(const juce::String& id)
    {
        label.attachToParameter(&param(processor, id));
        return label;
    }

    // What leaving the label's text field does with the typed text.
    void type(const juce::String& text) { label.setText(text, juce::sendNotificationSync); }

    // Records the order of gesture and change events, and whether each change came inside a
    // gesture.
    class Gestures final : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
        {
            events.add(inGesture ? "change" : "change outside a gesture");
        }
        // Must be overridden; these tests have no use for it.
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
        {
            inGesture = true;
            events.add("begin");
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
        {
            inGesture = false;
            events.add("end");
        }

        juce::StringArray events;
        bool inGesture = false;
    };

    // Declared before the label, so it is destroyed after it and outlives the parameter pointer
    // the label holds.
    KSGrelvaneAudioProcessor processor;
    ParamValueLabel label;
};

TEST_F(ParamValueLabelTest, ShowsTheParameterAndFollowsIt)
{
    EXPECT_EQ(attach("m1hi").getText(), "20.00 kHz");
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE(label.isEditableOnDoubleClick());
    EXPECT_FALSE(label.isEditableOnSingleClick());

    setPlain(processor, "m1hi", 440.0f);
    // The label does not follow the parameter by itself; updateText must be called.
    EXPECT_EQ(label.getText(), "20.00 kHz") << "until refreshed";
    label.updateText();
    EXPECT_EQ(label.getText(), "440 Hz");

    ParamValueLabel choice;
    choice.attachToParameter(&param(processor, "oversample"));
    EXPECT_EQ(choice.getText(), "2x");
    ParamValueLabel drive;
    drive.attachToParameter(&param(processor, "m2out"));
    EXPECT_EQ(drive.getText(), "0.0 dB");
}

TEST_F(ParamValueLabelTest, TypedFrequenciesTakeKiloAndSnapToTheRange)
{
    attach("m1lo");
    const struct
    {
        const char* typed;
        float stored;
        const char* shown;
    } cases[] = {
        {"2k", 2000.0f, "2.00 kHz"}, {" 2.5 KHZ ", 2500.0f, "2.50 kHz"}, {"2.5 kHz", 2500.0f, "2.50 kHz"},
        {"440", 440.0f, "440 Hz"},   {"440hz", 440.0f, "440 Hz"},        {"k2", 20.0f, "20 Hz"},
        {"loud", 20.0f, "20 Hz"},    {"50k", 20000.0f, "20.00 kHz"},     {"-5", 20.0f, "20 Hz"},
    };
    for (const auto& c : cases)
    {
        // Each case starts from 1000 Hz, a value none of the expected results share.
        setPlain(processor, "m1lo", 1000.0f);
        label.updateText();
        type(c.typed);
        EXPECT_NEAR(plainValue(processor, "m1lo"), c.stored, c.stored * 1e-5f) << c.typed;
        EXPECT_EQ(label.getText(), juce::String(c.shown)) << c.typed;
    }
}

TEST_F(ParamValueLabelTest, OtherUnitsAndChoicesUseTheParametersOwnParser)
{
    attach("m1drive");
    type("12.34 dB");
    // 12.34 is stored as 12.3, and 99 is held at the 24 dB top of the range.
    EXPECT_FLOAT_EQ(plainValue(processor, "m1drive"), 12.3f);
    EXPECT_EQ(label.getText(), "12.3 dB");
    type("99");
    EXPECT_FLOAT_EQ(plainValue(processor, "m1drive"), 24.0f);
    EXPECT_EQ(label.getText(), "24.0 dB");

    ParamValueLabel model;
    model.attachToParameter(&param(processor, "m1var"));
    // A choice parameter takes its option's name and stores that option's index.
    model.setText("Analog Tube II", juce::sendNotificationSync);
    EXPECT_EQ(plainValue(processor, "m1var"), 2.0f);
    EXPECT_EQ(model.getText(), "Analog Tube II");
}

TEST_F(ParamValueLabelTest, AMapperLimitsTheTypedValueAndTheLabelShowsTheResult)
{
    // The tolerance allows for the round trip through the parameter's normalised value.
    attach("m1lo").valueMapper = [](float hz) { return std::min(hz, 1500.0f); };
    type("5k");
    EXPECT_NEAR(plainValue(processor, "m1lo"), 1500.0f, 0.02f);
    EXPECT_EQ(label.getText(), "1.50 kHz");

    ParamValueLabel mix;
    mix.attachToParameter(&param(processor, "m1mix"));
    std::vector<float> seen;
    // 66.66 snaps to 66.7 before the mapper sees it. The mapper returns 56.66, which snaps again
    // to 56.7.
    mix.valueMapper = [&](float percent)
    {
        seen.push_back(percent);
        return percent - 10.04f;
    };
    mix.setText("66.66", juce::sendNotificationSync);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 66.7f, 1e-4f) << "the mapper gets the parsed, snapped plain value";
    EXPECT_NEAR(plainValue(processor, "m1mix"), 56.7f, 1e-4f) << "and its result is snapped again";
    EXPECT_EQ(mix.getText(), "56.7 %");
}

TEST_F(ParamValueLabelTest, AnEditIsOneGestureForTheHost)
{
    Gestures host;
    processor.addListener(&host);
    attach("m3hi");
    type("3k");
    processor.removeListener(&host);
    // Exactly one change, and it falls between begin and end.
    EXPECT_EQ(host.events.joinIntoString(", "), "begin, change, end");
}

TEST(ParamValueLabelWithoutParameter, ShowsItsTextAndIgnoresEdits)
{
    ParamValueLabel label;
    // With no parameter, the typed text stays and updateText leaves it alone.
    label.setText("free", juce::sendNotificationSync);
    label.updateText();
    EXPECT_EQ(label.getText(), "free");
}
} // namespace
