/*
 * Implements a fake AAX host for tests. FakeHost makes and owns every fake object through make,
 * indexes each one by its unknown pointer, and keeps the shared call log, the per-kind result
 * overrides and the set of refused interface ids. Each fake operation calls record, which turns
 * its arguments into text with FakeHost's describe overloads, appends "Name.operation(arguments)"
 * to the log under the host lock, and returns the answer set for that kind and operation, or
 * AAX_SUCCESS if none is set. Most operations change their own state only when that answer is
 * success. Interface requests go through FakeObject::query, which checks the host's refused ids
 * and null-factory switch before handing out a face.
 */
#include "aax/testhost/FakeHost.h"

#include "aax/testhost/FakeDescription.h"
#include "aax/testhost/FakeServices.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace aaxtest
{
// FakeObject -------------------------------------------------------------------

FakeObject::FakeObject(FakeHost& host, std::string kind)
    : mHost(host)
    , mKind(std::move(kind))
    , mName(mKind + "#" + std::to_string(host.nextSerial(mKind)))
{
}

FakeObject::~FakeObject() = default;

void FakeObject::addFace(const ACFIdentifier& iid, void* pointer, FakeObject* owner)
{
    // A face with no owner belongs to the object itself. A service provider passes a host
    // singleton as owner instead, so a query through the provider calls addRef on that singleton
    // rather than on the provider.
    mFaces.push_back({iid, pointer, owner != nullptr ? owner : this});
}

// Clears out before any check, so every refusal leaves null. A refused iid fails even when a face
// for it exists; otherwise the first face added for iid wins. With the null-factory switch on, the
// factory request reports ACF_OK but leaves out null and takes no reference.
ACFResult FakeObject::query(const ACFIdentifier& iid, void** out)
{
    *out = nullptr;
    if (!mHost.offers(iid))
        return ACF_E_NOINTERFACE;
    for (const Face& face : mFaces)
        if (face.iid == iid)
        {
            if (iid == IID_IACFComponentFactory && mHost.deliversNullFactory())
                return ACF_OK;
            face.owner->addRef();
            *out = face.pointer;
            return ACF_OK;
        }
    return ACF_E_NOINTERFACE;
}

AAX_ResultCode FakeObject::log(int operation, std::vector<std::string> arguments)
{
    // The line is built outside the lock. For example, the first Controller's operation 2 with one
    // out argument reads "Controller#1.2(out)".
    std::string text = mName + "." + std::to_string(operation) + "(";
    for (size_t i = 0; i < arguments.size(); ++i)
        text += (i == 0 ? "" : ", ") + arguments[i];
    // The lock covers both the append and the answer lookup, so the plug-in's threads and the test
    // thread don't race on the log or on answers being set.
    const std::lock_guard<std::mutex> guard(mHost.mLock);
    mHost.mLog.push_back(text + ")");
    const auto found = mHost.mAnswers.find({mKind, operation});
    // Operations with no answer set succeed.
    return found != mHost.mAnswers.end() ? found->second : AAX_SUCCESS;
}

// FakeHost ---------------------------------------------------------------------

bool FakeHost::IdentifierLess::operator()(const ACFIdentifier& a, const ACFIdentifier& b) const
{
    // Orders identifiers by their raw bytes. mLacking uses this order only for membership, so it
    // just has to be consistent.
    return std::memcmp(&a, &b, sizeof(ACFIdentifier)) < 0;
}

// The order matters: FakeRoot is a service provider and reads every singleton through the
// accessors in its constructor. It must be made last, after each pointer it dereferences is set.
FakeHost::FakeHost()
{
    mFactory = &make<FakeComponentFactory>();
    mDescriptionHost = &make<FakeDescriptionHost>();
    mAttributes = &make<FakeHostAttributes>();
    mAutomationDelegate = &make<FakeAutomationDelegate>();
    mController = &make<FakeController>();
    mPageTableController = &make<FakePageTableController>();
    mTransport = &make<FakeTransport>();
    mTransportV6 = &make<FakeTransportV6>();
    mRoot = &make<FakeRoot>();
}

FakeHost::~FakeHost() = default;

IACFUnknown* FakeHost::unknown()
{
    return mRoot->unknown();
}

void FakeHost::answer(const std::string& kind, int operation, AAX_ResultCode result)
{
    const std::lock_guard<std::mutex> guard(mLock);
    // A later answer for the same kind and operation replaces the earlier one.
    mAnswers[{kind, operation}] = result;
}

AAX_ResultCode FakeHost::answerFor(const std::string& kind, int operation) const
{
    const std::lock_guard<std::mutex> guard(mLock);
    const auto found = mAnswers.find({kind, operation});
    return found != mAnswers.end() ? found->second : AAX_SUCCESS;
}

std::vector<std::string> FakeHost::log() const
{
    const std::lock_guard<std::mutex> guard(mLock);
    // Returns a copy, so the caller can read it while the plug-in keeps logging.
    return mLog;
}

std::vector<std::string> FakeHost::takeLog()
{
    const std::lock_guard<std::mutex> guard(mLock);
    // Swaps in an empty log under the lock, so no line logged between reading and clearing is
    // lost.
    return std::exchange(mLog, {});
}

void FakeHost::addFeature(const ACFIdentifier& feature, int32_t supportLevel,
                          const std::map<int32_t, int32_t>& properties)
{
    // Both objects are made through make, so the host owns them and describe names them. The
    // feature info keeps the map pointer to hand out in AcquireProperties. Adding the same feature
    // twice keeps both entries, but AcquireFeatureInfo returns the first.
    auto& map = make<FakePropertyMap>();
    map.values = properties;
    auto& info = make<FakeFeatureInfo>(supportLevel, &map);
    mDescriptionHost->features.emplace_back(feature, info.unknown());
}

void FakeHost::setAttribute(uint32_t size, uint32_t value)
{
    // Unlocked, unlike the log and answers, so set it from the thread that drives the host.
    mAttributes->size = size;
    mAttributes->value = value;
}

std::vector<std::string> FakeHost::callsTo(const std::string& kind) const
{
    std::vector<std::string> calls;
    const std::lock_guard<std::mutex> guard(mLock);
    for (const std::string& call : mLog)
        if (call.compare(0, kind.size() + 1, kind + "#") == 0)
            calls.push_back(call);
    return calls;
}

std::vector<std::string> FakeHost::heldObjects() const
{
    std::vector<std::string> held;
    // Listed in creation order; objects whose count is zero are left out.
    for (const auto& object : mObjects)
        if (object->references() != 0)
            held.push_back(object->name() + "=" + std::to_string(object->references()));
    return held;
}

FakeObject* FakeHost::find(const void* unknown) const
{
    // Only the pointers that make registered from unknown() are found. Any other pointer gives
    // null, including a face pointer into a fake.
    const auto found = mByUnknown.find(unknown);
    return found != mByUnknown.end() ? found->second : nullptr;
}

std::string FakeHost::describe(const char* text) const
{
    // Wraps the text in double quotes, which tells an empty string apart from null.
    return text != nullptr ? std::string(1, '"').append(text).append(1, '"') : "null";
}

std::string FakeHost::describe(IACFUnknown* object) const
{
    if (object == nullptr)
        return "null";
    const FakeObject* fake = find(object);
    // Objects not made by this host read as "foreign".
    return fake != nullptr ? fake->name() : "foreign";
}

std::string FakeHost::describe(const ACFIdentifier& iid) const
{
    // The braced form needs 38 characters plus the terminator, so 40 is enough.
    char text[40];
    std::snprintf(text, sizeof text, "{%08" PRIX32 "-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", iid.Data1,
                  iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1], iid.Data4[2], iid.Data4[3], iid.Data4[4],
                  iid.Data4[5], iid.Data4[6], iid.Data4[7]);
    return text;
}

