/*
 * Tests the library's exported ACF entry points against fake hosts. The program defines
 * GetEffectDescriptions itself and forwards it to the global describeEffects, so each registration
 * case can choose what describing effects does. The tests cover four things: fixed-result entry
 * points, startup keeping one host until shutdown, startup failure, and registration. Registration
 * cases each check the result code, the lines traced to a separately started services host, and
 * what became of the record out-pointer. describeEffects is shared state that the registration
 * test clears when it finishes.
 */
#include "AAXTestSupport.h"

#include "aax/acf/ACFModule.h"
#include "aax/common/AAX_Exception.h"
#include "aax/common/AAX_Trace.h"
#include "aax/host/AAX_ICollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using aaxtest::FakeHost;

namespace
{
// What this test program's description function does.
std::function<AAX_ResultCode(AAX_ICollection*)> describeEffects;
} // namespace

// The library calls this during registration. It forwards to describeEffects, so an empty function
// here would throw std::bad_function_call.
AAX_ResultCode GetEffectDescriptions(AAX_ICollection* collection)
{
    return describeEffects(collection);
}

TEST(EntryPoints, FixedResults)
{
    uint64_t version = 0;
    EXPECT_EQ(ACFGetSDKVersion(&version), 0);
    EXPECT_EQ(version, 0x0000020801345980ull);
    EXPECT_EQ(version >> 32, 0x208u);
    EXPECT_EQ(version & 0xFFFFFFFFu, 20208000u);

    FakeHost host;
    // The out-pointer starts non-null so the later nullptr check proves the entry point writes
    // null rather than leaving it alone.
    IACFUnknown* component = host.unknown();
    EXPECT_EQ(ACFRegisterComponent(host.unknown(), IID_IACFUnknown, &component), 0);
    EXPECT_EQ(component, nullptr);
    // Seeded non-null for the same reason as component.
    void* factory = host.unknown();
    EXPECT_EQ(ACFGetClassFactory(host.unknown(), IID_IACFUnknown, IID_IACFComponentFactory, &factory),
              -20009);
    EXPECT_EQ(factory, nullptr);
    // Unloading is answered with the module's live object count itself.
    EXPECT_EQ(ACFCanUnloadNow(host.unknown()), ACFModuleObjectCount.load());
    // None of these fixed answers touches the host.
    EXPECT_TRUE(host.log().empty());
}

TEST(EntryPoints, StartupKeepsTheFirstHostUntilShutdown)
{
    FakeHost first;
    FakeHost second;
    EXPECT_EQ(ACFStartup(first.unknown()), 0);
    // A second startup while already started succeeds but ignores the new host; its empty log
    // shows nothing was taken from it.
    EXPECT_EQ(ACFStartup(second.unknown()), 0);
    EXPECT_TRUE(second.log().empty());
    ASSERT_NE(AAX_GlobalHostServices, nullptr);
    AAX_Trace(AAX_TRACE_PRIORITY_NOTICE, "to the first");
    // The trace reaching the first host confirms that host is still the one in use.
    EXPECT_EQ(tracedLines(first), std::vector<std::string>{"67108864: to the first"});

    // A null host while started shuts down.
    EXPECT_EQ(ACFStartup(nullptr), 0);
    EXPECT_EQ(AAX_GlobalHostServices, nullptr);
    // Shutting down releases every object taken from the first host.
    EXPECT_TRUE(first.heldObjects().empty());

    // A null startup while already shut down is still accepted and changes nothing.
    EXPECT_EQ(ACFStartup(nullptr), 0);
    EXPECT_EQ(AAX_GlobalHostServices, nullptr);
    EXPECT_EQ(ACFStartup(second.unknown()), 0);
    EXPECT_FALSE(second.heldObjects().empty());
    EXPECT_EQ(ACFShutdown(nullptr), 0);
    EXPECT_EQ(AAX_GlobalHostServices, nullptr);
    EXPECT_TRUE(second.heldObjects().empty());
    // Repeating shutdown is harmless.
    EXPECT_EQ(ACFShutdown(nullptr), 0);
}

TEST(EntryPoints, StartupFailureIsReportedAsUnexpected)
{
    FakeHost host;
    // With a null factory, startup fails and must leave the global services unset.
    host.deliverNullFactory();
    EXPECT_EQ(ACFStartup(host.unknown()), static_cast<ACFResult>(0x8000FFFF));
    EXPECT_EQ(AAX_GlobalHostServices, nullptr);
}

