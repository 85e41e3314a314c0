/*
 * This is the reference-counting base. Each component's interface calls go to the controlling
 * unknown, which here is always the object's inner PrivateUnknown, and it forwards them to the
 * Internal operations. The count starts at 0. The Release that brings it back to 0 runs
 * BeforeDelete and then DeleteThis. Construction and destruction adjust ACFModuleObjectCount so
 * the module knows when it may unload.
 */
#include "aax/acf/CACFUnknown.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/acf/ACFModule.h"

CACFUnknown::CACFUnknown()
    : mControllingUnknown(&mInnerUnknown)
    , mInnerUnknown(*this)
{
    ++ACFModuleObjectCount;
}

CACFUnknown::~CACFUnknown()
{
    --ACFModuleObjectCount;
}

ACFResult CACFUnknown::AfterCreate()
{
    return ACF_OK;
}

void CACFUnknown::BeforeDelete() {}

void CACFUnknown::DeleteThis()
{
    delete this;
}

ACFResult CACFUnknown::InternalQueryInterface(const ACFIdentifier& iid, void** out)
{
    *out = nullptr;
    if (iid == IID_IACFUnknown)
    {
        IACFUnknown* inner = &mInnerUnknown;
        *out = inner;
        inner->AddRef();
        return ACF_OK;
    }
    return ACF_E_NOINTERFACE;
}

uint32_t CACFUnknown::InternalAddRef()
{
    return static_cast<uint32_t>(++mReferenceCount);
}

uint32_t CACFUnknown::InternalRelease()
{
    const int32_t remaining = --mReferenceCount;
    // Only the Release that reaches exactly 0 deletes the object. After two AddRefs, the first
    // Release returns 1 and the second destroys the object and returns 0.
    if (remaining == 0)
    {
        BeforeDelete();
        DeleteThis();
    }
    return static_cast<uint32_t>(remaining);
}

ACFResult CACFUnknown::OuterQueryInterface(const ACFIdentifier& iid, void** out)
{
    return mControllingUnknown->QueryInterface(iid, out);
}

uint32_t CACFUnknown::OuterAddRef()
{
    return mControllingUnknown->AddRef();
}

uint32_t CACFUnknown::OuterRelease()
{
    return mControllingUnknown->Release();
}

ACFResult CACFUnknown::PrivateUnknown::QueryInterface(const ACFIdentifier& iid, void** out)
{
    return mOwner->InternalQueryInterface(iid, out);
}

uint32_t CACFUnknown::PrivateUnknown::AddRef()
{
    return mOwner->InternalAddRef();
}

uint32_t CACFUnknown::PrivateUnknown::Release()
{
    return mOwner->InternalRelease();
}
