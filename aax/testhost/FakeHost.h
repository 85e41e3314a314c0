#pragma once

#include "aax/testhost/FakeObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace aaxtest
{
class FakeComponentFactory;
class FakeDescriptionHost;
class FakeHostAttributes;
class FakeAutomationDelegate;
class FakeController;
class FakePageTableController;
class FakeTransport;
class FakeTransportV6;
class FakeRoot;

// A host for the AAX library's tests. Its root object (unknown()) is what the
// host passes to the entry points and initialisations; it answers the
// component factory, the description host, the host attributes, the
// automation delegate, the controller, the page-table controller and the
// transport. The factory makes host services, collections, effect and
// component descriptors, property maps and page tables. Every operation that
// reaches any of its objects is logged in order. Its objects may be called on
// any thread (the plug-in's own threads call the controller and the automation
// delegate); everything else belongs to the thread that drives it.
class FakeHost
{
public:
    FakeHost();
    ~FakeHost();

    IACFUnknown* unknown();

    // Refuses every request for iid from now on (a host without that version).
    void lack(const ACFIdentifier& iid) { mLacking.insert(iid); }
    bool offers(const ACFIdentifier& iid) const { return mLacking.count(iid) == 0; }
    // The request for the component factory succeeds but hands over null.
    void deliverNullFactory() { mNullFactory = true; }
    bool deliversNullFactory() const { return mNullFactory; }

    // The result that every call of operation number operation on objects of kind gives.
    void answer(const std::string& kind, int operation, AAX_ResultCode result);
    AAX_ResultCode answerFor(const std::string& kind, int operation) const;

    // Feature information that the description host gives out.
    void addFeature(const ACFIdentifier& feature, int32_t supportLevel,
                    const std::map<int32_t, int32_t>& properties);
    // Size and value of the host attribute.
    void setAttribute(uint32_t size, uint32_t value);

    template <typename Object, typename... Arguments>
    Object& make(Arguments&&... arguments);

    // The log so far.
    std::vector<std::string> log() const;
    // The log so far, which then starts again empty.
    std::vector<std::string> takeLog();
    // Logged calls on objects of kind.
    std::vector<std::string> callsTo(const std::string& kind) const;

    // Objects still holding references, as "name=count"; empty when everything has been released.
    std::vector<std::string> heldObjects() const;
    // The objects of kind, in the order they were made.
    template <typename Object>
    std::vector<Object*> objectsOf() const;
    FakeObject* find(const void* unknown) const;

    FakeComponentFactory& componentFactory() { return *mFactory; }
    FakeHostAttributes& hostAttributes() { return *mAttributes; }
    FakeDescriptionHost& descriptionHost() { return *mDescriptionHost; }
    FakeAutomationDelegate& automationDelegate() { return *mAutomationDelegate; }
    FakeController& controller() { return *mController; }
    FakePageTableController& pageTableController() { return *mPageTableController; }
    FakeTransport& transport() { return *mTransport; }
    FakeTransportV6& transportV6() { return *mTransportV6; }

    // How recorded arguments read.
    std::string describe(const char* text) const;
    std::string describe(IACFUnknown* object) const;
    std::string describe(const ACFIdentifier& iid) const;
    std::string describe(AAX_CreationProc proc) const;
    std::string describe(const Out& out) const;
    std::string describe(const Shown& shown) const { return shown.text; }
    std::string describe(const void* pointer) const;
    // Bytes as two hexadecimal digits each, in brackets.
    std::string describeBytes(const void* data, uint32_t size) const;
    std::string describe(bool value) const { return value ? "true" : "false"; }
    std::string describe(double value) const;
    template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
    std::string describe(Integer value) const
    {
        return std::to_string(value);
    }

    int nextSerial(const std::string& kind) { return ++mSerials[kind]; }
    uint32_t nextProcID() { return ++mProcIDs; }

private:
    std::vector<std::unique_ptr<FakeObject>> mObjects;
    std::map<const void*, FakeObject*> mByUnknown;
    // The log and the answers may be reached from the plug-in's own threads.
    mutable std::mutex mLock;
    std::map<std::pair<std::string, int>, AAX_ResultCode> mAnswers;
    std::vector<std::string> mLog;
    std::map<std::string, int> mSerials;
    struct IdentifierLess
    {
        bool operator()(const ACFIdentifier& a, const ACFIdentifier& b) const;
    };
    std::set<ACFIdentifier, IdentifierLess> mLacking;
    bool mNullFactory = false;
    uint32_t mProcIDs = 0;

    FakeRoot* mRoot = nullptr;
    FakeComponentFactory* mFactory = nullptr;
    FakeDescriptionHost* mDescriptionHost = nullptr;
    FakeHostAttributes* mAttributes = nullptr;
    FakeAutomationDelegate* mAutomationDelegate = nullptr;
    FakeController* mController = nullptr;
    FakePageTableController* mPageTableController = nullptr;
    FakeTransport* mTransport = nullptr;
    FakeTransportV6* mTransportV6 = nullptr;

    friend class FakeObject;
};

template <typename Object, typename... Arguments>
Object& FakeHost::make(Arguments&&... arguments)
{
    auto object = std::make_unique<Object>(*this, std::forward<Arguments>(arguments)...);
    Object& made = *object;
    mByUnknown[made.unknown()] = &made;
    mObjects.push_back(std::move(object));
    return made;
}

template <typename Object>
std::vector<Object*> FakeHost::objectsOf() const
{
    std::vector<Object*> found;
    for (const auto& object : mObjects)
        if (auto* typed = dynamic_cast<Object*>(object.get()))
            found.push_back(typed);
    return found;
}

template <typename... Arguments>
AAX_ResultCode FakeObject::record(int operation, const Arguments&... arguments)
{
    return log(operation, {mHost.describe(arguments)...});
}
} // namespace aaxtest
