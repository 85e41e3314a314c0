/*
 * Declares the transport wrapper, which holds one interface pointer per host version and forwards
 * each AAX_ITransport call to the version that defines it. The pointers are filled once in the
 * constructor and are not changed afterwards, so whether a call works is decided when the wrapper
 * is built.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_ITransport.h"

// The host's transport in its six versions.
class AAX_VTransport : public AAX_ITransport
{
public:
    // The pointers are queried from host here; host itself is not stored.
    explicit AAX_VTransport(IACFUnknown* host);
    ~AAX_VTransport() override;

    AAX_ResultCode GetTempo(double* beatsPerMinute) override;
    AAX_ResultCode GetMeter(int32_t* numerator, int32_t* denominator) override;
    AAX_ResultCode IsPlaying(bool* playing) override;
    AAX_ResultCode GetTickPosition(int64_t* ticks) override;
    AAX_ResultCode GetLoop(bool* looping, int64_t* startTicks, int64_t* endTicks) override;
    AAX_ResultCode GetSamplePosition(int64_t* samplePosition) override;
    AAX_ResultCode GetTickPositionOfSample(int64_t* ticks, int64_t samplePosition) override;
    AAX_ResultCode GetBarAndBeat(int32_t* bar, int32_t* beat, int64_t* ticks,
                                 int64_t samplePosition) override;
    // Version 1 calls, answered only through mTransport.
    AAX_ResultCode Operation9() override;
    AAX_ResultCode Operation10() override;
    // Version 2 calls, answered only through mTransportV2.
    AAX_ResultCode GetStoppedPosition(int64_t* samplePosition) override;
    AAX_ResultCode GetTimecode(int32_t* frameRate, int64_t* offset) override;
    AAX_ResultCode Operation13() override;
    AAX_ResultCode Operation14() override;
    AAX_ResultCode GetTimecodeV3(int32_t* frameRate, int64_t* offset) override;
    // Forward to Operation1 and Operation2 of the version 6 interface.
    AAX_ResultCode Version6Operation1() override;
    AAX_ResultCode Version6Operation2() override;
    AAX_ResultCode Operation16() override;
    AAX_ResultCode Operation17() override;

private:
    // The version 1 interface; when it is empty, the first ten calls report AAX_ERROR_NULL_OBJECT.
    ACFInterfacePtr<AAX_IACFTransport> mTransport;
    // Later versions, each empty when the host does not offer it; their calls then report
    // AAX_ERROR_UNIMPLEMENTED.
    ACFInterfacePtr<AAX_IACFTransport_V2> mTransportV2;
    ACFInterfacePtr<AAX_IACFTransport_V3> mTransportV3;
    ACFInterfacePtr<AAX_IACFTransport_V4> mTransportV4;
    ACFInterfacePtr<AAX_IACFTransport_V5> mTransportV5;
    ACFInterfacePtr<AAX_IACFTransport_V6> mTransportV6;
};
