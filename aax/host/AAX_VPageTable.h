/*
 * Declares the page-table wrapper that AAX_VController returns from its copy calls; the caller
 * owns each one.
 */
#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IPageTable.h"

// A host page table in both versions. Every operation answers
// AAX_ERROR_UNIMPLEMENTED when its version is missing.
class AAX_VPageTable : public AAX_IPageTable
{
public:
    // pageTable is queried for both versions, and either one may be absent.
    explicit AAX_VPageTable(IACFUnknown* pageTable);
    ~AAX_VPageTable() override;

    // Whether the host's table answered either version.
    bool HoldsHostTable() const { return mPageTable || mPageTableV2; }

    AAX_ResultCode Operation1() override;
    AAX_ResultCode Operation2() override;
    AAX_ResultCode Operation3() override;
    AAX_ResultCode Operation4() override;
    AAX_ResultCode Operation5() override;
    AAX_ResultCode Operation6() override;
    AAX_ResultCode Operation7() override;
    AAX_ResultCode Operation8() override;
    AAX_ResultCode Operation9() override;
    // Operations from here down need the second version.
    AAX_ResultCode Operation10() override;
    AAX_ResultCode Operation11() override;
    AAX_ResultCode Operation12() override;
    AAX_ResultCode Operation13() override;
    AAX_ResultCode Operation14() override;
    AAX_ResultCode Operation15() override;
    AAX_ResultCode Operation16() override;
    AAX_ResultCode Operation17() override;

private:
    // Serves operations 1 to 9.
    ACFInterfacePtr<AAX_IACFPageTable> mPageTable;
    // Serves operations 10 to 17.
    ACFInterfacePtr<AAX_IACFPageTable_V2> mPageTableV2;
};
