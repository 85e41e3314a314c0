/*
 * Implements the base user-interface component. Initialize wraps the host controller and
 * transport, queries the host controller for the instance's effect-parameters component, and has
 * the derived class build its content. SetViewContainer puts that content into each view the host
 * hands over (CreateViewContainer, then UpdateAllParameters), or takes it out when handed null
 * (DeleteViewContainer). UpdateAllParameters walks every parameter index the effect reports and
 * passes each identifier to ParameterUpdated, which here only succeeds. Uninitialize and the
 * destructor give back what Initialize took, and GetCustomLabel always reports
 * AAX_ERROR_NULL_OBJECT.
 */
#include "aax/effect/AAX_CEffectGUI.h"

#include "aax/acf/AAX_Identifiers.h"
#include "aax/common/AAX_CString.h"
#include "aax/common/AAX_Trace.h"
#include "aax/effect/AAX_IEffectParameters.h"
#include "aax/host/AAX_VController.h"
#include "aax/host/AAX_VTransport.h"
#include "aax/host/AAX_VViewContainer.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    delete mViewContainer;
    mViewContainer = nullptr;
    releaseHostObjects();
}

ACFResult AAX_CEffectGUI::InternalQueryInterface(const ACFIdentifier& iid, void** out)
{
    if (iid == IID_AAX_IACFEffectGUI)
        return HandOutPrimaryInterface(out);
    return CACFUnknown::InternalQueryInterface(iid, out);
}

AAX_ResultCode AAX_CEffectGUI::Initialize(IACFUnknown* hostController)
{
    // Once per life (until Uninitialize): a second call would replace the
    // wrappers and the effect's reference without giving them back. Only the
    // controller wrapper of a call that found no host controller is replaced.
    if (mTransport != nullptr)
        return AAX_ERROR_UNIMPLEMENTED;
    delete mController;
    mController = new AAX_VController(hostController);
    if (hostController == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;

    void* effect = nullptr;
    // releaseHostObjects gives back the reference this query hands out. When the host offers no
    // such component, the pointer stays null and UpdateAllParameters does nothing.
    hostController->QueryInterface(IID_AAX_IACFEffectParameters, &effect);
    mEffectParameters = static_cast<AAX_IEffectParameters*>(effect);
    mTransport = new AAX_VTransport(hostController);
    // CreateViewContents runs after the transport exists, and the transport check at the top keeps
    // a second Initialize from building the content again.
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::Uninitialize()
{
    // DeleteViewContainer runs here while the effect component is still held.
    if (mViewContainer != nullptr)
        SetViewContainer(nullptr);
    releaseHostObjects();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::NotificationReceived(uint32_t, const void*, uint32_t)
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::SetViewContainer(IACFUnknown* viewContainer)
{
    if (viewContainer == nullptr)
    {
        DeleteViewContainer();
        delete mViewContainer;
        mViewContainer = nullptr;
        return AAX_SUCCESS;
    }

    AAX_VViewContainer* previous = mViewContainer;
    // The new wrapper is made before the old one is deleted, so mViewContainer never points at a
    // freed wrapper.
    mViewContainer = new AAX_VViewContainer(viewContainer);
    delete previous;
    CreateViewContainer();
    // Once the content is in the view, each parameter is announced through ParameterUpdated so the
    // controls start from the current values.
    UpdateAllParameters();
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::QueryViewSize(AAX_ViewSize*) const
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::PassiveHookA()
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::PassiveHookB()
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::ParameterUpdated(const char*)
{
    return AAX_SUCCESS;
}

AAX_ResultCode AAX_CEffectGUI::GetCustomLabel(uint32_t, AAX_IString*) const
{
    return AAX_ERROR_NULL_OBJECT;
}

AAX_ResultCode AAX_CEffectGUI::SetParameterHighlight(const char*, bool, int32_t)
{
    return AAX_SUCCESS;
}

void AAX_CEffectGUI::UpdateAllParameters()
{
    if (mEffectParameters == nullptr)
        return;

    int32_t count = 0;
    if (mEffectParameters->GetNumberOfParameters(&count) != AAX_SUCCESS)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_ERROR,
                  "AAX_CEffectGUI::UpdateAllParameters - error getting the number of parameters");
        return;
    }
    for (int32_t index = 0; index < count; ++index)
    {
        AAX_CString identifier;
        // Indices whose identifier cannot be read are skipped.
        if (mEffectParameters->GetParameterIDFromIndex(index, &identifier) == AAX_SUCCESS)
            ParameterUpdated(identifier.Text());
    }
}

int32_t AAX_CEffectGUI::ViewContainerType() const
{
    return mViewContainer != nullptr ? mViewContainer->GetType() : 0;
}

void* AAX_CEffectGUI::ViewContainerNativePointer() const
{
    return mViewContainer != nullptr ? mViewContainer->GetNativeView() : nullptr;
}

// Each pointer is nulled after it is given back, so Uninitialize followed by the destructor frees
// nothing twice.
void AAX_CEffectGUI::releaseHostObjects()
{
    if (mEffectParameters != nullptr)
    {
        mEffectParameters->Release();
        mEffectParameters = nullptr;
    }
    delete mController;
    mController = nullptr;
    delete mTransport;
    mTransport = nullptr;
}
