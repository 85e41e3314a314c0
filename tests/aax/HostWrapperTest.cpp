#include "AAXTestSupport.h"

#include "aax/AAX_VAutomationDelegate.h"
#include "aax/AAX_VHostServices.h"
#include "aax/AAX_VPageTable.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;

TEST(HostServicesWrapper, ForwardsToTheVersionThatIntroducedEachOperation)
{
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
        AAX_VHostServices services(host.unknown());
        const std::string created =
            "ComponentFactory#1.1(" + host.describe(CLSID_AAX_HostServices) + ", null, ";
        EXPECT_EQ(host.takeLog(), (std::vector<std::string>{
                                      created + host.describe(IID_AAX_IACFHostServices_V1) + ")",
                                      created + host.describe(IID_AAX_IACFHostServices_V2) + ")",
                                      created + host.describe(IID_AAX_IACFHostServices_V3) + ")",
                                  }));
        EXPECT_EQ(host.heldObjects(),
                  (std::vector<std::string>{"HostServices#1=1", "HostServices#2=1", "HostServices#3=1"}));
    }
    EXPECT_TRUE(host.heldObjects().empty());
}

TEST(HostServicesWrapper, WithoutHostOrFactoryEveryOperationFallsBack)
{
    FakeHost withoutFactory;
    withoutFactory.lack(IID_IACFComponentFactory);
    for (IACFUnknown* hostObject : {static_cast<IACFUnknown*>(nullptr), withoutFactory.unknown()})
    {
        AAX_VHostServices services(hostObject);
        EXPECT_EQ(services.HandleAssertionFailure("f", 1, "c", 1), -20004);
        EXPECT_EQ(services.Trace(1, "t"), -20004);
        EXPECT_EQ(services.Operation3(), -20009);
    }
    EXPECT_TRUE(withoutFactory.log().empty());
}

TEST(HostServicesWrapper, FactoryReportedButNotDeliveredThrows)
{
    FakeHost host;
    host.deliverNullFactory();
    try
    {
        AAX_VHostServices services(host.unknown());
        FAIL() << "no exception";
    }
    catch (ACFResult result)
    {
        EXPECT_EQ(result, static_cast<ACFResult>(0x80000005));
    }
    EXPECT_TRUE(host.heldObjects().empty());
}

TEST(AutomationDelegateWrapper, ForwardsEveryOperation)
{
    using D = AAX_VAutomationDelegate;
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

TEST(AutomationDelegateWrapper, NameChangeNeedsAnIdentifierOf1To31Characters)
{
    FakeHost host;
    AAX_VAutomationDelegate delegate(host.unknown());
    const std::string longest(31, 'p');
    EXPECT_EQ(delegate.ParameterNameChanged(longest.c_str()), 0);
    EXPECT_EQ(host.takeLog(),
              std::vector<std::string>{"Controller#1.18(1096314990, \"" + longest + "\", 32)"});

    const std::string tooLong(40, 'p');
    EXPECT_EQ(delegate.ParameterNameChanged(tooLong.c_str()), -20001);
    EXPECT_EQ(delegate.ParameterNameChanged(""), -20001);
    EXPECT_TRUE(host.log().empty());
}

TEST(PageTableWrapper, ForwardsEachOperationToItsVersion)
{
    using P = AAX_VPageTable;
    AAX_ResultCode (P::*const operations[])() = {
        &P::Operation1,  &P::Operation2,  &P::Operation3,  &P::Operation4,  &P::Operation5,  &P::Operation6,
        &P::Operation7,  &P::Operation8,  &P::Operation9,  &P::Operation10, &P::Operation11, &P::Operation12,
        &P::Operation13, &P::Operation14, &P::Operation15, &P::Operation16, &P::Operation17};
    std::vector<Forwarding<P>> rows;
    for (int n = 1; n <= 17; ++n)
        rows.push_back({[operation = operations[n - 1]](P& table) { return (table.*operation)(); },
                        "PageTable#1." + std::to_string(n) + "()",
                        n <= 9 ? IID_AAX_IACFPageTable_V1 : IID_AAX_IACFPageTable_V2, -20009});
    expectForwarding<P>(rows, [](FakeHost& host)
                        { return std::make_unique<P>(host.make<aaxtest::FakePageTable>().unknown()); });

    AAX_VPageTable empty(nullptr);
    for (auto operation : operations)
        EXPECT_EQ((empty.*operation)(), -20009);
}
