/*
 * Tests the host-interface wrappers AAX_VController, AAX_VTransport and AAX_VViewContainer against
 * FakeHost. expectForwarding takes rows, each pairing a wrapper call with the host log entry it
 * should leave, an interface version and a result code, plus a function that builds the wrapper.
 * Other tests cover a controller on a host that offers only version 1, wrappers without a host,
 * and the controller's page-table copies. A page-table copy creates a table through the host's
 * component factory, has the host fill it and wraps it. Every failure returns null and leaves no
 * object held.
 */
#include "AAXTestSupport.h"

#include "aax/host/AAX_IPageTable.h"
#include "aax/host/AAX_VController.h"
#include "aax/host/AAX_VTransport.h"
#include "aax/host/AAX_VViewContainer.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;

namespace
{
// Two separate objects, so first and second are distinct addresses that host.describe can tell
// apart in log entries.
const int firstMarker = 0;
const int secondMarker = 0;
const void* const first = &firstMarker;
const void* const second = &secondMarker;

// "AXpn" read as a big-endian number.
constexpr uint32_t nameChanged = 0x4158706E;
} // namespace

TEST(ControllerWrapper, ForwardsToTheVersionThatIntroducedEachOperation)
{
    using C = AAX_VController;
    const ACFIdentifier v1 = IID_AAX_IACFController_V1;
    const ACFIdentifier v2 = IID_AAX_IACFController_V2;
    const ACFIdentifier v3 = IID_AAX_IACFController_V3;
    // Static storage lets the captureless lambdas in the rows refer to these outputs.
    static float rate;
    static int32_t layout;
    static int64_t destination;
    static bool flag;
    expectForwarding<C>(
        {
            {[](C& c) { return c.Operation1(); }, "Controller#1.1()", v1, -20004},
            {[](C& c) { return c.GetSampleRate(&rate); }, "Controller#1.2(out)", v1, -20004},
            {[](C& c) { return c.GetInputChannelLayout(&layout); }, "Controller#1.3(out)", v1, -20004},
            {[](C& c) { return c.GetOutputChannelLayout(&layout); }, "Controller#1.4(out)", v1, -20004},
            {[](C& c) { return c.Operation5(); }, "Controller#1.5()", v1, -20004},
            {[](C& c) { return c.Operation6(); }, "Controller#1.6()", v1, -20004},
            {[](C& c) { return c.Operation7(); }, "Controller#1.7()", v1, -20004},
            {[](C& c) { return c.SetSignalLatency(128); }, "Controller#1.8(128)", v1, -20004},
            {[](C& c) { return c.Operation9(); }, "Controller#1.9()", v1, -20004},
            {[](C& c)
             {
                 const float value = 1.0f;
                 // The packet logs the float's bytes as stored in memory, followed by its size.
                 return c.PostPacket(3, &value, 4);
             },
             "Controller#1.10(3, [00 00 80 3F], 4)", v1, -20004},
            {[](C& c) { return c.SendNotification(nameChanged); }, "Controller#1.18(1096314990, null, 0)", v2,
             -20009},
            {[](C& c) { return c.SendNotification(nameChanged, "tone", 5); },
             "Controller#1.18(1096314990, \"tone\", 5)", v2, -20009},
            {[](C& c) { return c.Operation11(); }, "Controller#1.11()", v1, -20004},
            {[](C& c) { return c.Operation12(); }, "Controller#1.12()", v1, -20004},
            {[](C& c) { return c.Operation13(); }, "Controller#1.13()", v1, -20004},
            {[](C& c) { return c.Operation16(); }, "Controller#1.16()", v1, -20004},
            {[](C& c) { return c.Operation14(); }, "Controller#1.14()", v1, -20004},
            {[](C& c) { return c.Operation15(); }, "Controller#1.15()", v1, -20004},
            {[](C& c) { return c.Operation17(); }, "Controller#1.17()", v1, -20004},
            {[](C& c) { return c.Operation19(); }, "Controller#1.19()", v2, -20009},
            {[](C& c) { return c.Operation20(&destination); }, "Controller#1.20(out)", v2, -20009},
            {[](C& c) { return c.Operation21(); }, "Controller#1.21()", v2, -20009},
            {[](C& c) { return c.Operation22(); }, "Controller#1.22()", v3, -20009},
            {[](C& c) { return c.GetInstanceFlag(&flag); }, "Controller#1.23(out)", v3, -20009},
        },
        [](FakeHost& host) { return std::make_unique<C>(host.unknown()); });
}

