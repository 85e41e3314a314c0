/*
 * Holds a list of typed, named records and converts it to and from the chunk byte layout that the
 * header describes. Records are appended with the Add calls in the order they will be written, or
 * the whole list is replaced by LoadChunk. The Find calls look records up by identifier through
 * the rotating cursor of FindRecordIndex. GetChunkDataSize and GetChunkData apply the same
 * per-record rounding, and the writer refuses to step past that size. LoadChunk checks every read
 * against the chunk's size field and stops at the first record that would run past it, keeping the
 * records read before.
 */
#include "aax/effect/AAX_CChunkDataParser.h"

#include "aax/common/AAX_Trace.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{
constexpr AAX_ResultCode writeFailed = -333;
constexpr unsigned char header[4] = {1, 1, 1, 1};

// Rounds a non-negative n up to a multiple of 4: 5 gives 8, 8 gives 8, and 0 gives 0.
int64_t roundUpTo4(int64_t n)
{
    return (n + 3) & ~int64_t{3};
}

// The bytes that follow a record's identifier in the data, fill excluded.
uint32_t valueSize(const AAX_CChunkDataParser::DataValue& record)
{
    // Int16 counts 4 because its 2 value bytes are followed by 2 fill bytes. Text counts its zero
    // byte plus fill, so "abc" takes 4 bytes and "abcd" takes 8.
    switch (record.kind)
    {
        case AAX_CChunkDataParser::kindDouble:
            return 8;
        case AAX_CChunkDataParser::kindText:
            return static_cast<uint32_t>(roundUpTo4(record.text.TextLength() + 1));
        default:
            return 4;
    }
}

// There is no tag for kindNone; GetChunkData then leaves those two bytes at the zero the buffer
// was cleared to.
const char* tagOf(int32_t kind)
{
    switch (kind)
    {
        case AAX_CChunkDataParser::kindFloat:
            return "f_";
        case AAX_CChunkDataParser::kindInt32:
            return "l_";
        case AAX_CChunkDataParser::kindDouble:
            return "d_";
        case AAX_CChunkDataParser::kindInt16:
            return "s_";
        case AAX_CChunkDataParser::kindText:
            return "r_";
        default:
            return nullptr;
    }
}

// Writes the most significant byte first and keeps only the low bytes*8 bits. For 0x01020304, a
// count of 4 gives 01 02 03 04 and a count of 2 gives 03 04.
void writeBigEndian(unsigned char* to, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

// Inverse of writeBigEndian. The result is zero-extended, so a 4-byte read never sets the upper
// half.
uint64_t readBigEndian(const unsigned char* from, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | from[i];
    return value;
}

// memcpy moves the bit pattern unchanged, and doubleOf restores exactly the same bits.
uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Why a write stopped.
struct WriteError
{
    const char* text;
};
} // namespace

AAX_CChunkDataParser::~AAX_CChunkDataParser() = default;

void AAX_CChunkDataParser::Clear()
{
    // Resetting the cursor together with the list keeps FindRecordIndex from starting after a
    // position that belonged to the old list.
    mRecords.clear();
    mLastFoundIndex = -1;
    mVersion = -1;
}

void AAX_CChunkDataParser::AddInt32(const char* identifier, int32_t value)
{
    DataValue record;
    record.kind = kindInt32;
    record.identifier = identifier;
    // Stored sign-extended; the low 4 bytes are what is written.
    record.value = static_cast<uint64_t>(static_cast<int64_t>(value));
    mRecords.push_back(std::move(record));
}

void AAX_CChunkDataParser::AddDouble(const char* identifier, double value)
{
    DataValue record;
    record.kind = kindDouble;
    record.identifier = identifier;
    record.value = bitsOf(value);
    mRecords.push_back(std::move(record));
}

void AAX_CChunkDataParser::AddString(const char* identifier, const char* text)
{
    DataValue record;
    record.kind = kindText;
    record.identifier = identifier;
    record.text = text;
    mRecords.push_back(std::move(record));
}

bool AAX_CChunkDataParser::FindInt32(const char* identifier, int32_t* value)
{
    const int32_t index = FindRecordIndex(identifier);
    // A record under the identifier but of another kind counts as not found.
    if (index < 0 || mRecords[static_cast<size_t>(index)].kind != kindInt32)
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(mRecords[static_cast<size_t>(index)].value));
    return true;
}