std::string FakeHost::describe(AAX_CreationProc proc) const
{
    // Printed as an address through the pointer overload.
    return describe(reinterpret_cast<const void*>(proc));
}

std::string FakeHost::describe(const Out& out) const
{
    // Logs only whether the out pointer is null, not what it points to, since the call has not
    // written it yet.
    return out.pointer != nullptr ? "out" : "null";
}

std::string FakeHost::describe(const void* pointer) const
{
    if (pointer == nullptr)
        return "null";
    char text[32];
    // The %p format depends on the platform, and addresses change between runs.
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

std::string FakeHost::describeBytes(const void* data, uint32_t size) const
{
    if (data == nullptr)
        return "null";
    std::string text = "[";
    // Two bytes 0x01 and 0xAB read as "[01 AB]". A non-null buffer of size zero reads as "[]".
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (uint32_t i = 0; i < size; ++i)
    {
        char digits[4];
        // Each snprintf writes two digits and a terminator, which fits in digits.
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text.append(i == 0 ? "" : " ").append(digits);
    }
    return text + "]";
}

std::string FakeHost::describe(double value) const
{
    // Uses the stream's default of six significant digits: 0.5 reads "0.5", 48000.0 reads "48000"
    // and 1234567.0 reads "1.23457e+06".
    std::ostringstream text;
    text << value;
    return text.str();
}

// Services -----------------------------------------------------------------------

FakeRoot::FakeRoot(FakeHost& host)
    : FakeServiceProvider(host, "Host")
{
}

FakeInstanceController::FakeInstanceController(FakeHost& host, IACFUnknown* effectParameters)
    : FakeServiceProvider(host, "InstanceController")
    , mEffectParameters(effectParameters)
{
}

ACFResult FakeInstanceController::QueryInterface(const ACFIdentifier& iid, void** out)
{
    // Any of the four effect-parameter versions goes to the wrapped object when one was given and
    // the host still offers that version. Otherwise the request takes the provider's own path,
    // which also serves the faces added below.
    const bool effect = iid == IID_AAX_IACFEffectParameters || iid == IID_AAX_IACFEffectParameters_V2 ||
                        iid == IID_AAX_IACFEffectParameters_V3 || iid == IID_AAX_IACFEffectParameters_V4;
    if (effect && mEffectParameters != nullptr && mHost.offers(iid))
        return mEffectParameters->QueryInterface(iid, out);
    return FakeServiceProvider::QueryInterface(iid, out);
}

FakeServiceProvider::FakeServiceProvider(FakeHost& host, std::string kind)
    : FakeInterface(host, std::move(kind))
{
    // Every face points into a host singleton and names it as owner. The provider hands out
    // services it doesn't implement itself, and references go to those objects.
    addFace(IID_IACFComponentFactory, static_cast<IACFComponentFactory*>(&host.componentFactory()),
            &host.componentFactory());
    addFace(IID_AAX_IACFDescriptionHost, static_cast<AAX_IACFDescriptionHost*>(&host.descriptionHost()),
            &host.descriptionHost());
    addFace(IID_IACFHostAttributes, static_cast<IACFHostAttributes*>(&host.hostAttributes()),
            &host.hostAttributes());
    FakeController& controller = host.controller();
    addFace(IID_AAX_IACFController_V1, static_cast<AAX_IACFController*>(&controller), &controller);
    addFace(IID_AAX_IACFController_V2, static_cast<AAX_IACFController_V2*>(&controller), &controller);
    addFace(IID_AAX_IACFController_V3, static_cast<AAX_IACFController_V3*>(&controller), &controller);
    addFace(IID_AAX_IACFAutomationDelegate,
            static_cast<AAX_IACFAutomationDelegate*>(&host.automationDelegate()), &host.automationDelegate());
    FakePageTableController& tables = host.pageTableController();
    addFace(IID_AAX_IACFPageTableController_V1, static_cast<AAX_IACFPageTableController*>(&tables), &tables);
    addFace(IID_AAX_IACFPageTableController_V2, static_cast<AAX_IACFPageTableController_V2*>(&tables),
            &tables);
    FakeTransport& transport = host.transport();
    addFace(IID_AAX_IACFTransport_V1, static_cast<AAX_IACFTransport*>(&transport), &transport);
    addFace(IID_AAX_IACFTransport_V2, static_cast<AAX_IACFTransport_V2*>(&transport), &transport);
    addFace(IID_AAX_IACFTransport_V3, static_cast<AAX_IACFTransport_V3*>(&transport), &transport);
    addFace(IID_AAX_IACFTransport_V4, static_cast<AAX_IACFTransport_V4*>(&transport), &transport);
    addFace(IID_AAX_IACFTransport_V5, static_cast<AAX_IACFTransport_V5*>(&transport), &transport);
    // Version 6 comes from the separate TransportV6 object, not from the transport that serves
    // versions 1 to 5.
    addFace(IID_AAX_IACFTransport_V6, static_cast<AAX_IACFTransport_V6*>(&host.transportV6()),
            &host.transportV6());
}

FakeComponentFactory::FakeComponentFactory(FakeHost& host)
    : FakeInterface(host, "ComponentFactory")
{
}

ACFResult FakeComponentFactory::CreateInstance(const ACFIdentifier& classID, IACFUnknown* outer,
                                               const ACFIdentifier& iid, void** out)
{
    *out = nullptr;
    // Logged before anything is made, so a refused creation still shows in the log and makes no
    // object.
    const ACFResult answer = record(1, classID, outer, iid);
    if (answer != ACF_OK)
        return answer;

    FakeObject* made = nullptr;
    if (classID == CLSID_AAX_HostServices)
        made = &mHost.make<FakeHostServices>();
    else if (classID == CLSID_AAX_Collection)
        made = &mHost.make<FakeCollection>();
    else if (classID == CLSID_AAX_EffectDescriptor)
        made = &mHost.make<FakeEffectDescriptor>();
    else if (classID == CLSID_AAX_ComponentDescriptor)
        made = &mHost.make<FakeComponentDescriptor>();
    else if (classID == CLSID_AAX_PropertyMap)
        made = &mHost.make<FakePropertyMap>();
    else if (classID == CLSID_AAX_PageTable)
        made = &mHost.make<FakePageTable>();
    // An unlisted class id fails without making anything.
    if (made == nullptr)
        return ACF_E_NOINTERFACE;
    // The new object stays owned by the host even if this query fails, for example when iid is
    // lacking or is not one of its faces.
    return made->unknown()->QueryInterface(iid, out);
}

FakeHostServices::FakeHostServices(FakeHost& host)
    : FakeInterface(host, "HostServices")
{
    addFace(IID_AAX_IACFHostServices_V1, static_cast<AAX_IACFHostServices*>(this));
    addFace(IID_AAX_IACFHostServices_V2, static_cast<AAX_IACFHostServices_V2*>(this));
    addFace(IID_AAX_IACFHostServices_V3, static_cast<AAX_IACFHostServices_V3*>(this));
}

FakeAutomationDelegate::FakeAutomationDelegate(FakeHost& host)
    : FakeInterface(host, "AutomationDelegate")
{
    addFace(IID_AAX_IACFAutomationDelegate, static_cast<AAX_IACFAutomationDelegate*>(this));
}

AAX_ResultCode FakeAutomationDelegate::PostSetValueRequest(const char* id, double value)
{
    // A null id is logged but not stored, and neither the list nor the callback sees a refused
    // request.
    const AAX_ResultCode answer = record(3, id, value);
    if (answer == AAX_SUCCESS && id != nullptr)
    {
        {
            const std::lock_guard<std::mutex> guard(mRequestsLock);
            mRequests.emplace_back(id, value);
        }
        // Called after mRequestsLock is released, so the callback may call takeRequests without
        // waiting on a lock its own thread holds.
        if (onSetValueRequest)
            onSetValueRequest(id, value);
    }
    return answer;
}

std::vector<std::pair<std::string, double>> FakeAutomationDelegate::takeRequests()
{
    const std::lock_guard<std::mutex> guard(mRequestsLock);
    // Returns the requests in arrival order and leaves the list empty.
    return std::exchange(mRequests, {});
}

FakeController::FakeController(FakeHost& host)
    : FakeInterface(host, "Controller")
{
    addFace(IID_AAX_IACFController_V1, static_cast<AAX_IACFController*>(this));
    addFace(IID_AAX_IACFController_V2, static_cast<AAX_IACFController_V2*>(this));
    addFace(IID_AAX_IACFController_V3, static_cast<AAX_IACFController_V3*>(this));
}

AAX_ResultCode FakeController::GetSampleRate(float* rate)
{
    const AAX_ResultCode answer = record(2, Out{rate});
    // A refused answer or a null rate leaves *rate untouched; the layout getters below follow the
    // same rule.
    if (answer == AAX_SUCCESS && rate != nullptr)
        *rate = sampleRate;
    return answer;
}

AAX_ResultCode FakeController::GetInputChannelLayout(int32_t* layout)
{
    const AAX_ResultCode answer = record(3, Out{layout});
    if (answer == AAX_SUCCESS && layout != nullptr)
        *layout = inputLayout;
    return answer;
}

AAX_ResultCode FakeController::GetOutputChannelLayout(int32_t* layout)
{
    const AAX_ResultCode answer = record(4, Out{layout});
    if (answer == AAX_SUCCESS && layout != nullptr)
        *layout = outputLayout;
    return answer;
}

AAX_ResultCode FakeController::SetSignalLatency(int32_t samples)
{
    const AAX_ResultCode answer = record(8, samples);
    // latency changes only on success, so refusing operation 8 keeps the old value.
    if (answer == AAX_SUCCESS)
        latency = samples;
    return answer;
}

AAX_ResultCode FakeController::PostPacket(uint32_t field, const void* data, uint32_t size)
{
    // The bytes are logged in full, for example "[01 AB]", with size logged separately. Null data
    // logs "null" and stores nothing.
    const AAX_ResultCode answer = record(10, field, Shown{mHost.describeBytes(data, size)}, size);
    if (answer == AAX_SUCCESS && data != nullptr)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        const std::lock_guard<std::mutex> guard(mPacketsLock);
        // Each post replaces the earlier bytes for that field rather than appending to them.
        mPackets[field].assign(bytes, bytes + size);
    }
    return answer;
}

