#pragma once

#include "aax/acf/CACFUnknown.h"
#include "aax/effect/AAX_IEffectGUI.h"

class AAX_IEffectParameters;
class AAX_VController;
class AAX_VTransport;
class AAX_VViewContainer;

// The base of an effect's user-interface component. It keeps the host's
// controller and transport, the instance's effect-parameters component and,
// while the host shows the editor, the host's view container; a derived class
// builds its content once (CreateViewContents), puts it into the view
// (CreateViewContainer) and takes it out again (DeleteViewContainer, which its
// own destructor must also do: the base cannot once the derived part is gone).
class AAX_CEffectGUI : public ACFComponent<AAX_IEffectGUI>
{
public:
    // The native-window type of view container.
    static constexpr int32_t nativeWindowViewType = 3;

    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    ACFResult InternalQueryInterface(const ACFIdentifier& iid, void** out) override;

    // Refused (-20009) after a call that found the host controller, until
    // Uninitialize.
    AAX_ResultCode Initialize(IACFUnknown* hostController) override;
    AAX_ResultCode Uninitialize() override;
    AAX_ResultCode NotificationReceived(uint32_t type, const void* data, uint32_t size) override;
    AAX_ResultCode SetViewContainer(IACFUnknown* viewContainer) override;
    AAX_ResultCode QueryViewSize(AAX_ViewSize* size) const override;
    AAX_ResultCode PassiveHookA() override;
    AAX_ResultCode PassiveHookB() override;
    AAX_ResultCode ParameterUpdated(const char* identifier) override;
    AAX_ResultCode GetCustomLabel(uint32_t selector, AAX_IString* label) const override;
    AAX_ResultCode SetParameterHighlight(const char* identifier, bool highlighted, int32_t colour) override;

    void UpdateAllParameters() override;

    AAX_IEffectParameters* EffectParameters() const { return mEffectParameters; }
    AAX_VViewContainer* ViewContainer() const { return mViewContainer; }
    // 0 without a view container.
    int32_t ViewContainerType() const;
    void* ViewContainerNativePointer() const;
    AAX_VController* Controller() const { return mController; }
    AAX_VTransport* Transport() const { return mTransport; }

private:
    void releaseHostObjects();

    AAX_VController* mController = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    AAX_VViewContainer* mViewContainer = nullptr;
    AAX_VTransport* mTransport = nullptr;
};