bool AAX_CChunkDataParser::FindDouble(const char* identifier, double* value)
{
    const int32_t index = FindRecordIndex(identifier);
    if (index < 0 || mRecords[static_cast<size_t>(index)].kind != kindDouble)
        return false;
    *value = doubleOf(mRecords[static_cast<size_t>(index)].value);
    return true;
}

bool AAX_CChunkDataParser::FindString(const char* identifier, AAX_IString* text)
{
    const int32_t index = FindRecordIndex(identifier);
    if (index < 0 || mRecords[static_cast<size_t>(index)].kind != kindText)
        return false;
    *text = mRecords[static_cast<size_t>(index)].text;
    return true;
}

int32_t AAX_CChunkDataParser::FindRecordIndex(const char* identifier)
{
    const AAX_CString wanted(identifier);
    const auto count = static_cast<int32_t>(mRecords.size());
    // A cursor at or past the last record, or one left over from a longer list, restarts the
    // search at the first record. With duplicate identifiers the hits rotate: for records X, X,
    // successive lookups of X give 0, 1, 0, 1.
    if (mLastFoundIndex >= count - 1)
        mLastFoundIndex = -1;
    const int32_t last = mLastFoundIndex;

    const auto matches = [&](int32_t index)
    {
        const AAX_CString& candidate = mRecords[static_cast<size_t>(index)].identifier;
        // Identifiers are compared byte by byte over their full length, so case and every byte
        // count.
        return candidate.TextLength() == wanted.TextLength() &&
               std::memcmp(candidate.Text(), wanted.Text(), wanted.TextLength()) == 0;
    };
    for (int32_t index = last + 1; index < count; ++index)
        if (matches(index))
            return mLastFoundIndex = index;
    for (int32_t index = 0; index <= last; ++index)
        if (matches(index))
            return mLastFoundIndex = index;
    return -1;
}

int32_t AAX_CChunkDataParser::GetChunkDataSize() const
{
    // The header, plus for each record the tag, identifier and zero byte rounded up to 4, then the
    // value. For example, "Gain" as a double gives 4 + 8 + 8 = 20.
    int64_t size = 4;
    for (const DataValue& record : mRecords)
        size += roundUpTo4(record.identifier.TextLength() + 3) + valueSize(record);
    return static_cast<int32_t>(size);
}

AAX_ResultCode AAX_CChunkDataParser::GetChunkData(AAX_ChunkRecord* chunk) const
{
    const int32_t size = GetChunkDataSize();
    // The size falls below 4 only when the total has wrapped past the int32 range.
    if (size < 4)
        return writeFailed;

    unsigned char* data = AAX_ChunkData(chunk);
    try
    {
        // Clearing first makes every fill byte zero, as well as the tag of a kindNone record.
        std::memset(data, 0, static_cast<size_t>(size));
        std::memcpy(data, header, sizeof header);
        int64_t position = 4;

        for (const DataValue& record : mRecords)
        {
            const int64_t identifierSize = record.identifier.TextLength() + 1;
            const int64_t valueLength = record.kind == kindDouble  ? 8
                                        : record.kind == kindInt16 ? 2
                                        : record.kind == kindText  ? record.text.TextLength() + 1
                                                                   : 4;
            // Checked with the unrounded lengths before any byte of the record is written. A
            // record that does not fit ends the write with writeFailed, and the chunk's size field
            // is left unset.
            if (position + 2 + identifierSize + valueLength > size)
                throw WriteError{"aborting: chunk data will overflow buffer"};

            if (const char* tag = tagOf(record.kind))
                std::memcpy(data + position, tag, 2);
            std::memcpy(data + position + 2, record.identifier.Text(), static_cast<size_t>(identifierSize));
            // Example: at position 4 with "Gain", 4 + 2 + 5 = 11, which rounds up to 12, where the
            // value starts.
            position = roundUpTo4(position + 2 + identifierSize);

            switch (record.kind)
            {
                case kindDouble:
                    writeBigEndian(data + position, record.value, 8);
                    position += 8;
                    break;
                case kindInt16:
                    writeBigEndian(data + position, record.value & 0xFFFF, 2);
                    // Two value bytes and two zero fill bytes keep the next record on a multiple
                    // of 4.
                    position += 4;
                    break;
                case kindText:
                    std::memcpy(data + position, record.text.Text(), static_cast<size_t>(valueLength));
                    position += roundUpTo4(valueLength);
                    break;
                default:
                    writeBigEndian(data + position, record.value & 0xFFFFFFFF, 4);
                    position += 4;
                    break;
            }
        }
    }
    catch (const WriteError& error)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "AAX_CChunkDataParser::GetChunkData ERROR: %s", error.text);
        return writeFailed;
    }
    catch (const std::exception& error)
    {
        AAX_Trace(AAX_TRACE_PRIORITY_WARNING, "AAX_CChunkDataParser::GetChunkData ERROR: %s", error.what());
        return writeFailed;
    }
    catch (...)
    {
        return writeFailed;
    }

    // The size field is set only when every record was written.
    chunk->size = size;
    return AAX_SUCCESS;
}