std::vector<uint8_t> FakeController::packet(uint32_t port) const
{
    const std::lock_guard<std::mutex> guard(mPacketsLock);
    const auto found = mPackets.find(port);
    // A field never posted and one posted with size zero both give an empty vector.
    return found != mPackets.end() ? found->second : std::vector<uint8_t>{};
}

AAX_ResultCode FakeController::SendNotification(uint32_t type, const void* data, uint32_t size)
{
    // Only logged: data is shown as quoted text, and nothing is kept for later checks.
    return record(18, type, static_cast<const char*>(data), size);
}

FakePageTableController::FakePageTableController(FakeHost& host)
    : FakeInterface(host, "PageTableController")
{
    addFace(IID_AAX_IACFPageTableController_V1, static_cast<AAX_IACFPageTableController*>(this));
    addFace(IID_AAX_IACFPageTableController_V2, static_cast<AAX_IACFPageTableController_V2*>(this));
}

FakeTransport::FakeTransport(FakeHost& host)
    : FakeInterface(host, "Transport")
{
    addFace(IID_AAX_IACFTransport_V1, static_cast<AAX_IACFTransport*>(this));
    addFace(IID_AAX_IACFTransport_V2, static_cast<AAX_IACFTransport_V2*>(this));
    addFace(IID_AAX_IACFTransport_V3, static_cast<AAX_IACFTransport_V3*>(this));
    addFace(IID_AAX_IACFTransport_V4, static_cast<AAX_IACFTransport_V4*>(this));
    addFace(IID_AAX_IACFTransport_V5, static_cast<AAX_IACFTransport_V5*>(this));
}

