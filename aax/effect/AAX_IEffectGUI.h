#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"
#include "aax/common/AAX_IString.h"
#include "aax/host/AAX_ViewSize.h"

#include <cstdint>

// The effect's user-interface component as the host calls it: by position
// only, QueryInterface, AddRef and Release first, then these in order.
class AAX_IACFEffectGUI : public IACFUnknown
{
public:
    // The host controller of the instance whose editor this is.
    virtual AAX_ResultCode Initialize(IACFUnknown* hostController) = 0;                              // 3
    virtual AAX_ResultCode Uninitialize() = 0;                                                       // 4
    virtual AAX_ResultCode NotificationReceived(uint32_t type, const void* data, uint32_t size) = 0; // 5
    // The host window to show the editor in, or null to take it away.
    virtual AAX_ResultCode SetViewContainer(IACFUnknown* viewContainer) = 0;                // 6
    virtual AAX_ResultCode QueryViewSize(AAX_ViewSize* size) const = 0;                     // 7
    virtual AAX_ResultCode PassiveHookA() = 0;                                              // 8
    virtual AAX_ResultCode PassiveHookB() = 0;                                              // 9
    virtual AAX_ResultCode ParameterUpdated(const char* identifier) = 0;                    // 10
    virtual AAX_ResultCode GetCustomLabel(uint32_t selector, AAX_IString* label) const = 0; // 11
    virtual AAX_ResultCode SetParameterHighlight(const char* identifier, bool highlighted,
                                                 int32_t colour) = 0; // 12

protected:
    ~AAX_IACFEffectGUI() = default;
};

// The user-interface component as the plug-in's own code reaches it: the host
// interface and, right after it, the hooks through which the editor is made,
// shown and taken away.
class AAX_IEffectGUI : public AAX_IACFEffectGUI
{
public:
    virtual void CreateViewContents() = 0;  // 13
    virtual void CreateViewContainer() = 0; // 14
    virtual void DeleteViewContainer() = 0; // 15
    // Tells ParameterUpdated about every parameter, in index order.
    virtual void UpdateAllParameters() = 0; // 16

protected:
    ~AAX_IEffectGUI() = default;
};
