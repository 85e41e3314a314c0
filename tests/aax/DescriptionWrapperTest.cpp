/*
 * Checks the description wrappers AAX_VCollection, AAX_VEffectDescriptor, AAX_VComponentDescriptor
 * and AAX_VPropertyMap against a FakeHost that logs each call as "Object#n.operation(arguments)".
 * The forwarding tables give, for each wrapper call, the log line it should produce, the interface
 * it goes through and the code it should answer. Other tests take interfaces away from the host
 * with lack() and show the fallbacks. Those include pointer properties kept locally, process
 * procedures registered one by one with a trimmed map copy, and refused channel layouts. Traces
 * and assertions go to a second fake started as the library's services, and the last tests check
 * that every host object a wrapper acquired is released again.
 */
#include "AAXTestSupport.h"

#include "aax/host/AAX_IFeatureInfo.h"
#include "aax/host/AAX_VCollection.h"
#include "aax/host/AAX_VComponentDescriptor.h"
#include "aax/host/AAX_VEffectDescriptor.h"
#include "aax/host/AAX_VPropertyMap.h"

#include <gtest/gtest.h>

using aaxtest::FakeHost;
using aaxtest::FakePropertyMap;

namespace
{
FakePropertyMap& fakeOf(FakeHost& host, AAX_IPropertyMap* map)
{
    // Reaches the fake object behind a wrapper's host interface, so a test can read or preset its
    // stored values; a reference dynamic_cast throws std::bad_cast when the object is some other
    // fake.
    return dynamic_cast<FakePropertyMap&>(*host.find(map->HostInterface()));
}

const int procedure = 0;
// The address of an int, used only as a distinct non-null pointer value for pointer properties and
// never called.
const void* const processProc = &procedure;
} // namespace

TEST(CollectionWrapper, ForwardsItsOperations)
{
    using C = AAX_VCollection;
    const ACFIdentifier collection = IID_AAX_IACFCollection;
    expectForwarding<C>(
        {
            {[](C& c) { return c.AddEffect("com.kestrune.grelvane", c.NewDescriptor()); },
             "Collection#1.5(\"com.kestrune.grelvane\", EffectDescriptor#1)", collection, -20004},
            {[](C& c) { return c.SetManufacturerName("Kestrune"); }, "Collection#1.6(\"Kestrune\")",
             collection, -20004},
            {[](C& c) { return c.AddPackageName("Grelvane"); }, "Collection#1.7(\"Grelvane\")", collection,
             -20004},
            {[](C& c) { return c.SetPackageVersion(0x10202); }, "Collection#1.8(66050)", collection, -20004},
            {[](C& c) { return c.SetProperties(c.NewPropertyMap()); }, "Collection#1.9(PropertyMap#1)",
             collection, -20004},
        },
        [](FakeHost& host) { return std::make_unique<C>(host.unknown()); });

    FakeHost host;
    AAX_VCollection wrapper(host.unknown());
    // A null descriptor is answered with -20004.
    EXPECT_EQ(wrapper.AddEffect("id", nullptr), -20004);
}

TEST(EffectDescriptorWrapper, ForwardsItsOperations)
{
    using E = AAX_VEffectDescriptor;
    const ACFIdentifier v1 = IID_AAX_IACFEffectDescriptor_V1;
    expectForwarding<E>(
        {
            {[](E& e) { return e.AddComponent(e.NewComponentDescriptor()); },
             "EffectDescriptor#1.1(ComponentDescriptor#1)", v1, -20004},
            {[](E& e) { return e.AddName("Grelvane"); }, "EffectDescriptor#1.2(\"Grelvane\")", v1, -20004},
            {[](E& e) { return e.AddCategory(0x2000); }, "EffectDescriptor#1.3(8192)", v1, -20004},
            {[](E& e) { return e.Operation4(); }, "EffectDescriptor#1.4()", v1, -20004},
            {[](E& e) { return e.AddCreationProc(nullptr, 1); }, "EffectDescriptor#1.5(null, 1)", v1, -20004},
            {[](E& e) { return e.SetProperties(e.NewPropertyMap()); }, "EffectDescriptor#1.6(PropertyMap#1)",
             v1, -20004},
            {[](E& e) { return e.AddResourceInfo(2, "info"); }, "EffectDescriptor#1.7(2, \"info\")", v1,
             -20004},
            {[](E& e) { return e.AddMeterDescription(0x4D657472, "Out", e.NewPropertyMap()); },
             "EffectDescriptor#1.8(1298494578, \"Out\", PropertyMap#1)", v1, -20004},
            {[](E& e) { return e.Operation9(); }, "EffectDescriptor#1.9()", IID_AAX_IACFEffectDescriptor_V2,
             -20009},
        },
        [](FakeHost& host) { return std::make_unique<E>(host.unknown()); });
}

