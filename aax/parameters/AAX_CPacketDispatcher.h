#pragma once

#include "aax/common/AAX_CMutex.h"
#include "aax/common/AAX_Errors.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AAX_IController;
class AAX_IEffectParameters;

// A block of bytes for the processing side, posted to the host under its port.
class AAX_CPacket
{
public:
    explicit AAX_CPacket(uint32_t port);

    uint32_t Port() const { return mPort; }
    bool IsDirty() const { return mDirty; }
    void SetDirty(bool dirty) { mDirty = dirty; }
    uint32_t Size() const { return mSize; }
    // The payload bytes (Size() of them).
    const uint8_t* Data() const { return mData->data(); }
    // Makes the payload exactly these size bytes.
    void SetPayload(const void* bytes, uint32_t size);
    template <typename T>
    void SetPayload(const T& value)
    {
        SetPayload(&value, static_cast<uint32_t>(sizeof value));
    }

private:
    uint32_t mPort;
    bool mDirty = true;
    uint32_t mSize = 0;
    std::unique_ptr<std::vector<uint8_t>> mData;
};

// Fills a packet for a parameter.
class AAX_IPacketHandler
{
public:
    virtual ~AAX_IPacketHandler() = default;

    // A new handler of the same kind and content, owned by the caller.
    virtual AAX_IPacketHandler* Duplicate() const = 0;
    // 0 when the packet is filled.
    virtual AAX_ResultCode Invoke(const char* identifier, AAX_CPacket& packet) const = 0;
};

// A handler that calls a member function of worker: the one taking the
// identifier when set, else the one taking the packet alone.
template <typename Worker>
class AAX_CPacketHandler : public AAX_IPacketHandler
{
public:
    using PacketCallback = AAX_ResultCode (Worker::*)(AAX_CPacket& packet);
    using IdentifierCallback = AAX_ResultCode (Worker::*)(const char* identifier, AAX_CPacket& packet);

    AAX_CPacketHandler(Worker* worker, PacketCallback callback)
        : mWorker(worker)
        , mPacketCallback(callback)
    {
    }
    AAX_CPacketHandler(Worker* worker, IdentifierCallback callback)
        : mWorker(worker)
        , mIdentifierCallback(callback)
    {
    }

    AAX_IPacketHandler* Duplicate() const override { return new AAX_CPacketHandler(*this); }

    AAX_ResultCode Invoke(const char* identifier, AAX_CPacket& packet) const override
    {
        if (mIdentifierCallback != nullptr)
            return (mWorker->*mIdentifierCallback)(identifier, packet);
        if (mPacketCallback != nullptr)
            return (mWorker->*mPacketCallback)(packet);
        return AAX_ERROR_NULL_OBJECT;
    }

private:
    Worker* mWorker;
    PacketCallback mPacketCallback = nullptr;
    IdentifierCallback mIdentifierCallback = nullptr;
};

// Ties parameters to packets: each registration names a parameter, the port
// of its packet and the handler that fills it. A packet marked dirty through
// any of its parameters is filled and posted once by the next dispatch.
// Registering, marking, dispatching and destruction exclude each other, so
// marks may come from one thread while another dispatches; a handler may call
// back into the dispatcher on the dispatching thread.
class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher() = default;
    ~AAX_CPacketDispatcher();

    AAX_CPacketDispatcher(const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator=(const AAX_CPacketDispatcher&) = delete;

    // Where packets are posted and parameters are found; neither is owned.
    void Attach(AAX_IController* controller, AAX_IEffectParameters* effectParameters);
    // Takes a copy of handler. The packet of a new port starts dirty.
    AAX_ResultCode RegisterPacket(const char* identifier, uint32_t port, const AAX_IPacketHandler& handler);
    AAX_ResultCode SetDirty(const char* identifier);
    // The result of the last post, 0 when nothing was posted.
    AAX_ResultCode Dispatch();
    // The handler for a packet that is just the parameter's value: 4 bytes for
    // a bool (as 0 or 1), a float or an int32, 8 for a double.
    AAX_ResultCode GenerateSingleValuePacket(const char* identifier, AAX_CPacket& packet);

private:
    struct Registration
    {
        AAX_CPacket* packet;
        std::unique_ptr<AAX_IPacketHandler> handler;
    };

    std::map<uint32_t, std::unique_ptr<AAX_CPacket>> mPorts;
    std::multimap<std::string, Registration, std::less<>> mRegistrations;
    AAX_IController* mController = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    AAX_CMutex mMutex;
};
