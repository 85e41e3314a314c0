/*
 * Forwards each AAX_IController call to the matching version of the host's controller, and builds
 * page-table copies through the host's component factory. The constructor queries every interface
 * once from the host, and each call then checks only its own holder. Version 1 calls answer
 * AAX_ERROR_NULL_OBJECT when their interface is missing, while version 2 and 3 calls answer
 * AAX_ERROR_UNIMPLEMENTED. The page-table copies go through copyPageTable, which makes an empty
 * host table, lets the page-table controller fill it and wraps the result in AAX_VPageTable.
 */
#include "aax/host/AAX_VController.h"

#include "aax/host/AAX_VPageTable.h"

AAX_VController::AAX_VController(IACFUnknown* host)
{
    // With a null host every holder stays empty, so every call takes its fallback and every
    // page-table copy returns null.
    if (host == nullptr)
        return;
    mController.queryFrom(host, IID_AAX_IACFController_V1);
    mControllerV2.queryFrom(host, IID_AAX_IACFController_V2);
    mControllerV3.queryFrom(host, IID_AAX_IACFController_V3);
    mPageTableController.queryFrom(host, IID_AAX_IACFPageTableController_V1);
    mPageTableControllerV2.queryFrom(host, IID_AAX_IACFPageTableController_V2);
    // A refused factory only costs the page-table copies; a factory reported
    // but not delivered leaves the holder empty the same way.
    if (mComponentFactory.queryFrom(host, IID_IACFComponentFactory) < 0)
        mComponentFactory.reset();
}

AAX_VController::~AAX_VController()
{
    // Releases in the reverse of the constructor's query order, so the factory goes first.
    mComponentFactory.reset();
    mPageTableControllerV2.reset();
    mPageTableController.reset();
    mControllerV3.reset();
    mControllerV2.reset();
    mController.reset();
}

AAX_ResultCode AAX_VController::Operation1()
{
    return mController ? mController->Operation1() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::GetSampleRate(float* sampleRate)
{
    return mController ? mController->GetSampleRate(sampleRate) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::GetInputChannelLayout(int32_t* layout)
{
    return mController ? mController->GetInputChannelLayout(layout) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::GetOutputChannelLayout(int32_t* layout)
{
    return mController ? mController->GetOutputChannelLayout(layout) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation5()
{
    return mController ? mController->Operation5() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation6()
{
    return mController ? mController->Operation6() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation7()
{
    return mController ? mController->Operation7() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::SetSignalLatency(int32_t samples)
{
    return mController ? mController->SetSignalLatency(samples) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation9()
{
    return mController ? mController->Operation9() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::PostPacket(uint32_t fieldIndex, const void* data, uint32_t size)
{
    return mController ? mController->PostPacket(fieldIndex, data, size) : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::SendNotification(uint32_t type)
{
    // Goes through the three-argument form, so it also needs version 2; without it this answers
    // AAX_ERROR_UNIMPLEMENTED even though it carries no data.
    return SendNotification(type, nullptr, 0);
}

AAX_ResultCode AAX_VController::SendNotification(uint32_t type, const void* data, uint32_t size)
{
    return mControllerV2 ? mControllerV2->SendNotification(type, data, size) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VController::Operation11()
{
    return mController ? mController->Operation11() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation12()
{
    return mController ? mController->Operation12() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation13()
{
    return mController ? mController->Operation13() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation16()
{
    return mController ? mController->Operation16() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation14()
{
    return mController ? mController->Operation14() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation15()
{
    return mController ? mController->Operation15() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation17()
{
    return mController ? mController->Operation17() : AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_VController::Operation19()
{
    return mControllerV2 ? mControllerV2->Operation19() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VController::Operation20(int64_t* destination)
{
    if (mControllerV2)
        return mControllerV2->Operation20(destination);
    // Without version 2 the destination is still written, as 0, so a caller that ignores the
    // result reads a defined value; a null destination is skipped.
    if (destination != nullptr)
        *destination = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VController::Operation21()
{
    return mControllerV2 ? mControllerV2->Operation21() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VController::Operation22()
{
    return mControllerV3 ? mControllerV3->Operation22() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VController::GetInstanceFlag(bool* flag)
{
    return mControllerV3 ? mControllerV3->GetInstanceFlag(flag) : AAX_ERROR_UNIMPLEMENTED;
}

template <typename Copy>
AAX_IPageTable* AAX_VController::copyPageTable(bool available, Copy&& copy)
{
    // available reports whether the page-table controller version that copy calls is held; without
    // it no table is made and copy is never called.
    if (!available)
        return nullptr;

    ACFInterfacePtr<IACFUnknown> table;
    // Only ACF_OK keeps the table; any other result clears the holder so that a partly set holder
    // is never handed on. Without a factory the holder simply stays empty.
    if (mComponentFactory &&
        table.createFrom(*mComponentFactory.get(), CLSID_AAX_PageTable, IID_AAX_IACFPageTable_V2) != ACF_OK)
        table.reset();

    // copy is evaluated first and receives the possibly null table. The result is null when copy
    // does not answer AAX_SUCCESS or when there was no table, so a success on an empty holder
    // still yields null.
    if (copy(table.get()) != AAX_SUCCESS || !table)
        return nullptr;
    // The wrapper takes references of its own; ours goes with the holder.
    return new AAX_VPageTable(table.get());
}

AAX_IPageTable* AAX_VController::CopyPageTable1(uint32_t first, uint32_t second, uint32_t third,
                                                uint32_t fourth, uint32_t fifth)
{
    // Needs version 1 of the page-table controller; the five arguments go through unchanged and
    // the new table is appended after them.
    return copyPageTable(
        static_cast<bool>(mPageTableController), [&](IACFUnknown* table)
        { return mPageTableController->CopyPageTable1(first, second, third, fourth, fifth, table); });
}

AAX_IPageTable* AAX_VController::CopyPageTable2(const void* first, const void* second, uint32_t third,
                                                uint32_t fourth)
{
    // Also needs version 1; both pointers are forwarded as given.
    return copyPageTable(static_cast<bool>(mPageTableController),
                         [&](IACFUnknown* table) {
                             return mPageTableController->CopyPageTable2(first, second, third, fourth, table);
                         });
}

AAX_IPageTable* AAX_VController::CopyPageTable3(const void* first, uint32_t second, uint32_t third,
                                                uint32_t fourth, uint32_t fifth, uint32_t sixth,
                                                uint32_t seventh)
{
    // Needs version 2 of the page-table controller, so a host that has only version 1 gets null
    // here.
    return copyPageTable(static_cast<bool>(mPageTableControllerV2),
                         [&](IACFUnknown* table)
                         {
                             return mPageTableControllerV2->CopyPageTable3(first, second, third, fourth,
                                                                           fifth, sixth, seventh, table);
                         });
}

AAX_IPageTable* AAX_VController::CopyPageTable4(const void* first, uint32_t second, const void* third,
                                                uint32_t fourth, uint32_t fifth)
{
    // Also needs version 2, with the table appended after the five arguments.
    return copyPageTable(
        static_cast<bool>(mPageTableControllerV2), [&](IACFUnknown* table)
        { return mPageTableControllerV2->CopyPageTable4(first, second, third, fourth, fifth, table); });
}
