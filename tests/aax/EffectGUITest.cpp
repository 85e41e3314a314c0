/*
 * Tests the effect GUI base class through a subclass that records each hook the base calls into a
 * shared list of strings, which the tests then compare with the expected order. Instance sets up a
 * fake host, a started library and an initialised effect, and gives the GUI a fake instance
 * controller built around that effect. The usual sequence is Initialize with that controller, then
 * SetViewContainer, then Uninitialize. The tests also check the slot of each operation the host
 * calls, the fixed answers given without a controller, the reference counts and how parameter
 * updates follow the effect's count.
 */
#include "EffectTestSupport.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/ACFModule.h"
#include "aax/effect/AAX_CEffectGUI.h"
#include "aax/host/AAX_VController.h"
#include "aax/host/AAX_VViewContainer.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;
using aaxtest::FakeInstanceController;
using aaxtest::FakeViewContainer;

namespace
{
// A GUI that records its hooks and the parameter updates it is told about.
class TestGUI final : public AAX_CEffectGUI
{
public:
    // The GUI keeps a reference to the caller's vector, so the vector must outlive it; every test
    // declares the vector before the Held GUI, which is why the "destroyed" entry can still be
    // read after the GUI's scope closes.
    explicit TestGUI(std::vector<std::string>& events)
        : mEvents(events)
    {
    }
    // Recording destruction lets a test show that no detach entry came between the last attach and
    // the object going away.
    ~TestGUI() override { mEvents.push_back("destroyed"); }

    void CreateViewContents() override { mEvents.push_back("contents"); }
    void CreateViewContainer() override
    {
        // ViewContainerType() is read while the base attaches, so the entry carries the type of
        // the container being attached: "attach 3" for the fake's initial type, "attach 2" once a
        // test sets the type to 2.
        mEvents.push_back("attach " + std::to_string(ViewContainerType()));
    }
    void DeleteViewContainer() override { mEvents.push_back("detach"); }
    AAX_ResultCode ParameterUpdated(const char* identifier) override
    {
        // The "updated " prefix lets tests count updates with a prefix match and check their order
        // against the effect's parameter indices.
        mEvents.push_back(std::string("updated ") + identifier);
        return AAX_SUCCESS;
    }

private:
    std::vector<std::string>& mEvents;
};

// An initialised effect, and the host controller that its GUI is given.
struct Instance
{
    FakeHost host;
    StartedLibrary library{host};
    Held<TestEffect> effect;
    // Members are initialised in declaration order, so host, library and effect all exist before
    // the host makes this controller around effect.get(); reordering the fields would build it
    // from an effect not yet constructed.
    FakeInstanceController& controller;
    std::vector<std::string> events;

    explicit Instance(std::vector<std::string> identifiers = {"gain", "tone"})
        : effect(std::move(identifiers))
        , controller(host.make<FakeInstanceController>(effect.get()))
    {
        // A constructor cannot stop the test, so the result is checked with EXPECT and a failure
        // is still reported.
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
    }
    // The effect is uninitialised here, while the host and library, which are destroyed after this
    // body, still exist.
    ~Instance() { effect->Uninitialize(); }
};
} // namespace

