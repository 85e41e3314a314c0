#pragma once

#include <cstddef>
#include <cstdint>

// A state chunk as the host hands it over: this header, then the data bytes
// (as many as the size field says) right after it, in one block that the host
// owns. Integers are in the machine's byte order.
struct AAX_ChunkRecord
{
    // Number of data bytes that follow the header.
    int32_t size;
    int32_t version;
    // The host's own; never read or written by the plug-in.
    uint32_t hostFields[3];
    uint32_t type;
    // Zero-terminated.
    char name[32];
};

static_assert(offsetof(AAX_ChunkRecord, type) == 20);
static_assert(sizeof(AAX_ChunkRecord) == 56);

// The data bytes that follow a chunk record's header.
inline unsigned char* AAX_ChunkData(AAX_ChunkRecord* record)
{
    return reinterpret_cast<unsigned char*>(record) + sizeof(AAX_ChunkRecord);
}

inline const unsigned char* AAX_ChunkData(const AAX_ChunkRecord* record)
{
    return reinterpret_cast<const unsigned char*>(record) + sizeof(AAX_ChunkRecord);
}

// A four-character code as the 32-bit number whose bytes, from the most
// significant down, are the characters.
constexpr uint32_t AAX_FourCharacterCode(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}
