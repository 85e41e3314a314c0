/*
 * Collects parameter changes into packets and posts them to the host through the attached
 * controller. RegisterPacket creates one packet per port, shared by every identifier registered on
 * that port, and stores a copy of the handler. SetDirty marks the packets of an identifier.
 * Dispatch then lets each marked packet's handler fill it, posts it, and clears the mark. All of
 * these, and destruction, hold mMutex while they work.
 */
#include "aax/parameters/AAX_CPacketDispatcher.h"

#include "aax/effect/AAX_IEffectParameters.h"
#include "aax/host/AAX_IController.h"
#include "aax/parameters/AAX_IParameter.h"

#include <cstring>

AAX_CPacket::AAX_CPacket(uint32_t port)
    : mPort(port)
    , mData(std::make_unique<std::vector<uint8_t>>())
{
}

void AAX_CPacket::SetPayload(const void* bytes, uint32_t size)
{
    mSize = size;
    // Zero-filling and then copying sizes the buffer exactly; for size 0 the buffer is emptied and
    // bytes is never read.
    mData->assign(size, 0);
    if (size != 0)
        std::memcpy(mData->data(), bytes, size);
}

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    // Held so that no Dispatch or SetDirty can be in progress while the packets and handlers are
    // destroyed.
    AAX_CMutexGuard guard(&mMutex);
    mPorts.clear();
    mRegistrations.clear();
}

void AAX_CPacketDispatcher::Attach(AAX_IController* controller, AAX_IEffectParameters* effectParameters)
{
    // Not locked; call it before any dispatch that needs the controller.
    mController = controller;
    mEffectParameters = effectParameters;
}

AAX_ResultCode AAX_CPacketDispatcher::RegisterPacket(const char* identifier, uint32_t port,
                                                     const AAX_IPacketHandler& handler)
{
    AAX_CMutexGuard guard(&mMutex);
    // Registrations keep raw pointers into mPorts, which owns the packets; they stay valid because
    // packets are removed only at destruction.
    auto& packet = mPorts[port];
    if (!packet)
        packet = std::make_unique<AAX_CPacket>(port);
    // The multimap keeps duplicates, so registering an identifier twice gives it two handlers;
    // with one port, both write to the same packet.
    mRegistrations.emplace(
        identifier, Registration{packet.get(), std::unique_ptr<AAX_IPacketHandler>(handler.Duplicate())});
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CPacketDispatcher::SetDirty(const char* identifier)
{
    AAX_CMutexGuard guard(&mMutex);
    // std::less<> lets the lookup use a string_view without building a string; an unknown
    // identifier marks nothing and still succeeds.
    const auto [first, last] = mRegistrations.equal_range(std::string_view(identifier));
    for (auto registration = first; registration != last; ++registration)
        registration->second.packet->SetDirty(true);
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CPacketDispatcher::Dispatch()
{
    AAX_CMutexGuard guard(&mMutex);
    AAX_ResultCode result = AAX_SUCCESS;
    // Walks registrations in identifier order. The first registration of a marked packet fills,
    // posts and clears it, so other identifiers sharing that port skip it, and the packet is
    // posted once.
    for (const auto& [identifier, registration] : mRegistrations)
    {
        AAX_CPacket& packet = *registration.packet;
        if (!packet.IsDirty())
            continue;
        // A handler that fails posts nothing and does not change result, but its packet is still
        // cleared below, so it waits for the next SetDirty.
        if (registration.handler->Invoke(identifier.c_str(), packet) == AAX_SUCCESS)
            result = mController != nullptr
                         ? mController->PostPacket(packet.Port(), packet.Data(), packet.Size())
                         : AAX_ERROR_NULL_OBJECT;
        packet.SetDirty(false);
    }
    return result;
}

AAX_ResultCode AAX_CPacketDispatcher::GenerateSingleValuePacket(const char* identifier, AAX_CPacket& packet)
{
    // Tries bool, float, int32 and double in that order and uses the first one the parameter
    // accepts; a missing parameter or no accepted type leaves the packet unchanged and reports
    // AAX_ERROR_NULL_OBJECT.
    AAX_IParameter* parameter = nullptr;
    if (mEffectParameters == nullptr ||
        mEffectParameters->GetParameter(identifier, &parameter) != AAX_SUCCESS || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool flag = false;
    float real = 0.0f;
    int32_t integer = 0;
    double number = 0.0;
    if (parameter->GetValueAsBool(flag))
        packet.SetPayload(static_cast<int32_t>(flag ? 1 : 0));
    else if (parameter->GetValueAsFloat(real))
        packet.SetPayload(real);
    else if (parameter->GetValueAsInt32(integer))
        packet.SetPayload(integer);
    else if (parameter->GetValueAsDouble(number))
        packet.SetPayload(number);
    else
        return AAX_ERROR_NULL_OBJECT;
    return AAX_SUCCESS;
}