FakeTransportV6::FakeTransportV6(FakeHost& host)
    : FakeInterface(host, "TransportV6")
{
    addFace(IID_AAX_IACFTransport_V6, static_cast<AAX_IACFTransport_V6*>(this));
}

FakeViewContainer::FakeViewContainer(FakeHost& host)
    : FakeInterface(host, "ViewContainer")
{
    addFace(IID_AAX_IACFViewContainer_V1, static_cast<AAX_IACFViewContainer*>(this));
    addFace(IID_AAX_IACFViewContainer_V2, static_cast<AAX_IACFViewContainer_V2*>(this));
    addFace(IID_AAX_IACFViewContainer_V3, static_cast<AAX_IACFViewContainer_V3*>(this));
}

int32_t FakeViewContainer::GetType()
{
    // The answer for operation 1 is ignored, and the type set on the fake is always returned.
    record(1);
    return type;
}

void* FakeViewContainer::GetNativeView()
{
    record(2);
    return nativeView;
}

AAX_ResultCode FakeViewContainer::SetViewSize(AAX_ViewSize* size)
{
    // A null size is logged as "null", and the action is not run.
    if (size == nullptr)
        return record(4, Shown{"null"});
    const AAX_ResultCode result =
        record(4, Shown{mHost.describe(size->vertical) + " x " + mHost.describe(size->horizontal)});
    // Held through the action, so that one taken away is over once onSetViewSize returns.
    const std::lock_guard<std::mutex> hold(actionLock);
    // The lock is held while the action runs, so an action must not call onSetViewSize itself: a
    // std::mutex cannot be locked again by the thread that holds it.
    if (sizeAction)
        sizeAction(*size);
    // The action runs whatever the logged answer was, and that answer is what the caller gets.
    return result;
}

