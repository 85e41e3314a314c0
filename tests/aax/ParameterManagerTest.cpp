/*
 * Tests AAX_CParameterManager, which indexes parameters in order of addition, finds them by
 * identifier or index, and deletes those it holds. Once Initialize has given it an automation
 * delegate, it registers parameters with the host as they are added and unregisters them when they
 * are removed. CountedParameter records its deletion so this ownership can be checked.
 */
#include "AAXTestSupport.h"

#include "aax/host/AAX_VAutomationDelegate.h"
#include "aax/parameters/AAX_CLinearTaperDelegate.h"
#include "aax/parameters/AAX_CNumberDisplayDelegate.h"
#include "aax/parameters/AAX_CParameter.h"
#include "aax/parameters/AAX_CParameterManager.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;

namespace
{
// A parameter that tells when it is deleted.
class CountedParameter final : public AAX_CParameter<float>
{
public:
    CountedParameter(const char* identifier, std::vector<std::string>& deleted)
        : AAX_CParameter<float>(identifier, AAX_CString(identifier), 0.0f,
                                AAX_CLinearTaperDelegate<float, 0>(0, 1),
                                AAX_CNumberDisplayDelegate<float, 3, 0>(), true)
        , mDeleted(deleted)
    {
    }
    // Appends its identifier when destroyed, showing which parameters were deleted and in what
    // order.
    ~CountedParameter() override { mDeleted.emplace_back(Identifier()); }

private:
    std::vector<std::string>& mDeleted;
};
} // namespace

TEST(ParameterManager, KeepsTheOrderOfAdditionAndRefusesASecondIdentifier)
{
    std::vector<std::string> deleted;
    AAX_CParameterManager manager;
    auto* a = new CountedParameter("a", deleted);
    auto* b = new CountedParameter("b", deleted);
    auto* c = new CountedParameter("c", deleted);
    manager.AddParameter(c);
    manager.AddParameter(a);
    manager.AddParameter(b);
    // A null pointer is ignored and not counted.
    manager.AddParameter(nullptr);
    // Lives on the stack. The manager refuses it as a duplicate identifier and must not delete it;
    // its own destructor records "b" only when the test ends.
    CountedParameter secondB("b", deleted);
    manager.AddParameter(&secondB);

    EXPECT_EQ(manager.NumParameters(), 3);
    EXPECT_EQ(manager.GetParameterIndex("c"), 0);
    EXPECT_EQ(manager.GetParameterIndex("a"), 1);
    EXPECT_EQ(manager.GetParameterIndex("b"), 2);
    EXPECT_EQ(manager.GetParameterByID("b"), b);
    EXPECT_EQ(manager.GetParameterByIndex(1), a);
    const AAX_CParameterManager& readOnly = manager;
    EXPECT_EQ(readOnly.GetParameterByID("c"), c);
    EXPECT_EQ(readOnly.GetParameterByIndex(2), b);
    EXPECT_TRUE(deleted.empty());

    const struct
    {
        const char* identifier;
        int32_t index;
    } absent[] = {{"d", -1}, {"", -1}, {"bb", -1}, {nullptr, -1}};
    for (const auto& row : absent)
    {
        EXPECT_EQ(manager.GetParameterIndex(row.identifier), row.index);
        EXPECT_EQ(manager.GetParameterByID(row.identifier), nullptr);
        EXPECT_EQ(readOnly.GetParameterByID(row.identifier), nullptr);
    }
    // 3 equals the count, the first index past the end.
    for (const int32_t index : {-1, 3, 100})
    {
        EXPECT_EQ(manager.GetParameterByIndex(index), nullptr) << index;
        EXPECT_EQ(readOnly.GetParameterByIndex(index), nullptr) << index;
    }

    manager.RemoveAllParameters();
    EXPECT_EQ(deleted, (std::vector<std::string>{"c", "a", "b"}))
        << "each once, in order, not the refused one";
    EXPECT_EQ(manager.NumParameters(), 0);
    EXPECT_EQ(manager.GetParameterByID("a"), nullptr);
}

TEST(ParameterManager, ConnectsParametersToTheAutomationItWasGiven)
{
    FakeHost host;
    // Declared outside the manager's scope so it outlives the manager, which still unregisters
    // through it when destroyed.
    AAX_VAutomationDelegate delegate(host.unknown());
    std::vector<std::string> deleted;
    {
        AAX_CParameterManager manager;
        auto* early = new CountedParameter("early", deleted);
        manager.AddParameter(early);
        // Initialize does not register parameters added before it, so "early" stays unknown to the
        // host.
        manager.Initialize(&delegate);
        EXPECT_TRUE(host.log().empty()) << "parameters already held are not touched";
        early->SetValue(0.5f);
        EXPECT_TRUE(host.log().empty()) << "without automation a change takes effect at once";

        // Parameters added after Initialize are registered through the delegate's operation 1.
        manager.AddParameter(new CountedParameter("a", deleted));
        manager.AddParameter(new CountedParameter("b", deleted));
        EXPECT_EQ(host.takeLog(), (std::vector<std::string>{"AutomationDelegate#1.1(\"a\")",
                                                            "AutomationDelegate#1.1(\"b\")"}));

        // Only "a" and "b" are unregistered, since "early" never was, yet all three are deleted.
        manager.RemoveAllParameters();
        EXPECT_EQ(host.takeLog(), (std::vector<std::string>{"AutomationDelegate#1.2(\"a\")",
                                                            "AutomationDelegate#1.2(\"b\")"}));
        EXPECT_EQ(deleted, (std::vector<std::string>{"early", "a", "b"}));

        manager.AddParameter(new CountedParameter("c", deleted));
        EXPECT_EQ(host.takeLog(), std::vector<std::string>{"AutomationDelegate#1.1(\"c\")"})
            << "the delegate stays after emptying";
    }
    EXPECT_EQ(host.takeLog(), std::vector<std::string>{"AutomationDelegate#1.2(\"c\")"})
        << "destruction deletes what is held";
    EXPECT_EQ(deleted.back(), "c");
}
