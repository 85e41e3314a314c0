#pragma once

#include "aax/common/AAX_CString.h"
#include "aax/common/AAX_Errors.h"
#include "aax/effect/AAX_ChunkRecord.h"

#include <cstdint>
#include <vector>

// The records of a controls state chunk and their byte form. The data starts
// with 01 01 01 01; each record is a two-letter tag ("d_" double, "f_" float,
// "l_" 32-bit integer, "s_" 16-bit integer, "r_" text), the identifier and a
// zero byte, zero fill to a multiple of 4, then the value, big-endian (a text
// with its zero byte and fill). Every record starts at a multiple of 4.
class AAX_CChunkDataParser
{
public:
    struct DataValue
    {
        // 0 none, 1 float, 2 int32, 3 double, 4 int16, 5 text.
        int32_t kind = 0;
        AAX_CString identifier;
        // A double uses all 8 bytes, the 32-bit kinds the low 4, int16 the low 2.
        uint64_t value = 0;
        AAX_CString text;
    };

    static constexpr int32_t kindNone = 0;
    static constexpr int32_t kindFloat = 1;
    static constexpr int32_t kindInt32 = 2;
    static constexpr int32_t kindDouble = 3;
    static constexpr int32_t kindInt16 = 4;
    static constexpr int32_t kindText = 5;

    AAX_CChunkDataParser() = default;
    virtual ~AAX_CChunkDataParser();

    void Clear();
    void AddInt32(const char* identifier, int32_t value);
    void AddDouble(const char* identifier, double value);
    void AddString(const char* identifier, const char* text);
    // True, with the value, when the record found is of that kind; else out is untouched.
    bool FindInt32(const char* identifier, int32_t* value);
    bool FindDouble(const char* identifier, double* value);
    bool FindString(const char* identifier, AAX_IString* text);
    // Searches from just after the previous hit round to it, so records looked
    // up in their written order are each found at the first try; -1 when none.
    int32_t FindRecordIndex(const char* identifier);
    int32_t GetChunkDataSize() const;
    // Writes the records into the chunk's data (GetChunkDataSize bytes) and its
    // size field; -333 when the data would be shorter than the header or a
    // record would not fit.
    AAX_ResultCode GetChunkData(AAX_ChunkRecord* chunk) const;
    // Replaces the records with those of chunk; reads nothing outside its data.
    void LoadChunk(const AAX_ChunkRecord* chunk);

    int32_t Version() const { return mVersion; }
    const std::vector<DataValue>& Records() const { return mRecords; }

private:
    int32_t mLastFoundIndex = -1;
    int32_t mVersion = -1;
    std::vector<DataValue> mRecords;
};