void FakeViewContainer::onSetViewSize(std::function<void(const AAX_ViewSize&)> action)
{
    const std::lock_guard<std::mutex> hold(actionLock);
    // Waits for any action running in SetViewSize, so the old action has finished once this
    // returns. An empty function turns the action off.
    sizeAction = std::move(action);
}

FakePageTable::FakePageTable(FakeHost& host)
    : FakeInterface(host, "PageTable")
{
    addFace(IID_AAX_IACFPageTable_V1, static_cast<AAX_IACFPageTable*>(this));
    addFace(IID_AAX_IACFPageTable_V2, static_cast<AAX_IACFPageTable_V2*>(this));
}

// Description ----------------------------------------------------------------------

FakePropertyMap::FakePropertyMap(FakeHost& host)
    : FakeInterface(host, "PropertyMap")
{
    addFace(IID_AAX_IACFPropertyMap_V1, static_cast<AAX_IACFPropertyMap*>(this));
    addFace(IID_AAX_IACFPropertyMap_V2, static_cast<AAX_IACFPropertyMap_V2*>(this));
    addFace(IID_AAX_IACFPropertyMap_V3, static_cast<AAX_IACFPropertyMap_V3*>(this));
}

bool FakePropertyMap::GetProperty(int32_t property, int32_t* value)
{
    // The answer is ignored. The lookup always runs, and value is written only when the property
    // is present.
    record(1, property, Out{value});
    const auto found = values.find(property);
    if (found == values.end())
        return false;
    *value = found->second;
    return true;
}

