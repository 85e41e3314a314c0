/*
 * Forwards page-table operations to a host table, with operations 1 to 9 on the first interface
 * version and 10 to 17 on the second. Both versions are queried from the same object at
 * construction and are released only by the destructor. Which operations work is therefore fixed
 * once the wrapper exists.
 */
#include "aax/host/AAX_VPageTable.h"

AAX_VPageTable::AAX_VPageTable(IACFUnknown* pageTable)
{
    // The two queries are independent, so a table that answers only version 2 serves operations 10
    // to 17 and nothing else.
    mPageTable.queryFrom(pageTable, IID_AAX_IACFPageTable_V1);
    mPageTableV2.queryFrom(pageTable, IID_AAX_IACFPageTable_V2);
}

AAX_VPageTable::~AAX_VPageTable()
{
    mPageTableV2.reset();
    mPageTable.reset();
}

AAX_ResultCode AAX_VPageTable::Operation1()
{
    // Results from the host are returned unchanged.
    return mPageTable ? mPageTable->Operation1() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation2()
{
    return mPageTable ? mPageTable->Operation2() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation3()
{
    return mPageTable ? mPageTable->Operation3() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation4()
{
    return mPageTable ? mPageTable->Operation4() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation5()
{
    return mPageTable ? mPageTable->Operation5() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation6()
{
    return mPageTable ? mPageTable->Operation6() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation7()
{
    return mPageTable ? mPageTable->Operation7() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation8()
{
    return mPageTable ? mPageTable->Operation8() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation9()
{
    return mPageTable ? mPageTable->Operation9() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation10()
{
    // From here on every operation needs version 2; a table with only version 1 leaves these eight
    // operations unimplemented.
    return mPageTableV2 ? mPageTableV2->Operation10() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation11()
{
    return mPageTableV2 ? mPageTableV2->Operation11() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation12()
{
    return mPageTableV2 ? mPageTableV2->Operation12() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation13()
{
    return mPageTableV2 ? mPageTableV2->Operation13() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation14()
{
    return mPageTableV2 ? mPageTableV2->Operation14() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation15()
{
    return mPageTableV2 ? mPageTableV2->Operation15() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation16()
{
    return mPageTableV2 ? mPageTableV2->Operation16() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VPageTable::Operation17()
{
    return mPageTableV2 ? mPageTableV2->Operation17() : AAX_ERROR_UNIMPLEMENTED;
}
