/*
 * Tests the float parameter stack: a linear taper that maps between normalized 0..1 and real
 * values and clamps, a three-decimal number display that writes and parses text, and the parameter
 * built from both. makeParameter builds parameters, valueOf reads their real value, and Automated
 * attaches a fake host's automation delegate whose log records every call that reaches the host.
 * With a delegate attached, setters only ask the host for a change, and the value moves when
 * UpdateNormalizedValue confirms it. Without one, changes take effect at once. Further cases cover
 * steps, shortened names, NaN and infinity input, taper and display swaps, and refused type
 * conversions.
 */
#include "AAXTestSupport.h"

#include "aax/host/AAX_VAutomationDelegate.h"
#include "aax/parameters/AAX_CLinearTaperDelegate.h"
#include "aax/parameters/AAX_CNumberDisplayDelegate.h"
#include "aax/parameters/AAX_CParameter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using aaxtest::FakeHost;

namespace
{
using Taper = AAX_CLinearTaperDelegate<float, 0>;
using Display = AAX_CNumberDisplayDelegate<float, 3, 0>;
using Parameter = AAX_CParameter<float>;

const float notANumber = std::numeric_limits<float>::quiet_NaN();

// The default taper 0..1 makes normalized and real values equal, so later tests can compare logged
// normalized values directly with real ones. The final true makes the parameter automatable, as
// the first Parameter test checks.
std::unique_ptr<Parameter> makeParameter(float defaultValue = 0.25f, float minimum = 0.0f,
                                         float maximum = 1.0f, const char* identifier = "tone")
{
    return std::make_unique<Parameter>(identifier, AAX_CString("Tone"), defaultValue, Taper(minimum, maximum),
                                       Display(), true);
}

// The output starts at -1, a value no case expects, so a read that fails without writing is caught
// twice: by the EXPECT and by the caller's comparison.
float valueOf(const AAX_IParameter& parameter)
{
    float value = -1.0f;
    EXPECT_TRUE(parameter.GetValueAsFloat(value));
    return value;
}

// Fixed prefix of every assertion report raised by the parameter code; tests append the rest of
// each report to it.
const char* const parameterSource = "(\"c:\\sdks\\aax\\interfaces\\aax_cparameter\", ";

// A parameter connected to the automation of a fake host.
struct Automated
{
    // Declared before the delegate so it is constructed first, because the delegate's initializer
    // takes host.unknown().
    FakeHost host;
    AAX_VAutomationDelegate delegate{host.unknown()};
    std::unique_ptr<Parameter> parameter;

    explicit Automated(std::unique_ptr<Parameter> made)
        : parameter(std::move(made))
    {
        // Registering with the delegate is itself logged by the host.
        parameter->SetAutomationDelegate(&delegate);
        // Discards the registration entries so each test's log starts with the calls it makes
        // itself.
        host.takeLog();
    }
};
} // namespace