TEST(ComponentDescriptorWrapper, ForwardsItsOperations)
{
    using D = AAX_VComponentDescriptor;
    const ACFIdentifier v1 = IID_AAX_IACFComponentDescriptor_V1;
    // Static, so that the lambdas below, which capture nothing, can still refer to them.
    static const uint32_t meters[] = {0x4D657472, 0x4D657473};
    static uint32_t procID = 0;
    expectForwarding<D>(
        {
            {[](D& d) { return d.Operation1(); }, "ComponentDescriptor#1.1()", v1, -20004},
            {[](D& d) { return d.AddAudioIn(0); }, "ComponentDescriptor#1.3(0)", v1, -20004},
            {[](D& d) { return d.AddAudioOut(1); }, "ComponentDescriptor#1.4(1)", v1, -20004},
            {[](D& d) { return d.AddAudioBufferLength(2); }, "ComponentDescriptor#1.5(2)", v1, -20004},
            {[](D& d) { return d.Operation6(); }, "ComponentDescriptor#1.6()", v1, -20004},
            {[](D& d) { return d.Operation7(); }, "ComponentDescriptor#1.7()", v1, -20004},
            {[](D& d) { return d.AddSideChainIn(8); }, "ComponentDescriptor#1.8(8)", v1, -20004},
            {[](D& d) { return d.AddDataInPort(3, 4, 1); }, "ComponentDescriptor#1.9(3, 4, 1)", v1, -20004},
            {[](D& d) { return d.AddAuxOutputStem(0, 0x00020002, "Aux"); },
             "ComponentDescriptor#1.10(0, 131074, \"Aux\")", v1, -20004},
            {[](D& d) { return d.AddPrivateData(5, 8, 0); }, "ComponentDescriptor#1.11(5, 8, 0)", v1, -20004},
            {[](D& d) { return d.Operation17(); }, "ComponentDescriptor#1.17()",
             IID_AAX_IACFComponentDescriptor_V2, -20009},
            {[](D& d) { return d.Operation12(); }, "ComponentDescriptor#1.12()", v1, -20004},
            {[](D& d) { return d.AddMeters(7, meters, 2); },
             "ComponentDescriptor#1.16(7, \"[1298494578 1298494579]\", 2)", v1, -20004},
            {[](D& d) { return d.AddMIDINode(4, 0, "Grelvane", 0xFFFF); },
             "ComponentDescriptor#1.13(4, 0, \"Grelvane\", 65535)", v1, -20004},
            {[](D& d) { return d.Operation2(); }, "ComponentDescriptor#1.2()", v1, -20004},
            {[](D& d)
             { return d.AddNativeProcessProc(nullptr, d.NewPropertyMap(), nullptr, nullptr, &procID); },
             "ComponentDescriptor#1.14(null, PropertyMap#1, null, null, out)", v1, -20004},
            {[](D& d) { return d.AddTIProcessProc("code", "proc", nullptr, "init", nullptr, &procID); },
             "ComponentDescriptor#1.15(\"code\", \"proc\", null, \"init\", null, out)", v1, -20004},
        },
        [](FakeHost& host) { return std::make_unique<D>(host.unknown()); });
}

TEST(PropertyMapWrapper, ForwardsItsOperations)
{
    using M = AAX_VPropertyMap;
    expectForwarding<M>(
        {
            {[](M& m) { return m.AddProperty(11, 5); }, "PropertyMap#1.2(11, 5)", IID_AAX_IACFPropertyMap_V1,
             -20004},
            {[](M& m) { return m.RemoveProperty(11); }, "PropertyMap#1.3(11)", IID_AAX_IACFPropertyMap_V1,
             -20004},
            {[](M& m) { return m.Operation4(); }, "PropertyMap#1.4()", IID_AAX_IACFPropertyMap_V2, -20009},
        },
        [](FakeHost& host) { return M::Create(host.unknown()); });

    FakeHost host;
    auto map = M::Create(host.unknown());
    int32_t value = 0;
    // Nothing is found before a property has been added.
    EXPECT_FALSE(map->GetProperty(11, &value));
    map->AddProperty(11, 5);
    EXPECT_TRUE(map->GetProperty(11, &value));
    EXPECT_EQ(value, 5);
    // True on a host that has every version, false below on one lacking the second and third.
    EXPECT_TRUE(map->Operation5());
    EXPECT_EQ(map->HostInterface(), host.objectsOf<FakePropertyMap>().at(0)->unknown());

    FakeHost withoutVersions;
    withoutVersions.lack(IID_AAX_IACFPropertyMap_V2);
    withoutVersions.lack(IID_AAX_IACFPropertyMap_V3);
    auto oldMap = M::Create(withoutVersions.unknown());
    EXPECT_FALSE(oldMap->Operation5());
    EXPECT_EQ(oldMap->HostInterface(), withoutVersions.objectsOf<FakePropertyMap>().at(0)->unknown());
    // A null map has no host interface.
    EXPECT_EQ(M::HostInterfaceOf(nullptr), nullptr);
}

