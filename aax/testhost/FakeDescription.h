/*
 * Fake versions of the host's description interfaces for tests. Every method passes its operation
 * number and arguments to the inherited record and returns its result, so a test controls each
 * answer through the FakeHost. Data needed later is stored in public fields that tests read
 * directly. Unnamed operations only record their number.
 */
#pragma once

#include "aax/host/AAX_HostInterfaces.h"
#include "aax/testhost/FakeHost.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The fake host's description objects. They keep what the plug-in tells them
// where later answers depend on it (a property map's properties, procedure
// identifiers); everything else is in the host's log.
namespace aaxtest
{
// Integer and pointer properties live in two separate maps, so one property number can hold a
// value of each kind.
class FakePropertyMap final : public FakeInterface<AAX_IACFPropertyMap_V3>
{
public:
    explicit FakePropertyMap(FakeHost& host);

    std::map<int32_t, int32_t> values;
    std::map<int32_t, const void*> pointers;

    bool GetProperty(int32_t property, int32_t* value) override;
    AAX_ResultCode AddProperty(int32_t property, int32_t value) override;
    AAX_ResultCode RemoveProperty(int32_t property) override;
    AAX_ResultCode Operation4() override { return record(4); }
    bool Operation5() override;
    bool GetPointerProperty(int32_t property, const void** value) override;
    AAX_ResultCode AddPointerProperty(int32_t property, const void* value) override;
};

// Also the plug-in definition that registration hands back.
class FakeCollection final : public FakeInterface<AAX_IACFCollection>, public IACFPluginRecord
{
public:
    explicit FakeCollection(FakeHost& host);

    // Overridden here, where two bases meet, so each of these calls goes to the FakeInterface
    // helpers.
    ACFResult QueryInterface(const ACFIdentifier& iid, void** out) override { return query(iid, out); }
    uint32_t AddRef() override { return addRef(); }
    uint32_t Release() override { return release(); }

    AAX_ResultCode Operation1() override { return record(1); }
    AAX_ResultCode Operation2() override { return record(2); }
    AAX_ResultCode Operation3() override { return record(3); }
    AAX_ResultCode Operation4() override { return record(4); }
    // What the plug-in said, in its order.
    std::vector<std::pair<std::string, IACFUnknown*>> effects;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;

    AAX_ResultCode AddEffect(const char* effectID, IACFUnknown* effect) override
    {
        effects.emplace_back(effectID != nullptr ? effectID : "", effect);
        return record(5, effectID, effect);
    }
    AAX_ResultCode SetManufacturerName(const char* name) override
    {
        // A later call replaces the name; null is stored as an empty string.
        manufacturer = name != nullptr ? name : "";
        return record(6, name);
    }
    AAX_ResultCode AddPackageName(const char* name) override
    {
        // Null becomes an empty string, so the vector keeps one entry per call.
        packageNames.emplace_back(name != nullptr ? name : "");
        return record(7, name);
    }
    AAX_ResultCode SetPackageVersion(uint32_t version) override
    {
        packageVersion = version;
        return record(8, version);
    }
    // The properties are only recorded, not kept, unlike the effect descriptor's components.
    AAX_ResultCode SetProperties(IACFUnknown* properties) override { return record(9, properties); }
};

class FakeDescriptionHost final : public FakeInterface<AAX_IACFDescriptionHost>
{
public:
    explicit FakeDescriptionHost(FakeHost& host);

    // Feature information by feature, handed out without a reference.
    std::vector<std::pair<ACFIdentifier, IACFUnknown*>> features;

    AAX_ResultCode AcquireFeatureInfo(const ACFIdentifier& feature, IACFUnknown** featureInfo) override;
};

class FakeFeatureInfo final : public FakeInterface<AAX_IACFFeatureInfo>
{
public:
    // mProperties is a raw pointer that this class never deletes.
    FakeFeatureInfo(FakeHost& host, int32_t supportLevel, FakePropertyMap* properties);

    AAX_ResultCode SupportLevel(int32_t* level) override;
    AAX_ResultCode AcquireProperties(IACFUnknown** properties) override;

private:
    int32_t mSupportLevel;
    FakePropertyMap* mProperties;
};

class FakeHostAttributes final : public FakeInterface<IACFHostAttributes>
{
public:
    explicit FakeHostAttributes(FakeHost& host);

    uint32_t size = 4;
    uint32_t value = 0;

    ACFResult Operation1() override { return record(1); }
    ACFResult GetAttributeSize(const ACFIdentifier& attribute, ACFIdentifier* type, uint32_t* size) override;
    ACFResult GetAttribute(const ACFIdentifier& attribute, const ACFIdentifier& type, void* value,
                           uint32_t size) override;
};

class FakeEffectDescriptor final : public FakeInterface<AAX_IACFEffectDescriptor_V2>
{
public:
    explicit FakeEffectDescriptor(FakeHost& host);

    // Each creation procedure is paired with its kind, in call order.
    std::vector<std::pair<AAX_CreationProc, int32_t>> creationProcs;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    // Components are stored as given, with no reference taken, before the answer is known.
    std::vector<IACFUnknown*> components;

