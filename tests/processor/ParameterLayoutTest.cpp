/*
 * Pins the processor's parameter layout against a hand-written table and checks how the ranges
 * behave. expectedRows builds the 42 expected rows in host order: six per module, numbered 1 to 6,
 * then lowCut, highCut, tone, focus, oversample and the preset index. Each test makes a real
 * processor and finds parameters by position through getParameters or by id through the parameter
 * helper. Beyond ids, names, labels, types and defaults, the tests cover the logarithmic frequency
 * mapping, snapping of plain values and the choice lists. The last test checks that a value, once
 * it has been through the 0..1 mapping, survives a second trip unchanged.
 */
#include "processor/ParameterLayout.h"
#include "processor/KSGrelvaneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Which concrete JUCE parameter class a row expects; the first test checks it with dynamic_cast at
// the end of each row.
enum class Kind
{
    floating,
    choice,
    integer
};

// One expected parameter: start, end and interval describe the plain range, defaultValue is in
// plain units, and interval 0 means a continuous range.
struct Row
{
    juce::String id;
    juce::String name;
    Kind kind;
    float start, end, interval, defaultValue;
    juce::String label;
};

std::vector<Row> expectedRows()
{
    const char* names[] = {"Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback"};
    // Last index of each module's Type choice, one less than its model count: the Tube module
    // lists four models, so its choice runs from 0 to 3.
    const float lastModel[] = {3, 1, 5, 2, 2, 2};
    std::vector<Row> rows;
    for (int m = 0; m < 6; ++m)
    {
        const juce::String n = names[m];
        // Ids and names number the modules from 1, so m = 0 gives ids starting with m1.
        const auto N = juce::String(m + 1);
        rows.push_back({"m" + N + "drive", n + " In", Kind::floating, 0, 24, 0.1f, 0, "dB"});
        rows.push_back({"m" + N + "mix", n + " Mix", Kind::floating, 0, 100, 0.1f, 0, "%"});
        rows.push_back({"m" + N + "out", n + " Out", Kind::floating, -24, 24, 0.1f, 0, "dB"});
        // Band edges have interval 0 and default to the ends of the range, low at 20 Hz and high
        // at 20000 Hz, so a fresh module covers the whole band.
        rows.push_back({"m" + N + "lo", n + " Band Low", Kind::floating, 20, 20000, 0, 20, "Hz"});
        rows.push_back({"m" + N + "hi", n + " Band High", Kind::floating, 20, 20000, 0, 20000, "Hz"});
        rows.push_back({"m" + N + "var", n + " Type", Kind::choice, 0, lastModel[m], 1, 0, ""});
    }
    rows.push_back({"lowCut", "Low Cut", Kind::floating, 20, 2000, 0, 20, "Hz"});
    rows.push_back({"highCut", "High Cut", Kind::floating, 1000, 20000, 0, 20000, "Hz"});
    rows.push_back({"tone", "Tone", Kind::floating, -100, 100, 0.1f, 0, "%"});
    rows.push_back({"focus", "Focus", Kind::floating, 0, 100, 0.1f, 0, "%"});
    // Oversample defaults to index 1 of Off, 2x and 4x.
    rows.push_back({"oversample", "Oversample", Kind::choice, 0, 2, 1, 1, ""});
    // The preset index is the only integer parameter and the only one the first test expects to be
    // hidden from automation.
    rows.push_back({"currentPresetIndex", "Preset Index", Kind::integer, 0, 512, 1, 0, ""});
    return rows;
}

// Throws instead of returning null, so a wrong id fails the test with the id in the message rather
// than crashing on a dereference.
juce::RangedAudioParameter& parameter(KSGrelvaneAudioProcessor& owner, const juce::String& id)
{
    auto* p = owner.parameters.getParameter(id);
    if (p == nullptr)
        throw std::runtime_error(("no parameter " + id).toStdString());
    return *p;
}
} // namespace

TEST(ParameterLayout, HoldsTheFortyTwoParametersInOrder)
{
    KSGrelvaneAudioProcessor owner;
    const auto rows = expectedRows();
    const auto& params = owner.getParameters();
    // The ASSERT stops the test on a wrong count, so the loop below never indexes past either
    // list.
    ASSERT_EQ(params.size(), 42);

    for (int i = 0; i < 42; ++i)
    {
        const auto& row = rows[static_cast<std::size_t>(i)];
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        // Tags every failure inside the loop with the row's id.
        SCOPED_TRACE(row.id.toStdString());

        EXPECT_EQ(p->getParameterID(), row.id);
        EXPECT_EQ(p->getName(100), row.name);
        EXPECT_EQ(p->getLabel(), row.label);
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_EQ(p->isAutomatable(), row.id != "currentPresetIndex");
        EXPECT_FALSE(p->isMetaParameter());

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ(range.start, row.start);
        EXPECT_EQ(range.end, row.end);
        EXPECT_FLOAT_EQ(range.interval, row.interval);
        // Skew is 1 on every row, frequencies included, so the logarithmic mapping tested below
        // does not come from the skew factor.
        EXPECT_EQ(range.skew, 1.0f);
        // The default is held normalised; converting it back gives plain units, so for Band High
        // the normalised default 1.0 must map to 20000.
        EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating:
                EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(p), nullptr);
                break;
            case Kind::choice:
                EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(p), nullptr);
                break;
            case Kind::integer:
                EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(p), nullptr);
                break;
        }
    }
}

