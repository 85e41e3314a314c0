/*
 * Loads the built test plug-in library with dlopen and drives its seven ACF exports against a
 * FakeHost in the order a host uses them: version query, startup, plug-in registration, component
 * and class-factory queries, creating component instances, unload checks and shutdown. The host's
 * call log shows that the plug-in's description reached the effect descriptor, component
 * descriptor, property map and collection objects in a fixed order. The held-object list shows
 * what remains referenced after registration and after shutdown. LoadedPlugin owns the library
 * handle, so the resolved function pointers stay usable only while it is alive.
 */
#include "aax/testhost/FakeDescription.h"
#include "aax/testhost/FakeHost.h"
#include "aax/testhost/FakeServices.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using GetSDKVersion = ACFResult (*)(uint64_t*);
using Startup = ACFResult (*)(IACFUnknown*);
using RegisterPlugin = ACFResult (*)(IACFUnknown*, IACFPluginRecord**);
using RegisterComponent = ACFResult (*)(IACFUnknown*, const ACFIdentifier&, IACFUnknown**);
using GetClassFactory = ACFResult (*)(IACFUnknown*, const ACFIdentifier&, const ACFIdentifier&, void**);
using CanUnloadNow = ACFResult (*)(IACFUnknown*);
using Shutdown = ACFResult (*)(IACFUnknown*);