TEST(PropertyMapWrapper, ChannelLayoutGuardWithoutDescriptionHost)
{
    struct Case
    {
        int32_t property;
        uint32_t value;
        bool hostDescribesLayouts;
        bool forwarded;
    };
    const Case cases[] = {
        {51, 0x000E0004, false, false}, {52, 0x000E0004, false, false}, {51, 0x000D0000, false, false},
        {51, 0x000C0004, false, true},  {51, 0xFF9C0000, false, true},  {52, 0xFFFF0000, false, true},
        {50, 0x000E0004, false, true},  {51, 0x000E0004, true, true},
    };
    for (const Case& c : cases)
    {
        FakeHost host;
        if (!c.hostDescribesLayouts)
            host.lack(IID_AAX_IACFDescriptionHost);
        auto map = AAX_VPropertyMap::Create(host.unknown());
        host.takeLog();
        // Values above 0x7FFFFFFF arrive negative through the cast to int32_t.
        EXPECT_EQ(map->AddProperty(c.property, static_cast<int32_t>(c.value)), c.forwarded ? 0 : -20039)
            << c.property << " " << c.value;
        // A forwarded call is logged exactly once; a refused one reaches the host not at all.
        EXPECT_EQ(host.log().size(), c.forwarded ? 1u : 0u);
    }
}

TEST(PropertyMapWrapper, PointerPropertiesWithoutTheThirdVersionStayLocal)
{
    FakeHost host;
    host.lack(IID_AAX_IACFPropertyMap_V3);
    auto map = AAX_VPropertyMap::Create(host.unknown());
    host.takeLog();

    // Without the third version, pointer property 36 is kept in the wrapper itself.
    EXPECT_EQ(map->AddPointerProperty(36, processProc), 0);
    const void* found = nullptr;
    EXPECT_TRUE(map->GetPointerProperty(36, &found));
    EXPECT_EQ(found, processProc);
    EXPECT_EQ(map->AddPointerPropertyValue(36, &found), 0);
    EXPECT_TRUE(map->GetPointerProperty(36, &found));
    EXPECT_NE(found, processProc) << "a later value replaces the earlier one";

    // The other pointer properties cannot be kept locally and are refused with -20009.
    EXPECT_EQ(map->AddPointerProperty(35, processProc), -20009);
    EXPECT_EQ(map->AddPointerPropertyValue(43, processProc), -20009);
    EXPECT_FALSE(map->GetPointerProperty(35, &found));
    // A null destination gives false, even for a property that is held.
    EXPECT_FALSE(map->GetPointerProperty(36, nullptr));
    // Every pointer call above stayed out of the host's log.
    EXPECT_TRUE(host.log().empty());

    // With the third version the host keeps them.
    FakeHost newer;
    auto newMap = AAX_VPropertyMap::Create(newer.unknown());
    newer.takeLog();
    EXPECT_EQ(newMap->AddPointerProperty(35, processProc), 0);
    EXPECT_TRUE(newMap->GetPointerProperty(35, &found));
    EXPECT_EQ(found, processProc);
    // With the third version the add goes to the host as operation 7, and the read-back as
    // operation 6.
    EXPECT_EQ(newer.log(),
              (std::vector<std::string>{"PropertyMap#1.7(35, " + newer.describe(processProc) + ")",
                                        "PropertyMap#1.6(35, out)"}));
}

