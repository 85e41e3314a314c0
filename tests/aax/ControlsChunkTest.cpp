/*
 * Checks the controls chunk of type "elck" that an effect saves, restores and compares, and the
 * AAX_CChunkDataParser that reads and writes its data. The helpers build chunk data by hand: the
 * four header bytes 1, 1, 1, 1, then tagged records whose values are written most significant byte
 * first. The Effect fixture runs a TestEffect on a FakeHost that confirms nothing by itself.
 * Because of that, tests can tell what SetChunk asks the host for apart from what the parameters
 * hold until confirm() stands in for the host's answer. Later tests drive the parser directly to
 * pin down record order, value kinds, padding and where reading stops.
 */
#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

using aaxtest::FakeHost;

namespace
{
// Type code for every save, restore and compare here; the tests use "juce" as a foreign type,
// which is answered with -20007.
const uint32_t elck = AAX_FourCharacterCode("elck");

// An effect of the given float parameters, initialised on a fake host that
// confirms nothing by itself.
struct Effect
{
    // Declared first so that library and effect can be built from it, and destroyed last, after
    // the destructor has uninitialised the effect.
    FakeHost host;
    StartedLibrary library{host};
    Held<TestEffect> effect;

    explicit Effect(std::vector<std::string> identifiers, std::vector<AAX_IParameter*> extra = {})
        : effect(std::move(identifiers))
    {
        // Assigned before Initialize runs; the extra parameters then show up in the effect's chunk
        // next to the float ones built from the identifiers.
        effect->extra = std::move(extra);
        EXPECT_EQ(effect->Initialize(host.unknown()), AAX_SUCCESS);
        // Clears the calls made while initialising, so that later callsTo checks see only the
        // calls a test makes itself.
        host.takeLog();
    }
    ~Effect() { effect->Uninitialize(); }

    // The host confirms a value, as it does after a request.
    void confirm(const char* identifier, double value)
    {
        // This is the confirming path; a SetChunk or SetParameterNormalizedValue only sends the
        // host a request and leaves the value as it was.
        effect->UpdateParameterNormalizedValue(identifier, value, 0);
    }
    bool compare(ChunkBuffer& chunk)
    {
        bool equal = false;
        // A failed call is reported through the expectation; the caller still gets the equal flag,
        // which stays false in that case.
        EXPECT_EQ(effect->CompareActiveChunk(chunk.record(), &equal), AAX_SUCCESS);
        return equal;
    }
};

std::vector<unsigned char> bytes(std::initializer_list<int> values)
{
    // Each int is narrowed to unsigned char, so callers pass only 0 to 255.
    return std::vector<unsigned char>(values.begin(), values.end());
}

// Data bytes of records written by hand: header, then each record's bytes.
std::vector<unsigned char> chunkData(std::initializer_list<std::vector<unsigned char>> records)
{
    // The header every accepted chunk starts with; the damaged-chunk test shows that 1, 1, 1, 2 is
    // refused.
    std::vector<unsigned char> data{1, 1, 1, 1};
    for (const auto& record : records)
        data.insert(data.end(), record.begin(), record.end());
    return data;
}

// A "d_" record holding value: tag, identifier, zero byte and fill to a
// multiple of 4, then the value.
std::vector<unsigned char> doubleRecord(const std::string& identifier, double value)
{
    std::vector<unsigned char> record{'d', '_'};
    record.insert(record.end(), identifier.begin(), identifier.end());
    // Pads the tag and identifier with at least one zero byte up to a multiple of 4: "d_gain" is 6
    // bytes and (6 + 4) & ~3 = 8, giving two zeros; "d_abcd" at 6 gets two and "d_abcdef" at 8
    // gets four.
    record.resize((record.size() + 4) & ~size_t{3}, 0);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Writes the double's bits from the top byte down, so 0.5 becomes 3F E0 00 00 00 00 00 00, as
    // in WrittenByteForByte.
    for (int i = 7; i >= 0; --i)
        record.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    return record;
}

std::vector<unsigned char> int32Record(const std::string& identifier, int32_t value)
{
    std::vector<unsigned char> record{'l', '_'};
    record.insert(record.end(), identifier.begin(), identifier.end());
    record.resize((record.size() + 4) & ~size_t{3}, 0);
    // The value goes out as its two's-complement bits, most significant byte first: -5 is FF FF FF
    // FB.
    for (int i = 3; i >= 0; --i)
        record.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i)));
    return record;
}
} // namespace