TEST(ControllerWrapper, AHostWithVersion1OnlyServesTheProcessingCalls)
{
    FakeHost host;
    // The host offers only the first controller version.
    host.lack(IID_AAX_IACFController_V2);
    host.lack(IID_AAX_IACFController_V3);
    AAX_VController controller(host.unknown());

    float rate = 0;
    EXPECT_EQ(controller.GetSampleRate(&rate), 0);
    // 48000 is the sample rate the fake host reports.
    EXPECT_EQ(rate, 48000.0f);
    int32_t layout = 0;
    EXPECT_EQ(controller.GetInputChannelLayout(&layout), 0);
    EXPECT_EQ(controller.GetOutputChannelLayout(&layout), 0);
    EXPECT_EQ(controller.SetSignalLatency(64), 0);
    const uint8_t payload[] = {1, 2};
    EXPECT_EQ(controller.PostPacket(3, payload, 2), 0);
    EXPECT_EQ(host.takeLog(),
              (std::vector<std::string>{"Controller#1.2(out)", "Controller#1.3(out)", "Controller#1.4(out)",
                                        "Controller#1.8(64)", "Controller#1.10(3, [01 02], 2)"}));

    bool flag = true;
    // Version 3 is missing, so the call fails without reaching the host, and the flag keeps its
    // old value.
    EXPECT_EQ(controller.GetInstanceFlag(&flag), -20009);
    EXPECT_TRUE(flag);
    int64_t destination = 42;
    EXPECT_EQ(controller.Operation20(&destination), -20009);
    // Operation20 fails the same way but clears its output.
    EXPECT_EQ(destination, 0);
    EXPECT_TRUE(host.log().empty());
}

TEST(ControllerWrapper, WithoutAHostEveryOperationFallsBack)
{
    // A null host: version 1 operations return -20004, later ones -20009, and page-table copies
    // return null.
    AAX_VController controller(nullptr);
    float rate = 0;
    EXPECT_EQ(controller.GetSampleRate(&rate), -20004);
    EXPECT_EQ(controller.PostPacket(3, &rate, 4), -20004);
    EXPECT_EQ(controller.SendNotification(1), -20009);
    EXPECT_EQ(controller.Operation22(), -20009);
    EXPECT_EQ(controller.CopyPageTable1(1, 2, 3, 4, 5), nullptr);
    EXPECT_EQ(controller.CopyPageTable4(first, 2, second, 4, 5), nullptr);
}

// The four page-table copies, each with the host operation it reaches (the
// table it is given last) and the page-table controller version that has it.
struct PageTableCopy
{
    // Runs one copy on a controller.
    std::function<AAX_IPageTable*(AAX_VController&)> copy;
    // Builds the expected host log entry, given how the fake host describes the table passed last.
    std::function<std::string(FakeHost&, const std::string& table)> hostCall;
    // The page-table controller version that must be present for the copy to reach the host.
    ACFIdentifier version;
    // The operation's number on the host, used to script a refusal and to label traces.
    int operation;
};

std::vector<PageTableCopy> pageTableCopies()
{
    return {
        {[](AAX_VController& c) { return c.CopyPageTable1(1, 2, 3, 4, 5); },
         [](FakeHost&, const std::string& table)
         { return "PageTableController#1.1(1, 2, 3, 4, 5, " + table + ")"; },
         IID_AAX_IACFPageTableController_V1, 1},
        {[](AAX_VController& c) { return c.CopyPageTable2(first, second, 3, 4); },
         [](FakeHost& host, const std::string& table)
         {
             return "PageTableController#1.2(" + host.describe(first) + ", " + host.describe(second) +
                    ", 3, 4, " + table + ")";
         },
         IID_AAX_IACFPageTableController_V1, 2},
        {[](AAX_VController& c) { return c.CopyPageTable3(first, 2, 3, 4, 5, 6, 7); },
         [](FakeHost& host, const std::string& table)
         { return "PageTableController#1.3(" + host.describe(first) + ", 2, 3, 4, 5, 6, 7, " + table + ")"; },
         IID_AAX_IACFPageTableController_V2, 3},
        {[](AAX_VController& c) { return c.CopyPageTable4(first, 2, second, 4, 5); },
         [](FakeHost& host, const std::string& table)
         {
             return "PageTableController#1.4(" + host.describe(first) + ", 2, " + host.describe(second) +
                    ", 4, 5, " + table + ")";
         },
         IID_AAX_IACFPageTableController_V2, 4},
    };
}

