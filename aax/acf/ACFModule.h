#pragma once

#include <atomic>
#include <cstdint>

class AAX_VHostServices;

// The number of component objects alive in this module.
extern std::atomic<int32_t> ACFModuleObjectCount;

// The host's services for this module: set by start-up, deleted by shut-down,
// null otherwise.
extern AAX_VHostServices* AAX_GlobalHostServices;
