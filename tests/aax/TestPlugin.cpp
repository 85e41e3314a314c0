// A plug-in for the tests: describes one effect through the library's
// wrappers, as the client glue does, and offers two small component objects
// for the host to create.
#include "aax/acf/ACFEntryPoints.h"
#include "aax/acf/CACFUnknown.h"
#include "aax/host/AAX_ICollection.h"
#include "aax/host/AAX_IComponentDescriptor.h"
#include "aax/host/AAX_IEffectDescriptor.h"
#include "aax/host/AAX_IPropertyMap.h"

namespace
{
// The component interface of the test plug-in: tells which object it is.
class ITestComponent : public IACFUnknown
{
public:
    // Each object answers with the kind it was made with, 0 from createEffectParameters and 1 from
    // createGUI, so a test can tell which creation procedure the host called.
    virtual int32_t Kind() = 0;

protected:
    // Protected and non-virtual, so deleting through an ITestComponent pointer does not compile;
    // the object's lifetime goes through IACFUnknown.
    ~ITestComponent() = default;
};

constexpr ACFIdentifier IID_ITestComponent{
    0x7E57C0DE, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

class TestComponent final : public ACFComponent<ITestComponent>
{
public:
    explicit TestComponent(int32_t kind)
        : mKind(kind)
    {
    }

    int32_t Kind() override { return mKind; }

    // A query for IID_ITestComponent hands out the primary interface; every other identifier is
    // left to CACFUnknown to answer or refuse.
    ACFResult InternalQueryInterface(const ACFIdentifier& iid, void** out) override
    {
        if (iid == IID_ITestComponent)
            return HandOutPrimaryInterface(out);
        return CACFUnknown::InternalQueryInterface(iid, out);
    }

private:
    int32_t mKind;
};

IACFUnknown* createEffectParameters()
{
    ITestComponent* made = new TestComponent(0);
    return made;
}

IACFUnknown* createGUI()
{
    ITestComponent* made = new TestComponent(1);
    return made;
}

void process() {}

// Packs the four characters into one integer, first character in the top byte: "ABCD" gives
// 0x41424344. The array reference takes only a four-letter literal, and its terminator is never
// read.
constexpr int32_t fourCharacterCode(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(code[0]) << 24) |
                                (static_cast<uint32_t>(code[1]) << 16) |
                                (static_cast<uint32_t>(code[2]) << 8) | static_cast<uint32_t>(code[3]));
}
} // namespace

// Describes one effect into the collection; when the collection gives no descriptor it returns
// AAX_ERROR_NULL_OBJECT before adding anything.
AAX_ResultCode GetEffectDescriptions(AAX_ICollection* collection)
{
    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    effect->AddName("Test Effect");
    effect->AddCategory(0x2000);
    // The number passed with each creation procedure is the same as the kind its object returns
    // from Kind.
    effect->AddCreationProc(createGUI, 1);
    effect->AddCreationProc(createEffectParameters, 0);

    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    component->AddAudioIn(0);
    component->AddAudioOut(1);
    component->AddAudioBufferLength(2);
    AAX_IPropertyMap* properties = component->NewPropertyMap();
    properties->AddProperty(11, fourCharacterCode("Kstn"));
    properties->AddProperty(12, fourCharacterCode("Grvf"));
    properties->AddProperty(51, 0x00020002);
    // Passed by address so AddNativeProcessProc can write to it; the value is not read afterwards.
    uint32_t procID = 0;
    component->AddNativeProcessProc(reinterpret_cast<const void*>(&process), properties, nullptr, nullptr,
                                    &procID);
    effect->AddComponent(component);

    collection->AddEffect("com.kestrune.test", effect);
    collection->SetManufacturerName("Kestrune");
    collection->AddPackageName("Test Effect");
    collection->SetPackageVersion(0x10202);
    return AAX_SUCCESS;
}