TEST(LinearTaper, ConvertsAndClampsWithinItsEnds)
{
    struct Case
    {
        float minimum, maximum;
        const char* operation;
        double input;
        double expected;
    };
    // Reversed ends work by interpolation: 1..0 at 0.25 gives 1 + 0.25 * (0 - 1) = 0.75. Equal
    // ends 5..5 map every real value to 0.5. For -12..12, 0.75 gives -12 + 0.75 * 24 = 6.
    // Out-of-range input clamps to the nearer end.
    const Case cases[] = {
        {0, 1, "NormalizedToReal", 1.5, 1},     {0, 1, "NormalizedToReal", -0.5, 0},
        {0, 1, "RealToNormalized", -3, 0},      {0, 10, "NormalizedToReal", 0.5, 5},
        {0, 10, "RealToNormalized", 2.5, 0.25}, {0, 10, "ConstrainRealValue", 11, 10},
        {0, 10, "ConstrainRealValue", -1, 0},   {0, 10, "ConstrainRealValue", 3, 3},
        {5, 5, "RealToNormalized", 7, 0.5},     {5, 5, "RealToNormalized", -100, 0.5},
        {5, 5, "NormalizedToReal", 0.3, 5},     {5, 5, "ConstrainRealValue", 9, 5},
        {1, 0, "NormalizedToReal", 0.25, 0.75}, {1, 0, "NormalizedToReal", 0, 1},
        {1, 0, "RealToNormalized", 0.75, 0.25}, {1, 0, "RealToNormalized", 2, 0},
        {1, 0, "ConstrainRealValue", -1, 0},    {-12, 12, "NormalizedToReal", 0.75, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.minimum) + ".." +
                     std::to_string(c.maximum) + " of " + std::to_string(c.input));
        const Taper original(c.minimum, c.maximum);
        // Goes through Clone so each case also shows that the copy keeps both ends.
        const std::unique_ptr<AAX_ITaperDelegate<float>> taper(original.Clone());
        const std::string operation = c.operation;
        if (operation == "NormalizedToReal")
            EXPECT_EQ(taper->NormalizedToReal(c.input), static_cast<float>(c.expected));
        else if (operation == "RealToNormalized")
            EXPECT_EQ(taper->RealToNormalized(static_cast<float>(c.input)), c.expected);
        else
            EXPECT_EQ(taper->ConstrainRealValue(static_cast<float>(c.input)), static_cast<float>(c.expected));
        // The ends are stored as given and not sorted, even for the reversed 1..0 taper.
        EXPECT_EQ(taper->GetMinimumValue(), c.minimum) << "ends kept as given";
        EXPECT_EQ(taper->GetMaximumValue(), c.maximum);
    }

    // NaN is not clamped. It passes through both conversions unchanged.
    const Taper taper(0, 1);
    EXPECT_TRUE(std::isnan(taper.NormalizedToReal(notANumber)));
    EXPECT_TRUE(std::isnan(taper.ConstrainRealValue(notANumber)));
}

TEST(NumberDisplay, WritesThreeDecimalsAndCutsToLength)
{
    struct Case
    {
        float value;
        int32_t maxLength; // below -100: no length, ValueToString
        const char* expected;
    };
    // Rounding goes to three decimals and keeps the sign, so -0.0004 becomes "-0.000". A length
    // cut keeps the leading characters of "12.500". A length of zero or below gives an empty
    // string but still reports success.
    const Case cases[] = {
        {0.5f, -1000, "0.500"},
        {1234.5678f, -1000, "1234.568"},
        {-12.3456f, -1000, "-12.346"},
        {-0.0004f, -1000, "-0.000"},
        {12.5f, 3, "12"},
        {12.5f, 4, "12.5"},
        {12.5f, 6, "12.500"},
        {12.5f, 20, "12.500"},
        {12.5f, 0, ""},
        {12.5f, -2, ""},
        {0.5f, 2, "0"},
        {-1.5f, 3, "-1"},
    };
    const Display display;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.maxLength));
        // Starts as "old" so the empty results show the text is replaced, not appended to.
        AAX_CString text("old");
        // The -1000 sentinel selects the call without a length.
        const bool written = c.maxLength < -100 ? display.ValueToString(c.value, text)
                                                : display.ValueToStringOfLength(c.value, c.maxLength, text);
        EXPECT_TRUE(written);
        EXPECT_STREQ(text.Text(), c.expected);
    }
}

TEST(NumberDisplay, ReadsTheNumberAtTheStartOfTheText)
{
    struct Case
    {
        const char* text;
        bool read;
        float expected;
    };
    // Leading spaces are skipped, an exponent is accepted and trailing units are ignored. Text
    // that does not start with a number fails.
    const Case cases[] = {
        {"  3.25dB", true, 3.25f}, {"-12", true, -12.0f}, {"1e3", true, 1000.0f}, {"5000 Hz", true, 5000.0f},
        {"abc", false, 0.0f},      {"", false, 0.0f},     {"dB 3", false, 0.0f},
    };
    const std::unique_ptr<AAX_IDisplayDelegate<float>> display(Display().Clone());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        float value = 99.0f;
        EXPECT_EQ(display->StringToValue(AAX_CString(c.text), value), c.read);
        // On failure the output is set to 0 rather than left at 99.
        EXPECT_EQ(value, c.expected);
    }
}

