#pragma once

#include "aax/common/AAX_Errors.h"

#include <cstdint>

class AAX_IPageTable;

// The instance's link to the host: sample rate, channel layouts, latency,
// packets for the processing side, notifications and page-table copies.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;

    virtual AAX_ResultCode Operation1() = 0;
    virtual AAX_ResultCode GetSampleRate(float* sampleRate) = 0;
    virtual AAX_ResultCode GetInputChannelLayout(int32_t* layout) = 0;
    virtual AAX_ResultCode GetOutputChannelLayout(int32_t* layout) = 0;
    virtual AAX_ResultCode Operation5() = 0;
    virtual AAX_ResultCode Operation6() = 0;
    virtual AAX_ResultCode Operation7() = 0;
    virtual AAX_ResultCode SetSignalLatency(int32_t samples) = 0;
    virtual AAX_ResultCode Operation9() = 0;
    // Hands a packet to the processing side; the host copies the bytes.
    virtual AAX_ResultCode PostPacket(uint32_t fieldIndex, const void* data, uint32_t size) = 0;
    virtual AAX_ResultCode SendNotification(uint32_t type) = 0;
    virtual AAX_ResultCode SendNotification(uint32_t type, const void* data, uint32_t size) = 0;
    virtual AAX_ResultCode Operation11() = 0;
    virtual AAX_ResultCode Operation12() = 0;
    virtual AAX_ResultCode Operation13() = 0;
    virtual AAX_ResultCode Operation16() = 0;
    virtual AAX_ResultCode Operation14() = 0;
    virtual AAX_ResultCode Operation15() = 0;
    virtual AAX_ResultCode Operation17() = 0;
    virtual AAX_ResultCode Operation19() = 0;
    // Writes 0 to destination when the host cannot answer.
    virtual AAX_ResultCode Operation20(int64_t* destination) = 0;
    virtual AAX_ResultCode Operation21() = 0;
    virtual AAX_ResultCode Operation22() = 0;
    virtual AAX_ResultCode GetInstanceFlag(bool* flag) = 0;
    // The page-table copies: a new page table owned by the caller, or null.
    virtual AAX_IPageTable* CopyPageTable1(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                                           uint32_t fifth) = 0;
    virtual AAX_IPageTable* CopyPageTable2(const void* first, const void* second, uint32_t third,
                                           uint32_t fourth) = 0;
    virtual AAX_IPageTable* CopyPageTable3(const void* first, uint32_t second, uint32_t third,
                                           uint32_t fourth, uint32_t fifth, uint32_t sixth,
                                           uint32_t seventh) = 0;
    virtual AAX_IPageTable* CopyPageTable4(const void* first, uint32_t second, const void* third,
                                           uint32_t fourth, uint32_t fifth) = 0;
};
