/*
 * Tests the reference-counting component base. It checks the byte layout and comparison of
 * identifiers, then uses a test component whose primary interface and inner unknown share one
 * reference count. That count is followed by the module's object count from construction to
 * deletion. TestComponent writes its BeforeDelete hook and its destructor into a vector the test
 * reads, which shows the order of teardown.
 */
#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/ACFEntryPoints.h"
#include "aax/acf/ACFModule.h"
#include "aax/acf/CACFUnknown.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class ITestInterface : public IACFUnknown
{
public:
    virtual int32_t Value() = 0;

protected:
    // Protected, so code holding only an ITestInterface* cannot delete through it; the object's
    // life ends through Release.
    ~ITestInterface() = default;
};

// An identifier for this test only, used to query the component's primary interface.
constexpr ACFIdentifier IID_ITestInterface{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A component that tells the test when it goes.
class TestComponent final : public ACFComponent<ITestInterface>
{
public:
    explicit TestComponent(std::vector<std::string>& events)
        : mEvents(events)
    {
    }
    ~TestComponent() override { mEvents.push_back("destroyed"); }

    int32_t Value() override { return 42; }
    void BeforeDelete() override { mEvents.push_back("before delete"); }

    // Answers its own identifier with the primary interface. Any other identifier goes to the
    // base, which the test shows answering IACFUnknown with the inner unknown and refusing the
    // rest.
    ACFResult InternalQueryInterface(const ACFIdentifier& iid, void** out) override
    {
        if (iid == IID_ITestInterface)
            return HandOutPrimaryInterface(out);
        return CACFUnknown::InternalQueryInterface(iid, out);
    }

private:
    std::vector<std::string>& mEvents;
};
} // namespace

TEST(ACFIdentifier, StoredInGuidLayout)
{
    const unsigned char expected[16] = {0x15, 0xF0, 0xEE, 0x00, 0xD0, 0x7F, 0xD6, 0x11,
                                        0x84, 0x85, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24};
    static_assert(sizeof(ACFIdentifier) == 16);
    // Compares raw bytes against the fixed table, so the in-memory field order is checked, not
    // just equality.
    EXPECT_EQ(std::memcmp(&IID_IACFPluginRecord, expected, 16), 0);
    EXPECT_TRUE(IID_IACFUnknown == IID_IACFUnknown);
    EXPECT_FALSE(IID_AAX_IACFController_V2 == IID_AAX_IACFController_V1);
}

TEST(CACFUnknown, ReferencesAndLifetime)
{
    std::vector<std::string> events;
    const int32_t before = ACFModuleObjectCount.load();
    auto* component = new TestComponent(events);
    ITestInterface* primary = component;
    // Construction alone counts one module object, and ACFCanUnloadNow answers the same count.
    EXPECT_EQ(ACFModuleObjectCount.load(), before + 1);
    EXPECT_EQ(ACFCanUnloadNow(nullptr), before + 1);
    EXPECT_EQ(component->AfterCreate(), 0);

    void* asPrimary = nullptr;
    void* asUnknown = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_ITestInterface, &asPrimary), 0);
    ASSERT_EQ(primary->QueryInterface(IID_IACFUnknown, &asUnknown), 0);
    EXPECT_EQ(asPrimary, static_cast<void*>(primary));
    // The inner unknown is a pointer distinct from the primary interface, yet both reach one
    // count, as the sequence below shows.
    EXPECT_NE(asUnknown, asPrimary) << "IACFUnknown gives the inner unknown";

    // Seeded with a non-null pointer so the test sees the refused query write null into it.
    void* refused = &events;
    EXPECT_EQ(static_cast<IACFUnknown*>(asUnknown)->QueryInterface(IID_AAX_IACFEffectGUI, &refused),
              static_cast<ACFResult>(0x80000004));
    EXPECT_EQ(refused, nullptr);

    // Two references from the queries; the inner unknown counts the same object.
    EXPECT_EQ(primary->AddRef(), 3u);
    // From the 2 references the queries took: AddRef on the primary gives 3 and on the inner
    // unknown 4, then the releases go down 3, 2, 1 through either pointer.
    EXPECT_EQ(static_cast<IACFUnknown*>(asUnknown)->AddRef(), 4u);
    EXPECT_EQ(primary->Release(), 3u);
    EXPECT_EQ(static_cast<IACFUnknown*>(asUnknown)->Release(), 2u);
    EXPECT_EQ(static_cast<IACFUnknown*>(asUnknown)->Release(), 1u);
    EXPECT_TRUE(events.empty());
    // The release to 0 runs BeforeDelete before the destructor, and the module count falls back to
    // where it started.
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"before delete", "destroyed"}));
    EXPECT_EQ(ACFModuleObjectCount.load(), before);
}

TEST(CACFUnknown, NewObjectGoesOnTheSecondOfTwoReleases)
{
    std::vector<std::string> events;
    // A new component starts at a count of 0: the first AddRef returns 1, and only the second of
    // two releases deletes it.
    ITestInterface* component = new TestComponent(events);
    EXPECT_EQ(component->AddRef(), 1u);
    EXPECT_EQ(component->AddRef(), 2u);
    EXPECT_EQ(component->Release(), 1u);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(component->Release(), 0u);
    EXPECT_EQ(events.size(), 2u);
}