TEST(EntryPoints, RegistrationResults)
{
    const std::string caught = "134217728: AAXRegisterPlugin exception caught: ";
    const std::string throwing = "67108864: AAX_CheckedResult - throwing ";
    struct Case
    {
        const char* name;
        std::function<void(FakeHost&)> setUp;
        std::function<AAX_ResultCode(AAX_ICollection*)> describe;
        ACFResult expected;
        std::vector<std::string> traces;
        // The record handed over: the host's collection, null, or left as it was.
        enum class Record
        {
            collection,
            null,
            untouched
        } record;
    };
    const auto succeed = [](AAX_ICollection* collection)
    { return collection->SetManufacturerName("Kestrune"); };
    const auto describeNothing = [](AAX_ICollection*) { return AAX_SUCCESS; };
    const Case cases[] = {
        {"success", [](FakeHost&) {}, succeed, 0, {}, Case::Record::collection},
        {"description fails",
         [](FakeHost&) {},
         [](AAX_ICollection*) { return AAX_ERROR_NULL_OBJECT; },
         -20004,
         {throwing + "AAX_ERROR_NULL_OBJECT (-20004)", caught + "AAX_ERROR_NULL_OBJECT (-20004)"},
         Case::Record::untouched},
        {"standard exception",
         [](FakeHost&) {},
         [](AAX_ICollection*) -> AAX_ResultCode { throw std::runtime_error("bad layout"); },
         -20042,
         {caught + "bad layout"},
         Case::Record::untouched},
        {"library exception",
         [](FakeHost&) {},
         [](AAX_ICollection*) -> AAX_ResultCode { throw AAX::Exception::Any("odd", "Describe", "7"); },
         -20042,
         {caught + "odd func:Describe line:7"},
         Case::Record::untouched},
        {"anything else",
         [](FakeHost&) {},
         [](AAX_ICollection*) -> AAX_ResultCode { throw 5; },
         -20042,
         {caught + "unknown"},
         Case::Record::untouched},
        {"factory not delivered",
         [](FakeHost& host) { host.deliverNullFactory(); },
         succeed,
         -20042,
         {caught + "unknown"},
         Case::Record::untouched},
        {"no plug-in record",
         [](FakeHost& host) { host.lack(IID_IACFPluginRecord); },
         succeed,
         -20004,
         {throwing + "AAX_ERROR_NULL_OBJECT (-20004)", caught + "AAX_ERROR_NULL_OBJECT (-20004)"},
         Case::Record::null},
        {"no collection",
         [](FakeHost& host) { host.lack(IID_AAX_IACFCollection); },
         describeNothing,
         -20004,
         {throwing + "AAX_ERROR_NULL_OBJECT (-20004)", caught + "AAX_ERROR_NULL_OBJECT (-20004)"},
         Case::Record::null},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Traces go to this services host, kept apart from the registering host so that
        // tracedLines sees only what registration traced.
        FakeHost services;
        StartedLibrary library(services);
        FakeHost host;
        c.setUp(host);
        describeEffects = c.describe;

        // The record points at a local so the untouched case can tell an unwritten out-pointer
        // from one set to null.
        int untouched = 0;
        auto* record = reinterpret_cast<IACFPluginRecord*>(&untouched);
        EXPECT_EQ(ACFRegisterPlugin(host.unknown(), &record), c.expected);
        EXPECT_EQ(tracedLines(services), c.traces);
        switch (c.record)
        {
            case Case::Record::collection:
                ASSERT_EQ(host.objectsOf<aaxtest::FakeCollection>().size(), 1u);
                EXPECT_EQ(record,
                          static_cast<IACFPluginRecord*>(host.objectsOf<aaxtest::FakeCollection>()[0]));
                EXPECT_EQ(host.heldObjects(), std::vector<std::string>{"Collection#1=1"});
                // The record handed back holds a reference to the collection; releasing it lets
                // the check below find nothing held.
                record->Release();
                break;
            case Case::Record::null:
                EXPECT_EQ(record, nullptr);
                break;
            case Case::Record::untouched:
                EXPECT_EQ(record, reinterpret_cast<IACFPluginRecord*>(&untouched));
                break;
        }
        // Every case, failing or not, must leave the host holding no objects.
        EXPECT_EQ(host.heldObjects(), std::vector<std::string>{});
    }
    // Cleared so that no later test calls a lambda from these cases.
    describeEffects = nullptr;
}