AAX_ResultCode FakePropertyMap::AddProperty(int32_t property, int32_t value)
{
    const AAX_ResultCode answer = record(2, property, value);
    // A second add for the same property overwrites the value.
    if (answer == AAX_SUCCESS)
        values[property] = value;
    return answer;
}

AAX_ResultCode FakePropertyMap::RemoveProperty(int32_t property)
{
    const AAX_ResultCode answer = record(3, property);
    if (answer == AAX_SUCCESS)
    {
        // Removes the property from both the integer map and the pointer map.
        values.erase(property);
        pointers.erase(property);
    }
    return answer;
}

bool FakePropertyMap::Operation5()
{
    // True only when the answer for operation 5 is success.
    return record(5) == AAX_SUCCESS;
}

bool FakePropertyMap::GetPointerProperty(int32_t property, const void** value)
{
    record(6, property, Out{value});
    // Reads pointers, which is separate from values, so one property number may hold both an
    // integer and a pointer.
    const auto found = pointers.find(property);
    if (found == pointers.end())
        return false;
    *value = found->second;
    return true;
}

AAX_ResultCode FakePropertyMap::AddPointerProperty(int32_t property, const void* value)
{
    const AAX_ResultCode answer = record(7, property, value);
    if (answer == AAX_SUCCESS)
        pointers[property] = value;
    return answer;
}

