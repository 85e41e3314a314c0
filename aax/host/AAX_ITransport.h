#pragma once

#include "aax/common/AAX_Errors.h"

#include <cstdint>

// The host's transport: tempo, meter, play state and positions. Tick values
// count 960000 ticks per quarter note; sample positions are 64-bit counts of
// the host's timeline.
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;

    virtual AAX_ResultCode GetTempo(double* beatsPerMinute) = 0;
    virtual AAX_ResultCode GetMeter(int32_t* numerator, int32_t* denominator) = 0;
    virtual AAX_ResultCode IsPlaying(bool* playing) = 0;
    virtual AAX_ResultCode GetTickPosition(int64_t* ticks) = 0;
    virtual AAX_ResultCode GetLoop(bool* looping, int64_t* startTicks, int64_t* endTicks) = 0;
    virtual AAX_ResultCode GetSamplePosition(int64_t* samplePosition) = 0;
    virtual AAX_ResultCode GetTickPositionOfSample(int64_t* ticks, int64_t samplePosition) = 0;
    virtual AAX_ResultCode GetBarAndBeat(int32_t* bar, int32_t* beat, int64_t* ticks,
                                         int64_t samplePosition) = 0;
    virtual AAX_ResultCode Operation9() = 0;
    virtual AAX_ResultCode Operation10() = 0;
    // Where playback stopped.
    virtual AAX_ResultCode GetStoppedPosition(int64_t* samplePosition) = 0;
    virtual AAX_ResultCode GetTimecode(int32_t* frameRate, int64_t* offset) = 0;
    virtual AAX_ResultCode Operation13() = 0;
    virtual AAX_ResultCode Operation14() = 0;
    // The newer form of GetTimecode, with the same arguments.
    virtual AAX_ResultCode GetTimecodeV3(int32_t* frameRate, int64_t* offset) = 0;
    // The two operations of the host's separate version-6 interface.
    virtual AAX_ResultCode Version6Operation1() = 0;
    virtual AAX_ResultCode Version6Operation2() = 0;
    virtual AAX_ResultCode Operation16() = 0;
    virtual AAX_ResultCode Operation17() = 0;
};