// The plug-in as the host sees it: a loaded library and its seven exports.
class LoadedPlugin
{
public:
    LoadedPlugin()
        : mLibrary(dlopen(AAX_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~LoadedPlugin()
    {
        // On a failed load the handle is null and there is nothing to close.
        if (mLibrary != nullptr)
            dlclose(mLibrary);
    }

    bool loaded() const { return mLibrary != nullptr; }

    // Returns null for a missing export. The test checks loaded() before any lookup.
    template <typename Function>
    Function get(const char* name) const
    {
        return reinterpret_cast<Function>(dlsym(mLibrary, name));
    }

private:
    void* mLibrary;
};

// The plug-in's stand-in component interface (see TestPlugin.cpp).
constexpr ACFIdentifier IID_ITestComponent{
    0x7E57C0DE, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
} // namespace

TEST(PluginLoad, HostLifecycleThroughTheSevenExports)
{
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded()) << dlerror();
    const auto getSDKVersion = plugin.get<GetSDKVersion>("ACFGetSDKVersion");
    const auto startup = plugin.get<Startup>("ACFStartup");
    const auto registerPlugin = plugin.get<RegisterPlugin>("ACFRegisterPlugin");
    const auto registerComponent = plugin.get<RegisterComponent>("ACFRegisterComponent");
    const auto getClassFactory = plugin.get<GetClassFactory>("ACFGetClassFactory");
    const auto canUnloadNow = plugin.get<CanUnloadNow>("ACFCanUnloadNow");
    const auto shutdown = plugin.get<Shutdown>("ACFShutdown");
    // All seven exports are checked before any of them is called.
    for (const void* entry :
         {reinterpret_cast<const void*>(getSDKVersion), reinterpret_cast<const void*>(startup),
          reinterpret_cast<const void*>(registerPlugin), reinterpret_cast<const void*>(registerComponent),
          reinterpret_cast<const void*>(getClassFactory), reinterpret_cast<const void*>(canUnloadNow),
          reinterpret_cast<const void*>(shutdown)})
        ASSERT_NE(entry, nullptr);

    aaxtest::FakeHost host;
    IACFUnknown* const hostObject = host.unknown();

    uint64_t version = 0;
    EXPECT_EQ(getSDKVersion(&version), 0);
    EXPECT_EQ(version, 0x0000020801345980ull);
    // Before startup no component objects are alive.
    EXPECT_EQ(canUnloadNow(hostObject), 0);

    ASSERT_EQ(startup(hostObject), 0);
    // Startup leaves three host-services objects with the fake host.
    EXPECT_EQ(host.objectsOf<aaxtest::FakeHostServices>().size(), 3u);

    // Preset to a non-null value so the check below shows the export really overwrote it.
    auto* record = reinterpret_cast<IACFPluginRecord*>(&version);
    host.takeLog();
    ASSERT_EQ(registerPlugin(hostObject, &record), 0);
    const auto collections = host.objectsOf<aaxtest::FakeCollection>();
    ASSERT_EQ(collections.size(), 1u);
    // The record handed back is the collection the plug-in built on the host.
    EXPECT_EQ(static_cast<IACFUnknown*>(record), static_cast<IACFPluginRecord*>(collections[0]));

    // The description reached the host through the wrappers, in order.
    const auto effects = host.objectsOf<aaxtest::FakeEffectDescriptor>();
    ASSERT_EQ(effects.size(), 1u);
    const std::vector<std::string> description{
        "EffectDescriptor#1.2(\"Test Effect\")",
        "EffectDescriptor#1.3(8192)",
        "EffectDescriptor#1.5(" + host.describe(effects[0]->creationProcs.at(0).first) + ", 1)",
        "EffectDescriptor#1.5(" + host.describe(effects[0]->creationProcs.at(1).first) + ", 0)",
        "ComponentDescriptor#1.3(0)",
        "ComponentDescriptor#1.4(1)",
        "ComponentDescriptor#1.5(2)",
        "PropertyMap#1.2(11, 1265857646)",
        "PropertyMap#1.2(12, 1198683750)",
        "PropertyMap#1.2(51, 131074)",
    };
    std::vector<std::string> described;
    // Factory and host-services calls are filtered out; the description calls remain, in order.
    for (const std::string& call : host.log())
        if (call.rfind("ComponentFactory", 0) != 0 && call.rfind("HostServices", 0) != 0)
            described.push_back(call);
    // The ten fixed entries, one component-descriptor call that is checked by pattern, and five
    // more: at least sixteen in all.
    ASSERT_GE(described.size(), description.size() + 6);
    EXPECT_EQ(std::vector<std::string>(described.begin(), described.begin() + 10), description);
    // This entry contains a pointer that changes from run to run, so only its start and end are
    // compared.
    EXPECT_EQ(described[10].rfind("ComponentDescriptor#1.14(0x", 0), 0u) << described[10];
    EXPECT_NE(described[10].find(", PropertyMap#1, null, null, out)"), std::string::npos) << described[10];
    EXPECT_EQ(std::vector<std::string>(described.begin() + 11, described.end()),
              (std::vector<std::string>{
                  "EffectDescriptor#1.1(ComponentDescriptor#1)",
                  "Collection#1.5(\"com.kestrune.test\", EffectDescriptor#1)",
                  "Collection#1.6(\"Kestrune\")",
                  "Collection#1.7(\"Test Effect\")",
                  "Collection#1.8(66050)",
              }));
    // Registration goes only through the descriptor objects, never through host services.
    EXPECT_TRUE(host.callsTo("HostServices").empty());

    // Preset to non-null for the same reason as the record: the export must clear it.
    IACFUnknown* component = reinterpret_cast<IACFUnknown*>(&version);
    EXPECT_EQ(registerComponent(hostObject, IID_IACFUnknown, &component), 0);
    EXPECT_EQ(component, nullptr);
    void* factory = &version;
    // The class-factory query fails and still clears its output.
    EXPECT_EQ(getClassFactory(hostObject, IID_IACFUnknown, IID_IACFUnknown, &factory), -20009);
    EXPECT_EQ(factory, nullptr);

    // The host makes both component objects through the registered functions.
    std::vector<IACFUnknown*> instances;
    // Each creation procedure makes one instance, which is queried for the test component
    // interface.
    for (const auto& [create, kind] : effects[0]->creationProcs)
    {
        IACFUnknown* made = create();
        void* typed = nullptr;
        ASSERT_EQ(made->QueryInterface(IID_ITestComponent, &typed), 0);
        instances.push_back(static_cast<IACFUnknown*>(typed));
    }
    // The unload check returns the number of live instances: 2, then 1, then 0.
    EXPECT_EQ(canUnloadNow(hostObject), 2);
    // Each release returns 0, so it drops the last reference and the instance goes away.
    EXPECT_EQ(instances[0]->Release(), 0u);
    EXPECT_EQ(canUnloadNow(hostObject), 1);
    EXPECT_EQ(instances[1]->Release(), 0u);
    EXPECT_EQ(canUnloadNow(hostObject), 0);

    // Registration kept nothing but the plug-in record it handed over.
    record->Release();
    // After the record is released, only host-services objects may still be held.
    for (const std::string& held : host.heldObjects())
        EXPECT_EQ(held.rfind("HostServices", 0), 0u) << held;

    // Shutdown releases the host services taken at startup.
    EXPECT_EQ(shutdown(hostObject), 0);
    EXPECT_TRUE(host.heldObjects().empty());
}
