/*
 * Tests the effect-parameters base class through TestEffect on a fake host that logs every call it
 * receives. Initialised starts the library, initialises the effect and empties the log, so each
 * test sees only the host calls its own steps cause; automation() filters the log down to the
 * automation delegate. The tests cover the operation slots the host calls by position, interface
 * lookup, how Initialize and Uninitialize pair up, including nested calls from inside a host
 * callback, and fixed answers for unknown identifiers. They also cover the getters, name
 * shortening, value requests against host confirmations, NaN and infinity handling, the preview
 * notification and module object counting.
 */
#include "EffectTestSupport.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/ACFModule.h"
#include "aax/host/AAX_VController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

using aaxtest::FakeHost;

namespace
{
// An effect initialised on a fake host, with the host's log emptied after it.
struct Initialised
{
    FakeHost host;
    // Declared after host because the library is built from it, and members are initialised in
    // declaration order.
    StartedLibrary library{host};
    Held<TestEffect> effect;

    // The default includes MasterBypassID so that the exclusion and bypass checks have a bypass
    // parameter to find.
    explicit Initialised(std::vector<std::string> identifiers = {"gain", "tone", "MasterBypassID"})
        : effect(std::move(identifiers))
    {
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        // Clearing the log here means a test's log checks see only the calls its own steps cause,
        // not the registrations Initialize made.
        host.takeLog();
    }
    ~Initialised() { effect->Uninitialize(); }

    // Only the calls that reached the automation delegate, in the order the host received them.
    std::vector<std::string> automation() { return host.callsTo("AutomationDelegate"); }
};
} // namespace

