/*
 * Tests the wrappers that sit between effect code and host interfaces: AAX_VHostServices,
 * AAX_VAutomationDelegate and AAX_VPageTable, each run against a FakeHost that logs the calls it
 * receives. A log entry reads Kind#instance.operation(arguments). The operation number is the host
 * operation whose slot the last test pins, so HostServices#2.3 is operation 3 on the second
 * HostServices object the host handed out. Host services are built through the host's component
 * factory, one object per interface version. Every wrapper must answer with a fixed result per
 * operation when the interface it needs, or the whole host, is missing. The slot test exists
 * because the fake host shares the wrappers' declarations, so a misplaced member would otherwise
 * go unnoticed.
 */
#include "AAXTestSupport.h"

#include "aax/host/AAX_VAutomationDelegate.h"
#include "aax/host/AAX_VHostServices.h"
#include "aax/host/AAX_VPageTable.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;

// The three operations land on three objects because the wrapper obtains V1, V2 and V3 as separate
// objects, in that order (see the next test). The last value of each row is the same result the
// wrapper gives with no host, as checked in WithoutHostOrFactoryEveryOperationFallsBack. Trace's
// 0x10000000 shows up as 268435456 because the log prints integers in decimal.
TEST(HostServicesWrapper, ForwardsToTheVersionThatIntroducedEachOperation)
{
    // Each row names the oldest version that carries its operation: HandleAssertionFailure needs
    // V3 and Operation3 needs V2, while Trace is already served by V1.
    expectForwarding<AAX_VHostServices>(
        {
            {[](AAX_VHostServices& s) { return s.HandleAssertionFailure("f.cpp", 3, "x > 0", 1); },
             "HostServices#3.4(\"f.cpp\", 3, \"x > 0\", 1)", IID_AAX_IACFHostServices_V3, -20004},
            {[](AAX_VHostServices& s) { return s.Trace(0x10000000, "text"); },
             "HostServices#1.2(268435456, \"text\")", IID_AAX_IACFHostServices_V1, -20004},
            {[](AAX_VHostServices& s) { return s.Operation3(); }, "HostServices#2.3()",
             IID_AAX_IACFHostServices_V2, -20009},
        },
        [](FakeHost& host) { return std::make_unique<AAX_VHostServices>(host.unknown()); });
}

TEST(HostServicesWrapper, MadeThroughTheComponentFactory)
{
    FakeHost host;
    {
        // Construction alone, before any operation is called, already makes the three factory
        // calls checked below.
        AAX_VHostServices services(host.unknown());
        // Common prefix of each logged CreateInstance call: the host-services class identifier as
        // the fake host prints it, then a null second argument. Only the requested interface
        // differs between the three calls.
        const std::string created =
            "ComponentFactory#1.1(" + host.describe(CLSID_AAX_HostServices) + ", null, ";
        // The order V1, V2, V3 matters, because it decides which instance number each operation is
        // logged under in the forwarding test.
        EXPECT_EQ(host.takeLog(), (std::vector<std::string>{
                                      created + host.describe(IID_AAX_IACFHostServices_V1) + ")",
                                      created + host.describe(IID_AAX_IACFHostServices_V2) + ")",
                                      created + host.describe(IID_AAX_IACFHostServices_V3) + ")",
                                  }));
        // Each object appears with a count of 1, so the wrapper keeps exactly one reference per
        // version.
        EXPECT_EQ(host.heldObjects(),
                  (std::vector<std::string>{"HostServices#1=1", "HostServices#2=1", "HostServices#3=1"}));
    }
    // Once the wrapper is destroyed, no object from the factory may still be held.
    EXPECT_TRUE(host.heldObjects().empty());
}