TEST(Parameter, StartsAtItsDefaultClampedIntoTheTaper)
{
    const auto parameter = makeParameter(0.25f);
    EXPECT_STREQ(parameter->Identifier(), "tone");
    EXPECT_STREQ(parameter->Name().Text(), "Tone");
    EXPECT_TRUE(parameter->Automatable());
    // Without a call to SetNumberOfSteps the count is 128, the value the refused-count test falls
    // back to.
    EXPECT_EQ(parameter->GetNumberOfSteps(), 128u);
    EXPECT_EQ(parameter->GetType(), 1);
    EXPECT_EQ(parameter->GetOrientation(), 0);
    EXPECT_EQ(valueOf(*parameter), 0.25f);
    EXPECT_EQ(parameter->GetNormalizedDefaultValue(), 0.25);

    // A default outside the taper: the value is clamped, the default itself is
    // kept as given, as a wider taper shows.
    const auto outside = makeParameter(2.0f);
    // The default 2 lies outside 0..1, so the value clamps to 1.
    EXPECT_EQ(valueOf(*outside), 1.0f);
    // true keeps the real value across the swap (see
    // NewTaperKeepsEitherTheRealValueOrThePosition). On 0..4 the kept default 2 normalizes to 2 /
    // 4 = 0.5.
    outside->SetTaperDelegate(Taper(0, 4), true);
    EXPECT_EQ(outside->GetNormalizedDefaultValue(), 0.5);
    outside->SetToDefaultValue();
    // The default restored on the wider taper is the unclamped 2.
    EXPECT_EQ(valueOf(*outside), 2.0f);

    outside->SetNormalizedDefaultValue(0.25);
    EXPECT_EQ(outside->GetNormalizedDefaultValue(), 0.25);
}

TEST(Parameter, StepsRoundToTheNearestAndClamp)
{
    struct Case
    {
        uint32_t steps;
        const char* operation;
        double input;
        double expected;
    };
    // With 4 steps a normalized value maps to round(n * 3), clamped to 0..3: 0.5 gives 1.5, which
    // rounds to 2, and 0.49 gives 1.47, which rounds to 1. NaN yields the last step. The reverse
    // is step / 3 clamped to 1. With a single step everything maps to step 0 and back to 0.0.
    const Case cases[] = {
        {4, "StepOf", 0.5, 2},       {4, "StepOf", 0.49, 1},      {4, "StepOf", 1.0, 3},
        {4, "StepOf", 7.0, 3},       {4, "StepOf", -0.2, 0},      {4, "StepOf", notANumber, 3},
        {4, "NormalizedOf", 3, 1.0}, {4, "NormalizedOf", 7, 1.0}, {4, "NormalizedOf", 0, 0.0},
        {2, "StepOf", 0.5, 1},       {2, "StepOf", 0.49, 0},      {1, "StepOf", 0.9, 0},
        {1, "NormalizedOf", 3, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.input) + " of " +
                     std::to_string(c.steps));
        const auto parameter = makeParameter();
        parameter->SetNumberOfSteps(c.steps);
        if (std::string(c.operation) == "StepOf")
            EXPECT_EQ(parameter->GetStepValueFromNormalizedValue(c.input), static_cast<uint32_t>(c.expected));
        else
            EXPECT_EQ(parameter->GetNormalizedValueFromStep(static_cast<uint32_t>(c.input)), c.expected);
    }

    const auto parameter = makeParameter();
    parameter->SetNumberOfSteps(4);
    parameter->SetStepValue(2);
    // Step 2 of 4 is 2 / 3 normalized, which is also the real value on the 0..1 taper.
    EXPECT_EQ(valueOf(*parameter), static_cast<float>(2.0 / 3.0));
    EXPECT_EQ(parameter->GetStepValue(), 2u);
    EXPECT_EQ(parameter->GetNormalizedValueFromStep(1), 1.0 / 3.0);

    parameter->SetNumberOfSteps(1);
    // With one step there is no position to move to, so the value is kept. GetStepValue still
    // reports 0 because every normalized value falls on step 0.
    parameter->SetStepValue(0);
    EXPECT_EQ(valueOf(*parameter), static_cast<float>(2.0 / 3.0)) << "one step: nothing to set";
    EXPECT_EQ(parameter->GetStepValue(), 0u);
}