TEST(EffectParameters, HostOperationsSitWhereTheHostCallsThem)
{
    // The host knows the component's operations by position only: QueryInterface,
    // AddRef and Release, then every operation of the four interface versions in
    // order, and the initialisation hook of derived classes right after them.
    struct Row
    {
        const char* name;
        size_t slot;
        size_t expected;
    };
// Each row pairs the member's name with the slot vtableSlot measures for it and the slot the host
// expects; a mismatch names the member.
#define AAX_EFFECT_OPERATION(member, position)                                                               \
    {                                                                                                        \
#member, vtableSlot(&AAX_CEffectParameters::member), position                                        \
    }
    const Row rows[] = {
        AAX_EFFECT_OPERATION(QueryInterface, 0),
        AAX_EFFECT_OPERATION(AddRef, 1),
        AAX_EFFECT_OPERATION(Release, 2),
        AAX_EFFECT_OPERATION(Initialize, 3),
        AAX_EFFECT_OPERATION(Uninitialize, 4),
        AAX_EFFECT_OPERATION(NotificationReceived, 5),
        AAX_EFFECT_OPERATION(GetNumberOfParameters, 6),
        AAX_EFFECT_OPERATION(GetMasterBypassParameter, 7),
        AAX_EFFECT_OPERATION(GetParameterIsAutomatable, 8),
        AAX_EFFECT_OPERATION(GetParameterNumberOfSteps, 9),
        AAX_EFFECT_OPERATION(GetParameterName, 10),
        AAX_EFFECT_OPERATION(GetParameterNameOfLength, 11),
        AAX_EFFECT_OPERATION(GetParameterDefaultNormalizedValue, 12),
        AAX_EFFECT_OPERATION(SetParameterDefaultNormalizedValue, 13),
        AAX_EFFECT_OPERATION(GetParameterType, 14),
        AAX_EFFECT_OPERATION(GetParameterOrientation, 15),
        AAX_EFFECT_OPERATION(GetParameter, 16),
        AAX_EFFECT_OPERATION(GetParameterIndex, 17),
        AAX_EFFECT_OPERATION(GetParameterIDFromIndex, 18),
        AAX_EFFECT_OPERATION(GetParameterValueInfo, 19),
        AAX_EFFECT_OPERATION(GetParameterValueFromString, 20),
        AAX_EFFECT_OPERATION(GetParameterStringFromValue, 21),
        AAX_EFFECT_OPERATION(GetParameterValueString, 22),
        AAX_EFFECT_OPERATION(GetParameterNormalizedValue, 23),
        AAX_EFFECT_OPERATION(SetParameterNormalizedValue, 24),
        AAX_EFFECT_OPERATION(SetParameterNormalizedRelative, 25),
        AAX_EFFECT_OPERATION(TouchParameter, 26),
        AAX_EFFECT_OPERATION(ReleaseParameter, 27),
        AAX_EFFECT_OPERATION(UpdateParameterTouch, 28),
        AAX_EFFECT_OPERATION(UpdateParameterNormalizedValue, 29),
        AAX_EFFECT_OPERATION(UpdateParameterNormalizedRelative, 30),
        AAX_EFFECT_OPERATION(GenerateCoefficients, 31),
        AAX_EFFECT_OPERATION(ResetFieldData, 32),
        AAX_EFFECT_OPERATION(GetNumberOfChunks, 33),
        AAX_EFFECT_OPERATION(GetChunkIDFromIndex, 34),
        AAX_EFFECT_OPERATION(GetChunkSize, 35),
        AAX_EFFECT_OPERATION(GetChunk, 36),
        AAX_EFFECT_OPERATION(SetChunk, 37),
        AAX_EFFECT_OPERATION(CompareActiveChunk, 38),
        AAX_EFFECT_OPERATION(GetNumberOfChanges, 39),
        AAX_EFFECT_OPERATION(TimerWakeup, 40),
        AAX_EFFECT_OPERATION(GetCurveData, 41),
        AAX_EFFECT_OPERATION(GetCustomData, 42),
        AAX_EFFECT_OPERATION(SetCustomData, 43),
        AAX_EFFECT_OPERATION(NoOpHook44, 44),
        AAX_EFFECT_OPERATION(UnimplementedHook45, 45),
        AAX_EFFECT_OPERATION(NoOpHook46, 46),
        AAX_EFFECT_OPERATION(NoOpHook47, 47),
        AAX_EFFECT_OPERATION(GetCurveDataMeterIds, 48),
        AAX_EFFECT_OPERATION(GetCurveDataDisplayRange, 49),
        AAX_EFFECT_OPERATION(UpdatePageTable, 50),
        AAX_EFFECT_OPERATION(UpdatePageTableTyped, 51),
        AAX_EFFECT_OPERATION(EffectInit, 52),
    };
#undef AAX_EFFECT_OPERATION
    for (const Row& row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.name;
}

TEST(EffectParameters, AnswersItsFourIdentifiersWithItsMainInterface)
{
    Held<TestEffect> effect;
    // The main interface pointer, taken by a static cast so that the comparisons below use the
    // same base subobject the lookups return.
    IACFUnknown* main = static_cast<AAX_IEffectParameters*>(effect.get());
    for (const ACFIdentifier& iid : {IID_AAX_IACFEffectParameters, IID_AAX_IACFEffectParameters_V2,
                                     IID_AAX_IACFEffectParameters_V3, IID_AAX_IACFEffectParameters_V4})
    {
        void* out = nullptr;
        EXPECT_EQ(effect->QueryInterface(iid, &out), ACF_OK);
        EXPECT_EQ(out, main);
        // Each successful lookup adds one reference, so Release returning 1 shows that exactly one
        // was added and given back.
        EXPECT_EQ(effect->Release(), 1u);
    }

    void* inner = nullptr;
    // The base unknown comes from a separate inner object rather than the main interface, and its
    // lookup takes a reference that Release brings back to 1.
    EXPECT_EQ(effect->QueryInterface(IID_IACFUnknown, &inner), ACF_OK);
    EXPECT_NE(inner, main);
    EXPECT_EQ(static_cast<IACFUnknown*>(inner)->Release(), 1u);

    // Preset to a non-null value so the test can see the failing lookup clear the out pointer.
    void* gui = reinterpret_cast<void*>(1);
    EXPECT_EQ(effect->QueryInterface(IID_AAX_IACFEffectGUI, &gui), ACF_E_NOINTERFACE);
    EXPECT_EQ(gui, nullptr);
}

TEST(EffectParameters, InitializeRunsTheHookAndLeavesTheMasterBypassOutOfTheChunk)
{
    FakeHost host;
    StartedLibrary library(host);
    {
        Held<TestEffect> effect;
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        // After Initialize, all three host wrappers are in place.
        EXPECT_NE(effect->Controller(), nullptr);
        EXPECT_NE(effect->Transport(), nullptr);
        EXPECT_NE(effect->AutomationDelegate(), nullptr);
        // Of the three parameters the hook added, the master bypass is excluded, so two remain for
        // the chunk.
        EXPECT_EQ(effect->excluded(), (std::set<std::string, std::less<>>{"MasterBypassID"}));
        EXPECT_EQ(effect->chunkedParameters(), 2);
        // Each parameter added in the hook registered with the host's automation.
        EXPECT_EQ(
            host.callsTo("AutomationDelegate"),
            (std::vector<std::string>{"AutomationDelegate#1.1(\"gain\")", "AutomationDelegate#1.1(\"tone\")",
                                      "AutomationDelegate#1.1(\"MasterBypassID\")"}));

        host.takeLog();
        EXPECT_EQ(effect->Uninitialize(), AAX_SUCCESS);
        // Uninitialize makes one more automation call per parameter, three in all, and leaves no
        // controller wrapper and no parameters.
        EXPECT_EQ(host.callsTo("AutomationDelegate").size(), 3u);
        EXPECT_EQ(effect->Controller(), nullptr);
        int32_t count = -1;
        effect->GetNumberOfParameters(&count);
        EXPECT_EQ(count, 0);
    }
    // Every host service the wrappers held has been given back.
    EXPECT_EQ(host.heldObjects(),
              (std::vector<std::string>{"HostServices#1=1", "HostServices#2=1", "HostServices#3=1"}));
}

TEST(EffectParameters, ASecondInitializeIsRefusedUntilUninitialize)
{
    FakeHost host;
    // A second host that the refused call must never touch; it is used only after Uninitialize.
    FakeHost other;
    StartedLibrary library(host);
    {
        Held<TestEffect> effect;
        ASSERT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        const AAX_VController* controller = effect->Controller();
        host.takeLog();

        // The first call's wrappers and parameters stay, and the hook does
        // not run again; the other host is never asked.
        EXPECT_EQ(effect->Initialize(other.unknown()), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_EQ(effect->Controller(), controller);
        int32_t count = 0;
        effect->GetNumberOfParameters(&count);
        EXPECT_EQ(count, 3);
        // Both logs are empty: the refused call neither reran the hook nor asked either host for
        // anything.
        EXPECT_TRUE(host.log().empty());
        EXPECT_TRUE(other.log().empty());
        // The kept wrappers still work: a single set makes a touch, a request and a release call.
        EXPECT_EQ(effect->SetParameterNormalizedValue("gain", 1.0), AAX_SUCCESS);
        EXPECT_EQ(host.callsTo("AutomationDelegate").size(), 3u) << "touch, request, release";

        // After Uninitialize the effect may be initialised again.
        EXPECT_EQ(effect->Uninitialize(), AAX_SUCCESS);
        // The other host now serves the effect, and the hook adds the same three parameters again.
        EXPECT_EQ(effect->Initialize(other.unknown()), AAX_SUCCESS);
        effect->GetNumberOfParameters(&count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(effect->Uninitialize(), AAX_SUCCESS);
    }
    // Every host interface a wrapper took has been given back.
    EXPECT_EQ(host.heldObjects(),
              (std::vector<std::string>{"HostServices#1=1", "HostServices#2=1", "HostServices#3=1"}));
    // The other host holds nothing after the final Uninitialize.
    EXPECT_TRUE(other.heldObjects().empty());
}

// A host that takes the effect down and brings it up again from inside another
// of its calls (from the automation delegate, at the value request that a value
// set or a chunk restore makes): both are refused, and the call under way goes
// on with the parameters and host wrappers it had. The host sees no parameter
// go or come.
TEST(EffectParameters, InitializeAndUninitializeFromInsideAHostCallAreRefused)
{
    Initialised instance;
    TestEffect& effect = *instance.effect;
    const uint32_t elck = AAX_FourCharacterCode("elck");
    // Taken before the loop so that the restore writes back the same values, which the comparison
    // at the end of each pass relies on.
    ChunkBuffer chunk = fetchControlsChunk(effect);
    const std::map<std::string, std::function<AAX_ResultCode()>> calls{
        {"value set", [&] { return effect.SetParameterNormalizedValue("gain", 1.0); }},
        {"chunk restore", [&] { return effect.SetChunk(elck, chunk.record()); }},
    };
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        const AAX_VController* controller = effect.Controller();
        std::vector<AAX_ResultCode> nested;
        // Runs inside each value request the host receives, and records what a nested Uninitialize
        // and then Initialize return.
        instance.host.automationDelegate().onSetValueRequest = [&](const std::string&, double)
        {
            nested.push_back(effect.Uninitialize());
            nested.push_back(effect.Initialize(instance.host.unknown()));
        };
        instance.host.takeLog();
        EXPECT_EQ(call(), AAX_SUCCESS);
        // Cleared before the checks so that no later call, including the chunk fetch below, calls
        // back into the effect.
        instance.host.automationDelegate().onSetValueRequest = nullptr;

        // Without this check, the equality below would pass on an empty list even if the callback
        // never ran.
        ASSERT_FALSE(nested.empty());
        EXPECT_EQ(nested, std::vector<AAX_ResultCode>(nested.size(), AAX_ERROR_UNIMPLEMENTED));
        // Touch, request and release for each value, and nothing else.
        const auto automation = instance.automation();
        // Each request pushes two results and comes with one touch, one request and one release;
        // the value set, for example, pushes 2 results and makes 3 automation calls.
        EXPECT_EQ(automation.size(), 3 * nested.size() / 2);
        for (const std::string& made : automation)
            EXPECT_TRUE(made.rfind("AutomationDelegate#1.5(", 0) == 0 ||
                        made.rfind("AutomationDelegate#1.3(", 0) == 0 ||
                        made.rfind("AutomationDelegate#1.6(", 0) == 0)
                << made;
        // The same controller wrapper and parameter count show that the refused nested calls
        // changed nothing.
        EXPECT_EQ(effect.Controller(), controller);
        int32_t count = 0;
        effect.GetNumberOfParameters(&count);
        EXPECT_EQ(count, 3);
        // The chunk bytes match those taken before the loop: the parameters kept their values
        // through the nested calls.
        EXPECT_EQ(fetchControlsChunk(effect).data(), chunk.data());
    }

    // Outside any other call both go on as before.
    EXPECT_EQ(effect.Uninitialize(), AAX_SUCCESS);
    // With no host call under way, Uninitialize and Initialize succeed and the hook rebuilds the
    // three parameters.
    EXPECT_EQ(effect.Initialize(instance.host.unknown()), AAX_SUCCESS);
    int32_t count = 0;
    effect.GetNumberOfParameters(&count);
    EXPECT_EQ(count, 3);
}

TEST(EffectParameters, InitializeWithoutBypassFailingHookOrFailingCount)
{
    {
        SCOPED_TRACE("no master bypass: the empty identifier is excluded");
        Initialised set({"gain"});
        // With no MasterBypassID parameter, the excluded set holds the empty identifier, and the
        // bypass query writes an empty string.
        EXPECT_EQ(set.effect->excluded(), (std::set<std::string, std::less<>>{""}));
        AAX_CString bypass("x");
        EXPECT_EQ(set.effect->GetMasterBypassParameter(&bypass), AAX_SUCCESS);
        EXPECT_STREQ(bypass.Text(), "");
    }
    {
        SCOPED_TRACE("the hook fails: its result, nothing excluded, the wrappers stay");
        FakeHost host;
        Held<TestEffect> effect;
        // Initialize returns the hook's result unchanged; no identifier is excluded, but the host
        // wrappers stay until Uninitialize.
        effect->hookResult = -20777;
        EXPECT_EQ(effect->Initialize(host.unknown()), -20777);
        EXPECT_TRUE(effect->excluded().empty());
        EXPECT_NE(effect->Controller(), nullptr);
        effect->Uninitialize();
    }
    {
        SCOPED_TRACE("the count fails: traced, chunked count unchanged");
        FakeHost host;
        StartedLibrary library(host);
        Held<TestEffect> effect;
        // A failing count is traced once to the host and leaves the chunked count at 0; Initialize
        // itself still succeeds.
        effect->countFailure = -20001;
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        EXPECT_EQ(effect->chunkedParameters(), 0);
        EXPECT_EQ(
            tracedLines(host),
            (std::vector<std::string>{
                "268435456: AAX_CEffectParameters::Initialize - error getting the number of parameters"}));
        effect->Uninitialize();
    }
    {
        SCOPED_TRACE("more exclusions than parameters: reported");
        FakeHost host;
        StartedLibrary library(host);
        Held<TestEffect> effect(std::vector<std::string>{"gain"});
        // One parameter less three exclusions, the empty bypass identifier plus "a" and "b", gives
        // -2; the negative count is reported to the host as an assertion.
        effect->extraExclusions = {"a", "b"};
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        EXPECT_EQ(effect->chunkedParameters(), -2);
        EXPECT_EQ(
            reportedAssertions(host),
            (std::vector<std::string>{"(\"c:\\sdks\\aax\\libs\\aaxlibrary\\source\\aax_ceffectparameters\", "
                                      "137, \"mNumChunkedParameters >= 0\", 1)"}));
        effect->Uninitialize();
    }
}

TEST(EffectParameters, AbsentIdentifiersAndFixedAnswers)
{
    Initialised set;
    TestEffect& e = *set.effect;
    bool flag = true;
    int32_t number = 77;
    double value = 7.0;
    AAX_CString text("untouched");
    AAX_IParameter* parameter = nullptr;

    struct Row
    {
        const char* name;
        std::function<AAX_ResultCode()> call;
        AAX_ResultCode expected;
    };
    // Each row either names an identifier the effect lacks or asks for something the base does not
    // provide; most fail with one shared error code, while the rest succeed without effect.
    const Row rows[] = {
        {"automatable", [&] { return e.GetParameterIsAutomatable("none", &flag); }, -20001},
        {"steps", [&] { return e.GetParameterNumberOfSteps("none", &number); }, -20001},
        {"default", [&] { return e.GetParameterDefaultNormalizedValue("none", &value); }, -20001},
        {"set default", [&] { return e.SetParameterDefaultNormalizedValue("none", 0.5); }, -20001},
        {"type", [&] { return e.GetParameterType("none", &number); }, -20001},
        {"orientation", [&] { return e.GetParameterOrientation("none", &number); }, -20001},
        {"parameter", [&] { return e.GetParameter("none", &parameter); }, -20001},
        {"from string", [&] { return e.GetParameterValueFromString("none", &value, AAX_CString("1")); },
         -20001},
        {"to string", [&] { return e.GetParameterStringFromValue("none", 0.5, &text, 8); }, -20001},
        {"value string", [&] { return e.GetParameterValueString("none", &text, 8); }, -20001},
        {"value", [&] { return e.GetParameterNormalizedValue("none", &value); }, -20001},
        {"set", [&] { return e.SetParameterNormalizedValue("none", 0.5); }, -20001},
        {"set relative", [&] { return e.SetParameterNormalizedRelative("none", 0.1); }, -20001},
        {"touch", [&] { return e.TouchParameter("none"); }, -20001},
        {"release", [&] { return e.ReleaseParameter("none"); }, -20001},
        {"update", [&] { return e.UpdateParameterNormalizedValue("none", 0.5, 0); }, -20001},
        {"update relative", [&] { return e.UpdateParameterNormalizedRelative("none", 0.1); }, -20001},
        {"update touch", [&] { return e.UpdateParameterTouch("none", true); }, 0},
        {"value info", [&] { return e.GetParameterValueInfo("gain", 1, &number); }, -20009},
        {"timer", [&] { return e.TimerWakeup(); }, 0},
        {"curve", [&] { return e.GetCurveData(1, nullptr, 0, nullptr); }, -20009},
        {"set custom", [&] { return e.SetCustomData(1, 0, nullptr); }, 0},
        {"hook 44", [&] { return e.NoOpHook44(); }, 0},
        {"hook 45", [&] { return e.UnimplementedHook45(); }, -20009},
        {"hook 46", [&] { return e.NoOpHook46(); }, 0},
        {"hook 47", [&] { return e.NoOpHook47(); }, 0},
        {"meter ids", [&] { return e.GetCurveDataMeterIds(1, nullptr, nullptr); }, -20009},
        {"display range", [&] { return e.GetCurveDataDisplayRange(1, nullptr, nullptr, nullptr, nullptr); },
         -20009},
        {"page table without a table", [&] { return e.UpdatePageTable(1, 2, nullptr, nullptr); }, 0},
        {"notification", [&] { return e.NotificationReceived(0x41424344, nullptr, 0); }, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(), row.expected) << row.name;
    // Nothing was requested from the host, and failures left their outputs alone.
    EXPECT_TRUE(set.automation().empty());
    // The boolean and integer outputs end at false and 0 rather than their preset true and 77,
    // while the double, the text and the parameter pointer keep their presets.
    EXPECT_FALSE(flag);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(value, 7.0);
    EXPECT_STREQ(text.Text(), "untouched");
    EXPECT_EQ(parameter, nullptr);

    EXPECT_EQ(e.GetParameterIndex("none", &number), -20001);
    // A lookup that misses writes -1 as the index.
    EXPECT_EQ(number, -1);
    // An out-of-range index fails and empties the text; with three parameters the valid indices
    // run from 0 to 2, so 3 fails just as -1 does.
    EXPECT_EQ(e.GetParameterIDFromIndex(-1, &text), -20001);
    EXPECT_STREQ(text.Text(), "");
    EXPECT_EQ(e.GetParameterIDFromIndex(3, &text), -20001);
    EXPECT_EQ(e.GetParameterIDFromIndex(1, &text), AAX_SUCCESS);
    EXPECT_STREQ(text.Text(), "tone");
    text = "untouched";
    // The name lookup for an unknown identifier succeeds and writes an empty name.
    EXPECT_EQ(e.GetParameterName("none", &text), AAX_SUCCESS);
    EXPECT_STREQ(text.Text(), "");

    uint32_t written = 9;
    // No custom data is written: the written count drops from 9 to 0 even though 16 bytes are
    // offered.
    EXPECT_EQ(e.GetCustomData(1, 16, nullptr, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 0u);
    int32_t chunks = 0;
    EXPECT_EQ(e.GetNumberOfChunks(&chunks), AAX_SUCCESS);
    EXPECT_EQ(chunks, 1);
    // The effect has one chunk, so only index 0 is valid; every other index, including the most
    // negative int32_t, fails and zeroes the out type.
    for (const int32_t index : {1, -1, std::numeric_limits<int32_t>::min()})
    {
        uint32_t type = 5;
        EXPECT_EQ(e.GetChunkIDFromIndex(index, &type), -20006) << index;
        EXPECT_EQ(type, 0u) << index;
    }
    uint32_t type = 5;
    EXPECT_EQ(e.GetChunkIDFromIndex(0, &type), AAX_SUCCESS);
    EXPECT_EQ(type, 0x656C636Bu);

    unsigned char field[6] = {1, 2, 3, 4, 5, 6};
    // Only the 5 bytes the size names are zeroed; the sixth byte keeps its 6, so the size argument
    // bounds the write.
    EXPECT_EQ(e.ResetFieldData(5, field, 5), AAX_SUCCESS);
    EXPECT_EQ(std::vector<unsigned char>(field, field + 6), (std::vector<unsigned char>{0, 0, 0, 0, 0, 6}));

    aaxtest::FakePageTable& table = set.host.make<aaxtest::FakePageTable>();
    // With a table supplied, the call returns an error, and no reference is left held on the
    // table.
    EXPECT_EQ(e.UpdatePageTable(1, 2, nullptr, table.unknown()), -20009);
    EXPECT_EQ(table.references(), 0);
}

TEST(EffectParameters, GettersReadTheParameter)
{
    Initialised set;
    TestEffect& e = *set.effect;
    auto* steps = new TypedParameter("steps", 0.25f);
    // 2147483648 is one past the largest int32_t, so the getter refuses it and leaves the output
    // at 5; 2147483647 fits and is returned unchanged.
    steps->SetNumberOfSteps(2147483648u);
    steps->SetType(0);
    steps->SetOrientation(19);
    e.parameters().AddParameter(steps);

    int32_t number = 5;
    EXPECT_EQ(e.GetParameterNumberOfSteps("steps", &number), -20033);
    EXPECT_EQ(number, 5);
    steps->SetNumberOfSteps(2147483647u);
    EXPECT_EQ(e.GetParameterNumberOfSteps("steps", &number), AAX_SUCCESS);
    EXPECT_EQ(number, 2147483647);
    EXPECT_EQ(e.GetParameterType("steps", &number), AAX_SUCCESS);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(e.GetParameterOrientation("steps", &number), AAX_SUCCESS);
    EXPECT_EQ(number, 19);
    // Index 3, because this parameter was added after the three the hook made.
    EXPECT_EQ(e.GetParameterIndex("steps", &number), AAX_SUCCESS);
    EXPECT_EQ(number, 3);

    bool automatable = false;
    EXPECT_EQ(e.GetParameterIsAutomatable("gain", &automatable), AAX_SUCCESS);
    EXPECT_TRUE(automatable);
    double value = 0;
    EXPECT_EQ(e.GetParameterNormalizedValue("steps", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(e.SetParameterDefaultNormalizedValue("steps", 0.75), AAX_SUCCESS);
    EXPECT_EQ(e.GetParameterDefaultNormalizedValue("steps", &value), AAX_SUCCESS);
    EXPECT_EQ(value, 0.75);

    AAX_CString text;
    // The display shows three decimals; the length argument of 3 does not cut "0.250" to three
    // characters.
    EXPECT_EQ(e.GetParameterValueString("steps", &text, 3), AAX_SUCCESS);
    EXPECT_STREQ(text.Text(), "0.250");
    EXPECT_EQ(e.GetParameterStringFromValue("steps", 0.5, &text, 8), AAX_SUCCESS);
    EXPECT_STREQ(text.Text(), "0.500");
    EXPECT_EQ(e.GetParameterValueFromString("steps", &value, AAX_CString("0.125")), AAX_SUCCESS);
    EXPECT_EQ(value, 0.125);
    // Text that does not parse fails and leaves the previous value in place.
    EXPECT_EQ(e.GetParameterValueFromString("steps", &value, AAX_CString("loud")), -20002);
    EXPECT_EQ(value, 0.125);
    AAX_IParameter* found = nullptr;
    EXPECT_EQ(e.GetParameter("steps", &found), AAX_SUCCESS);
    EXPECT_EQ(found, steps);
}

TEST(EffectParameters, NameOfLengthTakesTheLongestLineThatFits)
{
    Initialised set;
    TestEffect& e = *set.effect;
    e.parameters().AddParameter(new AAX_CParameter<float>("drive", AAX_CString("Drive"), 0.5f,
                                                          AAX_CLinearTaperDelegate<float, 0>(0, 1),
                                                          AAX_CNumberDisplayDelegate<float, 3, 0>(), true));
    // The newlines split this name into alternative lines of different lengths.
    e.parameters().AddParameter(new AAX_CParameter<float>("out", AAX_CString("Output Gain\nOut\nO"), 0.5f,
                                                          AAX_CLinearTaperDelegate<float, 0>(0, 1),
                                                          AAX_CNumberDisplayDelegate<float, 3, 0>(), true));
    // Of a longer name, the first 255 characters count.
    const std::string longest(255, 'L');
    // 256 characters; only the first 255 count, so even a limit of 300 returns the 255-character
    // form.
    e.parameters().AddParameter(new AAX_CParameter<float>("long", AAX_CString((longest + "L").c_str()), 0.5f,
                                                          AAX_CLinearTaperDelegate<float, 0>(0, 1),
                                                          AAX_CNumberDisplayDelegate<float, 3, 0>(), true));
    struct Case
    {
        const char* identifier;
        int32_t maxLength;
        const char* expected;
    };
    // A single-line name is cut to the limit ("Drive" at 3 gives "Dri"); a multi-line name gives
    // its longest line that fits ("Out" at 5, since "Output Gain" has 11); a zero or negative
    // limit and an unknown identifier give the empty string and still succeed.
    const Case cases[] = {
        {"drive", 10, "Drive"},
        {"drive", 3, "Dri"},
        {"drive", 0, ""},
        {"drive", -4, ""},
        {"out", 5, "Out"},
        {"out", 3, "Out"},
        {"out", 1, "O"},
        {"out", 40, "Output Gain"},
        {"out", 11, "Output Gain"},
        {"long", 300, longest.c_str()},
        {"long", 255, longest.c_str()},
        {"none", 8, ""},
    };
    for (const Case& c : cases)
    {
        AAX_CString name("before");
        EXPECT_EQ(e.GetParameterNameOfLength(c.identifier, &name, c.maxLength), AAX_SUCCESS);
        EXPECT_STREQ(name.Text(), c.expected) << c.identifier << " at " << c.maxLength;
    }
    // A null output is the only case here that fails.
    EXPECT_EQ(e.GetParameterNameOfLength("drive", nullptr, 5), -20002);
}

TEST(EffectParameters, ChangesAreRequestsAndConfirmationsCountAndMarkPackets)
{
    Initialised set;
    TestEffect& e = *set.effect;
    // Gain's changes are sent as single-value packets under ID 3.
    e.dispatcher().RegisterPacket("gain", 3,
                                  AAX_CPacketHandler<AAX_CPacketDispatcher>(
                                      &e.dispatcher(), &AAX_CPacketDispatcher::GenerateSingleValuePacket));
    // Generating once flushes anything pending, and the log is then emptied, so the later packet
    // check sees only this test's change.
    e.GenerateCoefficients();
    set.host.takeLog();

    // A host confirmation: it reaches the automation delegate once with its value and moves gain
    // to 0.75.
    e.UpdateParameterNormalizedValue("gain", 0.75, 0);
    // Requests start from the confirmed 0.75 and are clamped to 0..1: 0.75 + 0.5 = 1.25 asks for
    // 1, and 0.75 - 2 = -1.25 asks for 0; each request is wrapped in a touch and a release.
    EXPECT_EQ(e.SetParameterNormalizedRelative("gain", 0.5), AAX_SUCCESS);
    EXPECT_EQ(e.SetParameterNormalizedRelative("gain", -2), AAX_SUCCESS);
    // Direct touch and release calls are passed to the host as they are.
    EXPECT_EQ(e.TouchParameter("gain"), AAX_SUCCESS);
    EXPECT_EQ(e.ReleaseParameter("gain"), AAX_SUCCESS);
    EXPECT_EQ(set.automation(), (std::vector<std::string>{
                                    "AutomationDelegate#1.4(\"gain\", 0.75)",
                                    "AutomationDelegate#1.5(\"gain\")", "AutomationDelegate#1.3(\"gain\", 1)",
                                    "AutomationDelegate#1.6(\"gain\")", "AutomationDelegate#1.5(\"gain\")",
                                    "AutomationDelegate#1.3(\"gain\", 0)", "AutomationDelegate#1.6(\"gain\")",
                                    "AutomationDelegate#1.5(\"gain\")", "AutomationDelegate#1.6(\"gain\")"}));
    double value = 0;
    e.GetParameterNormalizedValue("gain", &value);
    EXPECT_EQ(value, 0.75) << "requests move nothing until the host confirms";

    int32_t changes = -1;
    e.GetNumberOfChanges(&changes);
    // Only the confirmed update counted as a change.
    EXPECT_EQ(changes, 1);
    e.UpdateParameterNormalizedValue("gain", 0.75, 0);
    e.UpdateParameterNormalizedValue("tone", 0.5, 0);
    e.GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 1) << "unchanged values are no changes";

    set.host.takeLog();
    // A relative confirmation applies at once: 0.75 - 0.5 leaves gain at 0.25.
    EXPECT_EQ(e.UpdateParameterNormalizedRelative("gain", -0.5), AAX_SUCCESS);
    e.GetParameterNormalizedValue("gain", &value);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(e.GenerateCoefficients(), AAX_SUCCESS);
    // One packet for ID 3 with a four-byte payload, and the change count then grows to 2.
    EXPECT_EQ(set.host.callsTo("Controller"),
              (std::vector<std::string>{"Controller#1.10(3, [00 00 80 3E], 4)"}));
    e.GetNumberOfChanges(&changes);
    EXPECT_EQ(changes, 2);
}

TEST(EffectParameters, HostValuesThatAreNoNumberChangeNothingAndInfinitiesAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::function<AAX_ResultCode(TestEffect&)> call;
        // What reaches the host's automation, and gain's value afterwards.
        std::vector<std::string> automation;
        double value;
    };
    const std::string gain = "(\"gain\"";
    // Gain starts at 0.5. NaN inputs stop before the host and change nothing. For set relative
    // infinity, 0.5 + inf asks for 1, but as a mere request it leaves 0.5. For update relative
    // -infinity, 0.5 - inf is clamped to 0 before the host sees it. A confirmed -infinity reaches
    // the host as -inf while the stored value becomes 0.
    const Case cases[] = {
        {"set NaN", [&](TestEffect& e) { return e.SetParameterNormalizedValue("gain", nan); }, {}, 0.5},
        {"set relative NaN",
         [&](TestEffect& e) { return e.SetParameterNormalizedRelative("gain", nan); },
         {},
         0.5},
        {"update NaN",
         [&](TestEffect& e) { return e.UpdateParameterNormalizedValue("gain", nan, 0); },
         {},
         0.5},
        {"update relative NaN",
         [&](TestEffect& e) { return e.UpdateParameterNormalizedRelative("gain", nan); },
         {},
         0.5},
        {"set relative infinity",
         [&](TestEffect& e) { return e.SetParameterNormalizedRelative("gain", infinity); },
         {"AutomationDelegate#1.5" + gain + ")", "AutomationDelegate#1.3" + gain + ", 1)",
          "AutomationDelegate#1.6" + gain + ")"},
         0.5},
        {"update -infinity",
         [&](TestEffect& e) { return e.UpdateParameterNormalizedValue("gain", -infinity, 0); },
         {"AutomationDelegate#1.4" + gain + ", -inf)"},
         0.0},
        {"update relative -infinity",
         [&](TestEffect& e) { return e.UpdateParameterNormalizedRelative("gain", -infinity); },
         {"AutomationDelegate#1.4" + gain + ", 0)"},
         0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Initialised set;
        TestEffect& e = *set.effect;
        e.dispatcher().RegisterPacket(
            "gain", 3,
            AAX_CPacketHandler<AAX_CPacketDispatcher>(&e.dispatcher(),
                                                      &AAX_CPacketDispatcher::GenerateSingleValuePacket));
        // Flushes the packets pending after setup, so only the case's own change can produce one.
        e.GenerateCoefficients();
        set.host.takeLog();

        EXPECT_EQ(c.call(e), AAX_SUCCESS);
        EXPECT_EQ(set.automation(), c.automation);
        double value = -1;
        e.GetParameterNormalizedValue("gain", &value);
        EXPECT_EQ(value, c.value);
        // A value that changed nothing is no change and sends no packet.
        const bool changed = c.value != 0.5;
        int32_t changes = -1;
        e.GetNumberOfChanges(&changes);
        EXPECT_EQ(changes, changed ? 1 : 0);
        e.GenerateCoefficients();
        EXPECT_EQ(set.host.callsTo("Controller").size(), changed ? 1u : 0u);
    }

    Initialised set;
    // A NaN default is accepted but ignored, and the default stays 0.5.
    EXPECT_EQ(set.effect->SetParameterDefaultNormalizedValue("gain", nan), AAX_SUCCESS);
    double fallback = -1;
    set.effect->GetParameterDefaultNormalizedValue("gain", &fallback);
    EXPECT_EQ(fallback, 0.5);
}

TEST(EffectParameters, PreviewNotificationReadsOnlyWholeData)
{
    Initialised set({"PreviewID", "gain"});
    TestEffect& e = *set.effect;
    // PreviewID here is a TypedParameter that records each state applied to it.
    auto& preview = dynamic_cast<TypedParameter&>(*e.parameters().GetParameterByID("PreviewID"));
    const uint32_t type = AAX_FourCharacterCode("ASPv");
    // Only a full four-byte int of this type is read: null data, two bytes or a different type
    // code are ignored, so exactly two states reach the parameter.
    const int32_t on = 1, off = 0;
    const unsigned char shortData[2] = {1, 1};
    EXPECT_EQ(e.NotificationReceived(type, &on, sizeof on), AAX_SUCCESS);
    EXPECT_EQ(e.NotificationReceived(type, &off, sizeof off), AAX_SUCCESS);
    EXPECT_EQ(e.NotificationReceived(type, nullptr, 4), AAX_SUCCESS);
    EXPECT_EQ(e.NotificationReceived(type, shortData, sizeof shortData), AAX_SUCCESS);
    EXPECT_EQ(e.NotificationReceived(AAX_FourCharacterCode("ASPw"), &on, sizeof on), AAX_SUCCESS);
    EXPECT_EQ(preview.applied, (std::vector<std::string>{"bool true", "bool false"}));

    // The library's own float parameter refuses the state.
    Initialised plain({"gain"});
    plain.effect->parameters().AddParameter(new AAX_CParameter<float>(
        "PreviewID", AAX_CString("Preview"), 0.5f, AAX_CLinearTaperDelegate<float, 0>(0, 1),
        AAX_CNumberDisplayDelegate<float, 3, 0>(), true));
    plain.host.takeLog();
    // A float parameter under the same identifier does not take the state; the notification still
    // succeeds and nothing reaches automation.
    EXPECT_EQ(plain.effect->NotificationReceived(type, &on, sizeof on), AAX_SUCCESS);
    EXPECT_TRUE(plain.automation().empty());
}

TEST(EffectParameters, ModuleCountsTheEffectAndGuiObjects)
{
    const int32_t before = ACFModuleObjectCount;
    {
        Held<TestEffect> effect;
        // Each object raises the module count by one while alive, and destroying it lowers the
        // count again.
        Held<StandInEffect> other;
        EXPECT_EQ(ACFModuleObjectCount, before + 2);
    }
    EXPECT_EQ(ACFModuleObjectCount, before);
}