TEST(ControllerWrapper, PageTableCopyFillsAFreshHostTableAndWrapsIt)
{
    for (const PageTableCopy& row : pageTableCopies())
    {
        SCOPED_TRACE(row.operation);
        FakeHost host;
        {
            AAX_VController controller(host.unknown());
            host.takeLog();
            std::unique_ptr<AAX_IPageTable> table(row.copy(controller));
            ASSERT_NE(table, nullptr);
            // The table is created first through the component factory with the page-table version
            // 2 interface, and then handed to the host operation to be filled.
            EXPECT_EQ(host.takeLog(), (std::vector<std::string>{
                                          "ComponentFactory#1.1(" + host.describe(CLSID_AAX_PageTable) +
                                              ", null, " + host.describe(IID_AAX_IACFPageTable_V2) + ")",
                                          row.hostCall(host, "PageTable#1")}));
            // The returned wrapper forwards to the host table it holds.
            EXPECT_EQ(table->Operation10(), 0);
            EXPECT_EQ(host.takeLog(), std::vector<std::string>{"PageTable#1.10()"});
            // Two references remain on the host table, both held by the wrapper.
            EXPECT_EQ(host.objectsOf<aaxtest::FakePageTable>().front()->references(), 2)
                << "the wrapper's two versions only";
        }
        // Destroying the wrapper and the controller releases everything.
        EXPECT_EQ(host.heldObjects(), std::vector<std::string>{});
    }
}

TEST(ControllerWrapper, PageTableCopyFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeHost&, const PageTableCopy&)> prepare;
        bool reachesHost;
        const char* tableGiven;
    };
    // tableGiven is what the host operation receives as its last argument. With no factory, or
    // when the factory fails or hands back nothing, the operation is still called, but with null.
    // When the controller version is missing, the host is never reached.
    const Case cases[] = {
        {"version missing", [](FakeHost& h, const PageTableCopy& row) { h.lack(row.version); }, false, ""},
        {"host refuses the copy",
         [](FakeHost& h, const PageTableCopy& row) { h.answer("PageTableController", row.operation, 7); },
         true, "PageTable#1"},
        {"no component factory", [](FakeHost& h, const PageTableCopy&) { h.lack(IID_IACFComponentFactory); },
         true, "null"},
        {"factory reported but not delivered",
         [](FakeHost& h, const PageTableCopy&) { h.deliverNullFactory(); }, true, "null"},
        {"factory refuses the table",
         [](FakeHost& h, const PageTableCopy&) { h.answer("ComponentFactory", 1, -1); }, true, "null"},
    };
    for (const Case& c : cases)
        for (const PageTableCopy& row : pageTableCopies())
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(row.operation));
            FakeHost host;
            c.prepare(host, row);
            {
                AAX_VController controller(host.unknown());
                host.takeLog();
                // In every case the copy returns null.
                EXPECT_EQ(row.copy(controller), nullptr);
                const std::vector<std::string> expected =
                    c.reachesHost ? std::vector<std::string>{row.hostCall(host, c.tableGiven)}
                                  : std::vector<std::string>{};
                EXPECT_EQ(host.callsTo("PageTableController"), expected);
            }
            // No failure path leaves an object held.
            EXPECT_EQ(host.heldObjects(), std::vector<std::string>{});
        }
}

TEST(TransportWrapper, ForwardsToTheVersionThatIntroducedEachOperation)
{
    using T = AAX_VTransport;
    const ACFIdentifier v1 = IID_AAX_IACFTransport_V1;
    const ACFIdentifier v2 = IID_AAX_IACFTransport_V2;
    static double tempo;
    static int32_t a, b;
    static int64_t x, y;
    static bool flag;
    // Later operations are spread over versions 2 to 6. Those of version 6 are logged under their
    // own interface name.
    expectForwarding<T>(
        {
            {[](T& t) { return t.GetTempo(&tempo); }, "Transport#1.1(out)", v1, -20004},
            {[](T& t) { return t.GetMeter(&a, &b); }, "Transport#1.2(out, out)", v1, -20004},
            {[](T& t) { return t.IsPlaying(&flag); }, "Transport#1.3(out)", v1, -20004},
            {[](T& t) { return t.GetTickPosition(&x); }, "Transport#1.4(out)", v1, -20004},
            {[](T& t) { return t.GetLoop(&flag, &x, &y); }, "Transport#1.5(out, out, out)", v1, -20004},
            {[](T& t) { return t.GetSamplePosition(&x); }, "Transport#1.6(out)", v1, -20004},
            {[](T& t) { return t.GetTickPositionOfSample(&x, 88200); }, "Transport#1.7(out, 88200)", v1,
             -20004},
            {[](T& t) { return t.GetBarAndBeat(&a, &b, &x, -5); }, "Transport#1.8(out, out, out, -5)", v1,
             -20004},
            {[](T& t) { return t.Operation9(); }, "Transport#1.9()", v1, -20004},
            {[](T& t) { return t.Operation10(); }, "Transport#1.10()", v1, -20004},
            {[](T& t) { return t.GetStoppedPosition(&x); }, "Transport#1.11(out)", v2, -20009},
            {[](T& t) { return t.GetTimecode(&a, &x); }, "Transport#1.12(out, out)", v2, -20009},
            {[](T& t) { return t.Operation13(); }, "Transport#1.13()", v2, -20009},
            {[](T& t) { return t.Operation14(); }, "Transport#1.14()", v2, -20009},
            {[](T& t) { return t.GetTimecodeV3(&a, &x); }, "Transport#1.15(out, out)",
             IID_AAX_IACFTransport_V3, -20009},
            {[](T& t) { return t.Version6Operation1(); }, "TransportV6#1.1()", IID_AAX_IACFTransport_V6,
             -20009},
            {[](T& t) { return t.Version6Operation2(); }, "TransportV6#1.2()", IID_AAX_IACFTransport_V6,
             -20009},
            {[](T& t) { return t.Operation16(); }, "Transport#1.16()", IID_AAX_IACFTransport_V4, -20009},
            {[](T& t) { return t.Operation17(); }, "Transport#1.17()", IID_AAX_IACFTransport_V5, -20009},
        },
        [](FakeHost& host) { return std::make_unique<T>(host.unknown()); });
}