TEST(ControlsChunk, WrittenByteForByte)
{
    Effect seven({"m1drive"});
    const ChunkBuffer chunk = fetchControlsChunk(*seven.effect);
    // 4 header bytes, "d_m1drive" with three zero bytes to reach 12, then 8 value bytes: 24 in
    // all, with the parameter at 0.5 since nothing was confirmed.
    EXPECT_EQ(chunk.data(), bytes({0x01, 0x01, 0x01, 0x01, 0x64, 0x5F, 'm',  '1',  'd',  'r',  'i',  'v',
                                   'e',  0x00, 0x00, 0x00, 0x3F, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    const std::vector<unsigned char> header = chunk.header();
    // Size 24, version -1, the host's fields and the type as they were, the name
    // with 9 zero bytes.
    EXPECT_EQ(std::vector<unsigned char>(header.begin(), header.begin() + 8),
              bytes({24, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 0xAA is the fill the record had before the call; the effect writes over none of these 12
    // bytes.
    EXPECT_EQ(std::vector<unsigned char>(header.begin() + 8, header.begin() + 20),
              std::vector<unsigned char>(12, 0xAA));
    const std::string name = "Complete Controls State";
    std::vector<unsigned char> expectedName(name.begin(), name.end());
    expectedName.resize(32, 0);
    EXPECT_EQ(std::vector<unsigned char>(header.begin() + 24, header.end()), expectedName);

    Effect three({"out"});
    // 4 header bytes plus "d_out" padded to 8 plus an 8-byte value.
    EXPECT_EQ(fetchControlsChunk(*three.effect).data().size(), 20u);

    Effect bypassOnly({"MasterBypassID"});
    // The master bypass gets no record, so its chunk is the header alone.
    EXPECT_EQ(fetchControlsChunk(*bypassOnly.effect).data(), bytes({1, 1, 1, 1}));
}

TEST(ControlsChunk, SizeQueryComesFirstAndTypesAreChecked)
{
    Effect set({"gain", "tone"});
    TestEffect& e = *set.effect;
    ChunkBuffer chunk(64);
    // GetChunk before any GetChunkSize is refused with -20008.
    EXPECT_EQ(e.GetChunk(elck, chunk.record()), -20008);
    uint32_t size = 99;
    EXPECT_EQ(e.GetChunkSize(AAX_FourCharacterCode("juce"), &size), -20007);
    // A refused size query still sets the size to zero.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(e.GetChunkSize(elck, &size), AAX_SUCCESS);
    // 4 + (8 + 8) for "gain" + (8 + 8) for "tone" = 36.
    EXPECT_EQ(size, 36u);
    EXPECT_EQ(e.GetChunk(AAX_FourCharacterCode("juce"), chunk.record()), -20007);
    EXPECT_EQ(e.GetChunk(elck, chunk.record()), AAX_SUCCESS);
    EXPECT_EQ(chunk.record()->size, 36);

    // A parameter added between the two questions changes the size.
    e.parameters().AddParameter(new TypedParameter("late"));
    // The new parameter makes the data longer than the size given before, so the chunk is refused
    // again until the size is asked anew.
    EXPECT_EQ(e.GetChunk(elck, chunk.record()), -20008);
    EXPECT_EQ(e.SetChunk(AAX_FourCharacterCode("juce"), chunk.record()), -20007);
}

TEST(ControlsChunk, RestoresIntoTheParametersThroughTheHost)
{
    Effect set({"gain", "tone", "MasterBypassID"});
    TestEffect& e = *set.effect;
    set.confirm("gain", 0.25);
    set.confirm("tone", 0.1);
    set.confirm("MasterBypassID", 1.0);
    ChunkBuffer saved = fetchControlsChunk(e);
    EXPECT_TRUE(set.compare(saved));

    set.confirm("gain", 0.75);
    EXPECT_FALSE(set.compare(saved));
    set.host.takeLog();
    // Restoring sets nothing directly; each value changes only once the host confirms the request.
    EXPECT_EQ(e.SetChunk(elck, saved.record()), AAX_SUCCESS);
    // Each value is requested; the bypass is not in the chunk.
    EXPECT_EQ(set.host.callsTo("AutomationDelegate"),
              (std::vector<std::string>{
                  "AutomationDelegate#1.5(\"gain\")", "AutomationDelegate#1.3(\"gain\", 0.25)",
                  "AutomationDelegate#1.6(\"gain\")", "AutomationDelegate#1.5(\"tone\")",
                  "AutomationDelegate#1.3(\"tone\", 0.1)", "AutomationDelegate#1.6(\"tone\")"}));
    set.confirm("gain", 0.25);
    // Equal again only once the host has confirmed the requested value.
    EXPECT_TRUE(set.compare(saved));
    // The bypass is not compared either.
    set.confirm("MasterBypassID", 0.0);
    EXPECT_TRUE(set.compare(saved));
}

TEST(ControlsChunk, ReadsRecordsInAnyOrderAndTheFirstAfterTheLastHit)
{
    Effect set({"a", "b", "c"});
    set.confirm("a", 0.25);
    set.confirm("b", 0.5);
    set.confirm("c", 0.75);
    ChunkBuffer reversed = ChunkBuffer::withData(
        chunkData({doubleRecord("c", 0.75), doubleRecord("b", 0.5), doubleRecord("a", 0.25)}));
    // Compare finds each parameter's record by identifier, whatever the records' order.
    EXPECT_TRUE(set.compare(reversed));

    // Two records for "b": after the hit on "a" (index 1) the search goes on at
    // index 2 and finds the second one.
    ChunkBuffer twice = ChunkBuffer::withData(chunkData({doubleRecord("b", 0.125), doubleRecord("a", 0.25),
                                                         doubleRecord("b", 0.5), doubleRecord("c", 0.75)}));
    EXPECT_TRUE(set.compare(twice));

    AAX_CChunkDataParser parser;
    parser.LoadChunk(twice.record());
    // Traces the search, which starts after the last hit: "c" is found at 3, "b" wraps round to 0,
    // and the next "b" starts at 1 and finds 2.
    EXPECT_EQ(parser.FindRecordIndex("c"), 3);
    EXPECT_EQ(parser.FindRecordIndex("b"), 0) << "the search wraps round after the last record";
    EXPECT_EQ(parser.FindRecordIndex("b"), 2);
    EXPECT_EQ(parser.FindRecordIndex("z"), -1);
    EXPECT_EQ(parser.FindRecordIndex(nullptr), -1);
    // Neither the miss on "z" nor the null identifier stopped "a" from being found at 1 right
    // after the hit at 2.
    EXPECT_EQ(parser.FindRecordIndex("a"), 1);
    EXPECT_EQ(parser.FindRecordIndex("a"), 1) << "the wrapped search reaches the record found last";

    // A tag and identifier of 254 bytes, with their zero byte as long as a
    // record's name may be, are read like any other.
    const std::string longest(252, 'n');
    ChunkBuffer longName =
        ChunkBuffer::withData(chunkData({doubleRecord("a", 0.25), doubleRecord(longest, 0.5)}));
    parser.LoadChunk(longName.record());
    double value = 0;
    EXPECT_TRUE(parser.FindDouble(longest.c_str(), &value));
    EXPECT_EQ(value, 0.5);
}

TEST(ControlsChunk, ForeignOrDamagedChunksChangeNothing)
{
    Effect set({"gain"});
    auto& gain = dynamic_cast<TypedParameter&>(*set.effect->parameters().GetParameterByID("gain"));

    ChunkBuffer wrongHeader = ChunkBuffer::withData(
        bytes({1, 1, 1, 2, 'd', '_', 'g', 'a', 'i', 'n', 0, 0, 0x3F, 0xD0, 0, 0, 0, 0, 0, 0}));
    ChunkBuffer tooShort = ChunkBuffer::withData(bytes({1, 1, 1}));
    // The size is then set below zero; such a chunk, like the other two, must be refused without
    // reading any data.
    ChunkBuffer negative = ChunkBuffer::withData({});
    negative.record()->size = -8;
    for (ChunkBuffer* chunk : {&wrongHeader, &tooShort, &negative})
    {
        set.host.takeLog();
        EXPECT_EQ(set.effect->SetChunk(elck, chunk->record()), AAX_SUCCESS);
        // Nothing is requested, and compare answers false for all three chunks.
        EXPECT_TRUE(set.host.callsTo("AutomationDelegate").empty());
        EXPECT_FALSE(set.compare(*chunk));
    }
    // None of the three chunks reached the parameter's own setter either.
    EXPECT_TRUE(gain.applied.empty());

    // Another chunk type compares as equal without being read.
    ChunkBuffer other = ChunkBuffer::withData(bytes({1, 2, 3}), AAX_FourCharacterCode("juce"));
    // The size is never looked at, since only "elck" chunks are read.
    other.record()->size = 1 << 30;
    EXPECT_TRUE(set.compare(other));

    // An effect without parameters matches any controls chunk.
    Effect empty({});
    // With no parameter to look up, even a chunk with a bad header matches.
    EXPECT_TRUE(empty.compare(wrongHeader));
}

TEST(ControlsChunk, KindsMustMatchTheParameter)
{
    auto* integer = new TypedParameter("int");
    integer->hasFloat = false;
    integer->integer = 3;
    auto* flag = new TypedParameter("flag");
    flag->hasFloat = false;
    flag->flag = true;
    auto* number = new TypedParameter("num");
    number->hasFloat = false;
    number->number = 0.1;
    auto* text = new TypedParameter("text");
    text->hasFloat = false;
    text->text = "x";
    Effect set({"f"}, {integer, flag, number, text});
    // The value is kept at float precision, so the compare below tests float against double.
    set.confirm("f", static_cast<double>(0.1f));

    // The effect's own chunk: one record per parameter in its kind.
    ChunkBuffer own = fetchControlsChunk(*set.effect);
    AAX_CChunkDataParser parser;
    parser.LoadChunk(own.record());
    std::vector<int32_t> kinds;
    for (const auto& record : parser.Records())
        kinds.push_back(record.kind);
    // f, int, flag, num and text in that order: double 3, int32 2 (the flag is stored as an int32
    // too), double 3, and text 5.
    EXPECT_EQ(kinds, (std::vector<int32_t>{3, 2, 2, 3, 5}));
    EXPECT_TRUE(set.compare(own));

    // A float 0.1 equals a double 0.1; a double record for the integer does not count.
    ChunkBuffer mixed = ChunkBuffer::withData(
        chunkData({doubleRecord("f", 0.1), doubleRecord("int", 3), int32Record("flag", 7),
                   doubleRecord("num", 0.1), bytes({'r', '_', 't', 'e', 'x', 't', 0, 0, 'y', 0, 0, 0})}));
    // Unequal because the integer's record is a double, although its number is 3.
    EXPECT_FALSE(set.compare(mixed));
    set.host.takeLog();
    EXPECT_EQ(set.effect->SetChunk(elck, mixed.record()), AAX_SUCCESS);
    EXPECT_TRUE(integer->applied.empty());
    // A nonzero int32 is applied to the flag as true; the integer's double record is skipped
    // entirely.
    EXPECT_EQ(flag->applied, (std::vector<std::string>{"bool true"}));
    EXPECT_EQ(number->applied, (std::vector<std::string>{"double 0.100000"}));
    EXPECT_EQ(text->applied, (std::vector<std::string>{"text y"}));

    ChunkBuffer matching = ChunkBuffer::withData(
        chunkData({doubleRecord("f", 0.1), int32Record("int", 3), int32Record("flag", 7),
                   doubleRecord("num", 0.1), bytes({'r', '_', 't', 'e', 'x', 't', 0, 0, 'x', 0, 0, 0})}));
    // The flag's stored 7 compares equal to true, just as its restore gave true.
    EXPECT_TRUE(set.compare(matching));
}

TEST(ControlsChunk, ARecordHoldingNoNumberLeavesItsParameterAsItIsAndIsNotSavedAgain)
{
    auto* number = new TypedParameter("num");
    number->hasFloat = false;
    number->number = 0.1;
    Effect set({"gain", "tone", "out"}, {number});
    for (const char* identifier : {"gain", "tone", "out"})
        set.confirm(identifier, 0.25);
    // The host confirms whatever it is asked for.
    const auto confirmRequests = [&]
    {
        // Each pending request is taken from the delegate and confirmed with its value, as a host
        // would.
        for (const auto& [identifier, value] : set.host.automationDelegate().takeRequests())
            set.confirm(identifier.c_str(), value);
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    ChunkBuffer damaged = ChunkBuffer::withData(
        chunkData({doubleRecord("gain", nan), doubleRecord("tone", std::bit_cast<double>(~uint64_t{0})),
                   doubleRecord("out", 0.75), doubleRecord("num", nan)}));
    set.host.takeLog();
    EXPECT_EQ(set.effect->SetChunk(elck, damaged.record()), AAX_SUCCESS);
    // Only "out" holds a usable number, so it is the only parameter the host is asked to change.
    EXPECT_EQ(
        set.host.callsTo("AutomationDelegate"),
        (std::vector<std::string>{"AutomationDelegate#1.5(\"out\")", "AutomationDelegate#1.3(\"out\", 0.75)",
                                  "AutomationDelegate#1.6(\"out\")"}));
    EXPECT_TRUE(number->applied.empty());
    confirmRequests();
    // Still unequal, because the chunk's NaNs never match the values the parameters kept.
    EXPECT_FALSE(set.compare(damaged));

    AAX_CChunkDataParser parser;
    const auto savedValues = [&]
    {
        ChunkBuffer saved = fetchControlsChunk(*set.effect);
        parser.LoadChunk(saved.record());
        std::vector<double> values;
        for (const char* identifier : {"gain", "tone", "out"})
        {
            double value = -1;
            EXPECT_TRUE(parser.FindDouble(identifier, &value)) << identifier;
            values.push_back(value);
        }
        return values;
    };
    // The next save writes the numbers the parameters kept, not the NaNs that came in.
    EXPECT_EQ(savedValues(), (std::vector<double>{0.25, 0.25, 0.75}));

    // Infinite and far too large values are clamped into the range.
    const double infinity = std::numeric_limits<double>::infinity();
    ChunkBuffer beyond = ChunkBuffer::withData(chunkData(
        {doubleRecord("gain", infinity), doubleRecord("tone", -1e300), doubleRecord("out", 1e300)}));
    EXPECT_EQ(set.effect->SetChunk(elck, beyond.record()), AAX_SUCCESS);
    confirmRequests();
    // Infinity and 1e300 become 1.0, and -1e300 becomes 0.0.
    EXPECT_EQ(savedValues(), (std::vector<double>{1.0, 0.0, 1.0}));
}

TEST(ControlsChunk, ReaderTakesEachKindAndStopsAtTheEndOfTheData)
{
    // Every kind, a one-character text followed by a record at the next
    // multiple of 4, and an unknown tag that becomes a record without value.
    const std::vector<unsigned char> data = chunkData({
        bytes({'f', '_', 'f', 0, 0x3F, 0x80, 0, 0}),
        bytes({'s', '_', 's', 0, 0xFF, 0xFE, 0, 0}),
        bytes({'r', '_', 'r', 0, 'z', 0, 0, 0}),
        bytes({'l', '_', 'l', 0, 0xFF, 0xFF, 0xFF, 0xFB}),
        bytes({'q', '_', 'q', 0}),
        bytes({'d', 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}),
    });
    ChunkBuffer chunk = ChunkBuffer::withData(data);
    // The version is copied from the record and read back by Version().
    chunk.record()->version = 7;
    AAX_CChunkDataParser parser;
    parser.LoadChunk(chunk.record());
    EXPECT_EQ(parser.Version(), 7);
    const auto& records = parser.Records();
    ASSERT_EQ(records.size(), 6u);
    struct Expected
    {
        int32_t kind;
        const char* identifier;
        uint64_t value;
    };
    // Float and double values keep their raw bits; "s_" takes two bytes of its four; "q_" is kind
    // 0 with no value; the tag "d" alone gives kind 3 with an empty identifier.
    const Expected expected[] = {{1, "f", 0x3F800000}, {4, "s", 0xFFFE}, {5, "r", 0},
                                 {2, "l", 0xFFFFFFFB}, {0, "q", 0},      {3, "", 0x4000000000000000}};
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].kind, expected[i].kind) << i;
        EXPECT_STREQ(records[i].identifier.Text(), expected[i].identifier) << i;
        EXPECT_EQ(records[i].value, expected[i].value) << i;
    }
    EXPECT_STREQ(records[2].text.Text(), "z");
    int32_t integer = 0;
    EXPECT_TRUE(parser.FindInt32("l", &integer));
    // The int32 bits FF FF FF FB read back as -5.
    EXPECT_EQ(integer, -5);

    // Cut anywhere, the data gives the records that are whole before the cut
    // and nothing is read past it (the sanitizer builds watch the reads).
    for (size_t length = 0; length <= data.size(); ++length)
    {
        ChunkBuffer cut =
            ChunkBuffer::withData(std::vector<unsigned char>(data.begin(), data.begin() + length));
        parser.LoadChunk(cut.record());
        // The records before a cut are all that may come back, never more than the whole data
        // gives.
        EXPECT_LE(parser.Records().size(), records.size()) << length;
    }
    // An identifier without its zero byte within the data, or a text without
    // one, ends the reading.
    for (const auto& damaged :
         {chunkData({bytes({'d', '_', 'a', 'b'})}), chunkData({bytes({'r', '_', 'r', 0, 'z', 'z'})}),
          chunkData({doubleRecord("a", 1), bytes({'d', '_', 'b', 0, 0x3F})})})
    {
        ChunkBuffer cut = ChunkBuffer::withData(damaged);
        parser.LoadChunk(cut.record());
        // The first two give nothing; the third gives only the whole "a" record ahead of the value
        // cut after one byte.
        EXPECT_LE(parser.Records().size(), 1u);
    }
}

TEST(ControlsChunk, WriterAndReaderAgreeOnEveryKind)
{
    AAX_CChunkDataParser written;
    written.AddDouble("pi", 3.25);
    written.AddInt32("minus", -7);
    written.AddString("word", "abcd");
    written.AddString("", "");
    // The header, then tag plus identifier plus zero padded to 4, then the value: "d_pi" 8+8,
    // "l_minus" 8+4, "r_word" 8 plus "abcd" with its zero padded to 8, and "r_" 4 plus an empty
    // text padded to 4, 56 in all.
    EXPECT_EQ(written.GetChunkDataSize(), 4 + (8 + 8) + (8 + 4) + (8 + 8) + (4 + 4));
    ChunkBuffer chunk(static_cast<uint32_t>(written.GetChunkDataSize()));
    EXPECT_EQ(written.GetChunkData(chunk.record()), AAX_SUCCESS);

    AAX_CChunkDataParser read;
    read.LoadChunk(chunk.record());
    double pi = 0;
    int32_t minus = 0;
    AAX_CString word, empty("x");
    EXPECT_TRUE(read.FindDouble("pi", &pi));
    EXPECT_TRUE(read.FindInt32("minus", &minus));
    EXPECT_TRUE(read.FindString("word", &word));
    // The empty identifier is found, and it overwrites the "x" with an empty text.
    EXPECT_TRUE(read.FindString("", &empty));
    EXPECT_EQ(pi, 3.25);
    EXPECT_EQ(minus, -7);
    EXPECT_STREQ(word.Text(), "abcd");
    EXPECT_STREQ(empty.Text(), "");
    EXPECT_FALSE(read.FindDouble("minus", &pi)) << "a record of another kind is not found";

    read.Clear();
    // Clear drops every record and resets the version to -1, leaving only the 4 header bytes.
    EXPECT_EQ(read.Version(), -1);
    EXPECT_EQ(read.GetChunkDataSize(), 4);
}
