#pragma once

#include <cstdint>

// The component model through which the host and the plug-in reach each other:
// objects are seen only through interfaces, an interface is asked for by a
// 16-byte identifier, and every object counts its references.

// Results of the component model (HRESULT-like); 0 is also AAX_SUCCESS.
using ACFResult = int32_t;

inline constexpr ACFResult ACF_OK = 0;
inline constexpr ACFResult ACF_E_NOINTERFACE = static_cast<ACFResult>(0x80000004);
// Thrown as a bare value when the host reports an object as delivered but hands over null.
inline constexpr ACFResult ACF_E_POINTER = static_cast<ACFResult>(0x80000005);
inline constexpr ACFResult ACF_E_UNEXPECTED = static_cast<ACFResult>(0x8000FFFF);

// A 16-byte interface or class identifier in the usual GUID layout.
struct ACFIdentifier
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const ACFIdentifier& a, const ACFIdentifier& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};

// Every interface starts with these three operations, in this order. The
// destructor is not part of the interface: objects go through Release.
class IACFUnknown
{
public:
    virtual ACFResult QueryInterface(const ACFIdentifier& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};

// Makes a component object of the plug-in, with no references yet.
using AAX_CreationProc = IACFUnknown* (*)();

// The host's component factory: its one operation makes a new host object.
class IACFComponentFactory : public IACFUnknown
{
public:
    virtual ACFResult CreateInstance(const ACFIdentifier& classID, IACFUnknown* outer,
                                     const ACFIdentifier& iid, void** out) = 0;

protected:
    ~IACFComponentFactory() = default;
};

// The plug-in definition that registration hands back to the host; the
// plug-in only passes it on.
class IACFPluginRecord : public IACFUnknown
{
protected:
    ~IACFPluginRecord() = default;
};

// The host's attribute store.
class IACFHostAttributes : public IACFUnknown
{
public:
    virtual ACFResult Operation1() = 0;
    // Size in bytes of an attribute's value.
    virtual ACFResult GetAttributeSize(const ACFIdentifier& attribute, ACFIdentifier* type,
                                       uint32_t* size) = 0;
    virtual ACFResult GetAttribute(const ACFIdentifier& attribute, const ACFIdentifier& type, void* value,
                                   uint32_t size) = 0;

protected:
    ~IACFHostAttributes() = default;
};