TEST(Parameter, RefusedStepCountAndLongIdentifierAreReported)
{
    FakeHost host;
    // Routes the library's assertion reports to the fake host so reportedAssertions can read them.
    StartedLibrary library(host);

    const auto parameter = makeParameter();
    // A count of 0 is refused: the old count stays and one assertion is reported.
    parameter->SetNumberOfSteps(0);
    EXPECT_EQ(parameter->GetNumberOfSteps(), 128u);

    // 31 characters is the longest identifier kept whole. It raises no report, so the list below
    // still holds only the step-count report.
    const std::string longest(31, 'i');
    const auto fits = makeParameter(0.25f, 0, 1, longest.c_str());
    EXPECT_EQ(fits->Identifier(), longest);
    EXPECT_EQ(reportedAssertions(host),
              std::vector<std::string>{parameterSource + std::string("847, \"0 < numSteps\", 1)")});

    // 40 characters are cut to the first 31, and a second report is raised.
    const std::string tooLong = std::string(31, 'a') + "bcdefghij";
    const auto cut = makeParameter(0.25f, 0, 1, tooLong.c_str());
    EXPECT_EQ(cut->Identifier(), std::string(31, 'a'));
    // A cloned value carries the shortened identifier.
    const std::unique_ptr<AAX_IParameterValue> value(cut->CloneValue());
    EXPECT_STREQ(value->Identifier(), cut->Identifier());
    EXPECT_EQ(reportedAssertions(host).back(),
              parameterSource + std::string("204, \"len < eParameterDefaultMaxIdentifierSize\", 1)"));
    EXPECT_EQ(reportedAssertions(host).size(), 2u);
}

TEST(Parameter, ShortenedNameIsTheLongestThatFits)
{
    const auto parameter = std::make_unique<Parameter>("m1drive", AAX_CString("Module One Drive Amt"), 0.0f,
                                                       Taper(0, 1), Display(), true);
    // With no shortened names stored, every length gets the full name, even one that does not fit.
    EXPECT_STREQ(parameter->ShortenedName(3).Text(), "Module One Drive Amt") << "none stored";
    parameter->AddShortenedName(AAX_CString("Drv"));
    parameter->AddShortenedName(AAX_CString("M1 Drv"));
    parameter->AddShortenedName(AAX_CString("M1 Drive A"));
    // Adding a name of a length already stored replaces it: "Dr1" and "Drv" both have length 3.
    parameter->AddShortenedName(AAX_CString("Dr1")); // replaces "Drv"

    // The result is the longest stored name that fits the length. 8 gives "M1 Drv" (6). 15 gives
    // "M1 Drive A" (10), because the full name has 20 characters. When nothing fits (2, 0), the
    // shortest stored name is used. A length of 20 or more, or a negative length, gives the full
    // name.
    const std::pair<int32_t, const char*> cases[] = {
        {8, "M1 Drv"},
        {6, "M1 Drv"},
        {2, "Dr1"},
        {0, "Dr1"},
        {10, "M1 Drive A"},
        {15, "M1 Drive A"},
        {20, "Module One Drive Amt"},
        {-1, "Module One Drive Amt"},
    };
    for (const auto& [maxLength, expected] : cases)
        EXPECT_STREQ(parameter->ShortenedName(maxLength).Text(), expected) << maxLength;

    // Renaming leaves the stored shortened names alone. Only clearing them makes the new full name
    // the answer, even though "Drive" is longer than 3.
    parameter->SetName(AAX_CString("Drive"));
    EXPECT_STREQ(parameter->ShortenedName(3).Text(), "Dr1") << "shortened names stay";
    parameter->ClearShortenedNames();
    EXPECT_STREQ(parameter->ShortenedName(3).Text(), "Drive");
}

