/*
 * Presents the host's transport through AAX_ITransport. The constructor asks the host for each of
 * six interface versions, and any version the host lacks stays empty. Each method forwards to the
 * one version that carries it and checks only that pointer. When that version is missing, version
 * 1 calls report AAX_ERROR_NULL_OBJECT and later versions report AAX_ERROR_UNIMPLEMENTED, so
 * callers can tell "no transport at all" from "transport too old for this call".
 */
#include "aax/host/AAX_VTransport.h"

AAX_VTransport::AAX_VTransport(IACFUnknown* host)
{
    // Each query is independent, so a host may offer a later version without an earlier one; every
    // method copes with any mix of empty pointers.
    mTransport.queryFrom(host, IID_AAX_IACFTransport_V1);
    mTransportV2.queryFrom(host, IID_AAX_IACFTransport_V2);
    mTransportV3.queryFrom(host, IID_AAX_IACFTransport_V3);
    mTransportV4.queryFrom(host, IID_AAX_IACFTransport_V4);
    mTransportV5.queryFrom(host, IID_AAX_IACFTransport_V5);
    mTransportV6.queryFrom(host, IID_AAX_IACFTransport_V6);
}

AAX_VTransport::~AAX_VTransport()
{
    // Releases from the newest version down to version 1, the reverse of the order they were
    // obtained in.
    mTransportV6.reset();
    mTransportV5.reset();
    mTransportV4.reset();
    mTransportV3.reset();
    mTransportV2.reset();
    mTransport.reset();
}

AAX_ResultCode AAX_VTransport::GetTempo(double* beatsPerMinute)
{
    // Version 1 calls report a missing interface as a null object, unlike the calls of later
    // versions below.
    return mTransport ? mTransport->GetTempo(beatsPerMinute) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetMeter(int32_t* numerator, int32_t* denominator)
{
    return mTransport ? mTransport->GetMeter(numerator, denominator) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::IsPlaying(bool* playing)
{
    return mTransport ? mTransport->IsPlaying(playing) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetTickPosition(int64_t* ticks)
{
    return mTransport ? mTransport->GetTickPosition(ticks) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetLoop(bool* looping, int64_t* startTicks, int64_t* endTicks)
{
    return mTransport ? mTransport->GetLoop(looping, startTicks, endTicks) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetSamplePosition(int64_t* samplePosition)
{
    return mTransport ? mTransport->GetSamplePosition(samplePosition) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetTickPositionOfSample(int64_t* ticks, int64_t samplePosition)
{
    return mTransport ? mTransport->GetTickPositionOfSample(ticks, samplePosition) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetBarAndBeat(int32_t* bar, int32_t* beat, int64_t* ticks,
                                             int64_t samplePosition)
{
    return mTransport ? mTransport->GetBarAndBeat(bar, beat, ticks, samplePosition) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::Operation9()
{
    return mTransport ? mTransport->Operation9() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::Operation10()
{
    return mTransport ? mTransport->Operation10() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VTransport::GetStoppedPosition(int64_t* samplePosition)
{
    // Version 2 calls; a host with only version 1 gets AAX_ERROR_UNIMPLEMENTED rather than a
    // crash.
    return mTransportV2 ? mTransportV2->GetStoppedPosition(samplePosition) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VTransport::GetTimecode(int32_t* frameRate, int64_t* offset)
{
    return mTransportV2 ? mTransportV2->GetTimecode(frameRate, offset) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VTransport::Operation13()
{
    return mTransportV2 ? mTransportV2->Operation13() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VTransport::Operation14()
{
    return mTransportV2 ? mTransportV2->Operation14() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VTransport::GetTimecodeV3(int32_t* frameRate, int64_t* offset)
{
    // Needs version 3 itself; having version 2 does not make this call fall back to GetTimecode.
    return mTransportV3 ? mTransportV3->GetTimecodeV3(frameRate, offset) : AAX_ERROR_UNIMPLEMENTED;
}

// The two version 6 calls forward to that interface's Operation1 and Operation2, so only a version
// 6 host answers them.
AAX_ResultCode AAX_VTransport::Version6Operation1()
{
    return mTransportV6 ? mTransportV6->Operation1() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VTransport::Version6Operation2()
{
    return mTransportV6 ? mTransportV6->Operation2() : AAX_ERROR_UNIMPLEMENTED;
}

// Operation16 needs version 4 and Operation17 needs version 5, each checked alone; a version 6
// host without version 4 still gets AAX_ERROR_UNIMPLEMENTED here.
AAX_ResultCode AAX_VTransport::Operation16()
{
    return mTransportV4 ? mTransportV4->Operation16() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VTransport::Operation17()
{
    return mTransportV5 ? mTransportV5->Operation17() : AAX_ERROR_UNIMPLEMENTED;
}
