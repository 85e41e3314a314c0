/*
 * Presents the host's view container through AAX_IViewContainer, querying versions 1 to 3 from the
 * pointer it is given. Each call checks only the pointer of the version that defines it. A missing
 * container gives harmless defaults: type 0, a null native view, success for a resize, and
 * AAX_ERROR_UNIMPLEMENTED for everything else.
 */
#include "aax/host/AAX_VViewContainer.h"

AAX_VViewContainer::AAX_VViewContainer(IACFUnknown* viewContainer)
{
    // A version left empty here stays empty for the wrapper's lifetime; only these three queries
    // fill the pointers.
    mViewContainer.queryFrom(viewContainer, IID_AAX_IACFViewContainer_V1);
    mViewContainerV2.queryFrom(viewContainer, IID_AAX_IACFViewContainer_V2);
    mViewContainerV3.queryFrom(viewContainer, IID_AAX_IACFViewContainer_V3);
}

AAX_VViewContainer::~AAX_VViewContainer()
{
    // Uses drop, not the reset used by the transport wrapper, so the host's references are not
    // given back.
    mViewContainer.drop();
    mViewContainerV2.drop();
    mViewContainerV3.drop();
}

int32_t AAX_VViewContainer::GetType()
{
    // Type 0 and a null view are what callers see when the host offered no version 1 container.
    return mViewContainer ? mViewContainer->GetType() : 0;
}

void* AAX_VViewContainer::GetNativeView()
{
    return mViewContainer ? mViewContainer->GetNativeView() : nullptr;
}

AAX_ResultCode AAX_VViewContainer::GetModifiers(uint32_t* modifiers)
{
    return mViewContainer ? mViewContainer->GetModifiers(modifiers) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::SetViewSize(AAX_ViewSize* size)
{
    // The only call that reports success with nothing behind it, so view code can ask for a size
    // unconditionally.
    return mViewContainer ? mViewContainer->SetViewSize(size) : AAX_SUCCESS;
}

AAX_ResultCode AAX_VViewContainer::HandleParameterMouseDown(const char* parameterID, uint32_t modifiers)
{
    // The three mouse calls pass parameterID and modifiers through unchanged; version 1 alone
    // carries them.
    return mViewContainer ? mViewContainer->HandleParameterMouseDown(parameterID, modifiers)
                          : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::HandleParameterMouseDrag(const char* parameterID, uint32_t modifiers)
{
    return mViewContainer ? mViewContainer->HandleParameterMouseDrag(parameterID, modifiers)
                          : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::HandleParameterMouseUp(const char* parameterID, uint32_t modifiers)
{
    return mViewContainer ? mViewContainer->HandleParameterMouseUp(parameterID, modifiers)
                          : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::Operation11()
{
    // Operations 11 and 12 exist only on version 3, and operations 8 to 10 only on version 2.
    return mViewContainerV3 ? mViewContainerV3->Operation11() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::Operation12()
{
    return mViewContainerV3 ? mViewContainerV3->Operation12() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::Operation8()
{
    return mViewContainerV2 ? mViewContainerV2->Operation8() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::Operation9()
{
    return mViewContainerV2 ? mViewContainerV2->Operation9() : AAX_ERROR_UNIMPLEMENTED;
}

AAX_ResultCode AAX_VViewContainer::Operation10()
{
    return mViewContainerV2 ? mViewContainerV2->Operation10() : AAX_ERROR_UNIMPLEMENTED;
}