TEST(Parameter, ChangesAreRequestedAndMoveOnlyWhenTheHostConfirms)
{
    struct Case
    {
        const char* name;
        std::function<void(Parameter&)> change;
        const char* normalized;
    };
    // The expected text is the normalized value the host is asked to set. SetNormalizedValue(1.5)
    // clamps to 1, SetStepValue(127) of the default 128 steps is 127 / 127 = 1, and " 1e-1" is
    // parsed past its leading space.
    const Case cases[] = {
        {"SetValue", [](Parameter& p) { p.SetValue(0.75f); }, "0.75"},
        {"SetNormalizedValue", [](Parameter& p) { p.SetNormalizedValue(1.5); }, "1"},
        {"SetValueWithFloat", [](Parameter& p) { EXPECT_TRUE(p.SetValueWithFloat(0.5f)); }, "0.5"},
        {"SetValueFromString", [](Parameter& p) { EXPECT_TRUE(p.SetValueFromString(AAX_CString("0.125"))); },
         "0.125"},
        {"SetValueWithString", [](Parameter& p) { EXPECT_TRUE(p.SetValueWithString(AAX_CString(" 1e-1"))); },
         "0.1"},
        {"SetStepValue", [](Parameter& p) { p.SetStepValue(127); }, "1"},
        {"SetToDefaultValue", [](Parameter& p) { p.SetToDefaultValue(); }, "0.25"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Automated automated(makeParameter(0.25f));
        c.change(*automated.parameter);
        const std::string id = "(\"tone\"";
        // Each change is a touch, a set with the normalized value and a release. The first and
        // last entries match what Touch and Release log in
        // AutomationDelegateRegistersAndUnregisters.
        EXPECT_EQ(automated.host.takeLog(),
                  (std::vector<std::string>{"AutomationDelegate#1.5" + id + ")",
                                            "AutomationDelegate#1.3" + id + ", " + c.normalized + ")",
                                            "AutomationDelegate#1.6" + id + ")"}));
        EXPECT_EQ(valueOf(*automated.parameter), 0.25f) << "unchanged until confirmed";
    }

    Automated automated(makeParameter(0.25f));
    automated.parameter->SetValue(0.75f);
    automated.host.takeLog();
    // The host's confirmation is what stores the value, and it posts the new value back through
    // the delegate.
    automated.parameter->UpdateNormalizedValue(0.75);
    EXPECT_EQ(valueOf(*automated.parameter), 0.75f);
    EXPECT_EQ(automated.host.takeLog(), std::vector<std::string>{"AutomationDelegate#1.4(\"tone\", 0.75)"});

    // Only a confirmation that changes the stored value, or that a request is waiting for, posts
    // again.
    automated.parameter->UpdateNormalizedValue(0.75);
    EXPECT_TRUE(automated.host.log().empty()) << "an unchanged value is not posted again";
}

TEST(Parameter, WithoutAutomationDelegateAChangeTakesEffectAtOnce)
{
    const auto parameter = makeParameter(0.25f, 0, 10);
    parameter->SetValue(7.5f);
    EXPECT_EQ(valueOf(*parameter), 7.5f);
    parameter->SetNormalizedValue(0.1);
    EXPECT_EQ(valueOf(*parameter), 1.0f);
    EXPECT_FALSE(parameter->SetValueFromString(AAX_CString("loud")));
    EXPECT_EQ(valueOf(*parameter), 1.0f);
    EXPECT_EQ(parameter->GetNormalizedValue(), 0.1);
}

TEST(Parameter, ConfirmationOfAnUnchangedValuePostsOnlyWhenPending)
{
    // Construction stores the default at once, which is its confirmation.
    Automated automated(makeParameter(0.5f));
    automated.parameter->UpdateNormalizedValue(0.5);
    EXPECT_TRUE(automated.host.log().empty());

    // A new taper that keeps the real value requests it again and leaves the
    // confirmation pending.
    automated.parameter->SetTaperDelegate(Taper(0, 1), true);
    automated.host.takeLog();
    automated.parameter->UpdateNormalizedValue(0.5);
    // Only the first of the two equal confirmations posts, because the first one clears the
    // pending state.
    automated.parameter->UpdateNormalizedValue(0.5);
    EXPECT_EQ(automated.host.takeLog(), std::vector<std::string>{"AutomationDelegate#1.4(\"tone\", 0.5)"});
}

TEST(Parameter, AValueThatIsNoNumberChangesNothingAndInfinitiesAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Also NaNs of other bit patterns, as a damaged chunk may hold them.
    const double allOnes = std::bit_cast<double>(~uint64_t{0});
    // Together with allOnes, shows that NaN detection goes by class and not by one fixed bit
    // pattern.
    const double signalling = std::bit_cast<double>(uint64_t{0x7FF0000000000001});
    struct Case
    {
        const char* name;
        std::function<void(Parameter&)> change;
        // The value asked of the host (none: nothing reaches it), and the value
        // taken at once without an automation delegate.
        const char* requested;
        float direct;
    };
    // A NaN in any form is dropped before it reaches the host, and the directly set value stays at
    // 0.25. Infinities and 1e300 clamp to an end of the 0..1 taper and are requested like any
    // other value.
    const Case cases[] = {
        {"SetValue NaN", [&](Parameter& p) { p.SetValue(static_cast<float>(nan)); }, nullptr, 0.25f},
        {"SetNormalizedValue NaN", [&](Parameter& p) { p.SetNormalizedValue(nan); }, nullptr, 0.25f},
        {"SetNormalizedValue all ones", [&](Parameter& p) { p.SetNormalizedValue(allOnes); }, nullptr, 0.25f},
        {"SetNormalizedValue signalling", [&](Parameter& p) { p.SetNormalizedValue(signalling); }, nullptr,
         0.25f},
        {"SetValueWithFloat NaN", [&](Parameter& p) { EXPECT_FALSE(p.SetValueWithFloat(notANumber)); },
         nullptr, 0.25f},
        {"SetValue infinity", [&](Parameter& p) { p.SetValue(static_cast<float>(infinity)); }, "1", 1.0f},
        {"SetValueWithFloat -infinity",
         [&](Parameter& p) { EXPECT_TRUE(p.SetValueWithFloat(-static_cast<float>(infinity))); }, "0", 0.0f},
        {"SetNormalizedValue -infinity", [&](Parameter& p) { p.SetNormalizedValue(-infinity); }, "0", 0.0f},
        {"SetNormalizedValue 1e300", [&](Parameter& p) { p.SetNormalizedValue(1e300); }, "1", 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Automated automated(makeParameter(0.25f));
        c.change(*automated.parameter);
        const std::string id = "(\"tone\"";
        EXPECT_EQ(automated.host.takeLog(),
                  c.requested == nullptr
                      ? std::vector<std::string>{}
                      : (std::vector<std::string>{"AutomationDelegate#1.5" + id + ")",
                                                  "AutomationDelegate#1.3" + id + ", " + c.requested + ")",
                                                  "AutomationDelegate#1.6" + id + ")"}));
        // With a delegate attached, no case changes the value, because only a confirmation does.
        EXPECT_EQ(valueOf(*automated.parameter), 0.25f);

        const auto direct = makeParameter(0.25f);
        c.change(*direct);
        EXPECT_EQ(valueOf(*direct), c.direct);
    }

    // The host's confirmation of a NaN is no confirmation: the value stays and
    // nothing is posted, also while a confirmation is pending.
    for (const double confirmed : {nan, allOnes, signalling})
    {
        Automated automated(makeParameter(0.25f));
        automated.parameter->SetTaperDelegate(Taper(0, 1), true);
        automated.host.takeLog();
        automated.parameter->UpdateNormalizedValue(confirmed);
        EXPECT_EQ(valueOf(*automated.parameter), 0.25f);
        EXPECT_TRUE(automated.host.log().empty());
        automated.parameter->UpdateNormalizedValue(0.25);
        EXPECT_EQ(automated.host.takeLog(),
                  std::vector<std::string>{"AutomationDelegate#1.4(\"tone\", 0.25)"})
            << "still pending";
    }
    // An infinite one is clamped into the taper.
    Automated automated(makeParameter(0.25f, -2.0f, 2.0f));
    // Negative infinity in normalized form clamps to the taper's minimum, -2.
    automated.parameter->UpdateNormalizedValue(-infinity);
    EXPECT_EQ(valueOf(*automated.parameter), -2.0f);

    // Nor does a NaN become the default.
    const auto parameter = makeParameter(0.25f);
    // A NaN default is ignored. An infinite one clamps to 1.0.
    parameter->SetNormalizedDefaultValue(nan);
    EXPECT_EQ(parameter->GetNormalizedDefaultValue(), 0.25);
    parameter->SetNormalizedDefaultValue(infinity);
    EXPECT_EQ(parameter->GetNormalizedDefaultValue(), 1.0);
}

TEST(Parameter, NewTaperKeepsEitherTheRealValueOrThePosition)
{
    {
        Automated keepReal(makeParameter(0.5f));
        // Keeping the real value 0.5 on 0..10 means requesting the normalized value 0.5 / 10 =
        // 0.05, and the value waits for confirmation.
        keepReal.parameter->SetTaperDelegate(Taper(0, 10), true);
        EXPECT_EQ(keepReal.host.takeLog(), (std::vector<std::string>{"AutomationDelegate#1.5(\"tone\")",
                                                                     "AutomationDelegate#1.3(\"tone\", 0.05)",
                                                                     "AutomationDelegate#1.6(\"tone\")"}));
        EXPECT_EQ(valueOf(*keepReal.parameter), 0.5f);
    }
    {
        Automated keepPosition(makeParameter(0.5f));
        // Keeping the position keeps normalized 0.5, so the real value becomes 5 at once and is
        // posted without a touch/set/release request.
        keepPosition.parameter->SetTaperDelegate(Taper(0, 10), false);
        EXPECT_EQ(keepPosition.host.takeLog(),
                  std::vector<std::string>{"AutomationDelegate#1.4(\"tone\", 0.5)"});
        EXPECT_EQ(valueOf(*keepPosition.parameter), 5.0f);
    }
    {
        Automated display(makeParameter(0.5f, 0, 2));
        // A new display delegate posts the current normalized value again: 0.5 on 0..2 is 0.25.
        display.parameter->SetDisplayDelegate(Display());
        EXPECT_EQ(display.host.takeLog(), std::vector<std::string>{"AutomationDelegate#1.4(\"tone\", 0.25)"});
    }
}

TEST(Parameter, AutomationDelegateRegistersAndUnregisters)
{
    FakeHost host;
    AAX_VAutomationDelegate first(host.unknown());
    AAX_VAutomationDelegate second(host.unknown());
    {
        const auto parameter = makeParameter();
        // Without a delegate, Touch and Release reach no host.
        parameter->Touch();
        parameter->Release();
        parameter->SetAutomationDelegate(&first);
        parameter->Touch();
        parameter->Release();
        // Renaming reaches the host as a controller notification with the identifier, not as an
        // automation call.
        parameter->SetName(AAX_CString("Tilt"));
        parameter->SetAutomationDelegate(&second);
        parameter->SetAutomationDelegate(nullptr);
        parameter->SetAutomationDelegate(&first);
    }
    // Each delegate change first unregisters from the old delegate and then registers with the new
    // one. nullptr only unregisters. Destroying the parameter at the end of the scope unregisters
    // from the delegate it still holds.
    EXPECT_EQ(host.takeLog(), (std::vector<std::string>{
                                  "AutomationDelegate#1.1(\"tone\")",
                                  "AutomationDelegate#1.5(\"tone\")",
                                  "AutomationDelegate#1.6(\"tone\")",
                                  "Controller#1.18(1096314990, \"tone\", 5)",
                                  "AutomationDelegate#1.2(\"tone\")",
                                  "AutomationDelegate#1.1(\"tone\")",
                                  "AutomationDelegate#1.2(\"tone\")",
                                  "AutomationDelegate#1.1(\"tone\")",
                                  "AutomationDelegate#1.2(\"tone\")",
                              }));
}

TEST(Parameter, ConvertsOnlyToAndFromFloat)
{
    const auto parameter = makeParameter(0.25f);
    bool flag = true;
    int32_t integer = 7;
    double number = 7.0;
    // Every non-float conversion returns false and leaves its output untouched; the checks after
    // the calls show flag, integer and number unchanged.
    EXPECT_FALSE(parameter->GetValueAsBool(flag));
    EXPECT_FALSE(parameter->GetValueAsInt32(integer));
    EXPECT_FALSE(parameter->GetValueAsDouble(number));
    EXPECT_FALSE(parameter->GetNormalizedValueFromBool(false, number));
    EXPECT_FALSE(parameter->GetNormalizedValueFromInt32(1, number));
    EXPECT_FALSE(parameter->GetNormalizedValueFromDouble(0.5, number));
    EXPECT_FALSE(parameter->GetNormalizedValueFromString(AAX_CString("x"), number));
    EXPECT_FALSE(parameter->GetBoolFromNormalizedValue(0.5, flag));
    EXPECT_FALSE(parameter->GetInt32FromNormalizedValue(0.5, integer));
    EXPECT_FALSE(parameter->GetDoubleFromNormalizedValue(0.5, number));
    EXPECT_FALSE(parameter->SetValueWithBool(true));
    EXPECT_FALSE(parameter->SetValueWithInt32(1));
    EXPECT_FALSE(parameter->SetValueWithDouble(0.5));
    EXPECT_FALSE(parameter->GetValueAsString(nullptr));
    EXPECT_TRUE(flag);
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(number, 7.0);
    EXPECT_EQ(valueOf(*parameter), 0.25f);

    EXPECT_TRUE(parameter->GetNormalizedValueFromFloat(0.5f, number));
    EXPECT_EQ(number, 0.5);
    // Parsing stops at the first character that cannot be part of the number, so " wide" is
    // ignored.
    EXPECT_TRUE(parameter->GetNormalizedValueFromString(AAX_CString("0.75 wide"), number));
    EXPECT_EQ(number, 0.75);
    float real = 0;
    EXPECT_TRUE(parameter->GetFloatFromNormalizedValue(0.125, real));
    EXPECT_EQ(real, 0.125f);

    AAX_CString text;
    EXPECT_TRUE(parameter->GetValueStringOfLength(2, text));
    EXPECT_STREQ(text.Text(), "0.250") << "the length is not applied";
    EXPECT_TRUE(parameter->GetValueString(text));
    EXPECT_STREQ(text.Text(), "0.250");
    AAX_CString viaInterface;
    EXPECT_TRUE(parameter->GetValueAsString(&viaInterface));
    EXPECT_STREQ(viaInterface.Text(), "0.250");
    EXPECT_TRUE(parameter->GetStringFromNormalizedValue(0.5, text));
    EXPECT_STREQ(text.Text(), "0.500");
    EXPECT_TRUE(parameter->GetStringFromNormalizedValueOfLength(0.5, 3, text));
    EXPECT_STREQ(text.Text(), "0.5");

    // The cloned value keeps only the float, its identifier and the stored 0.25.
    const std::unique_ptr<AAX_IParameterValue> value(parameter->CloneValue());
    const std::unique_ptr<AAX_IParameterValue> copy(value->Clone());
    EXPECT_STREQ(copy->Identifier(), "tone");
    EXPECT_TRUE(copy->GetValueAsFloat(real));
    EXPECT_EQ(real, 0.25f);
    EXPECT_FALSE(copy->GetValueAsBool(flag));
    EXPECT_FALSE(copy->GetValueAsInt32(integer));
    EXPECT_FALSE(copy->GetValueAsDouble(number));
    EXPECT_FALSE(copy->GetValueAsString(&text));
    EXPECT_STREQ(text.Text(), "0.5");
}

TEST(Parameter, TextOfAValueOutsideTheStoredEndsIsWrittenButRefused)
{
    // A reversed taper's real values lie above its stored maximum or below its
    // stored minimum.
    const auto reversed = makeParameter(0.5f, 1, 0);
    AAX_CString text;
    // The text is still written: 0.25 gives 1 - 0.25 = 0.75, shown as "0.750". Only the result
    // reports the refusal.
    EXPECT_FALSE(reversed->GetStringFromNormalizedValue(0.25, text));
    EXPECT_STREQ(text.Text(), "0.750");
    EXPECT_FALSE(reversed->GetStringFromNormalizedValueOfLength(0.25, 3, text));
    EXPECT_STREQ(text.Text(), "0.7");
    for (const double normalized : {0.0, 1.0})
        EXPECT_FALSE(reversed->GetStringFromNormalizedValue(normalized, text)) << "never within 1..0";
    // The last text written is the one for normalized 1.0, whose real value is 0.
    EXPECT_STREQ(text.Text(), "0.000");
}
