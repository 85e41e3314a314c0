#include "FuzzTargets.h"

#include "aax/effect/AAX_CChunkDataParser.h"
#include "tools/aaxhost/AaxPlugin.h"

#include <cmath>
#include <cstring>

namespace grelvane::fuzz
{
namespace
{
using aaxhost::AaxInstance;
using aaxhost::AaxModule;
using aaxhost::Chunk;

// The chunk types an input can pick with its first byte.
const uint32_t chunkTypes[] = {AAX_FourCharacterCode("elck"), AAX_FourCharacterCode("juce"),
                               AAX_FourCharacterCode("xxxx")};

// A record holding exactly the given data bytes, so that any read past them
// lands outside the allocation (and the sanitizer sees it).
Chunk recordOf(uint32_t type, const std::uint8_t* data, std::size_t size)
{
    Chunk chunk;
    chunk.type = type;
    chunk.record.assign(sizeof(AAX_ChunkRecord) + size, 0);
    std::copy(data, data + size, chunk.record.end() - static_cast<std::ptrdiff_t>(size));
    auto* header = reinterpret_cast<AAX_ChunkRecord*>(chunk.record.data());
    header->type = type;
    header->size = static_cast<int32_t>(size);
    return chunk;
}

class AaxChunkTarget final : public FuzzTarget
{
public:
    AaxChunkTarget()
    {
        std::string error;
        module = AaxModule::load(GRELVANE_AAX_BUNDLE, error);
        if (module != nullptr)
            instance = AaxInstance::create(*module, 48000.0, 2, error);
        if (instance == nullptr)
            throw std::runtime_error("cannot load GrelvaneAAX: " + error);
        start = instance->saveChunks();
    }

    ~AaxChunkTarget() override
    {
        instance.reset();
        module.reset();
    }

    std::string run(const std::uint8_t* data, std::size_t size) override
    {
        if (instance->restoreChunks(start) != AAX_SUCCESS)
            return "the starting state does not restore";

        const uint32_t type = size > 0 ? chunkTypes[data[0] % 3] : chunkTypes[0];
        const Chunk chunk = recordOf(type, size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
        const AAX_ResultCode result = instance->restoreChunks({chunk});
        const AAX_ResultCode expected = type == chunkTypes[2] ? AAX_ERROR_INVALID_CHUNK_ID : AAX_SUCCESS;
        if (result != expected)
            return "the chunk gave " + std::to_string(result);
        instance->compareChunk(chunk);
        if (auto failure = check(); !failure.empty())
            return "after the chunk: " + failure;

        // Whatever was accepted saves as chunks that bring back the same
        // processor state and the same values as the host sees them. (The
        // controls chunk itself need not come back byte for byte: it holds the
        // values the host confirmed, which the processor may have rounded to
        // its steps, and is restored before the state chunk that rounds them.)
        const auto saved = instance->saveChunks();
        if (auto failure = checkSavedControls(saved); !failure.empty())
            return "in the saved controls chunk: " + failure;
        const auto values = hostValues();
        if (instance->restoreChunks(saved) != AAX_SUCCESS)
            return "the saved chunks do not restore";
        const auto savedAgain = instance->saveChunks();
        if (saved.size() != savedAgain.size() || saved.back().record != savedAgain.back().record)
            return "the saved state chunk does not restore to itself";
        if (hostValues() != values)
            return "the values the host sees changed when the saved chunks were restored";
        return check();
    }

private:
    std::vector<double> hostValues() const
    {
        std::vector<double> values;
        for (const auto& parameter : instance->describeParameters())
            values.push_back(parameter.value);
        return values;
    }

    // The controls chunk saves what the plug-in's parameter objects hold:
    // every record a number within 0..1.
    static std::string checkSavedControls(const std::vector<Chunk>& chunks)
    {
        for (const Chunk& chunk : chunks)
        {
            if (chunk.type != chunkTypes[0])
                continue;
            AAX_CChunkDataParser parser;
            parser.LoadChunk(chunk.header());
            for (const auto& record : parser.Records())
            {
                double value = 0.0;
                std::memcpy(&value, &record.value, sizeof value);
                if (record.kind != AAX_CChunkDataParser::kindDouble || !std::isfinite(value) || value < 0.0 ||
                    value > 1.0)
                    return std::string(record.identifier.Text()) + " is " + std::to_string(value);
            }
        }
        return {};
    }

    // Every parameter within 0..1 and a block processed now finite.
    std::string check()
    {
        for (const auto& parameter : instance->describeParameters())
            if (!std::isfinite(parameter.value) || parameter.value < 0.0 || parameter.value > 1.0)
                return parameter.id + " is " + std::to_string(parameter.value);

        juce::Random random(7);
        for (auto& channel : block)
            for (float& sample : channel)
                sample = 2.0f * random.nextFloat() - 1.0f;
        float* channels[] = {block[0].data(), block[1].data()};
        instance->confirmRequests();
        instance->process(channels, static_cast<int>(block[0].size()));
        for (const auto& channel : block)
            for (const float sample : channel)
                if (!std::isfinite(sample))
                    return "a processed block is not finite";
        return {};
    }

    std::unique_ptr<AaxModule> module;
    std::unique_ptr<AaxInstance> instance;
    std::vector<Chunk> start;
    std::vector<std::vector<float>> block{std::vector<float>(256), std::vector<float>(256)};
};
} // namespace

std::unique_ptr<FuzzTarget> makeAaxChunkTarget()
{
    return std::make_unique<AaxChunkTarget>();
}
} // namespace grelvane::fuzz
