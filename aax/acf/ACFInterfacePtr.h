#pragma once

#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/IACFUnknown.h"

// One owned reference to a host interface. It is filled only by a query or a
// factory creation, and dropped (Release) by reset or destruction.
template <typename Interface>
class ACFInterfacePtr
{
public:
    ACFInterfacePtr() = default;
    ~ACFInterfacePtr() { reset(); }

    ACFInterfacePtr(const ACFInterfacePtr&) = delete;
    ACFInterfacePtr& operator=(const ACFInterfacePtr&) = delete;

    Interface* get() const { return mPointer; }
    Interface* operator->() const { return mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }

    void reset()
    {
        if (mPointer != nullptr)
        {
            Interface* held = mPointer;
            mPointer = nullptr;
            held->Release();
        }
    }

    // Holds object with a reference of its own.
    void share(Interface* object)
    {
        if (object != nullptr)
            object->AddRef();
        reset();
        mPointer = object;
    }

    // Forgets the pointer without releasing it.
    void drop() { mPointer = nullptr; }

    // Asks object for iid; a refusal leaves this empty. A null object asks nothing.
    ACFResult queryFrom(IACFUnknown* object, const ACFIdentifier& iid)
    {
        reset();
        if (object == nullptr)
            return ACF_E_NOINTERFACE;
        void* raw = nullptr;
        const ACFResult result = object->QueryInterface(iid, &raw);
        mPointer = static_cast<Interface*>(raw);
        return result;
    }

    ACFResult createFrom(IACFComponentFactory& factory, const ACFIdentifier& classID,
                         const ACFIdentifier& iid)
    {
        reset();
        void* raw = nullptr;
        const ACFResult result = factory.CreateInstance(classID, nullptr, iid, &raw);
        mPointer = static_cast<Interface*>(raw);
        return result;
    }

    // The pointer for a use that the host has promised to be valid.
    Interface& require() const
    {
        if (mPointer == nullptr)
            throw ACF_E_POINTER;
        return *mPointer;
    }

private:
    Interface* mPointer = nullptr;
};

// The host's component factory behind object, empty when the host refuses it.
// A factory that is reported but not delivered throws ACF_E_POINTER.
inline IACFComponentFactory* ACFQueryComponentFactory(IACFUnknown* object,
                                                      ACFInterfacePtr<IACFComponentFactory>& factory)
{
    if (factory.queryFrom(object, IID_IACFComponentFactory) != ACF_OK)
    {
        factory.reset();
        return nullptr;
    }
    return &factory.require();
}

// Makes a host object through the component factory behind host; without a
// factory the holder stays empty.
template <typename Interface>
void ACFCreateHostObject(IACFUnknown* host, const ACFIdentifier& classID, const ACFIdentifier& iid,
                         ACFInterfacePtr<Interface>& object)
{
    ACFInterfacePtr<IACFComponentFactory> factory;
    if (IACFComponentFactory* made = ACFQueryComponentFactory(host, factory))
        object.createFrom(*made, classID, iid);
}