TEST(ComponentDescriptorWrapper, DuplicateCopiesProperties10To401)
{
    for (const bool hostKeepsPointers : {true, false})
    {
        FakeHost host;
        if (!hostKeepsPointers)
            host.lack(IID_AAX_IACFPropertyMap_V3);
        AAX_VComponentDescriptor component(host.unknown());
        AAX_IPropertyMap* source = component.NewPropertyMap();
        for (const int32_t property : {9, 10, 200, 401, 402})
            source->AddProperty(property, property * 2);
        source->AddPointerProperty(36, processProc);

        AAX_IPropertyMap* copy = component.DuplicatePropertyMap(source);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, source);
        // Only integer properties 10 through 401 are copied, so 9 and 402 are left out.
        EXPECT_EQ(fakeOf(host, copy).values, (std::map<int32_t, int32_t>{{10, 20}, {200, 400}, {401, 802}}));
        const void* pointer = nullptr;
        // The pointer property travels with the copy whether or not the host keeps pointers
        // itself.
        EXPECT_TRUE(copy->GetPointerProperty(36, &pointer));
        EXPECT_EQ(pointer, processProc);
    }
}

TEST(ComponentDescriptorWrapper, ProcessProceduresThroughTheThirdVersion)
{
    FakeHost host;
    AAX_VComponentDescriptor component(host.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    host.takeLog();
    uint32_t ids[4] = {9, 9, 9, 9};
    EXPECT_EQ(component.AddProcessProcs(map, ids, 4), 0);
    // The third version registers every procedure in one call that carries the map and the id
    // array's size.
    EXPECT_EQ(host.log(), std::vector<std::string>{"ComponentDescriptor#1.18(PropertyMap#1, out, 4)"});
    EXPECT_EQ(ids[0], 1u);
    // The ids end with a zero after the last one registered.
    EXPECT_EQ(ids[1], 0u);
}

TEST(ComponentDescriptorWrapper, ProcessProceduresOneByOneForOlderHosts)
{
    FakeHost host;
    host.lack(IID_AAX_IACFComponentDescriptor_V3);
    AAX_VComponentDescriptor component(host.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddProperty(13, 1);
    map->AddProperty(54, 512);
    map->AddPointerProperty(36, processProc);
    host.takeLog();

    uint32_t ids[3] = {9, 9, 9};
    EXPECT_EQ(component.AddProcessProcs(map, ids, 3), 0);
    // Every plug-in type is asked even when an earlier one answered, then the
    // procedure pointers, then the buffer length.
    const auto asked = host.callsTo("PropertyMap");
    ASSERT_GE(asked.size(), 7u);
    // Types 13, 14 and 15 are each read even though 13 already answered, then pointers 36 to 38,
    // then 54.
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 7),
              (std::vector<std::string>{"PropertyMap#1.1(13, out)", "PropertyMap#1.1(14, out)",
                                        "PropertyMap#1.1(15, out)", "PropertyMap#1.6(36, out)",
                                        "PropertyMap#1.6(37, out)", "PropertyMap#1.6(38, out)",
                                        "PropertyMap#1.1(54, out)"}));
    // The procedure goes with a copy of the map that lacks the buffer length.
    const auto registered = host.callsTo("ComponentDescriptor");
    EXPECT_EQ(registered, std::vector<std::string>{"ComponentDescriptor#1.14(" + host.describe(processProc) +
                                                   ", PropertyMap#2, null, null, out)"});
    const auto maps = host.objectsOf<FakePropertyMap>();
    ASSERT_EQ(maps.size(), 2u);
    // The registered copy lacks property 54, while the caller's map still has it.
    EXPECT_EQ(maps[1]->values, (std::map<int32_t, int32_t>{{13, 1}}));
    EXPECT_EQ(maps[0]->values, (std::map<int32_t, int32_t>{{13, 1}, {54, 512}}));
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 0u);
    // Two slots were filled, the id and the closing zero; the third keeps its 9.
    EXPECT_EQ(ids[2], 9u);

    uint32_t tooSmall[1] = {9};
    // One slot is refused with -20046 before anything is written, while no array at all, with a
    // size of zero, is accepted.
    EXPECT_EQ(component.AddProcessProcs(map, tooSmall, 1), -20046);
    EXPECT_EQ(tooSmall[0], 9u);
    EXPECT_EQ(component.AddProcessProcs(map, nullptr, 0), 0);

    // A host refusal stops the registration at once.
    host.answer("ComponentDescriptor", 14, -20004);
    // The host's refusal of operation 14 is returned as it came.
    EXPECT_EQ(component.AddProcessProcs(map, ids, 3), -20004);
    EXPECT_EQ(ids[0], 1u);

    // A null map is refused with -20004.
    EXPECT_EQ(component.AddProcessProcs(nullptr, ids, 3), -20004);
}