void AAX_CChunkDataParser::LoadChunk(const AAX_ChunkRecord* chunk)
{
    Clear();
    // The version is kept even when the data is then rejected and no records are loaded.
    mVersion = chunk->version;

    const int64_t size = chunk->size;
    const unsigned char* data = AAX_ChunkData(chunk);
    // A chunk shorter than the header, or with different header bytes, yields an empty record
    // list.
    if (size < 4 || std::memcmp(data, header, sizeof header) != 0)
        return;

    // A zero-terminated text at position, looking at no more than limit
    // bytes; its length, or -1 when no zero byte lies within them.
    const auto textAt = [&](int64_t position, int64_t limit) -> int64_t
    {
        const void* end = std::memchr(data + position, 0, static_cast<size_t>(limit));
        return end != nullptr ? static_cast<const unsigned char*>(end) - (data + position) : -1;
    };

    // A record whose tag, identifier or value would reach past the data ends
    // the reading: nothing beyond the size field's bytes is ever looked at.
    int64_t position = 4;
    while (position < size)
    {
        // The tag and identifier together must end with a zero byte within 255 bytes and within
        // the data. Otherwise reading stops with the records found so far.
        const int64_t tagLength = textAt(position, std::min<int64_t>(size - position, 255));
        if (tagLength < 0)
            return;
        const auto* tagged = reinterpret_cast<const char*>(data + position);
        const char first = tagged[0];

        DataValue record;
        // A tag of two letters or fewer leaves the identifier empty.
        if (tagLength > 2)
            record.identifier = std::string(tagged + 2, static_cast<size_t>(tagLength - 2)).c_str();
        // Skips the text, its zero byte and the fill: "d_Gain" (6 characters) moves the position
        // by 8.
        position += roundUpTo4(tagLength + 1);

        const auto fixed = [&](int32_t kind, int bytes, int64_t advance)
        {
            if (position + bytes > size)
                return false;
            record.kind = kind;
            record.value = readBigEndian(data + position, bytes);
            position += advance;
            return true;
        };

        bool complete = true;
        switch (first)
        {
            case 'd':
                complete = fixed(kindDouble, 8, 8);
                break;
            case 'f':
                complete = fixed(kindFloat, 4, 4);
                break;
            case 'l':
                complete = fixed(kindInt32, 4, 4);
                break;
            case 's':
                // Reads 2 bytes but steps 4, over the fill that the writer adds.
                complete = fixed(kindInt16, 2, 4);
                break;
            case 'r':
            {
                // The value text may run to the end of the data, but its zero byte must lie inside
                // it.
                const int64_t textLength = position < size ? textAt(position, size - position) : -1;
                if (textLength < 0)
                {
                    complete = false;
                    break;
                }
                record.kind = kindText;
                record.text = reinterpret_cast<const char*>(data + position);
                position += roundUpTo4(textLength + 1);
                break;
            }
            // An unknown first letter still yields a record, of kind none with its identifier, and
            // reading goes on right after the tag.
            default:
                break;
        }
        if (!complete)
            return;
        mRecords.push_back(std::move(record));
    }
}
