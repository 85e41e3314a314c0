#pragma once

#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"

#include <atomic>
#include <string>
#include <vector>

namespace aaxtest
{
class FakeHost;

// An out-parameter in a recorded call: shown as "out", or "null" when absent.
struct Out
{
    const void* pointer;
};

// An argument already written as it should read in the log.
struct Shown
{
    std::string text;
};

// Base of every object of the fake host. It counts references but lives as
// long as the host, so tests can still look at it after its last Release. It
// answers its interface identifiers unless the host is told to lack them, and
// records every operation called on it in the host's log.
class FakeObject
{
public:
    FakeObject(FakeHost& host, std::string kind);
    virtual ~FakeObject();

    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    // Kind and serial number, as in "PropertyMap#2".
    const std::string& name() const { return mName; }
    const std::string& kind() const { return mKind; }
    int32_t references() const { return mReferences; }
    // The object as the plug-in sees it.
    virtual IACFUnknown* unknown() = 0;

protected:
    // Makes the object answer iid with pointer; owner takes the reference
    // (another object when this one hands out a service of the host).
    void addFace(const ACFIdentifier& iid, void* pointer, FakeObject* owner = nullptr);

    ACFResult query(const ACFIdentifier& iid, void** out);
    uint32_t addRef() { return static_cast<uint32_t>(++mReferences); }
    uint32_t release() { return static_cast<uint32_t>(--mReferences); }

    // Logs "name.operation(arguments)" and gives the answer the host is told
    // to give for it (0 unless set).
    template <typename... Arguments>
    AAX_ResultCode record(int operation, const Arguments&... arguments);

    FakeHost& mHost;

private:
    struct Face
    {
        ACFIdentifier iid;
        void* pointer;
        FakeObject* owner;
    };

    AAX_ResultCode log(int operation, std::vector<std::string> arguments);

    std::string mKind;
    std::string mName;
    std::atomic<int32_t> mReferences{0};
    std::vector<Face> mFaces;
};

// A fake object behind one host interface (in its newest version): the first
// three operations are those of the fake object, and IACFUnknown answers it.
template <typename Interface>
class FakeInterface : public Interface, public FakeObject
{
public:
    FakeInterface(FakeHost& host, std::string kind)
        : FakeObject(host, std::move(kind))
    {
        addFace(IID_IACFUnknown, static_cast<IACFUnknown*>(static_cast<Interface*>(this)));
    }

    ACFResult QueryInterface(const ACFIdentifier& iid, void** out) override { return query(iid, out); }
    uint32_t AddRef() override { return addRef(); }
    uint32_t Release() override { return release(); }
    IACFUnknown* unknown() override { return static_cast<Interface*>(this); }
};
} // namespace aaxtest
