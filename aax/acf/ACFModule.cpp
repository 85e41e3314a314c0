/*
 * Defines the module-wide object count, starting at 0, and the host-services pointer, which is
 * null until start-up.
 */
#include "aax/acf/ACFModule.h"

std::atomic<int32_t> ACFModuleObjectCount{0};
AAX_VHostServices* AAX_GlobalHostServices = nullptr;