TEST(ViewContainerWrapper, ForwardsAndLetsGoWithoutReleasing)
{
    using V = AAX_VViewContainer;
    const ACFIdentifier v1 = IID_AAX_IACFViewContainer_V1;
    const ACFIdentifier v2 = IID_AAX_IACFViewContainer_V2;
    const ACFIdentifier v3 = IID_AAX_IACFViewContainer_V3;
    // SetViewSize falls back to 0, while every other row falls back to -20009. Releases::nothing
    // tells expectForwarding that the wrapper takes no reference it has to give back.
    expectForwarding<V>(
        {
            {[](V& v)
             {
                 uint32_t modifiers = 0;
                 return v.GetModifiers(&modifiers);
             },
             "ViewContainer#1.3(out)", v1, -20009},
            {[](V& v)
             {
                 AAX_ViewSize size{1080.0f, 1920.0f};
                 return v.SetViewSize(&size);
             },
             "ViewContainer#1.4(1080 x 1920)", v1, 0},
            {[](V& v) { return v.HandleParameterMouseDown("m1drive", 5); },
             "ViewContainer#1.5(\"m1drive\", 5)", v1, -20009},
            {[](V& v) { return v.HandleParameterMouseDrag("m1drive", 1); },
             "ViewContainer#1.6(\"m1drive\", 1)", v1, -20009},
            {[](V& v) { return v.HandleParameterMouseUp("m1drive", 0); }, "ViewContainer#1.7(\"m1drive\", 0)",
             v1, -20009},
            {[](V& v) { return v.Operation11(); }, "ViewContainer#1.11()", v3, -20009},
            {[](V& v) { return v.Operation12(); }, "ViewContainer#1.12()", v3, -20009},
            {[](V& v) { return v.Operation8(); }, "ViewContainer#1.8()", v2, -20009},
            {[](V& v) { return v.Operation9(); }, "ViewContainer#1.9()", v2, -20009},
            {[](V& v) { return v.Operation10(); }, "ViewContainer#1.10()", v2, -20009},
        },
        [](FakeHost& host) { return std::make_unique<V>(host.make<aaxtest::FakeViewContainer>().unknown()); },
        Releases::nothing);
}

TEST(ViewContainerWrapper, TypeAndNativeViewFallBackToZeroAndNull)
{
    int window = 0;
    for (const bool offered : {true, false})
    {
        SCOPED_TRACE(offered);
        FakeHost host;
        // Without version 1 the wrapper cannot reach the container at all.
        if (!offered)
            host.lack(IID_AAX_IACFViewContainer_V1);
        auto& container = host.make<aaxtest::FakeViewContainer>();
        container.nativeView = &window;
        AAX_VViewContainer wrapper(container.unknown());
        // 3 is the type the fake container reports. Without the interface, 0 and null are returned
        // and nothing is logged.
        EXPECT_EQ(wrapper.GetType(), offered ? 3 : 0);
        EXPECT_EQ(wrapper.GetNativeView(), offered ? &window : nullptr);
        EXPECT_EQ(host.takeLog(),
                  offered ? (std::vector<std::string>{"ViewContainer#1.1()", "ViewContainer#1.2()"})
                          : std::vector<std::string>{});
    }

    AAX_VViewContainer none(nullptr);
    EXPECT_EQ(none.GetType(), 0);
    EXPECT_EQ(none.GetNativeView(), nullptr);
    AAX_ViewSize size{1, 2};
    // Without a container SetViewSize still reports 0, and the other operations report -20009.
    EXPECT_EQ(none.SetViewSize(&size), 0);
    EXPECT_EQ(none.Operation12(), -20009);
}