TEST(HostServicesWrapper, WithoutHostOrFactoryEveryOperationFallsBack)
{
    FakeHost withoutFactory;
    // The host still answers the base interface but refuses the factory, so the wrapper cannot
    // create any host-services object.
    withoutFactory.lack(IID_IACFComponentFactory);
    // The null pointer covers having no host at all; both cases must give the same fallbacks.
    for (IACFUnknown* hostObject : {static_cast<IACFUnknown*>(nullptr), withoutFactory.unknown()})
    {
        AAX_VHostServices services(hostObject);
        EXPECT_EQ(services.HandleAssertionFailure("f", 1, "c", 1), -20004);
        EXPECT_EQ(services.Trace(1, "t"), -20004);
        // The fallbacks differ per operation: Operation3 gives -20009, while the other two give
        // -20004.
        EXPECT_EQ(services.Operation3(), -20009);
    }
    // The host logged nothing, so the wrapper made no call that the fake host records.
    EXPECT_TRUE(withoutFactory.log().empty());
}

TEST(HostServicesWrapper, FactoryReportedButNotDeliveredThrows)
{
    FakeHost host;
    // The host claims to offer the component factory but hands back a null pointer in its place.
    host.deliverNullFactory();
    try
    {
        AAX_VHostServices services(host.unknown());
        // Reaching this line means construction finished, which would mean the missing factory
        // went unnoticed.
        FAIL() << "no exception";
    }
    catch (ACFResult result)
    {
        // The constructor throws a bare ACFResult rather than an exception class, which is why the
        // handler catches that type.
        EXPECT_EQ(result, static_cast<ACFResult>(0x80000005));
    }
    // Nothing obtained before the throw may remain referenced.
    EXPECT_TRUE(host.heldObjects().empty());
}

TEST(AutomationDelegateWrapper, ForwardsEveryOperation)
{
    using D = AAX_VAutomationDelegate;
    // Operations 1 to 7 go straight to the automation-delegate interface. ParameterNameChanged
    // instead becomes operation 18 of the controller's V2 interface (SendNotification in the slot
    // table), with fallback -20009. Its arguments are 1096314990, the name, and the name's size
    // including its terminator: 5 for "gain".
    const ACFIdentifier delegate = IID_AAX_IACFAutomationDelegate;
    expectForwarding<D>(
        {
            {[](D& d) { return d.RegisterParameter("m1drive"); }, "AutomationDelegate#1.1(\"m1drive\")",
             delegate, -20004},
            {[](D& d) { return d.UnregisterParameter("m1drive"); }, "AutomationDelegate#1.2(\"m1drive\")",
             delegate, -20004},
            {[](D& d) { return d.PostSetValueRequest("tone", 0.25); },
             "AutomationDelegate#1.3(\"tone\", 0.25)", delegate, -20004},
            {[](D& d) { return d.PostCurrentValue("tone", 0.75); }, "AutomationDelegate#1.4(\"tone\", 0.75)",
             delegate, -20004},
            {[](D& d) { return d.PostTouchRequest("tone"); }, "AutomationDelegate#1.5(\"tone\")", delegate,
             -20004},
            {[](D& d) { return d.PostReleaseRequest("tone"); }, "AutomationDelegate#1.6(\"tone\")", delegate,
             -20004},
            {[](D& d) { return d.Operation7(); }, "AutomationDelegate#1.7()", delegate, -20004},
            {[](D& d) { return d.ParameterNameChanged("gain"); }, "Controller#1.18(1096314990, \"gain\", 5)",
             IID_AAX_IACFController_V2, -20009},
        },
        [](FakeHost& host) { return std::make_unique<D>(host.unknown()); });
}

// Only identifiers of 1 to 31 characters reach the host.
TEST(AutomationDelegateWrapper, NameChangeNeedsAnIdentifierOf1To31Characters)
{
    FakeHost host;
    AAX_VAutomationDelegate delegate(host.unknown());
    // With 31 characters the size sent is 32, length plus terminator, the same rule that gives 5
    // for "gain".
    const std::string longest(31, 'p');
    EXPECT_EQ(delegate.ParameterNameChanged(longest.c_str()), 0);
    EXPECT_EQ(host.takeLog(),
              std::vector<std::string>{"Controller#1.18(1096314990, \"" + longest + "\", 32)"});

    // Forty characters here, and the empty string below, are refused with -20001 before the host
    // is reached, so its log stays empty.
    const std::string tooLong(40, 'p');
    EXPECT_EQ(delegate.ParameterNameChanged(tooLong.c_str()), -20001);
    EXPECT_EQ(delegate.ParameterNameChanged(""), -20001);
    EXPECT_TRUE(host.log().empty());
}

