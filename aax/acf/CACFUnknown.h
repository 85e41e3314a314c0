#pragma once

#include "aax/acf/IACFUnknown.h"

#include <atomic>
#include <cstdint>

// The reference-counting base of every component object. All QueryInterface,
// AddRef and Release calls on any of the object's interfaces go to the
// controlling unknown, which is the object's own inner unknown (objects are
// never aggregated). Construction and destruction keep ACFModuleObjectCount.
class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();

    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    virtual ACFResult AfterCreate();
    // Called once, when the last reference goes, before the object is deleted.
    virtual void BeforeDelete();
    virtual void DeleteThis();
    // Answers IACFUnknown with the inner unknown; components answer their own
    // identifiers first and fall back to this.
    virtual ACFResult InternalQueryInterface(const ACFIdentifier& iid, void** out);
    virtual uint32_t InternalAddRef();
    virtual uint32_t InternalRelease();

    // What a component interface's first three operations call.
    ACFResult OuterQueryInterface(const ACFIdentifier& iid, void** out);
    uint32_t OuterAddRef();
    uint32_t OuterRelease();

    // The inner unknown, which answers for the object itself.
    class PrivateUnknown : public IACFUnknown
    {
    public:
        explicit PrivateUnknown(CACFUnknown& owner)
            : mOwner(&owner)
        {
        }

        ACFResult QueryInterface(const ACFIdentifier& iid, void** out) override;
        uint32_t AddRef() override;
        uint32_t Release() override;
        virtual ~PrivateUnknown() = default;

    private:
        CACFUnknown* mOwner;
    };

private:
    std::atomic<int32_t> mReferenceCount{0};
    IACFUnknown* mControllingUnknown;
    PrivateUnknown mInnerUnknown;
};

// A component: its interface first, the reference-counting base second, and
// the interface's first three operations forwarded to the controlling unknown.
template <typename Interface>
class ACFComponent : public Interface, public CACFUnknown
{
public:
    ACFResult QueryInterface(const ACFIdentifier& iid, void** out) override
    {
        return OuterQueryInterface(iid, out);
    }
    uint32_t AddRef() override { return OuterAddRef(); }
    uint32_t Release() override { return OuterRelease(); }

protected:
    // For InternalQueryInterface overrides: hands out the primary interface
    // with a reference added through it.
    ACFResult HandOutPrimaryInterface(void** out)
    {
        Interface* primary = this;
        *out = primary;
        primary->AddRef();
        return ACF_OK;
    }
};
