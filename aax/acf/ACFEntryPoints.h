#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"

#include <cstdint>

class AAX_ICollection;

// The seven functions that the host calls by name. None lets an exception out.
#define ACF_EXPORT extern "C" __attribute__((visibility("default")))

// Writes the interface version that the library implements.
ACF_EXPORT ACFResult ACFGetSDKVersion(uint64_t* version);
ACF_EXPORT ACFResult ACFStartup(IACFUnknown* host);
// Describes the plug-in to the host and hands back its plug-in definition.
ACF_EXPORT ACFResult ACFRegisterPlugin(IACFUnknown* host, IACFPluginRecord** pluginRecord);
// The plug-in registers no separate components: writes null and succeeds.
ACF_EXPORT ACFResult ACFRegisterComponent(IACFUnknown* host, const ACFIdentifier& componentID,
                                          IACFUnknown** component);
// There is no class factory: writes null and answers AAX_ERROR_UNIMPLEMENTED.
ACF_EXPORT ACFResult ACFGetClassFactory(IACFUnknown* host, const ACFIdentifier& classID,
                                        const ACFIdentifier& iid, void** factory);
// The number of live component objects: 0 exactly when the module may go.
ACF_EXPORT ACFResult ACFCanUnloadNow(IACFUnknown* host);
ACF_EXPORT ACFResult ACFShutdown(IACFUnknown* host);

#undef ACF_EXPORT

// Creates the host-services wrapper for a new host, or deletes it for a null one.
void AAX_StartUp(IACFUnknown* host);

// Registration behind ACFRegisterPlugin: every failure comes back as a traced result.
AAX_ResultCode AAXRegisterPlugin(IACFUnknown* host, IACFPluginRecord** pluginRecord);

// Describes the plug-in's effects; supplied by the plug-in's client code.
AAX_ResultCode GetEffectDescriptions(AAX_ICollection* collection);