// Every page-table operation goes to one object, PageTable#1. Operations 1 to 9 need the V1
// interface and 10 to 17 need V2, so both versions are obtained from that same object.
TEST(PageTableWrapper, ForwardsEachOperationToItsVersion)
{
    using P = AAX_VPageTable;
    // Member-function pointers let the loop build one row per operation; index n - 1 holds
    // operation n.
    AAX_ResultCode (P::*const operations[])() = {
        &P::Operation1,  &P::Operation2,  &P::Operation3,  &P::Operation4,  &P::Operation5,  &P::Operation6,
        &P::Operation7,  &P::Operation8,  &P::Operation9,  &P::Operation10, &P::Operation11, &P::Operation12,
        &P::Operation13, &P::Operation14, &P::Operation15, &P::Operation16, &P::Operation17};
    std::vector<Forwarding<P>> rows;
    // The lambda captures its member pointer by value, so each row keeps its own operation after
    // the loop moves on.
    for (int n = 1; n <= 17; ++n)
        rows.push_back({[operation = operations[n - 1]](P& table) { return (table.*operation)(); },
                        "PageTable#1." + std::to_string(n) + "()",
                        n <= 9 ? IID_AAX_IACFPageTable_V1 : IID_AAX_IACFPageTable_V2, -20009});
    // The wrapper is built from a page-table object the fake host makes, not from the host itself.
    expectForwarding<P>(rows, [](FakeHost& host)
                        { return std::make_unique<P>(host.make<aaxtest::FakePageTable>().unknown()); });

    // Built from null, the wrapper answers every operation with -20009.
    AAX_VPageTable empty(nullptr);
    for (auto operation : operations)
        EXPECT_EQ((empty.*operation)(), -20009);
}