// The host reaches GUI operations by slot number only; vtableSlot measures the slot of each
// member-function pointer, and inserting or moving a virtual would shift every later row.
TEST(EffectGUI, HostOperationsSitWhereTheHostCallsThem)
{
    struct Row
    {
        const char* name;
        size_t slot;
        size_t expected;
    };
// Pairs the member's name, used as the failure message, with its measured slot and the position
// the host expects.
#define AAX_GUI_OPERATION(member, position)                                                                  \
    {                                                                                                        \
#member, vtableSlot(&AAX_CEffectGUI::member), position                                               \
    }
    const Row rows[] = {
        AAX_GUI_OPERATION(QueryInterface, 0),
        AAX_GUI_OPERATION(AddRef, 1),
        AAX_GUI_OPERATION(Release, 2),
        AAX_GUI_OPERATION(Initialize, 3),
        AAX_GUI_OPERATION(Uninitialize, 4),
        AAX_GUI_OPERATION(NotificationReceived, 5),
        AAX_GUI_OPERATION(SetViewContainer, 6),
        AAX_GUI_OPERATION(QueryViewSize, 7),
        AAX_GUI_OPERATION(PassiveHookA, 8),
        AAX_GUI_OPERATION(PassiveHookB, 9),
        AAX_GUI_OPERATION(ParameterUpdated, 10),
        AAX_GUI_OPERATION(GetCustomLabel, 11),
        AAX_GUI_OPERATION(SetParameterHighlight, 12),
        AAX_GUI_OPERATION(CreateViewContents, 13),
        AAX_GUI_OPERATION(CreateViewContainer, 14),
        AAX_GUI_OPERATION(DeleteViewContainer, 15),
        AAX_GUI_OPERATION(UpdateAllParameters, 16),
    };
#undef AAX_GUI_OPERATION
    for (const Row& row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.name;
}

TEST(EffectGUI, WithoutHostControllerOnlyTheControllerWrapperIsMade)
{
    std::vector<std::string> events;
    Held<TestGUI> gui(events);
    // Initialize reports an error, yet the controller wrapper is still in place, as the next line
    // shows.
    EXPECT_EQ(gui->Initialize(nullptr), -20011);
    EXPECT_NE(gui->Controller(), nullptr);
    EXPECT_EQ(gui->EffectParameters(), nullptr);
    EXPECT_EQ(gui->Transport(), nullptr);
    EXPECT_TRUE(events.empty());

    AAX_CString label("kept");
    // A zero and a nonzero selector give the same error, and the label keeps its earlier text.
    EXPECT_EQ(gui->GetCustomLabel(0, &label), -20004);
    EXPECT_EQ(gui->GetCustomLabel(7, &label), -20004);
    EXPECT_STREQ(label.Text(), "kept");
    // These hooks succeed without any visible effect: QueryViewSize, for instance, leaves the
    // preset -1 values in place.
    EXPECT_EQ(gui->NotificationReceived(1, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(gui->PassiveHookA(), AAX_SUCCESS);
    EXPECT_EQ(gui->PassiveHookB(), AAX_SUCCESS);
    AAX_ViewSize size{-1, -1};
    EXPECT_EQ(gui->QueryViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vertical, -1);
    EXPECT_EQ(gui->SetParameterHighlight("gain", true, 2), AAX_SUCCESS);

    void* effect = nullptr;
    // The GUI does not answer the effect-parameters interface, and the failing lookup leaves the
    // out pointer null.
    EXPECT_EQ(gui->QueryInterface(IID_AAX_IACFEffectParameters, &effect), ACF_E_NOINTERFACE);
    EXPECT_EQ(effect, nullptr);
}

TEST(EffectGUI, ASecondInitializeIsRefusedUntilUninitialize)
{
    Instance instance;
    // AddRef then Release reads the effect's reference count without changing it; the same pair at
    // the end must give the same number, so the GUI handed back every reference it took.
    const uint32_t effectReferences = instance.effect->AddRef();
    instance.effect->Release();
    {
        Held<TestGUI> gui(instance.events);
        // After a call without a host controller, a real one still works.
        EXPECT_EQ(gui->Initialize(nullptr), -20011);
        // ASSERT, because the checks after it compare against the wrapper this call makes.
        ASSERT_EQ(gui->Initialize(instance.controller.unknown()), AAX_SUCCESS);
        const AAX_VController* controller = gui->Controller();

        // The first call's wrappers and reference stay; the content is made once.
        EXPECT_EQ(gui->Initialize(instance.controller.unknown()), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_EQ(gui->Controller(), controller);
        EXPECT_EQ(instance.events, (std::vector<std::string>{"contents"}));

        EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
        EXPECT_EQ(gui->Initialize(instance.controller.unknown()), AAX_SUCCESS);
        EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
    }
    // Every reference the GUI took on the effect has been given back.
    EXPECT_EQ(instance.effect->AddRef(), effectReferences);
    instance.effect->Release();
}

TEST(EffectGUI, AttachingShowsTheContentAndUpdatesEveryParameterInOrder)
{
    Instance instance;
    FakeViewContainer& view = instance.host.make<FakeViewContainer>();
    // The native pointer is only compared, so the address of a local int serves as the window.
    int dummyWindow = 0;
    view.nativeView = &dummyWindow;
    {
        Held<TestGUI> gui(instance.events);
        // Two module objects are alive here, the effect and the GUI; once the scope closes the
        // count falls back to one.
        EXPECT_EQ(ACFModuleObjectCount, 2);
        EXPECT_EQ(gui->Initialize(instance.controller.unknown()), AAX_SUCCESS);
        EXPECT_EQ(gui->EffectParameters(), static_cast<AAX_IEffectParameters*>(instance.effect.get()));
        EXPECT_EQ(gui->ViewContainerType(), 0);
        EXPECT_EQ(gui->ViewContainerNativePointer(), nullptr);

        EXPECT_EQ(gui->SetViewContainer(view.unknown()), AAX_SUCCESS);
        EXPECT_EQ(gui->ViewContainerType(), 3);
        EXPECT_EQ(gui->ViewContainerNativePointer(), &dummyWindow);
        // Content comes from Initialize; the attach then updates each of the effect's parameters
        // in index order, gain before tone.
        EXPECT_EQ(instance.events,
                  (std::vector<std::string>{"contents", "attach 3", "updated gain", "updated tone"}));

        // A second container replaces the first without a detach.
        instance.events.clear();
        view.type = 2;
        EXPECT_EQ(gui->SetViewContainer(view.unknown()), AAX_SUCCESS);
        EXPECT_EQ(instance.events, (std::vector<std::string>{"attach 2", "updated gain", "updated tone"}));

        instance.events.clear();
        EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
        // A second Uninitialize finds no container and still succeeds, so only one detach is
        // recorded.
        EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
        EXPECT_EQ(instance.events, (std::vector<std::string>{"detach"}));
        EXPECT_EQ(gui->EffectParameters(), nullptr);
        EXPECT_EQ(gui->ViewContainer(), nullptr);
    }
    EXPECT_EQ(ACFModuleObjectCount, 1);
    // The wrappers let the view container's three interfaces go without
    // releasing them (the host keeps the container alive): three per attach.
    EXPECT_EQ(view.references(), 6);
}

TEST(EffectGUI, DetachingWithoutContainerAndDestroyingWhileAttached)
{
    Instance instance;
    FakeViewContainer& view = instance.host.make<FakeViewContainer>();
    {
        Held<TestGUI> gui(instance.events);
        gui->Initialize(instance.controller.unknown());
        instance.events.clear();
        // A null container still runs the derived detach hook, even though nothing was attached.
        EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
        EXPECT_EQ(instance.events, (std::vector<std::string>{"detach"}));

        gui->SetViewContainer(view.unknown());
        instance.events.clear();
    }
    // The base does not call the derived part's detach from its destructor, and
    // gives back the effect-parameters reference.
    EXPECT_EQ(instance.events, (std::vector<std::string>{"destroyed"}));
    void* effect = nullptr;
    instance.effect->QueryInterface(IID_AAX_IACFEffectParameters, &effect);
    // QueryInterface added one reference and Release removes it; a result of 1 shows that the
    // GUI's reference on the effect was given back when it was destroyed.
    EXPECT_EQ(instance.effect->Release(), 1u);
}

TEST(EffectGUI, ParameterUpdatesFollowTheEffectsCount)
{
    std::vector<std::string> identifiers;
    // Forty identifiers, p0 to p39, so that every index can be seen to get its update.
    for (int i = 0; i < 40; ++i)
        identifiers.push_back("p" + std::to_string(i));
    Instance instance(identifiers);
    FakeViewContainer& view = instance.host.make<FakeViewContainer>();

    Held<TestGUI> gui(instance.events);
    gui->Initialize(instance.controller.unknown());
    gui->SetViewContainer(view.unknown());
    EXPECT_EQ(std::count_if(instance.events.begin(), instance.events.end(),
                            [](const std::string& e) { return e.rfind("updated ", 0) == 0; }),
              40);
    // Index 2, because "contents" and "attach 3" come first.
    EXPECT_EQ(instance.events[2], "updated p0");
    EXPECT_EQ(instance.events.back(), "updated p39");

    // A failing count: one trace, no updates. An index that gives no
    // identifier is skipped.
    instance.events.clear();
    // Emptying the log leaves tracedLines only the traces made by the next attach.
    instance.host.takeLog();
    // The count call now fails with this code, so the attach still runs but no parameter is
    // updated.
    instance.effect->countFailure = -20001;
    gui->SetViewContainer(view.unknown());
    EXPECT_EQ(instance.events, (std::vector<std::string>{"attach 3"}));
    EXPECT_EQ(
        tracedLines(instance.host),
        (std::vector<std::string>{
            "268435456: AAX_CEffectGUI::UpdateAllParameters - error getting the number of parameters"}));

    instance.events.clear();
    instance.effect->countFailure.reset();
    // The count now claims 41 parameters while only 40 identifiers exist; index 40 yields no
    // identifier and is skipped, so the 41 events are one attach plus 40 updates.
    instance.effect->countAnswer = 41;
    gui->SetViewContainer(view.unknown());
    EXPECT_EQ(instance.events.size(), 41u);
    gui->Uninitialize();
}

TEST(EffectGUI, WithoutEffectParametersNothingIsUpdated)
{
    FakeHost host;
    FakeViewContainer& view = host.make<FakeViewContainer>();
    std::vector<std::string> events;
    Held<TestGUI> gui(events);
    // This host object yields no effect parameters: Initialize still succeeds and creates the
    // content, but the later attach has nothing to update.
    EXPECT_EQ(gui->Initialize(host.unknown()), AAX_SUCCESS);
    EXPECT_EQ(gui->EffectParameters(), nullptr);
    gui->SetViewContainer(view.unknown());
    EXPECT_EQ(events, (std::vector<std::string>{"contents", "attach 3"}));
    gui->Uninitialize();
}
