#pragma once

#include "aax/common/AAX_Errors.h"

// A host page table (the layout of parameters on control surfaces). Nothing
// in the plug-in calls its operations; each reaches the host operation of the
// same number.
class AAX_IPageTable
{
public:
    virtual ~AAX_IPageTable() = default;

    virtual AAX_ResultCode Operation1() = 0;
    virtual AAX_ResultCode Operation2() = 0;
    virtual AAX_ResultCode Operation3() = 0;
    virtual AAX_ResultCode Operation4() = 0;
    virtual AAX_ResultCode Operation5() = 0;
    virtual AAX_ResultCode Operation6() = 0;
    virtual AAX_ResultCode Operation7() = 0;
    virtual AAX_ResultCode Operation8() = 0;
    virtual AAX_ResultCode Operation9() = 0;
    virtual AAX_ResultCode Operation10() = 0;
    virtual AAX_ResultCode Operation11() = 0;
    virtual AAX_ResultCode Operation12() = 0;
    virtual AAX_ResultCode Operation13() = 0;
    virtual AAX_ResultCode Operation14() = 0;
    virtual AAX_ResultCode Operation15() = 0;
    virtual AAX_ResultCode Operation16() = 0;
    virtual AAX_ResultCode Operation17() = 0;
};