TEST(ParameterLayout, TypeChoicesAreTheModelNames)
{
    KSGrelvaneAudioProcessor owner;
    const std::vector<std::pair<juce::String, juce::StringArray>> cases{
        {"m1var", {"Warm Tube", "Analog Tube I", "Analog Tube II", "Analog Tube III"}},
        {"m2var", {"Magnetic Tape", "Studio Tape"}},
        {"m3var", {"Console I", "Console II", "Console III", "Console IV", "UK 73", "UK 4K"}},
        {"m4var", {"Cubic", "Sine", "Tanh"}},
        {"m5var", {"Diode I", "Diode II", "Diode III"}},
        {"m6var", {"Triangle", "Sine", "West Coast"}},
        {"oversample", {"Off", "2x", "4x"}},
    };
    for (const auto& [id, choices] : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&parameter(owner, id));
        ASSERT_NE(choice, nullptr) << id;
        EXPECT_EQ(choice->choices, choices) << id;
    }
}

TEST(ParameterLayout, FrequencyParametersMapLogarithmically)
{
    KSGrelvaneAudioProcessor owner;
    struct Case
    {
        const char* id;
        float normalised;
        float plain;
    };
    // Plain = start * (end / start) ^ normalised. For m1lo, 0.5 gives 20 * 1000^0.5 = 632.4555;
    // lowCut gives 20 * 100^0.5 = 200; highCut gives 1000 * 20^0.5 = 4472.136; and 1000 Hz on m6hi
    // maps back to log(50) / log(1000) = 0.5663233.
    const Case cases[] = {
        {"m1lo", 0.0f, 20.0f},         {"m1lo", 1.0f, 20000.0f},    {"m1lo", 0.5f, 632.4555f},
        {"m6hi", 0.5663233f, 1000.0f}, {"lowCut", 0.5f, 200.0f},    {"highCut", 0.5f, 4472.136f},
        {"highCut", 0.0f, 1000.0f},    {"highCut", 1.0f, 20000.0f},
    };
    for (const auto& c : cases)
    {
        auto& p = parameter(owner, c.id);
        // The tolerance is relative, one part in a million of the plain value, since the values
        // span three decades.
        EXPECT_NEAR(p.convertFrom0to1(c.normalised), c.plain, c.plain * 1e-6f) << c.id;
        // The inverse must land on the same normalised value, checked with an absolute tolerance
        // because it lies in 0..1.
        EXPECT_NEAR(p.convertTo0to1(c.plain), c.normalised, 1e-6f) << c.id;
    }
}

TEST(ParameterLayout, PlainValuesSnapToTheRange)
{
    KSGrelvaneAudioProcessor owner;
    struct Case
    {
        const char* id;
        float value;
        float snapped;
    };
    // Out-of-range values clamp to the ends. In-range values round to the interval counted from
    // start, so 12.34 on m1drive becomes 12.3 and -55.56 on tone becomes -100 + 444 * 0.1 = -55.6.
    // m3hi has interval 0 and keeps 1234.5.
    const Case cases[] = {
        {"m3lo", 10.0f, 20.0f},    {"m3lo", 30000.0f, 20000.0f}, {"m3hi", 1234.5f, 1234.5f},
        {"lowCut", 1.0f, 20.0f},   {"highCut", 500.0f, 1000.0f}, {"m1drive", 12.34f, 12.3f},
        {"m2out", -30.0f, -24.0f}, {"tone", -55.56f, -55.6f},    {"focus", 150.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        const auto& range = parameter(owner, c.id).getNormalisableRange();
        EXPECT_NEAR(range.snapToLegalValue(c.value), c.snapped, 1e-3f) << c.id << " " << c.value;
    }
}

TEST(ParameterLayout, MakeFrequencyRangeMapsAnyBounds)
{
    // The mapping is logarithmic for any bounds: 100 * (10000 / 100)^0.5 = 1000, the geometric
    // midpoint.
    const auto range = grelvane::makeFrequencyRange(100.0f, 10000.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.5f), 1000.0f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(1000.0f), 0.5f);
    EXPECT_EQ(range.snapToLegalValue(99.0f), 100.0f);
    EXPECT_EQ(range.snapToLegalValue(10001.0f), 10000.0f);
    EXPECT_EQ(range.interval, 0.0f);
}

TEST(ParameterLayout, AValueConvertedToZeroOneAndBackConvertsToItself)
{
    // The parameter tree stores a parameter's value after this round trip, and
    // a saved state holds it: were it to move again, a state saved and
    // restored would drift. (Frequencies were once computed in single
    // precision and moved by a step now and then, or alternated between two.)
    KSGrelvaneAudioProcessor owner;
    // A fixed seed makes the 20000 sampled values per parameter the same on every run.
    juce::Random random(3);
    for (auto* base : owner.getParameters())
    {
        const auto& p = dynamic_cast<juce::RangedAudioParameter&>(*base);
        const auto& range = p.getNormalisableRange();
        int moved = 0;
        for (int i = 0; i < 20000; ++i)
        {
            // Samples uniformly in the plain range, so stepped parameters also get values that lie
            // off their steps.
            const float value = range.start + (range.end - range.start) * random.nextFloat();
            // The first trip may move the value onto a step or to the nearest result the mapping
            // can give; only the second trip must leave it where it is.
            const float once = p.convertFrom0to1(p.convertTo0to1(value));
            moved += p.convertFrom0to1(p.convertTo0to1(once)) != once ? 1 : 0;
        }
        EXPECT_EQ(moved, 0) << p.paramID;
    }
}