TEST(ComponentDescriptorWrapper, MissingProcedurePropertiesAreTracedNotFatal)
{
    FakeHost services;
    StartedLibrary library(services);
    FakeHost host;
    host.lack(IID_AAX_IACFComponentDescriptor_V3);
    AAX_VComponentDescriptor component(host.unknown());
    AAX_IPropertyMap* map = component.NewPropertyMap();
    map->AddProperty(14, 1);
    map->AddProperty(15, 1);
    host.takeLog();

    uint32_t ids[3] = {};
    // Missing values are traced and registration goes on: types 14 and 15 register with null
    // procedures and file name.
    EXPECT_EQ(component.AddProcessProcs(map, ids, 3), 0);
    EXPECT_EQ(
        host.callsTo("ComponentDescriptor"),
        (std::vector<std::string>{"ComponentDescriptor#1.14(null, PropertyMap#1, null, null, out)",
                                  "ComponentDescriptor#1.15(null, null, PropertyMap#1, null, null, out)"}));
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    // The two ids, then the closing zero.
    EXPECT_EQ(ids[2], 0u);
    const std::string prefix =
        "134217728: AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for ";
    // One trace for each property that had no value, each sent to the services fake started as the
    // library.
    EXPECT_EQ(tracedLines(services), (std::vector<std::string>{prefix + "AAX_eProperty_NativeProcessProc",
                                                               prefix + "AAX_eProperty_TIDLLFileName",
                                                               prefix + "AAX_eProperty_TIProcessProc"}));
}

TEST(ComponentDescriptorWrapper, BufferLengthCopyFailuresAreReported)
{
    const std::string path = "\"c:\\sdks\\aax\\libs\\aaxlibrary\\source\\aax_vcomponentdescriptor\"";
    struct Case
    {
        int failingMapOperation;
        std::string assertion;
        std::string mapUsed;
    };
    const Case cases[] = {
        // The copy cannot take properties: it lacks the buffer length, so the original goes.
        {2, "HostServices#3.4(" + path + ", 99, \"0 != gotPropertySuccess\", 1)", "PropertyMap#1"},
        // The buffer length cannot be removed: the copy goes all the same.
        {3, "HostServices#3.4(" + path + ", 103, \"AAX_SUCCESS == removeNativeAudioBufferLengthResult\", 1)",
         "PropertyMap#2"},
    };
    for (const Case& c : cases)
    {
        FakeHost services;
        StartedLibrary library(services);
        services.takeLog();
        FakeHost host;
        host.lack(IID_AAX_IACFComponentDescriptor_V3);
        AAX_VComponentDescriptor component(host.unknown());
        AAX_IPropertyMap* map = component.NewPropertyMap();
        fakeOf(host, map).values = {{13, 1}, {54, 512}};
        fakeOf(host, map).pointers = {{36, processProc}};
        // Makes one property map operation fail with -1, so that the copy step behind it reports
        // an assertion.
        host.answer("PropertyMap", c.failingMapOperation, -1);
        host.takeLog();

        // AddProcessProcs still succeeds, and exactly one assertion is reported.
        EXPECT_EQ(component.AddProcessProcs(map, nullptr, 0), 0);
        EXPECT_EQ(services.log(), std::vector<std::string>{c.assertion});
        EXPECT_EQ(host.callsTo("ComponentDescriptor"),
                  std::vector<std::string>{"ComponentDescriptor#1.14(" + host.describe(processProc) + ", " +
                                           c.mapUsed + ", null, null, out)"});
    }
}

TEST(CollectionWrapper, ReadsTheHostAttribute)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeHost&)> setUp;
        bool withDestination;
        AAX_ResultCode expected;
    };
    const Case cases[] = {
        {"value", [](FakeHost& host) { host.setAttribute(4, 0x0B0C0D); }, true, 0},
        {"no destination", [](FakeHost&) {}, false, -20044},
        {"no attributes", [](FakeHost& host) { host.lack(IID_IACFHostAttributes); }, true, -20004},
        {"wrong size", [](FakeHost& host) { host.setAttribute(8, 1); }, true, -20043},
        {"size refused", [](FakeHost& host) { host.answer("HostAttributes", 2, -7); }, true, -7},
        {"value refused", [](FakeHost& host) { host.answer("HostAttributes", 3, -8); }, true, -8},
    };
    for (const Case& c : cases)
    {
        FakeHost host;
        c.setUp(host);
        AAX_VCollection collection(host.unknown());
        uint32_t value = 77;
        EXPECT_EQ(collection.GetHostAttribute(c.withDestination ? &value : nullptr), c.expected) << c.name;
        // The destination keeps its 77 unless the call succeeds.
        EXPECT_EQ(value, c.expected == 0 ? 0x0B0C0Du : 77u) << c.name;
    }
}