    AAX_ResultCode AddComponent(IACFUnknown* component) override
    {
        components.push_back(component);
        return record(1, component);
    }
    AAX_ResultCode AddName(const char* name) override
    {
        // Null names become empty strings, keeping one entry per call.
        names.emplace_back(name != nullptr ? name : "");
        return record(2, name);
    }
    AAX_ResultCode AddCategory(uint32_t category) override
    {
        categories.push_back(category);
        return record(3, category);
    }
    AAX_ResultCode Operation4() override { return record(4); }
    AAX_ResultCode AddCreationProc(AAX_CreationProc proc, int32_t kind) override;
    AAX_ResultCode SetProperties(IACFUnknown* properties) override { return record(6, properties); }
    AAX_ResultCode AddResourceInfo(int32_t type, const char* info) override { return record(7, type, info); }
    // Meter descriptions are only recorded; nothing is stored for them.
    AAX_ResultCode AddMeterDescription(uint32_t meterID, const char* name, IACFUnknown* properties) override
    {
        return record(8, meterID, name, properties);
    }
    AAX_ResultCode Operation9() override { return record(9); }
};

// Gives each registered procedure the host's next procedure identifier, and
// keeps the fields of the processing context as they are described.
class FakeComponentDescriptor final : public FakeInterface<AAX_IACFComponentDescriptor_V3>
{
public:
    explicit FakeComponentDescriptor(FakeHost& host);

    // One kind for each describing call that adds a field; aux output stems are only recorded and
    // have no kind.
    enum class FieldKind
    {
        audioIn,
        audioOut,
        bufferLength,
        sideChain,
        dataPort,
        privateData,
        midiNode,
        meters
    };
    struct Field
    {
        uint32_t index;
        FieldKind kind;
        // Stays 0 for every kind that has no size.
        uint32_t size; // bytes of a data port or private data
    };
    std::vector<Field> fields;
    const void* nativeProcess = nullptr;
    IACFUnknown* nativeProperties = nullptr;

    AAX_ResultCode Operation1() override { return record(1); }
    AAX_ResultCode Operation2() override { return record(2); }
    // record runs first as describe's argument, so the call is always logged and the field is kept
    // only on success.
    AAX_ResultCode AddAudioIn(uint32_t field) override
    {
        return describe(field, FieldKind::audioIn, 0, record(3, field));
    }
    AAX_ResultCode AddAudioOut(uint32_t field) override
    {
        return describe(field, FieldKind::audioOut, 0, record(4, field));
    }
    AAX_ResultCode AddAudioBufferLength(uint32_t field) override
    {
        return describe(field, FieldKind::bufferLength, 0, record(5, field));
    }
    AAX_ResultCode Operation6() override { return record(6); }
    AAX_ResultCode Operation7() override { return record(7); }
    AAX_ResultCode AddSideChainIn(uint32_t field) override
    {
        return describe(field, FieldKind::sideChain, 0, record(8, field));
    }
    AAX_ResultCode AddDataInPort(uint32_t field, uint32_t size, int32_t type) override
    {
        return describe(field, FieldKind::dataPort, size, record(9, field, size, type));
    }
    // Not passed to describe, so fields never lists an aux output stem.
    AAX_ResultCode AddAuxOutputStem(uint32_t field, int32_t layout, const char* name) override
    {
        return record(10, field, layout, name);
    }
    AAX_ResultCode AddPrivateData(uint32_t field, int32_t size, int32_t options) override
    {
        // A size of zero or less is stored as 0, e.g. -8 gives 0 rather than wrapping to a huge
        // unsigned value.
        return describe(field, FieldKind::privateData, size > 0 ? static_cast<uint32_t>(size) : 0,
                        record(11, field, size, options));
    }
    AAX_ResultCode Operation12() override { return record(12); }
    AAX_ResultCode AddMIDINode(uint32_t field, int32_t nodeType, const char* name, uint32_t mask) override
    {
        return describe(field, FieldKind::midiNode, 0, record(13, field, nodeType, name, mask));
    }
    AAX_ResultCode AddNativeProcessProc(const void* proc, IACFUnknown* properties, const void* secondProc,
                                        const void* thirdProc, uint32_t* procID) override;
    AAX_ResultCode AddTIProcessProc(const char* codeFileName, const char* procName, IACFUnknown* properties,
                                    const char* secondProcName, const char* thirdProcName,
                                    uint32_t* procID) override;
    AAX_ResultCode AddMeters(uint32_t field, const uint32_t* meterIDs, uint32_t count) override;
    AAX_ResultCode Operation17() override { return record(17); }
    // Registers one procedure for the whole map.
    AAX_ResultCode AddProcessProcs(IACFUnknown* properties, uint32_t* procIDs, int32_t capacity) override;

private:
    AAX_ResultCode registered(AAX_ResultCode result, uint32_t* procID);
    AAX_ResultCode describe(uint32_t field, FieldKind kind, uint32_t size, AAX_ResultCode answer)
    {
        // Only successful answers add a field, so fields lists exactly the fields the fake host
        // accepted, in call order.
        if (answer == AAX_SUCCESS)
            fields.push_back({field, kind, size});
        return answer;
    }
};
} // namespace aaxtest
