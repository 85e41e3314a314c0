/*
 * Keeps the parameters twice: a vector of owning pointers, where a parameter's index is its
 * position, and a map from identifier to the same raw pointers for lookup by identifier.
 * AddParameter fills both and hands each parameter the automation delegate last given to
 * Initialize. GetParameterIndex scans the vector rather than using the map. The const getters
 * forward to the non-const ones.
 */
#include "aax/parameters/AAX_CParameterManager.h"

#include <cstring>

AAX_CParameterManager::~AAX_CParameterManager()
{
    RemoveAllParameters();
}

void AAX_CParameterManager::Initialize(AAX_IAutomationDelegate* delegate)
{
    mAutomationDelegate = delegate;
}

void AAX_CParameterManager::AddParameter(AAX_IParameter* parameter)
{
    // The check comes before anything is stored, so a rejected parameter is never owned here and
    // stays the caller's to delete.
    if (parameter == nullptr || mIndex.count(std::string_view(parameter->Identifier())) != 0)
        return;
    // The delegate is whatever Initialize last stored, null before any call; parameters added
    // earlier keep the delegate they were given.
    parameter->SetAutomationDelegate(mAutomationDelegate);
    mParameters.emplace_back(parameter);
    mIndex.emplace(parameter->Identifier(), parameter);
}

void AAX_CParameterManager::RemoveAllParameters()
{
    // Destroys the parameters in the order they were added; until the index is cleared just after,
    // its pointers refer to destroyed objects.
    for (auto& parameter : mParameters)
        parameter.reset();
    mParameters.clear();
    mIndex.clear();
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(const char* identifier)
{
    if (identifier == nullptr)
        return nullptr;
    // std::less<> lets find compare a string_view against the std::string keys without building a
    // string.
    const auto found = mIndex.find(std::string_view(identifier));
    return found != mIndex.end() ? found->second : nullptr;
}

const AAX_IParameter* AAX_CParameterManager::GetParameterByID(const char* identifier) const
{
    return const_cast<AAX_CParameterManager*>(this)->GetParameterByID(identifier);
}

int32_t AAX_CParameterManager::GetParameterIndex(const char* identifier) const
{
    if (identifier == nullptr)
        return -1;
    // A linear strcmp scan, so the answer is the vector position, e.g. the third parameter added
    // gives 2.
    for (size_t i = 0; i < mParameters.size(); ++i)
        if (std::strcmp(mParameters[i]->Identifier(), identifier) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByIndex(int32_t index)
{
    // NumParameters narrows the vector size to int32_t, so a negative index or one at or past the
    // count gives null.
    if (index < 0 || index >= NumParameters())
        return nullptr;
    return mParameters[static_cast<size_t>(index)].get();
}

const AAX_IParameter* AAX_CParameterManager::GetParameterByIndex(int32_t index) const
{
    return const_cast<AAX_CParameterManager*>(this)->GetParameterByIndex(index);
}

int32_t AAX_CParameterManager::NumParameters() const
{
    return static_cast<int32_t>(mParameters.size());
}