FakeCollection::FakeCollection(FakeHost& host)
    : FakeInterface(host, "Collection")
{
    addFace(IID_AAX_IACFCollection, static_cast<AAX_IACFCollection*>(this));
    addFace(IID_IACFPluginRecord, static_cast<IACFPluginRecord*>(this));
}

FakeDescriptionHost::FakeDescriptionHost(FakeHost& host)
    : FakeInterface(host, "DescriptionHost")
{
    addFace(IID_AAX_IACFDescriptionHost, static_cast<AAX_IACFDescriptionHost*>(this));
}

AAX_ResultCode FakeDescriptionHost::AcquireFeatureInfo(const ACFIdentifier& feature,
                                                       IACFUnknown** featureInfo)
{
    *featureInfo = nullptr;
    const AAX_ResultCode answer = record(1, feature, Out{featureInfo});
    if (answer != AAX_SUCCESS)
        return answer;
    // The first stored feature with an equal id wins. An id never added fails with
    // ACF_E_NOINTERFACE even though the answer was success.
    for (const auto& [id, info] : features)
        if (id == feature)
        {
            *featureInfo = info;
            return AAX_SUCCESS;
        }
    return ACF_E_NOINTERFACE;
}

FakeFeatureInfo::FakeFeatureInfo(FakeHost& host, int32_t supportLevel, FakePropertyMap* properties)
    : FakeInterface(host, "FeatureInfo")
    , mSupportLevel(supportLevel)
    , mProperties(properties)
{
    addFace(IID_AAX_IACFFeatureInfo, static_cast<AAX_IACFFeatureInfo*>(this));
}

AAX_ResultCode FakeFeatureInfo::SupportLevel(int32_t* level)
{
    const AAX_ResultCode answer = record(1, Out{level});
    // level is written only on success.
    if (answer == AAX_SUCCESS)
        *level = mSupportLevel;
    return answer;
}

AAX_ResultCode FakeFeatureInfo::AcquireProperties(IACFUnknown** properties)
{
    *properties = nullptr;
    const AAX_ResultCode answer = record(2, Out{properties});
    // With no map, a success still leaves properties null.
    if (answer == AAX_SUCCESS && mProperties != nullptr)
        *properties = mProperties->unknown();
    return answer;
}

FakeHostAttributes::FakeHostAttributes(FakeHost& host)
    : FakeInterface(host, "HostAttributes")
{
    addFace(IID_IACFHostAttributes, static_cast<IACFHostAttributes*>(this));
}

ACFResult FakeHostAttributes::GetAttributeSize(const ACFIdentifier& attribute, ACFIdentifier* type,
                                               uint32_t* attributeSize)
{
    const ACFResult answer = record(2, attribute, Out{type}, Out{attributeSize});
    // Only the size is written; type is left as the caller set it.
    if (answer == ACF_OK)
        *attributeSize = size;
    return answer;
}

ACFResult FakeHostAttributes::GetAttribute(const ACFIdentifier& attribute, const ACFIdentifier& type,
                                           void* destination, uint32_t destinationSize)
{
    const ACFResult answer = record(3, attribute, type, Out{destination}, destinationSize);
    if (answer == ACF_OK)
        std::memcpy(destination, &value, std::min<size_t>(destinationSize, sizeof value));
    return answer;
}

