#pragma once

#include "aax/parameters/AAX_IParameter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AAX_IAutomationDelegate;

// An effect's parameters in the order they were added (a parameter's index
// is its position) and by identifier. It owns them and connects each one it
// takes to the host's automation.
class AAX_CParameterManager
{
public:
    AAX_CParameterManager() = default;
    ~AAX_CParameterManager();

    AAX_CParameterManager(const AAX_CParameterManager&) = delete;
    AAX_CParameterManager& operator=(const AAX_CParameterManager&) = delete;

    // The automation for parameters added from now on.
    void Initialize(AAX_IAutomationDelegate* delegate);
    // Takes parameter, unless it is null or its identifier is already held: it
    // then stays the caller's.
    void AddParameter(AAX_IParameter* parameter);
    void RemoveAllParameters();
    AAX_IParameter* GetParameterByID(const char* identifier);
    const AAX_IParameter* GetParameterByID(const char* identifier) const;
    // -1 when no parameter has that identifier.
    int32_t GetParameterIndex(const char* identifier) const;
    AAX_IParameter* GetParameterByIndex(int32_t index);
    const AAX_IParameter* GetParameterByIndex(int32_t index) const;
    int32_t NumParameters() const;

private:
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
    std::map<std::string, AAX_IParameter*, std::less<>> mIndex;
};