TEST(CollectionWrapper, FeatureInformationFromTheDescriptionHost)
{
    const ACFIdentifier feature = AAX_ChannelLayoutFeatureID;
    FakeHost host;
    host.addFeature(feature, 4, {{0x120009, 2}});
    {
        AAX_VCollection collection(host.unknown());
        ASSERT_NE(collection.DescriptionHost(), nullptr);
        // The const and non-const accessors give the same object.
        EXPECT_EQ(static_cast<const AAX_VCollection&>(collection).DescriptionHost(),
                  collection.DescriptionHost());
        EXPECT_EQ(collection.HostAttributes(), static_cast<IACFHostAttributes*>(&host.hostAttributes()));
        // An id the host does not know gives no feature info.
        EXPECT_EQ(collection.DescriptionHost()->AcquireFeatureInfo(IID_IACFUnknown), nullptr);

        std::unique_ptr<AAX_IFeatureInfo> info(collection.DescriptionHost()->AcquireFeatureInfo(feature));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(*info->ID() == feature);
        int32_t level = 0;
        EXPECT_EQ(info->SupportLevel(&level), 0);
        EXPECT_EQ(level, 4);
        std::unique_ptr<AAX_IPropertyMap> properties(info->AcquireProperties());
        ASSERT_NE(properties, nullptr);
        int32_t value = 0;
        EXPECT_TRUE(properties->GetProperty(0x120009, &value));
        EXPECT_EQ(value, 2);
    }
    // The feature info, its properties and the collection's own host objects are all released once
    // their owners go.
    EXPECT_TRUE(host.heldObjects().empty());

    FakeHost older;
    older.lack(IID_AAX_IACFDescriptionHost);
    AAX_VCollection collection(older.unknown());
    // A host without a description host leaves both accessors null.
    EXPECT_EQ(collection.DescriptionHost(), nullptr);
    EXPECT_EQ(static_cast<const AAX_VCollection&>(collection).DescriptionHost(), nullptr);
}

TEST(CollectionWrapper, WithoutComponentFactoryEverythingFallsBack)
{
    FakeHost host;
    host.lack(IID_IACFComponentFactory);
    AAX_VCollection collection(host.unknown());
    // Without the component factory, no property map can be made.
    EXPECT_EQ(collection.NewPropertyMap(), nullptr);
    EXPECT_EQ(collection.SetManufacturerName("Kestrune"), -20004);
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    // A descriptor is still handed out, and every call on it is refused locally.
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->NewPropertyMap(), nullptr);
    EXPECT_EQ(effect->AddName("Grelvane"), -20004);
    // Second-version operations answer -20009, the rest -20004.
    EXPECT_EQ(effect->Operation9(), -20009);
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    EXPECT_EQ(component->NewPropertyMap(), nullptr);
    EXPECT_EQ(component->DuplicatePropertyMap(nullptr), nullptr);
    EXPECT_EQ(component->AddAudioIn(0), -20004);
    EXPECT_EQ(component->Operation17(), -20009);
    EXPECT_EQ(effect->AddComponent(component), -20004);
    EXPECT_EQ(collection.AddEffect("id", effect), -20004);
    // None of these calls reached the host.
    EXPECT_TRUE(host.log().empty());
}

TEST(CollectionWrapper, DestroyingItReleasesEverythingItMade)
{
    FakeHost host;
    {
        AAX_VCollection collection(host.unknown());
        AAX_IEffectDescriptor* effect = collection.NewDescriptor();
        AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
        AAX_IPropertyMap* map = component->NewPropertyMap();
        map->AddProperty(54, 1);
        component->DuplicatePropertyMap(map);
        effect->AddMeterDescription(1, "Out", effect->NewPropertyMap());
        collection.SetProperties(collection.NewPropertyMap());
        effect->AddComponent(component);
        collection.AddEffect("id", effect);
        // The maps, the copy, the descriptors and the meter map are all held on the host while the
        // collection lives.
        EXPECT_FALSE(host.heldObjects().empty());
    }
    // Destroying the collection released every one of them.
    EXPECT_EQ(host.heldObjects(), std::vector<std::string>{});
}
