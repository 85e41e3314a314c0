#pragma once

#include "aax/acf/ACFInterfacePtr.h"
#include "aax/host/AAX_HostInterfaces.h"
#include "aax/host/AAX_IViewContainer.h"

// The host's view container in its three versions. Its pointers are let go
// without Release when the wrapper goes: the host keeps the container alive.
class AAX_VViewContainer : public AAX_IViewContainer
{
public:
    explicit AAX_VViewContainer(IACFUnknown* viewContainer);
    ~AAX_VViewContainer() override;

    int32_t GetType() override;
    void* GetNativeView() override;
    AAX_ResultCode GetModifiers(uint32_t* modifiers) override;
    // Without the host's container this counts as done.
    AAX_ResultCode SetViewSize(AAX_ViewSize* size) override;
    AAX_ResultCode HandleParameterMouseDown(const char* parameterID, uint32_t modifiers) override;
    AAX_ResultCode HandleParameterMouseDrag(const char* parameterID, uint32_t modifiers) override;
    AAX_ResultCode HandleParameterMouseUp(const char* parameterID, uint32_t modifiers) override;
    AAX_ResultCode Operation11() override;
    AAX_ResultCode Operation12() override;
    AAX_ResultCode Operation8() override;
    AAX_ResultCode Operation9() override;
    AAX_ResultCode Operation10() override;

private:
    ACFInterfacePtr<AAX_IACFViewContainer> mViewContainer;
    ACFInterfacePtr<AAX_IACFViewContainer_V2> mViewContainerV2;
    ACFInterfacePtr<AAX_IACFViewContainer_V3> mViewContainerV3;
};