TEST(HostInterfaces, EveryOperationSitsWhereTheHostCallsIt)
{
    // The host reaches operations by position only: QueryInterface, AddRef and
    // Release first, host operation N right after them (each newer version
    // continuing the numbering of the one it extends). The fake host shares
    // these declarations, so only this test would see one out of place.
    struct Row
    {
        const char* name;
        size_t slot;
        size_t expected;
    };
// Stringizes the member for the failure message and maps host operation N to slot N + 2, so
// operation 1 sits at slot 3, right after Release at 2.
#define AAX_HOST_OPERATION(member, number)                                                                   \
    {                                                                                                        \
#member, vtableSlot(&member), (number) + 2                                                           \
    }
    // For some interfaces only selected members are listed, such as page-table operations 1, 9, 10
    // and 17. Each listed member still fixes its own slot, and the versioned rows check that a
    // newer interface continues where the older one stopped.
    const Row rows[] = {
        {"QueryInterface", vtableSlot(&IACFUnknown::QueryInterface), 0},
        {"AddRef", vtableSlot(&IACFUnknown::AddRef), 1},
        {"Release", vtableSlot(&IACFUnknown::Release), 2},
        AAX_HOST_OPERATION(IACFComponentFactory::CreateInstance, 1),
        AAX_HOST_OPERATION(IACFHostAttributes::Operation1, 1),
        AAX_HOST_OPERATION(IACFHostAttributes::GetAttributeSize, 2),
        AAX_HOST_OPERATION(IACFHostAttributes::GetAttribute, 3),
        AAX_HOST_OPERATION(AAX_IACFHostServices::Operation1, 1),
        AAX_HOST_OPERATION(AAX_IACFHostServices::Trace, 2),
        AAX_HOST_OPERATION(AAX_IACFHostServices_V2::Operation3, 3),
        AAX_HOST_OPERATION(AAX_IACFHostServices_V3::HandleAssertionFailure, 4),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::RegisterParameter, 1),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::UnregisterParameter, 2),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::PostSetValueRequest, 3),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::PostCurrentValue, 4),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::PostTouchRequest, 5),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::PostReleaseRequest, 6),
        AAX_HOST_OPERATION(AAX_IACFAutomationDelegate::Operation7, 7),
        AAX_HOST_OPERATION(AAX_IACFController::Operation1, 1),
        AAX_HOST_OPERATION(AAX_IACFController::GetSampleRate, 2),
        AAX_HOST_OPERATION(AAX_IACFController::GetInputChannelLayout, 3),
        AAX_HOST_OPERATION(AAX_IACFController::GetOutputChannelLayout, 4),
        AAX_HOST_OPERATION(AAX_IACFController::Operation5, 5),
        AAX_HOST_OPERATION(AAX_IACFController::Operation6, 6),
        AAX_HOST_OPERATION(AAX_IACFController::Operation7, 7),
        AAX_HOST_OPERATION(AAX_IACFController::SetSignalLatency, 8),
        AAX_HOST_OPERATION(AAX_IACFController::Operation9, 9),
        AAX_HOST_OPERATION(AAX_IACFController::PostPacket, 10),
        AAX_HOST_OPERATION(AAX_IACFController::Operation11, 11),
        AAX_HOST_OPERATION(AAX_IACFController::Operation12, 12),
        AAX_HOST_OPERATION(AAX_IACFController::Operation13, 13),
        AAX_HOST_OPERATION(AAX_IACFController::Operation14, 14),
        AAX_HOST_OPERATION(AAX_IACFController::Operation15, 15),
        AAX_HOST_OPERATION(AAX_IACFController::Operation16, 16),
        AAX_HOST_OPERATION(AAX_IACFController::Operation17, 17),
        AAX_HOST_OPERATION(AAX_IACFController_V2::SendNotification, 18),
        AAX_HOST_OPERATION(AAX_IACFController_V2::Operation19, 19),
        AAX_HOST_OPERATION(AAX_IACFController_V2::Operation20, 20),
        AAX_HOST_OPERATION(AAX_IACFController_V2::Operation21, 21),
        AAX_HOST_OPERATION(AAX_IACFController_V3::Operation22, 22),
        AAX_HOST_OPERATION(AAX_IACFController_V3::GetInstanceFlag, 23),
        AAX_HOST_OPERATION(AAX_IACFPageTableController::CopyPageTable1, 1),
        AAX_HOST_OPERATION(AAX_IACFPageTableController::CopyPageTable2, 2),
        AAX_HOST_OPERATION(AAX_IACFPageTableController_V2::CopyPageTable3, 3),
        AAX_HOST_OPERATION(AAX_IACFPageTableController_V2::CopyPageTable4, 4),
        AAX_HOST_OPERATION(AAX_IACFPageTable::Operation1, 1),
        AAX_HOST_OPERATION(AAX_IACFPageTable::Operation9, 9),
        AAX_HOST_OPERATION(AAX_IACFPageTable_V2::Operation10, 10),
        AAX_HOST_OPERATION(AAX_IACFPageTable_V2::Operation17, 17),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetTempo, 1),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetMeter, 2),
        AAX_HOST_OPERATION(AAX_IACFTransport::IsPlaying, 3),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetTickPosition, 4),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetLoop, 5),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetSamplePosition, 6),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetTickPositionOfSample, 7),
        AAX_HOST_OPERATION(AAX_IACFTransport::GetBarAndBeat, 8),
        AAX_HOST_OPERATION(AAX_IACFTransport::Operation9, 9),
        AAX_HOST_OPERATION(AAX_IACFTransport::Operation10, 10),
        AAX_HOST_OPERATION(AAX_IACFTransport_V2::GetStoppedPosition, 11),
        AAX_HOST_OPERATION(AAX_IACFTransport_V2::GetTimecode, 12),
        AAX_HOST_OPERATION(AAX_IACFTransport_V2::Operation13, 13),
        AAX_HOST_OPERATION(AAX_IACFTransport_V2::Operation14, 14),
        AAX_HOST_OPERATION(AAX_IACFTransport_V3::GetTimecodeV3, 15),
        AAX_HOST_OPERATION(AAX_IACFTransport_V4::Operation16, 16),
        AAX_HOST_OPERATION(AAX_IACFTransport_V5::Operation17, 17),
        AAX_HOST_OPERATION(AAX_IACFTransport_V6::Operation1, 1),
        AAX_HOST_OPERATION(AAX_IACFTransport_V6::Operation2, 2),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::GetType, 1),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::GetNativeView, 2),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::GetModifiers, 3),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::SetViewSize, 4),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::HandleParameterMouseDown, 5),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::HandleParameterMouseDrag, 6),
        AAX_HOST_OPERATION(AAX_IACFViewContainer::HandleParameterMouseUp, 7),
        AAX_HOST_OPERATION(AAX_IACFViewContainer_V2::Operation8, 8),
        AAX_HOST_OPERATION(AAX_IACFViewContainer_V2::Operation9, 9),
        AAX_HOST_OPERATION(AAX_IACFViewContainer_V2::Operation10, 10),
        AAX_HOST_OPERATION(AAX_IACFViewContainer_V3::Operation11, 11),
        AAX_HOST_OPERATION(AAX_IACFViewContainer_V3::Operation12, 12),
        AAX_HOST_OPERATION(AAX_IACFCollection::Operation1, 1),
        AAX_HOST_OPERATION(AAX_IACFCollection::Operation4, 4),
        AAX_HOST_OPERATION(AAX_IACFCollection::AddEffect, 5),
        AAX_HOST_OPERATION(AAX_IACFCollection::SetManufacturerName, 6),
        AAX_HOST_OPERATION(AAX_IACFCollection::AddPackageName, 7),
        AAX_HOST_OPERATION(AAX_IACFCollection::SetPackageVersion, 8),
        AAX_HOST_OPERATION(AAX_IACFCollection::SetProperties, 9),
        AAX_HOST_OPERATION(AAX_IACFDescriptionHost::AcquireFeatureInfo, 1),
        AAX_HOST_OPERATION(AAX_IACFFeatureInfo::SupportLevel, 1),
        AAX_HOST_OPERATION(AAX_IACFFeatureInfo::AcquireProperties, 2),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::AddComponent, 1),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::AddName, 2),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::AddCategory, 3),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::Operation4, 4),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::AddCreationProc, 5),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::SetProperties, 6),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::AddResourceInfo, 7),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor::AddMeterDescription, 8),
        AAX_HOST_OPERATION(AAX_IACFEffectDescriptor_V2::Operation9, 9),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::Operation1, 1),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::Operation2, 2),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddAudioIn, 3),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddAudioOut, 4),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddAudioBufferLength, 5),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::Operation6, 6),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::Operation7, 7),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddSideChainIn, 8),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddDataInPort, 9),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddAuxOutputStem, 10),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddPrivateData, 11),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::Operation12, 12),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddMIDINode, 13),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddNativeProcessProc, 14),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddTIProcessProc, 15),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor::AddMeters, 16),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor_V2::Operation17, 17),
        AAX_HOST_OPERATION(AAX_IACFComponentDescriptor_V3::AddProcessProcs, 18),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap::GetProperty, 1),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap::AddProperty, 2),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap::RemoveProperty, 3),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap_V2::Operation4, 4),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap_V2::Operation5, 5),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap_V3::GetPointerProperty, 6),
        AAX_HOST_OPERATION(AAX_IACFPropertyMap_V3::AddPointerProperty, 7),
    };
#undef AAX_HOST_OPERATION
    // Streams the member's name so a failing row tells which declaration moved.
    for (const Row& row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.name;
}
