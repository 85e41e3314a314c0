/*
 * Declares the controller wrapper: one forwarding method for each AAX_IController operation, plus
 * a private helper shared by all four page-table copies. Each AAX_IPageTable returned is made with
 * new and is not kept by the wrapper, so the caller owns it.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IController.h"

// The host's controller in its three versions and its page-table controller
// in two. The component factory is kept for the page-table copies, which
// return null without it.
class AAX_VController : public AAX_IController
{
public:
    // Queries every interface from host at once; a null host leaves every holder empty.
    explicit AAX_VController(IACFUnknown* host);
    ~AAX_VController() override;

    AAX_ResultCode Operation1() override;
    AAX_ResultCode GetSampleRate(float* sampleRate) override;
    AAX_ResultCode GetInputChannelLayout(int32_t* layout) override;
    AAX_ResultCode GetOutputChannelLayout(int32_t* layout) override;
    AAX_ResultCode Operation5() override;
    AAX_ResultCode Operation6() override;
    AAX_ResultCode Operation7() override;
    AAX_ResultCode SetSignalLatency(int32_t samples) override;
    AAX_ResultCode Operation9() override;
    AAX_ResultCode PostPacket(uint32_t fieldIndex, const void* data, uint32_t size) override;
    // Forwards to the three-argument form with no data.
    AAX_ResultCode SendNotification(uint32_t type) override;
    AAX_ResultCode SendNotification(uint32_t type, const void* data, uint32_t size) override;
    AAX_ResultCode Operation11() override;
    AAX_ResultCode Operation12() override;
    AAX_ResultCode Operation13() override;
    AAX_ResultCode Operation16() override;
    AAX_ResultCode Operation14() override;
    AAX_ResultCode Operation15() override;
    AAX_ResultCode Operation17() override;
    AAX_ResultCode Operation19() override;
    // Writes 0 to destination when version 2 is missing.
    AAX_ResultCode Operation20(int64_t* destination) override;
    AAX_ResultCode Operation21() override;
    AAX_ResultCode Operation22() override;
    AAX_ResultCode GetInstanceFlag(bool* flag) override;
    // Each of the four copies returns a new page table or null; copies 1 and 2 depend on the first
    // page-table controller, and copies 3 and 4 on the second.
    AAX_IPageTable* CopyPageTable1(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth,
                                   uint32_t fifth) override;
    AAX_IPageTable* CopyPageTable2(const void* first, const void* second, uint32_t third,
                                   uint32_t fourth) override;
    AAX_IPageTable* CopyPageTable3(const void* first, uint32_t second, uint32_t third, uint32_t fourth,
                                   uint32_t fifth, uint32_t sixth, uint32_t seventh) override;
    AAX_IPageTable* CopyPageTable4(const void* first, uint32_t second, const void* third, uint32_t fourth,
                                   uint32_t fifth) override;

private:
    // Makes an empty host page table and hands it to copy (null when there is
    // none); wraps the table when copy answers 0.
    template <typename Copy>
    AAX_IPageTable* copyPageTable(bool available, Copy&& copy);

    // Serves the version 1 operations; while it is empty they answer AAX_ERROR_NULL_OBJECT.
    ACFInterfacePtr<AAX_IACFController> mController;
    // Serve the newer operations; while they are empty those operations answer
    // AAX_ERROR_UNIMPLEMENTED.
    ACFInterfacePtr<AAX_IACFController_V2> mControllerV2;
    ACFInterfacePtr<AAX_IACFController_V3> mControllerV3;
    // Each page-table controller version gates two of the copies.
    ACFInterfacePtr<AAX_IACFPageTableController> mPageTableController;
    ACFInterfacePtr<AAX_IACFPageTableController_V2> mPageTableControllerV2;
    // Reset when its query reports failure, so it is either usable or empty.
    ACFInterfacePtr<IACFComponentFactory> mComponentFactory;
};
