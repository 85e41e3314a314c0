#pragma once

#include "AAXTestSupport.h"
#include "StandInEffect.h"

#include "aax/effect/AAX_CEffectParameters.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// One reference to a new component object, dropped at the end of the scope:
// component objects go only through Release.
template <typename Component>
class Held
{
public:
    template <typename... Arguments>
    explicit Held(Arguments&&... arguments)
        : mObject(new Component(std::forward<Arguments>(arguments)...))
    {
        mObject->AddRef();
    }
    ~Held() { mObject->Release(); }

    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Component* operator->() const { return mObject; }
    Component& operator*() const { return *mObject; }
    Component* get() const { return mObject; }

private:
    Component* mObject;
};

// An effect whose initialisation hook adds float parameters on 0..1 (at 0.5),
// as the client glue adds its own; a test may add typed ones and make the hook
// or the parameter count fail.
class TestEffect : public AAX_CEffectParameters
{
public:
    explicit TestEffect(std::vector<std::string> identifiers = {"gain", "tone", "MasterBypassID"})
        : mIdentifiers(std::move(identifiers))
    {
    }

    AAX_ResultCode hookResult = AAX_SUCCESS;
    std::optional<AAX_ResultCode> countFailure;
    // Answered instead of the manager's count.
    std::optional<int32_t> countAnswer;
    std::vector<AAX_IParameter*> extra;
    std::vector<std::string> extraExclusions;

    AAX_ResultCode EffectInit() override
    {
        for (const std::string& identifier : mIdentifiers)
            mParameterManager.AddParameter(new TypedParameter(identifier.c_str(), 0.5f));
        for (AAX_IParameter* parameter : extra)
            mParameterManager.AddParameter(parameter);
        for (const std::string& identifier : extraExclusions)
            ExcludeFromChunk(identifier.c_str());
        return hookResult;
    }

    AAX_ResultCode GetNumberOfParameters(int32_t* count) const override
    {
        if (countFailure)
            return *countFailure;
        if (countAnswer)
        {
            *count = *countAnswer;
            return AAX_SUCCESS;
        }
        return AAX_CEffectParameters::GetNumberOfParameters(count);
    }

    AAX_CParameterManager& parameters() { return mParameterManager; }
    AAX_CPacketDispatcher& dispatcher() { return mPacketDispatcher; }
    int32_t chunkedParameters() const { return mNumChunkedParameters; }
    const std::set<std::string, std::less<>>& excluded() const { return mFilteredParameters; }

private:
    std::vector<std::string> mIdentifiers;
};

// A chunk record with room for size data bytes.
class ChunkBuffer
{
public:
    explicit ChunkBuffer(uint32_t size, uint32_t type = AAX_FourCharacterCode("elck"))
        : mBytes(sizeof(AAX_ChunkRecord) + size, 0xAA)
    {
        record()->size = static_cast<int32_t>(size);
        record()->type = type;
    }

    // A record holding exactly these data bytes.
    static ChunkBuffer withData(const std::vector<unsigned char>& data,
                                uint32_t type = AAX_FourCharacterCode("elck"))
    {
        ChunkBuffer chunk(static_cast<uint32_t>(data.size()), type);
        std::copy(data.begin(), data.end(), chunk.mBytes.end() - static_cast<std::ptrdiff_t>(data.size()));
        return chunk;
    }

    AAX_ChunkRecord* record() { return reinterpret_cast<AAX_ChunkRecord*>(mBytes.data()); }
    std::vector<unsigned char> data() const
    {
        return {mBytes.begin() + sizeof(AAX_ChunkRecord), mBytes.end()};
    }
    std::vector<unsigned char> header() const
    {
        return {mBytes.begin(), mBytes.begin() + sizeof(AAX_ChunkRecord)};
    }

private:
    std::vector<unsigned char> mBytes;
};

// The controls chunk of an initialised effect, as a host fetches it.
inline ChunkBuffer fetchControlsChunk(AAX_IEffectParameters& effect)
{
    const uint32_t type = AAX_FourCharacterCode("elck");
    uint32_t size = 0;
    EXPECT_EQ(effect.GetChunkSize(type, &size), AAX_SUCCESS);
    ChunkBuffer chunk(size);
    EXPECT_EQ(effect.GetChunk(type, chunk.record()), AAX_SUCCESS);
    return chunk;
}
