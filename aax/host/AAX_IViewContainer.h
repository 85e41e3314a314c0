/*
 * An abstract interface that gives the editor its host window's kind, native handle and held
 * modifier keys, takes size requests, and passes the mouse-down, drag and up on a parameter to the
 * host, naming the parameter by identifier along with the modifier mask.
 */
#pragma once

#include "aax/common/AAX_Errors.h"
#include "aax/host/AAX_ViewSize.h"

#include <cstdint>

// The host window in which the editor lives.
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;

    // 3 is a native window.
    virtual int32_t GetType() = 0;
    virtual void* GetNativeView() = 0;
    virtual AAX_ResultCode GetModifiers(uint32_t* modifiers) = 0;
    virtual AAX_ResultCode SetViewSize(AAX_ViewSize* size) = 0;
    virtual AAX_ResultCode HandleParameterMouseDown(const char* parameterID, uint32_t modifiers) = 0;
    virtual AAX_ResultCode HandleParameterMouseDrag(const char* parameterID, uint32_t modifiers) = 0;
    virtual AAX_ResultCode HandleParameterMouseUp(const char* parameterID, uint32_t modifiers) = 0;
    virtual AAX_ResultCode Operation11() = 0;
    virtual AAX_ResultCode Operation12() = 0;
    virtual AAX_ResultCode Operation8() = 0;
    virtual AAX_ResultCode Operation9() = 0;
    virtual AAX_ResultCode Operation10() = 0;
};