FakeEffectDescriptor::FakeEffectDescriptor(FakeHost& host)
    : FakeInterface(host, "EffectDescriptor")
{
    addFace(IID_AAX_IACFEffectDescriptor_V1, static_cast<AAX_IACFEffectDescriptor*>(this));
    addFace(IID_AAX_IACFEffectDescriptor_V2, static_cast<AAX_IACFEffectDescriptor_V2*>(this));
}

AAX_ResultCode FakeEffectDescriptor::AddCreationProc(AAX_CreationProc proc, int32_t kind)
{
    const AAX_ResultCode answer = record(5, proc, kind);
    // Kept in call order, duplicates included.
    if (answer == AAX_SUCCESS)
        creationProcs.emplace_back(proc, kind);
    return answer;
}

FakeComponentDescriptor::FakeComponentDescriptor(FakeHost& host)
    : FakeInterface(host, "ComponentDescriptor")
{
    addFace(IID_AAX_IACFComponentDescriptor_V1, static_cast<AAX_IACFComponentDescriptor*>(this));
    addFace(IID_AAX_IACFComponentDescriptor_V2, static_cast<AAX_IACFComponentDescriptor_V2*>(this));
    addFace(IID_AAX_IACFComponentDescriptor_V3, static_cast<AAX_IACFComponentDescriptor_V3*>(this));
}

AAX_ResultCode FakeComponentDescriptor::registered(AAX_ResultCode result, uint32_t* procID)
{
    // IDs come from one counter on the host, shared by every descriptor and starting at 1. A
    // failed registration or a null procID uses no ID: two successful calls and then one refused
    // call give 1 and 2.
    if (result == AAX_SUCCESS && procID != nullptr)
        *procID = mHost.nextProcID();
    return result;
}

AAX_ResultCode FakeComponentDescriptor::AddNativeProcessProc(const void* proc, IACFUnknown* properties,
                                                             const void* secondProc, const void* thirdProc,
                                                             uint32_t* procID)
{
    const AAX_ResultCode answer = record(14, proc, properties, secondProc, thirdProc, Out{procID});
    if (answer == AAX_SUCCESS)
    {
        // A later successful call replaces the stored proc and properties.
        nativeProcess = proc;
        nativeProperties = properties;
    }
    return registered(answer, procID);
}

AAX_ResultCode FakeComponentDescriptor::AddTIProcessProc(const char* codeFileName, const char* procName,
                                                         IACFUnknown* properties, const char* secondProcName,
                                                         const char* thirdProcName, uint32_t* procID)
{
    // Nothing is stored; the call gives only the log line and, on success, an ID.
    return registered(
        record(15, codeFileName, procName, properties, secondProcName, thirdProcName, Out{procID}), procID);
}

AAX_ResultCode FakeComponentDescriptor::AddMeters(uint32_t field, const uint32_t* meterIDs, uint32_t count)
{
    std::string ids = "[";
    // Lists the IDs in brackets, so {3, 7} reads "[3 7]". Null meterIDs give "[]" whatever count
    // is.
    for (uint32_t i = 0; meterIDs != nullptr && i < count; ++i)
        ids.append(i == 0 ? "" : " ").append(std::to_string(meterIDs[i]));
    // The list reaches record as a C string that lives only until this statement ends. That is
    // long enough, because describe copies it into a std::string.
    return describe(field, FieldKind::meters, count, record(16, field, (ids + "]").c_str(), count));
}

AAX_ResultCode FakeComponentDescriptor::AddProcessProcs(IACFUnknown* properties, uint32_t* procIDs,
                                                        int32_t capacity)
{
    const AAX_ResultCode answer = record(18, properties, Out{procIDs}, capacity);
    // A refused answer or null procIDs returns before any ID is used.
    if (answer != AAX_SUCCESS || procIDs == nullptr)
        return answer;
    // Two slots are needed; with capacity 1 the call fails without taking an ID.
    if (capacity < 2)
        return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
    procIDs[0] = mHost.nextProcID();
    // The second slot is cleared rather than given an ID, so each successful call uses exactly one
    // ID.
    procIDs[1] = 0;
    return AAX_SUCCESS;
}
} // namespace aaxtest
